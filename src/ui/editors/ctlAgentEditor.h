#pragma once

#include "ui/editors/EditorPanel.h"

#include <array>

class QLabel;
class QLineEdit;
class QListWidget;

namespace talvero {

struct Agent;

// One of the ten Character pictures: the name the Character panel shows and the
// picture identifier (characterID) that names its files.
struct CharacterPicture {
    const char* name;
    int characterID;
};

// The panel of a Character: its name (the character list follows it) and its picture.
class ctlAgentEditor : public EditorPanel {
    Q_OBJECT
public:
    ctlAgentEditor(const PanelContext& context, QWidget* parent);
    ~ctlAgentEditor() override;

    QLineEdit* txtName = nullptr;
    QListWidget* lstImage = nullptr;
    QLabel* imgCharacter = nullptr;

    void txtName_Change();
    void lstImage_Click();

    // The ten pictures, in the order the panel offers them.
    static const std::array<CharacterPicture, 10>& CharacterPictures();
    // Stands for a picture identifier where a Character has no picture.
    static constexpr int kNoPictureID = 999999;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowCharacterPicture(int characterID);
    // Once a picture is chosen the list no longer offers "<none selected>".
    void DropNoneEntry();

    Agent* m_agent = nullptr;
    bool m_buttonHeld = false;  // a mouse button is down on the list
    bool m_dropNonePending = false;
};

}  // namespace talvero
