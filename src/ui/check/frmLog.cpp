/*
 * Implements the warnings log dialog. It builds three red object lists under captions and
 * refreshes them from a conversation check of the open document. A double click on an entry goes
 * to that object. A timer drives refreshing, and it runs only while the log is visible and not the
 * active window: activation stops it, and deactivation restarts it. Each handler runs through
 * Handle, so a thrown error reaches the common report under the log's module base. Finish Publish
 * calls a callback that the owner sets.
 */
#include "ui/check/frmLog.h"

#include "core/check/ConversationCheck.h"
#include "core/session/DocumentSession.h"
#include "ui/diag/ErrorReport.h"
#include "ui/editing/ObjectListModel.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace talvero {

namespace {
// The module name passed with each report. ReportError builds its text from the numbers only.
const char* kModule = "Vx_frmLog";

// Procedure numbers of the log's handlers. The double click in the tips list
// takes the next number after the others.
namespace Procedure {
constexpr int Load = 100000;
constexpr int Activate = 200000;
constexpr int Deactivate = 300000;
constexpr int Timer = 400000;
constexpr int CommentDoubleClick = 500000;
constexpr int ResponseDoubleClick = 600000;
constexpr int UpdateWarnings = 700000;
constexpr int FinishPublish = 800000;
constexpr int TipDoubleClick = 900000;
}  // namespace Procedure

// Turns each warning into a list entry with its text, type letter and object ID, leaving the
// fourth field empty. The order is kept, and no warnings give an empty list.
QVector<ObjectListModel::Entry> Entries(const QVector<Warning>& warnings) {
    QVector<ObjectListModel::Entry> entries;
    entries.reserve(warnings.size());
    for (const Warning& w : warnings) entries.push_back({w.text, w.typeLetter, w.objectID, QString()});
    return entries;
}
}  // namespace

template <class Work>
void frmLog::Handle(int procedureNumber, const char* procedureName, Work&& work) {
    RunHandler(m_ctx.errors, ModuleBase::frmLog, kModule, procedureNumber, procedureName, std::forward<Work>(work));
}

// The build runs inside the Load handler, so a failure while making the dialog is reported under
// 60000000 + 100000 = 60100000.
frmLog::frmLog(const PanelContext& context) : QDialog(context.window.Window()), m_ctx(context) {
    Handle(Procedure::Load, "Form_Load", [this] { Form_Load(); });
}

frmLog::~frmLog() = default;

void frmLog::Form_Load() {
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("Warnings Log"));
    // A fixed dialog border: no minimise or maximise buttons, not in the task bar.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    // Takes the main window's icon, because the dialog has no icon of its own.
    setWindowIcon(m_ctx.window.Window()->windowIcon());
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    setFont(font);

    // The timer is made stopped. Only Form_Deactivate starts it.
    tmr = new QTimer(this);
    tmr->setObjectName(QStringLiteral("tmr"));
    tmr->setInterval(kRefreshInterval);
    connect(tmr, &QTimer::timeout, this, &frmLog::tmr_Timer);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    layout->addLayout(top);
    auto* status = new QVBoxLayout;
    status->addWidget(new QLabel(QStringLiteral("Current Conversation Status:"), this));
    // Each call makes a label and appends it to the status column, so the call order below stacks
    // comments, responses, then tips.
    auto caption = [this, status](const QString& name) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        status->addWidget(label);
        return label;
    };
    lblCommentWarnings = caption(QStringLiteral("lblCommentWarnings"));
    lblResponseWarnings = caption(QStringLiteral("lblResponseWarnings"));
    lblTipWarnings = caption(QStringLiteral("lblTipWarnings"));
    top->addLayout(status, 0, 0, Qt::AlignTop | Qt::AlignLeft);

    auto* buttons = new QVBoxLayout;
    cmdCheckConversation = new QPushButton(QStringLiteral("Update Warnings"), this);
    cmdCheckConversation->setObjectName(QStringLiteral("cmdCheckConversation"));
    cmdPublish = new QPushButton(QStringLiteral("Finish Publish"), this);
    cmdPublish->setObjectName(QStringLiteral("cmdPublish"));
    buttons->addWidget(cmdCheckConversation);
    buttons->addWidget(cmdPublish);
    top->addLayout(buttons, 0, 1, Qt::AlignTop | Qt::AlignRight);
    connect(cmdCheckConversation, &QPushButton::clicked, this, &frmLog::cmdCheckConversation_Click);
    connect(cmdPublish, &QPushButton::clicked, this, &frmLog::cmdPublish_Click);

    // AddList appends a heading and a list to the dialog's main layout, below the top grid. The
    // order of these three calls is therefore their order on screen. Each call stores its model in
    // the member passed by reference.
    lstCommentWarnings = AddList(QStringLiteral("lstCommentWarnings"),
                                 QStringLiteral("Double Click on the Character Comment Warning to edit the object."), m_comments);
    lstResponseWarnings = AddList(QStringLiteral("lstResponseWarnings"),
                                  QStringLiteral("Double Click on the Learner Response Warning to edit the object."), m_responses);
    lstTipWarnings = AddList(QStringLiteral("lstTipWarnings"),
                             QStringLiteral("Double Click on the Coaching Tip Warning to edit the object."), m_tips);
    connect(lstCommentWarnings, &QListView::doubleClicked, this, &frmLog::lstCommentWarnings_DblClick);
    connect(lstResponseWarnings, &QListView::doubleClicked, this, &frmLog::lstResponseWarnings_DblClick);
    connect(lstTipWarnings, &QListView::doubleClicked, this, &frmLog::lstTipWarnings_DblClick);

    // Nothing is open yet: the captions read zero.
    CheckConversation();
    setFixedSize(440, 520);
}

// Relies on layout() already being the vertical layout made in Form_Load. Called earlier, it would
// have no layout to add to.
QListView* frmLog::AddList(const QString& name, const QString& caption, ObjectListModel*& model) {
    auto* heading = new QLabel(caption, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout()->addWidget(heading);
    auto* list = new QListView(this);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One row height for all: a long list lays out without measuring every entry.
    list->setUniformItemSizes(true);
    // The model is parented to its list, so the list owns it. Entries are drawn in red.
    model = new ObjectListModel(Qt::red, list);
    list->setModel(model);
    layout()->addWidget(list);
    return list;
}

// Exceptions from the check are not caught here; they reach whichever handler called this, such as
// the timer's or Update Warnings'.
int frmLog::CheckConversation() {
    const CheckResult result = talvero::CheckConversation(m_ctx.session.Document());
    ShowWarnings(result);
    return result.Total();
}

void frmLog::ShowWarnings(const CheckResult& result) {
    m_comments->SetEntries(Entries(result.comments));
    m_responses->SetEntries(Entries(result.responses));
    m_tips->SetEntries(Entries(result.tips));
    lblCommentWarnings->setText(result.commentsCaption);
    lblResponseWarnings->setText(result.responsesCaption);
    lblTipWarnings->setText(result.tipsCaption);
}

// Activation changes only start or stop the timer. The event always goes on to QDialog, and its
// result is returned, so normal processing is kept.
bool frmLog::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) Form_Activate();
    else if (e->type() == QEvent::WindowDeactivate) Form_Deactivate();
    return QDialog::event(e);
}

// While the log is active the author reads it: it changes only on request.
void frmLog::Form_Activate() {
    Handle(Procedure::Activate, "Form_Activate", [this] { tmr->stop(); });
}

void frmLog::Form_Deactivate() {
    Handle(Procedure::Deactivate, "Form_Deactivate", [this] {
        // The visibility test keeps a deactivation that arrives while the log is hidden from
        // restarting refreshes.
        if (isVisible()) tmr->start();
    });
}

// A closed log is not refreshed: View > Log refreshes it when it is shown again.
void frmLog::hideEvent(QHideEvent* e) {
    tmr->stop();
    QDialog::hideEvent(e);
}

void frmLog::tmr_Timer() {
    Handle(Procedure::Timer, "tmr_Timer", [this] { CheckConversation(); });
}

void frmLog::cmdCheckConversation_Click() {
    Handle(Procedure::UpdateWarnings, "cmdCheckConversation_Click", [this] { CheckConversation(); });
}

// Publishes regardless of the warnings, without a new check.
void frmLog::cmdPublish_Click() {
    Handle(Procedure::FinishPublish, "cmdPublish_Click", [this] {
        if (m_finishPublish) m_finishPublish();
    });
}

void frmLog::lstCommentWarnings_DblClick() {
    Handle(Procedure::CommentDoubleClick, "lstCommentWarnings_DblClick", [this] { GoToSelected(lstCommentWarnings); });
}

void frmLog::lstResponseWarnings_DblClick() {
    Handle(Procedure::ResponseDoubleClick, "lstResponseWarnings_DblClick", [this] { GoToSelected(lstResponseWarnings); });
}

void frmLog::lstTipWarnings_DblClick() {
    Handle(Procedure::TipDoubleClick, "lstTipWarnings_DblClick", [this] { GoToSelected(lstTipWarnings); });
}

// With no entry selected, or an entry whose object was removed after the last
// refresh, nothing happens: the next refresh drops such an entry.
void frmLog::GoToSelected(QListView* list) {
    // The static_cast relies on every list passed in having an ObjectListModel, set by AddList.
    const auto* model = static_cast<const ObjectListModel*>(list->model());
    GoToObjectNode(m_ctx, model->Key(list->currentIndex().row()));
}

}  // namespace talvero
