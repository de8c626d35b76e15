#pragma once

#include "ui/editors/PanelContext.h"

#include <QDialog>

#include <functional>

class QLabel;
class QListView;
class QPushButton;
class QTimer;

namespace talvero {

struct CheckResult;
class ObjectListModel;

// The warnings log: the incomplete Character Comments, Learner Responses and
// Coaching Tips of the open conversation, one red list each under its caption,
// and a double click on an entry leads to the object's editor. Made once when
// the main window loads and shown beside it without blocking it. While the
// author works elsewhere the log refreshes every 10 seconds; while the log
// itself is active it changes only through "Update Warnings".
class frmLog : public QDialog {
    Q_OBJECT
public:
    explicit frmLog(const PanelContext& context);
    ~frmLog() override;

    // Refills the three lists and their captions from the open document and
    // returns the number of warnings. A failure goes to the caller's handler.
    int CheckConversation();
    // Fills the lists and captions with a check's outcome.
    void ShowWarnings(const CheckResult& result);

    // Handlers.
    void Form_Activate();
    void Form_Deactivate();
    void tmr_Timer();
    void cmdCheckConversation_Click();
    void cmdPublish_Click();
    // What "Finish Publish" runs (the window's publisher).
    void SetFinishPublish(std::function<void()> finishPublish) { m_finishPublish = std::move(finishPublish); }
    void lstCommentWarnings_DblClick();
    void lstResponseWarnings_DblClick();
    void lstTipWarnings_DblClick();

    QLabel* lblCommentWarnings = nullptr;
    QLabel* lblResponseWarnings = nullptr;
    QLabel* lblTipWarnings = nullptr;
    QPushButton* cmdCheckConversation = nullptr;
    QPushButton* cmdPublish = nullptr;
    QListView* lstCommentWarnings = nullptr;
    QListView* lstResponseWarnings = nullptr;
    QListView* lstTipWarnings = nullptr;
    QTimer* tmr = nullptr;

    static constexpr int kRefreshInterval = 10000;  // ms

protected:
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Form_Load();
    QListView* AddList(const QString& name, const QString& caption, ObjectListModel*& model);
    void GoToSelected(QListView* list);
    template <class Work>
    void Handle(int procedureNumber, const char* procedureName, Work&& work);

    PanelContext m_ctx;
    std::function<void()> m_finishPublish;
    ObjectListModel* m_comments = nullptr;
    ObjectListModel* m_responses = nullptr;
    ObjectListModel* m_tips = nullptr;
};

}  // namespace talvero
