#pragma once

#include <QTimer>
#include <QTreeWidget>

namespace talvero {

// The conversation tree's widget. Deep branches indent beyond any width, so the
// one column is as wide as the widest row in view (never narrower than the view)
// and the tree scrolls sideways. Measuring only the rows in view keeps this cheap
// however large the conversation is. Scrolling a node into view brings its own
// picture and text into view, where the plain widget would show the column's
// left edge.
class WideTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    // The view lays out expanded rows one call deeper per level: past this level
    // (top-level rows are level 0) it would run out of stack, so a deeper node is
    // scrolled to by way of its ancestor at this level.
    static constexpr int kDeepestShownLevel = 10000;

    explicit WideTreeWidget(QWidget* parent = nullptr);
    ~WideTreeWidget() override;

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // Sets the column's width from the rows now in view.
    void FitColumnToVisibleRows();
    // Lays the rows out once, when next needed: expanding many nodes meanwhile
    // only records them, where each would otherwise lay the view out again.
    void DeferLayout() { scheduleDelayedItemsLayout(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Restarting an active timer would unregister and register it again for
    // every row a large change inserts.
    void ScheduleFit() {
        if (!m_fit.isActive()) m_fit.start();
    }
    void ShowSideways(const QModelIndex& index);

    QTimer m_fit;  // one fit after a burst of changes
};

}  // namespace talvero
