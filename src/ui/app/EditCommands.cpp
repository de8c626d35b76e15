/*
 * Routes the Edit menu's commands to what they aim at: the tree's selected node, the selected
 * Character in the list, or a text field inside the editor host. It also keeps the menu's entries
 * enabled to match. Each command runs through Handle, so failures reach the window's failure
 * report under the command's number and name. Cut, Copy, Paste and each pop-up first settle any
 * cut still being read back, and are dropped when that cut was taken back. The pop-ups set
 * RightClickActive and RightClickCtrl so that AimedControl picks the right-clicked control; Popup
 * clears both once PopupMenu returns.
 */
#include "ui/app/EditCommands.h"

#include "core/editing/Clipboard.h"
#include "core/model/Keys.h"
#include "core/session/DocumentSession.h"
#include "ui/app/CharacterListView.h"
#include "ui/diag/ErrorReport.h"
#include "ui/diag/UserPrompts.h"
#include "ui/editing/TreeWidgetAdapter.h"
#include "ui/editors/EditorHost.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace talvero {

template <class Work>
void EditCommands::Handle(int procedureNumber, const char* procedureName, Work&& work) {
    // Every command's work is handed to RunMainWindowHandler with its procedure number and name,
    // so a failure inside it is reported under them.
    RunMainWindowHandler(m_ctx.errors, procedureNumber, procedureName, std::forward<Work>(work));
}

EditCommands::EditCommands(const PanelContext& context, QTreeWidget& tree, CharacterListView& characters,
                           EditorHost& host, Menu menu)
    : m_ctx(context), m_tree(tree), m_characters(characters), m_host(host), m_menu(menu),
      m_cutSettling(context.session) {
    // A cut's copy reaches the clipboard once it has been read back.
    m_ctx.session.SetCutReadBack([this](const QString& clipboardText) { m_ctx.prompts.SetClipboardText(clipboardText); });
    // A cut whose copy turned out not to paste again has been taken back; its
    // copy never reached the clipboard.
    m_ctx.session.SetCutTakenBack([this] {
        m_ctx.window.SetStatusText(kCutTakenBackText);
        RefreshUndoEntries();
    });
}

EditCommands::~EditCommands() {
    // Both callbacks registered in the constructor capture this; clearing them keeps the session
    // from calling back into a destroyed EditCommands.
    m_ctx.session.SetCutReadBack(nullptr);
    m_ctx.session.SetCutTakenBack(nullptr);
}

bool EditCommands::SettleCut() {
    // Any outcome but TakenBack lets the calling command go on, including when no cut was pending.
    return m_ctx.session.SettleCut(true) != DocumentSession::CutCheck::TakenBack;
}

// Undo and Redo act on the document, also when chosen while a text field has
// the focus (the field's own undo is its keyboard shortcut).
void EditCommands::mnuEditUndo_Click() {
    Handle(1500000, "mnuEditUndo_Click", [this] { m_ctx.session.Undo(); });
}

void EditCommands::mnuEditRedo_Click() {
    Handle(1600000, "mnuEditRedo_Click", [this] { m_ctx.session.Redo(); });
}

void EditCommands::mnuEditCut_Click() {
    Handle(1700000, "mnuEditCut_Click", [this] { CopyOrCut(true); });
}

void EditCommands::mnuEditCopy_Click() {
    Handle(1800000, "mnuEditCopy_Click", [this] { CopyOrCut(false); });
}

void EditCommands::mnuEditPaste_Click() {
    Handle(1900000, "mnuEditPaste_Click", [this] { Paste(); });
}

// Keeps the same aim and failure report whichever way a command arrives, since it forwards to the
// menu handlers rather than to CopyOrCut or Paste.
void EditCommands::Run(EditCommand command) {
    switch (command) {
    case EditCommand::Cut: mnuEditCut_Click(); break;
    case EditCommand::Copy: mnuEditCopy_Click(); break;
    case EditCommand::Paste: mnuEditPaste_Click(); break;
    }
}

// The order decides the aim. A pending right-click on the tree or the list wins. Otherwise the
// focus decides: the tree, then the list, then any widget inside the editor host as a Field. For
// example, right-clicking the list while the tree has the focus gives List.
EditCommands::Aim EditCommands::AimedControl(QWidget** field) const {
    *field = nullptr;
    QListWidget* list = m_characters.List();
    if (RightClickActive) {
        if (RightClickCtrl == &m_tree) return Aim::Tree;
        if (RightClickCtrl == list) return Aim::List;
    }
    QWidget* focus = QApplication::focusWidget();
    // The focus checks for the tree and list are skipped during a right-click, so a field pop-up
    // (RightClickCtrl null) can only land on Field or None.
    if (!RightClickActive && focus == &m_tree) return Aim::Tree;
    if (!RightClickActive && focus == list) return Aim::List;
    if (focus && m_host.isAncestorOf(focus)) {
        *field = focus;
        return Aim::Field;
    }
    return Aim::None;
}

namespace {
// QPlainTextEdit separates selected paragraphs with U+2029; that is turned into '\n' so the
// clipboard holds ordinary line breaks.
QString SelectedFieldText(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) return line->selectedText();
    if (auto* text = qobject_cast<QPlainTextEdit*>(field))
        return text->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return QString();
}

bool FieldHasSelection(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) return line->hasSelectedText();
    if (auto* text = qobject_cast<QPlainTextEdit*>(field)) return text->textCursor().hasSelection();
    return false;
}

void RemoveFieldSelection(QWidget* field) {
    // Called only after a non-empty selection was found, so del removes that selection rather than
    // the character after the cursor.
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->del();
    else if (auto* text = qobject_cast<QPlainTextEdit*>(field)) text->textCursor().removeSelectedText();
}

// Returns false without inserting for a read-only or disabled field, or for a widget of neither
// kind; the callers here ignore the result.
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

// Messages of a paste go through the window's prompts.
class WindowPasteQuestions : public PasteQuestions {
public:
    WindowPasteQuestions(UserPrompts& prompts, QWidget* parent) : m_prompts(prompts), m_parent(parent) {}
    void ShowMessage(const QString& text, MessageIcon icon) override {
        // Information shows as an info message; every other icon shows as an error notice.
        if (icon == MessageIcon::Information) ShowInfo(m_prompts, m_parent, text);
        else ShowErrorNotice(m_prompts, m_parent, text);
    }

private:
    UserPrompts& m_prompts;
    QWidget* m_parent;
};
}  // namespace

void EditCommands::CopyOrCut(bool cut) {
    if (!SettleCut()) return;
    // The clipboard is emptied before the aim is known, so a copy or cut that ends early (nothing
    // selected, question cancelled) leaves it empty rather than holding the earlier copy.
    m_ctx.prompts.ClearClipboard();
    QWidget* field = nullptr;
    DocumentSession& session = m_ctx.session;
    switch (AimedControl(&field)) {
    case Aim::List: {
        const int id = m_characters.SelectedCharacterID();
        // ID 0 means no Character is selected, as PopupForList also treats it.
        if (id == 0) return;
        if (cut) {
            // The step's label is built from the Character's name before CutCharacter runs, while
            // the Character is still in Agents.
            DocumentSession::EditStep step(session, QStringLiteral("Cut '%1'").arg(session.Document().Agents.Item(id).txtName));
            m_ctx.prompts.SetClipboardText(CutCharacter(session.Ops(), id));
            m_characters.ClearSelection();
        } else {
            m_ctx.prompts.SetClipboardText(CopyCharacterText(session.Document().Agents.Item(id)));
        }
        return;
    }
    case Aim::Tree: {
        const QString key = m_ctx.tree.SelectedKey();
        if (key.isEmpty()) return;
        if (!cut) {
            const QString text = CopyObjectText(session.Ops(), key);
            // An empty copy text leaves the clipboard as emptied above.
            if (!text.isEmpty()) m_ctx.prompts.SetClipboardText(text);
            return;
        }
        if (!ConfirmOkCancel(m_ctx.prompts, m_ctx.window.Window(), kCutQuestionTitle,
                             session.RemovalQuestion(kCutQuestionText, key)))
            return;
        // Unlike a Character cut, nothing is put on the clipboard here. The copy arrives through
        // the read-back callback set in the constructor, or the cut is taken back.
        const DocumentSession::RemovalReport report = session.Cut(key);
        if (!report.statusText.isEmpty()) m_ctx.window.SetStatusText(report.statusText);
        m_cutSettling.Watch();
        return;
    }
    case Aim::Field: {
        const QString selected = SelectedFieldText(field);
        if (selected.isEmpty()) return;
        m_ctx.prompts.SetClipboardText(selected);
        // Copy works on a disabled field; cut removes the selection only from an enabled one.
        if (cut && field->isEnabled()) RemoveFieldSelection(field);
        return;
    }
    case Aim::None:
        return;
    }
}

void EditCommands::Paste() {
    if (!SettleCut()) return;
    // Read only after SettleCut, so a cut that was still being read back has its copy on the
    // clipboard by now.
    const QString text = m_ctx.prompts.ClipboardText();
    QWidget* field = nullptr;
    DocumentSession& session = m_ctx.session;
    switch (AimedControl(&field)) {
    case Aim::List: {
        // The list takes only Character text; anything else is ignored without a message.
        if (!text.startsWith(kCharacterClipboardMarker)) return;
        DocumentSession::EditStep step(session, QStringLiteral("Paste"));
        const PasteResult result = PasteCharacter(session.Ops(), text);
        if (result.IsError()) m_ctx.window.SetStatusText(result.statusText);
        return;
    }
    case Aim::Tree: {
        const QString target = m_ctx.tree.SelectedKey();
        if (!text.startsWith(kObjectClipboardMarker) || target.isEmpty()) return;
        WindowPasteQuestions questions(m_ctx.prompts, m_ctx.window.Window());
        PasteResult result;
        {
            DocumentSession::EditStep step(session, QStringLiteral("Paste"));
            result = PasteObject(session.Ops(), text, target, questions);
        }
        if (result.setsStatus) m_ctx.window.SetStatusText(result.statusText);
        // The pasted branch shows every node (a large one its first levels);
        // opened first, so that the view lays its rows out once.
        if (!result.pastedKey.isEmpty() && m_ctx.tree.Contains(result.pastedKey)) {
            m_ctx.tree.ExpandBranch(result.pastedKey);
            m_ctx.tree.EnsureVisible(result.pastedKey);
        }
        // The paste may have changed what the selected node's panel shows (a
        // comment that gained a response is no endpoint any more).
        m_ctx.window.RefreshSelectedNodeEditor();
        return;
    }
    case Aim::Field: {
        // A null name means the clipboard gave no name. Plain text is then pasted as it stands,
        // while object or Character text that gives no name sets kCannotPasteText. A non-null name
        // is inserted instead of the whole clipboard text.
        const QString name = NameFromClipboard(text);
        if (name.isNull()) {
            // Ordinary text, or content that cannot be read: the field pastes the text.
            if (!text.startsWith(kObjectClipboardMarker) && !text.startsWith(kCharacterClipboardMarker))
                InsertIntoField(field, text);
            else
                m_ctx.window.SetStatusText(kCannotPasteText);
            return;
        }
        InsertIntoField(field, name);
        return;
    }
    case Aim::None:
        return;
    }
}

void EditCommands::DeleteSelectedNode() {
    const QString selected = m_ctx.tree.SelectedKey();
    if (selected.isEmpty()) return;
    const QString question = m_ctx.session.RemovalQuestion(
        QStringLiteral("Are you sure that you want to remove this Object and ALL of its Descendants?"), selected);
    if (!ConfirmOkCancel(m_ctx.prompts, m_ctx.window.Window(), QStringLiteral("Delete Confirmation"), question)) return;
    // Unlike a tree cut, removal puts nothing on the clipboard and has no read-back to wait for.
    const DocumentSession::RemovalReport report = m_ctx.session.RemoveObject(selected);
    if (!report.statusText.isEmpty()) m_ctx.window.SetStatusText(report.statusText);
}

// ---- The Edit menu --------------------------------------------------------------

void EditCommands::RefreshUndoEntries() {
    DocumentSession& session = m_ctx.session;
    // Labels carry the author's names, which may hold ampersands.
    auto menuText = [](QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); };
    m_menu.undo->setEnabled(session.CanUndo());
    m_menu.undo->setText(menuText(session.UndoText()));
    m_menu.redo->setEnabled(session.CanRedo());
    m_menu.redo->setText(menuText(session.RedoText()));
}

void EditCommands::SetEntries(bool paste, bool cut, bool copy) {
    // Undo and Redo are refreshed on every call, so each pop-up and the reset show the current
    // undo state.
    RefreshUndoEntries();
    m_menu.paste->setEnabled(paste);
    m_menu.cut->setEnabled(cut);
    m_menu.copy->setEnabled(copy);
}

void EditCommands::ResetEditMenu() { SetEntries(true, true, true); }

void EditCommands::Popup(const QPoint& globalPosition) {
    m_ctx.prompts.PopupMenu(*m_menu.menu, globalPosition);
    // Clearing the right-click state sends later commands back to aiming by the focus.
    RightClickActive = false;
    RightClickCtrl = nullptr;
    ResetEditMenu();
}

void EditCommands::PopupForTree(const QPoint& globalPosition) {
    if (!SettleCut()) return;
    RightClickActive = true;
    RightClickCtrl = &m_tree;
    const bool onConversation = GetObjectTypeFromKey(m_ctx.tree.SelectedKey()) == TypeLetter::Conversation;
    // On the Conversation node Cut and Copy are disabled. Paste is enabled only when the clipboard
    // holds object text, whatever node is selected.
    SetEntries(m_ctx.prompts.ClipboardText().startsWith(kObjectClipboardMarker), !onConversation, !onConversation);
    Popup(globalPosition);
}

void EditCommands::PopupForList(const QPoint& globalPosition) {
    if (!SettleCut()) return;
    RightClickActive = true;
    RightClickCtrl = m_characters.List();
    const bool selected = m_characters.SelectedCharacterID() != 0;
    SetEntries(m_ctx.prompts.ClipboardText().startsWith(kCharacterClipboardMarker), selected, selected);
    Popup(globalPosition);
}

void EditCommands::PopupForField(QWidget* field, const QPoint& globalPosition) {
    if (!SettleCut()) return;
    // The field takes the focus first because RightClickCtrl stays null; AimedControl then finds
    // the field through the focus and the editor-host check. Any non-empty clipboard text enables
    // Paste.
    field->setFocus();
    RightClickActive = true;
    RightClickCtrl = nullptr;
    const bool selection = FieldHasSelection(field);
    SetEntries(!m_ctx.prompts.ClipboardText().isEmpty(), selection, selection);
    Popup(globalPosition);
}

}  // namespace talvero
