#pragma once

#include "core/editing/KeyedTree.h"
#include "core/editing/TreeLinks.h"
#include "core/editing/TreeKeyMap.h"

#include <memory>
#include <vector>

namespace talvero {

// A plain in-memory keyed tree: children are a doubly linked list, so adding,
// moving and removing a node cost the same however many siblings it has.
class MemoryTree : public KeyedTree {
public:
    MemoryTree();
    ~MemoryTree() override;

    void Add(const QString& parentKey, const QString& key, const QString& text, const QString& image) override;
    bool Contains(const QString& key) const override;
    void Remove(const QString& key) override;
    void Clear() override;
    int Count() const override;
    QString Text(const QString& key) const override;
    void SetText(const QString& key, const QString& text) override;
    QString Image(const QString& key) const override;
    void SetImage(const QString& key, const QString& image) override;
    QString ParentKey(const QString& key) const override;
    void SetParent(const QString& key, const QString& newParentKey) override;
    QStringList ChildKeys(const QString& key) const override;
    int ChildCount(const QString& key) const override;
    int ChildIndex(const QString& key) const override;
    void Insert(const QString& parentKey, int index, const QString& key, const QString& text,
                const QString& image) override;
    void Move(const QString& key, const QString& newParentKey, int index) override;
    void EnsureVisible(const QString& key) override;
    void ExpandBranch(const QString& key) override;
    QString SelectedKey() const override { return m_selected; }
    void SetSelectedKey(const QString& key) override;
    QString DropHighlightKey() const override { return m_dropHighlight; }
    void SetDropHighlightKey(const QString& key) override;

    void Reserve(int nodes) override { m_index.reserve(nodes); }
    bool IsExpanded(const QString& key) const;

    // Visits every node in tree order (parents before children) without recursion.
    template <class Visit>  // Visit(const QString& key, int depth)
    void Walk(Visit visit) const {
        struct Frame { const Node* node; int depth; };
        std::vector<Frame> stack;
        for (const Node* n = m_root.lastChild; n; n = n->prev) stack.push_back({n, 0});
        while (!stack.empty()) {
            Frame f = stack.back();
            stack.pop_back();
            visit(f.node->key, f.depth);
            for (const Node* c = f.node->lastChild; c; c = c->prev) stack.push_back({c, f.depth + 1});
        }
    }

    // Adds every node, with its text and picture, to another tree in tree order
    // (parents before children), below the same parents.
    void CopyTo(KeyedTree& target) const;

private:
    struct Node : TreeLinks<Node> {
        QString key, text, image;
        bool expanded = false;
    };

    Node* Lookup(const QString& key) const;
    // The node below which a node is added (the root for an empty key).
    Node* ParentFor(const QString& parentKey) const;
    // Links the child at this place among the parent's children (past the end: last).
    static void LinkAt(Node* parent, Node* child, int index);
    void DeleteSubtree(Node* top);
    // Whether node is top or lies below it.
    bool IsWithin(const Node* node, const Node* top) const;

    Node m_root;  // holds the top-level nodes
    TreeKeyMap<Node*> m_index;
    Node* m_lastAdded = nullptr;  // cleared whenever a node goes
    QString m_selected;
    QString m_dropHighlight;
};

}  // namespace talvero
