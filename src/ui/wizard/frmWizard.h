#pragma once

#include "core/wizard/WizardGeneration.h"
#include "ui/editors/PanelContext.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace talvero {

class DocumentCommands;
class DocumentWindow;

// The Conversation Wizard: a few pages of questions, one at a time, that end in a
// generated conversation or quiz. One instance lives beside the main window for
// the whole run; it does not block the window. Showing it after Cancel or Finish
// starts again at the first page with empty answers.
class frmWizard : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSteps = 13;
    enum Nav { Help = 0, Cancel = 1, Back = 2, Next = 3, Finish = 4 };
    // Which of the two count lists, response boxes and response stores.
    enum ResponseSet { Quiz = 0, Conversation = 1 };

    frmWizard(const PanelContext& context, DocumentCommands& documents, DocumentWindow& window);

    // Shows the wizard over the main window, reloaded when it was closed.
    void ShowWizard();

    // Handlers, as the widgets call them.
    void cmdNav_Click(int index);
    void optConversationType_Click(int kind);
    void cbxNumChars_Click();
    void cbxIntroduction_Click();
    void txtIntroduction_Change();
    void cbxNumQuestions_Click();
    void txtQuestion_Change();
    void cbxNumResponses_Click(int set);
    void txtResponse_Change(int set);
    void txtFeedback_Change();
    void txtComment_Change();

    int CurrentStep() const { return m_step; }
    int Position() const { return m_position; }
    // The answers as the generation would receive them now; the Characters' names
    // are the texts of the shown name boxes.
    WizardAnswers Answers() const;

    QStackedWidget* fraSteps = nullptr;  // the panels fraStep 0 to 12
    QWidget* fraStep[kSteps] = {};
    QLabel* lblHeading[kSteps] = {};
    QLabel* lblNext[kSteps] = {};  // "Click the 'Next' Button Below To Continue." (none on 8 and 12)
    QPushButton* cmdNav[5] = {};
    QLabel* imgStep = nullptr;
    QLabel* imgLogo = nullptr;

    QRadioButton* optConversationType[2] = {};
    QLabel* lblConversation = nullptr;
    QLabel* lblQuiz = nullptr;
    QComboBox* cbxNumChars = nullptr;
    QLabel* lblCharNames = nullptr;
    QLineEdit* txtCharName[kWizardMaxCharacters] = {};
    QLabel* lblIntroDescription = nullptr;
    QComboBox* cbxIntroduction = nullptr;
    QLabel* lblIntroduction = nullptr;
    QPlainTextEdit* txtIntroduction = nullptr;
    QComboBox* cbxNumQuestions = nullptr;
    QPlainTextEdit* txtQuestion = nullptr;
    QComboBox* cbxNumResponses[2] = {};
    QLabel* lblResponse[2] = {};  // "Enter in the text for the <ordinal> Response"
    QPlainTextEdit* txtResponse[2] = {};
    QLabel* lblFeedbackResponse = nullptr;  // "<ordinal> Learner Response"
    QPlainTextEdit* txtFeedbackResponse = nullptr;
    QLabel* lblFeedback = nullptr;
    QPlainTextEdit* txtFeedback = nullptr;
    QPlainTextEdit* txtComment = nullptr;

    // Escape is Cancel.
    void reject() override;

private:
    struct Page {
        int step;
        int place;  // 1 to 5 on the repeated pages, else 0
    };
    enum class Direction { None, Forward, BackWard };

    template <class Work>
    void Handle(int procedureNumber, const char* procedureName, Work&& work);
    void BuildPanels();
    QWidget* NewPanel(int step, const QString& heading);
    void ShowPictures();

    void Form_Load();
    void Form_Unload();
    void CloseWizard();
    Page PageAt(int position) const;
    void Move(int position, Direction direction);
    void StoreLeavingText();
    void FillShownPage();
    bool StepComplete(int step) const;
    // Shows the step's hint and enables Next when done, else hides and disables them.
    void ShowDone(int step, bool done);
    void GenerateAndClose();

    PanelContext m_ctx;
    DocumentCommands& m_documents;
    DocumentWindow& m_window;

    int m_kind = -1;  // none chosen yet
    int m_characterCount = 0;
    QString m_introductionText;
    int m_questionCount = 0;
    QString m_questionText;
    QStringList m_quizResponses, m_quizFeedback;
    QString m_openingComment;
    QStringList m_conversationResponses;
    int m_step = 0;
    int m_position = 0;
    int m_place = 0;
    bool m_closed = false;
    bool m_loading = false;
    bool m_countBusy = false;  // a response count change is being handled
};

}  // namespace talvero
