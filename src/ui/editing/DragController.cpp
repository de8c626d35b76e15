#include "ui/editing/DragController.h"

#include "core/session/DocumentSession.h"
#include "ui/diag/ErrorReport.h"
#include "ui/diag/UserPrompts.h"
#include "core/editing/DropRules.h"
#include "ui/editing/TreeImageList.h"
#include "ui/editing/TreeWidgetAdapter.h"
#include "core/model/Keys.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTreeWidget>

#include <optional>

namespace talvero {

namespace {
// While a drag rests this close to an edge of the conversation tree, the tree scrolls.
constexpr int kScrollMargin = 20;
constexpr int kScrollInterval = 50;  // milliseconds
}

DragController::DragController(const PanelContext& context, QTreeWidget& palette, TreeWidgetAdapter& paletteTree,
                               QTreeWidget& conversation, TreeWidgetAdapter& conversationTree)
    : QObject(context.window.Window()), m_ctx(context), m_paletteWidget(palette), m_palette(paletteTree), m_conversationWidget(conversation),
      m_conversation(conversationTree) {
    for (QTreeWidget* tree : {&m_paletteWidget, &m_conversationWidget}) {
        tree->viewport()->installEventFilter(this);
        tree->setDragEnabled(false);  // the drag is ours, not the view's
    }
    // Events still come while the window is taken down, when the trees are no
    // trees any more: they are told apart by their viewports, noted now.
    m_paletteViewport = palette.viewport();
    m_conversationViewport = conversation.viewport();
    m_scrollTimer.setInterval(kScrollInterval);
    connect(&m_scrollTimer, &QTimer::timeout, this, [this] { AutoScroll(); });
}

DragController::~DragController() { HidePointer(); }

TreeWidgetAdapter& DragController::AdapterOf(QTreeWidget& tree) const {
    return &tree == &m_paletteWidget ? m_palette : m_conversation;
}

int DragController::ProcedureBase(QTreeWidget& tree, int paletteNumber, int conversationNumber) const {
    return &tree == &m_paletteWidget ? paletteNumber : conversationNumber;
}

// Which tree, if any, lies under a screen point.
QTreeWidget* DragController::TreeAt(const QPoint& global, QPoint* local) const {
    for (QTreeWidget* tree : {&m_conversationWidget, &m_paletteWidget}) {
        if (!tree->isVisible()) continue;
        const QPoint inside = tree->viewport()->mapFromGlobal(global);
        if (tree->viewport()->rect().contains(inside)) {
            *local = inside;
            return tree;
        }
    }
    return nullptr;
}

bool DragController::eventFilter(QObject* watched, QEvent* event) {
    QTreeWidget* tree = nullptr;
    if (watched == m_paletteViewport) tree = &m_paletteWidget;
    else if (watched == m_conversationViewport) tree = &m_conversationWidget;
    if (!tree) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        MouseDown(*tree, mouse->button(), mouse->position().toPoint());
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A press on a node may become a drag: until then the selection stays on it.
        const bool pressedOnNode = (mouse->buttons() & Qt::LeftButton) && !dragStartKey.isEmpty();
        MouseMove(*tree, mouse->buttons(), mouse->position().toPoint());
        // While dragging, the view must not select or scroll by itself.
        return pressedOnNode || dragActive || m_refusedDragShown;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const bool dragging = dragActive || m_refusedDragShown;
        MouseUp(*tree, mouse->button(), mouse->position().toPoint());
        return dragging;
    }
    default:
        return false;
    }
}

void DragController::MouseDown(QTreeWidget& tree, Qt::MouseButton button, const QPoint& position) {
    const int number = ProcedureBase(tree, 3500000, 4200000);
    RunMainWindowHandler(m_ctx.errors, number, "MouseDown", [&] {
        if (button != Qt::LeftButton) return;
        dragStartKey = AdapterOf(tree).HitTest(position);
        m_pressPosition = position;
        if (&tree == &m_paletteWidget && !dragStartKey.isEmpty()) m_palette.SetSelectedKey(dragStartKey);
    });
}

void DragController::MouseMove(QTreeWidget& tree, Qt::MouseButtons buttons, const QPoint& position) {
    const int number = ProcedureBase(tree, 3600000, 4300000);
    RunMainWindowHandler(m_ctx.errors, number, "MouseMove", [&] {
        m_pointerGlobal = tree.viewport()->mapToGlobal(position);
        if ((buttons & Qt::LeftButton) && !dragActive && !m_refusedDragShown) {
            if (dragStartKey.isEmpty()) {
                m_ctx.window.SetStatusText(QString());
                return;
            }
            // A drag starts once the pointer has gone the platform's drag distance
            // from the press, wherever it is then: it drags the node pressed.
            if ((position - m_pressPosition).manhattanLength() < QApplication::startDragDistance()) return;
            StartDrag(tree, dragStartKey);
            return;
        }
        if ((buttons & Qt::LeftButton) && dragActive) {
            DragOverAt(m_pointerGlobal);
            return;
        }
        if (!(buttons & Qt::LeftButton) && dragActive) Reset();
    });
}

void DragController::MouseUp(QTreeWidget& tree, Qt::MouseButton button, const QPoint& position) {
    if (button != Qt::LeftButton) return;
    if (!m_refusedDragShown && !dragActive) return;
    QPoint local;
    QTreeWidget* target = m_refusedDragShown ? nullptr : TreeAt(tree.viewport()->mapToGlobal(position), &local);
    if (target) {
        RunMainWindowHandler(m_ctx.errors, ProcedureBase(*target, 3800000, 4400000), "DragDrop",
                   [&] { Drop(*target); });
    } else {
        // A refused drag, or a drop outside both trees: nothing happens.
        Reset();
    }
    // The press may have selected another node, and a drop may have changed the
    // document: the panel shows the selected node, whatever the drag came to.
    m_ctx.window.ShowSelectedNodeEditor();
}

void DragController::DragOverAt(const QPoint& global) {
    QPoint local;
    QTreeWidget* target = TreeAt(global, &local);
    if (!target) return;
    RunMainWindowHandler(m_ctx.errors, ProcedureBase(*target, 3900000, 4500000), "DragOver",
               [&] { DragOver(*target, AdapterOf(*target).HitTest(local)); });
}

void DragController::AutoScroll() {
    if (!dragActive) return;
    QWidget* viewport = m_conversationWidget.viewport();
    const QPoint at = viewport->mapFromGlobal(m_pointerGlobal);
    const QRect area = viewport->rect();
    // The edge band reaches a little beyond the viewport, over the frame around it.
    const bool besideColumn = at.x() >= -kScrollMargin && at.x() <= area.right() + kScrollMargin;
    const bool besideRow = at.y() >= -kScrollMargin && at.y() <= area.bottom() + kScrollMargin;
    auto step = [](QScrollBar* bar, int direction) {
        const int before = bar->value();
        bar->setValue(before + direction * bar->singleStep());
        return bar->value() != before;
    };
    bool scrolled = false;
    if (besideColumn && at.y() < area.top() + kScrollMargin) scrolled |= step(m_conversationWidget.verticalScrollBar(), -1);
    else if (besideColumn && at.y() > area.bottom() - kScrollMargin) scrolled |= step(m_conversationWidget.verticalScrollBar(), 1);
    if (besideRow && at.x() < area.left() + kScrollMargin) scrolled |= step(m_conversationWidget.horizontalScrollBar(), -1);
    else if (besideRow && at.x() > area.right() - kScrollMargin) scrolled |= step(m_conversationWidget.horizontalScrollBar(), 1);
    // Another node now lies under the resting pointer.
    if (scrolled) DragOverAt(m_pointerGlobal);
}

void DragController::StartDrag(QTreeWidget& tree, const QString& key) {
    if (!CanStartDrag(key)) {
        m_refusedDragShown = true;
        ShowPointer(DragIcon::NoDrop);
        m_ctx.window.SetStatusText(CannotDragText());
        return;
    }
    // The dragged node becomes its tree's selected node; the panel stays as it is.
    AdapterOf(tree).SetSelectedKey(key);
    dragActive = true;
    dragKey = key;
    ShowNodePointer(tree, key);
    m_scrollTimer.start();
}

void DragController::DragOver(QTreeWidget& target, const QString& key) {
    if (!dragActive) return;
    if (m_highlightTree && m_highlightTree != &target) AdapterOf(*m_highlightTree).SetDropHighlightKey(QString());
    m_highlightTree = &target;
    AdapterOf(target).SetDropHighlightKey(key);
    // Over the conversation, the drop target is the one row marked: the palette
    // entry the drag came from gives up its highlight.
    if (&target == &m_conversationWidget && dragKey.startsWith(QLatin1Char('P'))) m_palette.SetSelectedKey(QString());
    if (key.isEmpty()) return;
    if (&target == &m_paletteWidget) {
        dropAllowed = false;
        ShowPointer(DragIcon::NoDrop);
        m_ctx.window.SetStatusText(kPaletteDropText);
        return;
    }
    const QString verdict = DropVerdict(m_ctx.session.Ops(), dragKey, key);
    dropAllowed = IsDropAllowed(verdict);
    ShowPointer(verdict);
    m_ctx.window.SetStatusText(DragOverText(m_ctx.session.Ops(), dragKey, key, dropAllowed));
}

void DragController::Drop(QTreeWidget& target) {
    const QString targetKey = AdapterOf(target).DropHighlightKey();
    if (!dropAllowed || targetKey.isEmpty() || &target != &m_conversationWidget) {
        m_ctx.window.SetStatusText(QString());
        Reset();
        return;
    }
    const QString dragged = dragKey;
    HidePointer();
    DocumentSession& session = m_ctx.session;
    // One drop is one step, named after what it did. A step is open before the
    // drop changes anything; when the author chooses to move rather than place a
    // shortcut, the step opened for the shortcut (still empty) makes way for one
    // named for the move.
    const StepLabels labels = DropStepLabels(dragged);
    std::optional<DocumentSession::EditStep> step;
    step.emplace(session, labels.unasked);
    const DropResult result = PerformDrop(session.Ops(), dragged, targetKey, [&] {
        PromptMessage question;
        question.title = kMoveQuestionTitle;
        question.text = MoveQuestionTextFor(dragged);
        question.buttons = PromptButtons::YesNoCancel;
        question.defaultAnswer = PromptAnswer::Yes;
        switch (m_ctx.prompts.Message(m_ctx.window.Window(), question)) {
        case PromptAnswer::Yes:
            step.reset();
            step.emplace(session, labels.moved);
            return Answer::Yes;
        case PromptAnswer::No: return Answer::No;
        default: return Answer::Cancel;
        }
    });
    m_ctx.window.SetStatusText(result.statusText);
    if (result.performed && !result.newKey.isEmpty()) {
        m_conversation.EnsureVisible(result.newKey);
        m_conversationWidget.setFocus();
        // Within the step, so that redo selects the dropped node again.
        m_conversation.SetSelectedKey(result.newKey);
    }
    step.reset();
    Reset();
}

DragController::StepLabels DragController::DropStepLabels(const QString& dragged) {
    DocumentSession& session = m_ctx.session;
    const QChar letter = dragged.size() >= 2 ? dragged.at(1) : QChar();
    if (dragged.startsWith(QLatin1Char('P'))) {
        const QString add = QStringLiteral("Add '%1'").arg(session.NextNewName(letter));
        return {add, add};
    }
    const QString move = session.NamedLabel(QStringLiteral("Move"), dragged);
    // A dragged shortcut always moves; a comment, response or tip moves or leaves a shortcut.
    if (letter == TypeLetter::NoduleShort || letter == TypeLetter::AlternativeShort) return {move, move};
    return {session.NamedLabel(QStringLiteral("Shortcut to"), dragged), move};
}

void DragController::Reset() {
    if (m_highlightTree) AdapterOf(*m_highlightTree).SetDropHighlightKey(QString());
    m_highlightTree = nullptr;
    dragStartKey.clear();
    dragActive = false;
    dragKey.clear();
    dropAllowed = false;
    m_refusedDragShown = false;
    m_scrollTimer.stop();
    HidePointer();
}

void DragController::ShowPointer(const QString& name) {
    const QString file = m_ctx.iconsPath + name + QStringLiteral(".ico");
    QPixmap picture;
    if (QFileInfo::exists(file)) picture = QIcon(file).pixmap(32, 32);
    if (picture.isNull()) picture = TreeImageList().Icon(name).pixmap(32, 32);
    SetPointer(QCursor(picture, 4, 4), name);
}

void DragController::SetPointer(const QCursor& cursor, const QString& name) {
    if (m_pointer.isEmpty()) QGuiApplication::setOverrideCursor(cursor);
    else QGuiApplication::changeOverrideCursor(cursor);
    m_pointer = name;
}

void DragController::ShowNodePointer(QTreeWidget& tree, const QString& key) {
    // A picture of the node: its icon and its text.
    QTreeWidgetItem* item = AdapterOf(tree).Item(key);
    const QString text = item ? item->text(0) : QString();
    const QFontMetrics metrics(tree.font());
    const int width = 22 + std::min(metrics.horizontalAdvance(text), 260);
    QPixmap picture(width, 20);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        if (item) item->icon(0).paint(&p, QRect(1, 2, 16, 16));
        p.setFont(tree.font());
        p.setPen(tree.palette().color(QPalette::Text));
        p.drawText(QRect(20, 0, width - 20, 20), Qt::AlignVCenter | Qt::AlignLeft,
                   metrics.elidedText(text, Qt::ElideRight, width - 22));
    }
    SetPointer(QCursor(picture, 0, 0), QStringLiteral("node"));
}

void DragController::HidePointer() {
    if (m_pointer.isEmpty()) return;
    QGuiApplication::restoreOverrideCursor();
    m_pointer.clear();
}

}  // namespace talvero
