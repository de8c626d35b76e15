#include "core/editing/ConversationTree.h"
#include "core/editing/MemoryTree.h"
#include "ui/editing/TreeImageList.h"
#include "ui/editing/TreeWidgetAdapter.h"
#include "core/file/DocumentFile.h"
#include "core/model/Keys.h"

#include <QFile>
#include <QTreeWidget>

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
