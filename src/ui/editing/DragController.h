#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>

#include "ui/editors/PanelContext.h"

class QCursor;
class QTreeWidget;

namespace talvero {

class TreeWidgetAdapter;

// Drag and drop with the left mouse button from the palette onto the conversation
// tree and within the conversation tree. The rules and texts are the core's; this
// maps mouse events of both trees onto them, shows the verdict as the pointer and
// keeps the drag state.
class DragController : public QObject {
    Q_OBJECT
public:
    DragController(const PanelContext& context, QTreeWidget& palette, TreeWidgetAdapter& paletteTree, QTreeWidget& conversation,
                   TreeWidgetAdapter& conversationTree);
    ~DragController() override;

    // The mouse events of either tree, positions in the tree's viewport.
    void MouseDown(QTreeWidget& tree, Qt::MouseButton button, const QPoint& position);
    void MouseMove(QTreeWidget& tree, Qt::MouseButtons buttons, const QPoint& position);
    void MouseUp(QTreeWidget& tree, Qt::MouseButton button, const QPoint& position);

    // The drag state.
    QString dragStartKey;
    bool dragActive = false;
    QString dragKey;
    bool dropAllowed = false;
    // The pointer picture now shown: a verdict icon's name, "node" for the dragged
    // node's picture, or empty when no drag is shown.
    QString ShownPointer() const { return m_pointer; }
    // One step of scrolling the conversation tree while a drag rests near one of
    // its edges; a timer runs it for as long as the drag lasts.
    void AutoScroll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* TreeAt(const QPoint& global, QPoint* local) const;
    TreeWidgetAdapter& AdapterOf(QTreeWidget& tree) const;
    int ProcedureBase(QTreeWidget& tree, int paletteNumber, int conversationNumber) const;
    void StartDrag(QTreeWidget& tree, const QString& key);
    void DragOver(QTreeWidget& target, const QString& key);
    // The drag over whichever tree lies under a screen point.
    void DragOverAt(const QPoint& global);
    void Drop(QTreeWidget& target);
    // The names of a drop's undo step: when it goes ahead without asking (or the
    // author answers No), and when the author chooses to move.
    struct StepLabels {
        QString unasked, moved;
    };
    StepLabels DropStepLabels(const QString& dragged);
    void Reset();
    void ShowPointer(const QString& name);
    void ShowNodePointer(QTreeWidget& tree, const QString& key);
    void SetPointer(const QCursor& cursor, const QString& name);
    void HidePointer();

    PanelContext m_ctx;
    QTreeWidget& m_paletteWidget;
    TreeWidgetAdapter& m_palette;
    QTreeWidget& m_conversationWidget;
    const QObject* m_paletteViewport = nullptr;
    const QObject* m_conversationViewport = nullptr;
    TreeWidgetAdapter& m_conversation;
    QTreeWidget* m_highlightTree = nullptr;
    QString m_pointer;
    bool m_refusedDragShown = false;
    QPoint m_pressPosition;  // where the left button went down, in the pressed tree's viewport
    QPoint m_pointerGlobal;  // the pointer's last screen position
    QTimer m_scrollTimer;
};

}  // namespace talvero
