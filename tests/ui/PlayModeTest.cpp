/*
 * Tests drive the main window's play mode through its click handlers, using Google Test and Qt
 * widgets, and check the panel's labels, the enabled states, the tree highlight, the status text
 * and the transcript. PlayWindow builds a fresh window in a temporary directory with a small
 * conversation and keeps the keys of its nodes. Each test selects a node, calls
 * mnuControlPlay_Click, then steps through the ctlPlayMode panel it fetches from the editor host.
 * After edit, stop, undo or redo commands the tests call QApplication::processEvents, because the
 * play panel is replaced only once the handler has returned. Undo checks compare saved document
 * bytes taken before and after.
 */
#include "ScriptedPrompts.h"

#include "core/file/DocumentFile.h"
#include "core/model/Keys.h"
#include "core/session/DocumentSession.h"
#include "ui/app/AppSettings.h"
#include "ui/app/frmMain.h"
#include "ui/editing/TreeWidgetAdapter.h"
#include "ui/editors/EditorHost.h"
#include "ui/play/ctlPlayMode.h"
#include "ui/play/frmTranscript.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace talvero;
using talvero::test::ScriptedPrompts;

namespace {

// Parent key for the first nodule and the selection before play, so play starts at the root
// comment.
const QString kRootKey = QStringLiteral("CC00000000");

// A window with a short conversation: an introduction; the root comment said by
// Dana, with a tip; "Yes" leads to an endpoint, "No" leads nowhere.
struct PlayWindow {
    // Declared before settings and w, so it is destroyed after them: the window and settings still
    // point into this directory while they live.
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<frmMain> w;
    // Keys returned by the Add calls, kept so tests can compare them with the tree's highlight and
    // selection.
    QString root, yes, no, end, tip;

    PlayWindow() {
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        w = std::make_unique<frmMain>(prompts, *settings, dir.path() + QLatin1Char('/'));
        w->show();
        // Agents.begin() is dereferenced below, so the new document must already hold at least one
        // agent.
        w->mnuFileNew_Click();
        ConversationDocument& doc = w->Document();
        ConversationTree& ops = w->Ops();
        Agent& dana = *doc.Agents.begin();
        dana.txtName = QStringLiteral("Dana");
        doc.ConversationIntro = QStringLiteral("Meet Dana.");
        // The endpoint below passes true where this passes false, and the tests show that endpoint
        // as the conclusion.
        root = ops.AddNodeNodule(kRootKey, BuildPaletteKey(TypeLetter::Nodule), 0, QString(), false);
        Nodule& hello = doc.nodules.Item(GetIDFromKey(root));
        hello.txtText = QStringLiteral("Hello");
        hello.agentID = dana.objectID;
        // The aside gets no agent, so its tip text is shown with the "<No Character selected!>"
        // prefix.
        tip = ops.AddNodeAside(root, BuildPaletteKey(TypeLetter::Aside), 0, QString());
        doc.Asides.Item(GetIDFromKey(tip)).txtText = QStringLiteral("Smile.");
        // Added before "No", so "Hi Dana" is row 0 and "Go away" is row 1 in lstResponses.
        yes = ops.AddNodeAlternative(root, BuildPaletteKey(TypeLetter::Alternative), 0, QString());
        doc.alternatives.Item(GetIDFromKey(yes)).txtText = QStringLiteral("Hi Dana");
        no = ops.AddNodeAlternative(root, BuildPaletteKey(TypeLetter::Alternative), 0, QString());
        doc.alternatives.Item(GetIDFromKey(no)).txtText = QStringLiteral("Go away");
        // Only "Yes" gets a follow-up; "No" has no child, which gives the dead-end case.
        end = ops.AddNodeNodule(yes, BuildPaletteKey(TypeLetter::Nodule), 0, QString(), true);
        Nodule& bye = doc.nodules.Item(GetIDFromKey(end));
        bye.txtText = QStringLiteral("Bye");
        bye.agentID = dana.objectID;
        w->Tree().SetSelectedKey(kRootKey);
    }
    // Returns null when the host's current editor is not a play panel; the tests rely on this to
    // see that play has ended.
    ctlPlayMode* Play() { return qobject_cast<ctlPlayMode*>(w->Host().Current()); }
    // Sets the row and then calls the handler directly, as a user click would, so the panel reacts
    // to the new current row.
    void Choose(int row) {
        Play()->lstResponses->setCurrentRow(row);
        Play()->lstResponses_Click();
    }
};

// Keeps the given order, so comparing with a vector checks each widget by its position.
std::vector<bool> Enabled(std::initializer_list<QWidget*> widgets) {
    std::vector<bool> states;
    for (QWidget* w : widgets) states.push_back(w->isEnabled());
    return states;
}

}  // namespace

// With the root removed there is nothing to play: only the status text may change, the editor
// stays and Play stays enabled.
TEST(PlayMode, NothingToPlayChangesOnlyTheStatusText) {
    PlayWindow t;
    t.w->Ops().RemoveNodeNodule(t.root);
    const QString before = t.w->currentEditorName();
    t.w->mnuControlPlay_Click();
    EXPECT_EQ(t.w->StatusText(), QStringLiteral("There is no Conversation to Play."));
    EXPECT_EQ(t.w->currentEditorName(), before);
    EXPECT_TRUE(t.w->ToolButton(QStringLiteral("Play"))->isEnabled());
}

TEST(PlayMode, IntroductionCommentTipAndConclusion) {
    PlayWindow t;
    t.w->mnuControlPlay_Click();
    ctlPlayMode* p = t.Play();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(t.w->StatusText(), QStringLiteral("You are in Play Mode."));
    EXPECT_FALSE(t.w->ToolButton(QStringLiteral("Play"))->isEnabled());
    EXPECT_TRUE(t.w->ToolButton(QStringLiteral("Stop"))->isEnabled());
    // The menu action stays enabled even though the Play tool button is disabled.
    EXPECT_TRUE(t.w->MenuAction(QStringLiteral("mnuControlPlay"))->isEnabled());

    // The introduction: only "Start".
    EXPECT_TRUE(p->fraDialog->isVisible());
    EXPECT_EQ(p->lblText->text(), QStringLiteral("Introduction"));
    EXPECT_EQ(p->txtText->toPlainText(), QStringLiteral("Meet Dana."));
    EXPECT_EQ(p->cmdStart->text(), QStringLiteral("Start"));
    // During the introduction all six of these controls are disabled; only Start works.
    EXPECT_EQ(Enabled({p->txtComment, p->cmdCommentEdit, p->lstResponses, p->cmdAddNew, p->cmdSayIt, p->cmdViewTranscript}),
              std::vector<bool>(6, false));

    // The comment with its responses.
    p->cmdStart_Click();
    EXPECT_FALSE(p->fraDialog->isVisible());
    EXPECT_EQ(p->txtComment->toPlainText(), QStringLiteral("Dana: Hello"));
    ASSERT_EQ(p->lstResponses->count(), 2);
    EXPECT_EQ(p->lstResponses->item(0)->text(), QStringLiteral("Hi Dana"));
    // "Say It" and response editing stay off until a response is chosen; the other four are
    // enabled at once.
    EXPECT_EQ(Enabled({p->cmdGetAdvice, p->cmdCommentEdit, p->cmdAddNew, p->cmdViewTranscript, p->cmdSayIt, p->cmdResponseEdit}),
              (std::vector<bool>{true, true, true, true, false, false}));
    // The drop highlight follows whatever node the panel is showing, here the root comment.
    EXPECT_EQ(t.w->Tree().DropHighlightKey(), t.root);

    // A response chosen arms "Say It" and marks the response.
    t.Choose(0);
    EXPECT_TRUE(p->cmdSayIt->isEnabled());
    EXPECT_TRUE(p->SayItArmed());
    EXPECT_TRUE(p->cmdResponseEdit->isEnabled());
    EXPECT_EQ(t.w->Tree().DropHighlightKey(), t.yes);

    // The tip, and back with "Say It" still armed.
    p->cmdGetAdvice_Click();
    EXPECT_EQ(p->lblText->text(), QStringLiteral("Coaching Tip"));
    EXPECT_EQ(p->txtText->toPlainText(), QStringLiteral("<No Character selected!>: Smile."));
    EXPECT_EQ(p->cmdStart->text(), QStringLiteral("Resume"));
    EXPECT_FALSE(p->cmdSayIt->isEnabled());
    EXPECT_EQ(t.w->Tree().DropHighlightKey(), t.tip);
    p->cmdStart_Click();
    EXPECT_TRUE(p->cmdSayIt->isEnabled());
    // Coming back from the tip keeps "Say It" armed, but response editing is no longer enabled.
    EXPECT_FALSE(p->cmdResponseEdit->isEnabled());

    // Said: the endpoint shows the conclusion, which the transcript does not hold.
    p->cmdSayIt_Click();
    EXPECT_FALSE(p->SayItArmed());
    EXPECT_EQ(p->lblText->text(), QStringLiteral("Conclusion"));
    EXPECT_EQ(p->txtText->toPlainText(), QStringLiteral("Dana: Bye"));
    EXPECT_EQ(p->cmdStart->text(), QStringLiteral("Restart"));
    EXPECT_EQ(t.w->Tree().DropHighlightKey(), t.end);
    // Lines are joined with "\r\n\r\n"; the comment and the chosen response are recorded, the
    // conclusion "Dana: Bye" is not.
    EXPECT_EQ(p->Engine().Transcript(), QStringLiteral("Dana: Hello\r\n\r\nYou: Hi Dana"));

    // Restart returns to the introduction and keeps the transcript.
    p->cmdStart_Click();
    EXPECT_EQ(p->lblText->text(), QStringLiteral("Introduction"));
    // Restart shows the introduction again without clearing the transcript.
    EXPECT_EQ(p->Engine().Transcript(), QStringLiteral("Dana: Hello\r\n\r\nYou: Hi Dana"));
}

TEST(PlayMode, DeadEndAndTheTranscriptWindow) {
    PlayWindow t;
    t.w->Tree().SetSelectedKey(t.no);  // a response: play starts at the comment offering it, the root
    t.w->mnuControlPlay_Click();
    ctlPlayMode* p = t.Play();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->cmdStart->text(), QStringLiteral("Start"));
    p->cmdStart_Click();
    t.Choose(1);
    p->cmdSayIt_Click();
    // "Go away" has no following nodule, so the panel shows the end marker and offers no
    // responses.
    EXPECT_EQ(p->txtComment->toPlainText(), QStringLiteral("<End of Conversation: No Character Comment exists!>"));
    EXPECT_EQ(p->lstResponses->count(), 0);
    EXPECT_TRUE(p->cmdViewTranscript->isEnabled());
    p->cmdViewTranscript_Click();
    EXPECT_TRUE(t.w->Transcript()->isVisible());
    // The window shows the dead-end line as well, and uses "\n\n" separators where
    // Engine().Transcript() used "\r\n\r\n".
    EXPECT_EQ(t.w->Transcript()->txtTranscript->toPlainText(),
              QStringLiteral("Dana: Hello\n\nYou: Go away\n\n<End of Conversation: No Character Comment exists!>"));
}

// With a child added and its conclusion flag cleared, the endpoint becomes a comment with a single
// follow-up; the panel offers "Continue..." and arms it with no choice made.
TEST(PlayMode, ContinuationIsArmedAtOnce) {
    PlayWindow t;
    const QString next = t.w->Ops().AddNodeNodule(t.end, BuildPaletteKey(TypeLetter::Nodule), 0, QString(), false);
    t.w->Document().nodules.Item(GetIDFromKey(t.end)).conclusion = false;
    t.w->Document().nodules.Item(GetIDFromKey(next)).txtText = QStringLiteral("One more thing");
    t.w->Tree().SetSelectedKey(t.end);
    t.w->mnuControlPlay_Click();
    ctlPlayMode* p = t.Play();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->lstResponses->count(), 1);
    EXPECT_EQ(p->lstResponses->item(0)->text(), QStringLiteral("Continue..."));
    EXPECT_EQ(p->cmdSayIt->text(), QStringLiteral("Continue"));
    EXPECT_TRUE(p->SayItArmed());
    EXPECT_FALSE(p->cmdResponseEdit->isEnabled());
    p->cmdSayIt_Click();
    EXPECT_EQ(p->txtComment->toPlainText(), QStringLiteral("<No Character selected!>: One more thing"));
    EXPECT_EQ(t.w->Tree().DropHighlightKey(), next);
}

TEST(PlayMode, EditButtonsAndStopLeadBackToTheEditors) {
    struct Case {
        const char* name;
        // Pointer to the handler under test, called below with ->* on the current play panel.
        void (ctlPlayMode::*button)();
        const char* editor;
    };
    for (const Case& c : {Case{"comment", &ctlPlayMode::cmdCommentEdit_Click, "ctlNodeEditor"},
                          Case{"response", &ctlPlayMode::cmdResponseEdit_Click, "ctlAltEditor"},
                          Case{"add new", &ctlPlayMode::cmdAddNew_Click, "ctlAltEditor"}}) {
        SCOPED_TRACE(c.name);
        PlayWindow t;
        t.w->Tree().SetSelectedKey(t.root);
        t.w->mnuControlPlay_Click();
        t.Play()->cmdStart_Click();
        t.Choose(0);
        // Count taken before the click so the "add new" case can check that exactly one response
        // was added.
        const int responses = t.w->Document().alternatives.Count();
        (t.Play()->*c.button)();
        QApplication::processEvents();  // the play panel goes once its handler has returned
        EXPECT_EQ(t.w->currentEditorName(), QString::fromLatin1(c.editor));
        EXPECT_EQ(t.w->StatusText(), QStringLiteral("You are in Edit Mode."));
        EXPECT_TRUE(t.w->Tree().DropHighlightKey().isEmpty());
        EXPECT_TRUE(t.w->ToolButton(QStringLiteral("Play"))->isEnabled());
        EXPECT_FALSE(t.w->ToolButton(QStringLiteral("Stop"))->isEnabled());
        // Only "add new" changes the number of responses; the edit buttons just switch editors.
        if (QLatin1String(c.name) == QLatin1String("add new"))
            EXPECT_EQ(t.w->Document().alternatives.Count(), responses + 1);
    }

    // Stop opens the editor of the marked node, or the Conversation's.
    PlayWindow t;
    t.w->mnuControlPlay_Click();
    t.Play()->cmdStart_Click();
    // Showing the tip moves the drop highlight to the aside, so Stop then opens the aside editor
    // and selects it.
    t.Play()->cmdGetAdvice_Click();
    t.w->mnuControlStop_Click();
    QApplication::processEvents();
    EXPECT_EQ(t.w->currentEditorName(), QStringLiteral("ctlAsideEditor"));
    EXPECT_EQ(t.w->Tree().SelectedKey(), t.tip);
    EXPECT_EQ(t.w->StatusText(), QStringLiteral("You are in Edit Mode."));
    t.w->mnuControlPlay_Click();
    // With no highlighted node, Stop falls back to the conversation's own editor.
    t.w->Tree().SetDropHighlightKey(QString());
    t.w->mnuControlStop_Click();
    EXPECT_EQ(t.w->currentEditorName(), QStringLiteral("ctlConversEditor"));
}

// "+ Add New" is one step of the history, named after the response it adds.
TEST(PlayMode, AddNewIsOneUndoStep) {
    PlayWindow t;
    const ConversationDocument& doc = t.w->Document();
    t.w->Tree().SetSelectedKey(t.root);
    t.w->mnuControlPlay_Click();
    // Every snapshot passes the same fixed third argument, so the bytes differ only when the
    // document does.
    const QByteArray before = DocumentFileContent(doc, false, QStringLiteral("FIXED1"));
    t.Play()->cmdAddNew_Click();
    QApplication::processEvents();
    // The response added becomes the tree selection, which gives its key.
    const QString added = t.w->Tree().SelectedKey();
    ASSERT_EQ(GetObjectTypeFromKey(added), TypeLetter::Alternative);
    const QByteArray after = DocumentFileContent(doc, false, QStringLiteral("FIXED1"));
    QAction* undo = t.w->MenuAction(QStringLiteral("mnuEditUndo"));
    // The undo entry is named after the tree text of the response just added.
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Add '%1'").arg(t.w->Tree().Text(added)));
    undo->trigger();
    EXPECT_EQ(DocumentFileContent(doc, false, QStringLiteral("FIXED1")), before);
    t.w->MenuAction(QStringLiteral("mnuEditRedo"))->trigger();
    EXPECT_EQ(DocumentFileContent(doc, false, QStringLiteral("FIXED1")), after);
    // Redo also brings back the selection on the added response.
    EXPECT_EQ(t.w->Tree().SelectedKey(), added);
}

// Undo and Redo stay available while playing and, like the other edits, end the
// play: the play panel never goes on with objects that an undo took away.
TEST(PlayMode, UndoAndRedoEndPlayLikeOtherEdits) {
    PlayWindow t;
    QString later;
    {
        // The block ends the step, so adding "Later" becomes one undoable step with this name.
        DocumentSession::EditStep step(t.w->Session(), QStringLiteral("Add 'Later'"));
        // "Later" follows "No", so choosing row 1 and saying it leads play to this nodule.
        later = t.w->Ops().AddNodeNodule(t.no, BuildPaletteKey(TypeLetter::Nodule), 0, QStringLiteral("Later"), false);
    }
    auto playToLater = [&] {
        t.w->Tree().SetSelectedKey(kRootKey);
        t.w->mnuControlPlay_Click();
        t.Play()->cmdStart_Click();
        t.Choose(1);
        t.Play()->cmdSayIt_Click();
        // An ASSERT inside the lambda only returns from the lambda, not from the test.
        ASSERT_EQ(t.Play()->Engine().CurrentKey(), later);
        QApplication::processEvents();
    };
    auto expectEditMode = [&] {
        QApplication::processEvents();  // the play panel goes once the command has returned
        EXPECT_NE(t.w->currentEditorName(), QStringLiteral("ctlPlayMode"));
        EXPECT_EQ(t.Play(), nullptr);
        EXPECT_TRUE(t.w->Tree().DropHighlightKey().isEmpty());
        EXPECT_TRUE(t.w->ToolButton(QStringLiteral("Play"))->isEnabled());
        EXPECT_FALSE(t.w->ToolButton(QStringLiteral("Stop"))->isEnabled());
        // Ending play by undo or redo leaves the status text empty, unlike Stop, which sets "You
        // are in Edit Mode.".
        EXPECT_EQ(t.w->StatusText(), QString());
    };
    QAction* undo = t.w->MenuAction(QStringLiteral("mnuEditUndo"));
    QAction* redo = t.w->MenuAction(QStringLiteral("mnuEditRedo"));

    playToLater();
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Add 'Later'"));
    undo->trigger();
    EXPECT_FALSE(t.w->Tree().Contains(later));
    expectEditMode();

    t.w->Tree().SetSelectedKey(kRootKey);
    // The undo already ended play, so play is started again to check that redo ends it too.
    t.w->mnuControlPlay_Click();
    ASSERT_NE(t.Play(), nullptr);
    EXPECT_TRUE(redo->isEnabled());
    redo->trigger();
    EXPECT_TRUE(t.w->Tree().Contains(later));
    expectEditMode();
}

// By hand: pictures of the play panel at each step, for looking at them.
TEST(PlayMode, DISABLED_SavePlayPictures) {
    PlayWindow t;
    // The DISABLED_ prefix makes Google Test skip this test unless disabled tests are asked for
    // explicitly.
    t.w->SetImagesPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/images/"));
    t.w->Document().Agents.begin()->characterID = 824681;
    t.w->resize(1100, 720);
    t.w->mnuControlPlay_Click();
    auto save = [&t](const char* name) {
        QApplication::processEvents();
        // Each step is written as a PNG under /tmp, named after the step.
        t.w->grab().save(QStringLiteral("/tmp/play-%1.png").arg(QLatin1String(name)));
    };
    save("introduction");
    t.Play()->cmdStart_Click();
    t.Choose(0);
    save("comment");
    t.Play()->cmdGetAdvice_Click();
    save("tip");
    t.Play()->cmdStart_Click();
    t.Play()->cmdSayIt_Click();
    save("conclusion");
    t.Play()->cmdViewTranscript_Click();
    QApplication::processEvents();
    t.w->Transcript()->grab().save(QStringLiteral("/tmp/play-transcript.png"));
}
