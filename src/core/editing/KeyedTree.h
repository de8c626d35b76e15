#pragma once

#include <QString>
#include <QStringList>

namespace talvero {

// The tree of keyed nodes that the conversation operations drive: the window's
// tree widget in the program, an in-memory tree in tests and the command-line tool.
// Keys are unique; a key names its node for the node's whole life. Failures
// (a key already used, a key that names no node) raise TalveroError.
class KeyedTree {
public:
    virtual ~KeyedTree() = default;

    // Adds a node as the last child of parentKey, or as a top-level node when
    // parentKey is empty.
    virtual void Add(const QString& parentKey, const QString& key, const QString& text, const QString& image) = 0;
    virtual bool Contains(const QString& key) const = 0;
    // Removes the node together with everything below it.
    virtual void Remove(const QString& key) = 0;
    virtual void Clear() = 0;
    virtual int Count() const = 0;

    virtual QString Text(const QString& key) const = 0;
    virtual void SetText(const QString& key, const QString& text) = 0;
    virtual QString Image(const QString& key) const = 0;
    virtual void SetImage(const QString& key, const QString& image) = 0;

    // The parent's key, or empty for a top-level node.
    virtual QString ParentKey(const QString& key) const = 0;
    // Moves the node, with everything below it, to become the last child of newParentKey.
    virtual void SetParent(const QString& key, const QString& newParentKey) = 0;
    // Children in order; the top-level nodes for an empty key.
    virtual QStringList ChildKeys(const QString& key) const = 0;
    virtual int ChildCount(const QString& key) const = 0;

    // Positions, for putting a node back exactly where it was. The defaults work
    // through the operations above; a tree that can do better overrides them.
    // The node's place among its parent's children.
    virtual int ChildIndex(const QString& key) const { return ChildKeys(ParentKey(key)).indexOf(key); }
    // Adds a node at this place among parentKey's children (past the end: last).
    virtual void Insert(const QString& parentKey, int index, const QString& key, const QString& text,
                        const QString& image) {
        Add(parentKey, key, text, image);
        MoveLaterSiblingsBehind(parentKey, index, key);
    }
    // Moves the node, with everything below it, to this place among newParentKey's
    // children (past the end: last).
    virtual void Move(const QString& key, const QString& newParentKey, int index) {
        SetParent(key, newParentKey);
        MoveLaterSiblingsBehind(newParentKey, index, key);
    }

    // Expands every ancestor of the node and scrolls it into view.
    virtual void EnsureVisible(const QString& key) = 0;
    // Expands the node and every node below it.
    virtual void ExpandBranch(const QString& key) = 0;

    // Empty when nothing is selected or highlighted.
    virtual QString SelectedKey() const = 0;
    virtual void SetSelectedKey(const QString& key) = 0;
    virtual QString DropHighlightKey() const = 0;
    virtual void SetDropHighlightKey(const QString& key) = 0;

    // Brackets a long run of changes (reading a document), so a widget can defer
    // its painting and layout until the end.
    virtual void BeginBulkChange() {}
    virtual void EndBulkChange() {}
    // A hint that about this many nodes are coming.
    virtual void Reserve(int) {}

private:
    // With key just appended as parentKey's last child: moves the siblings from
    // index on behind it, so that it stands at index.
    void MoveLaterSiblingsBehind(const QString& parentKey, int index, const QString& key) {
        const QStringList siblings = ChildKeys(parentKey);
        for (int i = index < 0 ? 0 : index; i < siblings.size(); ++i)
            if (siblings[i] != key) SetParent(siblings[i], parentKey);
    }
};

// Brackets a change of many nodes, however it ends.
class KeyedTreeBulkChange {
public:
    explicit KeyedTreeBulkChange(KeyedTree& tree) : m_tree(tree) { m_tree.BeginBulkChange(); }
    ~KeyedTreeBulkChange() { m_tree.EndBulkChange(); }
    KeyedTreeBulkChange(const KeyedTreeBulkChange&) = delete;
    KeyedTreeBulkChange& operator=(const KeyedTreeBulkChange&) = delete;

private:
    KeyedTree& m_tree;
};

}  // namespace talvero
