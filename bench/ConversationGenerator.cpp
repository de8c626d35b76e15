/*
 * Builds a pseudo-random conversation tree through the ordinary ConversationTree operations, for
 * benchmarks. Generator draws every choice (script, text length, tree shape, Character, shortcut
 * target) from one Mersenne Twister seeded by the options. Run adds the Characters and a root
 * comment, then keeps a list of open ends that it expands one at a time until the object count
 * reaches the target. Each new object is recorded in lists (comments, responses, tips, end
 * points), so later shortcuts can point back at one already made, and in the GeneratedCounts that
 * Run returns.
 */
#include "ConversationGenerator.h"

#include "core/editing/ConversationTree.h"
#include "core/model/ConversationDocument.h"
#include "core/model/Keys.h"
#include "core/model/TextEncoding.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <random>
#include <vector>

namespace talvero {

namespace {

// Word pools. Plain English makes up most texts; the others are sprinkled in.
const char* const kEnglish[] = {
    "the", "customer", "said", "that", "order", "arrived", "late", "and", "would", "like", "a",
    "refund", "please", "explain", "policy", "again", "manager", "thinks", "we", "should", "offer",
    "discount", "next", "time", "I", "understand", "your", "concern", "about", "delivery", "schedule",
    "could", "you", "tell", "me", "more", "what", "happened", "yesterday", "meeting", "team",
    "project", "budget", "deadline", "review", "feedback", "quality", "improve", "together", "today",
};
// Appended right after a word in Text, so pieces that begin with a space stand apart from it and
// the others attach to it.
const char* const kPunctuation[] = {
    ".", ",", "?", "!", ";", " - ", " & ", " <b>", "</b> ", " \"", "\" ", "'", " (", ") ", " 50% ", " a=b ",
};
// Windows-1252 specials (all representable in that code page).
const char16_t* const kCp1252[] = {
    u"\u201CReally?\u201D", u"it\u2019s", u"\u20AC120", u"\u2014", u"\u2026", u"Brand\u2122",
    u"caf\u00E9", u"na\u00EFve", u"\u0152uvre", u"\u0161koda", u"\u2018fine\u2019", u"\u2013", u"\u00BD",
};
const char16_t* const kGreek[] = {
    u"\u03BA\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1",                    // kalimera
    u"\u03B5\u03C5\u03C7\u03B1\u03C1\u03B9\u03C3\u03C4\u03CE",              // efcharisto
    u"\u03C3\u03C5\u03BD\u03AC\u03BD\u03C4\u03B7\u03C3\u03B7",              // synantisi
    u"\u03C0\u03B5\u03BB\u03AC\u03C4\u03B7\u03C2",                          // pelatis
    u"\u03B5\u03C1\u03CE\u03C4\u03B7\u03C3\u03B7",                          // erotisi
};
const char16_t* const kCjk[] = {
    u"\u3053\u3093\u306B\u3061\u306F",  // konnichiwa
    u"\u4F1A\u8BAE",                    // meeting
    u"\u5BA2\u6237\u670D\u52A1",        // customer service
    u"\u8C22\u8C22",                    // thanks
    u"\uC9C8\uBB38",                    // question (Hangul)
    u"\u6CE8\u6587\u304C\u9045\u308C\u307E\u3057\u305F",
};
const char16_t* const kEmoji[] = {
    u"\U0001F600", u"\U0001F44D", u"\U0001F680", u"\u2615", u"\U0001F642", u"\U0001F914",
};

// Element count of a real array as an int, so it can be passed straight to Below; it does not
// compile for a pointer.
template <class T, std::size_t N>
constexpr int Count(const T (&)[N]) { return int(N); }

// Chosen once per text by PickScript; it decides which word pool may replace an English word.
enum class Script { Ascii, Cp1252, Greek, Cjk, Emoji };

class Generator {
public:
    // m_doc is the document of ops, so fields set directly on items land in the same document the
    // tree operations build.
    Generator(ConversationTree& ops, const GeneratorOptions& options)
        : m_ops(ops), m_doc(ops.Document()), m_rng(options.seed), m_target(options.targetObjects) {}

    GeneratedCounts Run() {
        m_ops.ClearConversation();
        const QString rootKey = m_ops.BuildConversation();
        m_doc.ConversationName = QStringLiteral("Quarterly review with a difficult customer");
        m_doc.ConversationIntro = Text(Script::Ascii, 200, 400);

        const char16_t* const agentNames[] = {
            u"Dana Whitfield",
            u"\u039D\u03AF\u03BA\u03BF\u03C2 \u03A0\u03B1\u03C0\u03B1\u03B4\u03CC\u03C0\u03BF\u03C5\u03BB\u03BF\u03C2",
            u"\u674E\u660E",
            u"Zo\u00EB O\u2019Brien",
            u"Ana Mar\u00EDa & Sons",
            u"Customer \U0001F642",
        };
        for (int i = 0; i < Count(agentNames); ++i) {
            m_agents.push_back(m_ops.AddNewAgentToList(QString::fromUtf16(agentNames[i]), 0, i + 1).objectID);
            ++m_counts.agents;
        }

        // The root comment is the first open end; open holds comments and responses that can still
        // get something below them.
        std::vector<End> open{{false, AddComment(rootKey)}};
        // The target is checked only between expansions, so a single chain of up to 400 comments
        // or a fan of up to 16 responses can carry the total past it.
        while (m_counts.Total() < m_target) {
            if (open.empty()) {
                // Every branch ended: carry on below an earlier end point.
                if (m_endpoints.empty()) break;
                // End points are comments marked as a conclusion; taking the latest one puts new
                // comments below it. With neither open ends nor end points left, Run stops short
                // of the target.
                const int id = m_endpoints.back();
                m_endpoints.pop_back();
                open.push_back({false, id});
            }
            // A random open end, so the tree grows both deep and wide.
            const size_t pick = Below(int(open.size()));
            // Swapping the pick to the back and popping removes it in constant time; the order of
            // open does not matter because every pick is random.
            std::swap(open[pick], open.back());
            const End end = open.back();
            open.pop_back();
            if (end.response) ExpandResponse(end.id, open);
            else ExpandComment(end.id, open);
        }
        // Whatever is still open stays as it is: comments become end points and
        // responses lead nowhere yet, as in a conversation being written.
        return m_counts;
    }

private:
    struct End {
        bool response;  // a response that leads nowhere yet, else a comment with nothing below
        int id;
    };

    // Returns 0 to n-1, and 0 for n of 1 or less, which avoids a modulo by zero; Below(6) gives 0
    // to 5.
    int Below(int n) { return n <= 1 ? 0 : int(m_rng() % std::uint32_t(n)); }
    // Both bounds are included: Between(2, 6) is 2 + Below(5), so 2 to 6.
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
    // True when Below(100) falls in 0 to percent-1: Chance(25) holds for 25 of the 100 values.
    bool Chance(int percent) { return Below(100) < percent; }

    Script PickScript() {
        // Cumulative thresholds: 70% Ascii, 12% Cp1252, 7% Greek, 6% Cjk, 5% Emoji.
        const int r = Below(100);
        if (r < 70) return Script::Ascii;
        if (r < 82) return Script::Cp1252;
        if (r < 89) return Script::Greek;
        if (r < 95) return Script::Cjk;
        return Script::Emoji;
    }

    // A text of minLength to maxLength characters (roughly: the last word may run over).
    QString Text(Script script, int minLength, int maxLength) {
        // The length is fixed first; whole words are then added until it is reached, so the result
        // can overrun by the last word, a space and punctuation, which the extra 16 reserved units
        // allow for.
        const int length = Between(minLength, maxLength);
        QString text;
        text.reserve(length + 16);
        bool sentenceStart = true;
        // size counts UTF-16 units, so an emoji outside the basic plane counts as two.
        while (text.size() < length) {
            QString word;
            // Drawn per word: a Cp1252 text uses a special in 20% of words, Greek and Cjk in 45%,
            // Emoji in 15%; every other word, and every word of an Ascii text, is English.
            const int r = Below(100);
            if (script == Script::Cp1252 && r < 20) word = QString::fromUtf16(kCp1252[Below(Count(kCp1252))]);
            else if (script == Script::Greek && r < 45) word = QString::fromUtf16(kGreek[Below(Count(kGreek))]);
            else if (script == Script::Cjk && r < 45) word = QString::fromUtf16(kCjk[Below(Count(kCjk))]);
            else if (script == Script::Emoji && r < 15) word = QString::fromUtf16(kEmoji[Below(Count(kEmoji))]);
            else word = QLatin1String(kEnglish[Below(Count(kEnglish))]);
            if (sentenceStart && !word.isEmpty()) word[0] = word[0].toUpper();
            if (!text.isEmpty()) text += QLatin1Char(' ');
            text += word;
            sentenceStart = false;
            // After each word: 8% a punctuation piece, 6% a full stop that starts a new sentence
            // (a quarter of those also followed by CRLF), otherwise nothing.
            const int p = Below(100);
            if (p < 8) {
                text += QLatin1String(kPunctuation[Below(Count(kPunctuation))]);
            } else if (p < 14) {
                text += QLatin1Char('.');
                sentenceStart = true;
                if (Chance(25)) text += QStringLiteral("\r\n");
            }
        }
        // Counted by the length actually produced, not the one requested.
        if (text.size() >= 300) ++m_counts.longTexts;
        // Counted by the script chosen, even if no word from its pool was drawn.
        if (script == Script::Cp1252) ++m_counts.cp1252Texts;
        else if (script != Script::Ascii) ++m_counts.nonLatinTexts;
        return text;
    }

    // Free text of an object; longPercent of them run to several hundred characters.
    QString ObjectText(int longPercent, int minLength, int maxLength) {
        const Script script = PickScript();
        // The script is drawn before the length; longPercent of calls ignore minLength and
        // maxLength and run 300 to 900.
        if (Chance(longPercent)) return Text(script, 300, 900);
        return Text(script, minLength, maxLength);
    }

    // Name of an object with the given text: taken from the text (as the name
    // preference does), a short title, or empty for the default name.
    QString NameFor(const QString& text) {
        // 45% take the text without line breaks, cut to 255 units; 35% a step title; 20% an empty
        // name.
        const int r = Below(100);
        if (r < 45) return RemoveLineBreaks(text).left(255);
        // The number is the total before this object is counted: the first comment, added after
        // six Characters, is titled "Step 6 - " plus a word.
        if (r < 80) return QStringLiteral("Step %1 - %2").arg(m_counts.Total()).arg(QLatin1String(kEnglish[Below(Count(kEnglish))]));
        return QString();
    }

    // 10% of objects get Character 0, the rest one of the added Characters.
    int RandomAgent() { return Chance(10) ? 0 : m_agents[Below(int(m_agents.size()))]; }

    // The tree operation takes only the name, so text and Character are set on the document item
    // afterwards; returns the comment's identifier.
    int AddComment(const QString& parentKey) {
        const QString text = ObjectText(10, 40, 220);
        const QString key = m_ops.AddNodeNodule(parentKey, BuildPaletteKey(TypeLetter::Nodule), 0, NameFor(text), false);
        const int id = GetIDFromKey(key);
        Nodule& c = m_doc.nodules.Item(id);
        c.txtText = text;
        c.agentID = RandomAgent();
        m_comments.push_back(id);
        ++m_counts.nodules;

        // 25% of comments get a new tip; of the rest, 8% (about 6% of all comments) get a shortcut
        // to any earlier tip, once one exists.
        if (Chance(25)) {
            const QString tipText = ObjectText(10, 40, 200);
            const QString tipKey = m_ops.AddNodeAside(key, BuildPaletteKey(TypeLetter::Aside), 0, NameFor(tipText));
            aside& t = m_doc.Asides.Item(GetIDFromKey(tipKey));
            t.txtText = tipText;
            t.agentID = RandomAgent();
            m_tips.push_back(t.objectID);
            ++m_counts.asides;
        } else if (!m_tips.empty() && Chance(8)) {
            m_ops.AddNodeAsideShort(key, BuildConversationKey(TypeLetter::Aside, m_tips[Below(int(m_tips.size()))]), 0,
                                    QString());
            ++m_counts.asideShorts;
        }
        return id;
    }

    // The target may be any comment made so far, even one above parentKey, which forms a loop;
    // m_comments is never empty here because the root comment is added before any expansion.
    void AddCommentShortcut(const QString& parentKey) {
        const int target = m_comments[Below(int(m_comments.size()))];
        m_ops.AddNodeNoduleShort(parentKey, BuildConversationKey(TypeLetter::Nodule, target), 0, QString(), false, false);
        ++m_counts.noduleShorts;
    }

    void ExpandResponse(int id, std::vector<End>& open) {
        const QString key = BuildConversationKey(TypeLetter::Alternative, id);
        // 80% a new comment that becomes an open end; 15% a comment shortcut, which ends the
        // branch; 5% nothing.
        const int r = Below(100);
        if (r < 80) open.push_back({false, AddComment(key)});
        else if (r < 95) AddCommentShortcut(key);
        // else: the response leads nowhere yet.
    }

    void ExpandComment(int id, std::vector<End>& open) {
        const QString key = ConversationTree::NoduleKey(id);
        // 35% a chain, 45% a fan of responses, 10% a comment shortcut, 10% a conclusion.
        const int r = Below(100);
        if (r < 35) {
            // A chain: comments directly following each other.
            int length = Between(1, 8);
            // Both chances are drawn every time and a later hit overrides: usually 1 to 8, 5% 20
            // to 60, 1% 200 to 400.
            if (Chance(5)) length = Between(20, 60);
            if (Chance(1)) length = Between(200, 400);
            int at = id;
            for (int i = 0; i < length; ++i) at = AddComment(ConversationTree::NoduleKey(at));
            // Plus one because the expanded comment heads the run: a chain of 3 below it gives 4.
            m_counts.maxChain = std::max(m_counts.maxChain, length + 1);
            // Only the last comment of the chain stays open; those between get nothing more below
            // them apart from tips.
            open.push_back({false, at});
        } else if (r < 80) {
            // A fan of responses, each of which will lead on.
            int fan = Between(2, 6);
            if (Chance(5)) fan = Between(8, 16);
            for (int i = 0; i < fan; ++i) {
                const QString text = ObjectText(5, 15, 120);
                const QString responseKey =
                    m_ops.AddNodeAlternative(key, BuildPaletteKey(TypeLetter::Alternative), 0, NameFor(text));
                const int responseId = GetIDFromKey(responseKey);
                m_doc.alternatives.Item(responseId).txtText = text;
                m_responses.push_back(responseId);
                ++m_counts.alternatives;
                open.push_back({true, responseId});
            }
            // 20% of fans also get one or two response shortcuts to any response made so far,
            // including this fan's own; m_responses is not empty because a fan adds at least two.
            if (Chance(20)) {
                const int shortcuts = Between(1, 2);
                for (int i = 0; i < shortcuts; ++i) {
                    const int target = m_responses[Below(int(m_responses.size()))];
                    m_ops.AddNodeAlternativeShort(key, BuildConversationKey(TypeLetter::Alternative, target), 0,
                                                  QString());
                    ++m_counts.alternativeShorts;
                }
            }
        } else if (r < 90) {
            AddCommentShortcut(key);
        } else {
            // A conclusion is not reopened at once; it waits in m_endpoints until every branch has
            // ended.
            m_doc.nodules.Item(id).conclusion = true;
            m_endpoints.push_back(id);
        }
    }

    ConversationTree& m_ops;
    ConversationDocument& m_doc;
    std::mt19937 m_rng;
    int m_target;
    GeneratedCounts m_counts;
    std::vector<int> m_agents, m_comments, m_responses, m_tips, m_endpoints;
};

}  // namespace

GeneratedCounts GenerateConversation(ConversationTree& ops, const GeneratorOptions& options) {
    return Generator(ops, options).Run();
}

int CountObjects(const ConversationTree& ops) {
    const ConversationDocument& d = ops.Document();
    // The same seven kinds that GeneratedCounts::Total adds up, read from the document itself.
    return d.Agents.Count() + d.nodules.Count() + d.alternatives.Count() + d.noduleShorts.Count() +
           d.alternativeShorts.Count() + d.Asides.Count() + d.AsideShorts.Count();
}

void StripTextsAndCharacters(ConversationDocument& document) {
    for (Nodule& n : document.nodules) {
        n.txtText.clear();
        n.agentID = 0;
    }
    // Responses lose only their text; shortcuts and Characters are left as they are.
    for (Alternative& a : document.alternatives) a.txtText.clear();
    for (aside& t : document.Asides) {
        t.txtText.clear();
        t.agentID = 0;
    }
}

}  // namespace talvero
