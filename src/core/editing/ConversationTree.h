#pragma once

#include "core/editing/KeyedTree.h"
#include "core/model/ConversationDocument.h"

#include <vector>

namespace talvero {

// What the window shows beside the tree, told about changes the operations make.
class DocumentViews {
public:
    virtual ~DocumentViews() = default;
    // A node was removed: the property panel shows the blank editor.
    virtual void ShowBlankEditor() {}
    // A Character was added: its entry goes to the end of the list and is selected.
    virtual void CharacterAdded(const Agent&) {}
    // A Character was removed: its entry leaves the list.
    virtual void CharacterRemoved(int) {}
    // A Character was renamed: its entry shows the new name.
    virtual void CharacterRenamed(const Agent&) {}
    // The whole list was emptied.
    virtual void CharactersCleared() {}
    // The document became changed since it was opened or saved, or no longer is.
    virtual void ModifiedChanged(bool) {}
    // An undo or redo put the document back as it was: what shows it reloads.
    virtual void DocumentRestored() {}
    // What can be undone or redone may have changed.
    virtual void HistoryChanged() {}
};

// A branch that a removal kept because a shortcut outside the removal refers to
// its top object: the object moved into that shortcut's place instead.
struct RescuedBranch {
    QString key;        // the node of the moved object
    QString parentKey;  // the node it now stands under
};

// Every operation that changes the shape of a conversation. Each keeps the
// document and the tree in step: every node but the root stands for one object
// and carries the object's tree key. Add operations return the new node's key.
class ConversationTree {
public:
    ConversationTree(ConversationDocument& document, KeyedTree& tree, DocumentViews* views = nullptr);

    ConversationDocument& Document() const { return m_doc; }
    KeyedTree& Tree() const { return m_tree; }
    void SetViews(DocumentViews* views) { m_views = views; }

    QString BuildConversation();
    QString AddTreeNode(const QString& parentKey, const QString& key, const QString& text, const QString& image);

    QString AddNodeNodule(const QString& parentKey, const QString& sourceKey, int requestedId, const QString& name,
                          bool endpoint);
    QString AddNodeNoduleShort(const QString& parentKey, const QString& targetKey, int requestedId,
                               const QString& name, bool endpoint, bool interrupt);
    QString AddNodeAlternative(const QString& parentKey, const QString& sourceKey, int requestedId,
                               const QString& name);
    QString AddNodeAlternativeShort(const QString& parentKey, const QString& targetKey, int requestedId,
                                    const QString& name);
    QString AddNodeAside(const QString& parentKey, const QString& sourceKey, int requestedId, const QString& name);
    QString AddNodeAsideShort(const QString& parentKey, const QString& targetKey, int requestedId,
                              const QString& name);

    void UpdateNoduleShortIcons(const Nodule& target);
    // Give an object a new name: its node and the nodes of every shortcut that
    // refers to it show the name at once.
    void RenameNodule(Nodule& comment, const QString& name);
    void RenameAlternative(Alternative& response, const QString& name);
    void RenameAside(aside& tip, const QString& name);
    // Gives every shortcut node its final text and marks the targets of comment
    // shortcuts that have nothing below them as endpoints.
    void RefreshShortcutNodes();
    // The same for the given shortcut nodes only (a paste refreshes what it added).
    void RefreshShortcutNodes(const std::vector<QString>& shortcutKeys);
    // The endpoint part of that for one comment shortcut whose node already shows
    // its final text, given its target: a target with nothing below it is an
    // endpoint, and the shortcut's node shows it.
    void ShowShortcutEndpoint(const QString& shortcutKey, Nodule& target);

    QString MoveNodeNodule(const QString& newParentKey, const QString& commentKey);
    QString MoveNodeAlternative(const QString& newParentKey, const QString& responseKey);
    QString MoveNodeAside(const QString& newParentKey, const QString& tipKey);

    // Remove the object of the node with everything below it. An object that a
    // shortcut outside the removal refers to is moved to that shortcut's place
    // instead; each returns those moves in the order they happened.
    std::vector<RescuedBranch> RemoveNodeNodule(const QString& key);
    std::vector<RescuedBranch> RemoveNodeAlternative(const QString& key);
    std::vector<RescuedBranch> RemoveNodeNoduleShort(const QString& key);
    std::vector<RescuedBranch> RemoveNodeAlternativeShort(const QString& key);
    std::vector<RescuedBranch> RemoveNodeAside(const QString& key);
    std::vector<RescuedBranch> RemoveNodeAsideShort(const QString& key);
    void RemoveTreeNode(const QString& key);

    bool IsNoduleAncestor(const Nodule& a, const Nodule& c) const;
    Alternative* ParentAlternativeOf(const Nodule& c) const;
    bool IsAlternativeAncestor(const Alternative& r, const Alternative* a) const;

    // Characters.
    Agent& AddNewAgentToList(const QString& name, int requestedId, int characterID);
    void RemoveAgent(int id);
    void RenameAgent(Agent& character, const QString& name);

    // Empties the tree, the character list and the document.
    void ClearConversation();

    // The comment under which a comment shortcut stands.
    Nodule& HolderOf(const NoduleShort& s) const;
    // The tree key of a comment's node.
    static QString NoduleKey(int id);

private:
    class Removal;

    int AllocateId(int requestedId);
    void AttachBelow(Nodule& parent);
    void DetachNodule(Nodule& c);
    void RefreshNoduleShortNode(NoduleShort& s);
    void RefreshAlternativeShortNode(const AlternativeShort& s);
    void RefreshAsideShortNode(const asideShort& s);
    QString ShortcutText(const QString& name, const QString& targetName) const;

    ConversationDocument& m_doc;
    KeyedTree& m_tree;
    DocumentViews* m_views;
};

}  // namespace talvero
