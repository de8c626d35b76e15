/*
 * Builds the search window, which does not block the main window, and runs searches against the
 * session's current document. Every handler runs through Handle, which passes its procedure number
 * and name to RunHandler along with the context's error sink. The kept scope in m_scope flows one
 * way into the controls through ShowScope. The controls' toggles flow back through ScopeChanged,
 * and m_showingScope blocks that echo while ShowScope is setting them. A search turns the typed
 * name, the typed text and the scope into criteria, loads each result into the ObjectListModel,
 * and a double click sends the chosen entry's key to GoToObjectNode.
 */
#include "ui/search/frmSearch.h"

#include "core/editing/TreeIcons.h"
#include "core/session/DocumentSession.h"
#include "ui/diag/ErrorReport.h"
#include "ui/editing/ObjectListModel.h"
#include "ui/editing/TreeImageList.h"
#include "ui/editors/EditorPanel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace talvero {

namespace {
const char* kModule = "Vx_frmSearch";
// The two captions of the advanced button; ShowScope picks one from m_advancedShown.
const QString kShowAdvanced = QStringLiteral("Show Advanced >>");
const QString kHideAdvanced = QStringLiteral("<< Hide Advanced");

namespace Procedure {
// Each handler of this window has its own procedure number, which is given to RunHandler together
// with the handler's name.
constexpr int Load = 100000;
constexpr int Search = 200000;
constexpr int ShowHideAdvanced = 300000;
constexpr int ScopeClick = 400000;
constexpr int ResultDoubleClick = 500000;
constexpr int SearchTextChange = 600000;
}  // namespace Procedure
}  // namespace

template <class Work>
void frmSearch::Handle(int procedureNumber, const char* procedureName, Work&& work) {
    // Forwarding keeps the lambda's value category when it is handed to RunHandler together with
    // this module's identity.
    RunHandler(m_ctx.errors, ModuleBase::frmSearch, kModule, procedureNumber, procedureName, std::forward<Work>(work));
}

frmSearch::frmSearch(const PanelContext& context) : QDialog(context.window.Window()), m_ctx(context) {
    // The whole form is built inside a handler, so building goes through RunHandler like every
    // event of this window.
    Handle(Procedure::Load, "Form_Load", [this] { Form_Load(); });
}

frmSearch::~frmSearch() = default;

void frmSearch::Form_Load() {
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("Search Results"));
    // A fixed dialog border: no minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setWindowIcon(m_ctx.window.Window()->windowIcon());

    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    layout->addLayout(left);
    auto* heading = new QLabel(QStringLiteral("Search for Objects:"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    left->addWidget(heading);
    left->addWidget(new QLabel(QStringLiteral("Search for objects named:"), this));
    txtNameSearch = new QLineEdit(this);
    txtNameSearch->setObjectName(QStringLiteral("txtNameSearch"));
    txtNameSearch->setToolTip(QStringLiteral("Enter Name to Search for"));
    left->addWidget(txtNameSearch);
    left->addWidget(new QLabel(QStringLiteral("Containing the text:"), this));
    txtTextSearch = new QPlainTextEdit(this);
    txtTextSearch->setObjectName(QStringLiteral("txtTextSearch"));
    txtTextSearch->setToolTip(QStringLiteral("Enter Text to Search for"));
    // Tab moves focus to the next control instead of typing a tab character into the text box.
    txtTextSearch->setTabChangesFocus(true);
    txtTextSearch->setFixedHeight(64);
    left->addWidget(txtTextSearch);

    auto* buttons = new QHBoxLayout;
    cmdSearch = new QPushButton(QStringLiteral("Search Now"), this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    // As the default button, Search Now is pressed by Enter in the name box.
    cmdSearch->setDefault(true);
    cmdShowHideAdvanced = new QPushButton(kShowAdvanced, this);
    cmdShowHideAdvanced->setObjectName(QStringLiteral("cmdShowHideAdvanced"));
    buttons->addWidget(cmdSearch);
    buttons->addWidget(cmdShowHideAdvanced);
    left->addLayout(buttons);
    BuildAdvancedOptions();
    left->addWidget(fraAdvancedSearch);
    left->addStretch(1);

    auto* right = new QVBoxLayout;
    layout->addLayout(right, 1);
    auto* hint = new QLabel(QStringLiteral("Double Click on the Search Result below to go to that object."), this);
    hint->setWordWrap(true);
    right->addWidget(hint);
    lstSearchResults = new QListView(this);
    lstSearchResults->setObjectName(QStringLiteral("lstSearchResults"));
    lstSearchResults->setSelectionMode(QAbstractItemView::SingleSelection);
    lstSearchResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstSearchResults->setUniformItemSizes(true);
    // The entry's tooltip is its full name, for names too long for the list.
    m_results = new ObjectListModel(Qt::blue, lstSearchResults);
    lstSearchResults->setModel(m_results);
    right->addWidget(lstSearchResults, 1);
    // This label takes the list's place whenever there are no results, both on opening and after
    // an empty search; ShowResults keeps exactly one of the two visible.
    lblSearchResults = new QLabel(kNoResultsText, this);
    lblSearchResults->setObjectName(QStringLiteral("lblSearchResults"));
    lblSearchResults->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblSearchResults->setFrameShape(QFrame::Box);
    lblSearchResults->setAutoFillBackground(true);
    QPalette colours = lblSearchResults->palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::red);
    lblSearchResults->setPalette(colours);
    right->addWidget(lblSearchResults, 1);

    // Both boxes share this handler, and nothing disables the button again until ShowSearch
    // reopens a closed window.
    auto enableSearch = [this] {
        Handle(Procedure::SearchTextChange, "txtSearch_Change", [this] { cmdSearch->setEnabled(true); });
    };
    connect(txtNameSearch, &QLineEdit::textChanged, this, enableSearch);
    connect(txtTextSearch, &QPlainTextEdit::textChanged, this, enableSearch);
    connect(cmdSearch, &QPushButton::clicked, this, &frmSearch::cmdSearch_Click);
    connect(cmdShowHideAdvanced, &QPushButton::clicked, this, &frmSearch::cmdShowHideAdvanced_Click);
    connect(lstSearchResults, &QListView::doubleClicked, this, &frmSearch::lstSearchResults_DblClick);
    setFixedSize(560, 380);
}

// Builds the advanced frame: the two scope options and four type flags, each flag with its tree
// icon. Every toggle leads to ScopeChanged.
void frmSearch::BuildAdvancedOptions() {
    fraAdvancedSearch = new QGroupBox(QStringLiteral("Advanced Search Options"), this);
    fraAdvancedSearch->setObjectName(QStringLiteral("fraAdvancedSearch"));
    auto* box = new QVBoxLayout(fraAdvancedSearch);
    box->addWidget(new QLabel(QStringLiteral("Object types to search:"), fraAdvancedSearch));
    optAllObjects = new QRadioButton(QStringLiteral("All Objects"), fraAdvancedSearch);
    optAllObjects->setObjectName(QStringLiteral("optAllObjects"));
    optSelectedObjects = new QRadioButton(QStringLiteral("Only Selected Objects"), fraAdvancedSearch);
    optSelectedObjects->setObjectName(QStringLiteral("optSelectedObjects"));
    box->addWidget(optAllObjects);
    box->addWidget(optSelectedObjects);
    const TreeImageList icons(m_ctx.iconsPath);
    auto flag = [&](const QString& name, const QString& caption, const QString& icon) {
        auto* check = new QCheckBox(caption, fraAdvancedSearch);
        check->setObjectName(name);
        check->setIcon(icons.Icon(icon));
        box->addWidget(check);
        // Every flag reports its own toggle, so the scope follows each click.
        connect(check, &QCheckBox::toggled, this, [this] { ScopeChanged(); });
        return check;
    };
    chkCharComments = flag(QStringLiteral("chkCharComments"), QStringLiteral("Character Comments"), TreeIcon::Nodule);
    chkCharCommentShorts =
        flag(QStringLiteral("chkCharCommentShorts"), QStringLiteral("Comment Shortcuts"), TreeIcon::NoduleShortCut);
    chkLearnerResponses =
        flag(QStringLiteral("chkLearnerResponses"), QStringLiteral("Learner Responses"), TreeIcon::Alternative);
    chkLearnerResponseShorts = flag(QStringLiteral("chkLearnerResponseShorts"), QStringLiteral("Response Shortcuts"),
                                    TreeIcon::AlternativeShortCut);
    // The two options are auto-exclusive siblings, so any switch between them toggles
    // optAllObjects; this single connection therefore covers both.
    connect(optAllObjects, &QRadioButton::toggled, this, [this] { ScopeChanged(); });
    // The controls start from m_scope rather than from their defaults.
    ShowScope();
}

void frmSearch::ShowSearch() {
    if (isVisible()) {  // already open: keep what the author typed and found
        raise();
        activateWindow();
        return;
    }
    // A reopened window shows no list, only the no-results label, until the next search.
    m_results->Clear();
    ShowResults(false);
    ShowScope();
    // Clearing fires textChanged, which enables the button through enableSearch; the disable below
    // must therefore come after these clears.
    txtNameSearch->clear();
    txtTextSearch->clear();
    // Enabled by the first change the author makes to either box, and then for good.
    cmdSearch->setEnabled(false);
    show();
    raise();
    activateWindow();
    txtNameSearch->setFocus();
}

void frmSearch::ShowScope() {
    // setChecked emits toggled, which would run ScopeChanged while the controls are only half set.
    // For example, if m_scope has allObjects true but the flags still show their old states, the
    // radio change would copy those stale flags back into m_scope. The flag makes ScopeChanged
    // return early during this method.
    m_showingScope = true;
    fraAdvancedSearch->setVisible(m_advancedShown);
    cmdShowHideAdvanced->setText(m_advancedShown ? kHideAdvanced : kShowAdvanced);
    (m_scope.allObjects ? optAllObjects : optSelectedObjects)->setChecked(true);
    const std::pair<QCheckBox*, bool> flags[] = {{chkCharComments, m_scope.charComments},
                                                 {chkCharCommentShorts, m_scope.charCommentShorts},
                                                 {chkLearnerResponses, m_scope.learnerResponses},
                                                 {chkLearnerResponseShorts, m_scope.learnerResponseShorts}};
    for (const auto& [box, on] : flags) {
        box->setChecked(on);
        // Under All Objects the flags keep their checked state but are greyed, so choosing Only
        // Selected Objects again brings back the earlier choice.
        box->setEnabled(!m_scope.allObjects);
    }
    m_showingScope = false;
}

// "All Objects" searches every type and leaves the flags alone but disabled.
void frmSearch::ScopeChanged() {
    if (m_showingScope) return;
    Handle(Procedure::ScopeClick, "Scope_Click", [this] {
        // All five controls are read back at once, and ShowScope then redraws them, which updates
        // which flags are enabled.
        m_scope.allObjects = optAllObjects->isChecked();
        m_scope.charComments = chkCharComments->isChecked();
        m_scope.charCommentShorts = chkCharCommentShorts->isChecked();
        m_scope.learnerResponses = chkLearnerResponses->isChecked();
        m_scope.learnerResponseShorts = chkLearnerResponseShorts->isChecked();
        ShowScope();
    });
}

void frmSearch::cmdShowHideAdvanced_Click() {
    Handle(Procedure::ShowHideAdvanced, "cmdShowHideAdvanced_Click", [this] {
        // m_advancedShown is kept across ShowSearch, so the frame stays open or closed for the
        // rest of the run.
        m_advancedShown = !m_advancedShown;
        ShowScope();
    });
}

void frmSearch::cmdSearch_Click() {
    Handle(Procedure::Search, "cmdSearch_Click", [this] {
        // The old results go first, so the list never mixes two searches.
        m_results->Clear();
        // The document holds its line breaks as CR LF; the box gives LF.
        const SearchCriteria criteria{txtNameSearch->text(), EditorPanel::FromFieldText(txtTextSearch->toPlainText()),
                                      m_scope};
        const QVector<SearchResult> found = SearchObjects(m_ctx.session.Document(), criteria);
        QVector<ObjectListModel::Entry> entries;
        entries.reserve(found.size());
        // The results are copied in the order SearchObjects returned them, each with its listed
        // name, type letter, object ID and full name.
        for (const SearchResult& r : found) entries.push_back({r.listedName, r.typeLetter, r.objectID, r.fullName});
        m_results->SetEntries(std::move(entries));
        // An empty search hides the list and shows the no-results label.
        ShowResults(!found.isEmpty());
    });
}

void frmSearch::ShowResults(bool any) {
    lstSearchResults->setVisible(any);
    lblSearchResults->setVisible(!any);
}

// With no entry selected, or when the object has gone since the search, nothing happens.
void frmSearch::lstSearchResults_DblClick() {
    Handle(Procedure::ResultDoubleClick, "lstSearchResults_DblClick",
           [this] { GoToObjectNode(m_ctx, m_results->Key(lstSearchResults->currentIndex().row())); });
}

}  // namespace talvero
