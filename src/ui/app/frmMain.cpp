#include "ui/app/frmMain.h"

#include "ui/app/AppSettings.h"
#include "ui/app/frmIntro.h"
#include "ui/app/frmOptions.h"
#include "core/editing/Clipboard.h"
#include "ui/editing/DragController.h"
#include "core/editing/TreeIcons.h"
#include "ui/editing/TreeImageList.h"
#include "ui/editing/TreeWidgetAdapter.h"
#include "ui/editors/EditorHost.h"
#include "ui/editors/EditorRegistry.h"
#include "core/model/ConversationId.h"
#include "core/file/DocumentFile.h"
#include "core/model/Keys.h"
#include "core/publish/TemplateCheck.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#ifndef TALVERO_MAKER_WEB_PAGE
#define TALVERO_MAKER_WEB_PAGE ""
#endif

namespace talvero {

const QString frmMain::kCaptionAtStart = QStringLiteral("Halvard Systems Talvero");
const QString frmMain::kCaptionSuffix = QStringLiteral("Halvard Systems - Talvero");

namespace {
const char* kModule = "Vx_frmMain";
const QString kDocumentFilter = QStringLiteral("VxConversation Files (*.cvd)|*.cvd");
constexpr int kTwipsPerPixel = 15;
constexpr int kDesignWidth = 12840 / kTwipsPerPixel;
constexpr int kDesignHeight = 8265 / kTwipsPerPixel;
}  // namespace

template <class Work>
void frmMain::Handle(int procedureNumber, const char* procedureName, Work&& work) {
    RunHandler(*this, ModuleBase::frmMain, kModule, procedureNumber, procedureName, std::forward<Work>(work));
}

frmMain::frmMain(UserPrompts& prompts, AppSettings& settings, const QString& programFolder, QWidget* parent)
    : QMainWindow(parent), m_prompts(prompts), m_settings(settings), m_programFolder(programFolder) {
    setObjectName(QStringLiteral("frmMain"));
    Handle(100000, "Form_Load", [this] { Form_Load(); });
}

frmMain::~frmMain() {
    if (m_ops) m_ops->SetViews(nullptr);
    delete m_intro;
}

void frmMain::Form_Load() {
    formLoading = true;
    m_prompts.ClearClipboard();
    IconsPath = m_programFolder + QStringLiteral("icons") + QDir::separator();
    ImagesPath = m_programFolder + QStringLiteral("images") + QDir::separator();
    m_images = std::make_unique<TreeImageList>(IconsPath);
    setWindowIcon(QIcon(IconsPath + QStringLiteral("talvero.png")));
    setWindowTitle(kCaptionAtStart);

    BuildMenus();
    BuildToolBar();
    BuildStatusBar();
    BuildFrames();
    ToolButton(10)->setEnabled(false);
    ToolButton(9)->setEnabled(false);
    resize(kDesignWidth, kDesignHeight);

    NodeNameAsText = m_settings.ReadNumber(AppSettings::StartUp, QStringLiteral("NODENAMEASTEXT"), 1);
    AltNameAsText = m_settings.ReadNumber(AppSettings::StartUp, QStringLiteral("ALTNAMEASTEXT"), 1);
    AsideNameAsText = m_settings.ReadNumber(AppSettings::StartUp, QStringLiteral("ASIDENAMEASTEXT"), 1);

    const TemplateCheckResult templates = CheckTemplates(m_programFolder);
    templatePath = templates.templatePath;
    templateFiles = templates.templateFiles;
    backgroundFiles = templates.backgroundFiles;
    templatesFound = templates.templatesFound;
    if (!templates.message.isEmpty()) ShowInfo(m_prompts, this, templates.message);
    ToolButton(10)->setEnabled(false);

    // The intro is a window of its own, so that it stays usable while the main
    // window is disabled behind it.
    m_intro = new frmIntro(*this);
    m_intro->setWindowIcon(windowIcon());

    m_tree = std::make_unique<TreeWidgetAdapter>(*tvConversation, *m_images);
    m_palette = std::make_unique<TreeWidgetAdapter>(*tvPalette, *m_images);
    m_ops = std::make_unique<ConversationTree>(m_doc, *m_tree, this);
    m_drag = new DragController(*this, *tvPalette, *m_palette, *tvConversation, *m_tree);
    m_doc.ConversationBackground = QStringLiteral("Conference Room");

    RegisterEditors(*m_host, *this);
    m_host->LoadControl(EditorName::Blank, formLoading);
    BuildPalette();
    SetFramesShown(false);
    SetDocumentState(false);
    formLoading = false;
}

void frmMain::BuildMenus() {
    auto add = [this](QMenu* menu, const QString& name, const QString& caption, void (frmMain::*slot)(),
                      const QKeySequence& shortcut = QKeySequence()) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        if (!shortcut.isEmpty()) action->setShortcut(shortcut);
        if (slot) connect(action, &QAction::triggered, this, slot);
        m_menuActions[name] = action;
        return action;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    add(file, QStringLiteral("mnuFileNew"), QStringLiteral("&New"), &frmMain::mnuFileNew_Click, QKeySequence(QStringLiteral("Ctrl+N")));
    add(file, QStringLiteral("mnuFileOpen"), QStringLiteral("&Open..."), &frmMain::mnuFileOpen_Click);
    add(file, QStringLiteral("mnuFileClose"), QStringLiteral("&Close"), &frmMain::mnuFileClose_Click);
    file->addSeparator();
    add(file, QStringLiteral("mnuFileWizard"), QStringLiteral("&Wizard"), &frmMain::mnuFileWizard_Click);
    file->addSeparator();
    add(file, QStringLiteral("mnuFilePublish"), QStringLiteral("&Publish"), &frmMain::mnuFilePublish_Click);
    file->addSeparator();
    add(file, QStringLiteral("mnuFileSearch"), QStringLiteral("S&earch"), &frmMain::mnuFileSearch_Click);
    file->addSeparator();
    add(file, QStringLiteral("mnuFileSave"), QStringLiteral("&Save"), &frmMain::mnuFileSave_Click);
    add(file, QStringLiteral("mnuFileSaveAs"), QStringLiteral("Save &As..."), &frmMain::mnuFileSaveAs_Click);
    file->addSeparator();
    add(file, QStringLiteral("mnuFileExit"), QStringLiteral("E&xit"), &frmMain::mnuFileExit_Click);

    m_editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    add(m_editMenu, QStringLiteral("mnuEditUndo"), QStringLiteral("&Undo"), &frmMain::mnuEditUndo_Click);
    add(m_editMenu, QStringLiteral("mnuEditRedo"), QStringLiteral("&Redo"), &frmMain::mnuEditRedo_Click);
    m_editMenu->addSeparator();
    add(m_editMenu, QStringLiteral("mnuEditCut"), QStringLiteral("Cu&t"), &frmMain::mnuEditCut_Click,
        QKeySequence(QStringLiteral("Ctrl+X")));
    add(m_editMenu, QStringLiteral("mnuEditCopy"), QStringLiteral("&Copy"), &frmMain::mnuEditCopy_Click,
        QKeySequence(QStringLiteral("Ctrl+C")));
    add(m_editMenu, QStringLiteral("mnuEditPaste"), QStringLiteral("&Paste"), &frmMain::mnuEditPaste_Click,
        QKeySequence(QStringLiteral("Ctrl+V")));

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    add(view, QStringLiteral("mnuViewLog"), QStringLiteral("&Log"), &frmMain::mnuViewLog_Click);

    QMenu* control = menuBar()->addMenu(QStringLiteral("&Control"));
    add(control, QStringLiteral("mnuControlPlay"), QStringLiteral("&Play"), &frmMain::mnuControlPlay_Click);
    add(control, QStringLiteral("mnuControlStop"), QStringLiteral("&Stop"), &frmMain::mnuControlStop_Click);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    add(tools, QStringLiteral("mnuToolsOptions"), QStringLiteral("&Options"), &frmMain::mnuToolsOptions_Click);
    // No help file ships with the program, so the help entries stay out of the menus.
    ResetEditMenu();
}

void frmMain::BuildToolBar() {
    tbToolBar = addToolBar(QStringLiteral("Standard"));
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setMovable(false);
    tbToolBar->setIconSize(QSize(24, 24));
    struct Button {
        const char* key;
        const char* tooltip;
        const char* picture;
    };
    const Button buttons[] = {
        {"New", "Create New Conversation", "tbNew"},
        {"Open", "Open Existing Conversation", "tbOpen"},
        {"Save", "Save Current Conversation", "tbSave"},
        {nullptr, nullptr, nullptr},
        {"Wizard", "Launch Wizard", "tbWizard"},
        {nullptr, nullptr, nullptr},
        {"Publish", "Publish and Launch Current Conversation", "tbPublish"},
        {nullptr, nullptr, nullptr},
        {"Play", "Play Current Conversation", "tbPlay"},
        {"Stop", "Stop Current Conversation", "tbStop"},
        {nullptr, nullptr, nullptr},
        {"Search", "Search Current Conversation", "tbSearch"},
        {nullptr, nullptr, nullptr},
        {"Cut", "Cut", "tbCut"},
        {"Copy", "Copy", "tbCopy"},
        {"Paste", "Paste", "tbPaste"},
    };
    for (const Button& b : buttons) {
        if (!b.key) {
            m_toolNumbers.push_back(tbToolBar->addSeparator());
            continue;
        }
        const QString key = QLatin1String(b.key);
        QIcon icon(IconsPath + QLatin1String(b.picture) + QStringLiteral(".png"));
        QAction* action = tbToolBar->addAction(icon, key);
        action->setObjectName(QStringLiteral("tb") + key);
        action->setToolTip(QLatin1String(b.tooltip));
        action->setData(key);
        connect(action, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
        m_toolKeys[key] = action;
        m_toolNumbers.push_back(action);
    }
}

void frmMain::BuildStatusBar() {
    m_statusText = new QLabel(QStringLiteral("Status"), this);
    m_statusText->setObjectName(QStringLiteral("sbStatusText"));
    m_statusDate = new QLabel(this);
    m_statusTime = new QLabel(this);
    statusBar()->addWidget(m_statusText, 1);
    statusBar()->addPermanentWidget(m_statusDate);
    statusBar()->addPermanentWidget(m_statusTime);
    m_clock = new QTimer(this);
    auto tick = [this] {
        const QDateTime now = QDateTime::currentDateTime();
        m_statusDate->setText(QLocale().toString(now.date(), QLocale::ShortFormat));
        m_statusTime->setText(QLocale().toString(now.time(), QLocale::ShortFormat));
    };
    connect(m_clock, &QTimer::timeout, this, tick);
    tick();
    m_clock->start(1000);
}

void frmMain::BuildFrames() {
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setSpacing(6);

    fraPalette = new QGroupBox(QStringLiteral("Palette"), central);
    fraPalette->setObjectName(QStringLiteral("fraPalette"));
    tvPalette = new QTreeWidget(fraPalette);
    tvPalette->setObjectName(QStringLiteral("tvPalette"));
    tvPalette->setHeaderHidden(true);
    tvPalette->setRootIsDecorated(false);
    tvPalette->setIndentation(14);
    (new QVBoxLayout(fraPalette))->addWidget(tvPalette);

    fraCharacters = new QGroupBox(QStringLiteral("Characters"), central);
    fraCharacters->setObjectName(QStringLiteral("fraCharacters"));
    lstCharacters = new QListWidget(fraCharacters);
    lstCharacters->setObjectName(QStringLiteral("lstCharacters"));
    lstCharacters->setSelectionMode(QAbstractItemView::SingleSelection);
    cmdCharactersAdd = new QPushButton(QStringLiteral("Add"), fraCharacters);
    cmdCharactersAdd->setObjectName(QStringLiteral("cmdCharactersAdd"));
    cmdCharactersRemove = new QPushButton(QStringLiteral("Remove"), fraCharacters);
    cmdCharactersRemove->setObjectName(QStringLiteral("cmdCharactersRemove"));
    cmdCharactersRemove->setEnabled(false);
    auto* characterLayout = new QHBoxLayout(fraCharacters);
    characterLayout->addWidget(lstCharacters, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdCharactersAdd);
    buttons->addWidget(cmdCharactersRemove);
    buttons->addStretch(1);
    characterLayout->addLayout(buttons);

    fraConversation = new QGroupBox(QStringLiteral("Conversation"), central);
    fraConversation->setObjectName(QStringLiteral("fraConversation"));
    tvConversation = new QTreeWidget(fraConversation);
    tvConversation->setObjectName(QStringLiteral("tvConversation"));
    tvConversation->setHeaderHidden(true);
    tvConversation->setUniformRowHeights(true);
    tvConversation->setSelectionMode(QAbstractItemView::SingleSelection);
    tvConversation->setExpandsOnDoubleClick(true);
    (new QVBoxLayout(fraConversation))->addWidget(tvConversation);

    fraEditObject = new QGroupBox(QStringLiteral("Object Properies"), central);
    fraEditObject->setObjectName(QStringLiteral("fraEditObject"));
    m_host = new EditorHost(fraEditObject);
    m_host->setObjectName(QStringLiteral("editorHost"));
    (new QVBoxLayout(fraEditObject))->addWidget(m_host);
    // The property panel keeps its width; the other frames take the spare room.
    fraEditObject->setFixedWidth(4800 / kTwipsPerPixel + 24);

    grid->addWidget(fraPalette, 0, 0);
    grid->addWidget(fraCharacters, 0, 1);
    grid->addWidget(fraConversation, 1, 0, 1, 2);
    grid->addWidget(fraEditObject, 0, 2, 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    fraPalette->setFixedHeight(2000 / kTwipsPerPixel + 30);
    fraCharacters->setFixedHeight(2000 / kTwipsPerPixel + 30);
    setCentralWidget(central);

    tvConversation->installEventFilter(this);
    tvConversation->viewport()->installEventFilter(this);
    lstCharacters->installEventFilter(this);
    lstCharacters->viewport()->installEventFilter(this);
    connect(tvConversation, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem*, int) {
        if (QApplication::mouseButtons() & Qt::LeftButton) tvConversation_NodeClick();
    });
    connect(tvPalette, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem*, int) {
        Handle(3700000, "tvPalette_NodeClick", [this] {
            m_tree->SetDropHighlightKey(QString());
            m_tree->SetSelectedKey(QString());
            lstCharacters->clearSelection();
        });
    });
    connect(cmdCharactersAdd, &QPushButton::clicked, this, &frmMain::cmdCharactersAdd_Click);
    connect(cmdCharactersRemove, &QPushButton::clicked, this, &frmMain::cmdCharactersRemove_Click);
    // A click, or an entry becoming selected by the keyboard, shows the Character.
    connect(lstCharacters, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { lstCharacters_Click(); });
    connect(lstCharacters, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && !m_selectingCharacter && lstCharacters->hasFocus()) lstCharacters_Click();
    });
}

void frmMain::BuildPalette() {
    m_palette->BeginBulkChange();
    m_palette->Add(QString(), BuildPaletteKey(TypeLetter::Conversation), QStringLiteral("Conversation"), TreeIcon::Conversation);
    m_palette->Add(QStringLiteral("PC"), BuildPaletteKey(TypeLetter::Nodule), QStringLiteral("Character Comment"), TreeIcon::Nodule);
    m_palette->Add(QStringLiteral("PN"), BuildPaletteKey(TypeLetter::Alternative), QStringLiteral("Learner Response"), TreeIcon::Alternative);
    m_palette->Add(QStringLiteral("PN"), BuildPaletteKey(TypeLetter::Aside), QStringLiteral("Coaching Tip"), TreeIcon::Aside);
    m_palette->EnsureVisible(QStringLiteral("PS"));
    m_palette->EndBulkChange();
    tvPalette->expandAll();
}

void frmMain::ShowAtStartUp() {
    if (QScreen* screen = QApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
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

QAction* frmMain::ToolButton(int number) const {
    return number >= 1 && number <= static_cast<int>(m_toolNumbers.size()) ? m_toolNumbers[number - 1] : nullptr;
}

bool frmMain::FramesShown() const { return fraConversation->isVisibleTo(this); }

void frmMain::SetFramesShown(bool shown) {
    for (QGroupBox* frame : {fraPalette, fraCharacters, fraConversation, fraEditObject}) frame->setVisible(shown);
}

void frmMain::SetDocumentState(bool open, bool playing) {
    ToolButton(QStringLiteral("Publish"))->setEnabled(open);
    ToolButton(QStringLiteral("Play"))->setEnabled(open && !playing);
    ToolButton(QStringLiteral("Stop"))->setEnabled(open && playing);
}

void frmMain::SetCaptionForConversation() {
    setWindowTitle(m_doc.ConversationName.isEmpty() ? kCaptionSuffix
                                                    : m_doc.ConversationName + QStringLiteral(" - ") + kCaptionSuffix);
}

void frmMain::SetStatusText(const QString& text) { m_statusText->setText(text); }
QString frmMain::StatusText() const { return m_statusText->text(); }

// ---- Document life -------------------------------------------------------------

bool frmMain::ClearFile(bool cancelAvail) {
    if (lstCharacters->count() >= 1 && m_tree->Count() >= 1) {
        PromptMessage question;
        question.title = QStringLiteral("Save Current Conversation");
        question.text = QStringLiteral("Do you want to save the current conversation?");
        question.buttons = cancelAvail ? PromptButtons::YesNoCancel : PromptButtons::YesNo;
        question.defaultAnswer = PromptAnswer::Yes;
        const PromptAnswer answer = m_prompts.Message(this, question);
        if (answer == PromptAnswer::Cancel) return false;
        if (answer == PromptAnswer::Yes) {
            mnuFileSave_Click();
            // Choosing to save and then cancelling the file dialog keeps the work.
            if (m_doc.FileName.isEmpty() || ErrorOccurred) return false;
        }
    }
    SetFramesShown(false);
    SetDocumentState(false);
    LoadControl(EditorName::Blank);
    m_ops->ClearConversation();
    return true;
}

void frmMain::mnuFileNew_Click() {
    Handle(600000, "mnuFileNew_Click", [this] {
        if (!ClearFile(false)) return;
        SetFramesShown(true);
        m_doc.ConversationName = QStringLiteral("<Conversation Title>");
        SetCaptionForConversation();
        m_ops->AddNewAgentToList(QString(), 0, 0);
        m_ops->BuildConversation();
        SetDocumentState(true);
        lstCharacters->clearSelection();
        cmdCharactersRemove->setEnabled(false);
        const QString root = BuildConversationKey(TypeLetter::Conversation, 0);
        m_tree->SetSelectedKey(root);
        m_tree->SetDropHighlightKey(root);
        tvConversation_MouseUp(Qt::LeftButton);
    });
}

void frmMain::mnuFileOpen_Click() {
    Handle(700000, "mnuFileOpen_Click", [this] {
        const QString path = m_prompts.OpenFileName(this, QStringLiteral("Open"), kDocumentFilter);
        if (path.isEmpty()) return;
        if (!ClearFile(false)) return;
        try {
            const LoadResult result = LoadFile(*m_ops, QDir::fromNativeSeparators(path));
            if (result == LoadResult::Loaded) AfterDocumentOpened();
        } catch (const TalveroError& e) {
            if (e.number() != ErrorNumber::DamagedFile) throw;
            SetFramesShown(false);
            SetDocumentState(false);
            LoadControl(EditorName::Blank);
            PromptMessage message;
            message.title = QStringLiteral("Talvero");
            message.text = e.description();
            message.icon = PromptIcon::Error;
            m_prompts.Message(this, message);
            ClearRaising();
        }
    });
}

void frmMain::AfterDocumentOpened() {
    SetFramesShown(true);
    setWindowTitle(m_doc.ConversationName + QStringLiteral(" - ") + kCaptionSuffix);
    const QString root = BuildConversationKey(TypeLetter::Conversation, 0);
    m_tree->SetSelectedKey(root);
    tvConversation_MouseUp(Qt::LeftButton);
    lstCharacters->clearSelection();
    cmdCharactersRemove->setEnabled(false);
    SetDocumentState(true);
}

void frmMain::mnuFileClose_Click() {
    Handle(800000, "mnuFileClose_Click", [this] {
        if (!ClearFile(true)) return;
        setWindowTitle(kCaptionSuffix);
    });
}

void frmMain::mnuFileWizard_Click() { Handle(900000, "mnuFileWizard_Click", [] {}); }
void frmMain::mnuFilePublish_Click() { Handle(1000000, "mnuFilePublish_Click", [] {}); }
void frmMain::mnuFileSearch_Click() { Handle(1100000, "mnuFileSearch_Click", [] {}); }
void frmMain::mnuViewLog_Click() { Handle(2000000, "mnuViewLog_Click", [] {}); }
void frmMain::mnuControlPlay_Click() { Handle(2200000, "mnuControlPlay_Click", [] {}); }
void frmMain::mnuControlStop_Click() { Handle(2300000, "mnuControlStop_Click", [] {}); }

void frmMain::mnuFileSave_Click() {
    Handle(1200000, "mnuFileSave_Click", [this] {
        if (m_doc.FileName.isEmpty()) {
            mnuFileSaveAs_Click();
            return;
        }
        if (ConversationID().isEmpty()) GeneratedConversationID();
        SaveFile(m_doc, false);
    });
}

bool frmMain::SaveToChosenFile() {
    QString path = m_prompts.SaveFileName(this, QStringLiteral("Save"), kDocumentFilter);
    if (path.isEmpty()) return false;
    path = QDir::fromNativeSeparators(path);
    // Only names ending in ".cvd" open again as documents.
    if (!path.endsWith(QLatin1String(".cvd"))) path += QStringLiteral(".cvd");
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    if (ConversationID().isEmpty()) GeneratedConversationID();
    // Write first, so a failed save leaves the document's name as it was.
    SaveFileTo(m_doc, false, path);
    m_doc.FilePath = folder;
    m_doc.FileName = name.left(name.size() - 4);
    return true;
}

void frmMain::mnuFileSaveAs_Click() {
    Handle(1300000, "mnuFileSaveAs_Click", [this] { SaveToChosenFile(); });
}

void frmMain::mnuFileExit_Click() {
    Handle(1400000, "mnuFileExit_Click", [this] { close(); });
}

void frmMain::mnuEditUndo_Click() {
    Handle(1500000, "mnuEditUndo_Click", [this] {
        PromptMessage message;
        message.title = QStringLiteral("Talvero");
        message.text = QStringLiteral("Undo is currently not available.");
        m_prompts.Message(this, message);
    });
}

void frmMain::mnuEditRedo_Click() {
    Handle(1600000, "mnuEditRedo_Click", [this] {
        PromptMessage message;
        message.title = QStringLiteral("Talvero");
        message.text = QStringLiteral("Redo is currently not available.");
        m_prompts.Message(this, message);
    });
}

// ---- Cut, Copy and Paste ------------------------------------------------------------

frmMain::Aim frmMain::AimedControl(QWidget** field) const {
    *field = nullptr;
    if (RightClickActive) {
        if (RightClickCtrl == tvConversation) return Aim::Tree;
        if (RightClickCtrl == lstCharacters) return Aim::List;
    }
    QWidget* focus = QApplication::focusWidget();
    if (!RightClickActive && focus == tvConversation) return Aim::Tree;
    if (!RightClickActive && focus == lstCharacters) return Aim::List;
    if (focus && m_host->isAncestorOf(focus)) {
        *field = focus;
        return Aim::Field;
    }
    return Aim::None;
}

namespace {
QString SelectedFieldText(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) return line->selectedText();
    if (auto* text = qobject_cast<QPlainTextEdit*>(field))
        return text->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return QString();
}

void RemoveFieldSelection(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->del();
    else if (auto* text = qobject_cast<QPlainTextEdit*>(field)) text->textCursor().removeSelectedText();
}

bool InsertIntoField(QWidget* field, const QString& insert) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        if (line->isReadOnly() || !line->isEnabled()) return false;
        line->insert(insert);
        return true;
    }
    if (auto* text = qobject_cast<QPlainTextEdit*>(field)) {
        if (text->isReadOnly() || !text->isEnabled()) return false;
        text->textCursor().insertText(insert);
        return true;
    }
    return false;
}
}  // namespace

void frmMain::CopyOrCut(bool cut) {
    m_prompts.ClearClipboard();
    QWidget* field = nullptr;
    switch (AimedControl(&field)) {
    case Aim::List: {
        const int id = SelectedCharacterID();
        if (id == 0) return;
        if (cut) {
            m_prompts.SetClipboardText(CutCharacter(*m_ops, id));
            lstCharacters->clearSelection();
            cmdCharactersRemove->setEnabled(false);
        } else {
            m_prompts.SetClipboardText(CopyCharacterText(m_doc.Agents.Item(id)));
        }
        return;
    }
    case Aim::Tree: {
        const QString key = m_tree->SelectedKey();
        if (key.isEmpty()) return;
        if (cut) {
            PromptMessage question;
            question.title = kCutQuestionTitle;
            question.text = kCutQuestionText;
            question.buttons = PromptButtons::OkCancel;
            question.defaultAnswer = PromptAnswer::Cancel;
            if (m_prompts.Message(this, question) != PromptAnswer::Ok) return;
        }
        const QString text = cut ? CutObject(*m_ops, key) : CopyObjectText(*m_ops, key);
        if (!text.isEmpty()) m_prompts.SetClipboardText(text);
        return;
    }
    case Aim::Field: {
        const QString selected = SelectedFieldText(field);
        if (selected.isEmpty()) return;
        m_prompts.SetClipboardText(selected);
        if (cut && field->isEnabled()) RemoveFieldSelection(field);
        return;
    }
    case Aim::None:
        return;
    }
}

void frmMain::mnuEditCut_Click() {
    Handle(1700000, "mnuEditCut_Click", [this] { CopyOrCut(true); });
}

void frmMain::mnuEditCopy_Click() {
    Handle(1800000, "mnuEditCopy_Click", [this] { CopyOrCut(false); });
}

namespace {
// Messages of a paste go through the window's prompts.
class WindowPasteQuestions : public PasteQuestions {
public:
    WindowPasteQuestions(UserPrompts& prompts, QWidget* parent) : m_prompts(prompts), m_parent(parent) {}
    void ShowMessage(const QString& text, MessageIcon icon) override {
        if (icon == MessageIcon::Information) {
            ShowInfo(m_prompts, m_parent, text);
            return;
        }
        PromptMessage message;
        message.title = QStringLiteral("Talvero");
        message.text = text;
        message.icon = PromptIcon::Error;
        m_prompts.Message(m_parent, message);
    }

private:
    UserPrompts& m_prompts;
    QWidget* m_parent;
};
}  // namespace

void frmMain::mnuEditPaste_Click() {
    Handle(1900000, "mnuEditPaste_Click", [this] {
        const QString text = m_prompts.ClipboardText();
        QWidget* field = nullptr;
        switch (AimedControl(&field)) {
        case Aim::List: {
            if (!text.startsWith(kCharacterClipboardMarker)) return;
            const PasteResult result = PasteCharacter(*m_ops, text);
            if (result.IsError()) SetStatusText(result.statusText);
            return;
        }
        case Aim::Tree: {
            const QString target = m_tree->SelectedKey();
            if (!text.startsWith(kObjectClipboardMarker) || target.isEmpty()) return;
            WindowPasteQuestions questions(m_prompts, this);
            const PasteResult result = PasteObject(*m_ops, text, target, questions);
            if (result.setsStatus) SetStatusText(result.statusText);
            return;
        }
        case Aim::Field: {
            const QString name = NameFromClipboard(text);
            if (name.isNull()) {
                // Ordinary text, or content that cannot be read: the field pastes the text.
                if (!text.startsWith(kObjectClipboardMarker) && !text.startsWith(kCharacterClipboardMarker))
                    InsertIntoField(field, text);
                else
                    SetStatusText(kCannotPasteText);
                return;
            }
            InsertIntoField(field, name);
            return;
        }
        case Aim::None:
            return;
        }
    });
}

QString frmMain::MakerWebPage() const {
    const QString configured = QStringLiteral(TALVERO_MAKER_WEB_PAGE);
    return configured.isEmpty() ? m_programFolder + QStringLiteral("about.html") : configured;
}

void frmMain::launchBrowser(const QString& addressOrPath) {
    QApplication::processEvents();
    m_prompts.OpenAddress(addressOrPath);
}

void frmMain::mnuViewWebBrowser_Click() {
    Handle(2100000, "mnuViewWebBrowser_Click", [this] { launchBrowser(MakerWebPage()); });
}

void frmMain::mnuToolsOptions_Click() {
    Handle(2400000, "mnuToolsOptions_Click", [this] {
        frmOptions options(*this);
        options.exec();
    });
}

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
        if (ErrorOccurred || m_closing) return;
        if (lstCharacters->count() >= 1 && m_tree->Count() >= 1) {
            PromptMessage question;
            question.title = QStringLiteral("Save Current Conversation");
            question.text = QStringLiteral("Do you want to save before you exit?");
            question.buttons = PromptButtons::YesNo;
            question.defaultAnswer = PromptAnswer::Yes;
            if (m_prompts.Message(this, question) == PromptAnswer::Yes) {
                mnuFileSave_Click();
                // A cancelled file dialog keeps the program open with the work in it.
                if (m_doc.FileName.isEmpty() && !ErrorOccurred) keepOpen = true;
            }
        }
    });
    if (keepOpen) {
        event->ignore();
        return;
    }
    m_closing = true;
    if (!isMinimized()) {
        const QRect g = geometry();
        m_settings.Write(AppSettings::Settings, QStringLiteral("MainLeft"), QString::number(g.left() * kTwipsPerPixel));
        m_settings.Write(AppSettings::Settings, QStringLiteral("MainTop"), QString::number(g.top() * kTwipsPerPixel));
        m_settings.Write(AppSettings::Settings, QStringLiteral("MainWidth"), QString::number(g.width() * kTwipsPerPixel));
        m_settings.Write(AppSettings::Settings, QStringLiteral("MainHeight"), QString::number(g.height() * kTwipsPerPixel));
        m_settings.Sync();
    }
    if (m_intro) m_intro->close();
    event->accept();
}

void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        Handle(200000, "Form_Resize", [this] { m_host->SetFillerShown(isMaximized() && currentEditorName() != EditorName::Blank); });
}

void frmMain::SaveAsAfterError() { mnuFileSaveAs_Click(); }

void frmMain::CloseAfterError() {
    ErrorOccurred = true;
    close();
}

// ---- Property panel ------------------------------------------------------------

void frmMain::LoadControl(const QString& name) {
    m_host->LoadControl(name, formLoading);
    m_host->SetFillerShown(isMaximized() && name != EditorName::Blank);
}

void frmMain::ShowBlankEditor() {
    if (currentEditorName() != EditorName::Blank) LoadControl(EditorName::Blank);
}

void frmMain::LoadSelectedEditor() {
    const QString key = m_tree->SelectedKey();
    if (key.isEmpty()) return;
    const QString name = EditorNameForType(GetObjectTypeFromKey(key));
    // The Conversation's panel gives the run its conversation identifier.
    if (name == EditorName::Convers && ConversationID().isEmpty()) GeneratedConversationID();
    LoadControl(name);
}

void frmMain::ResetEditMenu() {
    MenuAction(QStringLiteral("mnuEditUndo"))->setEnabled(false);
    MenuAction(QStringLiteral("mnuEditRedo"))->setEnabled(false);
    MenuAction(QStringLiteral("mnuEditPaste"))->setEnabled(true);
    MenuAction(QStringLiteral("mnuEditCut"))->setEnabled(true);
    MenuAction(QStringLiteral("mnuEditCopy"))->setEnabled(true);
}

void frmMain::OpenContextMenu(QWidget* field, const QPoint& globalPosition) {
    field->setFocus();
    RightClickActive = true;
    RightClickCtrl = nullptr;
    MenuAction(QStringLiteral("mnuEditUndo"))->setEnabled(false);
    MenuAction(QStringLiteral("mnuEditRedo"))->setEnabled(false);
    MenuAction(QStringLiteral("mnuEditPaste"))->setEnabled(!m_prompts.ClipboardText().isEmpty());
    bool selection = false;
    if (auto* line = qobject_cast<QLineEdit*>(field)) selection = line->hasSelectedText();
    else if (auto* text = qobject_cast<QPlainTextEdit*>(field)) selection = text->textCursor().hasSelection();
    MenuAction(QStringLiteral("mnuEditCut"))->setEnabled(selection);
    MenuAction(QStringLiteral("mnuEditCopy"))->setEnabled(selection);
    PopupEditMenu(globalPosition);
}

void frmMain::PopupEditMenu(const QPoint& globalPosition) {
    m_prompts.PopupMenu(*m_editMenu, globalPosition);
    RightClickActive = false;
    RightClickCtrl = nullptr;
    ResetEditMenu();
}

// ---- Tree events ----------------------------------------------------------------

void frmMain::tvConversation_MouseUp(Qt::MouseButton button, const QPoint& globalPosition) {
    Handle(4000000, "tvConversation_MouseUp", [&] {
        if (m_tree->Count() == 0) return;
        if (button != Qt::RightButton) {
            LoadSelectedEditor();
            return;
        }
        RightClickActive = true;
        RightClickCtrl = tvConversation;
        MenuAction(QStringLiteral("mnuEditUndo"))->setEnabled(false);
        MenuAction(QStringLiteral("mnuEditRedo"))->setEnabled(false);
        MenuAction(QStringLiteral("mnuEditPaste"))->setEnabled(m_prompts.ClipboardText().startsWith(kObjectClipboardMarker));
        const bool onConversation = GetObjectTypeFromKey(m_tree->SelectedKey()) == TypeLetter::Conversation;
        MenuAction(QStringLiteral("mnuEditCut"))->setEnabled(!onConversation);
        MenuAction(QStringLiteral("mnuEditCopy"))->setEnabled(!onConversation);
        PopupEditMenu(globalPosition);
    });
}

void frmMain::tvConversation_NodeClick() {
    Handle(4100000, "tvConversation_NodeClick", [this] {
        m_tree->SetDropHighlightKey(QString());
        m_palette->SetSelectedKey(QString());
        lstCharacters->clearSelection();
    });
}

void frmMain::tvConversation_KeyUp(int key) {
    if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) LoadSelectedEditor();
}

void frmMain::tvConversation_KeyDown(int key) {
    Handle(4600000, "tvConversation_KeyDown", [&] {
        if (key != Qt::Key_Delete && key != Qt::Key_Backspace) return;
        const QString selected = m_tree->SelectedKey();
        if (selected.isEmpty()) return;
        PromptMessage question;
        question.title = QStringLiteral("Delete Confirmation");
        question.text = QStringLiteral("Are you sure that you want to remove this Object and ALL of its Descendants?");
        question.buttons = PromptButtons::OkCancel;
        question.defaultAnswer = PromptAnswer::Cancel;
        if (m_prompts.Message(this, question) != PromptAnswer::Ok) return;
        const QChar type = GetObjectTypeFromKey(selected);
        if (type == TypeLetter::Conversation) {
            const Nodule* root = m_doc.nodules.Find(m_doc.RootNodeID);
            if (m_doc.RootNodeID != 0 && root && root->parentType == TypeLetter::Conversation)
                m_ops->RemoveNodeNodule(BuildConversationKey(TypeLetter::Nodule, m_doc.RootNodeID));
        } else if (type == TypeLetter::Nodule) {
            m_ops->RemoveNodeNodule(selected);
        } else if (type == TypeLetter::Alternative) {
            m_ops->RemoveNodeAlternative(selected);
        } else if (type == TypeLetter::NoduleShort) {
            m_ops->RemoveNodeNoduleShort(selected);
        } else if (type == TypeLetter::AlternativeShort) {
            m_ops->RemoveNodeAlternativeShort(selected);
        } else if (type == TypeLetter::Aside) {
            m_ops->RemoveNodeAside(selected);
        } else if (type == TypeLetter::AsideShort) {
            m_ops->RemoveNodeAsideShort(selected);
        }
    });
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    const bool onTree = watched == tvConversation || watched == tvConversation->viewport();
    const bool onList = watched == lstCharacters || watched == lstCharacters->viewport();
    if (!onTree && !onList) return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // A right click neither selects nor changes the panel.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (onTree && mouse->button() == Qt::RightButton) return true;
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (onTree && watched == tvConversation->viewport()) {
            // Let the tree finish its own handling of the click first.
            const Qt::MouseButton button = mouse->button();
            const QPoint global = mouse->globalPosition().toPoint();
            QTimer::singleShot(0, this, [this, button, global] { tvConversation_MouseUp(button, global); });
        } else if (onList && watched == lstCharacters->viewport() && mouse->button() == Qt::RightButton) {
            lstCharacters_MouseUp(Qt::RightButton, mouse->position().toPoint());
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            if (onTree) tvConversation_KeyDown(key->key());
            else lstCharacters_KeyDown(key->key());
            return true;
        }
        break;
    }
    case QEvent::KeyRelease:
        if (onTree && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            tvConversation_KeyUp(static_cast<QKeyEvent*>(event)->key());
        break;
    case QEvent::ContextMenu:
        return true;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Character list -------------------------------------------------------------

int frmMain::SelectedCharacterID() const {
    const QList<QListWidgetItem*> selected = lstCharacters->selectedItems();
    return selected.isEmpty() ? 0 : selected.first()->data(Qt::UserRole).toInt();
}

void frmMain::CharacterAdded(const Agent& agent) {
    auto* item = new QListWidgetItem(agent.txtName, lstCharacters);
    item->setData(Qt::UserRole, agent.objectID);
    SelectCharacterEntry(lstCharacters->row(item));
}

void frmMain::SelectCharacterEntry(int row) {
    m_selectingCharacter = true;
    lstCharacters->setCurrentRow(row);
    lstCharacters->item(row)->setSelected(true);
    m_selectingCharacter = false;
    lstCharacters_Click();
}

void frmMain::CharacterRemoved(int id) {
    for (int row = 0; row < lstCharacters->count(); ++row)
        if (lstCharacters->item(row)->data(Qt::UserRole).toInt() == id) {
            delete lstCharacters->takeItem(row);
            break;
        }
    if (lstCharacters->selectedItems().isEmpty()) cmdCharactersRemove->setEnabled(false);
}

void frmMain::CharactersCleared() {
    lstCharacters->clear();
    cmdCharactersRemove->setEnabled(false);
}

void frmMain::lstCharacters_Click() {
    Handle(3300000, "lstCharacters_Click", [this] {
        if (lstCharacters->selectedItems().isEmpty()) return;
        m_tree->SetDropHighlightKey(QString());
        m_tree->SetSelectedKey(QString());
        m_palette->SetSelectedKey(QString());
        cmdCharactersRemove->setEnabled(true);
        LoadControl(EditorName::Agent);
    });
}

void frmMain::cmdCharactersAdd_Click() {
    Handle(3000000, "cmdCharactersAdd_Click", [this] { m_ops->AddNewAgentToList(QString(), 0, 0); });
}

void frmMain::RemoveSelectedCharacter() {
    const int id = SelectedCharacterID();
    if (id == 0) return;
    m_ops->RemoveAgent(id);
    lstCharacters->clearSelection();
    cmdCharactersRemove->setEnabled(false);
}

void frmMain::cmdCharactersRemove_Click() {
    Handle(3100000, "cmdCharactersRemove_Click", [this] {
        cmdCharactersRemove->setEnabled(false);
        RemoveSelectedCharacter();
    });
}

void frmMain::lstCharacters_KeyDown(int key) {
    Handle(3400000, "lstCharacters_KeyDown", [&] {
        if (key != Qt::Key_Delete && key != Qt::Key_Backspace) return;
        if (SelectedCharacterID() == 0) return;
        PromptMessage question;
        question.title = QStringLiteral("Delete Confirmation");
        question.text = QStringLiteral("Are you sure that you want to remove this Character?");
        question.buttons = PromptButtons::OkCancel;
        question.defaultAnswer = PromptAnswer::Cancel;
        if (m_prompts.Message(this, question) == PromptAnswer::Ok) RemoveSelectedCharacter();
    });
}

void frmMain::lstCharacters_MouseUp(Qt::MouseButton button, const QPoint& localPosition) {
    Handle(3200000, "lstCharacters_MouseUp", [&] {
        if (button != Qt::RightButton) return;
        if (lstCharacters->count() > 0) {
            QListWidgetItem* item = lstCharacters->itemAt(localPosition);
            // Below the last entry the nearest entry is the last one.
            const int row = item ? lstCharacters->row(item)
                                 : (localPosition.y() < 0 ? 0 : lstCharacters->count() - 1);
            SelectCharacterEntry(row);
        }
        RightClickActive = true;
        RightClickCtrl = lstCharacters;
        MenuAction(QStringLiteral("mnuEditUndo"))->setEnabled(false);
        MenuAction(QStringLiteral("mnuEditRedo"))->setEnabled(false);
        MenuAction(QStringLiteral("mnuEditPaste"))->setEnabled(m_prompts.ClipboardText().startsWith(kCharacterClipboardMarker));
        const bool selected = SelectedCharacterID() != 0;
        MenuAction(QStringLiteral("mnuEditCut"))->setEnabled(selected);
        MenuAction(QStringLiteral("mnuEditCopy"))->setEnabled(selected);
        PopupEditMenu(lstCharacters->viewport()->mapToGlobal(localPosition));
    });
}

}  // namespace talvero
