/*
 * Keeps a list widget of the document's Characters in step with the session and turns clicks, keys
 * and right clicks into edit steps and reactions. Each entry stores the Character's objectID under
 * Qt::UserRole, which is how a selection maps back to the document. The session reports additions,
 * removals, renames and clears; around an undo or redo, CharactersCleared records the entries and
 * FollowRestore chooses the selection once the list is rebuilt. m_selecting marks selections made
 * by code, so they do not count as the author choosing an entry. Every user action runs inside
 * Handle, which routes failures to the window's error reporting.
 */
#include "ui/app/CharacterListView.h"

#include "core/session/DocumentSession.h"
#include "ui/diag/ErrorReport.h"
#include "ui/diag/UserPrompts.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvero {

template <class Work>
void CharacterListView::Handle(int procedureNumber, const char* procedureName, Work&& work) {
    // The procedure number and name go with the work to RunMainWindowHandler, so a failure is
    // reported against that handler.
    RunMainWindowHandler(m_ctx.errors, procedureNumber, procedureName, std::forward<Work>(work));
}

CharacterListView::CharacterListView(const PanelContext& context, QWidget* parent, Reactions reactions)
    : QObject(parent), m_ctx(context), m_reactions(std::move(reactions)) {
    fraCharacters = new QGroupBox(QStringLiteral("Characters"), parent);
    fraCharacters->setObjectName(QStringLiteral("fraCharacters"));
    lstCharacters = new QListWidget(fraCharacters);
    lstCharacters->setObjectName(QStringLiteral("lstCharacters"));
    lstCharacters->setSelectionMode(QAbstractItemView::SingleSelection);
    cmdCharactersAdd = new QPushButton(QStringLiteral("Add"), fraCharacters);
    cmdCharactersAdd->setObjectName(QStringLiteral("cmdCharactersAdd"));
    cmdCharactersRemove = new QPushButton(QStringLiteral("Remove"), fraCharacters);
    cmdCharactersRemove->setObjectName(QStringLiteral("cmdCharactersRemove"));
    // Remove stays disabled until an entry is chosen.
    cmdCharactersRemove->setEnabled(false);
    auto* layout = new QHBoxLayout(fraCharacters);
    layout->addWidget(lstCharacters, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdCharactersAdd);
    buttons->addWidget(cmdCharactersRemove);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // Key presses reach the list itself, mouse releases and context-menu events its viewport, so
    // both are filtered.
    lstCharacters->installEventFilter(this);
    lstCharacters->viewport()->installEventFilter(this);
    connect(cmdCharactersAdd, &QPushButton::clicked, this, &CharacterListView::cmdCharactersAdd_Click);
    connect(cmdCharactersRemove, &QPushButton::clicked, this, &CharacterListView::cmdCharactersRemove_Click);
    // A click, or an entry becoming selected by the keyboard, shows the Character.
    connect(lstCharacters, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { lstCharacters_Click(); });
    connect(lstCharacters, &QListWidget::currentRowChanged, this, [this](int row) {
        // Only a row change the author makes with the keyboard shows the Character: changes made
        // by code set m_selecting, and changes while the list lacks focus come from elsewhere.
        if (row >= 0 && !m_selecting && lstCharacters->hasFocus()) lstCharacters_Click();
    });
}

int CharacterListView::SelectedCharacterID() const {
    const QList<QListWidgetItem*> selected = lstCharacters->selectedItems();
    // The stored objectID of the first selected entry; the list allows one selection at most.
    return selected.isEmpty() ? 0 : selected.first()->data(Qt::UserRole).toInt();
}

void CharacterListView::ClearSelection() {
    lstCharacters->clearSelection();
    cmdCharactersRemove->setEnabled(false);
}

int CharacterListView::RowOf(int id) const {
    for (int row = 0; row < lstCharacters->count(); ++row)
        if (lstCharacters->item(row)->data(Qt::UserRole).toInt() == id) return row;
    return -1;
}

void CharacterListView::CharacterAdded(const Agent& agent) {
    auto* item = new QListWidgetItem(agent.txtName, lstCharacters);
    item->setData(Qt::UserRole, agent.objectID);
    // An undo or redo rebuilding the list chooses its selection once it is over.
    if (m_ctx.session.Restoring()) return;
    // A Character the author adds is selected and shown at once.
    SelectEntry(lstCharacters->row(item));
}

void CharacterListView::CharacterRemoved(int id) {
    const int row = RowOf(id);
    if (row >= 0) delete lstCharacters->takeItem(row);
    // Remove is disabled only when the removal left nothing selected.
    if (lstCharacters->selectedItems().isEmpty()) cmdCharactersRemove->setEnabled(false);
}

void CharacterListView::CharacterRenamed(const Agent& agent) {
    const int row = RowOf(agent.objectID);
    if (row >= 0) lstCharacters->item(row)->setText(agent.txtName);
}

void CharacterListView::CharactersCleared() {
    // Only during a restore are the names by identifier and the selected identifier kept before
    // clearing.
    if (m_ctx.session.Restoring()) {
        m_beforeRestore = Entries{};
        m_beforeRestore->selected = SelectedCharacterID();
        for (int row = 0; row < lstCharacters->count(); ++row)
            m_beforeRestore->names[lstCharacters->item(row)->data(Qt::UserRole).toInt()] = lstCharacters->item(row)->text();
    }
    lstCharacters->clear();
    cmdCharactersRemove->setEnabled(false);
}

int CharacterListView::FollowRestore() {
    // Without a snapshot no restore cleared the list, so the current selection stands.
    if (!m_beforeRestore) return SelectedCharacterID();
    const Entries before = std::move(*m_beforeRestore);
    m_beforeRestore.reset();
    // The Character the step brought back or renamed, else the one selected before.
    int row = -1;
    for (int r = 0; r < lstCharacters->count() && row < 0; ++r) {
        const QListWidgetItem* item = lstCharacters->item(r);
        const auto was = before.names.find(item->data(Qt::UserRole).toInt());
        // An identifier absent before, or present with other text, marks the entry the step
        // brought back or renamed; the first such row wins.
        if (was == before.names.end() || was->second != item->text()) row = r;
    }
    // RowOf gives -1 when the previously selected Character is gone, which clears the selection
    // below.
    if (row < 0) row = RowOf(before.selected);
    // m_selecting keeps this row change from showing the Character panel.
    m_selecting = true;
    lstCharacters->setCurrentRow(row);
    if (row >= 0) lstCharacters->item(row)->setSelected(true);
    else lstCharacters->clearSelection();
    m_selecting = false;
    cmdCharactersRemove->setEnabled(row >= 0);
    return SelectedCharacterID();
}

// row must be a valid row, since its item is used directly. The selection is made as code, then
// shown once through lstCharacters_Click.
void CharacterListView::SelectEntry(int row) {
    m_selecting = true;
    lstCharacters->setCurrentRow(row);
    lstCharacters->item(row)->setSelected(true);
    m_selecting = false;
    lstCharacters_Click();
}

void CharacterListView::lstCharacters_Click() {
    Handle(3300000, "lstCharacters_Click", [this] {
        if (lstCharacters->selectedItems().isEmpty()) return;
        cmdCharactersRemove->setEnabled(true);
        m_reactions.characterShown();
    });
}

void CharacterListView::cmdCharactersAdd_Click() {
    Handle(3000000, "cmdCharactersAdd_Click", [this] {
        // The step makes the addition one undo entry named "Add Character"; the empty name lets
        // the operations give the default name.
        DocumentSession::EditStep step(m_ctx.session, QStringLiteral("Add Character"));
        m_ctx.session.Ops().AddNewAgentToList(QString(), 0, 0);
    });
}

void CharacterListView::RemoveSelected() {
    const int id = SelectedCharacterID();
    if (id == 0) return;
    // The step is named after the Character, e.g. "Delete 'Nurse'", so the name is read before
    // RemoveAgent.
    DocumentSession::EditStep step(m_ctx.session, QStringLiteral("Delete '%1'").arg(m_ctx.session.Document().Agents.Item(id).txtName));
    m_ctx.session.Ops().RemoveAgent(id);
    ClearSelection();
}

bool CharacterListView::ConfirmRemoval() {
    return ConfirmOkCancel(m_ctx.prompts, m_ctx.window.Window(), QStringLiteral("Delete Confirmation"),
                           QStringLiteral("Are you sure that you want to remove this Character?"));
}

void CharacterListView::cmdCharactersRemove_Click() {
    Handle(3100000, "cmdCharactersRemove_Click", [this] {
        // A Character that comments or tips speak as is not removed without asking.
        const int id = SelectedCharacterID();
        // An unused Character goes without a question, unlike the Delete key path, which always
        // asks.
        if (id != 0 && m_ctx.session.IsCharacterUsed(id) && !ConfirmRemoval()) return;
        cmdCharactersRemove->setEnabled(false);
        RemoveSelected();
    });
}

void CharacterListView::lstCharacters_KeyDown(int key) {
    Handle(3400000, "lstCharacters_KeyDown", [&] {
        if (key != Qt::Key_Delete && key != Qt::Key_Backspace) return;
        if (SelectedCharacterID() == 0) return;
        // The keyboard path asks whether or not the Character is used.
        if (ConfirmRemoval()) RemoveSelected();
    });
}

void CharacterListView::lstCharacters_MouseUp(Qt::MouseButton button, const QPoint& localPosition) {
    Handle(3200000, "lstCharacters_MouseUp", [&] {
        if (button != Qt::RightButton) return;
        // On an empty list there is nothing to select, but the menu still opens.
        if (lstCharacters->count() > 0) {
            QListWidgetItem* item = lstCharacters->itemAt(localPosition);
            // Below the last entry the nearest entry is the last one.
            const int row = item ? lstCharacters->row(item)
                                 : (localPosition.y() < 0 ? 0 : lstCharacters->count() - 1);
            // SelectEntry also shows the Character panel before the menu opens; a position above
            // the list picks the first entry.
            SelectEntry(row);
        }
        // The position is mapped from viewport coordinates to the screen for the menu.
        m_reactions.contextMenu(lstCharacters->viewport()->mapToGlobal(localPosition));
    });
}

bool CharacterListView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        // Only a right release on the viewport is taken, and it is consumed so the list does not
        // act on it too.
        if (watched == lstCharacters->viewport() && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            lstCharacters_MouseUp(Qt::RightButton, static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        }
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Delete and Backspace are consumed here whether or not anything gets removed.
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            lstCharacters_KeyDown(key);
            return true;
        }
        break;
    }
    case QEvent::ContextMenu:
        // The context-menu event is swallowed, so the menu opens only through the right release.
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace talvero
