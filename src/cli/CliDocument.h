#pragma once

#include "core/editing/ConversationTree.h"
#include "core/editing/MemoryTree.h"
#include "core/model/ConversationDocument.h"

#include <QString>

namespace talvero::cli {

// One conversation opened without a window: the document, an in-memory tree
// standing in for the tree view, and the shape operations over both.
class CliDocument {
public:
    CliDocument() : m_ops(m_doc, m_tree) {}
    CliDocument(const CliDocument&) = delete;
    CliDocument& operator=(const CliDocument&) = delete;

    // Reads a ".cvd" document or a plain ".xml" file (the extension decides,
    // case-sensitively). Anything that does not give a conversation, a plain XML
    // file that does not parse included, raises the damaged-file error.
    void Open(const QString& path);

    ConversationDocument& Document() { return m_doc; }
    const MemoryTree& Tree() const { return m_tree; }

private:
    ConversationDocument m_doc;
    MemoryTree m_tree;
    ConversationTree m_ops;
};

}  // namespace talvero::cli
