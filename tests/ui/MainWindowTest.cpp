/*
 * End-to-end tests of the main window: start-up and its intro, New, Open, Save, Close and Exit
 * with their save questions, deleting and cutting tree nodes, the Character list, the options
 * dialog, the error report, the caption's changed mark, recent documents, the status bar,
 * splitters and the document given on the command line. Window builds frmMain in a temporary
 * folder, and may first write settings text for AppSettings to read. ScriptedPrompts records every
 * message, file dialog, popup menu and clipboard text, and supplies answers and file names from
 * lists set before the action that asks; a file dialog with no scripted name counts as cancelled.
 * OpenWindow and ShownWindow derive from Window to start from a changed named conversation or from
 * a shown window of a set size.
 */
#include "ScriptedPrompts.h"

#include "ui/app/AppSettings.h"
#include "ui/app/frmIntro.h"
#include "ui/app/CharacterListView.h"
#include "ui/app/EditCommands.h"
#include "ui/app/frmMain.h"
#include "ui/app/frmOptions.h"
#include "ui/app/StartUpArguments.h"
#include "ui/editing/TreeWidgetAdapter.h"
#include "ui/editors/EditorHost.h"
#include "ui/editors/ctlNodeEditor.h"
#include "core/file/DocumentFile.h"
#include "core/model/Keys.h"
#include "core/session/DocumentSession.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QFile>
#include <QListWidget>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QApplication>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace talvero;
using talvero::test::ScriptedPrompts;

namespace {

// Key of the conversation node that each new document starts with; tests add the root comment
// under it and compare selected keys against it.
const QString kRootKey = QStringLiteral("CC00000000");

// A main window over a scripted user and a settings file of its own.
struct Window {
    // Members are built in declaration order: the folder before the settings file in it, the
    // settings before frmMain is given *settings, and frmMain is destroyed first.
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<frmMain> w;

    // Settings text is written to the file before AppSettings is built, so the window starts with
    // those preferences; empty text writes no file, which gives the defaults.
    explicit Window(const QString& settingsText = QString()) {
        const QString settingsFile = dir.filePath(QStringLiteral("settings.ini"));
        if (!settingsText.isEmpty()) {
            QFile f(settingsFile);
            f.open(QIODevice::WriteOnly);
            f.write(settingsText.toUtf8());
        }
        settings = std::make_unique<AppSettings>(settingsFile);
        // The program folder passed in ends with a slash and holds no template folder, which is
        // what triggers the start-up notice that several tests clear.
        w = std::make_unique<frmMain>(prompts, *settings, dir.path() + QLatin1Char('/'));
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    void New() { w->mnuFileNew_Click(); }
    // Any type letter other than Nodule or Alternative is added as an Aside, so callers pass only
    // those three; shortcuts are added through the ops directly.
    QString Add(const QString& parent, QChar type) {
        ConversationTree& ops = w->Ops();
        if (type == TypeLetter::Nodule) return ops.AddNodeNodule(parent, BuildPaletteKey(type), 0, QString(), false);
        if (type == TypeLetter::Alternative) return ops.AddNodeAlternative(parent, BuildPaletteKey(type), 0, QString());
        return ops.AddNodeAside(parent, BuildPaletteKey(type), 0, QString());
    }
    // Setting the selection alone does not show an editor; the left mouse-up that follows does, as
    // a user's click would.
    void Select(const QString& key) {
        w->Tree().SetSelectedKey(key);
        w->tvConversation_MouseUp(Qt::LeftButton);
    }
    QString Setting(const QString& section, const QString& key) { return settings->Read(section, key, QStringLiteral("<none>")); }
};

}  // namespace

TEST(MainWindowStartUp, FirstStartShowsTheIntroOverAnEmptyDisabledWindow) {
    Window t;
    // With no document open, the caption is the program's name alone.
    EXPECT_EQ(t.w->Caption(), QStringLiteral("Halvard Systems Talvero"));
    EXPECT_FALSE(t.w->FramesShown());
    EXPECT_EQ(t.w->currentEditorName(), QStringLiteral("ctlBlankEditor"));
    // No template folder beside this program: its notice is shown once.
    ASSERT_EQ(t.prompts.messages.size(), 1u);
    EXPECT_EQ(t.prompts.Last().text,
              QStringLiteral("The Tessera Directory CAN NOT be found. You will not be able to\r\npublish your conversations without the missing file(s)."));
    EXPECT_EQ(t.prompts.Last().title, QStringLiteral("Talvero"));
    EXPECT_EQ(t.prompts.Last().icon, PromptIcon::Information);
    // Play, Stop and Publish need a conversation, while Search is enabled even with nothing open.
    EXPECT_FALSE(t.w->ToolButton(QStringLiteral("Play"))->isEnabled());
    EXPECT_FALSE(t.w->ToolButton(QStringLiteral("Stop"))->isEnabled());
    EXPECT_FALSE(t.w->ToolButton(QStringLiteral("Publish"))->isEnabled());
    EXPECT_TRUE(t.w->ToolButton(QStringLiteral("Search"))->isEnabled());
    EXPECT_FALSE(t.w->MenuAction(QStringLiteral("mnuEditUndo"))->isEnabled());

    // Called without a document, ShowAtStartUp shows the intro and disables the main window until
    // the intro closes.
    t.w->ShowAtStartUp();
    auto* intro = t.w->Intro();
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(intro->isVisible());
    EXPECT_FALSE(t.w->isEnabled());
    // The first option, which does not start a document, is checked by default.
    EXPECT_TRUE(intro->optType[0]->isChecked());
    // Closing it without an action enables the empty window.
    intro->close();
    EXPECT_TRUE(t.w->isEnabled());
    EXPECT_FALSE(t.w->FramesShown());
    // Closing the intro without ticking "do not show" writes no SHOWINTRO setting at all.
    EXPECT_EQ(t.Setting(QStringLiteral("StartUp"), QStringLiteral("SHOWINTRO")), QStringLiteral("<none>"));
}

TEST(MainWindowStartUp, IntroBlankConversationAndDoNotShowAgain) {
    Window t;
    t.w->ShowAtStartUp();
    auto* intro = t.w->Intro();
    // Option 1 starts a blank conversation, and the ticked box stores SHOWINTRO=0 when OK is
    // pressed.
    intro->optType[1]->setChecked(true);
    intro->chkDontShow->setChecked(true);
    intro->OKButton->click();
    EXPECT_TRUE(t.w->isEnabled());
    EXPECT_TRUE(t.w->FramesShown());
    EXPECT_EQ(t.Setting(QStringLiteral("StartUp"), QStringLiteral("SHOWINTRO")), QStringLiteral("0"));

    // A second window started with that setting skips the intro and is usable at once.
    Window next(QStringLiteral("[StartUp]\nSHOWINTRO=0\n"));
    next.w->ShowAtStartUp();
    EXPECT_TRUE(next.w->isEnabled());
    EXPECT_FALSE(next.w->Intro()->isVisible());
}

TEST(MainWindowStartUp, IntroOpenCancelledLeavesNothingOpen) {
    Window t;
    t.w->ShowAtStartUp();
    auto* intro = t.w->Intro();
    // Option 2 asks for a file; no open name is scripted, so the Open dialog is cancelled and the
    // window stays empty but enabled.
    intro->optType[2]->setChecked(true);
    intro->OKButton->click();
    EXPECT_EQ(t.prompts.fileDialogTitles, std::vector<QString>{QStringLiteral("Open")});
    EXPECT_TRUE(t.w->isEnabled());
    EXPECT_FALSE(t.w->FramesShown());
}

TEST(MainWindowDocument, NewShowsTheConversationWithOneCharacter) {
    Window t;
    t.New();
    EXPECT_TRUE(t.w->FramesShown());
    EXPECT_EQ(t.w->Caption(), QStringLiteral("<Conversation Title> - Halvard Systems - Talvero"));
    ASSERT_EQ(t.w->CharacterListWidget()->count(), 1);
    EXPECT_EQ(t.w->CharacterListWidget()->item(0)->text(), QStringLiteral("New Character 1"));
    // A new document selects no Character and selects the conversation node, which is also the
    // drop highlight, showing its editor.
    EXPECT_TRUE(t.w->CharacterListWidget()->selectedItems().isEmpty());
    EXPECT_EQ(t.w->Tree().SelectedKey(), kRootKey);
    EXPECT_EQ(t.w->Tree().DropHighlightKey(), kRootKey);
    EXPECT_EQ(t.w->currentEditorName(), QStringLiteral("ctlConversEditor"));
    EXPECT_TRUE(t.w->ToolButton(9)->isEnabled());   // Play
    EXPECT_TRUE(t.w->ToolButton(7)->isEnabled());   // Publish
    EXPECT_FALSE(t.w->ToolButton(10)->isEnabled()); // Stop
    // New on an empty window asks nothing, because there is no open conversation to lose.
    EXPECT_EQ(t.prompts.messages.size(), 1u);  // only the start-up notice: nothing was open
}

TEST(MainWindowDocument, SaveQuestionsOfNewCloseAndExit) {
    struct Case {
        const char* command;
        PromptButtons buttons;
        const char* text;
    };
    const Case cases[] = {
        {"new", PromptButtons::YesNo, "Do you want to save the current conversation?"},
        {"close", PromptButtons::YesNoCancel, "Do you want to save the current conversation?"},
        {"exit", PromptButtons::YesNoCancel, "Do you want to save before you exit?"},
    };
    for (const Case& c : cases) {
        Window t;
        t.New();
        // The added node marks the document changed; an untouched new document would skip the
        // question.
        t.Add(kRootKey, TypeLetter::Nodule);  // something to lose
        t.prompts.messages.clear();
        // Answering No lets each command go on without saving, after exactly one question.
        t.prompts.answers = {PromptAnswer::No};
        const QString command = QLatin1String(c.command);
        if (command == QLatin1String("new")) t.w->mnuFileNew_Click();
        else if (command == QLatin1String("close")) t.w->mnuFileClose_Click();
        else t.w->close();
        ASSERT_EQ(t.prompts.messages.size(), 1u) << c.command;
        EXPECT_EQ(t.prompts.Last().title, QStringLiteral("Save Current Conversation")) << c.command;
        EXPECT_EQ(t.prompts.Last().text, QLatin1String(c.text)) << c.command;
        EXPECT_EQ(t.prompts.Last().buttons, c.buttons) << c.command;
        EXPECT_EQ(t.prompts.Last().icon, PromptIcon::None) << c.command;
    }
    // Close answered with Cancel keeps everything.
    Window t;
    t.New();
    t.Add(kRootKey, TypeLetter::Nodule);
    // Cancel stops Close: the frames stay and the tree keeps its conversation node and comment.
    t.prompts.answers = {PromptAnswer::Cancel};
    t.w->mnuFileClose_Click();
    EXPECT_TRUE(t.w->FramesShown());
    EXPECT_EQ(t.w->Tree().Count(), 2);
    // And with No clears it.
    t.prompts.answers = {PromptAnswer::No};
    t.w->mnuFileClose_Click();
    EXPECT_FALSE(t.w->FramesShown());
    EXPECT_EQ(t.w->Tree().Count(), 0);
    // Closing with No clears the tree, the Character list and the caption, and disables Play.
    EXPECT_EQ(t.w->CharacterListWidget()->count(), 0);
    EXPECT_EQ(t.w->Caption(), QStringLiteral("Halvard Systems - Talvero"));
    EXPECT_FALSE(t.w->ToolButton(9)->isEnabled());
}

TEST(MainWindowDocument, SaveAsSaveAndOpenThroughTheWindow) {
    Window t;
    t.New();
    const QString root = t.Add(kRootKey, TypeLetter::Nodule);
    t.Add(root, TypeLetter::Alternative);
    t.w->Document().ConversationName = QStringLiteral("Sales talk");

    // Save on a never-saved conversation asks for a name; Cancel writes nothing.
    t.w->mnuFileSave_Click();
    EXPECT_EQ(t.prompts.fileDialogTitles.back(), QStringLiteral("Save"));
    EXPECT_EQ(t.prompts.fileDialogFilters.back(), QStringLiteral("VxConversation Files (*.cvd)|*.cvd"));
    EXPECT_TRUE(t.w->Document().FileName.isEmpty());

    // A typed name without the extension gets it.
    t.prompts.saveNames = {t.Path(QStringLiteral("Sales"))};
    t.w->mnuFileSaveAs_Click();
    EXPECT_EQ(t.w->Document().FileName, QStringLiteral("Sales"));
    EXPECT_EQ(t.w->Document().FilePath, t.dir.path() + QLatin1Char('/'));
    ASSERT_TRUE(QFile::exists(t.Path(QStringLiteral("Sales.cvd"))));
    // Saving does not put the conversation's name into the caption; only opening reads it.
    EXPECT_EQ(t.w->Caption(), QStringLiteral("<Conversation Title> - Halvard Systems - Talvero"));  // saving keeps the caption

    // A later Save writes the same file without a dialog.
    const size_t dialogs = t.prompts.fileDialogTitles.size();
    t.Add(root, TypeLetter::Alternative);
    t.w->mnuFileSave_Click();
    EXPECT_EQ(t.prompts.fileDialogTitles.size(), dialogs);

    // Open it in a fresh window.
    Window other;
    other.prompts.openNames = {t.Path(QStringLiteral("Sales.cvd"))};
    other.w->mnuFileOpen_Click();
    EXPECT_EQ(other.prompts.fileDialogTitles.back(), QStringLiteral("Open"));
    EXPECT_TRUE(other.w->FramesShown());
    // Four nodes: the conversation node, the comment and the two responses added under it.
    EXPECT_EQ(other.w->Tree().Count(), 4);
    // The caption of an opened document shows the conversation name set before saving.
    EXPECT_EQ(other.w->Caption(), QStringLiteral("Sales talk - Halvard Systems - Talvero"));
    EXPECT_EQ(other.w->Tree().SelectedKey(), kRootKey);
    EXPECT_EQ(other.w->currentEditorName(), QStringLiteral("ctlConversEditor"));
    EXPECT_TRUE(other.w->CharacterListWidget()->selectedItems().isEmpty());
    EXPECT_EQ(other.w->Document().FileName, QStringLiteral("Sales"));
    EXPECT_TRUE(other.w->ToolButton(9)->isEnabled());
    // An opened conversation shows every node.
    EXPECT_TRUE(other.w->Tree().Item(kRootKey)->isExpanded());
    EXPECT_TRUE(other.w->Tree().Item(root)->isExpanded());
    // What the first edit needs is prepared between events.
    EXPECT_FALSE(other.w->Session().NextEditPrepared());
    QCoreApplication::processEvents();
    EXPECT_TRUE(other.w->Session().NextEditPrepared());
}

TEST(MainWindowDocument, DamagedFileGivesOnlyTheReadersMessage) {
    Window t;
    QFile bad(t.Path(QStringLiteral("bad.cvd")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Contents the reader cannot accept; the file name has the right extension so the Open
    // dialog's filter does not matter.
    bad.write("xmlText=garbage!!eof=true");
    bad.close();
    // A second round checks that one failed open leaves the window able to report the same failure
    // again, without turning it into the error report.
    for (int round = 0; round < 2; ++round) {
        t.prompts.messages.clear();
        t.prompts.openNames = {t.Path(QStringLiteral("bad.cvd"))};
        t.w->mnuFileOpen_Click();
        ASSERT_EQ(t.prompts.messages.size(), 1u);
        EXPECT_EQ(t.prompts.Last().text,
                  QStringLiteral("The file that you are attempting to load has been corrupted and will not load."));
        EXPECT_EQ(t.prompts.Last().icon, PromptIcon::Error);
        EXPECT_EQ(t.prompts.Last().buttons, PromptButtons::Ok);
        EXPECT_EQ(t.prompts.Last().title, QStringLiteral("Talvero"));
        EXPECT_FALSE(t.w->ErrorOccurred);
        EXPECT_FALSE(t.w->FramesShown());
        EXPECT_EQ(t.w->Tree().Count(), 0);
    }
}

TEST(MainWindowDocument, YesToSaveThenCancelledDialogKeepsTheWork) {
    Window t;
    t.New();
    t.Add(kRootKey, TypeLetter::Nodule);
    // Yes to the save question, then the Save dialog is cancelled for lack of a name, so New is
    // abandoned and both nodes remain.
    t.prompts.answers = {PromptAnswer::Yes};  // save? yes, then the Save dialog is cancelled
    t.w->mnuFileNew_Click();
    EXPECT_EQ(t.w->Tree().Count(), 2);
    t.w->show();
    // The same sequence on Exit keeps the window open.
    t.prompts.answers = {PromptAnswer::Yes};
    t.w->close();
    EXPECT_TRUE(t.w->isVisible());
    EXPECT_EQ(t.w->Tree().Count(), 2);
}

TEST(MainWindowTree, DeleteKeyOnEveryKindWithOkAndCancel) {
    struct Case {
        QChar type;
        // Node count left after answering OK, out of the nine built below.
        int nodesLeft;  // after OK
    };
    // Tree: root comment N with response L -> comment, tip S, and shortcuts O, T, I.
    // Removing the response moves its comment to the comment shortcut's place;
    // removing the tip moves it to its tip shortcut's comment.
    const Case cases[] = {{TypeLetter::Conversation, 1}, {TypeLetter::Nodule, 1}, {TypeLetter::Alternative, 7},
                          {TypeLetter::NoduleShort, 8},  {TypeLetter::AlternativeShort, 8}, {TypeLetter::Aside, 8},
                          {TypeLetter::AsideShort, 8}};
    for (const Case& c : cases) {
        for (PromptAnswer answer : {PromptAnswer::Cancel, PromptAnswer::Ok}) {
            Window t;
            t.New();
            ConversationTree& ops = t.w->Ops();
            const QString n = t.Add(kRootKey, TypeLetter::Nodule);
            const QString l = t.Add(n, TypeLetter::Alternative);
            const QString next = t.Add(l, TypeLetter::Nodule);
            const QString s = t.Add(n, TypeLetter::Aside);
            const QString l2 = t.Add(n, TypeLetter::Alternative);
            const QString o = ops.AddNodeNoduleShort(l2, next, 0, QString(), false, false);
            const QString tt = ops.AddNodeAlternativeShort(n, l2, 0, QString());
            const QString i = ops.AddNodeAsideShort(next, s, 0, QString());
            // The conversation node plus the eight nodes added above.
            ASSERT_EQ(t.w->Tree().Count(), 9);
            const std::map<QChar, QString> keys = {{TypeLetter::Conversation, kRootKey}, {TypeLetter::Nodule, n},
                                                   {TypeLetter::Alternative, l},         {TypeLetter::NoduleShort, o},
                                                   {TypeLetter::AlternativeShort, tt},   {TypeLetter::Aside, s},
                                                   {TypeLetter::AsideShort, i}};
            t.Select(keys.at(c.type));
            t.prompts.messages.clear();
            t.prompts.answers = {answer};
            // The Delete key asks once with OK and Cancel, defaulting to Cancel; Cancel keeps all
            // nine nodes.
            t.w->tvConversation_KeyDown(Qt::Key_Delete);
            ASSERT_EQ(t.prompts.messages.size(), 1u);
            EXPECT_TRUE(t.prompts.Last().text.startsWith(
                QStringLiteral("Are you sure that you want to remove this Object and ALL of its Descendants?\n\n")));
            EXPECT_EQ(t.prompts.Last().title, QStringLiteral("Delete Confirmation"));
            EXPECT_EQ(t.prompts.Last().buttons, PromptButtons::OkCancel);
            EXPECT_EQ(t.prompts.Last().defaultAnswer, PromptAnswer::Cancel);
            const int expected = answer == PromptAnswer::Ok ? c.nodesLeft : 9;
            EXPECT_EQ(t.w->Tree().Count(), expected) << QString(c.type).toStdString();
            // After a delete nothing is selected, so the blank editor is shown.
            if (answer == PromptAnswer::Ok) EXPECT_EQ(t.w->currentEditorName(), QStringLiteral("ctlBlankEditor"));
        }
    }
    // Delete on the Conversation node with no root comment removes nothing.
    Window t;
    t.New();
    t.Select(kRootKey);
    t.prompts.answers = {PromptAnswer::Ok};
    // Backspace acts like Delete; with no root comment under the conversation node, nothing is
    // removed.
    t.w->tvConversation_KeyDown(Qt::Key_Backspace);
    EXPECT_EQ(t.w->Tree().Count(), 1);
}

TEST(MainWindowTree, ClicksAndArrowKeysShowEditorsRightClickDoesNot) {
    Window t;
    t.New();
    const QString n = t.Add(kRootKey, TypeLetter::Nodule);
    const QString l = t.Add(n, TypeLetter::Alternative);
    t.Select(n);
    EXPECT_EQ(t.w->currentEditorName(), QStringLiteral("ctlNodeEditor"));
    // Only the selection changes here; the key-up events decide whether the editor follows it.
    t.w->Tree().SetSelectedKey(l);
    // Home on key-up leaves the comment's editor in place, while Down on key-up shows the editor
    // of the selected response.
    t.w->tvConversation_KeyUp(Qt::Key_Home);
    EXPECT_EQ(t.w->currentEditorName(), QStringLiteral("ctlNodeEditor"));
    t.w->tvConversation_KeyUp(Qt::Key_Down);
    EXPECT_EQ(t.w->currentEditorName(), QStringLiteral("ctlAltEditor"));

    // A right click pops the Edit menu up over the tree and changes nothing else.
    t.Select(kRootKey);
    // The right click is recorded as a popup menu with the names of its enabled and disabled
    // entries.
    t.w->tvConversation_MouseUp(Qt::RightButton);
    ASSERT_EQ(t.prompts.menus.size(), 1u);
    // The nodes added can be undone, nothing redone.
    EXPECT_EQ(t.prompts.menus[0].enabled, QStringList{"mnuEditUndo"});
    EXPECT_EQ(t.prompts.menus[0].disabled, (QStringList{"mnuEditRedo", "mnuEditCut", "mnuEditCopy", "mnuEditPaste"}));
    // With the clipboard holding text that the comment calls a Character, Paste stays off in the
    // tree's menu.
    t.prompts.clipboard = QStringLiteral("CVD1...");  // a Character: not for the tree
    t.Select(l);
    t.w->tvConversation_MouseUp(Qt::RightButton);
    EXPECT_EQ(t.prompts.menus[1].enabled, (QStringList{"mnuEditUndo", "mnuEditCut", "mnuEditCopy"}));
    // Text starting with the other prefix enables Paste; that menu is then removed from the record
    // so menus[1] is the newer one.
    t.prompts.clipboard = QStringLiteral("CVD2...");
    t.w->tvConversation_MouseUp(Qt::RightButton);
    t.prompts.menus.erase(t.prompts.menus.begin() + 1);
    EXPECT_EQ(t.prompts.menus[1].enabled, (QStringList{"mnuEditUndo", "mnuEditCut", "mnuEditCopy", "mnuEditPaste"}));
    // The right clicks leave the selection on the response and end with RightClickActive cleared.
    EXPECT_EQ(t.w->Tree().SelectedKey(), l);
    EXPECT_FALSE(t.w->Edits().RightClickActive);
    // After the menu the Edit menu offers Cut, Copy and Paste again, and Undo
    // while there is something to undo.
    EXPECT_TRUE(t.w->MenuAction(QStringLiteral("mnuEditCut"))->isEnabled());
    EXPECT_TRUE(t.w->MenuAction(QStringLiteral("mnuEditUndo"))->isEnabled());
    EXPECT_FALSE(t.w->MenuAction(QStringLiteral("mnuEditRedo"))->isEnabled());
}

TEST(MainWindowCharacters, AddSelectRemoveWithButtonsAndKeys) {
    Window t;
    t.New();
    QListWidget* list = t.w->CharacterListWidget();
    // The buttons are found by object name, since the window offers no accessor for them.
    auto* add = t.w->findChild<QPushButton*>(QStringLiteral("cmdCharactersAdd"));
    auto* remove = t.w->findChild<QPushButton*>(QStringLiteral("cmdCharactersRemove"));
    EXPECT_FALSE(remove->isEnabled());
    // Three clicks after the one Character of a new document make four; the newest is selected,
    // its editor shown and the tree selection cleared.
    for (int i = 0; i < 3; ++i) add->click();
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("New Character 4"));
    EXPECT_EQ(t.w->Characters().SelectedCharacterID(), list->item(3)->data(Qt::UserRole).toInt());
    EXPECT_EQ(t.w->currentEditorName(), QStringLiteral("ctlAgentEditor"));
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_TRUE(t.w->Tree().SelectedKey().isEmpty());

    // The Remove button removes a Character nobody speaks as at once, without asking.
    t.prompts.messages.clear();
    // The selected Character speaks in no node, so it goes without a question and leaves no
    // selection, which disables Remove.
    remove->click();
    EXPECT_EQ(list->count(), 3);
    EXPECT_TRUE(t.prompts.messages.empty());
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(t.w->currentEditorName(), QStringLiteral("ctlBlankEditor"));

    // Delete asks; Cancel keeps, OK removes and clears the Character from comments.
    const int id = list->item(0)->data(Qt::UserRole).toInt();
    const QString n = t.Add(kRootKey, TypeLetter::Nodule);
    // Giving the comment this Character means removing it must ask and clear the comment's
    // Character.
    t.w->Document().nodules.Item(GetIDFromKey(n)).agentID = id;
    list->setCurrentRow(0);
    t.w->Characters().lstCharacters_Click();
    // The answers are used in order: Delete takes Cancel, then Backspace takes OK.
    t.prompts.answers = {PromptAnswer::Cancel, PromptAnswer::Ok};
    t.w->Characters().lstCharacters_KeyDown(Qt::Key_Delete);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(t.prompts.Last().text, QStringLiteral("Are you sure that you want to remove this Character?"));
    EXPECT_EQ(t.prompts.Last().title, QStringLiteral("Delete Confirmation"));
    EXPECT_EQ(t.prompts.Last().icon, PromptIcon::None);
    EXPECT_EQ(t.prompts.Last().defaultAnswer, PromptAnswer::Cancel);
    t.w->Characters().lstCharacters_KeyDown(Qt::Key_Backspace);
    EXPECT_EQ(list->count(), 2);
    // After removal the comment's Character id is 0.
    EXPECT_EQ(t.w->Document().nodules.Item(GetIDFromKey(n)).agentID, 0);

    // A right click below the last entry selects it; on an empty list Cut and Copy are off.
    t.w->Characters().lstCharacters_MouseUp(Qt::RightButton, QPoint(5, 400));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(t.prompts.menus.back().enabled.contains(QStringLiteral("mnuEditCut")));
    EXPECT_TRUE(t.prompts.menus.back().disabled.contains(QStringLiteral("mnuEditPaste")));
    t.w->Characters().cmdCharactersRemove_Click();
    list->setCurrentRow(0);
    t.w->Characters().lstCharacters_Click();
    t.w->Characters().cmdCharactersRemove_Click();
    // With both Characters removed, a right click offers no Cut or Copy.
    t.w->Characters().lstCharacters_MouseUp(Qt::RightButton, QPoint(5, 5));
    EXPECT_TRUE(t.prompts.menus.back().disabled.contains(QStringLiteral("mnuEditCut")));
    EXPECT_TRUE(t.prompts.menus.back().disabled.contains(QStringLiteral("mnuEditCopy")));
}

TEST(MainWindowSettings, OptionsAreReadAndWritten) {
    // These start-up values are read into the window's name settings: 1 for comments and tips, 0
    // for responses.
    Window t(QStringLiteral("[StartUp]\nNODENAMEASTEXT=1\nALTNAMEASTEXT=0\nASIDENAMEASTEXT=1\n"));
    EXPECT_EQ(t.w->Names().AltNameAsText, 0);
    {
        // Each dialog lives in its own block, so it is destroyed before the next checks.
        frmOptions options(t.w->Context());
        EXPECT_TRUE(options.chkNodeNameAsTxt->isChecked());
        EXPECT_FALSE(options.chkAltNameAsTxt->isChecked());
        // Apply is enabled only by a change and disabled again once the change is written.
        EXPECT_FALSE(options.cmdApply->isEnabled());
        options.chkAsideNameAsTxt->click();
        EXPECT_TRUE(options.cmdApply->isEnabled());
        options.cmdApply->click();
        EXPECT_FALSE(options.cmdApply->isEnabled());
        options.chkNodeNameAsTxt->click();
        // The change made after Apply is thrown away by Cancel.
        options.cmdCancel->click();
    }
    EXPECT_EQ(t.w->Names().AsideNameAsText, 0);
    EXPECT_EQ(t.w->Names().NodeNameAsText, 1);  // cancelled
    EXPECT_EQ(t.Setting(QStringLiteral("StartUp"), QStringLiteral("ASIDENAMEASTEXT")), QStringLiteral("0"));
    {
        frmOptions options(t.w->Context());
        EXPECT_FALSE(options.chkAsideNameAsTxt->isChecked());
        options.chkAltNameAsTxt->click();
        // OK writes the pending change as Apply does, and leaves earlier values as they were.
        options.cmdOK->click();
    }
    EXPECT_EQ(t.Setting(QStringLiteral("StartUp"), QStringLiteral("ALTNAMEASTEXT")), QStringLiteral("1"));
    EXPECT_EQ(t.Setting(QStringLiteral("StartUp"), QStringLiteral("NODENAMEASTEXT")), QStringLiteral("1"));

    // Closing stores the window's place in twips.
    t.w->close();
    EXPECT_EQ(t.Setting(QStringLiteral("Settings"), QStringLiteral("MainWidth")),
              QString::number(t.w->geometry().width() * 15));
}

TEST(MainWindowSettings, ANonNumericPreferenceFailsTheLoading) {
    // A preference that does not read as a number fails the loading and brings up the error
    // report.
    Window t(QStringLiteral("[StartUp]\nNODENAMEASTEXT=yes\n"));
    ASSERT_FALSE(t.prompts.messages.empty());
    EXPECT_EQ(t.prompts.messages.front().title, QStringLiteral("Talvero Error"));
    // The report carries a code on a line of its own, between CR LF pairs.
    EXPECT_TRUE(t.prompts.messages.front().text.contains(QStringLiteral("\r\n10100000\r\n")));
    EXPECT_TRUE(t.w->ErrorOccurred);
}

TEST(MainWindowErrors, AFailingSaveEndsInTheReport) {
    Window t;
    t.New();
    t.Add(kRootKey, TypeLetter::Nodule);
    t.w->Document().FileName = QStringLiteral("x");
    // The folder does not exist, so saving there fails inside the save itself.
    t.w->Document().FilePath = t.Path(QStringLiteral("no/such/folder/"));
    t.w->show();
    t.prompts.messages.clear();
    t.prompts.answers = {PromptAnswer::Ok};  // OK offers Save As; its dialog is cancelled
    t.w->mnuFileSave_Click();
    ASSERT_GE(t.prompts.messages.size(), 1u);
    const PromptMessage& report = t.prompts.messages[0];
    EXPECT_EQ(report.title, QStringLiteral("Talvero Error"));
    EXPECT_EQ(report.icon, PromptIcon::Error);
    EXPECT_EQ(report.buttons, PromptButtons::OkCancel);
    // The report has five CR LF lines: the explanation, a code, a numbered line, a blank line and
    // the offer to save.
    const QStringList lines = report.text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("An Error has occurred with Talvero.  If you continue")));
    EXPECT_EQ(lines[1], QStringLiteral("11200000"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("13: ")));
    EXPECT_EQ(lines[3], QString());
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("If you would like to SAVE your work")));
    // The report's full text is also put on the clipboard.
    EXPECT_EQ(t.prompts.clipboard, report.text);
    // OK on the report brings up the Save dialog, here cancelled; after that the window hides
    // without another question.
    EXPECT_EQ(t.prompts.fileDialogTitles.back(), QStringLiteral("Save"));
    // The program ends without a further question.
    EXPECT_TRUE(t.w->ErrorOccurred);
    EXPECT_FALSE(t.w->isVisible());
    EXPECT_EQ(t.prompts.messages.size(), 1u);
}

TEST(MainWindowErrors, ReportCancelEndsAtOnce) {
    Window t;
    t.New();
    t.w->Document().FileName = QStringLiteral("x");
    t.w->Document().FilePath = t.Path(QStringLiteral("missing/"));
    t.w->show();
    // Cancel on the report ends the program straight away: no Save dialog and the window hides.
    t.prompts.answers = {PromptAnswer::Cancel};
    const size_t dialogs = t.prompts.fileDialogTitles.size();
    t.w->mnuFileSave_Click();
    EXPECT_EQ(t.prompts.fileDialogTitles.size(), dialogs);
    EXPECT_FALSE(t.w->isVisible());
}

TEST(MainWindowStartUp, EscapeInTheIntroLeavesTheWindowUsable) {
    Window t;
    t.w->ShowAtStartUp();
    ASSERT_FALSE(t.w->isEnabled());
    t.w->Intro()->chkDontShow->setChecked(true);
    // Escape closes the intro like its close button, and the ticked box still stores SHOWINTRO=0.
    QTest::keyClick(t.w->Intro(), Qt::Key_Escape);
    EXPECT_FALSE(t.w->Intro()->isVisible());
    EXPECT_TRUE(t.w->isEnabled());
    EXPECT_EQ(t.Setting(QStringLiteral("StartUp"), QStringLiteral("SHOWINTRO")), QStringLiteral("0"));
}

TEST(MainWindowCharacters, SelectingWithTheKeyboardShowsTheCharacter) {
    Window t;
    t.New();
    // A second Character is added so that selecting row 0 is a change the list reports.
    t.w->Ops().AddNewAgentToList(QString(), 0, 0);
    t.Select(kRootKey);
    QListWidget* list = t.w->CharacterListWidget();
    t.w->show();
    // The window is made active and the list focused so the row change is taken as the user's
    // keyboard choice; no click handler is called.
    QApplication::setActiveWindow(t.w.get());
    list->setFocus();
    list->setCurrentRow(0);
    EXPECT_EQ(t.w->currentEditorName(), QStringLiteral("ctlAgentEditor"));
    EXPECT_TRUE(t.w->Tree().SelectedKey().isEmpty());
}

TEST(MainWindowTree, DeleteOnTheConversationWithoutRootCommentKeepsThePanel) {
    Window t;
    t.New();
    t.Select(kRootKey);
    t.prompts.answers = {PromptAnswer::Ok};
    // With nothing to remove under the conversation node, its editor stays shown instead of the
    // blank one.
    t.w->tvConversation_KeyDown(Qt::Key_Delete);
    EXPECT_EQ(t.w->currentEditorName(), QStringLiteral("ctlConversEditor"));
}

// ---- Opening over an open document ---------------------------------------------

namespace {
// A window with a named, changed conversation and a damaged file beside it.
struct OpenWindow : Window {
    // Key of the root comment, which ExpectKeptOpen looks for after a failed open.
    QString comment;
    OpenWindow() {
        New();
        comment = Add(kRootKey, TypeLetter::Nodule);
        Select(kRootKey);
        // Typing the name into the conversation editor sets the caption and marks the document
        // changed.
        w->Host().Current()->findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("Kept talk"));
        QFile bad(Path(QStringLiteral("bad.cvd")));
        bad.open(QIODevice::WriteOnly);
        // The same unreadable contents used by the damaged-file tests.
        bad.write("xmlText=garbage!!eof=true");
        // Clears the start-up notice and anything from building the document, so tests count only
        // their own messages.
        prompts.messages.clear();
    }
    // The earlier document must survive a failed open untouched: frames, both nodes, the named and
    // marked caption, the changed state and Play.
    void ExpectKeptOpen() {
        EXPECT_TRUE(w->FramesShown());
        EXPECT_EQ(w->Tree().Count(), 2);
        EXPECT_TRUE(w->Tree().Contains(comment));
        EXPECT_EQ(w->Caption(), QStringLiteral("Kept talk* - Halvard Systems - Talvero"));
        EXPECT_TRUE(w->Session().IsModified());
        EXPECT_TRUE(w->ToolButton(QStringLiteral("Play"))->isEnabled());
    }
};
}  // namespace

TEST(MainWindowDocument, ADamagedFileLeavesTheOpenDocumentAndItsCaption) {
    OpenWindow t;
    t.prompts.openNames = {t.Path(QStringLiteral("bad.cvd"))};
    // No declines saving the open document; the open then fails and the window keeps what it had.
    t.prompts.answers = {PromptAnswer::No};  // do not save the open one
    t.w->mnuFileOpen_Click();
    // Two messages: the save question, then the reader's damaged-file message.
    ASSERT_EQ(t.prompts.messages.size(), 2u);
    EXPECT_EQ(t.prompts.messages[0].text, QStringLiteral("Do you want to save the current conversation?"));
    EXPECT_EQ(t.prompts.Last().text,
              QStringLiteral("The file that you are attempting to load has been corrupted and will not load."));
    EXPECT_FALSE(t.w->ErrorOccurred);
    t.ExpectKeptOpen();
}

TEST(MainWindowDocument, TheChangedMarkAndTheSaveQuestionsFollowTheChanges) {
    Window t;
    t.New();
    // An untouched new conversation: no mark, and nothing to ask about.
    EXPECT_EQ(t.w->Caption(), QStringLiteral("<Conversation Title> - Halvard Systems - Talvero"));
    EXPECT_FALSE(t.w->isWindowModified());
    t.prompts.messages.clear();
    // New and Close on the untouched document ask nothing.
    t.w->mnuFileNew_Click();
    t.w->mnuFileClose_Click();
    EXPECT_TRUE(t.prompts.messages.empty());
    EXPECT_FALSE(t.w->FramesShown());

    // An edit marks the caption; saving clears the mark; the saved file opens unmarked.
    t.New();
    t.Add(kRootKey, TypeLetter::Nodule);
    // The added node puts the mark after the title, before the rest of the caption.
    EXPECT_EQ(t.w->Caption(), QStringLiteral("<Conversation Title>* - Halvard Systems - Talvero"));
    t.prompts.saveNames = {t.Path(QStringLiteral("talk.cvd"))};
    t.w->mnuFileSave_Click();
    EXPECT_EQ(t.w->Caption(), QStringLiteral("<Conversation Title> - Halvard Systems - Talvero"));
    t.prompts.messages.clear();
    t.prompts.openNames = {t.Path(QStringLiteral("talk.cvd"))};
    // The saved document is not changed, so opening over it asks nothing, and the opened file is
    // unmarked.
    t.w->mnuFileOpen_Click();
    EXPECT_TRUE(t.prompts.messages.empty());  // nothing to lose: no question
    EXPECT_FALSE(t.w->isWindowModified());
    t.w->show();
    // Closing an unchanged document ends the program without a question.
    t.w->close();
    EXPECT_TRUE(t.prompts.messages.empty());
    EXPECT_FALSE(t.w->isVisible());
}

TEST(MainWindowDocument, ExitAnsweredWithCancelKeepsTheProgramOpen) {
    Window t;
    t.New();
    t.Add(kRootKey, TypeLetter::Nodule);
    t.w->show();
    // Cancel keeps the program open with its two nodes; No on the next close lets it end.
    t.prompts.answers = {PromptAnswer::Cancel};
    t.w->close();
    EXPECT_TRUE(t.w->isVisible());
    EXPECT_EQ(t.prompts.Last().buttons, PromptButtons::YesNoCancel);
    EXPECT_EQ(t.w->Tree().Count(), 2);
    t.prompts.answers = {PromptAnswer::No};
    t.w->close();
    EXPECT_FALSE(t.w->isVisible());
}

TEST(MainWindowDocument, PanelEditsMarkTheDocumentChanged) {
    struct Case {
        const char* edit;
        // Each case makes one edit through a panel, as a user would.
        std::function<void(Window&, const QString&)> run;
    };
    const Case cases[] = {
        {"comment text", [](Window& t, const QString& comment) {
             t.Select(comment);
             t.w->Host().Current()->findChild<QPlainTextEdit*>(QStringLiteral("txtComment"))->setPlainText(QStringLiteral("Hi"));
         }},
        {"comment's Character", [](Window& t, const QString& comment) {
             t.Select(comment);
             auto* list = t.w->Host().Current()->findChild<QComboBox*>(QStringLiteral("cbxCharacter"));
             // setCurrentIndex alone does not emit activated, which Qt emits only for a user's
             // choice, so the signal is raised by hand.
             list->setCurrentIndex(1);
             emit list->activated(1);  // the author's choice
         }},
        {"conversation name", [](Window& t, const QString&) {
             t.Select(kRootKey);
             t.w->Host().Current()->findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("Talk"));
         }},
        {"conversation introduction", [](Window& t, const QString&) {
             t.Select(kRootKey);
             t.w->Host().Current()->findChild<QPlainTextEdit*>(QStringLiteral("txtIntro"))->setPlainText(QStringLiteral("Intro"));
         }},
        {"Character picture", [](Window& t, const QString&) {
             QListWidget* list = t.w->CharacterListWidget();
             list->setCurrentRow(0);
             t.w->Characters().lstCharacters_Click();
             // Row 3 of the picture list is a different picture from the one a new Character
             // starts with.
             t.w->Host().Current()->findChild<QListWidget*>(QStringLiteral("lstImage"))->setCurrentRow(3);
         }},
    };
    for (const Case& c : cases) {
        Window t;
        t.New();
        const QString comment = t.Add(kRootKey, TypeLetter::Nodule);
        t.prompts.saveNames = {t.Path(QStringLiteral("talk.cvd"))};
        // Saving first clears the changed state, so the edit is what sets it again.
        t.w->mnuFileSave_Click();
        // Showing a panel changes nothing.
        t.Select(comment);
        t.Select(kRootKey);
        ASSERT_FALSE(t.w->Session().IsModified()) << c.edit;
        c.run(t, comment);
        EXPECT_TRUE(t.w->Session().IsModified()) << c.edit;
        EXPECT_TRUE(t.w->isWindowModified()) << c.edit;
    }
}

TEST(MainWindowDocument, SaveIsOffWhileNothingIsOpen) {
    Window t;
    // Reads Save, Save As and the toolbar Save together so one comparison covers all three.
    auto saveEntries = [&t] {
        return std::vector<bool>{t.w->MenuAction(QStringLiteral("mnuFileSave"))->isEnabled(),
                                 t.w->MenuAction(QStringLiteral("mnuFileSaveAs"))->isEnabled(),
                                 t.w->ToolButton(QStringLiteral("Save"))->isEnabled()};
    };
    EXPECT_EQ(saveEntries(), std::vector<bool>(3, false));
    t.New();
    EXPECT_EQ(saveEntries(), std::vector<bool>(3, true));
    t.w->mnuFileClose_Click();
    EXPECT_EQ(saveEntries(), std::vector<bool>(3, false));
}

TEST(MainWindowDocument, FileKeysBesideTheMenuKeys) {
    struct Case {
        const char* action;
        const char* keys;
    };
    Window t;
    // The keys are compared as key sequences, so the check does not depend on how the text is
    // written.
    for (const Case& c : {Case{"mnuFileNew", "Ctrl+N"}, Case{"mnuFileOpen", "Ctrl+O"}, Case{"mnuFileSave", "Ctrl+S"},
                          Case{"mnuFileSaveAs", "Ctrl+Shift+S"}})
        EXPECT_EQ(t.w->MenuAction(QLatin1String(c.action))->shortcut(), QKeySequence(QLatin1String(c.keys))) << c.action;
    // Pressed in the window, Ctrl+O opens the Open dialog.
    t.w->show();
    QApplication::setActiveWindow(t.w.get());
    // The window must be shown and active for the key press to reach its shortcut.
    QTest::keyClick(t.w.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_FALSE(t.prompts.fileDialogTitles.empty());
    EXPECT_EQ(t.prompts.fileDialogTitles.back(), QStringLiteral("Open"));
}

TEST(MainWindowDocument, FileDialogsStartAtTheDocument) {
    Window t;
    t.New();
    t.Add(kRootKey, TypeLetter::Nodule);
    t.prompts.saveNames = {t.Path(QStringLiteral("talk.cvd"))};
    t.w->mnuFileSaveAs_Click();
    // The first Save As starts empty, because the document has never been saved and no recent
    // document exists.
    EXPECT_TRUE(t.prompts.fileDialogStarts.back().isEmpty());  // never saved, nothing recent
    t.w->mnuFileSaveAs_Click();
    // Later dialogs start from the saved file's full path for Save As and from its folder with a
    // trailing separator for Open, in native separators.
    EXPECT_EQ(t.prompts.fileDialogStarts.back(), QDir::toNativeSeparators(t.Path(QStringLiteral("talk.cvd"))));
    t.w->mnuFileOpen_Click();
    EXPECT_EQ(t.prompts.fileDialogStarts.back(), QDir::toNativeSeparators(t.dir.path() + QLatin1Char('/')));
    // With nothing open, the Open dialog starts where the latest document lies.
    t.w->mnuFileClose_Click();
    t.w->mnuFileOpen_Click();
    // With nothing open, Open starts in the folder of the latest document, without the trailing
    // separator.
    EXPECT_EQ(t.prompts.fileDialogStarts.back(), QDir::toNativeSeparators(t.dir.path()));
}

TEST(MainWindowDocument, RecentDocumentsOpenThroughTheSaveQuestion) {
    Window t;
    // Six saved documents: the list keeps the latest six, the latest first.
    QStringList saved;
    // Seven saves, each prepended to saved so the newest comes first, the order the recent list
    // keeps.
    for (int i = 1; i <= 7; ++i) {
        t.New();
        t.Add(kRootKey, TypeLetter::Nodule);
        saved.prepend(t.Path(QStringLiteral("talk%1.cvd").arg(i)));
        t.prompts.saveNames = {saved.first()};
        t.w->mnuFileSaveAs_Click();
    }
    // The recent list keeps six, so the oldest save drops off.
    EXPECT_EQ(t.settings->RecentDocuments(), saved.mid(0, 6));
    QMenu* recent = t.w->MenuAction(QStringLiteral("mnuFileRecent"))->menu();
    ASSERT_NE(recent, nullptr);
    // The recent menu is filled when it is about to show, so the signal is raised before its
    // actions are read.
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 6);
    EXPECT_EQ(recent->actions().first()->data().toString(), saved.first());

    // Choosing an entry asks about the changed document first, then opens it.
    t.Add(kRootKey, TypeLetter::Nodule);
    t.prompts.messages.clear();
    t.prompts.answers = {PromptAnswer::No};
    // saved is newest first, so entry 2 is the fifth save: index 0 is talk7, 1 is talk6 and 2 is
    // talk5.
    recent->actions().at(2)->trigger();
    ASSERT_EQ(t.prompts.messages.size(), 1u);
    EXPECT_EQ(t.prompts.Last().text, QStringLiteral("Do you want to save the current conversation?"));
    EXPECT_EQ(t.w->Document().FileName, QStringLiteral("talk5"));
    // The opened document moves to the front of the recent list.
    EXPECT_EQ(t.settings->RecentDocuments().first(), saved.at(2));

    // A document that has gone gives the damaged-file message and leaves the list.
    QFile::remove(saved.at(1));
    t.prompts.messages.clear();
    // The recent menu's open goes through OpenDocumentAt, which is called directly with the
    // removed file.
    t.w->Documents().OpenDocumentAt(saved.at(1));
    ASSERT_EQ(t.prompts.messages.size(), 1u);
    EXPECT_EQ(t.prompts.Last().text,
              QStringLiteral("The file that you are attempting to load has been corrupted and will not load."));
    EXPECT_FALSE(t.settings->RecentDocuments().contains(saved.at(1)));
    EXPECT_EQ(t.w->Document().FileName, QStringLiteral("talk5"));  // still open
    // The list lives in the settings.
    AppSettings again(t.dir.filePath(QStringLiteral("settings.ini")));
    // A new AppSettings reading the same file sees five entries: the six kept, minus the removed
    // one.
    EXPECT_EQ(again.RecentDocuments().size(), 5);
}

TEST(MainWindowCharacters, RemoveAsksBeforeRemovingACharacterInUse) {
    struct Case {
        // Which node is given the Character: "nothing", "comment" or "tip".
        const char* speaks;  // what speaks as the Character
        PromptAnswer answer;
        bool asked;
        bool removed;
    };
    const Case cases[] = {
        {"nothing", PromptAnswer::Cancel, false, true},
        {"comment", PromptAnswer::Cancel, true, false},
        {"comment", PromptAnswer::Ok, true, true},
        {"tip", PromptAnswer::Cancel, true, false},
    };
    for (const Case& c : cases) {
        Window t;
        t.New();
        const QString comment = t.Add(kRootKey, TypeLetter::Nodule);
        const QString tip = t.Add(comment, TypeLetter::Aside);
        QListWidget* list = t.w->CharacterListWidget();
        const int id = list->item(0)->data(Qt::UserRole).toInt();
        // The Character is set directly on the document object, so no edit happens through the
        // window.
        if (QLatin1String(c.speaks) == QLatin1String("comment")) t.w->Document().nodules.Item(GetIDFromKey(comment)).agentID = id;
        if (QLatin1String(c.speaks) == QLatin1String("tip")) t.w->Document().Asides.Item(GetIDFromKey(tip)).agentID = id;
        list->setCurrentRow(0);
        t.w->Characters().lstCharacters_Click();
        t.prompts.messages.clear();
        t.prompts.answers = {c.answer};
        t.w->findChild<QPushButton*>(QStringLiteral("cmdCharactersRemove"))->click();
        EXPECT_EQ(t.prompts.messages.size(), c.asked ? 1u : 0u) << c.speaks;
        if (c.asked) {
            EXPECT_EQ(t.prompts.Last().text, QStringLiteral("Are you sure that you want to remove this Character?"));
            EXPECT_EQ(t.prompts.Last().title, QStringLiteral("Delete Confirmation"));
            EXPECT_EQ(t.prompts.Last().defaultAnswer, PromptAnswer::Cancel);
        }
        // A new document has one Character, so a removal leaves the list empty.
        EXPECT_EQ(list->count(), c.removed ? 0 : 1) << c.speaks;
        EXPECT_EQ(t.w->Document().Agents.Contains(id), !c.removed) << c.speaks;
    }
}

TEST(MainWindowPanels, DisabledNameFieldsShowTheStartOfLongNames) {
    // Without settings the name fields follow the texts and are disabled.
    Window t;  // names follow the texts: the name fields are disabled
    t.New();
    const QString comment = t.Add(kRootKey, TypeLetter::Nodule);
    t.w->show();
    t.Select(comment);
    auto* name = t.w->Host().Current()->findChild<QLineEdit*>(QStringLiteral("txtName"));
    ASSERT_FALSE(name->isEnabled());
    const QString longText = QStringLiteral("A very long comment that starts here and goes on well past the width of the field");
    t.w->Host().Current()->findChild<QPlainTextEdit*>(QStringLiteral("txtComment"))->setPlainText(longText);
    // The name field takes the start of the text, and its cursor stays at position 0 so the start
    // is what shows.
    EXPECT_TRUE(longText.startsWith(name->text()));
    EXPECT_EQ(name->cursorPosition(), 0);
    // Shown afresh, too.
    t.Select(kRootKey);
    t.Select(comment);
    name = t.w->Host().Current()->findChild<QLineEdit*>(QStringLiteral("txtName"));
    EXPECT_EQ(name->cursorPosition(), 0);
}

// ---- The window's look: what it shows of the author's text, and where -------------

namespace {
// A shown window of a useful size with a new conversation.
struct ShownWindow : Window {
    // A shown window of fixed size gives the tree and status bar real widths for the layout tests.
    explicit ShownWindow(const QString& settingsText = QString()) : Window(settingsText) {
        w->resize(1000, 700);
        w->show();
        New();
        prompts.messages.clear();
    }
    // Renames through the ops; any key that is not a comment is treated as a response.
    QString Named(const QString& key, const QString& name) {
        ConversationTree& ops = w->Ops();
        if (GetObjectTypeFromKey(key) == TypeLetter::Nodule) ops.RenameNodule(w->Document().nodules.Item(GetIDFromKey(key)), name);
        else ops.RenameAlternative(w->Document().alternatives.Item(GetIDFromKey(key)), name);
        return key;
    }
    QTreeWidget& Tree() { return *w->ConversationTreeWidget(); }
    // Centre of the node's row in viewport coordinates, where mouse events are sent.
    QPoint At(const QString& key) { return Tree().visualItemRect(w->Tree().Item(key)).center(); }
};
}  // namespace

// A right click selects the node under the pointer and shows its panel before the
// menu opens, so Cut takes what was pointed at; the question names it.
TEST(MainWindowTree, RightClickSelectsThePointedNodeAndItsMenuActsOnIt) {
    ShownWindow t;
    const QString a = t.Add(kRootKey, TypeLetter::Nodule);
    const QString r1 = t.Add(a, TypeLetter::Alternative);
    const QString r2 = t.Add(a, TypeLetter::Alternative);
    const QString pointed = t.Named(t.Add(r1, TypeLetter::Nodule), QStringLiteral("Pointed"));
    // Expanding the whole branch makes the pointed node visible, so its row has a place to click.
    t.w->Tree().ExpandBranch(kRootKey);
    t.Select(r2);
    ASSERT_EQ(t.w->currentEditorName(), QStringLiteral("ctlAltEditor"));

    QWidget* view = t.Tree().viewport();
    // The scripted menu picks Cut, and OK answers the cut question.
    t.prompts.menuChoice = QStringLiteral("mnuEditCut");
    t.prompts.answers = {PromptAnswer::Ok};
    // The press alone selects the pointed node and shows its editor, before the menu appears.
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, t.At(pointed));
    EXPECT_EQ(t.w->Tree().SelectedKey(), pointed);
    EXPECT_EQ(t.w->currentEditorName(), QStringLiteral("ctlNodeEditor"));
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, t.At(pointed));
    QApplication::processEvents();  // the menu opens once the tree is done with the click
    ASSERT_EQ(t.prompts.menus.size(), 1u);
    ASSERT_EQ(t.prompts.messages.size(), 1u);
    EXPECT_EQ(t.prompts.Last().text, QStringLiteral("Are you sure that you want to CUT this Object and ALL of its "
                                                    "Descendants?\n\nCharacter Comment Pointed"));
    EXPECT_FALSE(t.w->Tree().Contains(pointed));
    EXPECT_TRUE(t.w->Tree().Contains(r2));
    // The copy reaches the clipboard once it has been read back.
    for (int i = 0; i < 200 && t.w->Session().CutCheckPending(); ++i) QTest::qWait(5);
    EXPECT_TRUE(t.prompts.clipboard.startsWith(QStringLiteral("CVD2")));
}

// Delete keeps a comment that a shortcut elsewhere refers to, and says where it went.
TEST(MainWindowTree, DeletingAKeptBranchSaysWhereItWent) {
    ShownWindow t;
    const QString a = t.Add(kRootKey, TypeLetter::Nodule);
    const QString r1 = t.Add(a, TypeLetter::Alternative);
    const QString other = t.Named(t.Add(a, TypeLetter::Alternative), QStringLiteral("Other"));
    const QString kept = t.Named(t.Add(r1, TypeLetter::Nodule), QStringLiteral("Kept"));
    // The shortcut under Other to Kept makes Delete keep Kept and move it there.
    t.w->Ops().AddNodeNoduleShort(other, kept, 0, QString(), false, false);
    t.Select(r1);
    t.prompts.answers = {PromptAnswer::Ok};
    t.w->tvConversation_KeyDown(Qt::Key_Delete);
    EXPECT_FALSE(t.w->Tree().Contains(r1));
    // Kept now sits under Other in place of its shortcut, and the status bar names both.
    EXPECT_EQ(t.w->Tree().ParentKey(kept), other);
    EXPECT_EQ(t.w->StatusText(), QStringLiteral("Character Comment Kept was kept and moved under Learner Response "
                                                "Other, where a shortcut to it stood."));
}

// Names in the status bar are plain text; a long text is elided in the middle,
// the whole of it is the tooltip, and the window keeps its width. Close and New
// clear it.
TEST(MainWindowStatusBar, PlainElidedTextWithTheWholeTextAsTooltip) {
    ShownWindow t;
    auto* label = t.w->findChild<QLabel*>(QStringLiteral("sbStatusText"));
    ASSERT_NE(label, nullptr);
    const int width = t.w->width();
    // Markup tags and 400 letters make the text long and check that markup is not rendered.
    const QString text = QStringLiteral("<b>BOLD</b> <font color=red>red</font> ") + QString(400, QLatin1Char('x')) +
                         QStringLiteral(" under Learner Response End");
    t.w->SetStatusText(text);
    QApplication::processEvents();
    EXPECT_EQ(t.w->StatusText(), text);
    // Plain text format shows the tags as written.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("<b>BOLD</b> <font")));
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("Response End")));
    // U+2026 is the ellipsis that takes the place of the middle.
    EXPECT_TRUE(label->text().contains(QChar(0x2026)));
    EXPECT_EQ(t.w->width(), width);
    // Parsed as HTML, the tooltip gives back the whole text, so its markup is escaped rather than
    // rendered.
    QTextDocument tooltip;
    tooltip.setHtml(label->toolTip());
    EXPECT_EQ(tooltip.toPlainText(), text);

    // Far longer than the label has pixels: still both ends, one ellipsis, within the label.
    const QString longText = QStringLiteral("Start ") + QString(50000, QLatin1Char('i')) + QStringLiteral(" End");
    t.w->SetStatusText(longText);
    EXPECT_EQ(t.w->StatusText(), longText);
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("Start i")));
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("i End")));
    EXPECT_EQ(label->text().count(QChar(0x2026)), 1);
    // The elided text fits within the label's contents in pixels.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());

    t.prompts.answers = {PromptAnswer::No};
    t.w->mnuFileClose_Click();
    // Close and New each clear the status text and tooltip.
    EXPECT_TRUE(t.w->StatusText().isEmpty());
    EXPECT_TRUE(label->toolTip().isEmpty());
    t.w->SetStatusText(text);
    t.New();
    EXPECT_TRUE(t.w->StatusText().isEmpty());
}

// Nodes deeper than the tree is wide: the tree scrolls sideways, and showing a
// node brings its own text into view.
TEST(MainWindowTree, ShowingADeepNodeScrollsItIntoViewSideways) {
    ShownWindow t;
    QString first = t.Add(kRootKey, TypeLetter::Nodule), deepest = first;
    // The first comment plus 90 nested comments make a chain 91 deep, wider than the tree.
    for (int i = 0; i < 90; ++i) deepest = t.Add(deepest, TypeLetter::Nodule);
    QScrollBar* sideways = t.Tree().horizontalScrollBar();
    // Going deepest, then first, then deepest again checks scrolling in both directions.
    for (const QString& key : {deepest, first, deepest}) {
        t.w->Context().window.ShowNodeEditor(key);
        const QRect shown = t.Tree().visualItemRect(t.w->Tree().Item(key));
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(t.w->Tree().SelectedKey(), key);
        EXPECT_GE(shown.left(), 0);
        // At least 40 pixels of the node's row start inside the viewport.
        EXPECT_LE(shown.left() + 40, t.Tree().viewport()->width());
    }
    EXPECT_GT(sideways->value(), 0);
    EXPECT_GT(sideways->maximum(), 0);
}

// The frames share the room through splitters whose sizes the settings keep.
TEST(MainWindowFrames, SplittersResizeTheFramesAndKeepTheirSizes) {
    ShownWindow t;
    auto* split = t.w->findChild<QSplitter*>(QStringLiteral("splitTreePanel"));
    ASSERT_NE(split, nullptr);
    ASSERT_NE(t.w->findChild<QSplitter*>(QStringLiteral("splitPaletteCharacters")), nullptr);
    ASSERT_NE(t.w->findChild<QSplitter*>(QStringLiteral("splitTopTree")), nullptr);
    // Size of the second part of the split, the panel beside the tree.
    const int panelBefore = split->sizes().at(1);
    QSplitterHandle* handle = split->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    // Dragging the handle 150 pixels left widens the panel by more than 100 pixels.
    QTest::mouseMove(handle, grip - QPoint(150, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip - QPoint(150, 0));
    const QList<int> moved = split->sizes();
    EXPECT_GT(moved.at(1), panelBefore + 100);
    // The sizes are stored as two numbers separated by a space, as soon as the drag ends.
    EXPECT_EQ(t.Setting(QStringLiteral("Settings"), QStringLiteral("splitTreePanelSizes")),
              QStringLiteral("%1 %2").arg(moved.at(0)).arg(moved.at(1)));

    // The next start shows the frames as they were left.
    ShownWindow next(QStringLiteral("[Settings]\nsplitTreePanelSizes=%1 %2\n").arg(moved.at(0)).arg(moved.at(1)));
    EXPECT_EQ(next.w->findChild<QSplitter*>(QStringLiteral("splitTreePanel"))->sizes(), moved);
}

TEST(MainWindowDocument, ADocumentWithoutANameOpensUnderTheProgramsCaption) {
    Window t;
    t.New();
    // With the conversation name cleared, the saved document has no name for the caption.
    t.w->Document().ConversationName.clear();
    t.prompts.saveNames = {t.Path(QStringLiteral("Unnamed.cvd"))};
    t.w->mnuFileSaveAs_Click();
    Window other;
    other.prompts.openNames = {t.Path(QStringLiteral("Unnamed.cvd"))};
    other.w->mnuFileOpen_Click();
    ASSERT_TRUE(other.w->FramesShown());
    // Such a document opens under the program's plain caption with no title in front.
    EXPECT_EQ(other.w->Caption(), QStringLiteral("Halvard Systems - Talvero"));
}

// ---- Opening a document given on the command line ---------------------------------

TEST(MainWindowStartUp, TheDocumentArgumentIsTheFirstThatIsNotAnOption) {
    struct Case {
        QStringList arguments;
        QString document;
    };
    const QString cwd = QStringLiteral("/home/dana/talks");
    // The cases show that options are skipped, relative names are resolved against the working
    // folder with ".." collapsed, arguments after the first document are ignored, and file URLs
    // are decoded, %26 becoming "&".
    for (const Case& c : {Case{{QStringLiteral("talvero")}, QString()},
                          Case{{QStringLiteral("talvero"), QStringLiteral("Sales.cvd")}, QStringLiteral("/home/dana/talks/Sales.cvd")},
                          Case{{QStringLiteral("talvero"), QStringLiteral("-x"), QStringLiteral("../a b.cvd")},
                               QStringLiteral("/home/dana/a b.cvd")},
                          Case{{QStringLiteral("talvero"), QStringLiteral("/tmp/x.cvd"), QStringLiteral("y.cvd")}, QStringLiteral("/tmp/x.cvd")},
                          Case{{QStringLiteral("talvero"), QStringLiteral("file:///tmp/Q%26A.cvd")}, QStringLiteral("/tmp/Q&A.cvd")}}) {
        EXPECT_EQ(DocumentArgument(c.arguments, cwd), c.document) << c.arguments.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(MainWindowStartUp, ADocumentGivenAtStartUpOpensInsteadOfTheIntro) {
    Window saved;
    saved.New();
    saved.Add(kRootKey, TypeLetter::Nodule);
    saved.prompts.saveNames = {saved.Path(QStringLiteral("Given"))};
    saved.w->mnuFileSaveAs_Click();
    ASSERT_TRUE(QFile::exists(saved.Path(QStringLiteral("Given.cvd"))));

    Window t;
    // A given document opens instead of the intro, and the window is usable at once.
    t.w->ShowAtStartUp(saved.Path(QStringLiteral("Given.cvd")));
    EXPECT_FALSE(t.w->Intro()->isVisible());
    EXPECT_TRUE(t.w->isEnabled());
    EXPECT_TRUE(t.w->FramesShown());
    EXPECT_EQ(t.w->Tree().Count(), 2);
    EXPECT_EQ(t.w->Document().FileName, QStringLiteral("Given"));

    // A damaged or missing file: the damaged-file message over an empty window.
    for (const QString& name : {QStringLiteral("missing.cvd"), QStringLiteral("notes.txt")}) {
        Window other;
        // Clearing the notice leaves only the message from the start-up open to count.
        other.prompts.messages.clear();  // the notice about the template folder
        other.w->ShowAtStartUp(other.Path(name));
        ASSERT_EQ(other.prompts.messages.size(), 1u);
        EXPECT_EQ(other.prompts.Last().text,
                  QStringLiteral("The file that you are attempting to load has been corrupted and will not load."));
        EXPECT_FALSE(other.w->FramesShown());
        EXPECT_FALSE(other.w->Intro()->isVisible());
    }
}
