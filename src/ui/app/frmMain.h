#pragma once

#include "ui/diag/ErrorReport.h"
#include "core/editing/ConversationTree.h"
#include "core/model/ConversationDocument.h"

#include <QMainWindow>
#include <QPointer>

#include <map>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace talvero {

class AppSettings;
class DragController;
class EditorHost;
class TreeImageList;
class TreeWidgetAdapter;
class frmIntro;

// The program's one main window: it owns the open conversation and runs the
// commands of the menus and the toolbar, the life of the document, the tree and
// character list events and the property panel host.
class frmMain : public QMainWindow, public DocumentViews, public ErrorReportTarget {
    Q_OBJECT
public:
    // programFolder holds icons/, images/ and _ProjectTemplate/ and ends with a separator.
    frmMain(UserPrompts& prompts, AppSettings& settings, const QString& programFolder, QWidget* parent = nullptr);
    ~frmMain() override;

    // Shows the window centred and, when the settings ask for it, the intro dialog.
    void ShowAtStartUp();

    // The open document and the operations over it and the tree.
    ConversationDocument& Document() { return m_doc; }
    ConversationTree& Ops() { return *m_ops; }
    TreeWidgetAdapter& Tree() { return *m_tree; }
    QTreeWidget* ConversationTreeWidget() const { return tvConversation; }
    QTreeWidget* PaletteWidget() const { return tvPalette; }
    QListWidget* CharacterListWidget() const { return lstCharacters; }
    EditorHost& Host() const { return *m_host; }
    frmIntro* Intro() const { return m_intro; }
    DragController& Drag() const { return *m_drag; }
    TreeWidgetAdapter& Palette() { return *m_palette; }
    AppSettings& Settings() { return m_settings; }
    UserPrompts& Prompts() override { return m_prompts; }

    // State other parts of the program read and set.
    bool ErrorOccurred = false;
    bool RightClickActive = false;
    QPointer<QObject> RightClickCtrl;
    bool formLoading = false;
    int NodeNameAsText = 1;
    int AltNameAsText = 1;
    int AsideNameAsText = 1;
    QString IconsPath;
    QString ImagesPath;
    QString templatePath;
    bool templatesFound = false;
    QStringList templateFiles;
    QStringList backgroundFiles;
    QString currentEditorName() const;
    QString ProgramFolder() const { return m_programFolder; }

    // Commands of the menus and the toolbar.
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileClose_Click();
    void mnuFileWizard_Click();
    void mnuFilePublish_Click();
    void mnuFileSearch_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    void mnuFileExit_Click();
    void mnuEditUndo_Click();
    void mnuEditRedo_Click();
    void mnuEditCut_Click();
    void mnuEditCopy_Click();
    void mnuEditPaste_Click();
    void mnuViewLog_Click();
    void mnuViewWebBrowser_Click();
    void mnuToolsOptions_Click();
    void mnuControlPlay_Click();
    void mnuControlStop_Click();
    void tbToolBar_ButtonClick(const QString& key);

    // Empties the document after the save question. Returns false when the author
    // cancelled, or chose to save and then did not, so nothing was cleared.
    bool ClearFile(bool cancelAvail);

    // The property panel.
    void LoadControl(const QString& name);
    void LoadSelectedEditor();
    void ResetEditMenu();
    // Pops the Edit menu up over an editor's text field.
    void OpenContextMenu(QWidget* field, const QPoint& globalPosition);

    // Tree events.
    void tvConversation_MouseUp(Qt::MouseButton button, const QPoint& globalPosition = QPoint());
    void tvConversation_NodeClick();
    void tvConversation_KeyDown(int key);
    void tvConversation_KeyUp(int key);

    // Character list.
    void cmdCharactersAdd_Click();
    void cmdCharactersRemove_Click();
    void lstCharacters_KeyDown(int key);
    void lstCharacters_MouseUp(Qt::MouseButton button, const QPoint& localPosition);
    void lstCharacters_Click();
    // The identifier of the selected Character, or 0.
    int SelectedCharacterID() const;

    void SetStatusText(const QString& text);
    QString StatusText() const;
    void launchBrowser(const QString& addressOrPath);
    // The maker's web page (a build setting; an about page beside the program by default).
    QString MakerWebPage() const;

    QAction* MenuAction(const QString& name) const;
    QAction* ToolButton(const QString& key) const;
    QAction* ToolButton(int number) const;
    QMenu* EditMenu() const { return m_editMenu; }
    bool FramesShown() const;

    // DocumentViews.
    void ShowBlankEditor() override;
    void CharacterAdded(const Agent& agent) override;
    void CharacterRemoved(int id) override;
    void CharactersCleared() override;

    // ErrorReportTarget.
    QWidget* ReportParent() override { return this; }
    void SaveAsAfterError() override;
    void CloseAfterError() override;

    static const QString kCaptionAtStart;
    static const QString kCaptionSuffix;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    void BuildFrames();
    void BuildPalette();
    void SetFramesShown(bool shown);
    void SetDocumentState(bool open, bool playing = false);
    void SetCaptionForConversation();
    void ShowSelectedNodeEditor(const QString& key);
    void AfterDocumentOpened();
    bool SaveToChosenFile();
    void RemoveSelectedCharacter();
    void PopupEditMenu(const QPoint& globalPosition);
    void SelectCharacterEntry(int row);
    enum class Aim { None, Tree, List, Field };
    Aim AimedControl(QWidget** field) const;
    void CopyOrCut(bool cut);
    template <class Work>
    void Handle(int procedureNumber, const char* procedureName, Work&& work);

    UserPrompts& m_prompts;
    AppSettings& m_settings;
    QString m_programFolder;

    ConversationDocument m_doc;
    std::unique_ptr<TreeImageList> m_images;
    std::unique_ptr<TreeWidgetAdapter> m_tree;
    std::unique_ptr<TreeWidgetAdapter> m_palette;
    std::unique_ptr<ConversationTree> m_ops;

    QGroupBox* fraPalette = nullptr;
    QGroupBox* fraCharacters = nullptr;
    QGroupBox* fraConversation = nullptr;
    QGroupBox* fraEditObject = nullptr;
    QTreeWidget* tvPalette = nullptr;
    QTreeWidget* tvConversation = nullptr;
    QListWidget* lstCharacters = nullptr;
    QPushButton* cmdCharactersAdd = nullptr;
    QPushButton* cmdCharactersRemove = nullptr;
    EditorHost* m_host = nullptr;
    QToolBar* tbToolBar = nullptr;
    QMenu* m_editMenu = nullptr;
    QLabel* m_statusText = nullptr;
    QLabel* m_statusDate = nullptr;
    QLabel* m_statusTime = nullptr;
    QTimer* m_clock = nullptr;
    std::map<QString, QAction*> m_menuActions;
    std::map<QString, QAction*> m_toolKeys;
    std::vector<QAction*> m_toolNumbers;  // index 0 is button 1
    frmIntro* m_intro = nullptr;
    DragController* m_drag = nullptr;
    bool m_closing = false;
    bool m_selectingCharacter = false;
};

}  // namespace talvero
