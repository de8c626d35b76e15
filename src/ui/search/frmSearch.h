#pragma once

#include "core/search/ObjectSearch.h"
#include "ui/editors/PanelContext.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace talvero {

class ObjectListModel;

// The search window: finds Character Comments, Comment Shortcuts, Learner
// Responses and Response Shortcuts by name or text and leads to one with a
// double click. Made once when the main window loads and shown beside it
// without blocking it. The scope (advanced options shown, all objects or the
// flagged types) lasts for the whole run; the search boxes and the results
// last while the window is open.
class frmSearch : public QDialog {
    Q_OBJECT
public:
    explicit frmSearch(const PanelContext& context);
    ~frmSearch() override;

    // Opens the window with empty boxes, no results and the kept scope; an open
    // window only comes to the front.
    void ShowSearch();
    const SearchScope& Scope() const { return m_scope; }

    // Handlers.
    void cmdSearch_Click();
    void cmdShowHideAdvanced_Click();
    void lstSearchResults_DblClick();

    QLineEdit* txtNameSearch = nullptr;
    QPlainTextEdit* txtTextSearch = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdShowHideAdvanced = nullptr;
    QGroupBox* fraAdvancedSearch = nullptr;
    QRadioButton* optAllObjects = nullptr;
    QRadioButton* optSelectedObjects = nullptr;
    QCheckBox* chkCharComments = nullptr;
    QCheckBox* chkCharCommentShorts = nullptr;
    QCheckBox* chkLearnerResponses = nullptr;
    QCheckBox* chkLearnerResponseShorts = nullptr;
    QListView* lstSearchResults = nullptr;
    QLabel* lblSearchResults = nullptr;

    ObjectListModel& Results() const { return *m_results; }

private:
    void Form_Load();
    void BuildAdvancedOptions();
    // Puts the kept scope into the advanced frame and its button.
    void ShowScope();
    void ScopeChanged();
    void ShowResults(bool any);
    template <class Work>
    void Handle(int procedureNumber, const char* procedureName, Work&& work);

    PanelContext m_ctx;
    SearchScope m_scope;
    bool m_advancedShown = false;
    bool m_showingScope = false;  // the boxes are being set from the scope, not by the author
    ObjectListModel* m_results = nullptr;
};

}  // namespace talvero
