/*
 * Provides the panel of a Learner Response and the read-only panel of a Response Shortcut. The
 * response panel keeps a pointer to the response in the document and writes name and text edits
 * straight into it through the session. It also manages the Next Comment: a combo box over every
 * comment, plus Add and Remove buttons of which only one shows at a time. Changing or removing a
 * Next Comment the response owns first asks the author. After a change the panel either adjusts
 * itself in place or goes back to the response's node. The shortcut panel shows its target
 * response disabled and links to it.
 */
#include "ui/editors/ctlAltEditor.h"

#include "core/session/DocumentSession.h"
#include "ui/editors/CommentListModel.h"
#include "ui/diag/UserPrompts.h"
#include "core/editing/NameFromText.h"
#include "core/editing/TreeIcons.h"
#include "ui/editing/TreeWidgetAdapter.h"
#include "core/model/Keys.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QListView>
#include <QPushButton>
#include <QTreeWidget>

namespace talvero {

namespace {
const char* kModule = "Vx_cltAltEditor";
}  // namespace

const QString ctlAltEditor::kChangeQuestion = QStringLiteral(
    "By changing the Character Comment associated with this Learner Response you\r\n"
    "will DELETE the current Character Comment from the Conversation. Do you want\r\n"
    "to continue?\r\n"
    "\r\n"
    "This will NOT affect any Shortcuts that refer to the affected Character Comment.");

const QString ctlAltEditor::kRemoveQuestion = QStringLiteral(
    "Removing the Character Comment associated with this Learner Response\r\n"
    "will DELETE the current Character Comment from the Conversation. Do you want\r\n"
    "to continue?\r\n"
    "\r\n"
    "This will NOT affect any Shortcuts that refer to the affected Character Comment.");

const QString ctlAltEditor::kChosenCommentDeleted = QStringLiteral(
    "The chosen Character Comment was deleted with the old Next Comment, so this Learner Response now has no Next "
    "Comment.");

ctlAltEditor::ctlAltEditor(const PanelContext& context, QWidget* parent)
    : EditorPanel(context, parent, QStringLiteral("Learner Response"), ModuleBase::ctlAltEditor, kModule) {
    setObjectName(QStringLiteral("ctlAltEditor"));
    Handle(100000, "UserControl_Initialize", [this] {
        txtName = AddLineField(QStringLiteral("Name: "), QStringLiteral("The Learner Response Name"));
        txtName->setObjectName(QStringLiteral("txtName"));
        lblName = AddPreferenceLink(1200000, "lblName_Click");
        Body()->addWidget(lblName);
        txtComment = AddTextField(QStringLiteral("Response Text:"), QStringLiteral("The Learner Response Text"));
        txtComment->setObjectName(QStringLiteral("txtComment"));
        cbxNextComment = AddList(QStringLiteral("Next Comment:"),
                                 QStringLiteral("The Next Character Comment After this Learner Response"));
        cbxNextComment->setObjectName(QStringLiteral("cbxNextComment"));
        auto* buttons = new QHBoxLayout;
        cmdAddComment = new QPushButton(QStringLiteral(" + Add New"), this);
        cmdAddComment->setObjectName(QStringLiteral("cmdAddComment"));
        cmdAddComment->setToolTip(QStringLiteral("Add a new Character Comment to this Learner Response"));
        cmdRemoveComment = new QPushButton(QStringLiteral("Remove"), this);
        cmdRemoveComment->setObjectName(QStringLiteral("cmdRemoveComment"));
        cmdRemoveComment->setToolTip(QStringLiteral("Add a new Character Comment to this Learner Response"));
        buttons->addStretch(1);
        buttons->addWidget(cmdAddComment);
        buttons->addWidget(cmdRemoveComment);
        Body()->addLayout(buttons);
        AddLogo(1100000, "imgLogo_Click");

        WatchFocus(txtName, 200000, "txtName_GotFocus");
        WatchContextMenu(txtName, 400000, "txtName_MouseUp");
        WatchFocus(txtComment, 500000, "txtComment_GotFocus");
        WatchContextMenu(txtComment, 700000, "txtComment_MouseUp");

        const ConversationDocument& doc = m_ctx.session.Document();
        // Points into the document; every handler below reads and writes the response through it.
        m_response = &doc.alternatives.Item(SelectedId());
        txtName->setText(m_response->txtName);
        txtComment->setPlainText(ToFieldText(m_response->txtText));
        // When the preference is 1 the name follows the text, so it cannot be typed.
        txtName->setEnabled(m_ctx.names.AltNameAsText != 1);

        // Sizing by a fixed minimum of 16 characters, and uniform row heights in the popup, spare
        // the combo box from measuring each of possibly tens of thousands of entries.
        cbxNextComment->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        cbxNextComment->setMinimumContentsLength(16);
        ShowNextComment();
        if (auto* list = qobject_cast<QListView*>(cbxNextComment->view())) list->setUniformItemSizes(true);

        connect(txtName, &QLineEdit::textChanged, this, &ctlAltEditor::txtName_Change);
        connect(txtComment, &QPlainTextEdit::textChanged, this, &ctlAltEditor::txtComment_Change);
        connect(cbxNextComment, QOverload<int>::of(&QComboBox::activated), this, [this](int) { cbxNextComment_Click(); });
        connect(cmdAddComment, &QPushButton::clicked, this, &ctlAltEditor::cmdAddComment_Click);
        connect(cmdRemoveComment, &QPushButton::clicked, this, &ctlAltEditor::cmdRemoveComment_Click);
        m_loading = false;
    });
}

void ctlAltEditor::ShowNextComment() {
    const ConversationDocument& doc = m_ctx.session.Document();
    const bool hasNext = m_response->toNodeID != 0;
    ShowLinkButtons(hasNext);
    // With no next comment, the model is built with true as its second argument and row 0 is
    // current. That row 0 is the entry cbxNextComment_Click removes after the first choice.
    if (!hasNext) m_currentEntry = 0;
    int next = 0;
    // A response may lead to a comment or to a Comment Shortcut. For a shortcut, the list shows
    // the comment it stands for: a response pointing at shortcut 7 whose noduleID is 42 selects
    // the row of comment 42.
    if (m_response->toNodeType == TypeLetter::Nodule) next = m_response->toNodeID;
    else if (m_response->toNodeType == TypeLetter::NoduleShort) next = doc.noduleShorts.Item(m_response->toNodeID).noduleID;
    // Every comment of the document: large conversations hold tens of thousands,
    // so the list reads their names only as it shows them. The list's earlier
    // model, a child of the list, goes with the change of model.
    auto* model = new CommentListModel(doc, !hasNext, cbxNextComment);
    if (hasNext) m_currentEntry = model->RowOf(next);
    cbxNextComment->setModel(model);
    cbxNextComment->setCurrentIndex(m_currentEntry);
}

bool ctlAltEditor::ShowChangesInPlace() {
    // Returning false tells the caller to rebuild the panel: either no response is shown, or the
    // tree's selection has moved to another object.
    if (!m_response || SelectedId() != m_response->objectID) return false;
    // m_loading brackets the rebuild so the new model and current index are not handled as the
    // author's choice.
    m_loading = true;
    ShowNextComment();
    m_loading = false;
    return true;
}

void ctlAltEditor::ShowLinkButtons(bool hasNext) {
    cmdAddComment->setVisible(!hasNext);
    cmdAddComment->setEnabled(!hasNext);
    cmdRemoveComment->setVisible(hasNext);
    cmdRemoveComment->setEnabled(hasNext);
}

// The tree key of this response, built from its type letter and object id.
QString ctlAltEditor::ResponseKey() const { return BuildConversationKey(TypeLetter::Alternative, m_response->objectID); }

bool ctlAltEditor::ConfirmDeletion(const QString& text) {
    return ConfirmOkCancel(m_ctx.prompts, m_ctx.window.Window(), QStringLiteral("Delete Character Comment"), text);
}

void ctlAltEditor::txtName_Change() {
    if (m_loading || !m_response) return;
    Handle(300000, "txtName_Change", [this] {
        m_ctx.session.TypeInto(TypeLetter::Alternative, m_response->objectID, QStringLiteral("name"),
                               [this] { m_ctx.session.Ops().RenameAlternative(*m_response, txtName->text()); });
    });
}

void ctlAltEditor::txtComment_Change() {
    if (m_loading || !m_response) return;
    Handle(600000, "txtComment_Change", [this] {
        m_ctx.session.TypeInto(TypeLetter::Alternative, m_response->objectID, QStringLiteral("text"), [this] {
            m_response->txtText = FromFieldText(txtComment->toPlainText());
            // setText fires textChanged, so txtName_Change then renames the response inside its
            // own "name" edit.
            if (m_ctx.names.AltNameAsText == 1) txtName->setText(NameFromText(m_response->txtText));
        });
    });
}

void ctlAltEditor::cbxNextComment_Click() {
    if (m_loading || !m_response) return;
    Handle(800000, "cbxNextComment_Click", [this] {
        // Everything needed is read now: a deletion below replaces this panel.
        const int chosen = cbxNextComment->currentData().toInt();
        Alternative& response = *m_response;
        // Choosing the comment already linked changes nothing.
        if (chosen == response.toNodeID) return;
        const bool hadNone = response.toNodeID == 0;
        // An owned Next Comment is deleted by the change, so the author must agree. On Cancel the
        // list shows the previously current entry again.
        if (DocumentSession::NextCommentIsOwned(response) && !ConfirmDeletion(kChangeQuestion)) {
            cbxNextComment->setCurrentIndex(m_currentEntry);
            return;
        }
        // Read before SetNextComment, which may delete objects and replace this panel.
        const QString responseKey = ResponseKey();
        const DocumentSession::NextCommentChange change = m_ctx.session.SetNextComment(response, chosen);
        // When changed is false the session left the link as it was, so neither the tree nor the
        // panel needs updating.
        if (!change.changed) return;
        if (!change.shortcutKey.isEmpty()) m_ctx.tree.EnsureVisible(change.shortcutKey);
        if (change.chosenGone) m_ctx.window.SetStatusText(kChosenCommentDeleted);
        // A first link keeps the panel in place. Any other change goes to the response's node by
        // the key read before the edit.
        if (hadNone) {
            // The panel stays: "<none selected>" goes and the chosen entry is current.
            ShowLinkButtons(true);
            const int index = cbxNextComment->currentIndex();
            m_loading = true;
            // Removing row 0 moves every row up by one, so a choice at index 5 becomes index 4.
            // m_loading keeps this index change from being handled as a new choice.
            cbxNextComment->removeItem(0);
            m_currentEntry = index - 1;
            cbxNextComment->setCurrentIndex(m_currentEntry);
            m_loading = false;
            return;
        }
        GoToNode(responseKey);
    });
}

void ctlAltEditor::cmdAddComment_Click() {
    if (m_loading || !m_response) return;
    Handle(900000, "cmdAddComment_Click", [this] {
        // AddNextComment returns the tree key of the new comment, which is brought into view and
        // then gone to.
        const QString key = m_ctx.session.AddNextComment(*m_response);
        m_ctx.tree.EnsureVisible(key);
        // An empty key clears any drop highlight before moving to the new node.
        m_ctx.tree.SetDropHighlightKey(QString());
        GoToNode(key);
    });
}

void ctlAltEditor::cmdRemoveComment_Click() {
    if (m_loading || !m_response) return;
    Handle(1000000, "cmdRemoveComment_Click", [this] {
        // The response's node is highlighted while the question is asked. ClearOtherSelections
        // removes that highlight once the comment is removed.
        m_ctx.tree.SetDropHighlightKey(m_ctx.tree.SelectedKey());
        if (DocumentSession::NextCommentIsOwned(*m_response) && !ConfirmDeletion(kRemoveQuestion)) {
            cbxNextComment->setCurrentIndex(m_currentEntry);
            return;
        }
        if (m_ctx.session.RemoveNextComment(*m_response)) m_ctx.window.ClearOtherSelections();
    });
}

// ---- Response Shortcut ---------------------------------------------------------

namespace {
const char* kShortModule = "Vx_ctlAltShortEditor";
}

ctlAltShortEditor::ctlAltShortEditor(const PanelContext& context, QWidget* parent)
    : EditorPanel(context, parent, QStringLiteral("Response Shortcut"), ModuleBase::ctlAltShortEditor, kShortModule) {
    setObjectName(QStringLiteral("ctlAltShortEditor"));
    Handle(100000, "UserControl_Initialize", [this] {
        txtName = AddLineField(QStringLiteral("Name: "), QStringLiteral("The Learner Response Name"));
        txtComment = AddTextField(QStringLiteral("Response Text:"), QStringLiteral("The Learner Response Text"));
        txtNextComment = AddLineField(QStringLiteral("Next Comment:"), QStringLiteral("The Learner Response Name"));
        cmdLink = new QPushButton(QStringLiteral("Go To Related Learner Response"), this);
        cmdLink->setObjectName(QStringLiteral("cmdLink"));
        cmdLink->setToolTip(QStringLiteral("The Related Comment"));
        Body()->addWidget(cmdLink);
        AddLogo(300000, "imgLogo_Click");

        const ConversationDocument& doc = m_ctx.session.Document();
        // The shortcut shows its target response's data, disabled; only the link button acts.
        const AlternativeShort& shortcut = doc.alternativeShorts.Item(SelectedId());
        const Alternative& target = doc.alternatives.Item(shortcut.alternativeID);
        m_targetId = target.objectID;
        txtName->setText(target.txtName);
        txtComment->setPlainText(ToFieldText(target.txtText));
        QString next = kNoneSelected;
        // Here any type other than a comment is read as a Comment Shortcut and resolved to its
        // comment: shortcut 7 with noduleID 42 shows the name of comment 42. With no next comment,
        // kNoneSelected is shown.
        if (target.toNodeID != 0) {
            const int commentId = target.toNodeType == TypeLetter::Nodule
                                      ? target.toNodeID
                                      : doc.noduleShorts.Item(target.toNodeID).noduleID;
            next = doc.nodules.Item(commentId).txtName;
        }
        txtNextComment->setText(next);
        for (QWidget* field : std::initializer_list<QWidget*>{txtName, txtComment, txtNextComment}) field->setEnabled(false);
        connect(cmdLink, &QPushButton::clicked, this, &ctlAltShortEditor::cmdLink_Click);
        m_loading = false;
    });
}

void ctlAltShortEditor::cmdLink_Click() {
    // Goes to the target response by the key built from its stored id.
    Handle(200000, "cmdLink_Click", [this] { GoToNode(BuildConversationKey(TypeLetter::Alternative, m_targetId)); });
}

}  // namespace talvero
