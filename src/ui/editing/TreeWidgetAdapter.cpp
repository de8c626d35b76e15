#include "ui/editing/TreeWidgetAdapter.h"

#include "core/diag/TalveroError.h"
#include "ui/editing/TreeImageList.h"
#include "ui/editing/WideTreeWidget.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace talvero {

namespace {
constexpr int kKeyRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
// How long one slice of deleting a cleared tree's items may take.
constexpr int kFreeingSliceMs = 4;

// A node's item. The key and the picture are plain members and the icon is looked
// up when painted; only the text is kept the widget's way. A conversation object's
// key is kept as the number the key hash uses, not as text of its own, and the
// picture as the image list's entry for it. A large conversation costs far less
// memory and time.
class NodeItem final : public QTreeWidgetItem {
public:
    // The text is a member of its own too: the item's general store of values
    // costs about a hundred bytes a node more.
    // packed: the key as the key hash's number, when it is one (else the key's text is kept).
    NodeItem(const QString& key, const quint64* packed, const TreeImageList::Picture& picture, const QString& text)
        : QTreeWidgetItem(UserType), m_picture(&picture), m_text(text) {
        if (packed) m_packedKey = *packed;
        else m_otherKey = std::make_unique<QString>(key);
    }
    QString Key() const { return m_otherKey ? *m_otherKey : TreeKeyMap<NodeItem*>::Unpacked(m_packedKey); }
    // The key as the key hash's number, when it is kept as one.
    bool PackedKey(quint64& packed) const {
        packed = m_packedKey;
        return !m_otherKey;
    }
    const QString& ImageName() const { return m_picture->key; }
    void SetPicture(const TreeImageList::Picture& picture) {
        m_picture = &picture;
        emitDataChanged();
    }
    QVariant data(int column, int role) const override {
        if (column == 0) {
            if (role == Qt::DisplayRole || role == Qt::EditRole) return m_text;
            if (role == kKeyRole) return Key();
            if (role == kImageRole) return m_picture->key;
            if (role == Qt::DecorationRole) return m_picture->Icon();
        }
        return QTreeWidgetItem::data(column, role);
    }
    void setData(int column, int role, const QVariant& value) override {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            const QString text = value.toString();
            if (text == m_text) return;
            m_text = text;
            emitDataChanged();
            return;
        }
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    quint64 m_packedKey = 0;
    std::unique_ptr<const QString> m_otherKey;  // any other key
    const TreeImageList::Picture* m_picture;
    QString m_text;
};

NodeItem* AsNode(QTreeWidgetItem* item) { return static_cast<NodeItem*>(item); }

// Deletes branches taken out of the view, leaves first: down to a leaf through
// first children, which then goes first among its siblings (found and taken out
// of its parent at once). Nothing recurses through a deep branch and no branch is
// walked twice. False when the time ran out first (no limit when negative).
bool DeleteLeavesFirst(std::vector<QTreeWidgetItem*>& doomed, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    for (int n = 1; !doomed.empty(); ++n) {
        QTreeWidgetItem* item = doomed.back();
        if (item->childCount() > 0) {
            doomed.push_back(item->child(0));
        } else {
            doomed.pop_back();
            delete item;
        }
        if (milliseconds >= 0 && n % 64 == 0 && clock.elapsed() >= milliseconds) return false;
    }
    return true;
}
}  // namespace

TreeWidgetAdapter::TreeWidgetAdapter(QTreeWidget& widget, const TreeImageList& images)
    : m_widget(widget), m_images(images), m_freeing(std::make_unique<QTimer>()) {
    m_freeing->setInterval(0);
    QObject::connect(m_freeing.get(), &QTimer::timeout, [this] { FreeItems(kFreeingSliceMs); });
}

TreeWidgetAdapter::~TreeWidgetAdapter() {
    m_whenFreed.clear();
    Clear();
    FreeItems(-1);
}

QString TreeWidgetAdapter::KeyOf(const QTreeWidgetItem* item) {
    if (const auto* node = dynamic_cast<const NodeItem*>(item)) return node->Key();
    return item ? item->data(0, kKeyRole).toString() : QString();
}

QString TreeWidgetAdapter::HitTest(const QPoint& viewportPosition) const {
    return KeyOf(m_widget.itemAt(viewportPosition));
}

QTreeWidgetItem* TreeWidgetAdapter::Item(const QString& key) const { return m_items.value(key); }

QTreeWidgetItem* TreeWidgetAdapter::Lookup(const QString& key) const {
    QTreeWidgetItem* item = Item(key);
    if (!item) Fail(ErrorNumber::KeyNotFound, QStringLiteral("Element not found: ") + key);
    return item;
}

int TreeWidgetAdapter::TopLevelCount() const {
    return Detached() ? static_cast<int>(m_detachedTop.size()) : m_widget.topLevelItemCount();
}

QTreeWidgetItem* TreeWidgetAdapter::TopLevelItem(int index) const {
    return Detached() ? m_detachedTop.at(index) : m_widget.topLevelItem(index);
}

// Takes an item out of its parent or out of the top level.
void TreeWidgetAdapter::TakeItem(QTreeWidgetItem* item) {
    if (QTreeWidgetItem* parent = item->parent()) parent->removeChild(item);
    else if (Detached()) m_detachedTop.removeOne(item);
    else m_widget.takeTopLevelItem(m_widget.indexOfTopLevelItem(item));
}

void TreeWidgetAdapter::PlaceItem(QTreeWidgetItem* parent, int index, QTreeWidgetItem* item) {
    const int count = parent ? parent->childCount() : TopLevelCount();
    const int at = index < 0 || index > count ? count : index;
    if (parent) parent->insertChild(at, item);
    else if (Detached()) m_detachedTop.insert(at, item);
    else m_widget.insertTopLevelItem(at, item);
}

void TreeWidgetAdapter::Add(const QString& parentKey, const QString& key, const QString& text, const QString& image) {
    Insert(parentKey, -1, key, text, image);
}

void TreeWidgetAdapter::Insert(const QString& parentKey, int index, const QString& key, const QString& text,
                               const QString& image) {
    QTreeWidgetItem* parent = parentKey.isEmpty() ? nullptr : Lookup(parentKey);
    // One look-up both refuses a taken key and keeps the place for the new one
    // (no item is ever kept as null).
    quint64 packed = 0;
    const bool isPacked = TreeKeyMap<QTreeWidgetItem*>::Packed(key, packed);
    QTreeWidgetItem*& slot = isPacked ? m_items.AtPacked(packed) : m_items[key];
    if (slot) Fail(ErrorNumber::DuplicateKey, QStringLiteral("Key is not unique in collection: ") + key);
    auto* item = new NodeItem(key, isPacked ? &packed : nullptr, m_images.PictureFor(image), text);
    slot = item;
    // Below a node in view during a bulk change, the new node starts a branch held
    // outside the view; below a held node it is outside the view already.
    if (InBulk() && !Detached() && (!parent || parent->treeWidget())) {
        m_held.push_back({item, parent, index});
        return;
    }
    PlaceItem(parent, index, item);
}

const TreeWidgetAdapter::HeldBranch* TreeWidgetAdapter::Held(const QTreeWidgetItem* item) const {
    for (const HeldBranch& held : m_held)
        if (held.item == item) return &held;
    return nullptr;
}

void TreeWidgetAdapter::PlaceHeld() {
    std::vector<HeldBranch> held;
    held.swap(m_held);
    for (const HeldBranch& h : held) PlaceItem(h.parent, h.index, h.item);
}

bool TreeWidgetAdapter::Contains(const QString& key) const { return m_items.contains(key); }

void TreeWidgetAdapter::Forget(QTreeWidgetItem* top) {
    std::vector<QTreeWidgetItem*> pending{top};
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        for (int i = 0; i < item->childCount(); ++i) pending.push_back(item->child(i));
        // A large branch makes no text of each key.
        const auto* node = dynamic_cast<const NodeItem*>(item);
        quint64 packed = 0;
        if (node && node->PackedKey(packed)) m_items.RemovePacked(packed);
        else m_items.remove(KeyOf(item));
        if (m_dropHighlight.isEmpty() && m_pendingVisible.isEmpty()) continue;
        const QString key = KeyOf(item);
        if (key == m_dropHighlight) m_dropHighlight.clear();
        if (key == m_pendingVisible) m_pendingVisible.clear();
    }
}

void TreeWidgetAdapter::Remove(const QString& key) {
    PlaceHeld();
    QuietView();
    QTreeWidgetItem* item = Lookup(key);
    Forget(item);
    TakeItem(item);
    std::vector<QTreeWidgetItem*> doomed{item};
    DeleteLeavesFirst(doomed, -1);
}

void TreeWidgetAdapter::Clear() {
    PlaceHeld();
    // A collapsed tree leaves the view nothing to lay out while its rows go.
    if (!Detached()) {
        m_widget.setCurrentItem(nullptr);
        m_widget.collapseAll();
    }
    m_doomed.insert(m_doomed.end(), m_detachedTop.begin(), m_detachedTop.end());
    m_detachedTop.clear();
    while (m_widget.topLevelItemCount() > 0) m_doomed.push_back(m_widget.takeTopLevelItem(0));
    if (m_items.size() > kFreedAtOnceNodes) {
        // The look-up hash goes with the last item; its keys are the items' own.
        if (m_doomedKeys.isEmpty()) m_doomedKeys.swap(m_items);
        else m_items.clear();
        m_freeing->start();
    } else {
        m_items.clear();
        if (!m_freeing->isActive()) FreeItems(-1);
    }
    m_dropHighlight.clear();
    m_pendingVisible.clear();
    m_expandedBeforeBulk.clear();
}

void TreeWidgetAdapter::FreeItems(int milliseconds) {
    if (!DeleteLeavesFirst(m_doomed, milliseconds)) return;
    m_freeing->stop();
    m_doomedKeys.clear();
    std::vector<std::function<void()>> done;
    done.swap(m_whenFreed);
    for (const auto& run : done) run();
}

void TreeWidgetAdapter::WhenItemsFreed(std::function<void()> done) {
    if (FreeingItems()) m_whenFreed.push_back(std::move(done));
    else done();
}

int TreeWidgetAdapter::Count() const { return static_cast<int>(m_items.size()); }

QString TreeWidgetAdapter::Text(const QString& key) const { return Lookup(key)->text(0); }
void TreeWidgetAdapter::SetText(const QString& key, const QString& text) { Lookup(key)->setText(0, text); }
QString TreeWidgetAdapter::Image(const QString& key) const { return AsNode(Lookup(key))->ImageName(); }
void TreeWidgetAdapter::SetImage(const QString& key, const QString& image) { AsNode(Lookup(key))->SetPicture(m_images.PictureFor(image)); }

QString TreeWidgetAdapter::ParentKey(const QString& key) const {
    QTreeWidgetItem* item = Lookup(key);
    if (const HeldBranch* held = Held(item)) return KeyOf(held->parent);
    return KeyOf(item->parent());
}

void TreeWidgetAdapter::SetParent(const QString& key, const QString& newParentKey) { Move(key, newParentKey, -1); }

void TreeWidgetAdapter::Move(const QString& key, const QString& newParentKey, int index) {
    PlaceHeld();
    QuietView();
    QTreeWidgetItem* item = Lookup(key);
    QTreeWidgetItem* parent = newParentKey.isEmpty() ? nullptr : Lookup(newParentKey);
    for (QTreeWidgetItem* a = parent; a; a = a->parent())
        if (a == item) Fail(ErrorNumber::InvalidArgument, QStringLiteral("A node cannot move below itself: ") + key);
    const bool wasCurrent = !InBulk() && m_widget.currentItem() == item;
    const bool wasExpanded = !InBulk() && item->isExpanded();
    TakeItem(item);
    PlaceItem(parent, index, item);
    if (wasExpanded) item->setExpanded(true);
    if (wasCurrent) m_widget.setCurrentItem(item);
}

int TreeWidgetAdapter::ChildIndex(const QString& key) const {
    QTreeWidgetItem* item = Lookup(key);
    if (!m_held.empty()) {
        const HeldBranch* held = Held(item);
        QTreeWidgetItem* parent = held ? held->parent : item->parent();
        const auto below = std::count_if(m_held.begin(), m_held.end(), [&](const HeldBranch& h) { return h.parent == parent; });
        // A held branch alone below its parent knows its place; any other sibling
        // of held branches is answered from the tree with them in place.
        if (held && below == 1) {
            const int count = parent ? parent->childCount() : TopLevelCount();
            return held->index < 0 || held->index > count ? count : held->index;
        }
        if (below > 0) const_cast<TreeWidgetAdapter*>(this)->PlaceHeld();
    }
    if (QTreeWidgetItem* parent = item->parent()) return parent->indexOfChild(item);
    return Detached() ? static_cast<int>(m_detachedTop.indexOf(item)) : m_widget.indexOfTopLevelItem(item);
}

QStringList TreeWidgetAdapter::ChildKeys(const QString& key) const {
    const_cast<TreeWidgetAdapter*>(this)->PlaceHeld();
    QStringList keys;
    if (key.isEmpty()) {
        for (int i = 0; i < TopLevelCount(); ++i) keys << KeyOf(TopLevelItem(i));
    } else {
        QTreeWidgetItem* item = Lookup(key);
        for (int i = 0; i < item->childCount(); ++i) keys << KeyOf(item->child(i));
    }
    return keys;
}

int TreeWidgetAdapter::ChildCount(const QString& key) const {
    QTreeWidgetItem* item = key.isEmpty() ? nullptr : Lookup(key);
    const auto held = std::count_if(m_held.begin(), m_held.end(), [&](const HeldBranch& h) { return h.parent == item; });
    return (item ? item->childCount() : TopLevelCount()) + static_cast<int>(held);
}

void TreeWidgetAdapter::EnsureVisible(const QString& key) {
    PlaceHeld();
    QTreeWidgetItem* item = Lookup(key);
    if (InBulk()) {
        // Done once the change is over and the view laid out again.
        m_pendingVisible = key;
        return;
    }
    // Every ancestor: one collapsed above an expanded one would still hide it.
    std::vector<QTreeWidgetItem*> ancestors;  // the parent first
    for (QTreeWidgetItem* a = item->parent(); a; a = a->parent()) ancestors.push_back(a);
    // Deeper than the view can lay out, the node is shown by its ancestor there.
    constexpr std::size_t deepest = WideTreeWidget::kDeepestShownLevel;
    if (ancestors.size() > deepest) {
        const std::size_t hidden = ancestors.size() - deepest;
        item = ancestors[hidden - 1];
        ancestors.erase(ancestors.begin(), ancestors.begin() + static_cast<std::ptrdiff_t>(hidden));
    }
    for (auto a = ancestors.rbegin(); a != ancestors.rend(); ++a)
        if (!(*a)->isExpanded()) (*a)->setExpanded(true);
    // Through the view's own scrollTo, which a tree widget may refine.
    m_widget.scrollTo(m_widget.indexFromItem(item));
}

void TreeWidgetAdapter::DeferLayout() {
    if (auto* wide = qobject_cast<WideTreeWidget*>(&m_widget)) wide->DeferLayout();
}

void TreeWidgetAdapter::ExpandItem(QTreeWidgetItem* item) {
    // During a bulk change nothing is expanded: done at its end.
    if (InBulk()) m_expandedBeforeBulk << KeyOf(item);
    else item->setExpanded(true);
}

void TreeWidgetAdapter::ExpandBranch(const QString& key) {
    PlaceHeld();
    QTreeWidgetItem* top = Lookup(key);
    if (!InBulk()) DeferLayout();
    // The branch's nodes, breadth first; counted no further than the limit.
    std::vector<QTreeWidgetItem*> level{top};
    constexpr std::size_t limit = kFullyExpandedNodes;
    for (std::size_t i = 0; i < level.size() && level.size() <= limit; ++i)
        for (int c = 0; c < level[i]->childCount(); ++c) level.push_back(level[i]->child(c));
    if (level.size() <= limit) {
        // Expanding the whole tree at once costs one layout.
        if (!InBulk() && !top->parent() && TopLevelCount() == 1) {
            m_widget.expandAll();
            return;
        }
        for (QTreeWidgetItem* item : level)
            if (item->childCount() > 0) ExpandItem(item);
        return;
    }
    // A large branch: the view keeps and lays out every expanded row, so only
    // its first levels open, as many as stay within the rows a small branch
    // shows; deeper nodes open when they are selected, found or played.
    level.assign(1, top);
    int rows = 1;
    while (!level.empty()) {
        std::vector<QTreeWidgetItem*> next;
        for (QTreeWidgetItem* item : level)
            for (int c = 0; c < item->childCount(); ++c) next.push_back(item->child(c));
        if (next.empty() || (rows > 1 && rows + static_cast<int>(next.size()) > kFullyExpandedNodes)) return;
        for (QTreeWidgetItem* item : level)
            if (item->childCount() > 0) ExpandItem(item);
        rows += static_cast<int>(next.size());
        level.swap(next);
    }
}

QString TreeWidgetAdapter::SelectedKey() const {
    if (InBulk()) return m_items.contains(m_selectedBeforeBulk) ? m_selectedBeforeBulk : QString();
    QTreeWidgetItem* item = m_widget.currentItem();
    return item && item->isSelected() ? KeyOf(item) : QString();
}

void TreeWidgetAdapter::SetSelectedKey(const QString& key) {
    if (InBulk()) {
        if (!key.isEmpty()) Lookup(key);
        m_selectedBeforeBulk = key;
        return;
    }
    if (key.isEmpty()) {
        m_widget.clearSelection();
        m_widget.setCurrentItem(nullptr);
        return;
    }
    QTreeWidgetItem* item = Lookup(key);
    m_widget.setCurrentItem(item);
    item->setSelected(true);
}

void TreeWidgetAdapter::PaintHighlight(const QString& key, bool on) {
    QTreeWidgetItem* item = Item(key);
    if (!item) return;
    // The drop target is marked like a selection that has lost the focus.
    item->setBackground(0, on ? m_widget.palette().brush(QPalette::Inactive, QPalette::Highlight) : QBrush());
    item->setForeground(0, on ? m_widget.palette().brush(QPalette::Inactive, QPalette::HighlightedText) : QBrush());
}

void TreeWidgetAdapter::SetDropHighlightKey(const QString& key) {
    if (!key.isEmpty()) Lookup(key);
    if (!m_dropHighlight.isEmpty()) PaintHighlight(m_dropHighlight, false);
    m_dropHighlight = key;
    if (!key.isEmpty()) PaintHighlight(key, true);
}

// Walks only the rows the view shows, so the cost follows what is expanded, not
// the size of the document; model indexes by row spare looking items up among
// their siblings.
void TreeWidgetAdapter::CollectExpanded(QStringList& keys) const {
    const QAbstractItemModel* model = m_widget.model();
    struct At {
        QModelIndex index;
        QTreeWidgetItem* item;
    };
    std::vector<At> pending;
    for (int i = m_widget.topLevelItemCount() - 1; i >= 0; --i)
        pending.push_back({model->index(i, 0), m_widget.topLevelItem(i)});
    while (!pending.empty()) {
        const At at = pending.back();
        pending.pop_back();
        const int children = at.item->childCount();
        if (children == 0 || !m_widget.isExpanded(at.index)) continue;
        keys << KeyOf(at.item);
        for (int c = children - 1; c >= 0; --c) pending.push_back({model->index(c, 0, at.index), at.item->child(c)});
    }
}

void TreeWidgetAdapter::BeginBulkChange() {
    if (m_bulkDepth++ > 0) return;
    m_selectedBeforeBulk = KeyOf(m_widget.currentItem() && m_widget.currentItem()->isSelected() ? m_widget.currentItem() : nullptr);
    m_expandedBeforeBulk.clear();
    m_scrollBeforeBulk = m_widget.verticalScrollBar()->value();
    m_widget.setUpdatesEnabled(false);
    m_quiet = false;
    // A tree built from nothing (a document read) is built outside the view.
    // Changes to a tree in view go straight into it: taking a large tree out and
    // back would cost as much as the whole tree, however small the change.
    m_detached = m_items.isEmpty();
    m_detachedTop.clear();
}

// The view updates a stored index for every expanded row and the current row on
// each row taken out: from the first one on, it keeps none until the change ends.
// Note the expanded nodes to restore them. A change that only adds (a paste)
// leaves the view as it is, and costs nothing for the rows already expanded.
void TreeWidgetAdapter::QuietView() {
    if (!InBulk() || Detached() || m_quiet) return;
    m_quiet = true;
    CollectExpanded(m_expandedBeforeBulk);
    m_widget.collapseAll();
    m_widget.setCurrentItem(nullptr);
}

void TreeWidgetAdapter::EndBulkChange() {
    if (--m_bulkDepth > 0) return;
    PlaceHeld();
    if (m_detached) {
        m_detached = false;
        const QList<QTreeWidgetItem*> top = m_detachedTop;
        m_detachedTop.clear();
        m_widget.addTopLevelItems(top);
    }
    // Only a quietened view lost its expanded rows and with them its scroll position.
    const bool restoreScroll = m_quiet;
    // While the view's layout is still pending, expanding only records the item.
    DeferLayout();
    for (const QString& key : std::as_const(m_expandedBeforeBulk))
        if (QTreeWidgetItem* item = Item(key); item && !item->isExpanded()) item->setExpanded(true);
    m_expandedBeforeBulk.clear();
    // Once for all of them, so that the scroll range is right to restore.
    if (restoreScroll) m_widget.doItemsLayout();
    m_widget.setUpdatesEnabled(true);
    m_quiet = false;
    if (m_items.contains(m_selectedBeforeBulk)) SetSelectedKey(m_selectedBeforeBulk);
    else if (m_selectedBeforeBulk.isEmpty() && SelectedKey().size()) SetSelectedKey(QString());
    m_selectedBeforeBulk.clear();
    if (Item(m_pendingVisible)) EnsureVisible(m_pendingVisible);
    else if (restoreScroll) m_widget.verticalScrollBar()->setValue(m_scrollBeforeBulk);
    m_pendingVisible.clear();
}

}  // namespace talvero
