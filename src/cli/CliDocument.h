#pragma once

#include "core/editing/MemoryTree.h"
#include "core/session/DocumentSession.h"

#include <QString>

namespace talvero::cli {

// One conversation opened without a window: the session over an in-memory tree
// standing in for the tree view.
class CliDocument {
public:
    CliDocument() : m_session(m_tree) {}
    CliDocument(const CliDocument&) = delete;
    CliDocument& operator=(const CliDocument&) = delete;

    // Reads a ".cvd" document or a plain ".xml" file (the extension decides,
    // case-sensitively). Anything that does not give a conversation, a plain XML
    // file that does not parse included, raises the damaged-file error.
    void Open(const QString& path);

    ConversationDocument& Document() { return m_session.Document(); }
    const MemoryTree& Tree() const { return m_tree; }

private:
    MemoryTree m_tree;
    DocumentSession m_session;
};

}  // namespace talvero::cli
