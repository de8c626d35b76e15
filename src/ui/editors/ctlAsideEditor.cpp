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
const QSize kPictureSize(98, 122);

// Shows a tip picture, or the built-in one when its file is missing. The label
// keeps the name of the file it was asked to show.
void ShowTipPicture(QLabel* label, int characterID, const QPixmap& picture, const QPixmap& builtIn) {
    label->setProperty("pictureFile", kTipPicture + QString::number(characterID) + QStringLiteral(".bmp"));
    label->setPixmap(picture.isNull() ? builtIn
                                      : picture.scaled(label->size() - QSize(2, 2), Qt::KeepAspectRatio,
                                                       Qt::SmoothTransformation));
}
}  // namespace

ctlAsideEditor::ctlAsideEditor(const PanelContext& context, QWidget* parent)
    : EditorPanel(context, parent, QStringLiteral("Coaching Tip"), ModuleBase::ctlAsideEditor, kModule) {
    setObjectName(QStringLiteral("ctlAsideEditor"));
    Handle(100000, "UserControl_Initialize", [this] {
        txtName = AddLineField(QStringLiteral("Name:"), QStringLiteral("The Comment Name"));
        txtName->setObjectName(QStringLiteral("txtName"));
        lblName = AddPreferenceLink(200000, "lblName_Click");
        Body()->addWidget(lblName);

        cbxCharacter = AddCharacterRow(kPictureSize, &imgCharacterComment);

        txtTip = AddTextField(QStringLiteral("Tip Text:"), QStringLiteral("The Comment Text"));
        txtTip->setObjectName(QStringLiteral("txtTip"));
        AddLogo(1100000, "imgLogo_Click");

        WatchFocus(txtName, 300000, "txtName_GotFocus");
        WatchContextMenu(txtName, 500000, "txtName_MouseUp");
        WatchFocus(txtTip, 600000, "txtTip_GotFocus");
        WatchContextMenu(txtTip, 800000, "txtTip_MouseUp");
        WatchFocus(cbxCharacter, 900000, "cbxCharacter_GotFocus");

        m_tip = &m_ctx.session.Document().Asides.Item(SelectedId());
        txtName->setText(m_tip->txtName);
        txtTip->setPlainText(ToFieldText(m_tip->txtText));
        txtName->setEnabled(m_ctx.names.AsideNameAsText != 1);
        FillCharacterList(cbxCharacter, m_tip->agentID);
        if (const Agent* agent = FindAgent(m_tip->agentID); agent && agent->characterID != 0)
            ShowTipPicture(imgCharacterComment, agent->characterID, Picture(kTipPicture, agent->characterID),
                           BuiltInPicture(kPictureSize - QSize(2, 2)));

        connect(txtName, &QLineEdit::textChanged, this, &ctlAsideEditor::txtName_Change);
        connect(txtTip, &QPlainTextEdit::textChanged, this, &ctlAsideEditor::txtTip_Change);
        connect(cbxCharacter, QOverload<int>::of(&QComboBox::activated), this, [this](int) { cbxCharacter_Click(); });
        m_loading = false;
    });
}

ctlAsideEditor::~ctlAsideEditor() = default;

void ctlAsideEditor::txtName_Change() {
    if (m_loading || !m_tip) return;
    Handle(400000, "txtName_Change", [this] {
        m_ctx.session.Ops().RenameAside(*m_tip, txtName->text());
    });
}

void ctlAsideEditor::txtTip_Change() {
    if (m_loading || !m_tip) return;
    Handle(700000, "txtTip_Change", [this] {
        m_tip->txtText = FromFieldText(txtTip->toPlainText());
        if (m_ctx.names.AsideNameAsText == 1) txtName->setText(NameFromText(m_tip->txtText));
    });
}

void ctlAsideEditor::cbxCharacter_Click() {
    if (m_loading || !m_tip) return;
    Handle(1000000, "cbxCharacter_Click", [this] {
        const int id = cbxCharacter->currentData().toInt();
        m_tip->agentID = id;
        if (id == 0) return;
        if (const Agent* agent = FindAgent(id); agent && agent->characterID != 0)
            ShowTipPicture(imgCharacterComment, agent->characterID, Picture(kTipPicture, agent->characterID),
                           BuiltInPicture(kPictureSize - QSize(2, 2)));
        DropNoneEntry(cbxCharacter);
    });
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
        imgCharacterComment = AddPicture(row, kPictureSize);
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
        m_targetId = target.objectID;
        txtName->setText(target.txtName);
        const Agent* agent = FindAgent(target.agentID);
        txtCharacter->setText(agent ? agent->txtName : kNoneSelected);
        txtTip->setPlainText(ToFieldText(target.txtText));
        const int pictureID = agent && agent->characterID != 0 ? agent->characterID : ctlAgentEditor::kNoPictureID;
        ShowTipPicture(imgCharacterComment, pictureID, Picture(kTipPicture, pictureID),
                       BuiltInPicture(kPictureSize - QSize(2, 2)));
        for (QWidget* field : std::initializer_list<QWidget*>{txtName, txtCharacter, txtTip}) field->setEnabled(false);
        connect(cmdLink, &QPushButton::clicked, this, &ctlAsideShortEditor::cmdLink_Click);
        m_loading = false;
    });
}

void ctlAsideShortEditor::cmdLink_Click() {
    Handle(200000, "cmdLink_Click", [this] { GoToNode(BuildConversationKey(TypeLetter::Aside, m_targetId)); });
}

}  // namespace talvero
