/*
 * Tests of the warnings log and the search window that a main window owns, run against a main
 * window built in a temporary folder whose user prompts go through ScriptedPrompts: each message
 * shown is recorded in prompts.messages, and each answer is taken from lists set beforehand.
 * CheckWindow builds one conversation in which each warning list gets entries, then selects the
 * conversation node. The tests reach the two windows through frmMain, click their buttons or call
 * their handlers directly (double-clicks, timer ticks, activation), and then read labels, list
 * rows, tree selection, the shown editor and the recorded prompts. Each test builds its own
 * CheckWindow, so nothing carries over between tests.
 */
#include "ScriptedPrompts.h"

#include "core/model/Keys.h"
#include "core/session/DocumentSession.h"
#include "ui/app/AppSettings.h"
#include "ui/app/frmMain.h"
#include "ui/check/frmLog.h"
#include "ui/editing/ObjectListModel.h"
#include "ui/editing/TreeWidgetAdapter.h"
#include "ui/editors/EditorHost.h"
#include "ui/search/frmSearch.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace talvero;
using talvero::test::ScriptedPrompts;

namespace {

// Key of the conversation node that mnuFileNew_Click creates; the first comment is added under it,
// and the tests select it to reset the tree before each check.
const QString kRootKey = QStringLiteral("CC00000000");

// A window with a conversation that gives warnings in every list: the root
// comment "Hello" without text or Character, its response "Hi Dana" that leads
// nowhere, and its tip "Smile" without a Character.
struct CheckWindow {
    // Members are built in declaration order and destroyed in reverse: the folder exists before
    // the settings file is made in it, settings exists before frmMain is given *settings, and w is
    // destroyed first.
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<frmMain> w;
    QString hello, hiDana, tip;

    CheckWindow() {
        // The settings file lives in the temporary folder, so no test reads or changes another
        // test's settings.
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        // The program folder passed in ends in a slash and holds no template folder, which is why
        // the start-up notice cleared at the end of this constructor is shown.
        w = std::make_unique<frmMain>(prompts, *settings, dir.path() + QLatin1Char('/'));
        w->show();
        // A new document must be open before the tree operations below can add nodes to it.
        w->mnuFileNew_Click();
        ConversationDocument& doc = w->Document();
        ConversationTree& ops = w->Ops();
        // The name is set straight on the document object rather than through a rename, and the
        // text and Character are left empty, so the log lists two comment warnings for it.
        hello = ops.AddNodeNodule(kRootKey, BuildPaletteKey(TypeLetter::Nodule), 0, QString(), false);
        Nodule& n = doc.nodules.Item(GetIDFromKey(hello));
        n.txtName = QStringLiteral("Hello");
        // This response has text but no comment after it, which gives the one response warning.
        hiDana = ops.AddNodeAlternative(hello, BuildPaletteKey(TypeLetter::Alternative), 0, QString());
        Alternative& a = doc.alternatives.Item(GetIDFromKey(hiDana));
        a.txtName = QStringLiteral("Hi Dana");
        // The CR LF here is what the search test matches with a plain line break typed into the
        // text box.
        a.txtText = QStringLiteral("Hi\r\nDana");
        // This tip has text but no Character, which gives the one tip warning until a test assigns
        // one.
        tip = ops.AddNodeAside(hello, BuildPaletteKey(TypeLetter::Aside), 0, QString());
        aside& s = doc.Asides.Item(GetIDFromKey(tip));
        s.txtName = QStringLiteral("Smile");
        s.txtText = QStringLiteral("Smile.");
        // Selecting the conversation node and raising a left mouse-up shows the conversation
        // editor, which the removed-object test expects to still be showing.
        w->Tree().SetSelectedKey(kRootKey);
        w->tvConversation_MouseUp(Qt::LeftButton);
        prompts.messages.clear();  // the start-up notice about the template folder
    }
    // The log and search windows exist from the time the main window is built; these accessors
    // only reach them and do not show them.
    frmLog& Log() { return *w->Log(); }
    frmSearch& Search() { return *w->Search(); }
};

// Reads the display text of column 0 for each row, in row order, so whole lists can be compared in
// one expectation.
QStringList Texts(QListView* list) {
    QStringList texts;
    for (int row = 0; row < list->model()->rowCount(); ++row) texts << list->model()->index(row, 0).data().toString();
    return texts;
}

// Sets the current row and then calls the handler, in place of sending mouse events; the handler
// works from the current index, as clearing it further down shows.
void DoubleClick(QListView* list, int row, void (frmLog::*handler)(), frmLog& log) {
    list->setCurrentIndex(list->model()->index(row, 0));
    (log.*handler)();
}

}  // namespace

TEST(WarningsLog, ViewLogShowsTheListsAndCaptionsBesideTheWindow) {
    CheckWindow t;
    frmLog& log = t.Log();
    EXPECT_FALSE(log.isVisible());  // made when the window loads, shown on demand
    t.w->MenuAction(QStringLiteral("mnuViewLog"))->trigger();
    EXPECT_TRUE(log.isVisible());
    EXPECT_FALSE(log.isModal());
    EXPECT_TRUE(t.prompts.messages.empty());
    EXPECT_EQ(log.windowTitle(), QStringLiteral("Warnings Log"));
    // The count in each caption is the number of rows in its list: the comment has two warnings,
    // missing text and missing Character.
    EXPECT_EQ(log.lblCommentWarnings->text(), QStringLiteral("2 Character Comment Warnings"));
    EXPECT_EQ(log.lblResponseWarnings->text(), QStringLiteral("1 Learner Response Warnings"));
    EXPECT_EQ(log.lblTipWarnings->text(), QStringLiteral("1 Coaching Tip Warnings"));
    EXPECT_EQ(Texts(log.lstCommentWarnings),
              QStringList({QStringLiteral("Hello...Missing Text"), QStringLiteral("Hello...Missing Assigned Character")}));
    EXPECT_EQ(Texts(log.lstResponseWarnings), QStringList{QStringLiteral("Hi Dana...Missing Next Character Comment")});
    EXPECT_EQ(Texts(log.lstTipWarnings), QStringList{QStringLiteral("Smile...Missing Assigned Character")});
    // Warning rows are drawn in red; only the first row of the tip list is checked.
    EXPECT_EQ(log.lstTipWarnings->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

    // "Update Warnings" refills the lists from the document as it is now.
    t.w->Document().Asides.Item(GetIDFromKey(t.tip)).agentID = t.w->Document().Agents.begin()->objectID;
    // A new document has one Character, so the first entry in Agents is a valid id to give the
    // tip, which clears its only warning.
    log.cmdCheckConversation->click();
    EXPECT_EQ(log.lblTipWarnings->text(), QStringLiteral("0 Coaching Tip Warnings"));
    EXPECT_EQ(log.lstTipWarnings->model()->rowCount(), 0);
    // "Finish Publish" on a never-saved conversation whose Save dialog is cancelled.
    log.cmdPublish->click();
    ASSERT_FALSE(t.prompts.messages.empty());
    EXPECT_EQ(t.prompts.Last().text, QStringLiteral("You must save your conversation before you can publish!"));
    // The refusal is an ordinary message, not the error report that sets ErrorOccurred.
    EXPECT_FALSE(t.w->ErrorOccurred);
}

TEST(WarningsLog, DoubleClickSelectsTheNodeAndShowsItsEditor) {
    // Each case pairs a list, reached through a member pointer, with its double-click handler, the
    // key it should select and the editor it should show.
    struct Case {
        QListView* frmLog::*list;
        void (frmLog::*handler)();
        QString key;
        QString editor;
    };
    CheckWindow t;
    const Case cases[] = {
        {&frmLog::lstCommentWarnings, &frmLog::lstCommentWarnings_DblClick, t.hello, EditorName::Node},
        {&frmLog::lstResponseWarnings, &frmLog::lstResponseWarnings_DblClick, t.hiDana, EditorName::Alt},
        {&frmLog::lstTipWarnings, &frmLog::lstTipWarnings_DblClick, t.tip, EditorName::Aside},
    };
    t.w->mnuViewLog_Click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        // Selection and drop highlight are reset to the conversation node before each
        // double-click, so the checks below show what the handler changed.
        t.w->Tree().SetSelectedKey(kRootKey);
        t.w->Tree().SetDropHighlightKey(kRootKey);
        DoubleClick(t.Log().*c.list, 0, c.handler, t.Log());
        EXPECT_EQ(t.w->Tree().SelectedKey(), c.key);
        EXPECT_EQ(t.w->Tree().DropHighlightKey(), QString());
        EXPECT_EQ(t.w->currentEditorName(), c.editor);
        // The log stays open after a double-click, next to the editor it brought up.
        EXPECT_TRUE(t.Log().isVisible());
    }
    EXPECT_TRUE(t.prompts.messages.empty());
}

// An entry whose object was removed after the last refresh leads nowhere; it
// is no failure that would end the program.
TEST(WarningsLog, DoubleClickOnARemovedObjectDoesNothing) {
    CheckWindow t;
    t.w->mnuViewLog_Click();
    // The log is not refreshed here, so its response list still holds an entry for the removed
    // object.
    t.w->Session().RemoveObject(t.hiDana);
    // Reselecting the conversation node shows its editor, so the checks below can tell whether the
    // stale entry moved anything.
    t.w->Tree().SetSelectedKey(kRootKey);
    t.w->tvConversation_MouseUp(Qt::LeftButton);
    DoubleClick(t.Log().lstResponseWarnings, 0, &frmLog::lstResponseWarnings_DblClick, t.Log());
    EXPECT_EQ(t.w->Tree().SelectedKey(), kRootKey);
    // The conversation editor is still shown, so the stale entry brought up no editor.
    EXPECT_EQ(t.w->currentEditorName(), EditorName::Convers);
    EXPECT_TRUE(t.prompts.messages.empty());
    EXPECT_FALSE(t.w->ErrorOccurred);
    // Nothing selected: nothing either.
    t.Log().lstCommentWarnings->setCurrentIndex(QModelIndex());
    t.Log().lstCommentWarnings_DblClick();
    EXPECT_EQ(t.w->Tree().SelectedKey(), kRootKey);
    EXPECT_TRUE(t.prompts.messages.empty());
}

// The log refreshes itself on a timer only while it is open and another window is active.
TEST(WarningsLog, TimerRunsOnlyWhileTheLogIsOpenAndNotActive) {
    CheckWindow t;
    frmLog& log = t.Log();
    EXPECT_FALSE(log.tmr->isActive());  // off when the log loads
    // QTimer intervals are in milliseconds, so the log refreshes every ten seconds.
    EXPECT_EQ(log.tmr->interval(), 10000);
    t.w->mnuViewLog_Click();
    // Activating the log stops the timer, and deactivating it starts the timer again; the pairs
    // below check both directions twice.
    log.Form_Activate();
    EXPECT_FALSE(log.tmr->isActive());
    log.Form_Deactivate();
    EXPECT_TRUE(log.tmr->isActive());
    log.Form_Activate();
    EXPECT_FALSE(log.tmr->isActive());
    log.Form_Deactivate();
    // Each tick refreshes the lists from the document.
    t.w->Document().alternatives.Item(GetIDFromKey(t.hiDana)).txtText.clear();
    // The tick handler is called directly instead of waiting the full interval.
    log.tmr_Timer();
    EXPECT_EQ(log.lblResponseWarnings->text(), QStringLiteral("2 Learner Response Warnings"));
    // A closed log is not refreshed, whatever window is active.
    log.close();
    EXPECT_FALSE(log.tmr->isActive());
    // Deactivating a closed log must not restart the timer.
    log.Form_Deactivate();
    EXPECT_FALSE(log.tmr->isActive());
}

namespace {

// The box gets focus before its text is set, the way a typing user would give it.
void Type(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->setText(text);
}

}  // namespace

TEST(SearchWindow, SearchNowIsEnabledByTheFirstChangeOfEitherBox) {
    // Each round builds a fresh window, because once a change enables Search Now it stays enabled
    // and would spoil the second round.
    for (const bool nameBox : {true, false}) {
        SCOPED_TRACE(nameBox ? "name box" : "text box");
        CheckWindow t;
        // The toolbar's Search button opens the search window without a document-level question,
        // and the window is not modal.
        t.w->ToolButton(QStringLiteral("Search"))->trigger();
        frmSearch& s = t.Search();
        ASSERT_TRUE(s.isVisible());
        EXPECT_FALSE(s.isModal());
        EXPECT_EQ(s.windowTitle(), QStringLiteral("Search Results"));
        EXPECT_FALSE(s.cmdSearch->isEnabled());
        // The name box is a QLineEdit and the text box a QPlainTextEdit, so each is filled in its
        // own way.
        if (nameBox) Type(s.txtNameSearch, QStringLiteral("x"));
        else s.txtTextSearch->setPlainText(QStringLiteral("x"));
        EXPECT_TRUE(s.cmdSearch->isEnabled());
        s.txtNameSearch->clear();
        s.txtTextSearch->clear();
        EXPECT_TRUE(s.cmdSearch->isEnabled());  // never disabled again while open
    }
}

TEST(SearchWindow, ScopeIsKeptAfterReopeningAndTheRestIsNot) {
    CheckWindow t;
    t.w->MenuAction(QStringLiteral("mnuFileSearch"))->trigger();
    frmSearch& s = t.Search();
    // isVisibleTo checks against the form itself, so the result holds whether or not the form is
    // shown on screen.
    EXPECT_FALSE(s.fraAdvancedSearch->isVisibleTo(&s));
    EXPECT_EQ(s.cmdShowHideAdvanced->text(), QStringLiteral("Show Advanced >>"));
    EXPECT_TRUE(s.optAllObjects->isChecked());
    // While All Objects is chosen, the per-type boxes are disabled.
    EXPECT_FALSE(s.chkLearnerResponses->isEnabled());

    s.cmdShowHideAdvanced->click();
    EXPECT_TRUE(s.fraAdvancedSearch->isVisibleTo(&s));
    EXPECT_EQ(s.cmdShowHideAdvanced->text(), QStringLiteral("<< Hide Advanced"));
    // Choosing Selected Objects enables the per-type boxes, and ticking only Learner Responses
    // limits the search to responses.
    s.optSelectedObjects->click();
    EXPECT_TRUE(s.chkLearnerResponses->isEnabled());
    s.chkLearnerResponses->click();
    Type(s.txtNameSearch, QStringLiteral("H"));
    s.cmdSearch->click();
    // Only the ticked type: the response, not the comment named Hello.
    EXPECT_EQ(Texts(s.lstSearchResults), QStringList{QStringLiteral("Hi Dana")});

    // Closing and reopening keeps the advanced frame and the scope choices but clears the name
    // box, disables Search Now, hides the results list and empties the results.
    s.close();
    t.w->mnuFileSearch_Click();
    EXPECT_TRUE(s.isVisible());
    EXPECT_TRUE(s.fraAdvancedSearch->isVisibleTo(&s));
    EXPECT_EQ(s.cmdShowHideAdvanced->text(), QStringLiteral("<< Hide Advanced"));
    EXPECT_TRUE(s.optSelectedObjects->isChecked());
    EXPECT_TRUE(s.chkLearnerResponses->isChecked());
    EXPECT_TRUE(s.chkLearnerResponses->isEnabled());
    EXPECT_FALSE(s.chkCharComments->isChecked());
    EXPECT_EQ(s.txtNameSearch->text(), QString());
    EXPECT_FALSE(s.cmdSearch->isEnabled());
    EXPECT_FALSE(s.lstSearchResults->isVisibleTo(&s));
    EXPECT_TRUE(s.lblSearchResults->isVisibleTo(&s));
    EXPECT_EQ(s.Results().Entries().size(), 0);

    // "All Objects" searches every type again, the flags kept but disabled.
    s.optAllObjects->click();
    EXPECT_TRUE(s.Scope().allObjects);
    EXPECT_TRUE(s.Scope().learnerResponses);
    EXPECT_FALSE(s.chkLearnerResponses->isEnabled());
}

TEST(SearchWindow, ResultsThenNoResultsFound) {
    CheckWindow t;
    t.w->mnuFileSearch_Click();
    frmSearch& s = t.Search();
    // With no search run yet, the label takes the place of the empty results list.
    EXPECT_TRUE(s.lblSearchResults->isVisibleTo(&s));
    EXPECT_EQ(s.lblSearchResults->text(), QStringLiteral("No Results Found"));

    // The box's line break finds the document's CR LF.
    s.txtTextSearch->setPlainText(QStringLiteral("Hi\nDana"));
    s.cmdSearch->click();
    // A result shows the list and hides the label, and the two swap back when nothing is found.
    EXPECT_EQ(Texts(s.lstSearchResults), QStringList{QStringLiteral("Hi Dana")});
    EXPECT_TRUE(s.lstSearchResults->isVisibleTo(&s));
    EXPECT_FALSE(s.lblSearchResults->isVisibleTo(&s));

    // Lowercase "hi" finds nothing although the response text begins with "Hi", so the search is
    // case-sensitive.
    s.txtTextSearch->setPlainText(QStringLiteral("hi"));  // case counts
    s.cmdSearch->click();
    EXPECT_FALSE(s.lstSearchResults->isVisibleTo(&s));
    EXPECT_TRUE(s.lblSearchResults->isVisibleTo(&s));
    EXPECT_EQ(s.lstSearchResults->model()->rowCount(), 0);
}

TEST(SearchWindow, DoubleClickLeadsToTheObjectOrNowhereOnceItIsGone) {
    CheckWindow t;
    // "Hello " plus 80 letters makes an 86-character name, long enough that the list may not show
    // all of it, which is why the tooltip check below matters.
    const QString longName = QStringLiteral("Hello ") + QString(80, QLatin1Char('o'));
    t.w->Document().nodules.Item(GetIDFromKey(t.hello)).txtName = longName;
    t.w->mnuFileSearch_Click();
    frmSearch& s = t.Search();
    Type(s.txtNameSearch, QStringLiteral("H"));
    s.cmdSearch->click();
    // Both names contain "H": the comment comes first, then the response.
    ASSERT_EQ(Texts(s.lstSearchResults), QStringList({longName, QStringLiteral("Hi Dana")}));
    // The pointer over an entry shows its full name.
    EXPECT_EQ(s.lstSearchResults->model()->index(0, 0).data(Qt::ToolTipRole).toString(), longName);
    // Search results are drawn in blue, unlike the red warning rows of the log.
    EXPECT_EQ(s.lstSearchResults->model()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));

    // Row 1 is the response, so the double-click should select it and show the response editor.
    s.lstSearchResults->setCurrentIndex(s.lstSearchResults->model()->index(1, 0));
    s.lstSearchResults_DblClick();
    EXPECT_EQ(t.w->Tree().SelectedKey(), t.hiDana);
    EXPECT_EQ(t.w->currentEditorName(), EditorName::Alt);

    // With the response removed, the same result row leads nowhere and the selection stays on the
    // comment chosen just before.
    t.w->Session().RemoveObject(t.hiDana);
    t.w->Tree().SetSelectedKey(t.hello);
    s.lstSearchResults_DblClick();
    EXPECT_EQ(t.w->Tree().SelectedKey(), t.hello);
    EXPECT_TRUE(t.prompts.messages.empty());
    EXPECT_FALSE(t.w->ErrorOccurred);
}

// By hand: pictures of both windows beside the main window, in /tmp.
TEST(WarningsLog, DISABLED_SaveLogAndSearchPictures) {
    CheckWindow t;
    t.w->resize(1100, 720);
    t.w->mnuViewLog_Click();
    t.w->mnuFileSearch_Click();
    frmSearch& s = t.Search();
    s.cmdShowHideAdvanced->click();
    Type(s.txtNameSearch, QStringLiteral("H"));
    s.cmdSearch->click();
    // Pending events are processed so that layout and painting have finished before the windows
    // are grabbed.
    QApplication::processEvents();
    t.Log().grab().save(QStringLiteral("/tmp/log-window.png"));
    s.grab().save(QStringLiteral("/tmp/search-window.png"));
    // A second search that finds nothing captures the window with its "No Results Found" label
    // instead of the list.
    s.txtNameSearch->setText(QStringLiteral("nothing"));
    s.cmdSearch->click();
    QApplication::processEvents();
    s.grab().save(QStringLiteral("/tmp/search-window-none.png"));
}
