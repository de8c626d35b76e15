/*
 * Tests the comment and response panels of the main window against one small conversation that
 * each test builds afresh in Panels. A test shows a panel by selecting a tree key and sending a
 * left mouse-up, works the panel's widgets, then checks the document model, the tree's labels and
 * icons, and which editor is current. Choose sets a combo box entry and emits activated itself, so
 * the panel reacts as it would to a user's pick. The fixture's argument sets the three
 * name-as-text preferences together, so one value covers comments, responses and asides.
 */
#include "ScriptedPrompts.h"

#include "ui/app/AppSettings.h"
#include "ui/app/frmMain.h"
#include "core/editing/TreeIcons.h"
#include "ui/editing/TreeWidgetAdapter.h"
#include "ui/editors/EditorHost.h"
#include "ui/editors/ctlAltEditor.h"
#include "ui/editors/ctlNodeEditor.h"
#include "core/model/Keys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace talvero;
using talvero::test::ScriptedPrompts;

namespace {

// The conversation root's key, used only as the parent of comment A.
const QString kRootKey = QStringLiteral("CC00000000");
// Each helper turns an object id into a tree key of one type, so a test that only knows an id
// (such as a response's toNodeID) can look the node up in the tree.
QString N(int id) { return BuildConversationKey(TypeLetter::Nodule, id); }
QString L(int id) { return BuildConversationKey(TypeLetter::Alternative, id); }
QString O(int id) { return BuildConversationKey(TypeLetter::NoduleShort, id); }
QString T(int id) { return BuildConversationKey(TypeLetter::AlternativeShort, id); }
// Shorthand for the id part of a key, matching the document's collections by id.
int Id(const QString& key) { return GetIDFromKey(key); }

// A window with a small conversation:
//   A (root) -> r1 -> B -> C;  A -> r2 (leads nowhere);  A -> r3 -> shortcut to C;
//   A -> r4 -> D, with a shortcut to r1 under D.
struct Panels {
    // Declared first so it is destroyed last: members go in reverse order, so the window goes
    // before the settings it holds a reference to, and both go before the directory holding
    // settings.ini.
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<frmMain> w;
    QString a, r1, r2, r3, r4, b, c, d, shortcutToC, responseShortcut;
    // ann is the Character a new document starts with; bob is added by the constructor and speaks
    // B only.
    int ann = 0, bob = 0;

    // 0 keeps the name typed separately (the name field is enabled); 1 makes the name follow the
    // text and disables the name field, as NameFollowsTheTextWhenThePreferenceIsOn checks.
    explicit Panels(int namePreference = 0) {
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        const QString value = QString::number(namePreference);
        // All three keys get the same value so comments, responses and asides behave alike in a
        // test.
        for (const char* key : {"NODENAMEASTEXT", "ALTNAMEASTEXT", "ASIDENAMEASTEXT"})
            settings->Write(AppSettings::StartUp, QLatin1String(key), value);
        // The path ends with a slash, so the window can append file names to it.
        w = std::make_unique<frmMain>(prompts, *settings, dir.path() + QLatin1Char('/'));
        // A new document must exist before Ops() is used to build the conversation.
        w->mnuFileNew_Click();
        ConversationTree& ops = w->Ops();
        ann = w->Document().Agents.First()->objectID;
        bob = ops.AddNewAgentToList(QStringLiteral("Bob"), 0, 824681).objectID;
        a = ops.AddNodeNodule(kRootKey, QStringLiteral("PN"), 0, QStringLiteral("A"), false);
        r1 = ops.AddNodeAlternative(a, QStringLiteral("PL"), 0, QStringLiteral("r1"));
        r2 = ops.AddNodeAlternative(a, QStringLiteral("PL"), 0, QStringLiteral("r2"));
        r3 = ops.AddNodeAlternative(a, QStringLiteral("PL"), 0, QStringLiteral("r3"));
        b = ops.AddNodeNodule(r1, QStringLiteral("PN"), 0, QStringLiteral("B"), false);
        // C is built with the endpoint flag set, which the first test sees as a checked endpoint
        // box.
        c = ops.AddNodeNodule(b, QStringLiteral("PN"), 0, QStringLiteral("C"), true);
        // The shortcut under r3 carries C's endpoint flag as true, so its panel shows the box
        // checked.
        shortcutToC = ops.AddNodeNoduleShort(r3, c, 0, QString(), true, false);
        r4 = ops.AddNodeAlternative(a, QStringLiteral("PL"), 0, QStringLiteral("r4"));
        d = ops.AddNodeNodule(r4, QStringLiteral("PN"), 0, QStringLiteral("D"), false);
        // D's only child is this response shortcut to r1, which EndpointBoxFollowsTheResponses
        // uses to show that a shortcut alone does not lock the endpoint box.
        responseShortcut = ops.AddNodeAlternativeShort(d, r1, 0, QString());
        w->Document().nodules.Item(Id(b)).agentID = bob;
    }
    // Selecting the key alone does not change the editor; the mouse-up makes the window show the
    // panel for the selection. The cast gives nullptr when the current editor is some other type,
    // which is why tests assert on it.
    template <class Panel>
    Panel* Show(const QString& key) {
        w->Tree().SetSelectedKey(key);
        w->tvConversation_MouseUp(Qt::LeftButton);
        return qobject_cast<Panel*>(w->Host().Current());
    }
    // Returns references into the document, so tests read the model directly after each widget
    // action.
    Nodule& Comment(const QString& key) { return w->Document().nodules.Item(Id(key)); }
    Alternative& Response(const QString& key) { return w->Document().alternatives.Item(Id(key)); }
    // The label the tree shows for the key, including the "Shortcut to..." prefix for shortcuts.
    QString Text(const QString& key) { return w->Tree().Text(key); }
};

// Collects a combo box's entries in order, so a test can compare the whole list at once.
QStringList Entries(const QComboBox* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
    return entries;
}

// Fails with the missing text when the entry is not in the list.
void Choose(QComboBox* list, const QString& text) {
    const int index = list->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    list->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, and the panels react to activated, so it is emitted
    // here by hand.
    emit list->activated(index);
}

}  // namespace

TEST(CommentPanel, ShowsTheCommentAndPushesNameChangesIntoTheTree) {
    Panels p;
    auto* panel = p.Show<ctlNodeEditor>(p.c);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->txtName->text(), QStringLiteral("C"));
    EXPECT_TRUE(panel->txtName->isEnabled());  // preference off
    EXPECT_TRUE(panel->cbxConclusion->isEnabled());
    EXPECT_TRUE(panel->cbxConclusion->isChecked());
    EXPECT_EQ(Entries(panel->cbxCharacter), (QStringList{"<none selected>", "New Character 1", "Bob"}));
    EXPECT_EQ(panel->cbxCharacter->currentIndex(), 0);

    // The name goes into the model and into the tree as soon as the field's text changes, with no
    // focus change needed.
    panel->txtName->setText(QStringLiteral("Closing"));
    EXPECT_EQ(p.Comment(p.c).txtName, QStringLiteral("Closing"));
    EXPECT_EQ(p.Text(p.c), QStringLiteral("Closing"));
    EXPECT_EQ(p.Text(p.shortcutToC), QStringLiteral("Shortcut to...Closing"));

    panel->txtComment->setPlainText(QStringLiteral("Goodbye\nfor now"));
    // The editor's line feed is stored as CR LF.
    EXPECT_EQ(p.Comment(p.c).txtText, QStringLiteral("Goodbye\r\nfor now"));
    EXPECT_EQ(p.Comment(p.c).txtName, QStringLiteral("Closing"));  // preference off: name stays

    // Endpoint off and on again: the comment's and its shortcuts' icons follow.
    panel->cbxConclusion->click();
    EXPECT_FALSE(p.Comment(p.c).conclusion);
    EXPECT_EQ(p.w->Tree().Image(p.c), TreeIcon::Nodule);
    EXPECT_EQ(p.w->Tree().Image(p.shortcutToC), TreeIcon::NoduleShortCut);
    panel->cbxConclusion->click();
    EXPECT_EQ(p.w->Tree().Image(p.c), TreeIcon::NoduleConclusion);
    EXPECT_EQ(p.w->Tree().Image(p.shortcutToC), TreeIcon::NoduleConclusionShortCut);
}

TEST(CommentPanel, CharacterChoiceAndTheNoneEntry) {
    Panels p;
    auto* panel = p.Show<ctlNodeEditor>(p.c);
    Choose(panel->cbxCharacter, QStringLiteral("<none selected>"));
    EXPECT_EQ(p.Comment(p.c).agentID, 0);
    EXPECT_EQ(panel->cbxCharacter->count(), 3);
    Choose(panel->cbxCharacter, QStringLiteral("Bob"));
    EXPECT_EQ(p.Comment(p.c).agentID, p.bob);
    EXPECT_EQ(Entries(panel->cbxCharacter), (QStringList{"New Character 1", "Bob"}));
    // A comment with a Character shows no "<none selected>" entry.
    panel = p.Show<ctlNodeEditor>(p.b);
    EXPECT_EQ(Entries(panel->cbxCharacter), (QStringList{"New Character 1", "Bob"}));
    EXPECT_EQ(panel->cbxCharacter->currentText(), QStringLiteral("Bob"));
}

TEST(CommentPanel, EndpointBoxFollowsTheResponses) {
    Panels p;
    // The flag is set in the model directly to show that the panel, not the flag, decides the box
    // when the comment has responses.
    p.Comment(p.a).conclusion = true;  // has responses: the box is off whatever the flag says
    auto* panel = p.Show<ctlNodeEditor>(p.a);
    EXPECT_FALSE(panel->cbxConclusion->isEnabled());
    EXPECT_FALSE(panel->cbxConclusion->isChecked());
    // Only a response shortcut below: the box may be used.
    panel = p.Show<ctlNodeEditor>(p.d);
    EXPECT_TRUE(panel->cbxConclusion->isEnabled());
}

TEST(CommentPanel, NameFollowsTheTextWhenThePreferenceIsOn) {
    Panels p(1);
    auto* panel = p.Show<ctlNodeEditor>(p.c);
    EXPECT_FALSE(panel->txtName->isEnabled());
    panel->txtComment->setPlainText(QStringLiteral("Thanks for\ncoming"));
    // The line break in the text becomes a space in the name.
    EXPECT_EQ(p.Comment(p.c).txtName, QStringLiteral("Thanks for coming"));
    EXPECT_EQ(p.Text(p.shortcutToC), QStringLiteral("Shortcut to...Thanks for coming"));
    panel->txtComment->setPlainText(QString(300, QLatin1Char('x')));
    // 300 characters of text give a name cut to the first 255.
    EXPECT_EQ(p.Comment(p.c).txtName, QString(255, QLatin1Char('x')));
}

TEST(CommentPanel, ShortcutPanelShowsTheTargetAndLeadsToIt) {
    Panels p;
    // A shortcut's panel reads its name, Character and endpoint state from the comment it points
    // to and does not let the name be edited.
    auto* panel = p.Show<ctlNodeShortEditor>(p.shortcutToC);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->txtName->text(), QStringLiteral("C"));
    EXPECT_EQ(panel->txtCharacter->text(), QStringLiteral("<none selected>"));
    EXPECT_TRUE(panel->cbxConclusion->isChecked());
    EXPECT_FALSE(panel->txtName->isEnabled());
    EXPECT_TRUE(panel->cmdLink->isEnabled());
    // The link selects the target and shows the target's own editor.
    panel->cmdLink->click();
    EXPECT_EQ(p.w->Tree().SelectedKey(), p.c);
    EXPECT_EQ(p.w->currentEditorName(), QStringLiteral("ctlNodeEditor"));
}

TEST(ResponsePanel, NoNextCommentThenChoosingOne) {
    Panels p;
    auto* panel = p.Show<ctlAltEditor>(p.r2);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->cbxNextComment->currentText(), QStringLiteral("<none selected>"));
    EXPECT_EQ(Entries(panel->cbxNextComment), (QStringList{"<none selected>", "A", "B", "C", "D"}));
    EXPECT_FALSE(panel->cmdAddComment->isHidden());
    EXPECT_TRUE(panel->cmdRemoveComment->isHidden());

    // "<none selected>" again changes nothing.
    Choose(panel->cbxNextComment, QStringLiteral("<none selected>"));
    EXPECT_EQ(p.Response(p.r2).toNodeID, 0);
    EXPECT_FALSE(panel->cmdAddComment->isHidden());

    // A already sits under the root, so choosing it gives r2 a comment shortcut rather than the
    // comment itself.
    Choose(panel->cbxNextComment, QStringLiteral("A"));
    const Alternative& r2 = p.Response(p.r2);
    EXPECT_EQ(r2.toNodeType, TypeLetter::NoduleShort);
    EXPECT_EQ(p.Text(O(r2.toNodeID)), QStringLiteral("Shortcut to...A"));
    EXPECT_EQ(p.w->Document().noduleShorts.Item(r2.toNodeID).noduleID, Id(p.a));
    EXPECT_EQ(Entries(panel->cbxNextComment), (QStringList{"A", "B", "C", "D"}));
    EXPECT_TRUE(panel->cmdAddComment->isHidden());
    EXPECT_FALSE(panel->cmdRemoveComment->isHidden());
    EXPECT_EQ(p.w->Host().Current(), panel);  // the panel stays
    EXPECT_EQ(p.w->Tree().SelectedKey(), p.r2);
    // r2 owned no comment, so nothing was deleted and no DELETE question was asked.
    EXPECT_TRUE(p.prompts.Texts().filter(QStringLiteral("DELETE")).isEmpty());
}

TEST(ResponsePanel, ShortcutIsReplacedWithoutAsking) {
    Panels p;
    auto* panel = p.Show<ctlAltEditor>(p.r3);
    EXPECT_EQ(panel->cbxNextComment->currentText(), QStringLiteral("C"));
    const int before = p.Response(p.r3).toNodeID;
    Choose(panel->cbxNextComment, QStringLiteral("B"));
    const Alternative& r3 = p.Response(p.r3);
    EXPECT_NE(r3.toNodeID, before);
    // The old shortcut to C is removed from the tree, not left beside the new one.
    EXPECT_FALSE(p.w->Tree().Contains(O(before)));
    EXPECT_EQ(p.w->Document().noduleShorts.Item(r3.toNodeID).noduleID, Id(p.b));
    EXPECT_EQ(p.w->currentEditorName(), QStringLiteral("ctlAltEditor"));  // shown anew
    // Choosing the comment it already leads to makes a fresh shortcut to it.
    panel = qobject_cast<ctlAltEditor*>(p.w->Host().Current());
    Choose(panel->cbxNextComment, QStringLiteral("B"));
    // Only one comment shortcut remains in the whole document, so the old one was replaced rather
    // than added to.
    EXPECT_EQ(p.w->Document().noduleShorts.Count(), 1);
    EXPECT_EQ(p.w->Document().noduleShorts.Item(p.Response(p.r3).toNodeID).noduleID, Id(p.b));
    EXPECT_EQ(p.w->currentEditorName(), QStringLiteral("ctlAltEditor"));
}

TEST(ResponsePanel, OwnedCommentIsDeletedOnlyAfterTheQuestion) {
    // Each answer runs on a fresh fixture, so the Ok case starts from the same document as the
    // Cancel case.
    for (PromptAnswer answer : {PromptAnswer::Cancel, PromptAnswer::Ok}) {
        Panels p;
        auto* panel = p.Show<ctlAltEditor>(p.r1);
        EXPECT_EQ(panel->cbxNextComment->currentText(), QStringLiteral("B"));
        p.prompts.answers = {answer};
        Choose(panel->cbxNextComment, QStringLiteral("A"));
        ASSERT_FALSE(p.prompts.messages.empty());
        EXPECT_EQ(p.prompts.Last().title, QStringLiteral("Delete Character Comment"));
        EXPECT_EQ(p.prompts.Last().text, ctlAltEditor::kChangeQuestion);
        EXPECT_EQ(p.prompts.Last().defaultAnswer, PromptAnswer::Cancel);
        if (answer == PromptAnswer::Cancel) {
            // On Cancel the combo box goes back to B and r1 still owns B.
            EXPECT_EQ(panel->cbxNextComment->currentText(), QStringLiteral("B"));
            EXPECT_EQ(p.Response(p.r1).toNodeID, Id(p.b));
            continue;
        }
        // B is gone; C had a shortcut under r3 and takes its place there.
        EXPECT_FALSE(p.w->Document().nodules.Contains(Id(p.b)));
        EXPECT_TRUE(p.w->Document().nodules.Contains(Id(p.c)));
        // C lived inside B and was also reached through r3's shortcut, so deleting B moves C under
        // r3 in the shortcut's place.
        EXPECT_EQ(p.w->Tree().ParentKey(p.c), p.r3);
        const Alternative& r1 = p.Response(p.r1);
        EXPECT_EQ(r1.toNodeType, TypeLetter::NoduleShort);
        EXPECT_EQ(p.w->Document().noduleShorts.Item(r1.toNodeID).noduleID, Id(p.a));
        EXPECT_EQ(p.w->Tree().SelectedKey(), p.r1);
        EXPECT_EQ(p.w->currentEditorName(), QStringLiteral("ctlAltEditor"));
    }
}

TEST(ResponsePanel, ChosenCommentInsideTheDeletedOneLeavesNoNextComment) {
    Panels p;
    // With the shortcut gone, C exists only inside B, so deleting B deletes the chosen C as well.
    p.w->Ops().RemoveNodeNoduleShort(p.shortcutToC);  // now nothing else refers to C
    auto* panel = p.Show<ctlAltEditor>(p.r1);
    p.prompts.answers = {PromptAnswer::Ok};
    Choose(panel->cbxNextComment, QStringLiteral("C"));
    EXPECT_FALSE(p.w->Document().nodules.Contains(Id(p.c)));
    // r1 ends with no next comment, and the status bar gives the reason.
    EXPECT_EQ(p.Response(p.r1).toNodeID, 0);
    EXPECT_EQ(p.w->StatusText(), ctlAltEditor::kChosenCommentDeleted);
    auto* again = qobject_cast<ctlAltEditor*>(p.w->Host().Current());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->cbxNextComment->currentText(), QStringLiteral("<none selected>"));
}

TEST(ResponsePanel, AddNewAndRemove) {
    Panels p;
    auto* panel = p.Show<ctlAltEditor>(p.r2);
    panel->cmdAddComment->click();
    const Alternative& r2 = p.Response(p.r2);
    EXPECT_EQ(r2.toNodeType, TypeLetter::Nodule);
    EXPECT_EQ(p.w->Tree().SelectedKey(), N(r2.toNodeID));
    EXPECT_EQ(p.w->currentEditorName(), QStringLiteral("ctlNodeEditor"));
    EXPECT_EQ(p.Text(N(r2.toNodeID)), QStringLiteral("New Character Comment 1"));

    // Remove of an owned comment asks; Cancel keeps it.
    panel = p.Show<ctlAltEditor>(p.r2);
    // The two answers are used in order by the two clicks that follow: the first Remove is
    // cancelled, the second goes through.
    p.prompts.answers = {PromptAnswer::Cancel, PromptAnswer::Ok};
    panel->cmdRemoveComment->click();
    EXPECT_EQ(p.prompts.Last().text, ctlAltEditor::kRemoveQuestion);
    EXPECT_NE(p.Response(p.r2).toNodeID, 0);
    panel->cmdRemoveComment->click();
    EXPECT_EQ(p.Response(p.r2).toNodeID, 0);
    // With the comment gone the blank editor is shown, while r2 stays selected.
    EXPECT_EQ(p.w->currentEditorName(), QStringLiteral("ctlBlankEditor"));
    EXPECT_EQ(p.w->Tree().SelectedKey(), p.r2);

    // Remove of a shortcut does not ask.
    panel = p.Show<ctlAltEditor>(p.r3);
    // The message count before the click shows that removing a shortcut asks no question.
    const size_t asked = p.prompts.messages.size();
    panel->cmdRemoveComment->click();
    EXPECT_EQ(p.prompts.messages.size(), asked);
    EXPECT_EQ(p.Response(p.r3).toNodeID, 0);
    EXPECT_FALSE(p.w->Tree().Contains(p.shortcutToC));
}

TEST(ResponsePanel, NameChangesReachTheResponseShortcuts) {
    Panels p;
    auto* panel = p.Show<ctlAltEditor>(p.r1);
    panel->txtName->setText(QStringLiteral("Friendly"));
    EXPECT_EQ(p.Text(p.r1), QStringLiteral("Friendly"));
    EXPECT_EQ(p.Text(p.responseShortcut), QStringLiteral("Shortcut to...Friendly"));
    // A second fixture with the preference on checks that a response's name follows its text,
    // lines joined by a space, while the text keeps CR LF.
    Panels q(1);
    panel = q.Show<ctlAltEditor>(q.r1);
    EXPECT_FALSE(panel->txtName->isEnabled());
    panel->txtComment->setPlainText(QStringLiteral("Fine,\nthanks"));
    EXPECT_EQ(q.Response(q.r1).txtName, QStringLiteral("Fine, thanks"));
    EXPECT_EQ(q.Response(q.r1).txtText, QStringLiteral("Fine,\r\nthanks"));
}

TEST(ResponsePanel, ShortcutPanelShowsTheCommentBehindAShortcut) {
    Panels p;
    // The new shortcut under C points to r3, whose next comment is the shortcut to C, so its panel
    // shows C.
    const QString toR3 = p.w->Ops().AddNodeAlternativeShort(p.c, p.r3, 0, QString());
    auto* panel = p.Show<ctlAltShortEditor>(toR3);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->txtName->text(), QStringLiteral("r3"));
    EXPECT_EQ(panel->txtNextComment->text(), QStringLiteral("C"));
    panel = p.Show<ctlAltShortEditor>(p.responseShortcut);
    // The shortcut under D points to r1, whose next comment is B.
    EXPECT_EQ(panel->txtNextComment->text(), QStringLiteral("B"));
    panel->cmdLink->click();
    EXPECT_EQ(p.w->Tree().SelectedKey(), p.r1);
    EXPECT_EQ(p.w->currentEditorName(), QStringLiteral("ctlAltEditor"));
}

