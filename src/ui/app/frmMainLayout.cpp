/*
 * Builds the main window's widgets once at start-up: the menu bar, the toolbar, a status bar with
 * a clock, the three frames nested in splitters, and the palette's entries. Menu actions are kept
 * by name in m_menuActions, and toolbar actions both by key in m_toolKeys and by position in
 * m_toolNumbers; the rest of the window finds them through these maps. BuildFrames dereferences
 * tvPalette, tvConversation and m_context, so they must exist before it runs, and its callbacks
 * reach m_edits and m_tree later. Each splitter restores its sizes from AppSettings when it is
 * made and writes them back after every move.
 */
#include "ui/app/frmMain.h"
#include "ui/app/WindowMetrics.h"

#include "core/editing/TreeIcons.h"
#include "core/model/Keys.h"
#include "ui/app/AppSettings.h"
#include "ui/app/CharacterListView.h"
#include "ui/app/EditCommands.h"
#include "ui/app/StatusLabel.h"
#include "ui/editing/TreeWidgetAdapter.h"
#include "ui/editing/WideTreeWidget.h"
#include "ui/editors/EditorHost.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

// The main window's layout: its menus, toolbar, status bar and frames, and the
// splitter sizes the author chose.
namespace talvero {

void frmMain::BuildMenus() {
    // Makes one action, names it, binds the optional shortcut and records it in m_menuActions
    // under its name. A null slot leaves the action unconnected, as with Undo and Redo here, which
    // are then reachable only by name.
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
    add(file, QStringLiteral("mnuFileOpen"), QStringLiteral("&Open..."), &frmMain::mnuFileOpen_Click,
        QKeySequence(QStringLiteral("Ctrl+O")));
    add(file, QStringLiteral("mnuFileClose"), QStringLiteral("&Close"), &frmMain::mnuFileClose_Click);
    file->addSeparator();
    add(file, QStringLiteral("mnuFileWizard"), QStringLiteral("&Wizard"), &frmMain::mnuFileWizard_Click);
    file->addSeparator();
    add(file, QStringLiteral("mnuFilePublish"), QStringLiteral("&Publish"), &frmMain::mnuFilePublish_Click);
    file->addSeparator();
    add(file, QStringLiteral("mnuFileSearch"), QStringLiteral("S&earch"), &frmMain::mnuFileSearch_Click);
    file->addSeparator();
    add(file, QStringLiteral("mnuFileSave"), QStringLiteral("&Save"), &frmMain::mnuFileSave_Click,
        QKeySequence(QStringLiteral("Ctrl+S")));
    add(file, QStringLiteral("mnuFileSaveAs"), QStringLiteral("Save &As..."), &frmMain::mnuFileSaveAs_Click,
        QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    file->addSeparator();
    // m_documents refills the Recent submenu each time it is about to open, so it shows the
    // current list without a rebuild whenever a file is opened or saved. Its action is recorded
    // like the others so that name lookups find it.
    QMenu* recent = file->addMenu(QStringLiteral("&Recent"));
    recent->menuAction()->setObjectName(QStringLiteral("mnuFileRecent"));
    m_menuActions[QStringLiteral("mnuFileRecent")] = recent->menuAction();
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { m_documents->FillRecentMenu(*recent); });
    file->addSeparator();
    add(file, QStringLiteral("mnuFileExit"), QStringLiteral("E&xit"), &frmMain::mnuFileExit_Click);

    m_editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    add(m_editMenu, QStringLiteral("mnuEditUndo"), QStringLiteral("Undo"), nullptr, QKeySequence(QStringLiteral("Ctrl+Z")));
    // setShortcuts replaces the list that add set, so Redo answers both Ctrl+Y and Ctrl+Shift+Z.
    add(m_editMenu, QStringLiteral("mnuEditRedo"), QStringLiteral("Redo"), nullptr)
        ->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});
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
    // Separator rows have no key and go only into m_toolNumbers, so the numbers count separators
    // too: New is button 1, Save 3, Wizard 5, Play 9 and Paste 16.
    for (const Button& b : buttons) {
        if (!b.key) {
            m_toolNumbers.push_back(tbToolBar->addSeparator());
            continue;
        }
        const QString key = QLatin1String(b.key);
        // Icons load from m_iconsPath by picture name, so New reads tbNew.png there; m_iconsPath
        // must be set before this runs.
        QIcon icon(m_iconsPath + QLatin1String(b.picture) + QStringLiteral(".png"));
        QAction* action = tbToolBar->addAction(icon, key);
        action->setObjectName(QStringLiteral("tb") + key);
        action->setToolTip(QLatin1String(b.tooltip));
        action->setData(key);
        // The key is captured by value, so each button reports its own key to
        // tbToolBar_ButtonClick.
        connect(action, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
        m_toolKeys[key] = action;
        m_toolNumbers.push_back(action);
    }
}

void frmMain::BuildStatusBar() {
    m_statusText = new StatusLabel(this);
    m_statusText->setObjectName(QStringLiteral("sbStatusText"));
    m_statusText->SetFullText(QStringLiteral("Status"));
    auto* date = new QLabel(this);
    auto* time = new QLabel(this);
    // Stretch 1 gives the status text all the spare width, while date and time are permanent
    // widgets kept at the right.
    statusBar()->addWidget(m_statusText, 1);
    statusBar()->addPermanentWidget(date);
    statusBar()->addPermanentWidget(time);
    auto* clock = new QTimer(this);
    auto tick = [date, time] {
        const QDateTime now = QDateTime::currentDateTime();
        date->setText(QLocale().toString(now.date(), QLocale::ShortFormat));
        time->setText(QLocale().toString(now.time(), QLocale::ShortFormat));
    };
    connect(clock, &QTimer::timeout, this, tick);
    // One tick at once fills in the date and time before the first timeout, a second later. The
    // timer then repeats every second and shows both in the locale's short format.
    tick();
    clock->start(1000);
}

void frmMain::BuildFrames() {
    fraPalette = new QGroupBox(QStringLiteral("Palette"), this);
    fraPalette->setObjectName(QStringLiteral("fraPalette"));
    tvPalette->setParent(fraPalette);
    tvPalette->setObjectName(QStringLiteral("tvPalette"));
    tvPalette->setHeaderHidden(true);
    tvPalette->setRootIsDecorated(false);
    tvPalette->setIndentation(14);
    (new QVBoxLayout(fraPalette))->addWidget(tvPalette);

    // The first reaction opens the character editor; the second pops up the edit menu for the list
    // at the given point.
    m_characters = new CharacterListView(*m_context, this,
                                         CharacterListView::Reactions{[this] { ShowCharacterEditor(); },
                                                                      [this](const QPoint& at) { m_edits->PopupForList(at); }});

    fraConversation = new QGroupBox(QStringLiteral("Conversation"), this);
    fraConversation->setObjectName(QStringLiteral("fraConversation"));
    tvConversation->setParent(fraConversation);
    tvConversation->setObjectName(QStringLiteral("tvConversation"));
    tvConversation->setHeaderHidden(true);
    tvConversation->setUniformRowHeights(true);
    tvConversation->setSelectionMode(QAbstractItemView::SingleSelection);
    tvConversation->setExpandsOnDoubleClick(true);
    (new QVBoxLayout(fraConversation))->addWidget(tvConversation);

    fraEditObject = new QGroupBox(QStringLiteral("Object Properies"), this);
    fraEditObject->setObjectName(QStringLiteral("fraEditObject"));
    m_host = new EditorHost(fraEditObject);
    m_host->setObjectName(QStringLiteral("editorHost"));
    (new QVBoxLayout(fraEditObject))->addWidget(m_host);

    // Splitters let the author share the room between the frames: the palette
    // and the characters above the tree, and that column beside the property
    // panel. Growing the window gives the room to the tree.
    auto splitter = [this](Qt::Orientation orientation, const QString& name, QWidget* first, QWidget* second,
                           int firstSize, int secondSize) {
        // Each splitter holds exactly two panes and never lets either collapse to nothing.
        auto* split = new QSplitter(orientation, this);
        split->setObjectName(name);
        split->setChildrenCollapsible(false);
        split->addWidget(first);
        split->addWidget(second);
        split->setSizes({firstSize, secondSize});
        // Restoring after the design sizes means stored sizes win, and the design stays when
        // nothing usable is stored. The object name must already be set, since it forms the
        // settings key.
        RestoreSplitter(*split);
        connect(split, &QSplitter::splitterMoved, this, [this, split] { SaveSplitter(*split); });
        return split;
    };
    // 4800 and 2000 are design sizes in twips, turned into pixels by kTwipsPerPixel, with 24 and
    // 30 pixels added. At 15 twips per pixel, the panel starts 344 pixels wide and the top row 163
    // pixels high.
    const int panelWidth = 4800 / window::kTwipsPerPixel + 24;
    const int topHeight = 2000 / window::kTwipsPerPixel + 30;
    // Both sides get kDesignWidth, and setSizes scales the values to the room there is, so palette
    // and characters start with equal halves.
    QSplitter* top = splitter(Qt::Horizontal, QStringLiteral("splitPaletteCharacters"), fraPalette,
                              m_characters->Frame(), window::kDesignWidth, window::kDesignWidth);
    QSplitter* column = splitter(Qt::Vertical, QStringLiteral("splitTopTree"), top, fraConversation, topHeight,
                                 window::kDesignHeight - topHeight);
    // Only the tree and its column stretch, so growing the window widens and lengthens the tree
    // while the palette row and the property panel keep their sizes.
    column->setStretchFactor(0, 0);
    column->setStretchFactor(1, 1);
    m_frames = splitter(Qt::Horizontal, QStringLiteral("splitTreePanel"), column, fraEditObject,
                        window::kDesignWidth - panelWidth, panelWidth);
    m_frames->setStretchFactor(0, 1);
    m_frames->setStretchFactor(1, 0);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(m_frames);
    setCentralWidget(central);

    // Key events reach the tree widget but mouse events reach its viewport, so both need the
    // filter for eventFilter to see all of them.
    tvConversation->installEventFilter(this);
    tvConversation->viewport()->installEventFilter(this);
    connect(tvConversation, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem*, int) {
        // itemPressed fires for every mouse button; this check keeps right and middle presses off
        // the node-click path.
        if (QApplication::mouseButtons() & Qt::LeftButton) tvConversation_NodeClick();
    });
    connect(tvPalette, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem*, int) {
        // Picking a palette item gives the conversation tree empty drop-highlight and selected
        // keys and clears the character list's selection, so the palette's pick is not shown
        // alongside another one.
        Handle(3700000, "tvPalette_NodeClick", [this] {
            m_tree->SetDropHighlightKey(QString());
            m_tree->SetSelectedKey(QString());
            m_characters->List()->clearSelection();
        });
    });
}

void frmMain::BuildPalette() {
    // The additions are bracketed as one bulk change. expandAll then opens every level at once,
    // since BuildFrames hides the palette's root decorations.
    m_palette->BeginBulkChange();
    m_palette->Add(QString(), BuildPaletteKey(TypeLetter::Conversation), QStringLiteral("Conversation"), TreeIcon::Conversation);
    m_palette->Add(QStringLiteral("PC"), BuildPaletteKey(TypeLetter::Nodule), QStringLiteral("Character Comment"), TreeIcon::Nodule);
    m_palette->Add(QStringLiteral("PN"), BuildPaletteKey(TypeLetter::Alternative), QStringLiteral("Learner Response"), TreeIcon::Alternative);
    m_palette->Add(QStringLiteral("PN"), BuildPaletteKey(TypeLetter::Aside), QStringLiteral("Coaching Tip"), TreeIcon::Aside);
    m_palette->EnsureVisible(QStringLiteral("PS"));
    m_palette->EndBulkChange();
    tvPalette->expandAll();
}

namespace {
// The key is the splitter's object name plus Sizes, such as splitTreePanelSizes, so each splitter
// keeps its own entry.
QString SplitterSettingKey(const QSplitter& split) { return split.objectName() + QStringLiteral("Sizes"); }
}  // namespace

void frmMain::SaveSplitter(const QSplitter& split) {
    QStringList sizes;
    // A two-pane splitter at 250 and 600 pixels is stored as 250 600.
    for (int size : split.sizes()) sizes << QString::number(size);
    // Blanks apart: the settings file would read a comma as a list.
    m_settings.Write(AppSettings::Settings, SplitterSettingKey(split), sizes.join(QLatin1Char(' ')));
}

void frmMain::RestoreSplitter(QSplitter& split) {
    const QStringList stored =
        m_settings.Read(AppSettings::Settings, SplitterSettingKey(split), QString()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<int> sizes;
    // Any entry that is not a positive whole number abandons the whole restore, so a partly
    // damaged setting never mixes with the design sizes.
    for (const QString& text : stored) {
        bool ok = false;
        const int size = text.trimmed().toInt(&ok);
        if (!ok || size <= 0) return;  // nothing stored, or not ours: keep the design
        sizes << size;
    }
    // A missing or empty setting yields no entries. A count that differs from the splitter's
    // panes, two for each splitter built here, is ignored and leaves the design sizes in place.
    if (sizes.size() == split.count()) split.setSizes(sizes);
}

}  // namespace talvero
