#pragma once

#include <cstdint>

namespace talvero {

class ConversationDocument;
class ConversationTree;

// Builds a large, deterministic conversation through the ordinary tree
// operations, for benchmarks. The shape mixes what real documents hold: chains
// of comments that follow each other directly, fans of responses that each lead
// to a comment, all three kinds of shortcut (comment, response and tip), tips,
// several Characters, some long texts and some texts outside Latin-1 (Greek,
// CJK, emoji) or using the Windows-1252 specials.
struct GeneratorOptions {
    int targetObjects = 10000;  // objects of all kinds, Characters included
    std::uint32_t seed = 20240611;
};

struct GeneratedCounts {
    int agents = 0;
    int nodules = 0;
    int alternatives = 0;
    int noduleShorts = 0;
    int alternativeShorts = 0;
    int asides = 0;
    int asideShorts = 0;
    int longTexts = 0;     // texts of 300 characters or more
    int nonLatinTexts = 0; // Greek, CJK or emoji
    int cp1252Texts = 0;   // Windows-1252 specials such as the euro sign and curly quotes
    int maxChain = 0;      // longest run of comments directly following each other

    int Total() const {
        return agents + nodules + alternatives + noduleShorts + alternativeShorts + asides + asideShorts;
    }
};

// Fills the (cleared) document of ops. The same options always give the same
// document.
GeneratedCounts GenerateConversation(ConversationTree& ops, const GeneratorOptions& options);

// Objects of all kinds in the document of ops.
int CountObjects(const ConversationTree& ops);

// Empties every text and takes every Character off comments and tips, so that
// each of them is incomplete for the conversation check.
void StripTextsAndCharacters(ConversationDocument& document);

}  // namespace talvero
