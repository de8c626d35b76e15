#include "ui/editing/TreeWidgetAdapter.h"

#include "core/diag/TalveroError.h"
#include "core/editing/TreeLinks.h"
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

}  // namespace

// A node of the tree: its key (a conversation object's as the number the key
// hash uses), its text and picture, its place among its siblings, and its item
// when it has one.
struct TreeWidgetAdapter::Node : TreeLinks<Node> {
    quint64 packedKey = 0;
    std::unique_ptr<const QString> otherKey;  // any other key
    const TreeImageList::Picture* picture = nullptr;
    QString text;
    QTreeWidgetItem* item = nullptr;
    // Whether every child has its item (always true of the root).
    bool childrenShown = false;

    QString Key() const { return otherKey ? *otherKey : TreeKeyMap<Node*>::Unpacked(packedKey); }
};

namespace {

using Node = TreeWidgetAdapter::Node;

constexpr std::size_t kNodesPerBlock = 512;

// A node's item: the key, text and picture are the node's, and the icon is
// looked up when painted.
class NodeItem final : public QTreeWidgetItem {
public:
    explicit NodeItem(Node& node) : QTreeWidgetItem(UserType), m_node(&node) {}
    Node& TheNode() const { return *m_node; }
    void Changed() { emitDataChanged(); }
    QVariant data(int column, int role) const override {
        if (column == 0) {
            if (role == Qt::DisplayRole || role == Qt::EditRole) return m_node->text;
            if (role == kKeyRole) return m_node->Key();
            if (role == kImageRole) return m_node->picture->key;
            if (role == Qt::DecorationRole) return m_node->picture->Icon();
        }
        return QTreeWidgetItem::data(column, role);
    }
    void setData(int column, int role, const QVariant& value) override {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            const QString text = value.toString();
            if (text == m_node->text) return;
            m_node->text = text;
            emitDataChanged();
            return;
        }
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    Node* m_node;
};

// A node's item, when it has one (every item the adapter makes is a node's).
NodeItem* ItemOfNode(const Node& node) { return static_cast<NodeItem*>(node.item); }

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
    : m_widget(widget), m_images(images), m_root(std::make_unique<Node>()), m_freeing(std::make_unique<QTimer>()) {
    m_root->childrenShown = true;
    m_freeing->setInterval(0);
    QObject::connect(m_freeing.get(), &QTimer::timeout, [this] { FreeItems(kFreeingSliceMs); });
    // An author opening a node whose children have no items yet.
    QObject::connect(&m_widget, &QTreeWidget::itemExpanded, m_freeing.get(),
                     [this](QTreeWidgetItem* item) { OnItemExpanded(item); });
}

TreeWidgetAdapter::~TreeWidgetAdapter() {
    m_whenFreed.clear();
    Clear();
    FreeItems(-1);
}

QString TreeWidgetAdapter::KeyOf(const QTreeWidgetItem* item) {
    if (const auto* node = dynamic_cast<const NodeItem*>(item)) return node->TheNode().Key();
    return item ? item->data(0, kKeyRole).toString() : QString();
}

QString TreeWidgetAdapter::HitTest(const QPoint& viewportPosition) const {
    return KeyOf(m_widget.itemAt(viewportPosition));
}

TreeWidgetAdapter::Node* TreeWidgetAdapter::Find(const QString& key) const { return m_nodes.value(key); }

TreeWidgetAdapter::Node* TreeWidgetAdapter::Lookup(const QString& key) const {
    Node* node = Find(key);
    if (!node) Fail(ErrorNumber::KeyNotFound, QStringLiteral("Element not found: ") + key);
    return node;
}

TreeWidgetAdapter::Node* TreeWidgetAdapter::ParentFor(const QString& parentKey) const {
    return parentKey.isEmpty() ? m_root.get() : Lookup(parentKey);
}

QTreeWidgetItem* TreeWidgetAdapter::ExistingItem(const QString& key) const {
    const Node* node = Find(key);
    return node ? node->item : nullptr;
}

QTreeWidgetItem* TreeWidgetAdapter::Item(const QString& key) const {
    Node* node = Find(key);
    return node ? ItemOf(node) : nullptr;
}

QTreeWidgetItem* TreeWidgetAdapter::ParentItem(const Node* node) const {
    return IsRoot(node->parent) ? nullptr : node->parent->item;
}

QTreeWidgetItem* TreeWidgetAdapter::NewItem(Node* node) const {
    // Its children get items once it is opened or stepped through, even those
    // added later: a branch added below it costs no rows until then.
    auto* item = new NodeItem(*node);
    node->item = item;
    node->childrenShown = false;
    if (node->childCount > 0) item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void TreeWidgetAdapter::ShowOpenable(Node* parent) const {
    if (IsRoot(parent) || !parent->item || parent->childrenShown) return;
    parent->item->setChildIndicatorPolicy(parent->childCount > 0 ? QTreeWidgetItem::ShowIndicator
                                                                 : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void TreeWidgetAdapter::ShowChildren(const std::vector<Node*>& nodes) const {
    // Items are made and put below their parents top down, outside the view; a
    // parent's item in the view gets its children last, each such parent once.
    // (Putting a branch below an item walks the whole branch: bottom up, a deep
    // chain would be walked once per level.)
    std::vector<std::pair<QTreeWidgetItem*, QList<QTreeWidgetItem*>>> inView;
    for (Node* node : nodes) {
        if (node->childrenShown || !node->item) continue;
        QList<QTreeWidgetItem*> items;
        items.reserve(node->childCount);
        for (Node* c = node->firstChild; c; c = c->next) items << NewItem(c);
        node->childrenShown = true;
        QTreeWidgetItem* item = node->item;
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
        if (item->treeWidget()) inView.emplace_back(item, std::move(items));
        else item->insertChildren(0, items);
    }
    for (auto& [item, items] : inView) item->insertChildren(0, items);
}

QTreeWidgetItem* TreeWidgetAdapter::ItemOf(Node* node) const {
    if (node->item) return node->item;
    std::vector<Node*> path;  // the ancestors without items' children, top first
    for (Node* a = node->parent; !a->childrenShown; a = a->parent) path.push_back(a);
    // The first of them has an item: its parent shows its children.
    std::reverse(path.begin(), path.end());
    ShowChildren(path);
    return node->item;
}

int TreeWidgetAdapter::TopLevelCount() const {
    return Detached() ? static_cast<int>(m_detachedTop.size()) : m_widget.topLevelItemCount();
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

TreeWidgetAdapter::Node* TreeWidgetAdapter::NewNode() {
    if (Node* node = m_freeNodes) {
        m_freeNodes = node->next;
        node->next = nullptr;
        return node;
    }
    if (m_blocks.empty() || m_usedInLastBlock == kNodesPerBlock) {
        m_blocks.push_back(std::make_unique<Node[]>(kNodesPerBlock));
        m_usedInLastBlock = 0;
    }
    return &m_blocks.back()[m_usedInLastBlock++];
}

void TreeWidgetAdapter::FreeNode(Node* node) {
    *node = Node{};
    node->next = m_freeNodes;
    m_freeNodes = node;
}

void TreeWidgetAdapter::LinkAt(Node* parent, Node* child, int index) {
    Node* before = nullptr;  // the sibling the child goes before; none: last
    if (index >= 0 && index < parent->childCount) {
        if (index <= parent->childCount / 2) {
            before = parent->firstChild;
            for (int i = 0; i < index; ++i) before = before->next;
        } else {
            before = parent->lastChild;
            for (int i = parent->childCount - 1; i > index; --i) before = before->prev;
        }
    }
    LinkBefore(parent, child, before);
}

void TreeWidgetAdapter::Add(const QString& parentKey, const QString& key, const QString& text, const QString& image) {
    Insert(parentKey, -1, key, text, image);
}

void TreeWidgetAdapter::Insert(const QString& parentKey, int index, const QString& key, const QString& text,
                               const QString& image) {
    Node* parent = ParentFor(parentKey);
    // One look-up both refuses a taken key and keeps the place for the new one
    // (no node is ever kept as null).
    quint64 packed = 0;
    const bool isPacked = TreeKeyMap<Node*>::Packed(key, packed);
    Node*& slot = isPacked ? m_nodes.AtPacked(packed) : m_nodes[key];
    if (slot) Fail(ErrorNumber::DuplicateKey, QStringLiteral("Key is not unique in collection: ") + key);
    Node* node = NewNode();
    if (isPacked) node->packedKey = packed;
    else node->otherKey = std::make_unique<QString>(key);
    node->picture = &m_images.PictureFor(image);
    node->text = text;
    slot = node;
    LinkAt(parent, node, index);
    if (!parent->childrenShown) {
        // Below a node whose children have no items, the new one gets none either.
        if (parent->childCount == 1) ShowOpenable(parent);
        return;
    }
    QTreeWidgetItem* item = NewItem(node);
    QTreeWidgetItem* parentItem = ParentItem(node);
    // Below a node in view during a bulk change, the new item is held outside the
    // view; below a held item it is outside the view already.
    if (InBulk() && !Detached() && (!parentItem || parentItem->treeWidget())) {
        m_held.push_back({item, parentItem, index});
        return;
    }
    PlaceItem(parentItem, index, item);
}

void TreeWidgetAdapter::PlaceHeld() {
    std::vector<HeldBranch> held;
    held.swap(m_held);
    for (const HeldBranch& h : held) PlaceItem(h.parent, h.index, h.item);
}

bool TreeWidgetAdapter::Contains(const QString& key) const { return m_nodes.contains(key); }

void TreeWidgetAdapter::DropItems(Node* top) {
    if (!top->item) return;
    QTreeWidgetItem* item = top->item;
    std::vector<Node*> pending{top};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (!node->item) continue;
        node->item = nullptr;
        if (node->childrenShown)
            for (Node* c = node->firstChild; c; c = c->next) pending.push_back(c);
        node->childrenShown = false;
    }
    TakeItem(item);
    std::vector<QTreeWidgetItem*> doomed{item};
    DeleteLeavesFirst(doomed, -1);
}

void TreeWidgetAdapter::Remove(const QString& key) {
    PlaceHeld();
    Node* node = Lookup(key);
    RowLeaving(node->item);
    DropItems(node);
    Node* parent = node->parent;
    Unlink(node);
    ShowOpenable(parent);
    // Forget the branch's keys; a large branch makes no text of each key.
    const bool checkKeys = !m_dropHighlight.isEmpty() || !m_pendingVisible.isEmpty();
    std::vector<Node*> pending{node};
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        for (Node* c = n->firstChild; c; c = c->next) pending.push_back(c);
        if (n->otherKey) m_nodes.remove(*n->otherKey);
        else m_nodes.RemovePacked(n->packedKey);
        if (checkKeys) {
            const QString k = n->Key();
            if (k == m_dropHighlight) m_dropHighlight.clear();
            if (k == m_pendingVisible) m_pendingVisible.clear();
        }
        FreeNode(n);
    }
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
    // The nodes go with their items, their blocks whole.
    const bool large = m_nodes.size() > kFreedAtOnceNodes;
    *m_root = Node{};
    m_root->childrenShown = true;
    m_nodes.clear();
    for (auto& block : m_blocks) m_doomedBlocks.push_back(std::move(block));
    m_blocks.clear();
    m_freeNodes = nullptr;
    if (large) m_freeing->start();
    else if (!m_freeing->isActive()) FreeItems(-1);
    m_dropHighlight.clear();
    m_pendingVisible.clear();
    m_expandedBeforeBulk.clear();
}

void TreeWidgetAdapter::FreeItems(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    if (!DeleteLeavesFirst(m_doomed, milliseconds)) return;
    while (!m_doomedBlocks.empty()) {
        if (milliseconds >= 0 && clock.elapsed() >= milliseconds) return;
        m_doomedBlocks.pop_back();
    }
    m_freeing->stop();
    std::vector<std::function<void()>> done;
    done.swap(m_whenFreed);
    for (const auto& run : done) run();
}

void TreeWidgetAdapter::WhenItemsFreed(std::function<void()> done) {
    if (FreeingItems()) m_whenFreed.push_back(std::move(done));
    else done();
}

int TreeWidgetAdapter::Count() const { return static_cast<int>(m_nodes.size()); }

QString TreeWidgetAdapter::Text(const QString& key) const { return Lookup(key)->text; }
void TreeWidgetAdapter::SetText(const QString& key, const QString& text) {
    Node* node = Lookup(key);
    if (node->text == text) return;
    node->text = text;
    if (NodeItem* item = ItemOfNode(*node)) item->Changed();
}
QString TreeWidgetAdapter::Image(const QString& key) const { return Lookup(key)->picture->key; }
void TreeWidgetAdapter::SetImage(const QString& key, const QString& image) {
    Node* node = Lookup(key);
    node->picture = &m_images.PictureFor(image);
    if (NodeItem* item = ItemOfNode(*node)) item->Changed();
}

QString TreeWidgetAdapter::ParentKey(const QString& key) const {
    const Node* parent = Lookup(key)->parent;
    return IsRoot(parent) ? QString() : parent->Key();
}

void TreeWidgetAdapter::SetParent(const QString& key, const QString& newParentKey) { Move(key, newParentKey, -1); }

void TreeWidgetAdapter::Move(const QString& key, const QString& newParentKey, int index) {
    PlaceHeld();
    Node* node = Lookup(key);
    Node* parent = ParentFor(newParentKey);
    for (const Node* a = parent; a; a = a->parent)
        if (a == node) Fail(ErrorNumber::InvalidArgument, QStringLiteral("A node cannot move below itself: ") + key);
    RowLeaving(node->item);
    // A node with an item keeps it, and with it its expansion and selection.
    if (node->item && !parent->childrenShown) {
        ItemOf(parent);
        ShowChildren({parent});
    }
    Node* oldParent = node->parent;
    Unlink(node);
    LinkAt(parent, node, index);
    ShowOpenable(oldParent);
    if (!parent->childrenShown) {
        // Where children have no items the moved branch (without one, as above)
        // gets none either.
        ShowOpenable(parent);
        return;
    }
    QTreeWidgetItem* item = node->item;
    // Unless the view was quietened, it still knows them (and a bulk change
    // puts the selection back at its end).
    const bool inView = item && item->treeWidget() && !m_quiet;
    const bool wasCurrent = inView && !InBulk() && m_widget.currentItem() == item;
    const bool wasExpanded = inView && item->isExpanded();
    if (item) TakeItem(item);
    else item = NewItem(node);
    PlaceItem(ParentItem(node), index, item);
    if (wasExpanded) ExpandItem(item);
    if (wasCurrent) m_widget.setCurrentItem(item);
}

int TreeWidgetAdapter::ChildIndex(const QString& key) const {
    int index = 0;
    for (const Node* n = Lookup(key)->prev; n; n = n->prev) ++index;
    return index;
}

QStringList TreeWidgetAdapter::ChildKeys(const QString& key) const {
    const Node* parent = ParentFor(key);
    QStringList keys;
    keys.reserve(parent->childCount);
    for (const Node* c = parent->firstChild; c; c = c->next) keys << c->Key();
    return keys;
}

int TreeWidgetAdapter::ChildCount(const QString& key) const { return ParentFor(key)->childCount; }

void TreeWidgetAdapter::EnsureVisible(const QString& key) {
    Node* node = Lookup(key);
    if (InBulk()) {
        // Done once the change is over and the view laid out again.
        m_pendingVisible = key;
        return;
    }
    PlaceHeld();
    QTreeWidgetItem* item = ItemOf(node);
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

void TreeWidgetAdapter::OnItemExpanded(QTreeWidgetItem* item) {
    auto* nodeItem = dynamic_cast<NodeItem*>(item);
    if (!nodeItem || nodeItem->TheNode().childrenShown) return;
    PlaceHeld();
    ShowChildren({&nodeItem->TheNode()});
}

void TreeWidgetAdapter::ExpandBranch(const QString& key) {
    Node* top = Lookup(key);
    if (!InBulk()) {
        PlaceHeld();
        DeferLayout();
    }
    ItemOf(top);
    // The branch's nodes, breadth first; counted no further than the limit.
    std::vector<Node*> level{top};
    constexpr std::size_t limit = kFullyExpandedNodes;
    for (std::size_t i = 0; i < level.size() && level.size() <= limit; ++i)
        for (Node* c = level[i]->firstChild; c; c = c->next) level.push_back(c);
    std::vector<Node*> opened;  // parents before children
    const bool whole = level.size() <= limit;
    if (whole) {
        for (Node* node : level)
            if (node->childCount > 0) opened.push_back(node);
    } else {
        // A large branch: the view keeps and lays out every expanded row, so only
        // its first levels open, as many as stay within the rows a small branch
        // shows; deeper nodes open when they are selected, found or played.
        level.assign(1, top);
        int rows = 1;
        while (!level.empty()) {
            std::vector<Node*> next;
            for (Node* node : level)
                for (Node* c = node->firstChild; c; c = c->next) next.push_back(c);
            if (next.empty() || (rows > 1 && rows + static_cast<int>(next.size()) > kFullyExpandedNodes)) break;
            for (Node* node : level)
                if (node->childCount > 0) opened.push_back(node);
            rows += static_cast<int>(next.size());
            level.swap(next);
        }
    }
    ShowChildren(opened);
    // Expanding the whole tree at once costs one layout.
    if (whole && !InBulk() && IsRoot(top->parent) && TopLevelCount() == 1) {
        m_widget.expandAll();
        return;
    }
    for (Node* node : opened) ExpandItem(node->item);
}

QString TreeWidgetAdapter::SelectedKey() const {
    if (InBulk()) return m_nodes.contains(m_selectedBeforeBulk) ? m_selectedBeforeBulk : QString();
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
    Node* node = Lookup(key);
    PlaceHeld();
    QTreeWidgetItem* item = ItemOf(node);
    m_widget.setCurrentItem(item);
    item->setSelected(true);
}

void TreeWidgetAdapter::PaintHighlight(const QString& key, bool on) {
    QTreeWidgetItem* item = on ? Item(key) : ExistingItem(key);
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
    m_detached = m_nodes.isEmpty();
    m_detachedTop.clear();
}

// On each row taken out the view's model visits every expanded row and its
// ancestors (to update the indexes it keeps for them): for a large expanded tree
// even one row costs more than putting the view's state aside until the change
// ends. A change that only adds (a paste) leaves the view as it is.
void TreeWidgetAdapter::RowLeaving(const QTreeWidgetItem* item) {
    if (item && item->treeWidget()) QuietView();
}

// Notes the expanded nodes to restore them, and leaves the view nothing expanded
// and no current row.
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
        if (Node* node = Find(key); node && node->item && !node->item->isExpanded()) node->item->setExpanded(true);
    m_expandedBeforeBulk.clear();
    // Once for all of them, so that the scroll range is right to restore.
    if (restoreScroll) m_widget.doItemsLayout();
    m_widget.setUpdatesEnabled(true);
    m_quiet = false;
    // The view may have made another row current as rows left it.
    const QString selected = m_nodes.contains(m_selectedBeforeBulk) ? m_selectedBeforeBulk : QString();
    if (selected != SelectedKey()) SetSelectedKey(selected);
    m_selectedBeforeBulk.clear();
    if (m_nodes.contains(m_pendingVisible)) EnsureVisible(m_pendingVisible);
    else if (restoreScroll) m_widget.verticalScrollBar()->setValue(m_scrollBeforeBulk);
    m_pendingVisible.clear();
}

}  // namespace talvero
