#pragma once

#include "ui/app/CutSettling.h"
#include "ui/editors/PanelContext.h"

#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QPoint;
class QTreeWidget;
class QWidget;

namespace talvero {

class CharacterListView;
class EditorHost;

// The status text when a cut was taken back because its copy would not have
// pasted again.
inline const QString kCutTakenBackText =
    QStringLiteral("Nothing was cut: the copy on the clipboard could not have been pasted again.");

// The Edit menu's commands: the one place that decides what Cut, Copy, Paste and
// Delete act on (the tree's selected node, the selected Character or a panel's
// text field) and the one place that sets which of the menu's entries are enabled.
class EditCommands {
public:
    struct Menu {
        QMenu* menu;
        QAction *undo, *redo, *cut, *copy, *paste;
    };
    EditCommands(const PanelContext& context, QTreeWidget& tree, CharacterListView& characters, EditorHost& host,
                 Menu menu);
    ~EditCommands();

    void mnuEditUndo_Click();
    void mnuEditRedo_Click();
    void mnuEditCut_Click();
    void mnuEditCopy_Click();
    void mnuEditPaste_Click();
    void Run(EditCommand command);
    // The Delete key on the tree: asks, then removes the selected node's object.
    void DeleteSelectedNode();

    // The Edit menu popped up over the tree, the Character list or a panel's field.
    void PopupForTree(const QPoint& globalPosition);
    void PopupForList(const QPoint& globalPosition);
    void PopupForField(QWidget* field, const QPoint& globalPosition);
    // Every entry enabled, as the menu bar shows it, but Undo and Redo only when
    // there is something to undo or redo.
    void ResetEditMenu();
    // Undo and Redo enabled and named after what they would undo and redo.
    void RefreshUndoEntries();
    // Waits for a cut still being read back, so that its copy is on the
    // clipboard before anything reads or writes the clipboard. False when the
    // cut was taken back instead: the command that asked is dropped then, as
    // input that meets a cut taken back is.
    bool SettleCut();

    // Set while a pop-up menu is open: the commands then act on the control that
    // was right-clicked rather than on the one with the focus.
    bool RightClickActive = false;
    QPointer<QObject> RightClickCtrl;

private:
    enum class Aim { None, Tree, List, Field };
    Aim AimedControl(QWidget** field) const;
    void CopyOrCut(bool cut);
    void Paste();
    void SetEntries(bool paste, bool cut, bool copy);
    void Popup(const QPoint& globalPosition);
    template <class Work>
    void Handle(int procedureNumber, const char* procedureName, Work&& work);

    PanelContext m_ctx;
    QTreeWidget& m_tree;
    CharacterListView& m_characters;
    EditorHost& m_host;
    Menu m_menu;
    CutSettling m_cutSettling;
};

}  // namespace talvero
