#include "ui/app/DocumentCommands.h"

#include "core/diag/TalveroError.h"
#include "core/model/Keys.h"
#include "core/session/DocumentSession.h"
#include "ui/diag/ErrorReport.h"
#include "ui/diag/UserPrompts.h"
#include "ui/editing/TreeWidgetAdapter.h"

#include <QDir>

namespace talvero {

const QString DocumentCommands::kCaptionSuffix = QStringLiteral("Halvard Systems - Talvero");

namespace {
const QString kDocumentFilter = QStringLiteral("VxConversation Files (*.cvd)|*.cvd");
const QString kSaveQuestionTitle = QStringLiteral("Save Current Conversation");
}  // namespace

template <class Work>
void DocumentCommands::Handle(int procedureNumber, const char* procedureName, Work&& work) {
    RunHandler(m_ctx.errors, ModuleBase::frmMain, "Vx_frmMain", procedureNumber, procedureName,
               std::forward<Work>(work));
}

DocumentCommands::DocumentCommands(const PanelContext& context, DocumentWindow& window)
    : m_ctx(context), m_window(window) {}

QString DocumentCommands::CaptionFor(const QString& conversationName) {
    return conversationName.isEmpty() ? kCaptionSuffix : conversationName + QStringLiteral(" - ") + kCaptionSuffix;
}

bool DocumentCommands::ClearFile(bool cancelAvail) {
    DocumentSession& session = m_ctx.session;
    if (session.HasConversation()) {
        const PromptAnswer answer =
            AskYesNo(m_ctx.prompts, m_ctx.window.Window(), kSaveQuestionTitle,
                     QStringLiteral("Do you want to save the current conversation?"), cancelAvail);
        if (answer == PromptAnswer::Cancel) return false;
        if (answer == PromptAnswer::Yes) {
            mnuFileSave_Click();
            // Choosing to save and then cancelling the file dialog keeps the work.
            if (session.Document().FileName.isEmpty() || m_window.HasReportedError()) return false;
        }
    }
    m_window.ShowDocumentFrames(false);
    m_window.ShowBlankPanel();
    session.Clear();
    return true;
}

bool DocumentCommands::KeepOpenAfterExitQuestion() {
    DocumentSession& session = m_ctx.session;
    if (!session.HasConversation()) return false;
    if (AskYesNo(m_ctx.prompts, m_ctx.window.Window(), kSaveQuestionTitle,
                 QStringLiteral("Do you want to save before you exit?"), false) != PromptAnswer::Yes)
        return false;
    mnuFileSave_Click();
    // A cancelled file dialog keeps the program open with the work in it.
    return session.Document().FileName.isEmpty() && !m_window.HasReportedError();
}

void DocumentCommands::mnuFileNew_Click() {
    Handle(600000, "mnuFileNew_Click", [this] {
        if (!ClearFile(false)) return;
        m_window.ShowDocumentFrames(true);
        m_ctx.session.New();
        m_window.SetCaption(CaptionFor(m_ctx.session.Document().ConversationName));
        m_window.ShowConversationNode(true);
    });
}

void DocumentCommands::mnuFileOpen_Click() {
    Handle(700000, "mnuFileOpen_Click", [this] {
        const QString path = m_ctx.prompts.OpenFileName(m_ctx.window.Window(), QStringLiteral("Open"), kDocumentFilter);
        if (path.isEmpty()) return;
        if (!ClearFile(false)) return;
        try {
            if (m_ctx.session.Open(QDir::fromNativeSeparators(path)) == LoadResult::Loaded) ShowOpenedDocument();
        } catch (const TalveroError& e) {
            if (e.number() != ErrorNumber::DamagedFile) throw;
            m_window.ShowDocumentFrames(false);
            m_window.ShowBlankPanel();
            ShowErrorNotice(m_ctx.prompts, m_ctx.window.Window(), e.description());
        }
    });
}

void DocumentCommands::ShowOpenedDocument() {
    // An opened conversation shows every node.
    m_ctx.tree.ExpandBranch(BuildConversationKey(TypeLetter::Conversation, 0));
    m_window.ShowDocumentFrames(true);
    m_window.SetCaption(CaptionFor(m_ctx.session.Document().ConversationName));
    m_window.ShowConversationNode(false);
}

void DocumentCommands::mnuFileClose_Click() {
    Handle(800000, "mnuFileClose_Click", [this] {
        if (!ClearFile(true)) return;
        m_window.SetCaption(kCaptionSuffix);
    });
}

void DocumentCommands::mnuFileSave_Click() {
    Handle(1200000, "mnuFileSave_Click", [this] {
        if (!m_ctx.session.Save()) mnuFileSaveAs_Click();
    });
}

void DocumentCommands::mnuFileSaveAs_Click() {
    Handle(1300000, "mnuFileSaveAs_Click", [this] {
        const QString path = m_ctx.prompts.SaveFileName(m_ctx.window.Window(), QStringLiteral("Save"), kDocumentFilter);
        if (path.isEmpty()) return;
        m_ctx.session.SaveAs(QDir::fromNativeSeparators(path));
    });
}

}  // namespace talvero
