#pragma once

#include "core/editing/KeyedTree.h"
#include "core/model/ConversationDocument.h"

#include <QStringList>

namespace talvero {

// Stricter or looser readings of consistency for particular callers.
struct ConsistencyOptions {
    // Shortcut nodes may still show the placeholder text (in the middle of reading
    // a document, before the shortcut fix-up). Off: every shortcut node must show
    // "Shortcut to..." and its target's name.
    bool allowPlaceholderText = false;
    // Every Comment Shortcut's icon follows its target's endpoint and interrupt
    // flags. This holds whenever every caller passes the target's flags when it
    // creates a shortcut; a caller may pass others, so it is not required by default.
    bool shortcutIconsFollowTargets = false;
    // Every agentID of a comment or tip names an existing Character (or is 0).
    // Pasted objects may carry Characters of another document, so it is not
    // required by default.
    bool charactersExist = false;
};

// Checks that the document's objects link to each other as they must and that the
// tree mirrors the document: one node per object below the conversation root, with
// the object's key, place, text and icon, and nothing else. Returns one line per
// violation found, empty when the document is consistent. Runs in time linear in
// the size of the document and the tree, without recursion.
QStringList CheckConsistency(const ConversationDocument& doc, const KeyedTree& tree,
                             const ConsistencyOptions& options = {});

}  // namespace talvero
