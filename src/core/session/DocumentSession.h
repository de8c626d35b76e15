#pragma once

#include "core/editing/ConversationTree.h"
#include "core/file/DocumentFile.h"
#include "core/model/ConversationDocument.h"

namespace talvero {

// The one open conversation and every rule of editing it: the document record,
// the shape operations over the tree that shows it, the document's life (new,
// open, save) and the edits the property panels and the keyboard ask for. The
// window and the command-line tool drive a session; neither edits the document
// behind its back.
class DocumentSession {
public:
    explicit DocumentSession(KeyedTree& tree, DocumentViews* views = nullptr);
    DocumentSession(const DocumentSession&) = delete;
    DocumentSession& operator=(const DocumentSession&) = delete;

    ConversationDocument& Document() { return m_doc; }
    const ConversationDocument& Document() const { return m_doc; }
    ConversationTree& Ops() { return m_ops; }
    KeyedTree& Tree() const { return m_tree; }
    void SetViews(DocumentViews* views) { m_ops.SetViews(views); }

    // Whether a conversation is open that closing would lose: it has a Character
    // and a tree.
    bool HasConversation() const;

    // ---- The document's life ----
    // Empties the document, the tree and the Character list.
    void Clear();
    // Clears, then starts a conversation: its title placeholder, one Character
    // and the tree's root. Returns the root's key.
    QString New();
    // Clears, then reads the file (".cvd", or ".xml" of the same vocabulary).
    // A damaged file raises the damaged-file error and leaves the document cleared.
    LoadResult Open(const QString& path);
    // Writes the document to the file it was opened from or last saved as; false
    // when it has none yet (the caller asks for one).
    bool Save();
    // Writes the document to the chosen path (".cvd" added unless it ends so) and
    // makes that its file. A failed write leaves the document's file as it was.
    void SaveAs(const QString& chosenPath);

    // ---- Edits ----
    // What a removal or a cut did.
    struct RemovalReport {
        bool removed = false;
        QString clipboardText;  // a cut's copy; empty for a removal and a refused cut
        // Branches kept because a shortcut outside the removal refers to them: each
        // moved into that shortcut's place.
        std::vector<RescuedBranch> rescued;
        // Where the kept branches went, for the status bar; empty when none were kept.
        QString statusText;
    };
    // Removes the object of a node with everything below it (the Delete key); on
    // the Conversation node it removes the root comment. Nothing is removed when
    // the key names nothing removable.
    RemovalReport RemoveObject(const QString& key);
    // Edit > Cut: the copy of the node's object, then its removal as RemoveObject.
    // Nothing is removed, and the text is empty, when the copy would not paste again.
    RemovalReport Cut(const QString& key);
    // A removal's confirmation question naming what it takes: the fixed question,
    // then, after a blank line, the object ("Character Comment Greeting"). On the
    // Conversation node that is the root comment, when there is one.
    QString RemovalQuestion(const QString& fixedQuestion, const QString& key) const;
    // The status text for kept branches: where each went.
    QString RescuedText(const std::vector<RescuedBranch>& rescued) const;
    // Marks a comment as an endpoint of the conversation, or not: its node's icon
    // and those of the shortcuts to it follow.
    void SetEndpoint(Nodule& comment, bool endpoint);
    // Gives a Character a new name; the Character list shows it at once.
    void RenameCharacter(Agent& character, const QString& name);

    // A Learner Response's next comment. A response leads nowhere, to a comment
    // of its own (owned: below it in the tree), or to a comment elsewhere through
    // its own Comment Shortcut.
    //
    // Whether choosing another next comment or removing it deletes the response's
    // own comment (the author is asked first).
    static bool NextCommentIsOwned(const Alternative& response);
    struct NextCommentChange {
        bool changed = false;      // the document changed
        bool chosenGone = false;   // the chosen comment went with the deleted own one
        QString shortcutKey;       // the new Comment Shortcut's key, when one was made
    };
    // Makes the comment with this identifier the response's next comment, through
    // a new Comment Shortcut: the old shortcut goes, an owned comment is deleted.
    NextCommentChange SetNextComment(Alternative& response, int commentId);
    // Removes the response's next comment: its own shortcut, or its own comment.
    bool RemoveNextComment(Alternative& response);
    // Adds a new comment below a response that leads nowhere. Returns its key.
    QString AddNextComment(Alternative& response);
    // The identifier of the Comment Shortcut below the response, or 0.
    int OwnShortcutOf(const Alternative& response) const;

private:
    // The root comment's key on the Conversation node; any other key as it is.
    QString RemovedObjectKey(const QString& key) const;

    ConversationDocument m_doc;
    KeyedTree& m_tree;
    ConversationTree m_ops;
};

}  // namespace talvero
