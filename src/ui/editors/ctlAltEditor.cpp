#include "ui/editors/ctlAltEditor.h"

#include "ui/app/frmMain.h"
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
#include <QStandardItemModel>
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

ctlAltEditor::ctlAltEditor(frmMain& main, QWidget* parent)
    : EditorPanel(main, parent, QStringLiteral("Learner Response"), ModuleBase::ctlAltEditor, kModule) {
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

        const ConversationDocument& doc = m_main.Document();
        m_response = &doc.alternatives.Item(SelectedId());
        txtName->setText(m_response->txtName);
        txtComment->setPlainText(ToFieldText(m_response->txtText));
        txtName->setEnabled(m_main.AltNameAsText != 1);

        const bool hasNext = m_response->toNodeID != 0;
        ShowLinkButtons(hasNext);
        if (!hasNext) m_currentEntry = 0;
        int next = 0;
        if (m_response->toNodeType == TypeLetter::Nodule) next = m_response->toNodeID;
        else if (m_response->toNodeType == TypeLetter::NoduleShort) next = doc.noduleShorts.Item(m_response->toNodeID).noduleID;
        // Every comment of the document, filled in one go: large conversations hold
        // tens of thousands, and the list must not measure them all to size itself.
        auto* model = new QStandardItemModel(cbxNextComment);
        QList<QStandardItem*> rows;
        if (!hasNext) {
            auto* none = new QStandardItem(kNoneSelected);
            none->setData(0, Qt::UserRole);
            rows << none;
        }
        rows.reserve(doc.nodules.Count() + 1);
        for (const Nodule& c : doc.nodules) {
            auto* item = new QStandardItem(c.txtName);
            item->setData(c.objectID, Qt::UserRole);
            if (hasNext && c.objectID == next) m_currentEntry = static_cast<int>(rows.size());
            rows << item;
        }
        model->invisibleRootItem()->appendRows(rows);
        cbxNextComment->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        cbxNextComment->setMinimumContentsLength(16);
        cbxNextComment->setModel(model);
        if (auto* list = qobject_cast<QListView*>(cbxNextComment->view())) list->setUniformItemSizes(true);
        cbxNextComment->setCurrentIndex(m_currentEntry);

        connect(txtName, &QLineEdit::textChanged, this, &ctlAltEditor::txtName_Change);
        connect(txtComment, &QPlainTextEdit::textChanged, this, &ctlAltEditor::txtComment_Change);
        connect(cbxNextComment, QOverload<int>::of(&QComboBox::activated), this, [this](int) { cbxNextComment_Click(); });
        connect(cmdAddComment, &QPushButton::clicked, this, &ctlAltEditor::cmdAddComment_Click);
        connect(cmdRemoveComment, &QPushButton::clicked, this, &ctlAltEditor::cmdRemoveComment_Click);
        m_loading = false;
    });
}

void ctlAltEditor::ShowLinkButtons(bool hasNext) {
    cmdAddComment->setVisible(!hasNext);
    cmdAddComment->setEnabled(!hasNext);
    cmdRemoveComment->setVisible(hasNext);
    cmdRemoveComment->setEnabled(hasNext);
}

QString ctlAltEditor::ResponseKey() const { return BuildConversationKey(TypeLetter::Alternative, m_response->objectID); }

QString ctlAltEditor::AddShortcutTo(int commentId) {
    const QString key = m_main.Ops().AddNodeNoduleShort(ResponseKey(), BuildConversationKey(TypeLetter::Nodule, commentId), 0,
                                                        QString(), false, false);
    m_main.Tree().EnsureVisible(key);
    return key;
}

int ctlAltEditor::OwnShortcut() const {
    for (const NoduleShort& s : m_main.Document().noduleShorts)
        if (s.parentID == m_response->objectID && s.parentType == TypeLetter::Alternative) return s.objectID;
    return 0;
}

bool ctlAltEditor::ConfirmDeletion(const QString& text) {
    PromptMessage question;
    question.title = QStringLiteral("Delete Character Comment");
    question.text = text;
    question.buttons = PromptButtons::OkCancel;
    question.defaultAnswer = PromptAnswer::Cancel;
    return m_main.Prompts().Message(&m_main, question) == PromptAnswer::Ok;
}

void ctlAltEditor::txtName_Change() {
    if (m_loading || !m_response) return;
    Handle(300000, "txtName_Change", [this] {
        m_main.Ops().RenameAlternative(*m_response, txtName->text());
    });
}

void ctlAltEditor::txtComment_Change() {
    if (m_loading || !m_response) return;
    Handle(600000, "txtComment_Change", [this] {
        m_response->txtText = FromFieldText(txtComment->toPlainText());
        if (m_main.AltNameAsText == 1) txtName->setText(NameFromText(m_response->txtText));
    });
}

void ctlAltEditor::cbxNextComment_Click() {
    if (m_loading || !m_response) return;
    Handle(800000, "cbxNextComment_Click", [this] {
        // Everything needed is read now: the removals below replace this panel.
        const int chosen = cbxNextComment->currentData().toInt();
        Alternative& response = *m_response;
        if (chosen == response.toNodeID) return;
        ConversationTree& ops = m_main.Ops();
        const QString responseKey = ResponseKey();
        if (response.toNodeID == 0) {
            ShowLinkButtons(true);
            AddShortcutTo(chosen);
            const int index = cbxNextComment->currentIndex();
            m_loading = true;
            cbxNextComment->removeItem(0);
            m_currentEntry = index - 1;
            cbxNextComment->setCurrentIndex(m_currentEntry);
            m_loading = false;
            return;
        }
        if (response.toNodeType == TypeLetter::NoduleShort) {
            const int own = OwnShortcut();
            if (own == 0) return;
            ShowLinkButtons(true);
            ops.RemoveNodeNoduleShort(BuildConversationKey(TypeLetter::NoduleShort, own));
            AddShortcutTo(chosen);
        } else {
            if (!ConfirmDeletion(kChangeQuestion)) {
                cbxNextComment->setCurrentIndex(m_currentEntry);
                return;
            }
            ShowLinkButtons(true);
            ops.RemoveNodeNodule(BuildConversationKey(TypeLetter::Nodule, response.toNodeID));
            // The chosen comment may have gone with the deleted one.
            if (m_main.Document().nodules.Contains(chosen)) AddShortcutTo(chosen);
            else m_main.SetStatusText(kChosenCommentDeleted);
        }
        GoToNode(responseKey);
    });
}

void ctlAltEditor::cmdAddComment_Click() {
    if (m_loading || !m_response) return;
    Handle(900000, "cmdAddComment_Click", [this] {
        const QString key =
            m_main.Ops().AddNodeNodule(ResponseKey(), BuildPaletteKey(TypeLetter::Nodule), 0, QString(), false);
        m_main.Tree().EnsureVisible(key);
        m_main.Tree().SetDropHighlightKey(QString());
        GoToNode(key);
    });
}

void ctlAltEditor::cmdRemoveComment_Click() {
    if (m_loading || !m_response) return;
    Handle(1000000, "cmdRemoveComment_Click", [this] {
        KeyedTree& tree = m_main.Tree();
        tree.SetDropHighlightKey(tree.SelectedKey());
        Alternative& response = *m_response;
        if (response.toNodeType == TypeLetter::Nodule && response.toNodeID != 0) {
            if (!ConfirmDeletion(kRemoveQuestion)) {
                cbxNextComment->setCurrentIndex(m_currentEntry);
                return;
            }
            m_main.Ops().RemoveNodeNodule(BuildConversationKey(TypeLetter::Nodule, response.toNodeID));
            m_main.tvConversation_NodeClick();
        } else if (response.toNodeType == TypeLetter::NoduleShort) {
            const int own = OwnShortcut();
            if (own == 0) return;
            m_main.Ops().RemoveNodeNoduleShort(BuildConversationKey(TypeLetter::NoduleShort, own));
            m_main.tvConversation_NodeClick();
        }
    });
}

// ---- Response Shortcut ---------------------------------------------------------

namespace {
const char* kShortModule = "Vx_ctlAltShortEditor";
}

ctlAltShortEditor::ctlAltShortEditor(frmMain& main, QWidget* parent)
    : EditorPanel(main, parent, QStringLiteral("Response Shortcut"), ModuleBase::ctlAltShortEditor, kShortModule) {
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

        const ConversationDocument& doc = m_main.Document();
        const AlternativeShort& shortcut = doc.alternativeShorts.Item(SelectedId());
        const Alternative& target = doc.alternatives.Item(shortcut.alternativeID);
        m_targetId = target.objectID;
        txtName->setText(target.txtName);
        txtComment->setPlainText(ToFieldText(target.txtText));
        QString next = kNoneSelected;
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
    Handle(200000, "cmdLink_Click", [this] { GoToNode(BuildConversationKey(TypeLetter::Alternative, m_targetId)); });
}

}  // namespace talvero
