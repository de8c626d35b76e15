/*
 * Runs a step-by-step wizard that gathers answers for a new quiz or simulated conversation and, on
 * Finish, generates the document from them. BuildPanels makes one panel per step, numbered 0 to
 * 12, in a stacked widget, plus the navigation buttons. Form_Load clears every answer and shows
 * step 0. Navigation moves through positions: Move maps each position through PageAt to a step and
 * a 1-based place, so a single response or feedback panel serves each response in turn.
 * StoreLeavingText saves a page's text when it is left, and the input handlers call ShowDone to
 * show the hint and enable Next once a step is complete.
 */
#include "ui/wizard/frmWizard.h"

#include "core/session/DocumentSession.h"
#include "ui/app/DocumentCommands.h"
#include "ui/diag/ErrorReport.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace talvero {

namespace {

// The hint is shown on a page only while its step is complete.
const QString kNextHint = QStringLiteral("Click the 'Next' Button Below To Continue.");
const QString kFinishHint = QStringLiteral("Click the 'Finish' Button to Generate.");
// The step picture and the logo are drawn at these sizes; NewPanel also sizes the heading row
// around the logo.
const QSize kStepPictureSize(164, 312);
const QSize kLogoSize(48, 48);

QLabel* Text(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QPlainTextEdit* TextBox(QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    // Tab leaves the box instead of typing a tab character.
    box->setTabChangesFocus(true);
    return box;
}

QComboBox* CountList(QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setMinimumWidth(70);
    return list;
}

// Fills the list with 1 to most and leaves no current item, so StepComplete reads index -1 as
// unanswered. A chosen count is the index plus one.
void FillCountList(QComboBox* list, int most) {
    list->clear();
    for (int n = 1; n <= most; ++n) list->addItem(QString::number(n));
    list->setCurrentIndex(-1);
}

// A list and the label before it on one line, the rest of the line empty.
QHBoxLayout* ListRow(QLabel* label, QComboBox* list) {
    label->setWordWrap(false);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(list);
    row->addStretch(1);
    return row;
}

// The pictures drawn when their files are missing: a tree of speech bubbles on a
// light column, and a wand over a bubble.
QPixmap BuiltInStepPicture(const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(QColor(0xdf, 0xe6, 0xee));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal w = size.width();
    const QColor comment(0x3d, 0x7d, 0xdb), response(0x35, 0xa8, 0x54);
    for (int i = 0; i < 4; ++i) {
        p.setBrush(i % 2 == 0 ? comment : response);
        p.drawRoundedRect(QRectF(w * (0.18 + 0.1 * (i % 2)), 40 + i * 52, w * 0.56, 30), 8, 8);
    }
    return pixmap;
}

// At 48 by 48 the bubble is the rectangle (2, 8, 34, 26), the wand runs from (21.6, 44) to (40,
// 21.6), and its tip is a dot of radius 5 at (40, 14.4).
QPixmap BuiltInLogo(const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3d, 0x7d, 0xdb));
    p.drawRoundedRect(QRectF(2, 8, size.width() - 14, size.height() - 22), 8, 8);
    p.setPen(QPen(QColor(0x37, 0x41, 0x4f), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(size.width() * 0.45, size.height() - 4), QPointF(size.width() - 8, size.height() * 0.45));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf5, 0xb8, 0x2e));
    p.drawEllipse(QPointF(size.width() - 8, size.height() * 0.3), 5, 5);
    return pixmap;
}

// Uses the picture file if it loads, scaled to fit the size while keeping its aspect ratio, so it
// can come out smaller in one direction. Otherwise the built-in drawing fills the whole size.
QPixmap PictureOr(const QString& file, const QSize& size, QPixmap (*builtIn)(const QSize&)) {
    const QPixmap picture(file);
    return picture.isNull() ? builtIn(size) : picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

// Forwarding keeps the lambda's value category when it is handed to RunHandler with the context's
// error sink and this module's identity.
template <class Work>
void frmWizard::Handle(int procedureNumber, const char* procedureName, Work&& work) {
    RunHandler(m_ctx.errors, ModuleBase::frmWizard, "Vx_frmWizard", procedureNumber, procedureName,
               std::forward<Work>(work));
}

frmWizard::frmWizard(const PanelContext& context, DocumentCommands& documents, DocumentWindow& window)
    : QDialog(context.window.Window()), m_ctx(context), m_documents(documents), m_window(window) {
    setObjectName(QStringLiteral("frmWizard"));
    setWindowTitle(QStringLiteral("Conversation Wizard"));
    // A fixed dialog without a close box: Cancel and Finish end it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    Handle(100000, "Form_Load", [this] {
        BuildPanels();
        ShowPictures();
        // The size is fixed only after the panels and pictures exist, so the size hint includes
        // them.
        setFixedSize(sizeHint());
        Form_Load();
    });
}

// ---- Building the panels ------------------------------------------------------

QWidget* frmWizard::NewPanel(int step, const QString& heading) {
    // The panel is recorded in fraStep under its step number; BuildPanels adds it to the stack
    // later.
    auto* panel = new QWidget(fraSteps);
    panel->setObjectName(QStringLiteral("fraStep%1").arg(step));
    fraStep[step] = panel;
    lblHeading[step] = new QLabel(heading, panel);
    QFont font = lblHeading[step]->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    lblHeading[step]->setFont(font);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // The heading leaves room for the logo in the top right corner.
    auto* headingRow = new QHBoxLayout;
    // The minimum height equals the logo's height, and bottom alignment keeps the heading text
    // level with the logo's lower edge.
    lblHeading[step]->setMinimumHeight(kLogoSize.height());
    lblHeading[step]->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    headingRow->addWidget(lblHeading[step], 1);
    // The spacing matches the logo's width plus 4, so the logo never covers the heading text.
    headingRow->addSpacing(kLogoSize.width() + 4);
    layout->addLayout(headingRow);
    auto* rule = new QFrame(panel);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);
    return panel;
}

void frmWizard::BuildPanels() {
    fraSteps = new QStackedWidget(this);
    auto layoutOf = [](QWidget* panel) { return static_cast<QVBoxLayout*>(panel->layout()); };
    // Only steps created through hint get an lblNext entry. Steps 8 and 12 show the Finish text
    // instead, which is why Move and ShowDone check lblNext before using it.
    auto hint = [this](int step) {
        lblNext[step] = new QLabel(kNextHint, fraStep[step]);
        lblNext[step]->setStyleSheet(QStringLiteral("color: #1f4f9c; font-weight: bold;"));
        return lblNext[step];
    };

    // 0: the kind.
    QWidget* p = NewPanel(0, QStringLiteral("Welcome to the Conversation Wizard!"));
    QVBoxLayout* l = layoutOf(p);
    l->addWidget(Text(QStringLiteral("I will help you create your conversation in no time!  Just answer a couple of "
                                     "questions and I'll have you well on your way!"),
                      p));
    l->addSpacing(6);
    l->addWidget(Text(QStringLiteral("What Type of Conversation would you like to Build?"), p));
    auto* rollOver = Text(QStringLiteral("Roll Over each type to learn more."), p);
    rollOver->setStyleSheet(QStringLiteral("color: #4b5563; font-style: italic;"));
    l->addWidget(rollOver);
    const QString kindTips[2] = {
        QStringLiteral("A Simulation Conversation refers to a give and take between the Learner and any number of "
                       "Characters"),
        QStringLiteral("A Quiz Interaction embodies a situation in which a single Character or a group of Characters "
                       "is asking questions to the Learner")};
    lblConversation = new QLabel(QStringLiteral("Simulated Conversation"), p);
    lblQuiz = new QLabel(QStringLiteral("Quiz Interaction"), p);
    QLabel* kindLabels[2] = {lblConversation, lblQuiz};
    auto* kinds = new QGridLayout;
    kinds->setContentsMargins(16, 4, 0, 0);
    for (int kind = 0; kind < 2; ++kind) {
        // The option carries no caption of its own: a click on the label beside it does nothing.
        optConversationType[kind] = new QRadioButton(p);
        optConversationType[kind]->setToolTip(kindTips[kind]);
        kindLabels[kind]->setToolTip(kindTips[kind]);
        kinds->addWidget(optConversationType[kind], kind, 0);
        kinds->addWidget(kindLabels[kind], kind, 1);
        // The option's number is its kind, and optConversationType_Click stores that number in
        // m_kind.
        connect(optConversationType[kind], &QRadioButton::clicked, this, [this, kind] { optConversationType_Click(kind); });
    }
    kinds->setColumnStretch(1, 1);
    l->addLayout(kinds);
    l->addStretch(1);
    l->addWidget(hint(0));

    // 1: the Characters.
    p = NewPanel(1, QStringLiteral("Create your Characters"));
    l = layoutOf(p);
    l->addWidget(Text(QStringLiteral("First we will create the Simulated Characters that the Learner will interact with."), p));
    cbxNumChars = CountList(p);
    l->addLayout(ListRow(Text(QStringLiteral("How many Characters would you like?"), p), cbxNumChars));
    lblCharNames = Text(QStringLiteral("Type the Names for each of the Characters below."), p);
    l->addWidget(lblCharNames);
    auto* names = new QGridLayout;
    // The name boxes sit in two columns: box i goes to row i / 2 and column i % 2.
    for (int i = 0; i < kWizardMaxCharacters; ++i) {
        txtCharName[i] = new QLineEdit(p);
        txtCharName[i]->setToolTip(QStringLiteral("Character %1 Name").arg(i + 1));
        txtCharName[i]->setMaxLength(255);
        names->addWidget(txtCharName[i], i / 2, i % 2);
    }
    l->addLayout(names);
    l->addStretch(1);
    l->addWidget(hint(1));
    // activated fires only when the user makes a choice, so the clearing and resetting in
    // Form_Load never reach the count handlers.
    connect(cbxNumChars, qOverload<int>(&QComboBox::activated), this, [this] { cbxNumChars_Click(); });

    // 2: the introduction.
    p = NewPanel(2, QStringLiteral("Conversation Introduction"));
    l = layoutOf(p);
    lblIntroDescription = Text(QString(), p);
    l->addWidget(lblIntroDescription);
    cbxIntroduction = CountList(p);
    l->addLayout(ListRow(Text(QStringLiteral("Would you like an Introduction?"), p), cbxIntroduction));
    lblIntroduction = Text(QStringLiteral("Enter in the text for the Introduction."), p);
    l->addWidget(lblIntroduction);
    txtIntroduction = TextBox(p);
    l->addWidget(txtIntroduction, 1);
    l->addWidget(hint(2));
    connect(cbxIntroduction, qOverload<int>(&QComboBox::activated), this, [this] { cbxIntroduction_Click(); });
    connect(txtIntroduction, &QPlainTextEdit::textChanged, this, [this] { txtIntroduction_Change(); });

    // 3: the number of questions.
    p = NewPanel(3, QStringLiteral("Number of Questions"));
    l = layoutOf(p);
    l->addWidget(Text(QStringLiteral("Now we will create the Quiz structure for the amount of Questions that you choose."), p));
    cbxNumQuestions = CountList(p);
    l->addLayout(ListRow(Text(QStringLiteral("How many Questions would you like in your Quiz?"), p), cbxNumQuestions));
    l->addStretch(1);
    l->addWidget(hint(3));
    connect(cbxNumQuestions, qOverload<int>(&QComboBox::activated), this, [this] { cbxNumQuestions_Click(); });

    // 4: the first question.
    p = NewPanel(4, QStringLiteral("First Question Text"));
    l = layoutOf(p);
    l->addWidget(Text(QStringLiteral("Let us work through the first Question that a Simulated Character will ask on your Quiz."), p));
    l->addWidget(Text(QStringLiteral("Enter in the text for the First Question."), p));
    txtQuestion = TextBox(p);
    l->addWidget(txtQuestion, 1);
    l->addWidget(hint(4));
    connect(txtQuestion, &QPlainTextEdit::textChanged, this, [this] { txtQuestion_Change(); });

    // 5, 6 (quiz) and 10, 11 (conversation): the responses' count and texts.
    const struct {
        int countStep;
        const char* subject;
    } responseSets[2] = {{5, "First Question"}, {10, "First Character Comment"}};
    // responseSets is indexed by set, which pairs each set with the step number of its count page.
    for (int set = Quiz; set <= Conversation; ++set) {
        const int countStep = responseSets[set].countStep;
        const QString subject = QLatin1String(responseSets[set].subject);
        p = NewPanel(countStep, QStringLiteral("Number of Responses"));
        l = layoutOf(p);
        l->addWidget(Text(QStringLiteral("Now we will create the available Learner Responses for the %1.").arg(subject), p));
        cbxNumResponses[set] = CountList(p);
        l->addLayout(ListRow(Text(QStringLiteral("How many Learner Responses would you like?"), p), cbxNumResponses[set]));
        l->addStretch(1);
        l->addWidget(hint(countStep));
        connect(cbxNumResponses[set], qOverload<int>(&QComboBox::activated), this,
                [this, set] { cbxNumResponses_Click(set); });

        // The text page follows directly after its count page; FillShownPage sets its heading for
        // each response.
        p = NewPanel(countStep + 1, QString());
        l = layoutOf(p);
        l->addWidget(
            Text(QStringLiteral("Now we need to populate all of the Responses that the learner has for the %1.").arg(subject), p));
        lblResponse[set] = Text(QString(), p);
        l->addWidget(lblResponse[set]);
        txtResponse[set] = TextBox(p);
        l->addWidget(txtResponse[set], 1);
        l->addWidget(hint(countStep + 1));
        connect(txtResponse[set], &QPlainTextEdit::textChanged, this, [this, set] { txtResponse_Change(set); });

        if (set == Quiz) {
            // 7: the feedback to each quiz response.
            p = NewPanel(7, QString());
            l = layoutOf(p);
            l->addWidget(Text(QStringLiteral("Now we need to populate feedback for all of our Responses for the First Question."), p));
            lblFeedbackResponse = Text(QString(), p);
            l->addWidget(lblFeedbackResponse);
            txtFeedbackResponse = TextBox(p);
            // This box only echoes the learner response that the feedback answers; FillShownPage
            // fills it.
            txtFeedbackResponse->setReadOnly(true);
            txtFeedbackResponse->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #eef1f5; }"));
            l->addWidget(txtFeedbackResponse, 1);
            lblFeedback = Text(QString(), p);
            l->addWidget(lblFeedback);
            txtFeedback = TextBox(p);
            l->addWidget(txtFeedback, 1);
            l->addWidget(hint(7));
            connect(txtFeedback, &QPlainTextEdit::textChanged, this, [this] { txtFeedback_Change(); });

            // 8: the quiz is ready. (9 follows the loop.)
            p = NewPanel(8, QStringLiteral("Quiz Configuration Finished!"));
            l = layoutOf(p);
            l->addWidget(Text(QStringLiteral(
                "That is all the information that I need to help you get started on building your Quiz.  If you would "
                "like to make any changes to what you have specified, you can either go 'Back' and update your "
                "responses or directly manipulate the Quiz structure that I am about to create for you."), p));
            l->addStretch(1);
            l->addWidget(Text(kFinishHint, p));

            // 9: the opening comment of a conversation.
            p = NewPanel(9, QStringLiteral("Opening Character Comment"));
            l = layoutOf(p);
            l->addWidget(Text(QStringLiteral("Let us work through the initial Character Comment and Learner Responses."), p));
            l->addWidget(Text(QStringLiteral("Enter in the text for the Initial Character Comment."), p));
            txtComment = TextBox(p);
            l->addWidget(txtComment, 1);
            l->addWidget(hint(9));
            connect(txtComment, &QPlainTextEdit::textChanged, this, [this] { txtComment_Change(); });
        }
    }

    // 12: the conversation is ready.
    p = NewPanel(12, QStringLiteral("Conversation Configuration Finished!"));
    l = layoutOf(p);
    l->addWidget(Text(QStringLiteral(
        "That is all the information that I need to help you get started on building your Conversation.  If you "
        "would like to make any changes to what you have specified, you can either go 'Back' and update your "
        "responses or directly manipulate the Conversation structure that I am about to create for you."), p));
    l->addStretch(1);
    l->addWidget(Text(kFinishHint, p));

    // Adding the panels in step order makes each panel's stack index equal its step number, which
    // Move relies on when it calls setCurrentIndex(m_step).
    for (int step = 0; step < kSteps; ++step) fraSteps->addWidget(fraStep[step]);

    // The buttons.
    const char* const captions[5][2] = {{"Help", "Wizard Help"},
                                        {"Cancel", "Cancel the Wizard"},
                                        {"< &Back", "Move One Step Back"},
                                        {"&Next >", "Move One Step Forward"},
                                        {"&Finish", "Generate the Conversation"}};
    auto* buttons = new QHBoxLayout;
    // The index of each button is also the value cmdNav_Click switches on, so the order of the
    // captions must match it.
    for (int i = 0; i < 5; ++i) {
        cmdNav[i] = new QPushButton(QString::fromLatin1(captions[i][0]), this);
        cmdNav[i]->setToolTip(QString::fromLatin1(captions[i][1]));
        // Without auto-default, Enter in a box does not press Next or Finish.
        cmdNav[i]->setAutoDefault(false);
        connect(cmdNav[i], &QPushButton::clicked, this, [this, i] { cmdNav_Click(i); });
        buttons->addWidget(cmdNav[i]);
        if (i == Cancel) buttons->addStretch(1);
    }
    cmdNav[Help]->hide();

    imgStep = new QLabel(this);
    imgStep->setFixedSize(kStepPictureSize);
    imgLogo = new QLabel(this);
    imgLogo->setFixedSize(kLogoSize);
    // The logo sits over the pages' top right corner, beside their headings.
    auto* body = new QGridLayout;
    body->setHorizontalSpacing(14);
    body->addWidget(imgStep, 0, 0, Qt::AlignTop);
    body->addWidget(fraSteps, 0, 1);
    // The logo shares the stack's grid cell, anchored to its top right corner; the raise at the
    // end keeps it drawn above the panels.
    body->addWidget(imgLogo, 0, 1, Qt::AlignTop | Qt::AlignRight);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(rule);
    layout->addLayout(buttons);
    fraSteps->setFixedSize(400, kStepPictureSize.height());
    imgLogo->raise();
}

void frmWizard::ShowPictures() {
    imgStep->setPixmap(PictureOr(m_ctx.imagesPath + QStringLiteral("wizard step.bmp"), kStepPictureSize, BuiltInStepPicture));
    imgLogo->setPixmap(PictureOr(m_ctx.imagesPath + QStringLiteral("wizard logo.png"), kLogoSize, BuiltInLogo));
}

// ---- Opening and closing ------------------------------------------------------

void frmWizard::Form_Load() {
    // While m_loading is set, ShowDone ignores the textChanged signals fired by the clears below.
    m_loading = true;
    FillCountList(cbxNumChars, kWizardMaxCharacters);
    FillCountList(cbxNumQuestions, kWizardMaxQuestions);
    FillCountList(cbxNumResponses[Quiz], kWizardMaxResponses);
    FillCountList(cbxNumResponses[Conversation], kWizardMaxResponses);
    cbxIntroduction->clear();
    cbxIntroduction->addItems({QStringLiteral("yes"), QStringLiteral("no")});
    cbxIntroduction->setCurrentIndex(-1);
    // Every opening starts with empty answers.
    for (QRadioButton* option : optConversationType) {
        // An auto-exclusive radio button that is checked cannot be unchecked with
        // setChecked(false), so exclusivity is switched off around the reset.
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
    for (QLineEdit* name : txtCharName) {
        name->clear();
        // The name boxes stay hidden until a count is chosen.
        name->hide();
    }
    lblCharNames->hide();
    for (QPlainTextEdit* box : {txtIntroduction, txtQuestion, txtResponse[Quiz], txtResponse[Conversation],
                                txtFeedbackResponse, txtFeedback, txtComment})
        box->clear();
    m_kind = -1;
    m_characterCount = 0;
    m_introductionText.clear();
    m_questionCount = 0;
    m_questionText.clear();
    m_quizResponses.clear();
    m_quizFeedback.clear();
    m_openingComment.clear();
    m_conversationResponses.clear();
    m_closed = false;
    m_loading = false;

    // Only the panel that is shown is kept enabled; Move disables the one being left.
    for (QWidget* panel : fraStep) panel->setEnabled(false);
    m_step = 0;
    m_position = 0;
    m_place = 0;
    // Direction::None skips StoreLeavingText, because the current step and place do not belong to
    // a page that was left.
    Move(0, Direction::None);
}

void frmWizard::Form_Unload() {
    // m_closed makes the next ShowWizard run Form_Load again, so a reopened wizard starts empty.
    Handle(200000, "Form_Unload", [this] {
        m_position = 0;
        m_introductionText.clear();
        m_closed = true;
    });
}

void frmWizard::ShowWizard() {
    // A wizard closed by Cancel or Finish is rebuilt here; one that is only hidden behind other
    // windows keeps its answers.
    if (m_closed) Handle(100000, "Form_Load", [this] { Form_Load(); });
    QWidget* owner = parentWidget();
    // The wizard is centred on its owner only when it opens; a wizard that is already visible
    // stays where the user put it.
    if (!isVisible() && owner) {
        QRect frame = frameGeometry();
        frame.moveCenter(owner->frameGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
}

// Escape, and a close asked by the desktop, cancel.
void frmWizard::reject() { cmdNav_Click(Cancel); }

// Hides the wizard rather than destroying it, so the same object serves every opening.
void frmWizard::CloseWizard() {
    Form_Unload();
    hide();
}

// ---- Moving between the pages -------------------------------------------------

frmWizard::Page frmWizard::PageAt(int position) const {
    // In a quiz the place counts responses on steps 6 and 7. For example, with 3 responses,
    // positions 6, 7 and 8 give step 6 at places 1, 2 and 3. Positions 9, 10 and 11 give step 7 at
    // places 1, 2 and 3, and position 12 gives step 8.
    if (m_kind == int(WizardKind::QuizInteraction)) {
        const int r = int(m_quizResponses.size());
        if (position <= 5) return {position, 0};
        if (position <= r + 5) return {6, position - 5};
        if (position <= 2 * r + 5) return {7, position - r - 5};
        return {8, 0};
    }
    const int r = int(m_conversationResponses.size());
    // A conversation uses positions 0 to 2 and 9 onwards, because Move jumps over 3 to 8. For
    // example, with 2 responses, positions 11 and 12 give step 11 at places 1 and 2, and position
    // 13 gives step 12.
    if (position <= 2 || position == 9 || position == 10) return {position, 0};
    if (position <= r + 10) return {11, position - 10};
    return {12, 0};
}

// Runs before m_step and m_place change, so the text goes to the slot of the page being left.
// Index m_place - 1 falls inside the list that the count handler sized.
void frmWizard::StoreLeavingText() {
    switch (m_step) {
    case 4: m_questionText = txtQuestion->toPlainText(); break;
    case 6: m_quizResponses[m_place - 1] = txtResponse[Quiz]->toPlainText(); break;
    case 7: m_quizFeedback[m_place - 1] = txtFeedback->toPlainText(); break;
    case 9: m_openingComment = txtComment->toPlainText(); break;
    case 11: m_conversationResponses[m_place - 1] = txtResponse[Conversation]->toPlainText(); break;
    default: break;
    }
}

void frmWizard::FillShownPage() {
    // The ordinal is built from the place that Move has just set.
    const QString ordinal = WizardOrdinal(m_place);
    switch (m_step) {
    case 2: {
        lblIntroDescription->setText(
            QStringLiteral("If you would like the learner to be introduced to the %1 you can have an introduction.")
                .arg(m_kind == int(WizardKind::QuizInteraction) ? QStringLiteral("Quiz Interaction")
                                                                 : QStringLiteral("Simulated Conversation")));
        // Index 0 is "yes", so the introduction box appears only after yes has been chosen.
        const bool yes = cbxIntroduction->currentIndex() == 0;
        lblIntroduction->setVisible(yes);
        txtIntroduction->setVisible(yes);
        break;
    }
    case 6:
    case 11: {
        const int set = m_step == 6 ? Quiz : Conversation;
        const QStringList& stored = set == Quiz ? m_quizResponses : m_conversationResponses;
        lblHeading[m_step]->setText(ordinal + QStringLiteral(" Response Text"));
        lblResponse[set]->setText(QStringLiteral("Enter in the text for the ") + ordinal + QStringLiteral(" Response"));
        // value returns an empty string for a slot not yet written, so a new response page starts
        // blank.
        txtResponse[set]->setPlainText(stored.value(m_place - 1));
        break;
    }
    case 7:
        lblHeading[7]->setText(ordinal + QStringLiteral(" Character Feedback Text"));
        lblFeedbackResponse->setText(ordinal + QStringLiteral(" Learner Response"));
        txtFeedbackResponse->setPlainText(m_quizResponses.value(m_place - 1));
        lblFeedback->setText(QStringLiteral("Enter in the text for the ") + ordinal + QStringLiteral(" Feedback"));
        txtFeedback->setPlainText(m_quizFeedback.value(m_place - 1));
        break;
    default: break;
    }
}

void frmWizard::Move(int position, Direction direction) {
    // A conversation skips the quiz's pages between the introduction and its opening comment.
    if (m_kind != int(WizardKind::QuizInteraction)) {
        // Moving forward from step 2 goes to 9, and moving back from step 9 goes to position 8 and
        // then to 2, so steps 3 to 8 never appear in a conversation.
        if (direction == Direction::Forward && position == 3) position = 9;
        if (direction == Direction::BackWard && position == 8) position = 2;
    }
    const Page page = PageAt(position);
    // Text is saved only on a real move, never on the first display from Form_Load.
    if (direction != Direction::None) StoreLeavingText();

    const int previous = m_step;
    m_position = position;
    m_step = page.step;
    m_place = page.place;
    FillShownPage();

    // The old panel is disabled only when the step changes. A move between two places on the same
    // step keeps that step's panel enabled.
    if (previous != m_step) fraStep[previous]->setEnabled(false);
    fraSteps->setCurrentIndex(m_step);
    fraStep[m_step]->setEnabled(true);

    const bool finished = m_step == 8 || m_step == 12;
    const bool done = StepComplete(m_step);
    if (lblNext[m_step]) lblNext[m_step]->setVisible(done);
    cmdNav[Back]->setEnabled(m_step != 0);
    cmdNav[Finish]->setEnabled(finished);
    // Going back always leaves Next enabled, since the page ahead was already passed. Going
    // forward enables Next only once the new page is complete, and Next stays disabled on the two
    // final pages.
    cmdNav[Next]->setEnabled(!finished && (direction == Direction::BackWard || done));
}

bool frmWizard::StepComplete(int step) const {
    switch (step) {
    // m_kind is -1 until a type is clicked.
    case 0: return m_kind >= 0;
    case 1: return cbxNumChars->currentIndex() >= 0;
    // "no" completes the step at once; "yes" also needs some introduction text.
    case 2:
        return cbxIntroduction->currentIndex() == 1 ||
               (cbxIntroduction->currentIndex() == 0 && !txtIntroduction->toPlainText().isEmpty());
    case 3: return cbxNumQuestions->currentIndex() >= 0;
    case 4: return !txtQuestion->toPlainText().isEmpty();
    case 5: return cbxNumResponses[Quiz]->currentIndex() >= 0;
    case 6: return !txtResponse[Quiz]->toPlainText().isEmpty();
    case 7: return !txtFeedback->toPlainText().isEmpty();
    case 9: return !txtComment->toPlainText().isEmpty();
    case 10: return cbxNumResponses[Conversation]->currentIndex() >= 0;
    case 11: return !txtResponse[Conversation]->toPlainText().isEmpty();
    // Steps 8 and 12 are never complete, which keeps Next disabled there.
    default: return false;
    }
}

void frmWizard::ShowDone(int step, bool done) {
    // Signals from a page that is not shown, or fired while Form_Load is resetting, change
    // nothing.
    if (m_loading || step != m_step) return;
    if (lblNext[step]) lblNext[step]->setVisible(done);
    cmdNav[Next]->setEnabled(done);
}

// ---- Buttons ------------------------------------------------------------------

void frmWizard::cmdNav_Click(int index) {
    Handle(300000, "cmdNav_Click", [this, index] {
        switch (index) {
        case Cancel:
            CloseWizard();
            break;
        case Back:
            // Stepping back one position is enough even past the skipped quiz pages, because Move
            // maps 8 back to 2.
            if (m_step > 0) Move(m_position - 1, Direction::BackWard);
            break;
        case Next:
            // Checking the enabled state means a call that does not come from a click still cannot
            // move past an incomplete page.
            if (cmdNav[Next]->isEnabled()) Move(m_position + 1, Direction::Forward);
            break;
        case Finish:
            if (cmdNav[Finish]->isEnabled()) GenerateAndClose();
            break;
        default:
            break;
        }
    });
}

WizardAnswers frmWizard::Answers() const {
    WizardAnswers a;
    a.kind = m_kind == int(WizardKind::QuizInteraction) ? WizardKind::QuizInteraction : WizardKind::SimulatedConversation;
    // Only the first m_characterCount names are used; hidden boxes keep their text but do not
    // count.
    for (int i = 0; i < m_characterCount; ++i) a.characterNames << txtCharName[i]->text();
    a.introduction = cbxIntroduction->currentIndex() == 0;
    a.introductionText = m_introductionText;
    a.questionCount = m_questionCount;
    a.questionText = m_questionText;
    a.quizResponses = m_quizResponses;
    a.quizFeedback = m_quizFeedback;
    a.openingComment = m_openingComment;
    a.conversationResponses = m_conversationResponses;
    return a;
}

void frmWizard::GenerateAndClose() {
    // Choosing to save and then cancelling the file dialog clears nothing: the
    // wizard stays open with its answers rather than replacing unsaved work.
    if (!m_documents.ClearFile(false)) return;
    // The answers are copied out of the controls and members before CloseWizard clears anything.
    GenerateFromWizard(m_ctx.session.Ops(), Answers());
    m_window.ShowDocumentFrames(true);
    m_window.SetCaption(DocumentCommands::CaptionFor(m_ctx.session.Document().ConversationName));
    m_window.ShowConversationNode(true);
    // Closing last sets m_closed, so the next opening starts empty.
    CloseWizard();
}

// ---- Inputs -------------------------------------------------------------------

void frmWizard::optConversationType_Click(int kind) {
    Handle(500000, "optConversationType_Click", [this, kind] {
        m_kind = kind;
        ShowDone(0, true);
    });
}

void frmWizard::cbxNumChars_Click() {
    Handle(800000, "cbxNumChars_Click", [this] {
        // The chosen index plus one is the count: index 2 means 3 characters.
        m_characterCount = cbxNumChars->currentIndex() + 1;
        for (int i = 0; i < kWizardMaxCharacters; ++i) {
            const bool shown = i < m_characterCount;
            txtCharName[i]->setVisible(shown);
            // Only empty boxes get a default name, so names already typed survive a change of
            // count.
            if (shown && txtCharName[i]->text().isEmpty())
                txtCharName[i]->setText(QStringLiteral("New Character %1").arg(i + 1));
        }
        lblCharNames->show();
        ShowDone(1, true);
    });
}

void frmWizard::cbxIntroduction_Click() {
    Handle(1000000, "cbxIntroduction_Click", [this] {
        const bool yes = cbxIntroduction->currentIndex() == 0;
        lblIntroduction->setVisible(yes);
        txtIntroduction->setVisible(yes);
        // While "no" is chosen the kept text is empty, even if the hidden box still holds words.
        m_introductionText = yes ? txtIntroduction->toPlainText() : QString();
        ShowDone(2, StepComplete(2));
    });
}

void frmWizard::txtIntroduction_Change() {
    Handle(1100000, "txtIntroduction_Change", [this] {
        if (cbxIntroduction->currentIndex() == 0) m_introductionText = txtIntroduction->toPlainText();
        ShowDone(2, StepComplete(2));
    });
}

void frmWizard::cbxNumQuestions_Click() {
    Handle(1200000, "cbxNumQuestions_Click", [this] {
        m_questionCount = cbxNumQuestions->currentIndex() + 1;
        ShowDone(3, true);
    });
}

void frmWizard::txtQuestion_Change() {
    Handle(1300000, "txtQuestion_Change", [this] {
        m_questionText = txtQuestion->toPlainText();
        ShowDone(4, !m_questionText.isEmpty());
    });
}

void frmWizard::cbxNumResponses_Click(int set) {
    Handle(1400000, "cbxNumResponses_Click", [this, set] {
        // A call made while a previous one is still resetting the lists does nothing.
        if (m_countBusy) return;
        m_countBusy = true;
        const int count = cbxNumResponses[set]->currentIndex() + 1;
        // A new count starts its texts afresh.
        if (set == Quiz) {
            // Changing the count throws away every response and feedback already typed for this
            // set, and each list gets exactly count empty slots.
            m_quizResponses = QStringList(count, QString());
            m_quizFeedback = QStringList(count, QString());
        } else {
            m_conversationResponses = QStringList(count, QString());
        }
        m_countBusy = false;
        ShowDone(set == Quiz ? 5 : 10, true);
    });
}

void frmWizard::txtResponse_Change(int set) {
    // Only the Next state is updated here; StoreLeavingText saves the text when the page is left.
    Handle(1500000, "txtResponse_Change", [this, set] { ShowDone(set == Quiz ? 6 : 11, !txtResponse[set]->toPlainText().isEmpty()); });
}

void frmWizard::txtFeedback_Change() {
    Handle(1600000, "txtFeedback_Change", [this] { ShowDone(7, !txtFeedback->toPlainText().isEmpty()); });
}

void frmWizard::txtComment_Change() {
    Handle(1700000, "txtComment_Change", [this] { ShowDone(9, !txtComment->toPlainText().isEmpty()); });
}

}  // namespace talvero
