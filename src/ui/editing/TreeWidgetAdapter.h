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

// The keyed tree over a Qt tree widget: node keys are kept in the items and in a
// hash for constant-time look-up; the selection and the drop highlight map onto
// the widget's current item and a highlighted item.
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
    // Empties the widget and deletes the items still waiting to be deleted: its
    // items look their pictures up in the image list, which may go first, and
    // the widget itself would delete a deep branch recursively.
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
    void Reserve(int nodes) override { m_items.reserve(m_items.size() + nodes); }

    // The key of the node at a point of the widget's viewport, or empty.
    QString HitTest(const QPoint& viewportPosition) const;
    QTreeWidgetItem* Item(const QString& key) const;  // nullptr when absent
    static QString KeyOf(const QTreeWidgetItem* item);
    QTreeWidget& Widget() const { return m_widget; }

    // Whether items of a cleared tree still wait to be deleted.
    bool FreeingItems() const { return !m_doomed.empty(); }
    // Runs done once no item of a cleared tree waits to be deleted: at once when
    // none does. Not run when the adapter goes first.
    void WhenItemsFreed(std::function<void()> done);

private:
    // The keys of the expanded nodes that have children.
    void CollectExpanded(QStringList& keys) const;
    QTreeWidgetItem* Lookup(const QString& key) const;
    void Forget(QTreeWidgetItem* item);
    void PaintHighlight(const QString& key, bool on);
    void ExpandItem(QTreeWidgetItem* item);
    // The view lays its rows out once, when next needed, not after each expansion.
    void DeferLayout();

    bool InBulk() const { return m_bulkDepth > 0; }
    bool Detached() const { return m_detached; }
    // Before the first row leaves the view during a bulk change: the view keeps
    // nothing expanded and no current row until the change ends (see BeginBulkChange).
    void QuietView();
    // A branch added during a bulk change below a node in view is built outside
    // the view and put in place when anything else asks for the tree's shape, or
    // at the end of the change: its nodes then cost the view one row, not one each.
    struct HeldBranch {
        QTreeWidgetItem* item;
        QTreeWidgetItem* parent;  // null: top level
        int index;
    };
    const HeldBranch* Held(const QTreeWidgetItem* item) const;
    // Puts the held branches in place, in the order they were added.
    void PlaceHeld();
    int TopLevelCount() const;
    QTreeWidgetItem* TopLevelItem(int index) const;
    void TakeItem(QTreeWidgetItem* item);
    // Puts an item at index among the children of parent (top level when null);
    // past the end: last.
    void PlaceItem(QTreeWidgetItem* parent, int index, QTreeWidgetItem* item);
    // Deletes waiting items until the time (milliseconds) is up; all of them
    // when negative.
    void FreeItems(int milliseconds);

    QTreeWidget& m_widget;
    const TreeImageList& m_images;
    TreeKeyMap<QTreeWidgetItem*> m_items;
    QString m_dropHighlight;
    // During a bulk change nothing is expanded or current; what is asked for
    // meanwhile is done at its end. A tree built from nothing is built outside
    // the widget, so that building a large tree costs no view updates.
    int m_bulkDepth = 0;
    bool m_detached = false;
    bool m_quiet = false;  // the view was quietened during this bulk change
    QList<QTreeWidgetItem*> m_detachedTop;
    std::vector<HeldBranch> m_held;
    QString m_selectedBeforeBulk;
    QStringList m_expandedBeforeBulk;
    int m_scrollBeforeBulk = 0;
    QString m_pendingVisible;  // asked to be made visible during the bulk change
    // Items of cleared trees, out of the widget, waiting to be deleted: the
    // branches taken out, and the path down to the next leaf to go.
    std::vector<QTreeWidgetItem*> m_doomed;
    TreeKeyMap<QTreeWidgetItem*> m_doomedKeys;  // freed with the last of them
    std::unique_ptr<QTimer> m_freeing;
    std::vector<std::function<void()>> m_whenFreed;
};

}  // namespace talvero
