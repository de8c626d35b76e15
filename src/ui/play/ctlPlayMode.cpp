/*
 * Runs a conversation as a learner would see it, while still editing, by driving a play engine
 * built on the session's document. The upper area is a two-page stack: page 0 shows the speaking
 * character's picture and comment, page 1 a dialog frame for the introduction, the conclusion or a
 * coaching tip. Each learner move asks the engine to change state, and ShowScreen then picks the
 * view from the engine's Screen. The tree highlight follows the comment or response in play, and
 * the edit buttons leave play by opening the node editor at a key from the engine.
 */
#include "ui/play/ctlPlayMode.h"

#include "core/model/ConversationDocument.h"
#include "core/model/Keys.h"
#include "core/session/DocumentSession.h"
#include "ui/editing/TreeWidgetAdapter.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace talvero {

// Size of the scene picture; play pictures are scaled to fit inside it, keeping their aspect
// ratio.
const QSize ctlPlayMode::kScenePicture(296, 160);
// Size of the dialog frame; the dialog picture, the text areas and the button are placed in pixels
// inside it.
const QSize ctlPlayMode::kDialogPicture(296, 200);

namespace {
const char* kModule = "Vx_ctlPlayMode";
const QString kEditModeText = QStringLiteral("You are in Edit Mode.");
// Orange background that marks Say It once a response has been selected.
const QString kArmedStyle = QStringLiteral("QPushButton { background-color: rgb(255, 128, 0); }");

// Builds a picture file name; for example, prefix "play mode " and character 3 give "play mode
// 3.bmp".
QString Numbered(const QString& prefix, int characterID) {
    return prefix + QString::number(characterID) + QStringLiteral(".bmp");
}
}  // namespace

ctlPlayMode::ctlPlayMode(const PanelContext& context, QWidget* parent)
    : EditorPanel(context, parent, QStringLiteral("Play Mode"), ModuleBase::ctlPlayMode, kModule),
      m_engine(context.session.Document()) {
    setObjectName(QStringLiteral("ctlPlayMode"));
    Handle(100000, "UserControl_Initialize", [this] {
        // Pages are added scene first and dialog second, so index 0 is the scene and index 1 the
        // dialog. ShowDialog and cmdStart_Click switch between the pages by these indexes.
        m_upper = new QStackedWidget(this);
        m_upper->setObjectName(QStringLiteral("playUpper"));

        // The scene: the speaking Character and the comment.
        auto* scene = new QWidget(m_upper);
        auto* sceneLayout = new QVBoxLayout(scene);
        sceneLayout->setContentsMargins(0, 0, 0, 0);
        sceneLayout->setSpacing(3);
        imgConversation = new QLabel(scene);
        imgConversation->setObjectName(QStringLiteral("imgConversation"));
        imgConversation->setFixedSize(kScenePicture);
        imgConversation->setAlignment(Qt::AlignCenter);
        sceneLayout->addWidget(imgConversation, 0, Qt::AlignHCenter);
        auto* commentCaption = new QLabel(QStringLiteral("Character Comment:"), scene);
        sceneLayout->addWidget(commentCaption);
        txtComment = new QPlainTextEdit(scene);
        txtComment->setObjectName(QStringLiteral("txtComment"));
        txtComment->setReadOnly(true);
        txtComment->setToolTip(QStringLiteral("The Character Comment."));
        txtComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        txtComment->setFixedHeight(70);
        commentCaption->setBuddy(txtComment);
        sceneLayout->addWidget(txtComment);
        auto* commentButtons = new QHBoxLayout;
        cmdGetAdvice = new QPushButton(QStringLiteral("Get Advice"), scene);
        cmdGetAdvice->setObjectName(QStringLiteral("cmdGetAdvice"));
        cmdGetAdvice->setToolTip(QStringLiteral("Edit the Character Comment"));
        cmdCommentEdit = new QPushButton(QStringLiteral("Edit"), scene);
        cmdCommentEdit->setObjectName(QStringLiteral("cmdCommentEdit"));
        cmdCommentEdit->setToolTip(QStringLiteral("Edit the Character Comment"));
        commentButtons->addWidget(cmdGetAdvice);
        commentButtons->addStretch(1);
        commentButtons->addWidget(cmdCommentEdit);
        sceneLayout->addLayout(commentButtons);
        m_upper->addWidget(scene);

        // The dialog over the upper part: introduction, conclusion or Coaching Tip.
        fraDialog = new QFrame(m_upper);
        fraDialog->setObjectName(QStringLiteral("fraDialog"));
        fraDialog->setFrameShape(QFrame::NoFrame);
        fraDialog->setFixedSize(kDialogPicture);
        // The dialog's children are placed with setGeometry rather than a layout, and ShowDialog
        // sets the text areas' geometry for each kind of dialog.
        imgDialog = new QLabel(fraDialog);
        imgDialog->setObjectName(QStringLiteral("imgDialog"));
        imgDialog->setGeometry(QRect(QPoint(0, 0), kDialogPicture));
        lblText = new QLabel(fraDialog);
        lblText->setObjectName(QStringLiteral("lblText"));
        lblText->setTextFormat(Qt::PlainText);
        QFont bold = lblText->font();
        bold.setBold(true);
        lblText->setFont(bold);
        txtText = new QPlainTextEdit(fraDialog);
        txtText->setObjectName(QStringLiteral("txtText"));
        txtText->setReadOnly(true);
        txtText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        cmdStart = new QPushButton(fraDialog);
        cmdStart->setObjectName(QStringLiteral("cmdStart"));
        // Example: in the 296x200 dialog the button sits at 200,164 with size 84x28, which leaves
        // 12 pixels to its right and 8 below it.
        cmdStart->setGeometry(kDialogPicture.width() - 96, kDialogPicture.height() - 36, 84, 28);
        auto* dialogPage = new QWidget(m_upper);
        auto* dialogLayout = new QVBoxLayout(dialogPage);
        dialogLayout->setContentsMargins(0, 0, 0, 0);
        dialogLayout->addWidget(fraDialog, 0, Qt::AlignHCenter | Qt::AlignTop);
        dialogLayout->addStretch(1);
        m_upper->addWidget(dialogPage);
        // The frame starts hidden; ShowDialog shows it and cmdStart_Click hides it again.
        fraDialog->hide();
        Body()->addWidget(m_upper);

        // The learner's side.
        auto* responseCaption = AddCaption(QStringLiteral("Learner Response:"));
        lstResponses = new QListWidget(this);
        lstResponses->setObjectName(QStringLiteral("lstResponses"));
        lstResponses->setSelectionMode(QAbstractItemView::SingleSelection);
        lstResponses->setToolTip(QStringLiteral("The Available Learner Responses"));
        lstResponses->setMouseTracking(true);
        responseCaption->setBuddy(lstResponses);
        Body()->addWidget(lstResponses, 1);
        auto* responseButtons = new QHBoxLayout;
        cmdSayIt = new QPushButton(QStringLiteral("Say It"), this);
        cmdSayIt->setObjectName(QStringLiteral("cmdSayIt"));
        cmdSayIt->setToolTip(QStringLiteral("Say the Selected Learner Response"));
        cmdAddNew = new QPushButton(QStringLiteral("+ Add New"), this);
        cmdAddNew->setObjectName(QStringLiteral("cmdAddNew"));
        cmdAddNew->setToolTip(QStringLiteral("Add a new Learner Response"));
        cmdResponseEdit = new QPushButton(QStringLiteral("Edit"), this);
        cmdResponseEdit->setObjectName(QStringLiteral("cmdResponseEdit"));
        cmdResponseEdit->setToolTip(QStringLiteral("Edit the Selected Learner Response"));
        responseButtons->addWidget(cmdSayIt);
        responseButtons->addStretch(1);
        responseButtons->addWidget(cmdAddNew);
        responseButtons->addWidget(cmdResponseEdit);
        Body()->addLayout(responseButtons);
        cmdViewTranscript = new QPushButton(QStringLiteral("View Transcript"), this);
        cmdViewTranscript->setObjectName(QStringLiteral("cmdViewTranscript"));
        cmdViewTranscript->setToolTip(QStringLiteral("View the Conversation Transcript"));
        Body()->addWidget(cmdViewTranscript);
        AddLogo(1300000, "imgLogo_Click");

        // The comment and response buttons start disabled; ShowCommentScreen and a selection in
        // the list enable them.
        for (QWidget* off : std::initializer_list<QWidget*>{cmdGetAdvice, cmdCommentEdit, cmdSayIt, cmdAddNew, cmdResponseEdit})
            off->setEnabled(false);
        // Only the Edit menu is offered over the texts.
        WatchContextMenu(txtComment, 400000, "txtComment_MouseUp");
        txtText->setContextMenuPolicy(Qt::PreventContextMenu);
        txtComment->installEventFilter(this);
        lstResponses->installEventFilter(this);
        // Mouse moves over a list arrive at its viewport, so the viewport is filtered too, for the
        // hover tooltip.
        lstResponses->viewport()->installEventFilter(this);

        connect(cmdStart, &QPushButton::clicked, this, &ctlPlayMode::cmdStart_Click);
        connect(cmdGetAdvice, &QPushButton::clicked, this, &ctlPlayMode::cmdGetAdvice_Click);
        connect(cmdCommentEdit, &QPushButton::clicked, this, &ctlPlayMode::cmdCommentEdit_Click);
        // The clicked item is ignored because lstResponses_Click reads the current row itself.
        connect(lstResponses, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { lstResponses_Click(); });
        connect(cmdSayIt, &QPushButton::clicked, this, &ctlPlayMode::cmdSayIt_Click);
        connect(cmdAddNew, &QPushButton::clicked, this, &ctlPlayMode::cmdAddNew_Click);
        connect(cmdResponseEdit, &QPushButton::clicked, this, &ctlPlayMode::cmdResponseEdit_Click);
        connect(cmdViewTranscript, &QPushButton::clicked, this, &ctlPlayMode::cmdViewTranscript_Click);

        // The engine starts from the tree's selected key. A Nothing screen shows the end text and
        // the no-picture character, and disables the transcript button.
        m_engine.Start(SelectedKey());
        if (m_engine.Screen() == PlayScreen::Nothing) {
            txtComment->setPlainText(kEndOfConversationText);
            imgConversation->setPixmap(PlayPicture(Numbered(QStringLiteral("play mode "), kNoPictureCharacter), kScenePicture));
            cmdViewTranscript->setEnabled(false);
        } else {
            ShowScreen();
        }
        m_loading = false;
    });
}

// Leaving play restores the toolbar where the panel is replaced (the window's LoadControl).
ctlPlayMode::~ctlPlayMode() = default;

// The path is imagesPath joined directly with the file name, so imagesPath must end in a
// separator. A missing or unreadable file gives the built-in picture at the requested size.
QPixmap ctlPlayMode::PlayPicture(const QString& file, const QSize& size) const {
    const QString path = m_ctx.imagesPath + file;
    const QPixmap picture = QFileInfo::exists(path) ? QPixmap(path) : QPixmap();
    return picture.isNull() ? BuiltInPicture(size)
                            : picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// ---- What is shown -----------------------------------------------------------------

void ctlPlayMode::ShowScreen() {
    // Each engine screen maps to one view; Nothing leaves the current view unchanged.
    switch (m_engine.Screen()) {
    case PlayScreen::Introduction: ShowDialog(DialogKind::Introduction); break;
    case PlayScreen::Conclusion: ShowDialog(DialogKind::Conclusion); break;
    case PlayScreen::Tip: ShowDialog(DialogKind::Tip); break;
    case PlayScreen::Comment: ShowCommentScreen(); break;
    case PlayScreen::DeadEnd: ShowDeadEnd(); break;
    case PlayScreen::Nothing: break;
    }
}

// Fills the scene page: the speaker's picture, the comment, one list item per engine entry with
// its responseId stored under Qt::UserRole, and the caption of Say It.
void ctlPlayMode::ShowCommentScreen() {
    imgConversation->setPixmap(
        PlayPicture(Numbered(QStringLiteral("play mode "), m_engine.PictureCharacter()), kScenePicture));
    txtComment->setPlainText(ToFieldText(m_engine.CommentText()));
    // Advice is offered only when the engine reports a tip for this comment.
    cmdGetAdvice->setEnabled(m_engine.HasTip());
    lstResponses->clear();
    for (const PlayEntry& entry : m_engine.Entries()) {
        auto* item = new QListWidgetItem(ToFieldText(entry.text), lstResponses);
        item->setData(Qt::UserRole, entry.responseId);
    }
    cmdSayIt->setText(m_engine.ContinuationMode() ? QStringLiteral("Continue") : QStringLiteral("Say It"));
    cmdCommentEdit->setEnabled(true);
    cmdAddNew->setEnabled(true);
    // In continuation mode row 0 is selected and armed at once, so the learner only has to press
    // Continue.
    if (m_engine.ContinuationMode() && lstResponses->count() > 0) {
        // Selecting the single entry arms the button as a click would.
        lstResponses->setCurrentRow(0);
        lstResponses_Click();
    }
}

void ctlPlayMode::ShowDialog(DialogKind kind) {
    const int character = m_engine.PictureCharacter();
    QString picture;
    // The text starts right of the character picture, at 104 pixels, except for the introduction,
    // which spans the dialog from 12.
    int textLeft = 104;
    switch (kind) {
    case DialogKind::Introduction:
        lblText->setText(QStringLiteral("Introduction"));
        txtText->setToolTip(QStringLiteral("The Introduction Text"));
        cmdStart->setText(QStringLiteral("Start"));
        picture = QStringLiteral("play mode dialog.bmp");
        textLeft = 12;
        break;
    case DialogKind::Conclusion:
        lblText->setText(QStringLiteral("Conclusion"));
        cmdStart->setText(QStringLiteral("Restart"));
        picture = Numbered(QStringLiteral("play mode dialog conclusion "), character);
        // The conclusion ends play, so no responses stay listed.
        lstResponses->clear();
        break;
    case DialogKind::Tip:
        lblText->setText(QStringLiteral("Coaching Tip"));
        txtText->setToolTip(QStringLiteral("The Coaching Tip Text"));
        cmdStart->setText(QStringLiteral("Resume"));
        picture = Numbered(QStringLiteral("play mode dialog "), character);
        break;
    }
    // Across the dialog for the introduction, right of the Character otherwise.
    const int width = kDialogPicture.width() - textLeft - 12;
    // Below the dialog picture's top band.
    lblText->setGeometry(textLeft, 16, width, 20);
    // Example: the introduction gets a text area 272 pixels wide and the other dialogs 296-104-12
    // = 180. The height is 200-38-44 = 118, which ends 8 pixels above the button.
    txtText->setGeometry(textLeft, 38, width, kDialogPicture.height() - 38 - 44);
    txtText->setPlainText(ToFieldText(m_engine.DialogText()));
    imgDialog->setPixmap(PlayPicture(picture, kDialogPicture));
    m_upper->setCurrentIndex(1);
    fraDialog->show();
    cmdStart->setFocus();
    // With the play controls and Say It disabled, cmdStart is the only way onward from a dialog.
    SetPlayControlsEnabled(false);
    cmdSayIt->setEnabled(false);
}

// Shows the no-picture character, the end text and an empty list. The buttons stay as
// cmdSayIt_Click left them, disabled.
void ctlPlayMode::ShowDeadEnd() {
    imgConversation->setPixmap(
        PlayPicture(Numbered(QStringLiteral("play mode "), kNoPictureCharacter), kScenePicture));
    txtComment->setPlainText(kEndOfConversationText);
    lstResponses->clear();
}

// Say It is not in this list, because its state follows the selection. The response edit button is
// only switched off here, because only selecting a response turns it on.
void ctlPlayMode::SetPlayControlsEnabled(bool enabled) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{txtComment, cmdCommentEdit, lstResponses, cmdAddNew, cmdViewTranscript})
        control->setEnabled(enabled);
    if (!enabled) cmdResponseEdit->setEnabled(false);
}

// m_armed is remembered so that Resume after a tip can enable Say It again.
void ctlPlayMode::SetArmed(bool armed) {
    m_armed = armed;
    cmdSayIt->setStyleSheet(armed ? kArmedStyle : QString());
}

void ctlPlayMode::MarkCurrentComment() {
    // The tree is highlighted only when the engine has a current comment.
    if (m_engine.Current()) m_ctx.tree.SetDropHighlightKey(m_engine.CurrentKey());
}

// ---- The learner's moves ------------------------------------------------------------

void ctlPlayMode::lstResponses_Click() {
    Handle(600000, "lstResponses_Click", [this] {
        const int row = lstResponses->currentRow();
        // A click that leaves no current row changes nothing.
        if (row < 0) return;
        cmdSayIt->setEnabled(true);
        SetArmed(true);
        // In continuation mode the entry is not offered for editing, and the tree highlight is
        // left alone.
        if (m_engine.ContinuationMode()) return;
        cmdResponseEdit->setEnabled(true);
        m_ctx.tree.SetDropHighlightKey(m_engine.ResponseKey(row));
    });
}

void ctlPlayMode::cmdSayIt_Click() {
    Handle(800000, "cmdSayIt_Click", [this] {
        // All move buttons are disabled first, so a failed Choose leaves them disabled until a new
        // screen is shown.
        SetArmed(false);
        cmdSayIt->setEnabled(false);
        cmdCommentEdit->setEnabled(false);
        cmdResponseEdit->setEnabled(false);
        cmdAddNew->setEnabled(false);
        // Continuation mode always takes row 0. Otherwise the selected row is used, which is -1
        // when nothing is selected and is passed to Choose as it is.
        const int row = m_engine.ContinuationMode() ? 0 : lstResponses->currentRow();
        if (!m_engine.Choose(row)) return;
        // A dead end has no comment to mark, so the highlight stays where it was.
        if (m_engine.Screen() != PlayScreen::DeadEnd) MarkCurrentComment();
        ShowScreen();
    });
}

void ctlPlayMode::cmdGetAdvice_Click() {
    Handle(1500000, "cmdGetAdvice_Click", [this] {
        // When the engine gives no advice, nothing changes.
        if (!m_engine.GetAdvice()) return;
        ShowDialog(DialogKind::Tip);
        m_ctx.tree.SetDropHighlightKey(m_engine.TipKey());
    });
}

void ctlPlayMode::cmdStart_Click() {
    Handle(1400000, "cmdStart_Click", [this] {
        fraDialog->hide();
        m_upper->setCurrentIndex(0);
        // The caption set by ShowDialog tells which dialog is closing: Start after the
        // introduction, Resume after a tip, and any other caption (Restart) after the conclusion.
        const QString caption = cmdStart->text();
        if (caption == QLatin1String("Start")) {
            m_engine.StartAfterIntroduction();
            ShowScreen();
        } else if (caption == QLatin1String("Resume")) {
            // Resume keeps the scene as it was, so ShowScreen is not called.
            m_engine.Resume();
            // The list and its selection are as they were.
            if (m_armed) cmdSayIt->setEnabled(true);
        } else {
            m_engine.Restart();
            ShowScreen();
        }
        // The controls come back after every dialog, while the response edit button waits for a
        // new selection.
        SetPlayControlsEnabled(true);
        cmdResponseEdit->setEnabled(false);
        MarkCurrentComment();
    });
}

// ---- Leaving play for the editors ------------------------------------------------------

void ctlPlayMode::EndPlayAt(const QString& key) {
    // The play highlight is cleared before the node editor opens at the key, and the status bar
    // reports edit mode.
    m_ctx.tree.SetDropHighlightKey(QString());
    m_ctx.window.ShowNodeEditor(key);
    m_ctx.window.SetStatusText(kEditModeText);
}

void ctlPlayMode::cmdCommentEdit_Click() {
    Handle(900000, "cmdCommentEdit_Click", [this] {
        if (m_engine.Current()) EndPlayAt(m_engine.CurrentKey());
    });
}

void ctlPlayMode::cmdAddNew_Click() {
    Handle(1000000, "cmdAddNew_Click", [this] {
        // Without a current comment there is nowhere to add a response.
        if (!m_engine.Current()) return;
        DocumentSession& session = m_ctx.session;
        // One step, that selects the new response again on redo.
        DocumentSession::EditStep step(
            session, QStringLiteral("Add '%1'").arg(session.NextNewName(TypeLetter::Alternative)));
        // The new response is added under the current comment with the Alternative palette key.
        // Its key is then made visible in the tree, and play is left at it while the edit step is
        // still open.
        const QString key = session.Ops().AddNodeAlternative(
            m_engine.CurrentKey(), BuildPaletteKey(TypeLetter::Alternative), 0, QString());
        m_ctx.tree.EnsureVisible(key);
        EndPlayAt(key);
    });
}

void ctlPlayMode::cmdResponseEdit_Click() {
    Handle(1100000, "cmdResponseEdit_Click", [this] {
        const int row = lstResponses->currentRow();
        // Nothing happens unless a response is selected.
        if (row >= 0) EndPlayAt(m_engine.ResponseKey(row));
    });
}

void ctlPlayMode::cmdViewTranscript_Click() {
    Handle(1200000, "cmdViewTranscript_Click", [this] {
        // The tree's own selected key is highlighted while the engine's transcript is shown.
        m_ctx.tree.SetDropHighlightKey(m_ctx.tree.SelectedKey());
        m_ctx.window.ShowTranscript(m_engine.Transcript());
    });
}

bool ctlPlayMode::eventFilter(QObject* watched, QEvent* event) {
    // Focus on the comment or on the list marks the current comment in the tree again.
    if (event->type() == QEvent::FocusIn && (watched == txtComment || watched == lstResponses)) {
        Handle(watched == txtComment ? 300000 : 500000,
               watched == txtComment ? "txtComment_GotFocus" : "lstResponses_GotFocus",
               [this] { MarkCurrentComment(); });
    } else if (event->type() == QEvent::MouseMove && watched == lstResponses->viewport()) {
        // The full text of the entry under the pointer, for long responses.
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        Handle(700000, "lstResponses_MouseMove", [this, at] {
            QListWidgetItem* item = lstResponses->itemAt(at);
            lstResponses->setToolTip(item ? item->text() : QStringLiteral("The Available Learner Responses"));
        });
    }
    // Events are never consumed here; each one also reaches the base filter.
    return EditorPanel::eventFilter(watched, event);
}

}  // namespace talvero
