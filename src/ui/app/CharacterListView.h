#pragma once

#include "ui/editors/PanelContext.h"

#include <QObject>

#include <QString>

#include <functional>
#include <optional>
#include <unordered_map>

class QGroupBox;
class QListWidget;
class QPoint;
class QPushButton;
class QWidget;

namespace talvero {

struct Agent;

// The main window's Characters frame: the document's Characters in their order,
// with "Add" and "Remove". The session tells it about every change; a click shows
// the Character panel, a right click the Edit menu.
class CharacterListView : public QObject {
    Q_OBJECT
public:
    struct Reactions {
        std::function<void()> characterShown;               // an entry was chosen: show the Character panel
        std::function<void(const QPoint&)> contextMenu;     // right click, at this screen position
    };
    CharacterListView(const PanelContext& context, QWidget* parent, Reactions reactions);

    QGroupBox* Frame() const { return fraCharacters; }
    QListWidget* List() const { return lstCharacters; }

    // The identifier of the selected Character, or 0.
    int SelectedCharacterID() const;
    void ClearSelection();

    // Told by the session.
    void CharacterAdded(const Agent& agent);
    void CharacterRemoved(int id);
    void CharacterRenamed(const Agent& agent);
    void CharactersCleared();
    // After an undo or redo: selects the Character it brought back or renamed,
    // else keeps the one selected before, without showing it. Returns the
    // selected Character's identifier, or 0.
    int FollowRestore();

    void cmdCharactersAdd_Click();
    void cmdCharactersRemove_Click();
    void lstCharacters_KeyDown(int key);
    void lstCharacters_MouseUp(Qt::MouseButton button, const QPoint& localPosition);
    void lstCharacters_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class Work>
    void Handle(int procedureNumber, const char* procedureName, Work&& work);
    void SelectEntry(int row);
    void RemoveSelected();
    // The removal question, as the Delete key asks it.
    bool ConfirmRemoval();
    int RowOf(int id) const;

    PanelContext m_ctx;
    Reactions m_reactions;
    QGroupBox* fraCharacters = nullptr;
    QListWidget* lstCharacters = nullptr;
    QPushButton* cmdCharactersAdd = nullptr;
    QPushButton* cmdCharactersRemove = nullptr;
    bool m_selecting = false;
    // The entries as an undo or redo found them, until it is over.
    struct Entries {
        std::unordered_map<int, QString> names;
        int selected = 0;
    };
    std::optional<Entries> m_beforeRestore;
};

}  // namespace talvero
