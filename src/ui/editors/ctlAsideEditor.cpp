/*
 * Provides the panel of a Coaching Tip and the read-only panel of a Tip Shortcut. The tip panel
 * lays out its fields through SpokenObjectPanel and hands it references into the tip's text and
 * Character. It supplies the aside name preference, the rename operation and the tip picture. The
 * shortcut panel copies the name, Character, picture and text from the tip it stands for, disables
 * them and links to that tip. Both panels show pictures through ShowTipPicture.
 */
#include "ui/editors/ctlAsideEditor.h"

#include "core/session/DocumentSession.h"
#include "core/editing/NameFromText.h"
#include "core/editing/TreeIcons.h"
#include "ui/editing/TreeWidgetAdapter.h"
#include "ui/editors/ctlAgentEditor.h"
#include "core/model/Keys.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvero {

namespace {
const char* kModule = "Vx_ctlAsideEditor";
const char* kShortModule = "Vx_ctlAsideShortEditor";
const QString kTipPicture = QStringLiteral("coaching tip ");

// Shows a tip picture, or the built-in one when its file is missing. The label
// keeps the name of the file it was asked to show.
void ShowTipPicture(QLabel* label, int characterID, const QPixmap& picture, const QPixmap& builtIn) {
    // For example, characterID 3 records "coaching tip 3.bmp". A null picture shows builtIn
    // unscaled; a loaded one is scaled to the label less a 1-pixel border on each side.
    label->setProperty("pictureFile", kTipPicture + QString::number(characterID) + QStringLiteral(".bmp"));
    label->setPixmap(picture.isNull() ? builtIn
                                      : picture.scaled(label->size() - QSize(2, 2), Qt::KeepAspectRatio,
                                                       Qt::SmoothTransformation));
}
}  // namespace

ctlAsideEditor::ctlAsideEditor(const PanelContext& context, QWidget* parent)
    : SpokenObjectPanel(context, parent, QStringLiteral("Coaching Tip"), ModuleBase::ctlAsideEditor, kModule) {
    setObjectName(QStringLiteral("ctlAsideEditor"));
    Handle(100000, "UserControl_Initialize", [this] {
        // No rows go between the Character and the text (nullptr for belowCharacter), and the
        // returned text field becomes txtTip.
        txtTip = BuildFields({QStringLiteral("Tip Text:"), QStringLiteral("txtTip"), "txtTip_GotFocus", "txtTip_MouseUp",
                              "txtTip_Change"},
                             nullptr);
        // Points into the document, so the references passed to ShowObject stay tied to this tip.
        m_tip = &m_ctx.session.Document().Asides.Item(SelectedId());
        ShowObject(TypeLetter::Aside, m_tip->objectID, m_tip->txtName, m_tip->txtText, m_tip->agentID);
        m_loading = false;
    });
}

ctlAsideEditor::~ctlAsideEditor() = default;

int ctlAsideEditor::NameAsText() const { return m_ctx.names.AsideNameAsText; }

void ctlAsideEditor::Rename(const QString& name) { m_ctx.session.Ops().RenameAside(*m_tip, name); }

void ctlAsideEditor::ShowSpeakerPicture(int characterID) {
    // The built-in picture is sized from the 98x122 picture, less 2 each way: 96x120.
    ShowTipPicture(imgCharacterComment, characterID, Picture(kTipPicture, characterID),
                   BuiltInPicture(kPictureSize - QSize(2, 2)));
}

// ---- Tip Shortcut -----------------------------------------------------------------

ctlAsideShortEditor::ctlAsideShortEditor(const PanelContext& context, QWidget* parent)
    : EditorPanel(context, parent, QStringLiteral("Tip Shortcut"), ModuleBase::ctlAsideShortEditor, kShortModule) {
    setObjectName(QStringLiteral("ctlAsideShortEditor"));
    Handle(100000, "UserControl_Initialize", [this] {
        txtName = AddLineField(QStringLiteral("Name:"), QStringLiteral("The Comment Name"));
        txtName->setObjectName(QStringLiteral("txtName"));
        auto* row = new QHBoxLayout;
        auto* column = new QVBoxLayout;
        auto* characterCaption = new QLabel(QStringLiteral("Assigned Character:"), this);
        txtCharacter = new QLineEdit(this);
        txtCharacter->setObjectName(QStringLiteral("txtCharacter"));
        txtCharacter->setToolTip(QStringLiteral("The Comment Name"));
        characterCaption->setBuddy(txtCharacter);
        column->addWidget(characterCaption);
        column->addWidget(txtCharacter);
        column->addStretch(1);
        row->addLayout(column, 1);
        imgCharacterComment = AddPicture(row, SpokenObjectPanel::kPictureSize);
        imgCharacterComment->setObjectName(QStringLiteral("imgCharacterComment"));
        Body()->addLayout(row);
        txtTip = AddTextField(QStringLiteral("Tip Text:"), QStringLiteral("The Comment Text"));
        txtTip->setObjectName(QStringLiteral("txtTip"));
        cmdLink = new QPushButton(QStringLiteral("Go To Related Coaching Tip"), this);
        cmdLink->setObjectName(QStringLiteral("cmdLink"));
        cmdLink->setToolTip(QStringLiteral("The Related Comment"));
        Body()->addWidget(cmdLink);
        AddLogo(300000, "imgLogo_Click");

        const ConversationDocument& doc = m_ctx.session.Document();
        const asideShort& shortcut = doc.AsideShorts.Item(SelectedId());
        const aside& target = doc.Asides.Item(shortcut.asideID);
        // The shortcut itself shows nothing of its own; every field comes from its tip, whose id
        // the link button uses.
        m_targetId = target.objectID;
        txtName->setText(target.txtName);
        const Agent* agent = FindAgent(target.agentID);
        // A tip with no matching Character shows kNoneSelected.
        txtCharacter->setText(agent ? agent->txtName : kNoneSelected);
        txtTip->setPlainText(ToFieldText(target.txtText));
        // With no Character, or one without a picture (characterID 0), the no-picture identifier
        // is used, so the file recorded is "coaching tip 999999.bmp".
        const int pictureID = agent && agent->characterID != 0 ? agent->characterID : ctlAgentEditor::kNoPictureID;
        ShowTipPicture(imgCharacterComment, pictureID, Picture(kTipPicture, pictureID),
                       BuiltInPicture(SpokenObjectPanel::kPictureSize - QSize(2, 2)));
        // All three fields are disabled; only the link button acts.
        for (QWidget* field : std::initializer_list<QWidget*>{txtName, txtCharacter, txtTip}) field->setEnabled(false);
        connect(cmdLink, &QPushButton::clicked, this, &ctlAsideShortEditor::cmdLink_Click);
        m_loading = false;
    });
}

void ctlAsideShortEditor::cmdLink_Click() {
    // Goes to the tip by the key built from its stored id.
    Handle(200000, "cmdLink_Click", [this] { GoToNode(BuildConversationKey(TypeLetter::Aside, m_targetId)); });
}

}  // namespace talvero
