#include "core/editing/ConversationTree.h"
#include "core/editing/MemoryTree.h"
#include "ui/editing/TreeImageList.h"
#include "ui/editing/TreeWidgetAdapter.h"
#include "ui/editing/WideTreeWidget.h"
#include "core/file/DocumentFile.h"
#include "core/model/Keys.h"

#include <QCoreApplication>
#include <QFile>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <iterator>
#include <random>
#include <array>

#include <gtest/gtest.h>

using namespace talvero;

namespace {
// Every node as "depth key image text", in tree order.
QStringList Lines(const KeyedTree& tree) {
    QStringList lines;
    std::vector<std::pair<QString, int>> stack;
    const QStringList top = tree.ChildKeys(QString());
    for (auto it = top.rbegin(); it != top.rend(); ++it) stack.push_back({*it, 0});
    while (!stack.empty()) {
        const auto [key, depth] = stack.back();
        stack.pop_back();
        lines << QStringLiteral("%1 %2 %3 %4 parent=%5").arg(depth).arg(key, tree.Image(key), tree.Text(key), tree.ParentKey(key));
        const QStringList children = tree.ChildKeys(key);
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, depth + 1});
    }
    return lines;
}

// Outside bulk changes the widget's rows agree with the tree: an item with child
// items has one for every child, in order; one without shows it can open when
// its node has children. Empty when they agree, else the first disagreement.
QString RowsDisagree(QTreeWidget& widget, const KeyedTree& tree) {
    QStringList top;
    for (int i = 0; i < widget.topLevelItemCount(); ++i) top << TreeWidgetAdapter::KeyOf(widget.topLevelItem(i));
    if (top != tree.ChildKeys(QString())) return QStringLiteral("top level");
    std::vector<QTreeWidgetItem*> pending;
    for (int i = 0; i < widget.topLevelItemCount(); ++i) pending.push_back(widget.topLevelItem(i));
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        const QString key = TreeWidgetAdapter::KeyOf(item);
        if (item->text(0) != tree.Text(key)) return key + QStringLiteral(": text");
        const QStringList children = tree.ChildKeys(key);
        if (item->childCount() == 0) {
            if (!children.isEmpty() && item->childIndicatorPolicy() != QTreeWidgetItem::ShowIndicator)
                return key + QStringLiteral(": cannot open");
            if (children.isEmpty() && item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator)
                return key + QStringLiteral(": opens on nothing");
            continue;
        }
        QStringList rows;
        for (int i = 0; i < item->childCount(); ++i) {
            rows << TreeWidgetAdapter::KeyOf(item->child(i));
            pending.push_back(item->child(i));
        }
        if (rows != children) return key + QStringLiteral(": children");
    }
    return QString();
}
}  // namespace

TEST(TreeWidgetAdapter, MirrorsTheInMemoryTreeThroughReadingAndEditing) {
    QFile file(QStringLiteral(TALVERO_FIXTURES_DIR "/documents/ward-round.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();

    ConversationDocument memoryDoc;
    MemoryTree memory;
    ConversationTree memoryOps(memoryDoc, memory);
    ASSERT_EQ(LoadFromBytes(memoryOps, xml, false), LoadResult::Loaded);

    QTreeWidget widget;
    TreeImageList images;
    TreeWidgetAdapter adapter(widget, images);
    ConversationDocument widgetDoc;
    ConversationTree widgetOps(widgetDoc, adapter);
    ASSERT_EQ(LoadFromBytes(widgetOps, xml, false), LoadResult::Loaded);
    EXPECT_EQ(Lines(adapter), Lines(memory));
    EXPECT_EQ(adapter.Count(), memory.Count());

    // The same edits on both keep them alike.
    for (ConversationTree* ops : {&memoryOps, &widgetOps}) {
        const QString root = BuildConversationKey(TypeLetter::Nodule, ops->Document().RootNodeID);
        const QString r = ops->AddNodeAlternative(root, QStringLiteral("PL"), 0, QString());
        ops->AddNodeNodule(r, QStringLiteral("PN"), 0, QStringLiteral("Added"), true);
        ops->RemoveNodeAlternative(ops->Tree().ChildKeys(root).first());
    }
    EXPECT_EQ(Lines(adapter), Lines(memory));

    adapter.SetSelectedKey(QStringLiteral("CC00000000"));
    EXPECT_EQ(adapter.SelectedKey(), QStringLiteral("CC00000000"));
    adapter.SetDropHighlightKey(QStringLiteral("CC00000000"));
    EXPECT_EQ(adapter.DropHighlightKey(), QStringLiteral("CC00000000"));
    EXPECT_THROW(adapter.SetSelectedKey(QStringLiteral("CN99999999")), TalveroError);
    EXPECT_THROW(adapter.Add(QString(), QStringLiteral("CC00000000"), QString(), QString()), TalveroError);
}

TEST(TreeWidgetAdapter, VeryDeepBranchesComeAndGoWithoutRecursion) {
    QTreeWidget widget;
    TreeImageList images;
    TreeWidgetAdapter adapter(widget, images);
    ConversationDocument doc;
    ConversationTree ops(doc, adapter);
    ops.BuildConversation();
    adapter.BeginBulkChange();
    QString parent = BuildConversationKey(TypeLetter::Conversation, 0);
    for (int i = 0; i < 20000; ++i) {
        parent = ops.AddNodeNodule(parent, QStringLiteral("PN"), 0, QString(), false);
        adapter.EnsureVisible(parent);
    }
    adapter.EndBulkChange();
    EXPECT_EQ(adapter.Count(), 20001);
    ops.RemoveNodeNodule(BuildConversationKey(TypeLetter::Nodule, doc.RootNodeID));
    EXPECT_EQ(adapter.Count(), 1);
    EXPECT_EQ(doc.nodules.Count(), 0);
}

TEST(TreeWidgetAdapter, PutsNodesAtTheirPlaceLikeTheInMemoryTree) {
    // The same inserts and moves, on the widget while it is built (outside the
    // view) and once it is in view, leave it like the in-memory tree.
    const struct {
        const char* node;
        const char* parent;
        int index;
        bool move;
    } steps[] = {
        {"a", "", 0, false},  {"b", "", 0, false},   {"c", "", 1, false},  {"a1", "a", 0, false},
        {"a2", "a", 0, false}, {"a3", "a", 9, false}, {"a4", "a", 2, false}, {"b1", "b", 0, false},
        {"c", "a", 1, true},   {"a3", "a", 0, true},  {"a1", "a", 99, true}, {"b", "", 0, true},
        {"a2", "b1", 0, true}, {"a", "", 5, true},    {"a4", "", 1, true},   {"b1", "a", 1, true},
    };
    const int builtOutsideTheView = 8;
    MemoryTree memory;
    QTreeWidget widget;
    TreeImageList images;
    TreeWidgetAdapter adapter(widget, images);
    adapter.BeginBulkChange();
    for (int i = 0; i < static_cast<int>(std::size(steps)); ++i) {
        const auto& s = steps[i];
        SCOPED_TRACE(QStringLiteral("%1 below '%2' at %3").arg(s.node, s.parent).arg(s.index).toStdString());
        if (i == builtOutsideTheView) adapter.EndBulkChange();
        for (KeyedTree* tree : {static_cast<KeyedTree*>(&memory), static_cast<KeyedTree*>(&adapter)}) {
            if (s.move) tree->Move(QLatin1String(s.node), QLatin1String(s.parent), s.index);
            else tree->Insert(QLatin1String(s.parent), s.index, QLatin1String(s.node), QLatin1String(s.node), QString());
        }
        ASSERT_EQ(Lines(adapter), Lines(memory));
        for (const QString& line : Lines(memory)) {
            const QString key = line.section(QLatin1Char(' '), 1, 1);
            EXPECT_EQ(adapter.ChildIndex(key), memory.ChildIndex(key)) << qPrintable(key);
        }
    }
    EXPECT_EQ(widget.topLevelItemCount(), adapter.ChildCount(QString()));

    // A move keeps the node's expansion and selection, and never goes below itself.
    adapter.Insert(QStringLiteral("b"), 0, QStringLiteral("b0"), QString(), QString());
    adapter.SetSelectedKey(QStringLiteral("b"));
    adapter.Item(QStringLiteral("b"))->setExpanded(true);
    adapter.Move(QStringLiteral("b"), QStringLiteral("a4"), 0);
    EXPECT_EQ(adapter.SelectedKey(), QStringLiteral("b"));
    EXPECT_TRUE(adapter.Item(QStringLiteral("b"))->isExpanded());
    EXPECT_THROW(adapter.Move(QStringLiteral("a4"), QStringLiteral("b"), 0), TalveroError);
    EXPECT_EQ(adapter.ParentKey(QStringLiteral("b")), QStringLiteral("a4"));
    EXPECT_THROW(adapter.Insert(QString(), 0, QStringLiteral("b"), QString(), QString()), TalveroError);
}

namespace {
// Below parent: a node named prefix with `width` children, each with as many, `levels` deep.
void AddFan(KeyedTree& tree, const QString& parent, const QString& key, int width, int levels) {
    tree.Add(parent, key, key, QString());
    if (levels == 0) return;
    for (int i = 0; i < width; ++i) AddFan(tree, key, key + QLatin1Char('.') + QString::number(i), width, levels - 1);
}

bool EveryNodeWithChildrenExpanded(QTreeWidgetItem* top) {
    if (top->childCount() > 0 && !top->isExpanded()) return false;
    for (int i = 0; i < top->childCount(); ++i)
        if (!EveryNodeWithChildrenExpanded(top->child(i))) return false;
    return true;
}
}  // namespace

TEST(TreeWidgetAdapter, ExpandingALargeBranchOpensOnlyItsFirstLevels) {
    // What a paste shows of the pasted branch: all of a small one; of a large
    // one the levels that fit in the rows a small one may show.
    QTreeWidget widget;
    TreeImageList images;
    TreeWidgetAdapter adapter(widget, images);
    adapter.Add(QString(), QStringLiteral("top"), QString(), QString());
    AddFan(adapter, QStringLiteral("top"), QStringLiteral("small"), 3, 4);  // 121 nodes
    AddFan(adapter, QStringLiteral("top"), QStringLiteral("large"), 45, 2);  // 2,071 nodes
    adapter.ExpandBranch(QStringLiteral("small"));
    EXPECT_TRUE(EveryNodeWithChildrenExpanded(adapter.Item(QStringLiteral("small"))));
    adapter.ExpandBranch(QStringLiteral("large"));
    EXPECT_TRUE(adapter.Item(QStringLiteral("large"))->isExpanded());
    EXPECT_FALSE(adapter.Item(QStringLiteral("large.0"))->isExpanded());
    EXPECT_FALSE(adapter.Item(QStringLiteral("large.44"))->isExpanded());
    EXPECT_FALSE(adapter.Item(QStringLiteral("top"))->isExpanded());  // only the branch itself
}

// A branch added below a node costs rows only as far as it is shown: its nodes
// get items when their parents are opened, by the program or by the author.
TEST(TreeWidgetAdapter, ABranchHasRowsOnlyWhereItIsShown) {
    QTreeWidget widget;
    TreeImageList images;
    TreeWidgetAdapter adapter(widget, images);
    const auto rows = [&] {
        int n = 0;
        for (QTreeWidgetItemIterator it(&widget); *it; ++it) ++n;
        return n;
    };
    adapter.Add(QString(), QStringLiteral("top"), QString(), QString());
    adapter.ExpandBranch(QStringLiteral("top"));
    {
        KeyedTreeBulkChange bulk(adapter);
        AddFan(adapter, QStringLiteral("top"), QStringLiteral("fan"), 6, 3);  // 259 nodes
    }
    EXPECT_EQ(adapter.Count(), 260);
    EXPECT_EQ(rows(), 2);  // the top and the fan's own node, which can open
    EXPECT_EQ(adapter.ExistingItem(QStringLiteral("fan"))->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(adapter.ExistingItem(QStringLiteral("fan.0")), nullptr);

    widget.expandItem(adapter.ExistingItem(QStringLiteral("fan")));  // as the author's click does
    EXPECT_EQ(rows(), 2 + 6);
    adapter.SetSelectedKey(QStringLiteral("fan.5.5.5"));  // its ancestors' children get rows
    EXPECT_EQ(rows(), 2 + 6 + 6 + 6);
    EXPECT_EQ(adapter.SelectedKey(), QStringLiteral("fan.5.5.5"));
    adapter.ExpandBranch(QStringLiteral("fan"));
    EXPECT_EQ(rows(), 260);
}

TEST(TreeWidgetAdapter, ClearingALargeTreeEmptiesTheWidgetAtOnceAndDeletesItsItemsBetweenEvents) {
    QTreeWidget widget;
    TreeImageList images;
    TreeWidgetAdapter adapter(widget, images);
    int freed = 0;
    auto countFreed = [&] { ++freed; };

    // A small tree goes at once.
    adapter.Add(QString(), QStringLiteral("top"), QString(), QString());
    AddFan(adapter, QStringLiteral("top"), QStringLiteral("small"), 3, 4);
    adapter.Clear();
    EXPECT_FALSE(adapter.FreeingItems());
    adapter.WhenItemsFreed(countFreed);
    EXPECT_EQ(freed, 1);

    // A wide tree, then a deep one under the same keys, each cleared before any
    // event: the widget is empty at once, the items wait.
    adapter.Add(QString(), QStringLiteral("top"), QString(), QString());
    AddFan(adapter, QStringLiteral("top"), QStringLiteral("large"), 45, 2);
    ASSERT_GT(adapter.Count(), TreeWidgetAdapter::kFreedAtOnceNodes);
    adapter.Clear();
    EXPECT_EQ(adapter.Count(), 0);
    EXPECT_EQ(widget.topLevelItemCount(), 0);
    EXPECT_TRUE(adapter.FreeingItems());
    adapter.WhenItemsFreed(countFreed);
    QString parent;
    for (int i = 0; i <= TreeWidgetAdapter::kFreedAtOnceNodes; ++i) {
        const QString key = i == 0 ? QStringLiteral("top") : QStringLiteral("deep.%1").arg(i);
        adapter.Add(parent, key, key, QString());
        parent = key;
    }
    adapter.Clear();
    adapter.WhenItemsFreed(countFreed);

    // A tree built meanwhile stays as it is while the others go.
    adapter.Add(QString(), QStringLiteral("top"), QStringLiteral("kept"), QString());
    adapter.Add(QStringLiteral("top"), QStringLiteral("large"), QStringLiteral("child"), QString());
    EXPECT_EQ(freed, 1);
    for (int round = 0; round < 10000 && adapter.FreeingItems(); ++round) QCoreApplication::processEvents();
    EXPECT_FALSE(adapter.FreeingItems());
    EXPECT_EQ(freed, 3);
    EXPECT_EQ(adapter.Count(), 2);
    ASSERT_EQ(widget.topLevelItemCount(), 1);
    EXPECT_EQ(widget.topLevelItem(0)->text(0), QStringLiteral("kept"));
    EXPECT_EQ(adapter.ChildKeys(QStringLiteral("top")), QStringList{QStringLiteral("large")});
}

// A change made in bulk leaves the tree as the author had it: the same nodes
// expanded, the same selection and the same scroll position, however many rows
// come back at once.
TEST(TreeWidgetAdapter, ABulkChangeKeepsWhatIsExpandedAndTheScrollPosition) {
    // Only adds (the view keeps its state), one row out and many rows out (the
    // view's state is put aside for the change).
    for (const auto& [selected, removes] : {std::pair{true, 1}, {false, 1}, {true, 0}, {false, 0}, {true, 24}, {false, 24}}) {
        SCOPED_TRACE(selected ? "a node selected" : "nothing selected");
        SCOPED_TRACE(removes);
        WideTreeWidget widget;
        widget.resize(300, 200);
        widget.show();
        TreeImageList images;
        TreeWidgetAdapter adapter(widget, images);
        adapter.Add(QString(), QStringLiteral("top"), QString(), QString());
        AddFan(adapter, QStringLiteral("top"), QStringLiteral("fan"), 6, 3);  // 259 nodes
        adapter.ExpandBranch(QStringLiteral("top"));
        if (selected) adapter.SetSelectedKey(QStringLiteral("fan.3.2"));
        QCoreApplication::processEvents();
        QScrollBar* scroll = widget.verticalScrollBar();
        ASSERT_GT(scroll->maximum(), 100);
        scroll->setValue(scroll->maximum() / 2);
        const int position = scroll->value();
        // The nodes with children shown open (a leaf's mark means nothing).
        const auto expandedNodes = [&] {
            QStringList keys;
            for (QTreeWidgetItemIterator it(&widget); *it; ++it)
                if ((*it)->isExpanded() && (*it)->childCount() > 0) keys << TreeWidgetAdapter::KeyOf(*it);
            return keys.join(QLatin1Char(' ')).toStdString();
        };
        const std::string expanded = expandedNodes();

        adapter.BeginBulkChange();
        adapter.Add(QStringLiteral("fan.0"), QStringLiteral("new"), QStringLiteral("new"), QString());
        adapter.Add(QStringLiteral("new"), QStringLiteral("new.0"), QStringLiteral("new.0"), QString());
        for (int i = 0; i < removes; ++i)
            adapter.Remove(QStringLiteral("fan.%1.%2.5").arg(5 - i / 6).arg(i % 6));
        EXPECT_EQ(adapter.SelectedKey(), selected ? QStringLiteral("fan.3.2") : QString());
        adapter.EndBulkChange();

        EXPECT_EQ(scroll->value(), position);
        EXPECT_EQ(adapter.SelectedKey(), selected ? QStringLiteral("fan.3.2") : QString());
        EXPECT_EQ(expandedNodes(), expanded);
    }
}

// Inserts, moves and removals in and out of bulk changes, with the tree in view
// (where a branch added in bulk is held outside the view until the shape is
// asked for): the widget's tree answers every question as the in-memory tree
// does, at every step.
TEST(TreeWidgetAdapter, BulkChangesInViewAnswerLikeTheInMemoryTree) {
    std::mt19937 random(20261213);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    MemoryTree memory;
    QTreeWidget widget;
    TreeImageList images;
    TreeWidgetAdapter adapter(widget, images);
    const std::array<KeyedTree*, 2> trees{&memory, &adapter};
    QStringList keys;
    int next = 0;
    int bulk = 0;  // how deep in bulk changes
    auto below = [&](const QString& node, const QString& ancestor) {
        for (QString up = node; !up.isEmpty(); up = memory.ParentKey(up))
            if (up == ancestor) return true;
        return false;
    };
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        const int what = pick(20);
        if (what == 0) {
            for (KeyedTree* t : trees) t->BeginBulkChange();
            ++bulk;
        } else if (what == 1) {
            if (bulk == 0) continue;
            for (KeyedTree* t : trees) t->EndBulkChange();
            --bulk;
        } else if (what < 12 || keys.isEmpty()) {
            // Mostly below the newest nodes, as a paste adds a branch.
            const QString parent = keys.isEmpty() || pick(8) == 0 ? QString() : keys[keys.size() - 1 - pick(std::min<int>(keys.size(), 6))];
            const QString key = QStringLiteral("n%1").arg(next++);
            const int index = pick(4) == 0 ? pick(6) : 99;  // mostly last
            for (KeyedTree* t : trees) t->Insert(parent, index, key, key, QString());
            keys << key;
        } else if (what < 14) {
            const QString key = keys[pick(keys.size())];
            QString parent = pick(6) == 0 ? QString() : keys[pick(keys.size())];
            if (!parent.isEmpty() && below(parent, key)) continue;
            const int index = pick(6);
            for (KeyedTree* t : trees) t->Move(key, parent, index);
        } else if (what < 15) {
            const QString key = keys[pick(keys.size())];
            QStringList gone;
            for (const QString& k : keys)
                if (below(k, key)) gone << k;
            for (KeyedTree* t : trees) t->Remove(key);
            for (const QString& k : gone) keys.removeAll(k);
        } else if (what < 17) {
            // Opening, selecting and revealing give nodes their rows.
            const QString key = keys[pick(keys.size())];
            const int how = pick(3);
            if (how == 0 && bulk == 0) adapter.Item(key)->setExpanded(true);
            else if (how == 1) adapter.SetSelectedKey(key);
            else adapter.EnsureVisible(key);
        } else {
            const QString key = keys[pick(keys.size())];
            ASSERT_EQ(adapter.ParentKey(key), memory.ParentKey(key)) << qPrintable(key);
            ASSERT_EQ(adapter.ChildIndex(key), memory.ChildIndex(key)) << qPrintable(key);
            ASSERT_EQ(adapter.ChildCount(key), memory.ChildCount(key)) << qPrintable(key);
            ASSERT_EQ(adapter.ChildCount(QString()), memory.ChildCount(QString()));
        }
        if (step % 50 == 0) ASSERT_EQ(Lines(adapter), Lines(memory));
        if (bulk == 0) ASSERT_EQ(RowsDisagree(widget, memory).toStdString(), "");
    }
    for (; bulk > 0; --bulk)
        for (KeyedTree* t : trees) t->EndBulkChange();
    EXPECT_EQ(Lines(adapter), Lines(memory));
    EXPECT_EQ(RowsDisagree(widget, memory).toStdString(), "");
}
