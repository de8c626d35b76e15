#include "ScriptedPrompts.h"

#include "core/editing/ConversationTree.h"
#include "core/editing/MemoryTree.h"
#include "core/file/DocumentFile.h"
#include "core/model/ConversationDocument.h"
#include "core/model/Keys.h"
#include "core/session/DocumentSession.h"
#include "ui/app/AppSettings.h"
#include "ui/app/frmMain.h"
#include "ui/editing/TreeWidgetAdapter.h"
#include "ui/editing/WideTreeWidget.h"
#include "ui/editors/PanelContext.h"
#include "ui/search/frmSearch.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace talvero;
using talvero::test::ScriptedPrompts;

namespace {

const QString kConversationKey = QStringLiteral("CC00000000");

// A document written to a file of its own, built by the tree operations.
QString WriteDocument(const QTemporaryDir& dir, const std::function<void(ConversationTree&)>& build) {
    ConversationDocument doc;
    MemoryTree tree;
    ConversationTree ops(doc, tree);
    ops.BuildConversation();
    build(ops);
    const QString path = dir.filePath(QStringLiteral("document%1.cvd").arg(tree.Count()));
    SaveFileTo(doc, false, path);
    return path;
}

// A chain of comments, each below the one before, below the conversation.
void Chain(ConversationTree& ops, int depth) {
    QString parent = kConversationKey;
    for (int i = 0; i < depth; ++i) parent = ops.AddNodeNodule(parent, QStringLiteral("PN"), 0, QString(), false);
}

// A comment with `responses` responses, each leading to a comment with as many
// responses of its own, `levels` times over: the nodes of the last level's
// comments are named "Deep".
void Fan(ConversationTree& ops, const QString& parent, int responses, int levels) {
    const QString comment =
        ops.AddNodeNodule(parent, QStringLiteral("PN"), 0, levels == 0 ? QStringLiteral("Deep") : QString(), false);
    if (levels == 0) return;
    for (int i = 0; i < responses; ++i) {
        const QString response = ops.AddNodeAlternative(comment, QStringLiteral("PL"), 0, QString());
        Fan(ops, response, responses, levels - 1);
    }
}

struct Window {
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    AppSettings settings{dir.filePath(QStringLiteral("settings.ini"))};
    frmMain w{prompts, settings, dir.path() + QLatin1Char('/')};

    Window() {
        w.resize(800, 600);
        w.show();
    }
    void Open(const QString& path) {
        prompts.openNames = {path};
        w.mnuFileOpen_Click();
        QApplication::processEvents();
        ASSERT_FALSE(w.ErrorOccurred);
    }
    QTreeWidgetItem* Item(const QString& key) { return w.Tree().Item(key); }
    // Every ancestor of the node is expanded, so it has a row in the view.
    bool Revealed(const QString& key) {
        for (QTreeWidgetItem* a = Item(key)->parent(); a; a = a->parent())
            if (!a->isExpanded()) return false;
        return w.ConversationTreeWidget()->visualItemRect(Item(key)).isValid();
    }
    // The number of nodes with children, and of those expanded.
    std::pair<int, int> Expanded() {
        int withChildren = 0, expanded = 0;
        std::vector<QTreeWidgetItem*> pending{Item(kConversationKey)};
        while (!pending.empty()) {
            QTreeWidgetItem* item = pending.back();
            pending.pop_back();
            if (item->childCount() == 0) continue;
            ++withChildren;
            expanded += item->isExpanded() ? 1 : 0;
            for (int i = 0; i < item->childCount(); ++i) pending.push_back(item->child(i));
        }
        return {withChildren, expanded};
    }
    // The first node in tree order with this text (nodes without rows included).
    QString KeyOfFirst(const QString& text) {
        std::vector<QString> pending{kConversationKey};
        while (!pending.empty()) {
            const QString key = pending.back();
            pending.pop_back();
            if (w.Tree().Text(key) == text) return key;
            const QStringList children = w.Tree().ChildKeys(key);
            for (auto c = children.rbegin(); c != children.rend(); ++c) pending.push_back(*c);
        }
        return QString();
    }
};

}  // namespace

TEST(TreeExpansion, SmallDocumentOpensFullyExpanded) {
    Window t;
    t.Open(WriteDocument(t.dir, [](ConversationTree& ops) { Fan(ops, kConversationKey, 4, 3); }));
    ASSERT_LT(t.w.Tree().Count(), TreeWidgetAdapter::kFullyExpandedNodes);
    const auto [withChildren, expanded] = t.Expanded();
    EXPECT_GT(withChildren, 80);
    EXPECT_EQ(expanded, withChildren);
}

TEST(TreeExpansion, LargeDocumentOpensWithItsFirstLevelsAndRevealsWhatIsSought) {
    // 50 responses, 50 comments, 2,500 responses and 2,500 comments below the
    // first comment: the first three levels fit, the fourth does not.
    Window t;
    t.Open(WriteDocument(t.dir, [](ConversationTree& ops) { Fan(ops, kConversationKey, 50, 2); }));
    ASSERT_GT(t.w.Tree().Count(), 5000);
    const QString first = t.w.Tree().ChildKeys(kConversationKey).first();
    const QString response = t.w.Tree().ChildKeys(first).first();
    const QString comment = t.w.Tree().ChildKeys(response).first();
    EXPECT_TRUE(t.Item(kConversationKey)->isExpanded());
    EXPECT_TRUE(t.Item(first)->isExpanded());
    EXPECT_TRUE(t.Item(response)->isExpanded());
    EXPECT_FALSE(t.Item(comment)->isExpanded());
    EXPECT_EQ(t.Expanded().second, 1 + 1 + 50);

    // A node found by the search window is shown, its ancestors expanded.
    const QString deep = t.KeyOfFirst(QStringLiteral("Deep"));
    ASSERT_FALSE(deep.isEmpty());
    EXPECT_FALSE(t.Revealed(deep));
    t.w.mnuFileSearch_Click();
    frmSearch& search = *t.w.Search();
    search.txtNameSearch->setText(QStringLiteral("Deep"));
    search.cmdSearch->click();
    ASSERT_GT(search.lstSearchResults->model()->rowCount(), 0);
    search.lstSearchResults->setCurrentIndex(search.lstSearchResults->model()->index(0, 0));
    search.lstSearchResults_DblClick();
    QApplication::processEvents();
    const QString found = t.w.Tree().SelectedKey();
    ASSERT_EQ(GetObjectTypeFromKey(found), TypeLetter::Nodule);
    EXPECT_TRUE(t.Revealed(found));
    EXPECT_FALSE(t.w.ErrorOccurred);

}

TEST(TreeExpansion, AVeryDeepChainOpens) {
    Window t;
    const int depth = 100000;
    t.Open(WriteDocument(t.dir, [&](ConversationTree& ops) { Chain(ops, depth); }));
    EXPECT_EQ(t.w.Tree().Count(), depth + 1);
    EXPECT_TRUE(t.Item(kConversationKey)->isExpanded());

    // Leading to the deepest node shows it by its ancestor at the deepest level
    // the view can lay out.
    std::vector<QString> chain{kConversationKey};
    while (t.w.Tree().ChildCount(chain.back()) > 0) chain.push_back(t.w.Tree().ChildKeys(chain.back()).first());
    ASSERT_EQ(chain.size(), static_cast<std::size_t>(depth + 1));
    static_cast<WindowServices&>(t.w).ShowNodeEditor(chain.back());  // as the log and search do
    QApplication::processEvents();
    EXPECT_EQ(t.w.Tree().SelectedKey(), chain.back());
    EXPECT_TRUE(t.Revealed(chain[WideTreeWidget::kDeepestShownLevel]));
    EXPECT_FALSE(t.Item(chain[WideTreeWidget::kDeepestShownLevel])->isExpanded());
    EXPECT_FALSE(t.w.ErrorOccurred);
    // The window goes with the chain still open.
}

TEST(ClosingALargeDocument, OpeningAndClosingAgainWhileTheNodesAreStillFreed) {
    Window t;
    const int depth = TreeWidgetAdapter::kFreedAtOnceNodes + 500;
    const QString path = WriteDocument(t.dir, [&](ConversationTree& ops) { Chain(ops, depth); });
    t.Open(path);
    // Closed, and opened again, with no event between; the second close comes
    // while the first one's nodes still wait.
    for (int round = 0; round < 2; ++round) {
        t.w.mnuFileClose_Click();
        EXPECT_EQ(t.w.Tree().Count(), 0);
        EXPECT_EQ(t.w.ConversationTreeWidget()->topLevelItemCount(), 0);
        EXPECT_TRUE(t.w.Tree().FreeingItems());
        t.prompts.openNames = {path};
        t.w.mnuFileOpen_Click();
        EXPECT_EQ(t.w.Tree().Count(), depth + 1);
    }
    for (int round = 0; round < 10000 && t.w.Tree().FreeingItems(); ++round) QApplication::processEvents();
    EXPECT_FALSE(t.w.Tree().FreeingItems());
    t.w.Session().WaitForFreeing();
    EXPECT_EQ(t.w.Tree().Count(), depth + 1);
    EXPECT_EQ(t.w.ConversationTreeWidget()->topLevelItemCount(), 1);
    EXPECT_EQ(t.w.Document().nodules.Count(), depth);
    EXPECT_FALSE(t.w.Session().IsModified());
    EXPECT_FALSE(t.w.ErrorOccurred);
}

TEST(ClosingALargeDocument, TheWindowGoesWhileTheNodesAreStillFreed) {
    auto t = std::make_unique<Window>();
    const int depth = TreeWidgetAdapter::kFreedAtOnceNodes + 500;
    t->Open(WriteDocument(t->dir, [&](ConversationTree& ops) { Chain(ops, depth); }));
    t->w.mnuFileClose_Click();
    ASSERT_TRUE(t->w.Tree().FreeingItems());
    t.reset();
}
