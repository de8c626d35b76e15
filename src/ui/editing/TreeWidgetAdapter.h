#pragma once

#include "core/editing/KeyedTree.h"
#include "core/editing/TreeKeyMap.h"

#include <QHash>

#include <functional>
#include <memory>
#include <vector>

class QPoint;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace talvero {

class TreeImageList;

// The keyed tree over a Qt tree widget. The tree's shape, keys, texts and
// pictures live in nodes of the adapter's own, found by key in constant time;
// the widget has items only for the nodes it may show: the top level and the
// children of nodes that were opened or stepped through. A node's children get
// their items when it is expanded, selected into or made visible, so a large
// branch added below a closed node costs no widget rows. The selection and the
// drop highlight map onto the widget's current item and a highlighted item.
class TreeWidgetAdapter : public KeyedTree {
public:
    // Expanding a branch of up to this many nodes opens all of it; a larger one
    // opens only its first levels, up to about this many rows.
    static constexpr int kFullyExpandedNodes = 2000;
    // Clearing a tree of more nodes than this takes its items out of the widget
    // at once and deletes them afterwards, a few milliseconds at a time between
    // events, so that the window shows the empty tree without waiting for it.
    static constexpr int kFreedAtOnceNodes = 2000;

    TreeWidgetAdapter(QTreeWidget& widget, const TreeImageList& images);
    // Empties the widget and deletes the items and nodes still waiting to be
    // deleted: items look their pictures up in the image list, which may go
    // first, and the widget itself would delete a deep branch recursively.
    ~TreeWidgetAdapter() override;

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
    QString SelectedKey() const override;
    void SetSelectedKey(const QString& key) override;
    QString DropHighlightKey() const override { return m_dropHighlight; }
    void SetDropHighlightKey(const QString& key) override;
    void BeginBulkChange() override;
    void EndBulkChange() override;
    void Reserve(int nodes) override { m_nodes.reserve(m_nodes.size() + nodes); }

    // The key of the node at a point of the widget's viewport, or empty.
    QString HitTest(const QPoint& viewportPosition) const;
    // The node's item, made (with its ancestors' children) if it had none;
    // nullptr when there is no such node.
    QTreeWidgetItem* Item(const QString& key) const;
    // The node's item if it has one, without making it.
    QTreeWidgetItem* ExistingItem(const QString& key) const;
    static QString KeyOf(const QTreeWidgetItem* item);
    QTreeWidget& Widget() const { return m_widget; }

    // Whether items or nodes of a cleared tree still wait to be deleted.
    bool FreeingItems() const { return !m_doomed.empty() || !m_doomedBlocks.empty(); }
    // Runs done once nothing of a cleared tree waits to be deleted: at once when
    // nothing does. Not run when the adapter goes first.
    void WhenItemsFreed(std::function<void()> done);

    struct Node;

private:
    // The keys of the expanded nodes that have children.
    void CollectExpanded(QStringList& keys) const;
    Node* Find(const QString& key) const;
    Node* Lookup(const QString& key) const;  // fails when absent
    Node* ParentFor(const QString& parentKey) const;  // the root for an empty key
    QTreeWidgetItem* ParentItem(const Node* node) const;  // null: top level
    bool IsRoot(const Node* node) const { return node == m_root.get(); }
    QTreeWidgetItem* NewItem(Node* node) const;
    // Gives the children of these nodes their items (the nodes have items, or get
    // them from an earlier node of the list: parents come first). Built outside
    // the view and put in place at once, however many levels down.
    void ShowChildren(const std::vector<Node*>& nodes) const;
    // Gives the node its item, and every ancestor's children theirs.
    QTreeWidgetItem* ItemOf(Node* node) const;
    // Deletes the items of a branch (the node's own too) and forgets them.
    void DropItems(Node* node);
    // The parent's item shows it can open while its children have no items.
    void ShowOpenable(Node* parent) const;
    void PaintHighlight(const QString& key, bool on);
    void ExpandItem(QTreeWidgetItem* item);
    void OnItemExpanded(QTreeWidgetItem* item);
    // The view lays its rows out once, when next needed, not after each expansion.
    void DeferLayout();

    bool InBulk() const { return m_bulkDepth > 0; }
    bool Detached() const { return m_detached; }
    // Before a row leaves the view during a bulk change: from then on the view
    // keeps nothing expanded and no current row until the change ends.
    void RowLeaving(const QTreeWidgetItem* item);
    void QuietView();
    // A branch added during a bulk change below a node in view is built outside
    // the view and put in place when anything else changes the widget's rows,
    // or at the end of the change: its nodes then cost the view one row, not one each.
    struct HeldBranch {
        QTreeWidgetItem* item;
        QTreeWidgetItem* parent;  // null: top level
        int index;
    };
    // Puts the held branches in place, in the order they were added.
    void PlaceHeld();
    int TopLevelCount() const;
    void TakeItem(QTreeWidgetItem* item);
    // Puts an item at index among the children of parent (top level when null);
    // past the end: last.
    void PlaceItem(QTreeWidgetItem* parent, int index, QTreeWidgetItem* item);
    // Nodes come from blocks of many and go back to a list of free ones: a large
    // branch costs an allocation per block, not one per node.
    Node* NewNode();
    void FreeNode(Node* node);
    static void LinkAt(Node* parent, Node* child, int index);  // past the end or negative: last
    // Deletes waiting items and nodes until the time (milliseconds) is up; all
    // of them when negative.
    void FreeItems(int milliseconds);

    QTreeWidget& m_widget;
    const TreeImageList& m_images;
    std::unique_ptr<Node> m_root;  // the top-level nodes are its children
    TreeKeyMap<Node*> m_nodes;
    std::vector<std::unique_ptr<Node[]>> m_blocks;
    std::size_t m_usedInLastBlock = 0;
    Node* m_freeNodes = nullptr;  // linked through next
    QString m_dropHighlight;
    // During a bulk change nothing is expanded or current; what is asked for
    // meanwhile is done at its end. A tree built from nothing is built outside
    // the widget, so that building a large tree costs no view updates.
    int m_bulkDepth = 0;
    bool m_detached = false;
    bool m_quiet = false;  // the view was quietened during this bulk change
    QList<QTreeWidgetItem*> m_detachedTop;
    mutable std::vector<HeldBranch> m_held;
    QString m_selectedBeforeBulk;
    QStringList m_expandedBeforeBulk;
    int m_scrollBeforeBulk = 0;
    QString m_pendingVisible;  // asked to be made visible during the bulk change
    // Items of cleared trees, out of the widget, waiting to be deleted (the
    // branches taken out, and the path down to the next leaf to go), and the
    // blocks of their nodes.
    std::vector<QTreeWidgetItem*> m_doomed;
    std::vector<std::unique_ptr<Node[]>> m_doomedBlocks;
    std::unique_ptr<QTimer> m_freeing;
    std::vector<std::function<void()>> m_whenFreed;
};

}  // namespace talvero
