#include "ScriptedPrompts.h"

#include "core/model/Keys.h"
#include "core/session/DocumentSession.h"
#include "ui/app/AppSettings.h"
#include "ui/app/CharacterListView.h"
#include "ui/app/frmMain.h"
#include "ui/editing/TreeWidgetAdapter.h"
#include "ui/editors/EditorHost.h"
#include "ui/editors/ctlNodeEditor.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace talvero;

using talvero::test::ScriptedPrompts;

namespace {

const QString kRootKey = QStringLiteral("CC00000000");

// A shown main window with a comment "Greeting" and its response "Yes please".
struct UndoWindow {
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<frmMain> w;
    QString greeting, yes;

    explicit UndoWindow(bool withNodes = true) {
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        settings->Write(AppSettings::StartUp, QStringLiteral("NODENAMEASTEXT"), QStringLiteral("0"));
        w = std::make_unique<frmMain>(prompts, *settings, dir.path() + QLatin1Char('/'));
        w->show();
        QApplication::setActiveWindow(w.get());
        w->mnuFileNew_Click();
        if (!withNodes) return;
        ConversationTree& ops = w->Ops();
        greeting = ops.AddNodeNodule(kRootKey, QStringLiteral("PN"), 0, QStringLiteral("Greeting"), false);
        yes = ops.AddNodeAlternative(greeting, QStringLiteral("PL"), 0, QStringLiteral("Yes please"));
        Settle();
    }
    QAction* Undo() const { return w->MenuAction(QStringLiteral("mnuEditUndo")); }
    QAction* Redo() const { return w->MenuAction(QStringLiteral("mnuEditRedo")); }
    // Lets the window catch up with the edits (the Edit menu follows once a command is over).
    static void Settle() { QCoreApplication::processEvents(); }
    void SelectInTree(const QString& key) {
        w->Tree().SetSelectedKey(key);
        w->tvConversation_MouseUp(Qt::LeftButton);
        w->ConversationTreeWidget()->setFocus();
    }
    void Delete(const QString& key) {
        SelectInTree(key);
        prompts.answers = {PromptAnswer::Ok};
        w->tvConversation_KeyDown(Qt::Key_Delete);
        Settle();
    }
    ctlNodeEditor* CommentPanel() const { return qobject_cast<ctlNodeEditor*>(w->Host().Current()); }
};

}  // namespace

TEST(UndoCommands, MenuEntriesSayWhatTheyUndoAndRedo) {
    UndoWindow t(false);
    UndoWindow::Settle();
    EXPECT_FALSE(t.Undo()->isEnabled());
    EXPECT_FALSE(t.Redo()->isEnabled());
    EXPECT_EQ(t.Undo()->text(), QStringLiteral("Undo"));

    UndoWindow u;
    u.Delete(u.yes);
    EXPECT_FALSE(u.w->Tree().Contains(u.yes));
    const QString panelAfterDelete = u.w->currentEditorName();
    EXPECT_TRUE(u.Undo()->isEnabled());
    EXPECT_EQ(u.Undo()->text(), QStringLiteral("Undo Delete 'Yes please'"));
    EXPECT_FALSE(u.Redo()->isEnabled());

    u.Undo()->trigger();
    EXPECT_TRUE(u.w->Tree().Contains(u.yes));
    EXPECT_EQ(u.Redo()->text(), QStringLiteral("Redo Delete 'Yes please'"));
    EXPECT_TRUE(u.Redo()->isEnabled());
    // The restored node is selected and its panel shown.
    EXPECT_EQ(u.w->Tree().SelectedKey(), u.yes);
    EXPECT_EQ(u.w->currentEditorName(), QStringLiteral("ctlAltEditor"));

    // The pop-up menu over the tree says the same.
    u.w->tvConversation_MouseUp(Qt::RightButton);
    ASSERT_FALSE(u.prompts.menus.empty());
    EXPECT_TRUE(u.prompts.menus.back().enabled.contains(QStringLiteral("mnuEditUndo")));
    EXPECT_TRUE(u.prompts.menus.back().enabled.contains(QStringLiteral("mnuEditRedo")));

    u.Redo()->trigger();
    EXPECT_FALSE(u.w->Tree().Contains(u.yes));
    EXPECT_EQ(u.w->currentEditorName(), panelAfterDelete);
}

TEST(UndoCommands, KeysInTheTreeUndoAndRedoTheDocument) {
    UndoWindow t;
    t.Delete(t.yes);
    QWidget* tree = t.w->ConversationTreeWidget();
    ASSERT_EQ(QApplication::focusWidget(), tree);
    QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(t.w->Tree().Contains(t.yes));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_FALSE(t.w->Tree().Contains(t.yes));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(t.w->Tree().Contains(t.yes));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(t.w->Tree().Contains(t.yes));
}

TEST(UndoCommands, ATextFieldWithTheFocusUndoesItsOwnTyping) {
    UndoWindow t;
    t.SelectInTree(t.greeting);
    ctlNodeEditor* panel = t.CommentPanel();
    ASSERT_NE(panel, nullptr);
    auto* text = panel->findChild<QPlainTextEdit*>(QStringLiteral("txtComment"));
    ASSERT_NE(text, nullptr);
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("Hello"));
    const Nodule& comment = t.w->Document().nodules.Item(GetIDFromKey(t.greeting));
    EXPECT_EQ(comment.txtText, QStringLiteral("Hello"));
    UndoWindow::Settle();
    EXPECT_EQ(t.Undo()->text(), QStringLiteral("Undo Typing"));

    // Ctrl+Z in the field is the field's own undo; the document follows the field.
    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text->toPlainText(), QString());
    EXPECT_EQ(comment.txtText, QString());
    EXPECT_TRUE(t.w->Tree().Contains(t.yes));

    // Edit > Undo acts on the document, and the panel shows what it restored.
    QTest::keyClicks(text, QStringLiteral("Hi"));
    t.SelectInTree(t.greeting);  // leaving the field ends its typing step
    panel = t.CommentPanel();
    ASSERT_NE(panel, nullptr);
    panel->txtName->setText(QStringLiteral("Welcome"));
    EXPECT_EQ(t.w->Tree().Text(t.greeting), QStringLiteral("Welcome"));
    t.Undo()->trigger();
    EXPECT_EQ(t.w->Tree().Text(t.greeting), QStringLiteral("Greeting"));
    panel = t.CommentPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->txtName->text(), QStringLiteral("Greeting"));
    EXPECT_EQ(panel->findChild<QPlainTextEdit*>(QStringLiteral("txtComment"))->toPlainText(), QStringLiteral("Hi"));
}

TEST(UndoCommands, TheCharacterListFollowsUndoAndRedo) {
    UndoWindow t;
    QListWidget* list = t.w->CharacterListWidget();
    const int before = list->count();
    t.w->Characters().cmdCharactersAdd_Click();
    UndoWindow::Settle();
    ASSERT_EQ(list->count(), before + 1);
    EXPECT_EQ(t.Undo()->text(), QStringLiteral("Undo Add Character"));
    t.Undo()->trigger();
    EXPECT_EQ(list->count(), before);
    t.Redo()->trigger();
    ASSERT_EQ(list->count(), before + 1);
    EXPECT_EQ(list->item(before)->text(), t.w->Document().Agents.Item(t.w->Document().Agents.Ids().back()).txtName);
}

// After an undo or redo the Character list selects the Character the step brought
// back or renamed, else keeps the one selected before, and the panel follows.
TEST(UndoCommands, TheCharacterListKeepsTheCharacterTheStepTouched) {
    UndoWindow t;
    QListWidget* list = t.w->CharacterListWidget();
    CharacterListView& view = t.w->Characters();
    auto select = [&](int row) {
        list->clearSelection();
        list->item(row)->setSelected(true);
        view.lstCharacters_Click();
    };
    auto selectedRow = [&] { return list->selectedItems().isEmpty() ? -1 : list->row(list->selectedItems().first()); };
    view.cmdCharactersAdd_Click();
    view.cmdCharactersAdd_Click();
    UndoWindow::Settle();
    ASSERT_EQ(list->count(), 3);
    const QString middle = list->item(1)->text();

    // A removal undone: the Character comes back in its place, selected and shown.
    select(1);
    view.cmdCharactersRemove_Click();
    UndoWindow::Settle();
    ASSERT_EQ(list->count(), 2);
    t.Undo()->trigger();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(list->item(1)->text(), middle);
    EXPECT_EQ(t.w->currentEditorName(), QStringLiteral("ctlAgentEditor"));
    EXPECT_TRUE(t.w->Tree().SelectedKey().isEmpty());
    // Redone, it goes again and nothing is left selected.
    t.Redo()->trigger();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_EQ(t.w->currentEditorName(), QStringLiteral("ctlBlankEditor"));

    // A rename undone while another Character is selected: the renamed one is selected.
    select(0);
    auto* panel = t.w->Host().Current()->findChild<QLineEdit*>(QStringLiteral("txtName"));
    ASSERT_NE(panel, nullptr);
    const QString first = list->item(0)->text();
    panel->setText(QStringLiteral("Zoe"));
    select(1);
    t.Undo()->trigger();
    EXPECT_EQ(list->item(0)->text(), first);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(t.w->currentEditorName(), QStringLiteral("ctlAgentEditor"));
    // The same with a node of the tree selected: the Character, not the node, is shown.
    t.Redo()->trigger();
    ASSERT_EQ(list->item(0)->text(), QStringLiteral("Zoe"));
    t.SelectInTree(t.greeting);
    t.Undo()->trigger();
    EXPECT_EQ(list->item(0)->text(), first);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_TRUE(t.w->Tree().SelectedKey().isEmpty());
    EXPECT_EQ(t.w->currentEditorName(), QStringLiteral("ctlAgentEditor"));

    // A tree step undone while a Character is selected: the tree's node is shown,
    // and the Character list gives up its selection.
    t.Delete(t.yes);
    select(1);
    t.Undo()->trigger();
    EXPECT_EQ(t.w->Tree().SelectedKey(), t.yes);
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_EQ(t.w->currentEditorName(), QStringLiteral("ctlAltEditor"));
}
