#pragma once

#include "ConversationGenerator.h"

#include "core/editing/Clipboard.h"
#include "core/editing/MemoryTree.h"
#include "core/session/DocumentSession.h"

namespace talvero {

// Paste questions nobody answers: a benchmark shows no messages.
class QuietPasteQuestions : public PasteQuestions {
public:
    void ShowMessage(const QString&, MessageIcon) override {}
};

// A generated conversation in a document session over an in-memory tree, its
// edit history started afresh, as an author finds a document after opening it.
struct GeneratedSession {
    MemoryTree tree;
    DocumentSession session{tree};
    int objects = 0;

    explicit GeneratedSession(int targetObjects) {
        session.New();
        GeneratorOptions options;
        options.targetObjects = targetObjects;
        objects = GenerateConversation(session.Ops(), options).Total();
        session.History().Reset();
    }
    ConversationDocument& Doc() { return session.Document(); }
};

}  // namespace talvero
