#pragma once

#include "core/editing/ConversationTree.h"
#include "ui/app/DocumentCommands.h"
#include "ui/diag/ErrorReport.h"
#include "ui/editors/PanelContext.h"

#include <QMainWindow>

#include <map>
#include <memory>
#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QSplitter;
class QListWidget;
class QToolBar;
class QTreeWidget;

namespace talvero {

class AppSettings;
class CharacterListView;
class DocumentSession;
class DragController;
class EditCommands;
class EditorHost;
class StatusLabel;
class TreeImageList;
class TreeWidgetAdapter;
class frmIntro;
class PublishCommands;
class RecoveryCommands;
class frmLog;
class frmSearch;
class frmTranscript;
class frmWizard;

// The program's one main window: its frames, menus, toolbar and status bar. It
// owns the open document's session and hands each command to the room that
// carries it out: document commands, edit commands, the Character list, drag and
// drop and the property panel host.
class frmMain : public QMainWindow,
                public DocumentViews,
                public ErrorReportTarget,
                public WindowServices,
                public DocumentWindow {
    Q_OBJECT
public:
    // programFolder holds icons/, images/ and _ProjectTemplate/ and ends with a separator.
    frmMain(UserPrompts& prompts, AppSettings& settings, const QString& programFolder, QWidget* parent = nullptr);
    ~frmMain() override;

    // Shows the window centred, then opens the document given on the command line,
    // offers the recovery copies an earlier run left and, when neither opened a
    // document and the settings ask for it, shows the intro dialog.
    void ShowAtStartUp(const QString& documentPath = QString());

    DocumentSession& Session() { return *m_session; }
    ConversationDocument& Document();
    ConversationTree& Ops();
    TreeWidgetAdapter& Tree() { return *m_tree; }
    TreeWidgetAdapter& Palette() { return *m_palette; }
    QTreeWidget* ConversationTreeWidget() const { return tvConversation; }
    QTreeWidget* PaletteWidget() const { return tvPalette; }
    QListWidget* CharacterListWidget() const;
    CharacterListView& Characters() const { return *m_characters; }
    EditCommands& Edits() const { return *m_edits; }
    PublishCommands& Publishing() const { return *m_publish; }
    RecoveryCommands& Recovery() const { return *m_recovery; }
    EditorHost& Host() const { return *m_host; }
    frmIntro* Intro() const { return m_intro; }
    frmTranscript* Transcript() const { return m_transcript; }
    frmLog* Log() const { return m_log; }
    frmSearch* Search() const { return m_search; }
    frmWizard* Wizard() const { return m_wizard; }
    DragController& Drag() const { return *m_drag; }
    NamePreferences& Names() { return m_names; }
    const PanelContext& Context() const { return *m_context; }
    QString ImagesPath() const { return m_imagesPath; }
    // Panels made from now on take their pictures from this folder.
    void SetImagesPath(const QString& path);
    QString currentEditorName() const;

    // Set once a failure has been reported: the program is ending.
    bool ErrorOccurred = false;

    // Commands of the menus and the toolbar.
    void mnuFileNew_Click() { m_documents->mnuFileNew_Click(); }
    void mnuFileOpen_Click() { m_documents->mnuFileOpen_Click(); }
    void mnuFileClose_Click() { m_documents->mnuFileClose_Click(); }
    void mnuFileSave_Click() { m_documents->mnuFileSave_Click(); }
    void mnuFileSaveAs_Click() { m_documents->mnuFileSaveAs_Click(); }
    void mnuFileWizard_Click();
    void mnuFilePublish_Click();
    void mnuFileSearch_Click();
    void mnuFileExit_Click();
    void mnuEditCut_Click();
    void mnuEditCopy_Click();
    void mnuEditPaste_Click();
    void mnuViewLog_Click();
    void mnuViewWebBrowser_Click();
    void mnuToolsOptions_Click();
    void mnuControlPlay_Click();
    void mnuControlStop_Click();
    void tbToolBar_ButtonClick(const QString& key);
    bool ClearFile(bool cancelAvail) { return m_documents->ClearFile(cancelAvail); }

    // The property panel.
    void LoadControl(const QString& name);

    // Tree events.
    void tvConversation_MouseUp(Qt::MouseButton button, const QPoint& globalPosition = QPoint());
    void tvConversation_NodeClick();
    // A right press selects the node under the pointer and shows its panel.
    void tvConversation_RightPress(const QPoint& viewportPosition);
    void tvConversation_KeyDown(int key);
    void tvConversation_KeyUp(int key);

    void SetStatusText(const QString& text) override;
    QString StatusText() const;
    void launchBrowser(const QString& addressOrPath);
    // The maker's web page (a build setting; an about page beside the program by default).
    QString MakerWebPage() const;

    // The caption as the title bar shows it, with "*" while the document has changes.
    QString Caption() const;
    DocumentCommands& Documents() const { return *m_documents; }
    QAction* MenuAction(const QString& name) const;
    QAction* ToolButton(const QString& key) const;
    QAction* ToolButton(int number) const;
    bool FramesShown() const;

    static const QString kCaptionAtStart;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // DocumentViews.
    void ShowBlankEditor() override;
    void CharacterAdded(const Agent& agent) override;
    void CharacterRemoved(int id) override;
    void CharacterRenamed(const Agent& agent) override;
    void CharactersCleared() override;
    void ModifiedChanged(bool modified) override;
    void DocumentRestored() override;
    void HistoryChanged() override;
    // ErrorReportTarget.
    QWidget* ReportParent() override { return this; }
    UserPrompts& Prompts() override { return m_prompts; }
    void SaveAsAfterError() override;
    void CloseAfterError() override;
    void KeepWorkBeforeReport() override;
    // WindowServices.
    QWidget* Window() override { return this; }
    void ShowNodeEditor(const QString& key) override;
    void ShowSelectedNodeEditor() override;
    void RefreshSelectedNodeEditor() override;
    void ClearOtherSelections() override;
    void ShowConversationCaption() override;
    void ShowOptions() override;
    void ShowMakerPage() override;
    void PopupFieldMenu(QWidget* field, const QPoint& globalPosition) override;
    void RunEditCommand(EditCommand command) override;
    int SelectedCharacterID() const override;
    void ShowTranscript(const QString& transcript) override;
    // DocumentWindow.
    void ShowDocumentFrames(bool open) override;
    void ShowBlankPanel() override;
    void SetCaption(const QString& caption) override;
    void ShowConversationNode(bool highlighted) override;
    bool HasReportedError() const override { return ErrorOccurred; }

    void Form_Load();
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    void BuildFrames();
    void BuildPalette();
    void SetFramesShown(bool shown);
    // The splitters' sizes, kept in the settings.
    void SaveSplitter(const QSplitter& split);
    void RestoreSplitter(QSplitter& split);
    void SetDocumentState(bool open, bool playing = false);
    // The toolbar's Play and Stop buttons follow play mode.
    void SetPlaying(bool playing);
    void LoadSelectedEditor();
    void ShowCharacterEditor();
    template <class Work>
    void Handle(int procedureNumber, const char* procedureName, Work&& work) {
        RunMainWindowHandler(*this, procedureNumber, procedureName, std::forward<Work>(work));
    }

    UserPrompts& m_prompts;
    AppSettings& m_settings;
    QString m_programFolder;
    QString m_iconsPath;
    QString m_imagesPath;
    NamePreferences m_names;

    std::unique_ptr<TreeImageList> m_images;
    std::unique_ptr<TreeWidgetAdapter> m_tree;
    std::unique_ptr<TreeWidgetAdapter> m_palette;
    std::unique_ptr<DocumentSession> m_session;
    std::optional<PanelContext> m_context;
    std::unique_ptr<DocumentCommands> m_documents;
    std::unique_ptr<PublishCommands> m_publish;
    std::unique_ptr<EditCommands> m_edits;
    std::unique_ptr<RecoveryCommands> m_recovery;

    QGroupBox* fraPalette = nullptr;
    QGroupBox* fraConversation = nullptr;
    QGroupBox* fraEditObject = nullptr;
    QTreeWidget* tvPalette = nullptr;
    QTreeWidget* tvConversation = nullptr;
    CharacterListView* m_characters = nullptr;
    EditorHost* m_host = nullptr;
    QToolBar* tbToolBar = nullptr;
    QMenu* m_editMenu = nullptr;
    StatusLabel* m_statusText = nullptr;
    QSplitter* m_frames = nullptr;  // every frame; hidden while no document is open
    std::map<QString, QAction*> m_menuActions;
    std::map<QString, QAction*> m_toolKeys;
    std::vector<QAction*> m_toolNumbers;  // index 0 is button 1
    frmIntro* m_intro = nullptr;
    frmTranscript* m_transcript = nullptr;
    frmLog* m_log = nullptr;
    frmSearch* m_search = nullptr;
    frmWizard* m_wizard = nullptr;
    DragController* m_drag = nullptr;
    bool m_closing = false;
    bool m_undoEntriesPending = false;
};

}  // namespace talvero
