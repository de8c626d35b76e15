/*
 * Carries out the File menu for the main window: new, open, recent, close, save and save as, each
 * wrapped in Handle so errors reach the window's report. AskToSave guards every command that
 * replaces or empties the document, and ClearFile empties it and hides the document frames.
 * Opening replaces the document only once the file has been read, and paths opened or saved go to
 * the recent list in the settings. A timer spends short slices of idle time on the session's
 * preparation for the next edit, started after each edit and after each opening.
 */
#include "ui/app/DocumentCommands.h"

#include "core/diag/TalveroError.h"
#include "core/file/DocumentLocation.h"
#include "core/model/Keys.h"
#include "core/session/DocumentSession.h"
#include "ui/app/AppSettings.h"
#include "ui/diag/ErrorReport.h"
#include "ui/diag/UserPrompts.h"
#include "ui/editing/TreeWidgetAdapter.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace talvero {

const QString DocumentCommands::kCaptionSuffix = QStringLiteral("Halvard Systems - Talvero");

namespace {
const QString kDocumentFilter = QStringLiteral("VxConversation Files (*.cvd)|*.cvd");
const QString kSaveQuestionTitle = QStringLiteral("Save Current Conversation");

// The C allocator keeps what a large document freed for later use; closing one
// gives it back to the system once its objects and nodes have been freed.
constexpr int kLargeDocumentNodes = 10000;
// Does something only with the GNU C library; elsewhere it is empty.
void GiveBackFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
}  // namespace

template <class Work>
void DocumentCommands::Handle(int procedureNumber, const char* procedureName, Work&& work) {
    RunMainWindowHandler(m_ctx.errors, procedureNumber, procedureName, std::forward<Work>(work));
}

namespace {
// Each part of the preparation of the next edit stays well within one frame.
constexpr int kPreparingSliceMs = 4;
// After an edit, the window shows it before the preparation begins.
constexpr int kPreparingAfterEditMs = 20;
}  // namespace

DocumentCommands::DocumentCommands(const PanelContext& context, DocumentWindow& window)
    : m_ctx(context), m_window(window) {
    // Interval 0 runs a slice each time the event loop is idle.
    m_prepareNextEdit.setInterval(0);
    QObject::connect(&m_prepareNextEdit, &QTimer::timeout, [this] {
        // PrepareNextEdit returns true once nothing is left, which stops the timer; otherwise the
        // first 20 ms wait after an edit gives way to back-to-back slices.
        if (m_ctx.session.PrepareNextEdit(kPreparingSliceMs)) m_prepareNextEdit.stop();
        else if (m_prepareNextEdit.interval() != 0) m_prepareNextEdit.setInterval(0);
    });
    // The session calls this when preparation is left to do; each call restarts the 20 ms wait.
    m_ctx.session.SetPreparationLeft([this] { m_prepareNextEdit.start(kPreparingAfterEditMs); });
}

// The session drops the callback, which captures this object.
DocumentCommands::~DocumentCommands() { m_ctx.session.SetPreparationLeft(nullptr); }

QString DocumentCommands::CaptionFor(const QString& conversationName) {
    // An empty name gives the suffix alone; otherwise the name and " - " precede it.
    return conversationName.isEmpty() ? kCaptionSuffix : conversationName + QStringLiteral(" - ") + kCaptionSuffix;
}

bool DocumentCommands::AskToSave(const QString& text, bool cancelAvail) {
    DocumentSession& session = m_ctx.session;
    // Without unsaved changes nothing is asked and the caller goes on.
    if (!session.HasUnsavedChanges()) return true;
    const PromptAnswer answer =
        AskYesNo(m_ctx.prompts, m_ctx.window.Window(), kSaveQuestionTitle, text, cancelAvail);
    // Cancel stops the caller; No lets it go on without saving.
    if (answer == PromptAnswer::Cancel) return false;
    if (answer == PromptAnswer::Yes) {
        mnuFileSave_Click();
        // Choosing to save and then cancelling the file dialog keeps the work.
        if (session.IsModified() || m_window.HasReportedError()) return false;
    }
    return true;
}

bool DocumentCommands::ClearFile(bool cancelAvail) {
    if (!AskToSave(QStringLiteral("Do you want to save the current conversation?"), cancelAvail)) return false;
    m_window.ShowDocumentFrames(false);
    m_window.ShowBlankPanel();
    // Measured before Clear, which empties the tree.
    const bool large = m_ctx.tree.Count() > kLargeDocumentNodes;
    m_ctx.session.Clear();
    // Only a document of more than 10000 nodes is trimmed, and only after the tree reports its
    // items freed, through the session's AfterFreeing.
    if (large) m_ctx.tree.WhenItemsFreed([&session = m_ctx.session] { session.AfterFreeing(GiveBackFreedMemory); });
    return true;
}

bool DocumentCommands::KeepOpenAfterExitQuestion() {
    // True means the author cancelled, so the window stays open.
    return !AskToSave(QStringLiteral("Do you want to save before you exit?"), true);
}

void DocumentCommands::mnuFileNew_Click() {
    Handle(600000, "mnuFileNew_Click", [this] {
        // cancelAvail is false here, so the question offers no Cancel.
        if (!ClearFile(false)) return;
        m_window.ShowDocumentFrames(true);
        // The frames are shown before New fills them.
        m_ctx.session.New();
        m_window.SetCaption(CaptionFor(m_ctx.session.Document().ConversationName));
        m_window.ShowConversationNode(true);
    });
}

QString DocumentCommands::StartFolder() const {
    // The document's own folder first, then the folder of the most recent document, else empty.
    const QString folder = m_ctx.session.Document().FilePath;
    if (!folder.isEmpty()) return QDir::toNativeSeparators(folder);
    const QStringList recent = m_ctx.settings.RecentDocuments();
    return recent.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(recent.first()).absolutePath());
}

void DocumentCommands::mnuFileOpen_Click() {
    Handle(700000, "mnuFileOpen_Click", [this] {
        const QString path =
            m_ctx.prompts.OpenFileName(m_ctx.window.Window(), QStringLiteral("Open"), kDocumentFilter, StartFolder());
        if (path.isEmpty()) return;
        OpenPath(QDir::fromNativeSeparators(path));
    });
}

void DocumentCommands::OpenDocumentAt(const QString& path) {
    Handle(700000, "mnuFileOpen_Click", [this, path] { OpenPath(path); });
}

void DocumentCommands::OpenPath(const QString& path) {
    // The question comes first; the open document is replaced only once the new
    // file has been read, so a damaged one leaves it as it was.
    if (!AskToSave(QStringLiteral("Do you want to save the current conversation?"), false)) return;
    try {
        // Any result other than Loaded returns quietly and the current document stays.
        if (m_ctx.session.Open(path) != LoadResult::Loaded) return;
    } catch (const TalveroError& e) {
        // Only a damaged file is handled here: it leaves the recent list and the author sees the
        // description; other errors go on to Handle.
        if (e.number() != ErrorNumber::DamagedFile) throw;
        m_ctx.settings.RemoveRecentDocument(path);
        ShowErrorNotice(m_ctx.prompts, m_ctx.window.Window(), e.description());
        return;
    }
    m_ctx.settings.AddRecentDocument(path);
    ShowOpenedDocument();
}

bool DocumentCommands::OpenRecoveredCopy(const QString& copyPath, const QString& originalPath) {
    bool opened = false;
    Handle(700000, "mnuFileOpen_Click", [&] {
        if (!AskToSave(QStringLiteral("Do you want to save the current conversation?"), false)) return;
        try {
            if (m_ctx.session.Open(copyPath) != LoadResult::Loaded) return;
        } catch (const TalveroError& e) {
            if (e.number() != ErrorNumber::DamagedFile) throw;
            ShowErrorNotice(m_ctx.prompts, m_ctx.window.Window(),
                            e.description() + QStringLiteral("\n\nThe recovered copy stays in %1.")
                                                  .arg(QDir::toNativeSeparators(QFileInfo(copyPath).absolutePath())));
            return;
        }
        // The copy is loaded, then its location set to the original's, so Save writes the original
        // and not the copy, and MarkChanged counts the recovered work as unsaved.
        ConversationDocument& doc = m_ctx.session.Document();
        const DocumentLocation original = SplitDocumentPath(originalPath);
        doc.FilePath = original.folder;
        doc.FileName = original.name;
        m_ctx.session.MarkChanged();
        ShowOpenedDocument();
        opened = true;
    });
    // True only when the copy was loaded and shown; a cancelled question or a damaged copy gives
    // false.
    return opened;
}

void DocumentCommands::FillRecentMenu(QMenu& menu) {
    menu.clear();
    const QStringList recent = m_ctx.settings.RecentDocuments();
    int number = 0;
    for (const QString& path : recent) {
        QString shown = QDir::toNativeSeparators(path);
        // A path's "&" is doubled so it shows as itself rather than marking a shortcut; "&1"
        // onwards give each entry its number key.
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* entry = menu.addAction(QStringLiteral("&%1 %2").arg(++number).arg(shown));
        entry->setData(path);
        QObject::connect(entry, &QAction::triggered, &menu, [this, path] { OpenDocumentAt(path); });
    }
    // An empty list shows a single disabled "(none)".
    if (recent.isEmpty()) menu.addAction(QStringLiteral("(none)"))->setEnabled(false);
}

void DocumentCommands::ShowOpenedDocument() {
    // An opened conversation shows every node; a large one its first levels.
    m_ctx.tree.ExpandBranch(BuildConversationKey(TypeLetter::Conversation, 0));
    m_window.ShowDocumentFrames(true);
    m_window.SetCaption(CaptionFor(m_ctx.session.Document().ConversationName));
    m_window.ShowConversationNode(false);
    // Preparation starts without the after-edit wait.
    m_prepareNextEdit.start(0);
}

void DocumentCommands::mnuFileClose_Click() {
    Handle(800000, "mnuFileClose_Click", [this] {
        if (!ClearFile(true)) return;
        m_window.SetCaption(kCaptionSuffix);
    });
}

void DocumentCommands::mnuFileSave_Click() {
    Handle(1200000, "mnuFileSave_Click", [this] {
        DocumentSession& session = m_ctx.session;
        // When Save returns false, Save As runs instead and records the recent path itself.
        if (!session.Save()) {
            mnuFileSaveAs_Click();
            return;
        }
        const ConversationDocument& doc = session.Document();
        // FilePath is joined directly with FileName, so it ends with a separator.
        m_ctx.settings.AddRecentDocument(doc.FilePath + doc.FileName + QStringLiteral(".cvd"));
    });
}

void DocumentCommands::mnuFileSaveAs_Click() {
    Handle(1300000, "mnuFileSaveAs_Click", [this] {
        // The dialog starts at the document's own file, its name filled in.
        const ConversationDocument& doc = m_ctx.session.Document();
        const QString start = doc.FileName.isEmpty()
                                  ? StartFolder()
                                  : QDir::toNativeSeparators(doc.FilePath + doc.FileName + QStringLiteral(".cvd"));
        const QString path =
            m_ctx.prompts.SaveFileName(m_ctx.window.Window(), QStringLiteral("Save"), kDocumentFilter, start);
        // An empty answer means the dialog was cancelled.
        if (path.isEmpty()) return;
        m_ctx.session.SaveAs(QDir::fromNativeSeparators(path));
        // doc refers to the session's document, so after SaveAs it gives the new path.
        m_ctx.settings.AddRecentDocument(doc.FilePath + doc.FileName + QStringLiteral(".cvd"));
    });
}

}  // namespace talvero
