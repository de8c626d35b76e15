#include "ui/editing/WideTreeWidget.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

namespace talvero {

WideTreeWidget::WideTreeWidget(QWidget* parent) : QTreeWidget(parent) {
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    header()->setResizeContentsPrecision(0);  // measure the rows in view only
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_fit.setSingleShot(true);
    m_fit.setInterval(0);
    connect(&m_fit, &QTimer::timeout, this, &WideTreeWidget::FitColumnToVisibleRows);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &WideTreeWidget::ScheduleFit);
    connect(this, &QTreeWidget::itemExpanded, this, &WideTreeWidget::ScheduleFit);
    connect(this, &QTreeWidget::itemCollapsed, this, &WideTreeWidget::ScheduleFit);
    QAbstractItemModel* items = model();
    connect(items, &QAbstractItemModel::rowsInserted, this, &WideTreeWidget::ScheduleFit);
    connect(items, &QAbstractItemModel::rowsRemoved, this, &WideTreeWidget::ScheduleFit);
    connect(items, &QAbstractItemModel::dataChanged, this, &WideTreeWidget::ScheduleFit);
    connect(items, &QAbstractItemModel::layoutChanged, this, &WideTreeWidget::ScheduleFit);
    connect(items, &QAbstractItemModel::modelReset, this, &WideTreeWidget::ScheduleFit);
}

WideTreeWidget::~WideTreeWidget() {
    // The base class empties the items after this part is gone: hear nothing of it.
    disconnect(model(), nullptr, this, nullptr);
    disconnect(verticalScrollBar(), nullptr, this, nullptr);
    m_fit.stop();
}

void WideTreeWidget::FitColumnToVisibleRows() {
    // Fitted now: a fit still scheduled by the changes before would measure the
    // same rows again.
    m_fit.stop();
    const int wanted = std::max(sizeHintForColumn(0), viewport()->width());
    if (header()->sectionSize(0) == wanted) return;
    header()->resizeSection(0, wanted);
    // The view would set its scroll range on its next turn; it is needed now.
    updateGeometries();
}

void WideTreeWidget::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    ScheduleFit();
}

void WideTreeWidget::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // The widget scrolls rows into view, and sideways to the column's left edge
    // whenever the column is wider than the view: keep the sideways position and
    // set it from the node itself.
    QScrollBar* sideways = horizontalScrollBar();
    const int before = sideways->value();
    // The view expands every ancestor of the row it scrolls to.
    int depth = 0;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) ++depth;
    QModelIndex shown = index;
    for (; depth > kDeepestShownLevel; --depth) shown = shown.parent();
    QTreeWidget::scrollTo(shown, hint);
    if (!shown.isValid()) return;
    sideways->setValue(before);
    FitColumnToVisibleRows();
    ShowSideways(shown);
}

void WideTreeWidget::ShowSideways(const QModelIndex& index) {
    const QRect rect = visualRect(index);  // starts after the indentation
    if (!rect.isValid()) return;
    const int start = rect.left() - indentation();  // with the branch mark before it
    const int end = rect.left() + sizeHintForIndex(index).width();
    const int room = viewport()->width();
    int shift = 0;
    if (start < 0) shift = start;
    else if (end > room) shift = std::min(end - room, start);
    if (shift != 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + shift);
}

}  // namespace talvero
