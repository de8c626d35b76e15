/*
 * Builds the main window and routes its menus, toolbar and tree events to command objects that
 * share one PanelContext. Form_Load creates, in order, the tree adapters, the DocumentSession
 * driving the conversation tree and the context. It then builds DocumentCommands,
 * RecoveryCommands, PublishCommands, the secondary windows and EditCommands, each handed earlier
 * ones, so this order must hold. Given as its views, the session calls back into the window on
 * modification, history, restore and Character list changes. ErrorOccurred and m_closing steer
 * closeEvent after a failure.
 */
#include "ui/app/frmMain.h"
#include "ui/app/WindowMetrics.h"

#include "core/session/DocumentSession.h"
#include "ui/app/CharacterListView.h"
#include "ui/app/EditCommands.h"
#include "ui/app/PublishCommands.h"
#include "ui/app/RecoveryCommands.h"
#include "ui/play/frmTranscript.h"
#include "ui/check/frmLog.h"
#include "ui/search/frmSearch.h"
#include "ui/wizard/frmWizard.h"

#include "ui/app/AppSettings.h"
#include "ui/app/StatusLabel.h"
#include "ui/app/frmIntro.h"
#include "ui/app/frmOptions.h"
#include "ui/editing/WideTreeWidget.h"
#include "ui/editing/DragController.h"
#include "core/editing/TreeIcons.h"
#include "ui/editing/TreeImageList.h"
#include "ui/editing/TreeWidgetAdapter.h"
#include "ui/editors/EditorHost.h"
#include "ui/editors/EditorPanel.h"
#include "ui/editors/EditorRegistry.h"
#include "core/model/Keys.h"
#include "core/publish/TemplateCheck.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#ifndef TALVERO_MAKER_WEB_PAGE
// An empty default makes MakerWebPage fall back to about.html in the program folder.
#define TALVERO_MAKER_WEB_PAGE ""
#endif

namespace talvero {

const QString frmMain::kCaptionAtStart = QStringLiteral("Halvard Systems Talvero");


frmMain::frmMain(UserPrompts& prompts, AppSettings& settings, const QString& programFolder, QWidget* parent)
    : QMainWindow(parent), m_prompts(prompts), m_settings(settings), m_programFolder(programFolder) {
    setObjectName(QStringLiteral("frmMain"));
    Handle(100000, "Form_Load", [this] { Form_Load(); });
}

frmMain::~frmMain() {
    // Widgets going away move the focus after the session has gone.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // The session stops calling back into a window that is being torn down.
    if (m_session) m_session->SetViews(nullptr);
    // frmIntro was made with no parent, so nothing else deletes it.
    delete m_intro;
}

ConversationDocument& frmMain::Document() { return m_session->Document(); }
ConversationTree& frmMain::Ops() { return m_session->Ops(); }
QListWidget* frmMain::CharacterListWidget() const { return m_characters->List(); }

void frmMain::SetImagesPath(const QString& path) {
    m_imagesPath = path;
    m_context->imagesPath = path;
}

void frmMain::Form_Load() {
    m_prompts.ClearClipboard();
    // Both paths keep a trailing separator, since file names are appended to them directly, as in
    // BackgroundPicture.
    m_iconsPath = m_programFolder + QStringLiteral("icons") + QDir::separator();
    m_imagesPath = m_programFolder + QStringLiteral("images") + QDir::separator();
    m_images = std::make_unique<TreeImageList>(m_iconsPath);
    setWindowIcon(QIcon(m_iconsPath + QStringLiteral("talvero.png")));
    SetCaption(kCaptionAtStart);

    // The trees exist before the session that drives one of them.
    tvPalette = new QTreeWidget(this);
    tvConversation = new WideTreeWidget(this);
    // The image list must exist before either adapter, since each is handed it.
    m_tree = std::make_unique<TreeWidgetAdapter>(*tvConversation, *m_images);
    m_palette = std::make_unique<TreeWidgetAdapter>(*tvPalette, *m_images);
    m_session = std::make_unique<DocumentSession>(*m_tree);
    // Built after the session and the image paths it is handed. Every command object and window
    // below takes this context.
    m_context.emplace(PanelContext{*m_session, *m_tree, m_prompts, *this, m_names, m_settings, m_iconsPath,
                                   m_imagesPath, *this});
    m_documents = std::make_unique<DocumentCommands>(*m_context, *this);
    m_recovery = std::make_unique<RecoveryCommands>(
        *m_context, *m_documents,
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recovery"));

    BuildMenus();
    BuildToolBar();
    BuildStatusBar();
    BuildFrames();
    ToolButton(10)->setEnabled(false);
    ToolButton(9)->setEnabled(false);
    resize(window::kDesignWidth, window::kDesignHeight);

    // Each of these settings reads as 1 when absent.
    m_names.NodeNameAsText = m_settings.ReadNumber(AppSettings::StartUp, QStringLiteral("NODENAMEASTEXT"), 1);
    m_names.AltNameAsText = m_settings.ReadNumber(AppSettings::StartUp, QStringLiteral("ALTNAMEASTEXT"), 1);
    m_names.AsideNameAsText = m_settings.ReadNumber(AppSettings::StartUp, QStringLiteral("ASIDENAMEASTEXT"), 1);

    // The template check runs once. Its message shows before publishing is set up, and
    // PublishCommands gets the same result.
    const TemplateCheckResult templates = CheckTemplates(m_programFolder);
    if (!templates.message.isEmpty()) ShowInfo(m_prompts, this, templates.message);
    m_publish = std::make_unique<PublishCommands>(
        *m_context, *m_documents, templates,
        PublishCommands::Hooks{[this](const CheckResult& warnings) {
                                   // m_log is assigned further down, so this hook may run only
                                   // after Form_Load has finished.
                                   m_log->ShowWarnings(warnings);
                                   m_log->show();
                                   m_log->raise();
                               },
                               [this](const QString& page) { launchBrowser(page); }});
    ToolButton(10)->setEnabled(false);

    // The intro is a window of its own, so that it stays usable while the main
    // window is disabled behind it.
    m_intro = new frmIntro(*m_context, frmIntro::Choices{[this] { mnuFileWizard_Click(); },
                                                         [this] { mnuFileNew_Click(); },
                                                         [this] { mnuFileOpen_Click(); }});
    m_intro->setWindowIcon(windowIcon());
    m_transcript = new frmTranscript(this);
    m_log = new frmLog(*m_context);
    // The log window's finish step goes back to PublishCommands.
    m_log->SetFinishPublish([this] { m_publish->FinishPublish(); });
    m_search = new frmSearch(*m_context);
    m_wizard = new frmWizard(*m_context, *m_documents, *this);
    m_wizard->setWindowIcon(windowIcon());

    // Only now, with every window it reports to in place, does the session call back into this
    // window.
    m_session->SetViews(this);
    m_drag = new DragController(*m_context, *tvPalette, *m_palette, *tvConversation, *m_tree);
    // m_characters and m_host are dereferenced here, so they must already be set. The Menu hands
    // EditCommands the edit menu and its actions.
    m_edits = std::make_unique<EditCommands>(
        *m_context, *tvConversation, *m_characters, *m_host,
        EditCommands::Menu{m_editMenu, MenuAction(QStringLiteral("mnuEditUndo")), MenuAction(QStringLiteral("mnuEditRedo")),
                           MenuAction(QStringLiteral("mnuEditCut")), MenuAction(QStringLiteral("mnuEditCopy")),
                           MenuAction(QStringLiteral("mnuEditPaste"))});
    m_edits->ResetEditMenu();
    connect(MenuAction(QStringLiteral("mnuEditUndo")), &QAction::triggered, this, [this] { m_edits->mnuEditUndo_Click(); });
    connect(MenuAction(QStringLiteral("mnuEditRedo")), &QAction::triggered, this, [this] { m_edits->mnuEditRedo_Click(); });
    // Leaving a field ends its typing step.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
        // A focus change away from any widget, not only one in a panel, ends the session's current
        // typing step.
        if (old) m_session->EndTyping();
    });

    RegisterEditors(*m_host, *m_context);
    // Starts on the blank panel. The hidden frames and disabled document commands below leave
    // nothing to edit until a document opens.
    m_host->LoadControl(EditorName::Blank, true);
    BuildPalette();
    SetFramesShown(false);
    SetDocumentState(false);
}

// Centres the window on the primary screen, shows it, then opens the document named in the
// arguments. The intro appears only when no document was named, no recovery copy was opened,
// nothing has failed and SHOWINTRO reads 1, its default. The main window stays disabled until the
// intro ends.
void frmMain::ShowAtStartUp(const QString& documentPath) {
    if (QScreen* screen = QApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    // A damaged or missing file gives the damaged-file message over an empty window.
    if (!documentPath.isEmpty()) m_documents->OpenDocumentAt(documentPath);
    bool recovered = false;
    // Runs even after a document argument; OfferCopies stops at the first copy opened.
    Handle(5000000, "OfferRecoveryCopies", [&] { recovered = m_recovery->OfferCopies(); });
    if (!documentPath.isEmpty() || recovered || ErrorOccurred) return;
    if (m_settings.ReadNumber(AppSettings::StartUp, QStringLiteral("SHOWINTRO"), 1) == 1) {
        setEnabled(false);
        m_intro->ShowIntro();
    }
}

QString frmMain::currentEditorName() const { return m_host->CurrentName(); }

QAction* frmMain::MenuAction(const QString& name) const {
    auto it = m_menuActions.find(name);
    return it == m_menuActions.end() ? nullptr : it->second;
}

QAction* frmMain::ToolButton(const QString& key) const {
    auto it = m_toolKeys.find(key);
    return it == m_toolKeys.end() ? nullptr : it->second;
}

// Numbered from 1: ToolButton(1) is the first button, while 0 or a number past the end gives null.
QAction* frmMain::ToolButton(int number) const {
    return number >= 1 && number <= static_cast<int>(m_toolNumbers.size()) ? m_toolNumbers[number - 1] : nullptr;
}

// isVisibleTo asks whether the frame would show if the window did, so the answer holds even while
// the main window is hidden.
bool frmMain::FramesShown() const { return fraConversation->isVisibleTo(this); }

// The frames go and come as one, so the splitters keep the author's sizes.
void frmMain::SetFramesShown(bool shown) { m_frames->setVisible(shown); }

// Play and Stop are never both enabled. With a document open, Play is on while not playing and
// Stop only while playing.
void frmMain::SetDocumentState(bool open, bool playing) {
    // Nothing to save while nothing is open.
    MenuAction(QStringLiteral("mnuFileSave"))->setEnabled(open);
    MenuAction(QStringLiteral("mnuFileSaveAs"))->setEnabled(open);
    ToolButton(QStringLiteral("Save"))->setEnabled(open);
    ToolButton(QStringLiteral("Publish"))->setEnabled(open);
    ToolButton(QStringLiteral("Play"))->setEnabled(open && !playing);
    ToolButton(QStringLiteral("Stop"))->setEnabled(open && playing);
}

void frmMain::SetStatusText(const QString& text) { m_statusText->SetFullText(text); }
QString frmMain::StatusText() const { return m_statusText->FullText(); }

// ---- Document life -------------------------------------------------------------

void frmMain::ShowDocumentFrames(bool open) {
    // What the status bar said was about the document that goes.
    SetStatusText(QString());
    SetFramesShown(open);
    SetDocumentState(open);
}

void frmMain::ShowBlankPanel() { LoadControl(EditorName::Blank); }

// [*] is Qt's placeholder and shows as * only while windowModified is set.
void frmMain::SetCaption(const QString& caption) {
    // The changed mark follows the conversation's name, or ends a caption without one.
    const QString tail = QStringLiteral(" - ") + DocumentCommands::kCaptionSuffix;
    QString title = caption;
    // When the caption ends with the tail, the mark goes just before it, after the conversation's
    // name. Otherwise it goes at the very end.
    if (caption.endsWith(tail)) title.insert(caption.size() - tail.size(), QStringLiteral("[*]"));
    else title += QStringLiteral("[*]");
    setWindowTitle(title);
}

QString frmMain::Caption() const {
    // Mirrors the title bar: the placeholder becomes * when modified and disappears otherwise.
    QString shown = windowTitle();
    return shown.replace(QStringLiteral("[*]"), isWindowModified() ? QStringLiteral("*") : QString());
}

void frmMain::ModifiedChanged(bool modified) {
    setWindowModified(modified);
    // Unchanged again means saved, or given up after the save question.
    if (!modified) m_recovery->DocumentSettled();
}

void frmMain::HistoryChanged() {
    // Once the command running now has finished: an edit without a step of its
    // own (a drop) is one step only when it is over.
    if (m_undoEntriesPending) return;
    // History changes during one command share a single refresh, because the flag stays set until
    // the zero-delay timer fires. For example, three calls during a drop lead to one
    // RefreshUndoEntries after control returns to the event loop.
    m_undoEntriesPending = true;
    QTimer::singleShot(0, this, [this] {
        m_undoEntriesPending = false;
        if (m_edits && !m_edits->RightClickActive) m_edits->RefreshUndoEntries();
    });
}

void frmMain::DocumentRestored() {
    // The panel shown reloads from the document: the restored node's, else the
    // restored Character's, else blank. Like any other edit, an undo ends a play
    // under way: the play panel must not go on showing objects that went.
    if (currentEditorName() == EditorName::PlayMode) m_tree->SetDropHighlightKey(QString());
    // What the status bar said was about the edit just taken back, or the play that ends.
    SetStatusText(QString());
    // A nonzero result picks the Character panel when no tree node is selected.
    const int character = m_characters->FollowRestore();
    const QString key = m_tree->SelectedKey();
    if (!key.isEmpty()) {
        m_characters->ClearSelection();
        m_tree->EnsureVisible(key);
        LoadSelectedEditor();
    } else if (character != 0) {
        ShowCharacterEditor();
    } else {
        LoadControl(EditorName::Blank);
    }
    ShowConversationCaption();
    if (m_edits) m_edits->RefreshUndoEntries();
}

void frmMain::ShowConversationCaption() { SetCaption(DocumentCommands::CaptionFor(Document().ConversationName)); }

void frmMain::ShowConversationNode(bool highlighted) {
    m_characters->ClearSelection();
    // Builds the Conversation node's key from its type letter and id 0. Selecting it and
    // simulating a left release loads its panel as a click would.
    const QString root = BuildConversationKey(TypeLetter::Conversation, 0);
    m_tree->SetSelectedKey(root);
    if (highlighted) m_tree->SetDropHighlightKey(root);
    tvConversation_MouseUp(Qt::LeftButton);
}

void frmMain::mnuFileWizard_Click() {
    Handle(900000, "mnuFileWizard_Click", [this] { m_wizard->ShowWizard(); });
}
void frmMain::mnuFilePublish_Click() {
    Handle(1000000, "mnuFilePublish_Click", [this] { m_publish->PublishFromMenu(); });
}
void frmMain::mnuFileSearch_Click() { Handle(1100000, "mnuFileSearch_Click", [this] { m_search->ShowSearch(); }); }

void frmMain::mnuViewLog_Click() {
    Handle(2000000, "mnuViewLog_Click", [this] {
        m_log->CheckConversation();
        m_log->show();
        m_log->raise();
        m_log->activateWindow();
    });
}
void frmMain::mnuControlPlay_Click() {
    Handle(2200000, "mnuControlPlay_Click", [this] {
        // With one node or none there is nothing to play.
        if (m_tree->Count() <= 1) {
            SetStatusText(QStringLiteral("There is no Conversation to Play."));
            return;
        }
        SetPlaying(true);
        // SetPlaying comes first, so Play is disabled and Stop enabled before the play panel
        // loads.
        LoadControl(EditorName::PlayMode);
        SetStatusText(QStringLiteral("You are in Play Mode."));
    });
}

void frmMain::mnuControlStop_Click() {
    Handle(2300000, "mnuControlStop_Click", [this] {
        ToolButton(QStringLiteral("Stop"))->setEnabled(false);
        ToolButton(QStringLiteral("Play"))->setEnabled(m_tree->Count() > 0);
        // The editor of the node play marked, or of the Conversation.
        QString key = m_tree->DropHighlightKey();
        // ChildKeys of the empty key are the top-level nodes; the first is taken when play marked
        // nothing.
        if (key.isEmpty() && m_tree->Count() > 0) key = m_tree->ChildKeys(QString()).first();
        // With an empty tree, the panel stays as it is.
        if (key.isEmpty()) return;
        m_tree->SetDropHighlightKey(QString());
        m_tree->SetSelectedKey(key);
        m_tree->EnsureVisible(key);
        LoadSelectedEditor();
        SetStatusText(QStringLiteral("You are in Edit Mode."));
    });
}

void frmMain::SetPlaying(bool playing) { SetDocumentState(FramesShown(), playing); }

void frmMain::ShowTranscript(const QString& transcript) { m_transcript->ShowTranscript(transcript); }

void frmMain::mnuFileExit_Click() {
    Handle(1400000, "mnuFileExit_Click", [this] { close(); });
}

void frmMain::mnuEditCut_Click() { m_edits->mnuEditCut_Click(); }
void frmMain::mnuEditCopy_Click() { m_edits->mnuEditCopy_Click(); }
void frmMain::mnuEditPaste_Click() { m_edits->mnuEditPaste_Click(); }
void frmMain::RunEditCommand(EditCommand command) { m_edits->Run(command); }
void frmMain::PopupFieldMenu(QWidget* field, const QPoint& globalPosition) { m_edits->PopupForField(field, globalPosition); }

QString frmMain::MakerWebPage() const {
    // A build-time address, when defined non-empty, takes the place of the local page.
    const QString configured = QStringLiteral(TALVERO_MAKER_WEB_PAGE);
    return configured.isEmpty() ? m_programFolder + QStringLiteral("about.html") : configured;
}

void frmMain::launchBrowser(const QString& addressOrPath) {
    // Anything already queued is handled before the address opens.
    QApplication::processEvents();
    m_prompts.OpenAddress(addressOrPath);
}

void frmMain::mnuViewWebBrowser_Click() {
    Handle(2100000, "mnuViewWebBrowser_Click", [this] { launchBrowser(MakerWebPage()); });
}

void frmMain::ShowMakerPage() { mnuViewWebBrowser_Click(); }

void frmMain::mnuToolsOptions_Click() {
    Handle(2400000, "mnuToolsOptions_Click", [this] {
        // A fresh modal options dialog each time, destroyed when exec returns.
        frmOptions options(*m_context);
        options.exec();
    });
}

void frmMain::ShowOptions() { mnuToolsOptions_Click(); }

void frmMain::tbToolBar_ButtonClick(const QString& key) {
    Handle(500000, "tbToolBar_ButtonClick", [this, key] {
        if (key == QLatin1String("New")) mnuFileNew_Click();
        else if (key == QLatin1String("Open")) mnuFileOpen_Click();
        else if (key == QLatin1String("Save")) mnuFileSave_Click();
        else if (key == QLatin1String("Wizard")) mnuFileWizard_Click();
        else if (key == QLatin1String("Publish")) mnuFilePublish_Click();
        else if (key == QLatin1String("Play")) mnuControlPlay_Click();
        else if (key == QLatin1String("Stop")) mnuControlStop_Click();
        else if (key == QLatin1String("Search")) mnuFileSearch_Click();
        else if (key == QLatin1String("Cut")) mnuEditCut_Click();
        else if (key == QLatin1String("Copy")) mnuEditCopy_Click();
        else if (key == QLatin1String("Paste")) mnuEditPaste_Click();
    });
}

void frmMain::closeEvent(QCloseEvent* event) {
    bool keepOpen = false;
    Handle(300000, "Form_Unload", [&] {
        // After a failure, or on a second close once closing has begun, the save question is not
        // asked.
        if (ErrorOccurred || m_closing) return;
        keepOpen = m_documents->KeepOpenAfterExitQuestion();
    });
    if (keepOpen) {
        event->ignore();
        return;
    }
    // Set before anything else can close the window again, so a later closeEvent skips the
    // question.
    m_closing = true;
    // Closing without saving gives the changes up; after a failure the copy stays.
    if (!ErrorOccurred) m_recovery->DocumentSettled();
    // Stored in twips, 15 per pixel: a window 800 pixels wide is written as 12000. A minimised
    // window's geometry is not kept.
    if (!isMinimized()) {
        const QRect g = geometry();
        m_settings.Write(AppSettings::Settings, QStringLiteral("MainLeft"), QString::number(g.left() * window::kTwipsPerPixel));
        m_settings.Write(AppSettings::Settings, QStringLiteral("MainTop"), QString::number(g.top() * window::kTwipsPerPixel));
        m_settings.Write(AppSettings::Settings, QStringLiteral("MainWidth"), QString::number(g.width() * window::kTwipsPerPixel));
        m_settings.Write(AppSettings::Settings, QStringLiteral("MainHeight"), QString::number(g.height() * window::kTwipsPerPixel));
        m_settings.Sync();
    }
    // The intro, log and search windows are closed together with the main window.
    if (m_intro) m_intro->close();
    if (m_log) m_log->close();
    if (m_search) m_search->close();
    event->accept();
}

void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Only state changes that leave the window unminimised update the filler. It shows just while
    // the window is maximised with a panel other than blank.
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        Handle(200000, "Form_Resize", [this] { m_host->SetFillerShown(isMaximized() && currentEditorName() != EditorName::Blank); });
}

void frmMain::SaveAsAfterError() { mnuFileSaveAs_Click(); }

void frmMain::KeepWorkBeforeReport() {
    // A cut still being read back ends first: its copy would otherwise replace
    // the report on the clipboard, and a cut to be taken back is back in the
    // recovery copy. Nothing that goes wrong there may stop the report.
    try {
        if (m_edits) m_edits->SettleCut();
    } catch (...) {
    }
    // WriteNow never throws, so the report always follows. It writes only when something changed
    // since the last copy.
    if (m_recovery) m_recovery->WriteNow();
}

void frmMain::CloseAfterError() {
    // Set before close, so closeEvent skips the exit question and keeps the recovery copy.
    ErrorOccurred = true;
    close();
}

// ---- Property panel ------------------------------------------------------------

void frmMain::LoadControl(const QString& name) {
    // Worked out before the host switches, since currentEditorName names the new panel afterwards.
    const bool leavingPlay = currentEditorName() == EditorName::PlayMode && name != EditorName::PlayMode;
    m_host->LoadControl(name);
    // The play panel goes later, once its own handler has returned; the toolbar follows at once.
    if (leavingPlay) SetPlaying(false);
    m_host->SetFillerShown(isMaximized() && name != EditorName::Blank);
}

void frmMain::ShowBlankEditor() {
    if (currentEditorName() != EditorName::Blank) LoadControl(EditorName::Blank);
}

void frmMain::LoadSelectedEditor() {
    const QString key = m_tree->SelectedKey();
    // With no selection, the current panel stays.
    if (key.isEmpty()) return;
    LoadControl(EditorNameForType(GetObjectTypeFromKey(key)));
}

void frmMain::ShowNodeEditor(const QString& key) {
    tvConversation->setFocus();
    m_tree->SetSelectedKey(key);
    m_tree->EnsureVisible(key);
    tvConversation_MouseUp(Qt::LeftButton);
}

void frmMain::ShowSelectedNodeEditor() { tvConversation_MouseUp(Qt::LeftButton); }

void frmMain::RefreshSelectedNodeEditor() {
    // Quicker than a new panel, and the author's place in it stays.
    const QString key = m_tree->SelectedKey();
    // Falls back to a fresh panel in four cases: the shown one is not an EditorPanel, nothing is
    // selected, the panel is for another type, or ShowChangesInPlace returns false.
    auto* panel = qobject_cast<EditorPanel*>(m_host->Current());
    if (panel && !key.isEmpty() && currentEditorName() == EditorNameForType(GetObjectTypeFromKey(key)) &&
        panel->ShowChangesInPlace())
        return;
    ShowSelectedNodeEditor();
}

// ---- Tree events ----------------------------------------------------------------

void frmMain::tvConversation_MouseUp(Qt::MouseButton button, const QPoint& globalPosition) {
    Handle(4000000, "tvConversation_MouseUp", [&] {
        // An empty tree has nothing to show or pop up for.
        if (m_tree->Count() == 0) return;
        if (button != Qt::RightButton) LoadSelectedEditor();
        else m_edits->PopupForTree(globalPosition);
    });
}

void frmMain::tvConversation_RightPress(const QPoint& viewportPosition) {
    Handle(4200000, "tvConversation_MouseDown", [&] {
        const QString key = m_tree->HitTest(viewportPosition);
        // Pressing on empty space, or on the node already selected, keeps the current panel.
        if (key.isEmpty() || key == m_tree->SelectedKey()) return;
        tvConversation->setFocus();
        m_tree->SetSelectedKey(key);
        ClearOtherSelections();
        LoadSelectedEditor();
    });
}

void frmMain::tvConversation_NodeClick() {
    Handle(4100000, "tvConversation_NodeClick", [this] { ClearOtherSelections(); });
}

void frmMain::ClearOtherSelections() {
    m_tree->SetDropHighlightKey(QString());
    m_palette->SetSelectedKey(QString());
    m_characters->List()->clearSelection();
}

void frmMain::tvConversation_KeyUp(int key) {
    // Runs on release, so the tree has already moved its selection with the arrow key.
    if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) LoadSelectedEditor();
}

void frmMain::tvConversation_KeyDown(int key) {
    Handle(4600000, "tvConversation_KeyDown", [&] {
        // Delete and Backspace both remove the selected node.
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) m_edits->DeleteSelectedNode();
    });
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    // Only the conversation tree and its viewport are filtered; every other object goes to the
    // base class.
    if (watched != tvConversation && watched != tvConversation->viewport()) return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A right click selects the node under the pointer and shows its panel,
        // so the Edit menu that its release pops up acts on what was pointed at.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            if (watched == tvConversation->viewport())
                tvConversation_RightPress(static_cast<QMouseEvent*>(event)->position().toPoint());
            // Eaten on both tree and viewport, so the tree's own right-click handling never runs.
            // Only the viewport press carries the position that RightPress hit-tests.
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (watched == tvConversation->viewport()) {
            // Let the tree finish its own handling of the click first.
            auto* mouse = static_cast<QMouseEvent*>(event);
            const Qt::MouseButton button = mouse->button();
            const QPoint global = mouse->globalPosition().toPoint();
            // Deferred by a zero-delay timer with the button and position copied, since the event
            // object is gone by the time the handler runs.
            QTimer::singleShot(0, this, [this, button, global] { tvConversation_MouseUp(button, global); });
        }
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Consumed, so the tree's own key handling never sees them.
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            tvConversation_KeyDown(key);
            return true;
        }
        break;
    }
    case QEvent::KeyRelease:
        // Auto-repeated releases are ignored, so holding an arrow loads the panel once, on the
        // real release.
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) tvConversation_KeyUp(static_cast<QKeyEvent*>(event)->key());
        break;
    case QEvent::ContextMenu:
        // Swallowed, because the Edit menu pops up from the mouse release instead.
        return true;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Character list -------------------------------------------------------------

int frmMain::SelectedCharacterID() const { return m_characters->SelectedCharacterID(); }

void frmMain::CharacterAdded(const Agent& agent) { m_characters->CharacterAdded(agent); }
void frmMain::CharacterRemoved(int id) { m_characters->CharacterRemoved(id); }
void frmMain::CharacterRenamed(const Agent& agent) { m_characters->CharacterRenamed(agent); }
void frmMain::CharactersCleared() { m_characters->CharactersCleared(); }

void frmMain::ShowCharacterEditor() {
    // The drop highlight, tree selection and palette selection are cleared, so that only the
    // Character panel is shown as selected.
    m_tree->SetDropHighlightKey(QString());
    m_tree->SetSelectedKey(QString());
    m_palette->SetSelectedKey(QString());
    LoadControl(EditorName::Agent);
}

}  // namespace talvero
