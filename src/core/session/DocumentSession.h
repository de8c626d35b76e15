#pragma once

#include "core/editing/ConversationTree.h"
#include "core/file/DocumentFile.h"
#include "core/model/ConversationDocument.h"
#include "core/session/BackgroundRelease.h"
#include "core/session/EditHistory.h"

#include <cstdint>
#include <functional>
#include <future>
#include <memory>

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
    // The shape operations. Every change they make to the tree or the Character
    // list marks the document changed.
    ConversationTree& Ops() { return m_ops; }
    KeyedTree& Tree() const { return m_tree; }
    void SetViews(DocumentViews* views) { m_views.target = views; }

    // Whether a conversation is open: it has a Character and a tree.
    bool HasConversation() const;

    // ---- Changed since opened or saved ----
    // Whether the document changed since it was opened, saved or started; the
    // views are told whenever the answer changes.
    bool IsModified() const { return m_history.State() != m_savedAt; }
    // Whether closing would lose work: the tree holds something that changed
    // (even when every Character has been removed).
    bool HasUnsavedChanges() const { return m_tree.Count() >= 1 && IsModified(); }
    // The document changed (the history records it with the step it belongs to).
    void MarkChanged();
    // Grows with every change, undo and redo, so a reader can tell whether
    // anything changed since it last looked.
    std::uint64_t ChangeCount() const { return m_changes; }

    // ---- Undo and redo ----
    // Brackets one edit as one step of the history, however the edit ends. Steps
    // opened while one is open join it.
    class EditStep {
    public:
        EditStep(DocumentSession& session, const QString& label, const QString& coalesceKey = QString());
        ~EditStep();
        EditStep(const EditStep&) = delete;
        EditStep& operator=(const EditStep&) = delete;

    private:
        DocumentSession& m_session;
    };
    // Writes fields of one object (letter and identifier as in its tree key;
    // EditHistory::kCharacterLetter for a Character, the Conversation letter for
    // the conversation's own values) as one step.
    void EditObject(QChar letter, int id, const QString& label, const std::function<void()>& write);
    // Typing into one field of one object: writes that follow each other within
    // a second, in the same field, make one step "Typing".
    void TypeInto(QChar letter, int id, const QString& field, const std::function<void()>& write);
    // The author left the field: the next typing is a step of its own.
    void EndTyping() { m_history.EndCoalescing(); }
    // Where the time for joining typing comes from (milliseconds).
    void SetClock(std::function<std::int64_t()> clock) { m_clock = std::move(clock); }
    // How a Cut makes sure its clipboard text pastes again (FragmentReadsBack).
    void SetFragmentCheck(std::function<bool(const QString&)> check) { m_fragmentCheck = std::move(check); }

    // ---- A cut's reading back ----
    // A Cut that can be taken back alone does not wait for its clipboard text:
    // the text is made from a recording of the branch and read back on another
    // thread while the author goes on. The next edit, undo, redo, save, cut,
    // opening or clearing waits for it first. A text that reads back goes to the
    // read-back listener (for the clipboard); one that does not takes the cut
    // back (an undo that leaves nothing to redo) and tells the taken-back
    // listener, and never reaches the clipboard.
    enum class CutCheck { None, Pending, ReadBack, TakenBack };
    // Ends the reading back of the last cut: at once when it has finished, else
    // only when asked to wait (Pending otherwise).
    CutCheck SettleCut(bool wait);
    bool CutCheckPending() const { return m_pendingCut != nullptr; }
    // Waits for the last cut's reading back and says whether its text read back
    // (true with no cut pending); settles nothing.
    bool CutTextReadsBack();
    // Told each cut's clipboard text once it has read back: at once for a cut
    // that waited for it, else when the cut is settled.
    void SetCutReadBack(std::function<void(const QString& clipboardText)> readBack) {
        m_cutReadBack = std::move(readBack);
    }
    void SetCutTakenBack(std::function<void()> taken) { m_cutTakenBack = std::move(taken); }

    bool CanUndo() { return m_history.CanUndo(); }
    bool CanRedo() { return m_history.CanRedo(); }
    // "Undo Delete 'Greeting'"; "Undo" alone when there is nothing to undo.
    QString UndoText();
    QString RedoText();
    // Puts the document back as it was before the last step (after it, for redo);
    // the tree selects the node of the step and the views are told. False when
    // there was nothing to undo or redo.
    bool Undo();
    bool Redo();
    // Whether an undo or redo is telling the views what it put back; they settle
    // what to select once DocumentRestored comes.
    bool Restoring() const { return m_restoring; }
    EditHistory& History() { return m_history; }
    // A step's label naming the node as the tree shows it: "Delete 'Greeting'";
    // the verb alone when the key names no node.
    QString NamedLabel(const QString& verb, const QString& key) const;
    // The name the next new Character Comment, Learner Response or Coaching Tip
    // (by type letter) will get, for naming the step that adds it.
    QString NextNewName(QChar letter) const;

    // ---- The document's life ----
    // Empties the document, the tree and the Character list. The objects, and
    // the history's copy of them, are freed afterwards on a thread of the
    // session's own, so that closing a large document does not wait for it.
    void Clear();
    // Returns once everything the clearing handed over has been freed (the
    // session waits for it too when it goes, and before it reads a file).
    void WaitForFreeing() { m_release.Wait(); }
    // Runs work on the freeing thread once everything handed over so far has
    // been freed (giving memory back to the system, say).
    void AfterFreeing(std::function<void()> work) { m_release.Then(std::move(work)); }
    // Does about this many milliseconds of what the next edit would otherwise do
    // (the history's copy of every object after opening, of the objects an edit
    // added, such as a large paste's); true once nothing is left. For the window
    // to call while the author is idle.
    bool PrepareNextEdit(int milliseconds) { return m_history.PrepareShadow(milliseconds); }
    bool NextEditPrepared() const { return m_history.ShadowPrepared(); }
    // Told when an edit, undo or redo ends leaving some of that preparation, for
    // the window to do it between events.
    void SetPreparationLeft(std::function<void()> left) { m_preparationLeft = std::move(left); }
    // Clears, then starts a conversation: its title placeholder, one Character
    // and the tree's root. Returns the root's key.
    QString New();
    // Reads the file (".cvd", or ".xml" of the same vocabulary) and, once it has
    // been read whole, replaces the open document with it. A damaged file raises
    // the damaged-file error, and a plain ".xml" file that does not parse returns
    // NotParsed: both leave the open document as it was.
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
    // Edit > Cut: the copy of the node's object, then its removal as RemoveObject;
    // the copy goes to the read-back listener. Nothing is removed, and nothing
    // goes to the listener, when the copy would not paste again: found at once
    // inside a larger step, else once the cut is settled.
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
    // Whether a comment or a tip has this Character as its speaker.
    bool IsCharacterUsed(int characterId) const;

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
    // The tree the operations drive: the session's tree, with every change of a
    // node marking the document changed.
    class MarkingTree : public KeyedTree {
    public:
        MarkingTree(KeyedTree& tree, DocumentSession& session) : m_tree(tree), m_session(session) {}
        void Add(const QString& parentKey, const QString& key, const QString& text, const QString& image) override;
        bool Contains(const QString& key) const override { return m_tree.Contains(key); }
        void Remove(const QString& key) override;
        void Clear() override;
        int Count() const override { return m_tree.Count(); }
        QString Text(const QString& key) const override { return m_tree.Text(key); }
        void SetText(const QString& key, const QString& text) override;
        QString Image(const QString& key) const override { return m_tree.Image(key); }
        void SetImage(const QString& key, const QString& image) override;
        QString ParentKey(const QString& key) const override { return m_tree.ParentKey(key); }
        void SetParent(const QString& key, const QString& newParentKey) override;
        int ChildIndex(const QString& key) const override { return m_tree.ChildIndex(key); }
        void Insert(const QString& parentKey, int index, const QString& key, const QString& text,
                    const QString& image) override;
        void Move(const QString& key, const QString& newParentKey, int index) override;
        QStringList ChildKeys(const QString& key) const override { return m_tree.ChildKeys(key); }
        int ChildCount(const QString& key) const override { return m_tree.ChildCount(key); }
        void EnsureVisible(const QString& key) override { m_tree.EnsureVisible(key); }
        void ExpandBranch(const QString& key) override { m_tree.ExpandBranch(key); }
        QString SelectedKey() const override { return m_tree.SelectedKey(); }
        void SetSelectedKey(const QString& key) override { m_tree.SetSelectedKey(key); }
        QString DropHighlightKey() const override { return m_tree.DropHighlightKey(); }
        void SetDropHighlightKey(const QString& key) override { m_tree.SetDropHighlightKey(key); }
        void BeginBulkChange() override { m_tree.BeginBulkChange(); }
        void EndBulkChange() override { m_tree.EndBulkChange(); }
        void Reserve(int nodes) override {
            m_tree.Reserve(nodes);
            m_session.m_history.ExpectNodes(nodes);
        }

    private:
        KeyedTree& m_tree;
        DocumentSession& m_session;
    };

    // The views the operations tell: the window's, with every change of the
    // Character list marking the document changed.
    class MarkingViews : public DocumentViews {
    public:
        explicit MarkingViews(DocumentSession& session, DocumentViews* views) : target(views), m_session(session) {}
        void ShowBlankEditor() override;
        void CharacterAdded(const Agent& agent) override;
        void CharacterRemoved(int id) override;
        void CharacterRenamed(const Agent& agent) override;
        void CharactersCleared() override;
        DocumentViews* target;

    private:
        DocumentSession& m_session;
    };

    // The document as it is now counts as unchanged.
    void MarkUnchanged();
    void TellModified();
    // Tells the views when an edit or a replay changed whether the document is modified.
    void FollowModified();
    bool Replay(bool undo);
    // The root comment's key on the Conversation node; any other key as it is.
    QString RemovedObjectKey(const QString& key) const;

    ConversationDocument m_doc;
    KeyedTree& m_tree;
    MarkingTree m_markingTree;
    MarkingViews m_views;
    ConversationTree m_ops;
    EditHistory m_history;
    std::uint64_t m_savedAt = 0;  // the history's state when last opened or saved
    bool m_toldModified = false;  // what the views were told last
    std::uint64_t m_changes = 0;
    bool m_restoring = false;
    std::function<std::int64_t()> m_clock;
    std::function<bool(const QString&)> m_fragmentCheck;
    std::function<void()> m_preparationLeft;
    // A cut's clipboard text, made on another thread, and whether it read back.
    struct CutText {
        QString text;
        bool readsBack = false;
    };
    struct PendingCut {
        std::shared_future<CutText> made;
        std::uint64_t after = 0;  // the history's state right after the cut
    };
    std::unique_ptr<PendingCut> m_pendingCut;
    std::function<void(const QString&)> m_cutReadBack;
    std::function<void()> m_cutTakenBack;
    // Last, so that it goes first: the session waits for the freeing to end.
    BackgroundRelease m_release;
};

}  // namespace talvero
