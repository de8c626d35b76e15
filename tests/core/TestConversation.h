#pragma once

#include "core/editing/ConversationTree.h"
#include "core/editing/MemoryTree.h"
#include "core/model/ConversationDocument.h"
#include "core/model/Keys.h"

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace talvero::test {

// A document with an in-memory tree and the operations over both.
struct TestConversation {
    ConversationDocument doc;
    MemoryTree tree;
    ConversationTree ops{doc, tree};

    static QString Key(QChar letter, int id) { return BuildConversationKey(letter, id); }
    static QString N(int id) { return Key(TypeLetter::Nodule, id); }
    static QString L(int id) { return Key(TypeLetter::Alternative, id); }
    static QString O(int id) { return Key(TypeLetter::NoduleShort, id); }
    static QString T(int id) { return Key(TypeLetter::AlternativeShort, id); }
    static QString S(int id) { return Key(TypeLetter::Aside, id); }
    static QString I(int id) { return Key(TypeLetter::AsideShort, id); }
    static QString Root() { return Key(TypeLetter::Conversation, 0); }

    // The identifier of a node added by an operation.
    static int Id(const QString& key) { return GetIDFromKey(key); }

    QString AddComment(const QString& parent, const QString& name = QString(), bool endpoint = false) {
        return ops.AddNodeNodule(parent, BuildPaletteKey(TypeLetter::Nodule), 0, name, endpoint);
    }
    QString AddResponse(const QString& comment, const QString& name = QString()) {
        return ops.AddNodeAlternative(comment, BuildPaletteKey(TypeLetter::Alternative), 0, name);
    }
    QString AddTip(const QString& comment, const QString& name = QString()) {
        return ops.AddNodeAside(comment, BuildPaletteKey(TypeLetter::Aside), 0, name);
    }
    QString AddCommentShortcut(const QString& parent, const QString& target) {
        const Nodule& t = doc.nodules.Item(Id(target));
        return ops.AddNodeNoduleShort(parent, target, 0, QString(), t.conclusion, t.interrupt);
    }

    // "New" as the window does it: one Character and the root node.
    void New() {
        ops.ClearConversation();
        ops.AddNewAgentToList(QString(), 0, 0);
        ops.BuildConversation();
    }
};

}  // namespace talvero::test
