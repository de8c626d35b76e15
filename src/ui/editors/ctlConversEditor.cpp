/*
 * Builds and runs the editing panel for the conversation itself: a name field, a background row (a
 * framed name label, a "..." button and a small picture) and an introduction text field. The
 * constructor fills the fields from the session's document and only then connects the change
 * handlers. Each handler writes one document field back through the session, and a name change
 * also refreshes the window caption. All three background controls open the same dialog without
 * blocking, and accepting it updates both the document and this panel's display.
 */
#include "ui/editors/ctlConversEditor.h"

#include "ui/app/frmBackground.h"
#include "core/session/DocumentSession.h"
#include "core/model/ConversationId.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvero {

namespace {
const char* kModule = "Vx_ctlConversEditor";
// Prefix handed to frmBackground::BackgroundPicture together with a background name to find that
// background's small picture.
const QString kScalePrefix = QStringLiteral("Background Scale ");
}  // namespace

// The preview box that background pictures are scaled to fit; the picture label is 2 pixels larger
// in each dimension to leave room for its frame.
const QSize ctlConversEditor::kPictureSize(120, 90);

ctlConversEditor::ctlConversEditor(const PanelContext& context, QWidget* parent)
    : EditorPanel(context, parent, QStringLiteral("Conversation"), ModuleBase::ctlConversEditor, kModule) {
    setObjectName(QStringLiteral("ctlConversEditor"));
    // The whole build runs inside Handle, tagged with a number and the handler's name. The change
    // handlers below return early while m_loading is set, and it is cleared only as the last step
    // here.
    Handle(100000, "UserControl_Initialize", [this] {
        txtName = AddLineField(QStringLiteral("Name:"), QStringLiteral("The Conversation Name"));
        txtName->setObjectName(QStringLiteral("txtName"));
        txtName->setPlaceholderText(QStringLiteral("<Conversation Title>"));
        Body()->addSpacing(4);

        // The background: its name in a bordered label with the "..." button,
        // and its small picture beside them.
        auto* row = new QHBoxLayout;
        auto* column = new QVBoxLayout;
        auto* caption = new QLabel(QStringLiteral("Background:"), this);
        column->addWidget(caption);
        auto* nameRow = new QHBoxLayout;
        nameRow->setSpacing(3);
        lblBackground = new QLabel(this);
        lblBackground->setObjectName(QStringLiteral("lblBackground"));
        lblBackground->setTextFormat(Qt::PlainText);  // the name comes from the document
        lblBackground->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        lblBackground->setMargin(2);
        // Matching the name field's height keeps the bordered label and the button level with the
        // line field above them.
        lblBackground->setMinimumHeight(txtName->sizeHint().height());
        lblBackground->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so clicks on the label are caught in eventFilter.
        lblBackground->installEventFilter(this);
        cmdBackground = new QPushButton(QStringLiteral("..."), this);
        cmdBackground->setObjectName(QStringLiteral("cmdBackground"));
        // The width is the text's advance plus 20 pixels of padding, so the button stays just wide
        // enough for its dots.
        cmdBackground->setFixedWidth(cmdBackground->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
        cmdBackground->setFixedHeight(txtName->sizeHint().height());
        nameRow->addWidget(lblBackground, 1);
        nameRow->addWidget(cmdBackground);
        column->addLayout(nameRow);
        column->addStretch(1);
        row->addLayout(column, 1);
        row->addSpacing(6);
        imgBackground = new QLabel(this);
        imgBackground->setObjectName(QStringLiteral("imgBackground"));
        imgBackground->setFixedSize(kPictureSize + QSize(2, 2));
        imgBackground->setFrameShape(QFrame::StyledPanel);
        imgBackground->setAlignment(Qt::AlignCenter);
        imgBackground->setCursor(Qt::PointingHandCursor);
        imgBackground->installEventFilter(this);
        row->addWidget(imgBackground);
        Body()->addLayout(row);
        Body()->addSpacing(4);

        txtIntro = AddTextField(QStringLiteral("Introduction Text:"), QStringLiteral("The Conversation Introduction Text"));
        txtIntro->setObjectName(QStringLiteral("txtIntro"));
        AddLogo(1100000, "imgLogo_Click");

        WatchFocus(txtName, 200000, "txtName_GotFocus");
        WatchContextMenu(txtName, 400000, "txtName_MouseUp");
        WatchFocus(txtIntro, 200000, "txtIntro_GotFocus");
        WatchContextMenu(txtIntro, 1000000, "txtIntro_MouseUp");

        // The document's conversation ID is ensured before any field is read from the document.
        EnsureConversationID();
        const ConversationDocument& doc = m_ctx.session.Document();
        if (!doc.ConversationName.isEmpty()) txtName->setText(doc.ConversationName);
        // The name and the picture come from the same stored background. A missing picture file
        // gives a null pixmap, which SetBackgroundImage replaces with the built-in picture.
        SetBackgroundName(doc.ConversationBackground);
        SetBackgroundImage(ScalePicture(m_ctx.imagesPath, doc.ConversationBackground));
        // The stored introduction goes through ToFieldText for the editor, and txtIntro_Change
        // converts it back with FromFieldText.
        if (!doc.ConversationIntro.isEmpty()) txtIntro->setPlainText(ToFieldText(doc.ConversationIntro));

        // Connecting only after the fields are filled means the setText calls above raise no
        // document edits.
        connect(txtName, &QLineEdit::textChanged, this, &ctlConversEditor::txtName_Change);
        connect(txtIntro, &QPlainTextEdit::textChanged, this, &ctlConversEditor::txtIntro_Change);
        connect(cmdBackground, &QPushButton::clicked, this, &ctlConversEditor::cmdBackground_Click);
        m_loading = false;
    });
}

ctlConversEditor::~ctlConversEditor() = default;

QString ctlConversEditor::BackgroundName() const { return m_backgroundName; }

// Stores the name even when the label does not exist yet, so the property keeps its value; the
// label is updated only once it has been built.
void ctlConversEditor::SetBackgroundName(const QString& name) {
    m_backgroundName = name;
    if (lblBackground) lblBackground->setText(name);
}

QPixmap ctlConversEditor::BackgroundImage() const { return m_backgroundImage; }

// Example: a 640x480 picture is scaled to 120x90 and an 800x400 one to 120x60. A null picture
// shows frmBackground's built-in picture at the full 120x90.
void ctlConversEditor::SetBackgroundImage(const QPixmap& picture) {
    m_backgroundImage = picture;
    if (!imgBackground) return;
    imgBackground->setPixmap(picture.isNull()
                                 ? frmBackground::BuiltInBackground(kPictureSize)
                                 : picture.scaled(kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QPixmap ctlConversEditor::ScalePicture(const QString& imagesPath, const QString& name) {
    return frmBackground::BackgroundPicture(imagesPath, kScalePrefix, name);
}

void ctlConversEditor::txtName_Change() {
    if (m_loading) return;
    // The document is changed only through the session's TypeInto, which gets the type letter, id
    // 0, a field label and a lambda that writes the new name. The caption is refreshed afterwards
    // because it follows the name.
    Handle(300000, "txtName_Change", [this] {
        const QString name = txtName->text();
        DocumentSession& session = m_ctx.session;
        session.TypeInto(TypeLetter::Conversation, 0, QStringLiteral("name"),
                         [&session, &name] { session.Document().ConversationName = name; });
        m_ctx.window.ShowConversationCaption();
    });
}

void ctlConversEditor::txtIntro_Change() {
    if (m_loading) return;
    Handle(300000, "txtIntro_Change", [this] {
        DocumentSession& session = m_ctx.session;
        const QString intro = FromFieldText(txtIntro->toPlainText());
        session.TypeInto(TypeLetter::Conversation, 0, QStringLiteral("intro"),
                         [&session, &intro] { session.Document().ConversationIntro = intro; });
    });
}

// Two accepted handlers are attached in order, so the document is updated before this panel's
// display.
frmBackground* ctlConversEditor::OpenBackgroundDialog() {
    auto* dialog = new frmBackground(m_ctx, m_ctx.session.Document().ConversationBackground);
    // deleteLater defers deletion to the event loop, so the dialog still exists when its accepted
    // handlers read ChosenBackground.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    // The choice reaches the document even when this panel has gone meanwhile.
    DocumentSession& session = m_ctx.session;
    // This handler is tied to the dialog rather than to this panel, so it still runs after the
    // panel is destroyed. An empty choice, or one equal to the current background, makes no edit.
    connect(dialog, &QDialog::accepted, dialog, [&session, dialog] {
        const QString chosen = dialog->ChosenBackground();
        if (chosen.isEmpty() || chosen == session.Document().ConversationBackground) return;
        session.EditObject(TypeLetter::Conversation, 0, QStringLiteral("Background"),
                           [&session, &chosen] { session.Document().ConversationBackground = chosen; });
    });
    // This handler is tied to this panel and is dropped when the panel is destroyed. It refreshes
    // the label and the picture even when the choice equals the stored background.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const QString chosen = dialog->ChosenBackground();
        if (chosen.isEmpty()) return;
        SetBackgroundName(chosen);
        SetBackgroundImage(ScalePicture(m_ctx.imagesPath, chosen));
    });
    dialog->show();
    return dialog;
}

void ctlConversEditor::cmdBackground_Click() {
    if (m_loading) return;
    Handle(600000, "cmdBackground_Click", [this] { OpenBackgroundDialog(); });
}

void ctlConversEditor::lblBackground_Click() {
    if (m_loading) return;
    Handle(700000, "lblBackground_Click", [this] { OpenBackgroundDialog(); });
}

void ctlConversEditor::imgBackground_Click() {
    if (m_loading) return;
    Handle(500000, "imgBackground_Click", [this] { OpenBackgroundDialog(); });
}

// Turns a left-button release on the background label or picture into that control's click handler
// and consumes the event; every other event goes to the base filter.
bool ctlConversEditor::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == lblBackground || watched == imgBackground) && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == lblBackground) lblBackground_Click();
        else imgBackground_Click();
        return true;
    }
    return EditorPanel::eventFilter(watched, event);
}

}  // namespace talvero
