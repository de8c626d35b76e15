#pragma once

#include "ui/editors/EditorPanel.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace talvero {

// What the panels of a Character Comment and of a Coaching Tip share: the name
// with its preference link, the assigned Character with its picture, and the
// text, whose edits go straight into the object.
class SpokenObjectPanel : public EditorPanel {
    Q_OBJECT
public:
    QLineEdit* txtName = nullptr;
    QLabel* lblName = nullptr;
    QComboBox* cbxCharacter = nullptr;
    QLabel* imgCharacterComment = nullptr;

    void txtName_Change();
    void cbxCharacter_Click();

    // The size of the Character's picture, in these panels and their shortcuts' panels.
    static const QSize kPictureSize;

protected:
    // The text field's caption, object name and the names its handlers report under.
    struct TextField {
        QString caption;
        QString objectName;
        const char* gotFocus;
        const char* mouseUp;
        const char* change;
    };
    SpokenObjectPanel(const PanelContext& context, QWidget* parent, const QString& title, int moduleBase,
                      const char* moduleName);

    // Lays out the fields; belowCharacter adds the rows between the Character and the text.
    QPlainTextEdit* BuildFields(const TextField& text, const std::function<void()>& belowCharacter);
    // Shows the object's name, text and Character and starts following the author's edits.
    void ShowObject(QChar letter, int id, const QString& name, QString& text, int& agentID);

    virtual int NameAsText() const = 0;
    virtual void Rename(const QString& name) = 0;
    virtual void ShowSpeakerPicture(int characterID) = 0;

private:
    void TextChanged();

    QPlainTextEdit* m_textField = nullptr;
    const char* m_changeName = nullptr;
    QChar m_letter;
    int m_id = 0;
    QString* m_text = nullptr;
    int* m_agentID = nullptr;
};

}  // namespace talvero
