/*
 * Exercises the non-modal wizard window that the main window opens, driving it as a scripted user
 * would. WizardWindow builds the main window over a temporary folder and ScriptedPrompts and opens
 * the wizard. Its Complete fills whatever page is in view from a Plan, and RunThrough repeats
 * check, complete and Next until Finish is enabled, recording each step number. The tests compare
 * those step sequences, walk Back and forward, read the collected Answers, and check what Finish,
 * Cancel or Escape does to the document, the Character list and the prompts shown.
 */
#include "ScriptedPrompts.h"

#include "core/model/Keys.h"
#include "core/session/DocumentSession.h"
#include "ui/app/AppSettings.h"
#include "ui/app/frmIntro.h"
#include "ui/app/frmMain.h"
#include "ui/editing/TreeWidgetAdapter.h"
#include "ui/wizard/frmWizard.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace talvero;
using talvero::test::ScriptedPrompts;

namespace {

const QString kRootKey = QStringLiteral("CC00000000");
// Option indexes of the two wizard kinds, used with optConversationType and Plan::kind.
constexpr int kQuiz = int(WizardKind::QuizInteraction);
constexpr int kConversation = int(WizardKind::SimulatedConversation);

// A main window over a scripted user, with its wizard shown.
struct WizardWindow {
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<frmMain> w;
    // Set from the main window's Wizard accessor; the tests expect the same wizard object to come
    // back on every opening.
    frmWizard* z = nullptr;

    explicit WizardWindow(const QString& programFolder = QString()) {
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        w = std::make_unique<frmMain>(prompts, *settings,
                                      programFolder.isEmpty() ? dir.path() + QLatin1Char('/') : programFolder);
        // Cleared so that later checks for an empty message list see only messages raised after
        // construction.
        prompts.messages.clear();  // the start-up notice about the template folder
        w->show();
        z = w->Wizard();
        // Opens the wizard at once, so every test starts on the welcome page at step 0.
        w->mnuFileWizard_Click();
    }

    static void Choose(QComboBox* list, int index) {
        list->setCurrentIndex(index);
        // Setting the index alone does not emit activated, so the signal is emitted by hand, as a
        // user's choice in the list would emit it.
        emit list->activated(index);
    }
    void Next() { z->cmdNav[frmWizard::Next]->click(); }
    void Back() { z->cmdNav[frmWizard::Back]->click(); }
    bool NextOn() const { return z->cmdNav[frmWizard::Next]->isEnabled(); }
    // Headings are indexed by step number, so this reads the heading of the page in view.
    QString Heading() const { return z->lblHeading[z->CurrentStep()]->text(); }
    // The text box of the repeated page in view.
    QPlainTextEdit* Box() const {
        // Steps 6, 7 and 11 are the pages shown once per response or feedback; every other step
        // has no such box and yields null.
        switch (z->CurrentStep()) {
        case 6: return z->txtResponse[frmWizard::Quiz];
        case 7: return z->txtFeedback;
        case 11: return z->txtResponse[frmWizard::Conversation];
        default: return nullptr;
        }
    }

    // Completes the page in view with the given counts and texts named after
    // their page and place, as an author would.
    struct Plan {
        // Counts are one-based, and Complete subtracts one to get a list index, so characters 2
        // chooses index 1.
        int kind = kQuiz;
        int characters = 1;
        int questions = 1;
        int responses = 2;
    };
    void Complete(const Plan& plan) {
        const int step = z->CurrentStep();
        switch (step) {
        // Step 2 chooses index 1 of the introduction list, which the introduction test uses as no,
        // so no text is needed there.
        case 0: z->optConversationType[plan.kind]->click(); break;
        case 1: Choose(z->cbxNumChars, plan.characters - 1); break;
        case 2: Choose(z->cbxIntroduction, 1); break;
        case 3: Choose(z->cbxNumQuestions, plan.questions - 1); break;
        case 4: z->txtQuestion->setPlainText(QStringLiteral("Question?")); break;
        case 5: Choose(z->cbxNumResponses[frmWizard::Quiz], plan.responses - 1); break;
        case 9: z->txtComment->setPlainText(QStringLiteral("Hello.")); break;
        case 10: Choose(z->cbxNumResponses[frmWizard::Conversation], plan.responses - 1); break;
        default:
            // A repeated page gets its step and heading as text, for example "6 First Response
            // Text", so no two boxes hold the same text.
            if (Box()) Box()->setPlainText(QStringLiteral("%1 %2").arg(step).arg(Heading()));
            break;
        }
    }
    // Walks forward through every page, completing each, up to a finished page.
    std::vector<int> RunThrough(const Plan& plan) {
        std::vector<int> steps;
        // The guard stops the walk after 40 pages, so a wizard that never enables Finish ends the
        // loop instead of hanging.
        for (int guard = 0; guard < 40; ++guard) {
            steps.push_back(z->CurrentStep());
            // The finished page is recorded before the break, so the last entry is the step on
            // which Finish became enabled.
            if (z->cmdNav[frmWizard::Finish]->isEnabled()) break;
            // Each page must keep Next disabled until Complete gives it input, and must enable it
            // afterwards.
            EXPECT_FALSE(NextOn()) << "step " << z->CurrentStep() << " before its input";
            Complete(plan);
            EXPECT_TRUE(NextOn()) << "step " << z->CurrentStep() << " after its input";
            Next();
        }
        return steps;
    }
    void Finish() { z->cmdNav[frmWizard::Finish]->click(); }
};

}  // namespace

TEST(Wizard, ShownNotBlockingFromTheMenuTheToolbarAndTheIntro) {
    WizardWindow t;
    frmWizard* shown = t.z;
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(shown->isModal());
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Conversation Wizard"));
    // The title bar offers no close button.
    EXPECT_FALSE(shown->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(t.w->isEnabled());
    EXPECT_EQ(shown->CurrentStep(), 0);
    EXPECT_EQ(t.Heading(), QStringLiteral("Welcome to the Conversation Wizard!"));
    EXPECT_FALSE(t.z->cmdNav[frmWizard::Back]->isEnabled());
    EXPECT_FALSE(t.NextOn());
    EXPECT_FALSE(t.z->cmdNav[frmWizard::Finish]->isEnabled());
    EXPECT_TRUE(t.z->cmdNav[frmWizard::Help]->isHidden());
    // The Next label of step 0 stays hidden until the page has an answer, and then appears along
    // with Next.
    EXPECT_FALSE(t.z->lblNext[0]->isVisibleTo(t.z));
    // The labels beside the options are no buttons.
    QTest::mouseClick(t.z->lblQuiz, Qt::LeftButton);
    EXPECT_FALSE(t.z->optConversationType[kQuiz]->isChecked());
    EXPECT_FALSE(t.NextOn());
    t.z->optConversationType[kQuiz]->click();
    EXPECT_TRUE(t.NextOn());
    EXPECT_TRUE(t.z->lblNext[0]->isVisibleTo(t.z));

    // The main window stays usable; the toolbar and the intro show the same window.
    t.w->mnuFileNew_Click();
    EXPECT_TRUE(t.z->isVisible());
    t.z->cmdNav[frmWizard::Cancel]->click();
    EXPECT_FALSE(t.z->isVisible());
    t.w->ToolButton(QStringLiteral("Wizard"))->trigger();
    EXPECT_TRUE(t.z->isVisible());
    t.z->cmdNav[frmWizard::Cancel]->click();
    t.w->ShowAtStartUp();
    // Option 0 of the intro form, confirmed with OK, is expected to open the wizard again.
    t.w->Intro()->optType[0]->setChecked(true);
    t.w->Intro()->OKButton->click();
    EXPECT_TRUE(t.z->isVisible());
    // All three ways of opening must show the same frmWizard object.
    EXPECT_EQ(t.w->Wizard(), shown);
}

TEST(Wizard, PageSequencesForwardAndBackForBothKinds) {
    struct Case {
        WizardWindow::Plan plan;
        std::vector<int> steps;
        std::vector<QString> headings;  // of the repeated pages, in order
    };
    // The quiz plan of 2 Characters, 3 questions and 2 responses visits steps 6 and 7 twice each;
    // the conversation plan with 3 responses skips steps 3 to 8 and repeats step 11 three times.
    const Case cases[] = {
        {{kQuiz, 2, 3, 2},
         {0, 1, 2, 3, 4, 5, 6, 6, 7, 7, 8},
         {"First Response Text", "Second Response Text", "First Character Feedback Text",
          "Second Character Feedback Text"}},
        {{kQuiz, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {"First Response Text", "First Character Feedback Text"}},
        {{kConversation, 4, 1, 3},
         {0, 1, 2, 9, 10, 11, 11, 11, 12},
         {"First Response Text", "Second Response Text", "Third Response Text"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps.size());
        WizardWindow t;
        std::vector<QString> headings;
        std::vector<int> steps;
        for (int guard = 0; guard < 40; ++guard) {
            steps.push_back(t.z->CurrentStep());
            // Headings are collected only on pages that have a repeated box, before Complete
            // changes the page.
            if (t.Box()) headings.push_back(t.Heading());
            if (t.z->cmdNav[frmWizard::Finish]->isEnabled()) break;
            EXPECT_FALSE(t.NextOn()) << "step " << t.z->CurrentStep();
            t.Complete(c.plan);
            EXPECT_TRUE(t.NextOn()) << "step " << t.z->CurrentStep();
            t.Next();
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(headings, c.headings);
        // The expected Position is one less than the pages visited, plus 6 for the Conversation
        // kind, the count of step numbers 3 to 8 that its sequence skips.
        EXPECT_EQ(t.z->Position(), int(c.steps.size()) - 1 + (c.plan.kind == kConversation ? 6 : 0));
        EXPECT_FALSE(t.NextOn());

        // Back retraces the pages with Next enabled on each, and Finish only on the last.
        std::vector<int> back{t.z->CurrentStep()};
        while (t.z->cmdNav[frmWizard::Back]->isEnabled()) {
            t.Back();
            back.push_back(t.z->CurrentStep());
            EXPECT_TRUE(t.NextOn());
            EXPECT_FALSE(t.z->cmdNav[frmWizard::Finish]->isEnabled());
        }
        // Back must visit exactly the forward pages in reverse order and end at Position 0.
        EXPECT_EQ(back, std::vector<int>(c.steps.rbegin(), c.steps.rend()));
        EXPECT_EQ(t.z->Position(), 0);
        // Forward again over the completed pages.
        for (size_t i = 1; i < c.steps.size(); ++i) {
            t.Next();
            EXPECT_EQ(t.z->CurrentStep(), c.steps[i]);
        }
        EXPECT_TRUE(t.z->cmdNav[frmWizard::Finish]->isEnabled());
    }
}

TEST(Wizard, EnteredTextsSurviveMovesAndTheFeedbackPageShowsItsResponse) {
    WizardWindow t;
    const WizardWindow::Plan plan{kQuiz, 1, 1, 1};
    // Six completed pages bring the one-Character, one-question, one-response quiz to its first
    // response page at step 6.
    for (int step = 0; step < 6; ++step) {
        t.Complete(plan);
        t.Next();
    }
    ASSERT_EQ(t.z->CurrentStep(), 6);
    t.Box()->setPlainText(QStringLiteral("I agree."));
    t.Next();
    // The feedback page shows a read-only copy of the response it belongs to, under that
    // response's label.
    EXPECT_EQ(t.z->lblFeedbackResponse->text(), QStringLiteral("First Learner Response"));
    EXPECT_EQ(t.z->txtFeedbackResponse->toPlainText(), QStringLiteral("I agree."));
    EXPECT_TRUE(t.z->txtFeedbackResponse->isReadOnly());
    EXPECT_EQ(t.z->lblFeedback->text(), QStringLiteral("Enter in the text for the First Feedback"));
    t.z->txtFeedback->setPlainText(QStringLiteral("Well said."));
    t.Next();
    EXPECT_EQ(t.z->CurrentStep(), 8);
    // Going back to steps 7 and 6 must show the texts typed earlier, not empty boxes.
    t.Back();
    EXPECT_EQ(t.z->txtFeedback->toPlainText(), QStringLiteral("Well said."));
    t.Back();
    EXPECT_EQ(t.z->CurrentStep(), 6);
    EXPECT_EQ(t.z->txtResponse[frmWizard::Quiz]->toPlainText(), QStringLiteral("I agree."));
    EXPECT_EQ(t.z->lblResponse[frmWizard::Quiz]->text(), QStringLiteral("Enter in the text for the First Response"));
    t.Back();
    t.Back();
    EXPECT_EQ(t.z->CurrentStep(), 4);
    EXPECT_EQ(t.z->txtQuestion->toPlainText(), QStringLiteral("Question?"));
    // Four Next clicks lead from step 4 back to the finished page 8 over pages that kept their
    // input.
    for (int i = 0; i < 4; ++i) t.Next();
    EXPECT_EQ(t.z->CurrentStep(), 8);
    const WizardAnswers a = t.z->Answers();
    EXPECT_EQ(a.questionText, QStringLiteral("Question?"));
    EXPECT_EQ(a.quizResponses, QStringList{QStringLiteral("I agree.")});
    EXPECT_EQ(a.quizFeedback, QStringList{QStringLiteral("Well said.")});
}

TEST(Wizard, ChoosingAResponseCountAgainEmptiesTheTexts) {
    WizardWindow t;
    const WizardWindow::Plan plan{kConversation, 1, 1, 5};
    // RunThrough ends on the finished page with all five conversation response boxes filled by
    // Complete.
    t.RunThrough(plan);
    EXPECT_EQ(t.z->Answers().conversationResponses.size(), 5);
    for (const QString& text : t.z->Answers().conversationResponses) EXPECT_FALSE(text.isEmpty());
    while (t.z->CurrentStep() != 10) t.Back();
    WizardWindow::Choose(t.z->cbxNumResponses[frmWizard::Conversation], 4);  // 5 again
    // Choosing any count, even the same five again, resets every response text to empty.
    EXPECT_EQ(t.z->Answers().conversationResponses, QStringList(5, QString()));
    t.Next();
    EXPECT_EQ(t.z->CurrentStep(), 11);
    EXPECT_TRUE(t.Box()->toPlainText().isEmpty());
    // With the first box empty, step 11 has Next and its label off again.
    EXPECT_FALSE(t.NextOn());
    EXPECT_FALSE(t.z->lblNext[11]->isVisibleTo(t.z));
    // The opening comment is no response text: it stays.
    EXPECT_EQ(t.z->txtComment->toPlainText(), QStringLiteral("Hello."));
}

TEST(Wizard, TheCharacterCountFillsEmptyNameBoxesAndKeepsNames) {
    WizardWindow t;
    // Only the kind is chosen before moving on, so no Character count is selected yet.
    t.z->optConversationType[kConversation]->click();
    t.Next();
    // Before a count is chosen, neither the name boxes nor their label show.
    EXPECT_FALSE(t.z->txtCharName[0]->isVisibleTo(t.z));
    EXPECT_FALSE(t.z->lblCharNames->isVisibleTo(t.z));
    t.z->txtCharName[1]->setText(QStringLiteral("Dana"));
    // Index 2 means three Characters: the name typed in box 1 is kept, and the empty boxes 0 and 2
    // get New Character with their one-based place.
    WizardWindow::Choose(t.z->cbxNumChars, 2);
    EXPECT_TRUE(t.z->lblCharNames->isVisibleTo(t.z));
    EXPECT_EQ(t.z->Answers().characterNames,
              (QStringList{QStringLiteral("New Character 1"), QStringLiteral("Dana"), QStringLiteral("New Character 3")}));
    // Box 3 lies beyond the count and stays hidden, yet already carries its tooltip with its
    // one-based number.
    EXPECT_EQ(t.z->txtCharName[3]->toolTip(), QStringLiteral("Character 4 Name"));
    EXPECT_FALSE(t.z->txtCharName[3]->isVisibleTo(t.z));
    // Fewer Characters hide boxes that keep their names for a larger count.
    t.z->txtCharName[2]->setText(QStringLiteral("Lee"));
    // Index 1 means two Characters, so the answers stop at box 1 while box 2 keeps Lee out of
    // view.
    WizardWindow::Choose(t.z->cbxNumChars, 1);
    EXPECT_EQ(t.z->Answers().characterNames, (QStringList{QStringLiteral("New Character 1"), QStringLiteral("Dana")}));
    t.z->txtCharName[0]->clear();
    // With four Characters, the cleared box 0 is filled again, Lee returns from box 2, and box 3
    // gets its default.
    WizardWindow::Choose(t.z->cbxNumChars, 3);
    EXPECT_EQ(t.z->Answers().characterNames,
              (QStringList{QStringLiteral("New Character 1"), QStringLiteral("Dana"), QStringLiteral("Lee"),
                           QStringLiteral("New Character 4")}));
}

TEST(Wizard, IntroductionYesNeedsATextAndNoClearsIt) {
    struct Case {
        bool endWithNo;
        QString intro;
    };
    // One case keeps the introduction with its text. The other types a text, then switches to no,
    // and expects an empty introduction both in the answers and in the document after Finish.
    for (const Case& c : {Case{false, QStringLiteral("Welcome aboard.")}, Case{true, QString()}}) {
        WizardWindow t;
        t.z->optConversationType[kQuiz]->click();
        t.Next();
        // An empty Plan uses its defaults, so the Character count page gets one Character.
        t.Complete({});
        t.Next();
        EXPECT_EQ(t.z->lblIntroDescription->text(),
                  QStringLiteral("If you would like the learner to be introduced to the Quiz Interaction you can have "
                                 "an introduction."));
        EXPECT_FALSE(t.z->txtIntroduction->isVisibleTo(t.z));
        WizardWindow::Choose(t.z->cbxIntroduction, 0);  // yes
        EXPECT_TRUE(t.z->txtIntroduction->isVisibleTo(t.z));
        // Choosing yes shows the text box and leaves Next off until the box holds text.
        EXPECT_FALSE(t.NextOn());
        t.z->txtIntroduction->setPlainText(QStringLiteral("Welcome aboard."));
        EXPECT_TRUE(t.NextOn());
        if (c.endWithNo) {
            WizardWindow::Choose(t.z->cbxIntroduction, 1);
            EXPECT_FALSE(t.z->txtIntroduction->isVisibleTo(t.z));
            EXPECT_TRUE(t.NextOn());
        }
        EXPECT_EQ(t.z->Answers().introductionText, c.intro);
        t.Next();
        // RunThrough starts here from step 3 and completes the rest of a one-question,
        // one-response quiz up to Finish.
        t.RunThrough({kQuiz, 1, 1, 1});
        t.Finish();
        EXPECT_EQ(t.w->Document().ConversationIntro, c.intro);
    }
}

TEST(Wizard, CancelAndEscapeLeaveTheDocumentAndTheNextOpeningStartsAfresh) {
    // Runs once with the Cancel button and once with Escape; both must leave the document as it
    // was.
    for (bool escape : {false, true}) {
        WizardWindow t;
        t.w->mnuFileNew_Click();
        // A nodule under the root gives the node count and the modified flag a state to compare
        // against afterwards.
        t.w->Ops().AddNodeNodule(kRootKey, BuildPaletteKey(TypeLetter::Nodule), 0, QString(), false);
        const int nodes = t.w->Tree().Count();
        const bool modified = t.w->Session().IsModified();
        t.w->mnuFileWizard_Click();
        t.RunThrough({kQuiz, 2, 2, 1});
        // A name typed after the walk must also be gone when the wizard is opened again.
        t.z->txtCharName[1]->setText(QStringLiteral("Dana"));
        if (escape)
            QTest::keyClick(t.z, Qt::Key_Escape);
        else
            t.z->cmdNav[frmWizard::Cancel]->click();
        EXPECT_FALSE(t.z->isVisible());
        EXPECT_EQ(t.w->Tree().Count(), nodes);
        // The Character list must still hold one entry, so neither of the plan's two Characters
        // was added.
        EXPECT_EQ(t.w->CharacterListWidget()->count(), 1);
        EXPECT_EQ(t.w->Session().IsModified(), modified);
        EXPECT_TRUE(t.prompts.messages.empty());

        // Opening again after a cancel starts from step 0 with no kind chosen and every box reset;
        // the count lists still offer 4 Character choices and 10 question choices.
        t.w->mnuFileWizard_Click();
        EXPECT_EQ(t.z->CurrentStep(), 0);
        EXPECT_EQ(t.z->Position(), 0);
        EXPECT_FALSE(t.z->optConversationType[kQuiz]->isChecked());
        EXPECT_FALSE(t.NextOn());
        EXPECT_EQ(t.z->cbxNumChars->currentIndex(), -1);
        EXPECT_EQ(t.z->cbxNumChars->count(), 4);
        EXPECT_EQ(t.z->cbxNumQuestions->count(), 10);
        EXPECT_TRUE(t.z->txtCharName[1]->text().isEmpty());
        EXPECT_TRUE(t.z->txtQuestion->toPlainText().isEmpty());
        EXPECT_TRUE(t.z->Answers().quizResponses.isEmpty());
    }
}

TEST(Wizard, FinishAsksTheSaveQuestionAndShowsTheGeneratedQuiz) {
    WizardWindow t;
    t.w->mnuFileNew_Click();
    t.w->Ops().AddNodeNodule(kRootKey, BuildPaletteKey(TypeLetter::Nodule), 0, QString(), false);
    t.w->mnuFileWizard_Click();
    t.RunThrough({kQuiz, 2, 3, 2});
    // No answers the save question, so the current conversation is replaced without saving.
    t.prompts.answers.push_back(PromptAnswer::No);
    t.Finish();

    ASSERT_EQ(t.prompts.messages.size(), 1u);
    EXPECT_EQ(t.prompts.Last().text, QStringLiteral("Do you want to save the current conversation?"));
    EXPECT_EQ(t.prompts.Last().buttons, PromptButtons::YesNo);
    EXPECT_FALSE(t.z->isVisible());
    // After Finish the generated conversation shows with its root selected and drop-highlighted,
    // the conversation panel open, Play and Publish enabled and Stop disabled.
    EXPECT_TRUE(t.w->FramesShown());
    EXPECT_EQ(t.w->Caption(), QStringLiteral("<Conversation Title>* - Halvard Systems - Talvero"));
    EXPECT_EQ(t.w->Tree().SelectedKey(), kRootKey);
    EXPECT_EQ(t.w->Tree().DropHighlightKey(), kRootKey);
    EXPECT_EQ(t.w->currentEditorName(), QStringLiteral("ctlConversEditor"));
    EXPECT_TRUE(t.w->ToolButton(QStringLiteral("Play"))->isEnabled());
    EXPECT_TRUE(t.w->ToolButton(QStringLiteral("Publish"))->isEnabled());
    EXPECT_FALSE(t.w->ToolButton(QStringLiteral("Stop"))->isEnabled());
    QListWidget* characters = t.w->CharacterListWidget();
    ASSERT_EQ(characters->count(), 2);
    EXPECT_EQ(characters->item(1)->text(), QStringLiteral("New Character 2"));
    // The plan's two Characters are listed, the second under its default name, and none is
    // selected.
    EXPECT_TRUE(characters->selectedItems().isEmpty());
    // Three questions, two responses, each with feedback; two "Next question
    // please." responses after each of the first two questions' feedback.
    const ConversationDocument& doc = t.w->Document();
    // For this plan that is 9 nodules and 10 alternatives; the root's first child carries the
    // question text from Complete.
    EXPECT_EQ(doc.nodules.Count(), 3 + 3 * 2);
    EXPECT_EQ(doc.alternatives.Count(), 3 * 2 + 2 * 2);
    EXPECT_EQ(t.w->Tree().Text(t.w->Tree().ChildKeys(kRootKey).first()), QStringLiteral("Question?"));
    EXPECT_TRUE(t.w->Session().IsModified());
}

TEST(Wizard, SaveThenCancelledSaveDialogKeepsTheWorkAndTheWizard) {
    WizardWindow t;
    t.w->mnuFileNew_Click();
    t.w->Ops().AddNodeNodule(kRootKey, BuildPaletteKey(TypeLetter::Nodule), 0, QString(), false);
    const int nodes = t.w->Tree().Count();
    t.w->mnuFileWizard_Click();
    t.RunThrough({kConversation, 1, 1, 2});
    t.prompts.answers.push_back(PromptAnswer::Yes);  // then no name in the Save dialog
    t.Finish();
    // A cancelled save must leave the tree untouched and keep the wizard open on its finished
    // page, step 12.
    EXPECT_EQ(t.w->Tree().Count(), nodes);
    EXPECT_TRUE(t.z->isVisible());
    EXPECT_EQ(t.z->CurrentStep(), 12);
    // Without anything open, Finish asks nothing.
    t.prompts.answers.push_back(PromptAnswer::No);
    // The queued No is for any question that closing raises, so the close goes ahead without
    // saving.
    t.w->mnuFileClose_Click();
    t.prompts.messages.clear();
    t.Finish();
    EXPECT_TRUE(t.prompts.messages.empty());
    EXPECT_FALSE(t.z->isVisible());
    // With nothing open, Finish still builds the conversation, which for this plan is expected to
    // hold 3 nodules.
    EXPECT_EQ(t.w->Document().nodules.Count(), 3);
}

// Disabled by its prefix; run by hand, it saves pictures of several wizard pages and of the
// generated tree as PNG files, with a program folder beside the test binary.
TEST(Wizard, DISABLED_SaveWizardPictures) {
    WizardWindow t(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/"));
    t.w->resize(1100, 720);
    // Processing events first lets pending layout and painting finish before the widget is
    // grabbed.
    auto save = [&t](QWidget* w, const char* name) {
        QApplication::processEvents();
        w->grab().save(QStringLiteral("/tmp/wizard-%1.png").arg(QLatin1String(name)));
    };
    save(t.z, "welcome");
    const WizardWindow::Plan plan{kQuiz, 3, 3, 2};
    t.z->optConversationType[kQuiz]->click();
    t.Next();
    t.Complete(plan);
    save(t.z, "characters");
    // Steps on to the first feedback page, step 7, completing each page on the way.
    while (t.z->CurrentStep() != 7) {
        t.Complete(plan);
        t.Next();
    }
    save(t.z, "feedback");
    t.RunThrough(plan);
    save(t.z, "finished");
    t.Finish();
    t.w->Tree().ExpandBranch(kRootKey);
    save(t.w.get(), "generated");
}
