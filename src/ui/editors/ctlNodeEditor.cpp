/*
 * Provides two panels for character comments. ctlNodeEditor edits one comment from the document:
 * it uses the shared SpokenObjectPanel fields plus an endpoint checkbox, and keeps a pointer to
 * the selected comment, which its handlers write through the session. ctlNodeShortEditor shows a
 * comment shortcut by reading the comment it points to. It fills every field read-only and offers
 * a button that moves the tree to that comment.
 */
#include "ui/editors/ctlNodeEditor.h"

#include "core/session/DocumentSession.h"
#include "core/editing/NameFromText.h"
#include "core/editing/TreeIcons.h"
#include "ui/editing/TreeWidgetAdapter.h"
#include "core/model/Keys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvero {

namespace {
const char* kModule = "Vx_ctlNodeEditor";
// Prefix passed to ShowPicture together with a character ID to show the speaker's picture.
const QString kCommentPicture = QStringLiteral("character comment ");
}  // namespace

ctlNodeEditor::ctlNodeEditor(const PanelContext& context, QWidget* parent)
    : SpokenObjectPanel(context, parent, QStringLiteral("Character Comment"), ModuleBase::ctlNodeEditor, kModule) {
    setObjectName(QStringLiteral("ctlNodeEditor"));
    Handle(100000, "UserControl_Initialize", [this] {
        // BuildFields receives the text field's caption, its object name and its handler names,
        // plus a lambda that adds the endpoint checkbox to the body.
        txtComment = BuildFields({QStringLiteral("Comment Text:"), QStringLiteral("txtComment"), "txtComment_GotFocus",
                                  "txtComment_MouseUp", "txtComment_Change"},
                                 [this] {
                                     cbxConclusion = new QCheckBox(QStringLiteral("This is a Conversation Endpoint"), this);
                                     cbxConclusion->setObjectName(QStringLiteral("cbxConclusion"));
                                     Body()->addWidget(cbxConclusion);
                                 });
        // The comment is looked up by the selected id and kept as a pointer, which the handlers
        // below write through.
        m_comment = &m_ctx.session.Document().nodules.Item(SelectedId());
        // The endpoint box is set before ShowObject fills the shared fields. All of this happens
        // while m_loading still makes cbxConclusion_Click return early.
        ShowEndpoint();
        ShowObject(TypeLetter::Nodule, m_comment->objectID, m_comment->txtName, m_comment->txtText, m_comment->agentID);
        connect(cbxConclusion, &QCheckBox::clicked, this, &ctlNodeEditor::cbxConclusion_Click);
        m_loading = false;
    });
}

ctlNodeEditor::~ctlNodeEditor() = default;

// A comment with responses is no endpoint.
void ctlNodeEditor::ShowEndpoint() {
    // Example: a comment with two responses and conclusion set shows an unchecked, disabled box. A
    // comment with no responses shows an enabled box that mirrors conclusion.
    const bool canEnd = m_comment->alternatives.IsEmpty();
    cbxConclusion->setEnabled(canEnd);
    cbxConclusion->setChecked(canEnd && m_comment->conclusion);
}

bool ctlNodeEditor::ShowChangesInPlace() {
    // Returns false when there is no comment or when the selection has moved to another object.
    // Otherwise it refreshes only the endpoint box, with m_loading set around the refresh.
    if (!m_comment || SelectedId() != m_comment->objectID) return false;
    m_loading = true;
    ShowEndpoint();
    m_loading = false;
    return true;
}

int ctlNodeEditor::NameAsText() const { return m_ctx.names.NodeNameAsText; }

void ctlNodeEditor::Rename(const QString& name) { m_ctx.session.Ops().RenameNodule(*m_comment, name); }

void ctlNodeEditor::ShowSpeakerPicture(int characterID) {
    ShowPicture(imgCharacterComment, kCommentPicture, characterID);
}

void ctlNodeEditor::cbxConclusion_Click() {
    if (m_loading || !m_comment) return;
    Handle(1200000, "cbxConclusion_Click", [this] {
        // The session's SetEndpoint receives the checkbox's new state; the box is enabled only
        // while the comment has no responses.
        m_ctx.session.SetEndpoint(*m_comment, cbxConclusion->isChecked());
    });
}

// ---- Comment Shortcut -------------------------------------------------------------

namespace {
const char* kShortModule = "Vx_ctlNodeShortEditor";
}

ctlNodeShortEditor::ctlNodeShortEditor(const PanelContext& context, QWidget* parent)
    : EditorPanel(context, parent, QStringLiteral("Comment Shortcut"), ModuleBase::ctlNodeShortEditor, kShortModule) {
    setObjectName(QStringLiteral("ctlNodeShortEditor"));
    Handle(100000, "UserControl_Initialize", [this] {
        txtName = AddLineField(QStringLiteral("Name:"), QString());
        auto* row = new QHBoxLayout;
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(QStringLiteral("Assigned Character:"), this));
        txtCharacter = new QLineEdit(this);
        column->addWidget(txtCharacter);
        column->addStretch(1);
        row->addLayout(column, 1);
        imgCharacterComment = AddPicture(row, SpokenObjectPanel::kPictureSize);
        Body()->addLayout(row);
        cbxConclusion = new QCheckBox(QStringLiteral("This is a Conversation Endpoint"), this);
        Body()->addWidget(cbxConclusion);
        txtComment = AddTextField(QStringLiteral("Comment Text:"), QString());
        cmdLink = new QPushButton(QStringLiteral("Go To Related Character Comment"), this);
        cmdLink->setObjectName(QStringLiteral("cmdLink"));
        cmdLink->setToolTip(QStringLiteral("The Related Comment"));
        Body()->addWidget(cmdLink);
        AddLogo(300000, "imgLogo_Click");

        const ConversationDocument& doc = m_ctx.session.Document();
        // The shortcut is found by the selected id, and its noduleID leads to the comment whose
        // values fill the panel.
        const NoduleShort& shortcut = doc.noduleShorts.Item(SelectedId());
        const Nodule& target = doc.nodules.Item(shortcut.noduleID);
        // Only the target's id is kept; cmdLink_Click uses it to build the tree key.
        m_targetId = target.objectID;
        txtName->setText(target.txtName);
        const Agent* agent = FindAgent(target.agentID);
        // A comment with no matching agent shows kNoneSelected. The picture is shown only for an
        // agent with a nonzero character ID.
        txtCharacter->setText(agent ? agent->txtName : kNoneSelected);
        txtComment->setPlainText(ToFieldText(target.txtText));
        cbxConclusion->setChecked(target.conclusion);
        if (agent && agent->characterID != 0) ShowPicture(imgCharacterComment, kCommentPicture, agent->characterID);
        // Every displayed field is disabled, so the link button remains the active control for
        // reaching the comment.
        for (QWidget* field : std::initializer_list<QWidget*>{txtName, txtCharacter, txtComment, cbxConclusion})
            field->setEnabled(false);
        connect(cmdLink, &QPushButton::clicked, this, &ctlNodeShortEditor::cmdLink_Click);
        m_loading = false;
    });
}

void ctlNodeShortEditor::cmdLink_Click() {
    // Moves to the comment through a conversation key built from the Nodule type letter and the
    // stored target id.
    Handle(200000, "cmdLink_Click", [this] { GoToNode(BuildConversationKey(TypeLetter::Nodule, m_targetId)); });
}

}  // namespace talvero
