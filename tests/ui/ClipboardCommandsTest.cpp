#include "ScriptedPrompts.h"

#include "core/diag/TalveroError.h"
#include "ui/app/AppSettings.h"
#include "ui/app/CharacterListView.h"
#include "ui/app/EditCommands.h"
#include "ui/app/frmMain.h"
#include "ui/diag/ErrorReport.h"
#include "core/editing/Clipboard.h"
#include "ui/editing/TreeWidgetAdapter.h"
#include "ui/editors/EditorHost.h"
#include "ui/editors/ctlAltEditor.h"
#include "ui/editors/ctlNodeEditor.h"
#include "core/model/Keys.h"
#include "core/session/DocumentSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace talvero;
using talvero::test::ScriptedPrompts;

namespace {

const QString kRootKey = QStringLiteral("CC00000000");

struct ClipWindow {
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<frmMain> w;
    QString a, r1, r2, b;

    ClipWindow() {
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        settings->Write(AppSettings::StartUp, QStringLiteral("NODENAMEASTEXT"), QStringLiteral("0"));
        w = std::make_unique<frmMain>(prompts, *settings, dir.path() + QLatin1Char('/'));
        w->show();
        QApplication::setActiveWindow(w.get());
        w->mnuFileNew_Click();
        ConversationTree& ops = w->Ops();
        a = ops.AddNodeNodule(kRootKey, QStringLiteral("PN"), 0, QStringLiteral("A"), false);
        r1 = ops.AddNodeAlternative(a, QStringLiteral("PL"), 0, QStringLiteral("r1"));
        r2 = ops.AddNodeAlternative(a, QStringLiteral("PL"), 0, QStringLiteral("r2"));
        b = ops.AddNodeNodule(r1, QStringLiteral("PN"), 0, QStringLiteral("B"), false);
        prompts.messages.clear();
    }
    void FocusTree(const QString& key) {
        w->Tree().SetSelectedKey(key);
        w->ConversationTreeWidget()->setFocus();
    }
};

}  // namespace

TEST(ClipboardCommands, CopyAndPasteASubtreeInTheTree) {
    ClipWindow t;
    t.w->Ops().AddNodeAlternative(t.b, QStringLiteral("PL"), 0, QStringLiteral("below B"));
    t.FocusTree(t.b);
    ASSERT_EQ(QApplication::focusWidget(), t.w->ConversationTreeWidget());
    t.w->mnuEditCopy_Click();
    EXPECT_TRUE(t.prompts.clipboard.startsWith(QStringLiteral("CVD2")));
    t.FocusTree(t.r2);
    t.w->mnuEditPaste_Click();
    const Alternative& r2 = t.w->Document().alternatives.Item(GetIDFromKey(t.r2));
    ASSERT_EQ(r2.toNodeType, TypeLetter::Nodule);
    EXPECT_NE(r2.toNodeID, GetIDFromKey(t.b));  // a copy in the same document gets a new identifier
    EXPECT_EQ(t.w->Document().nodules.Item(r2.toNodeID).txtName, QStringLiteral("B"));
    EXPECT_EQ(t.w->StatusText(), QStringLiteral("You have pasted under Learner Response r2"));
    // The pasted branch shows every node.
    EXPECT_TRUE(t.w->Tree().Item(t.r2)->isExpanded());
    EXPECT_TRUE(t.w->Tree().Item(BuildConversationKey(TypeLetter::Nodule, r2.toNodeID))->isExpanded());
    // What the next edit needs of the pasted objects is prepared between events.
    EXPECT_FALSE(t.w->Session().NextEditPrepared());
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.w->Session().NextEditPrepared(); }, 2000));
}

TEST(ClipboardCommands, CutAsksAndCancelOnlyEmptiesTheClipboard) {
    ClipWindow t;
    t.prompts.clipboard = QStringLiteral("something");
    t.FocusTree(t.b);
    t.prompts.answers = {PromptAnswer::Cancel};
    t.w->mnuEditCut_Click();
    // The fixed question first, then the object it takes.
    EXPECT_EQ(t.prompts.Last().text,
              QStringLiteral("Are you sure that you want to CUT this Object and ALL of its Descendants?\n\nCharacter Comment B"));
    EXPECT_EQ(t.prompts.Last().defaultAnswer, PromptAnswer::Cancel);
    EXPECT_TRUE(t.prompts.clipboard.isEmpty());
    EXPECT_TRUE(t.w->Document().nodules.Contains(GetIDFromKey(t.b)));

    // OK cuts; pasting it back restores its identifier.
    t.prompts.answers = {PromptAnswer::Ok};
    t.w->mnuEditCut_Click();
    EXPECT_FALSE(t.w->Document().nodules.Contains(GetIDFromKey(t.b)));
    t.FocusTree(t.r1);
    t.w->mnuEditPaste_Click();
    EXPECT_TRUE(t.w->Document().nodules.Contains(GetIDFromKey(t.b)));
}

TEST(ClipboardCommands, OddClipboardTextIsRefusedWithoutAReport) {
    ClipWindow t;
    for (const QString& odd : {QStringLiteral("CVD2this is not a fragment"), QStringLiteral("CVD2"),
                               QStringLiteral("CVD2") + QString(300, QLatin1Char('K'))}) {
        t.prompts.clipboard = odd;
        t.FocusTree(t.r2);
        t.w->mnuEditPaste_Click();
        EXPECT_EQ(t.w->StatusText(), kCannotPasteText);
        EXPECT_FALSE(t.w->ErrorOccurred);
        EXPECT_TRUE(t.prompts.messages.empty());
        EXPECT_EQ(t.w->Document().alternatives.Item(GetIDFromKey(t.r2)).toNodeID, 0);
    }
}

TEST(ClipboardCommands, CharactersAndTextFields) {
    ClipWindow t;
    QListWidget* list = t.w->CharacterListWidget();
    list->setCurrentRow(0);
    t.w->Characters().lstCharacters_Click();
    list->setFocus();
    t.w->mnuEditCopy_Click();
    EXPECT_TRUE(t.prompts.clipboard.startsWith(QStringLiteral("CVD1")));
    t.w->mnuEditPaste_Click();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("New Character 1"));
    // A Character in the tree does nothing.
    t.FocusTree(t.r2);
    t.w->mnuEditPaste_Click();
    EXPECT_EQ(t.w->Document().alternatives.Item(GetIDFromKey(t.r2)).toNodeID, 0);

    // In a name field the object's name replaces the selected part.
    t.FocusTree(t.a);
    t.w->mnuEditCopy_Click();
    t.w->Tree().SetSelectedKey(t.b);
    t.w->tvConversation_MouseUp(Qt::LeftButton);
    auto* panel = qobject_cast<ctlNodeEditor*>(t.w->Host().Current());
    ASSERT_NE(panel, nullptr);
    panel->txtName->setText(QStringLiteral("Hello there"));
    panel->txtName->setFocus();
    panel->txtName->setSelection(6, 5);
    t.w->mnuEditPaste_Click();
    EXPECT_EQ(panel->txtName->text(), QStringLiteral("Hello A"));
    EXPECT_EQ(t.w->Document().nodules.Item(GetIDFromKey(t.b)).txtName, QStringLiteral("Hello A"));
    // Plain text pastes as text.
    t.prompts.clipboard = QStringLiteral("!");
    t.w->mnuEditPaste_Click();
    EXPECT_EQ(panel->txtName->text(), QStringLiteral("Hello A!"));
    panel->txtName->selectAll();
    t.w->mnuEditCopy_Click();
    EXPECT_EQ(t.prompts.clipboard, QStringLiteral("Hello A!"));
}

TEST(ClipboardCommands, KeyboardPasteInAFieldPastesTheNameNotTheRawContent) {
    ClipWindow t;
    t.FocusTree(t.a);
    t.w->mnuEditCopy_Click();
    ASSERT_TRUE(t.prompts.clipboard.startsWith(QStringLiteral("CVD2")));
    t.w->Tree().SetSelectedKey(t.b);
    t.w->tvConversation_MouseUp(Qt::LeftButton);
    auto* panel = qobject_cast<ctlNodeEditor*>(t.w->Host().Current());
    ASSERT_NE(panel, nullptr);
    panel->txtName->setFocus();
    panel->txtName->selectAll();
    QTest::keySequence(panel->txtName, QKeySequence::Paste);
    EXPECT_EQ(panel->txtName->text(), QStringLiteral("A"));
    EXPECT_EQ(t.w->Document().nodules.Item(GetIDFromKey(t.b)).txtName, QStringLiteral("A"));
    // Odd content with a marker is refused, not pasted raw.
    t.prompts.clipboard = QStringLiteral("CVD2garbage");
    QTest::keySequence(panel->txtName, QKeySequence::Paste);
    EXPECT_EQ(panel->txtName->text(), QStringLiteral("A"));
    EXPECT_EQ(t.w->StatusText(), kCannotPasteText);
    // Keyboard copy goes through the program's clipboard too.
    panel->txtName->selectAll();
    QTest::keySequence(panel->txtName, QKeySequence::Copy);
    EXPECT_EQ(t.prompts.clipboard, QStringLiteral("A"));
}

TEST(ClipboardCommands, PasteLeavesTheSelectedNodesPanelUpToDate) {
    // B is an endpoint; a response pasted below it ends that: its panel must say so.
    ClipWindow t;
    t.w->Session().SetEndpoint(t.w->Document().nodules.Item(GetIDFromKey(t.b)), true);
    t.FocusTree(t.r2);
    t.w->mnuEditCopy_Click();
    t.FocusTree(t.b);
    t.w->tvConversation_MouseUp(Qt::LeftButton);
    auto* before = qobject_cast<ctlNodeEditor*>(t.w->Host().Current());
    ASSERT_NE(before, nullptr);
    ASSERT_TRUE(before->cbxConclusion->isChecked());
    t.w->ConversationTreeWidget()->setFocus();
    t.w->mnuEditPaste_Click();
    ASSERT_EQ(t.w->Tree().ChildCount(t.b), 1);
    auto* after = qobject_cast<ctlNodeEditor*>(t.w->Host().Current());
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(t.w->Tree().SelectedKey(), t.b);
    EXPECT_FALSE(after->cbxConclusion->isChecked());
    EXPECT_FALSE(after->cbxConclusion->isEnabled());

    // r2 leads nowhere; a comment pasted below it is its next comment now.
    t.FocusTree(t.b);
    t.w->mnuEditCopy_Click();
    t.FocusTree(t.r2);
    t.w->tvConversation_MouseUp(Qt::LeftButton);
    auto* response = qobject_cast<ctlAltEditor*>(t.w->Host().Current());
    ASSERT_NE(response, nullptr);
    ASSERT_FALSE(response->cmdRemoveComment->isVisibleTo(response));
    t.w->ConversationTreeWidget()->setFocus();
    t.w->mnuEditPaste_Click();
    const Alternative& r2 = t.w->Document().alternatives.Item(GetIDFromKey(t.r2));
    ASSERT_EQ(r2.toNodeType, TypeLetter::Nodule);
    response = qobject_cast<ctlAltEditor*>(t.w->Host().Current());
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->cbxNextComment->currentText(), t.w->Document().nodules.Item(r2.toNodeID).txtName);
    EXPECT_TRUE(response->cmdRemoveComment->isVisibleTo(response));
    EXPECT_FALSE(response->cmdAddComment->isVisibleTo(response));
}

// A cut whose copy would not paste again is taken back once its reading back
// ends, from the event loop or at the latest before the next key or click: the
// branch is back where it was, the copy never reached the clipboard, the status
// bar says so and there is nothing to redo. The input that met it is dropped.
TEST(ClipboardCommands, ACutWhoseCopyWouldNotPasteIsTakenBack) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "a key press comes first" : "the window waits");
        ClipWindow t;
        t.w->Session().SetFragmentCheck([](const QString&) { return false; });
        t.FocusTree(t.b);
        t.prompts.answers = {PromptAnswer::Ok};
        t.w->mnuEditCut_Click();
        EXPECT_FALSE(t.w->Tree().Contains(t.b));
        if (byKey) {
            t.FocusTree(t.r2);
            QTest::keyClick(t.w->ConversationTreeWidget(), Qt::Key_Up);
            EXPECT_EQ(t.w->Tree().SelectedKey(), t.r2);  // the key was dropped
        }
        for (int i = 0; i < 200 && t.w->Session().CutCheckPending(); ++i) QTest::qWait(5);
        EXPECT_FALSE(t.w->Session().CutCheckPending());
        EXPECT_TRUE(t.w->Tree().Contains(t.b));
        EXPECT_EQ(t.w->Tree().ParentKey(t.b), t.r1);
        EXPECT_TRUE(t.prompts.clipboard.isEmpty());
        EXPECT_EQ(t.w->StatusText(), kCutTakenBackText);
        EXPECT_FALSE(t.w->Session().CanRedo());
    }
}

// A cut's copy reaches the clipboard once it has been read back, from the event
// loop or when a command next reads or writes the clipboard: a Paste right after
// the Cut finds it, and a Copy right after the Cut keeps its own text.
TEST(ClipboardCommands, ACutsCopyComesBeforeWhatTheNextCommandDoesWithTheClipboard) {
    {
        SCOPED_TRACE("the window waits");
        ClipWindow t;
        const QString copied = CopyObjectText(t.w->Ops(), t.b);
        t.FocusTree(t.b);
        t.prompts.answers = {PromptAnswer::Ok};
        t.w->mnuEditCut_Click();
        for (int i = 0; i < 200 && t.w->Session().CutCheckPending(); ++i) QTest::qWait(5);
        EXPECT_EQ(t.prompts.clipboard, copied);
    }
    {
        SCOPED_TRACE("paste right after the cut");
        ClipWindow t;
        t.FocusTree(t.b);
        t.prompts.answers = {PromptAnswer::Ok};
        t.w->mnuEditCut_Click();
        ASSERT_FALSE(t.w->Tree().Contains(t.b));
        t.FocusTree(t.r2);
        t.w->mnuEditPaste_Click();
        EXPECT_EQ(t.w->StatusText(), QStringLiteral("You have pasted under Learner Response r2"));
        EXPECT_EQ(t.w->Tree().ParentKey(t.b), t.r2);  // a cut pastes back with its identifiers
    }
    {
        SCOPED_TRACE("copy right after the cut");
        ClipWindow t;
        t.FocusTree(t.b);
        t.prompts.answers = {PromptAnswer::Ok};
        t.w->mnuEditCut_Click();
        t.FocusTree(t.r2);
        t.w->mnuEditCopy_Click();
        const QString copied = CopyObjectText(t.w->Ops(), t.r2);
        EXPECT_EQ(t.prompts.clipboard, copied);
        QTest::qWait(30);  // the window's watch of the cut has nothing left to put there
        EXPECT_FALSE(t.w->Session().CutCheckPending());
        EXPECT_EQ(t.prompts.clipboard, copied);
    }
}

// An error report that comes while a cut's copy is still being read back stays
// on the clipboard: the cut ends before the report is put there.
TEST(ClipboardCommands, AnErrorReportDuringACutsReadingBackKeepsTheClipboard) {
    QTemporaryDir data;  // the recovery copy the report writes first goes here
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    {
        ClipWindow t;
        t.FocusTree(t.b);
        t.prompts.answers = {PromptAnswer::Ok};
        t.w->mnuEditCut_Click();
        ASSERT_TRUE(t.w->Session().CutCheckPending());
        t.prompts.answers = {PromptAnswer::Cancel};  // no Save As
        RunMainWindowHandler(t.w->Context().errors, 1, "Failing", [] { Fail(ErrorNumber::BadValue, "broken"); });
        EXPECT_FALSE(t.w->Session().CutCheckPending());
        ASSERT_TRUE(t.w->ErrorOccurred);
        EXPECT_EQ(t.prompts.clipboard, t.prompts.Last().text);
    }
    qputenv("XDG_DATA_HOME", dataHome);
}
