#pragma once

#include "ui/editors/EditorPanel.h"
#include "ui/editors/SpokenObjectPanel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace talvero {

struct aside;

// The panel of a Coaching Tip: name, Character and text.
class ctlAsideEditor : public SpokenObjectPanel {
    Q_OBJECT
public:
    ctlAsideEditor(const PanelContext& context, QWidget* parent);
    ~ctlAsideEditor() override;

    QPlainTextEdit* txtTip = nullptr;

protected:
    int NameAsText() const override;
    void Rename(const QString& name) override;
    void ShowSpeakerPicture(int characterID) override;

private:
    aside* m_tip = nullptr;
};

// The read-only panel of a Tip Shortcut, leading to its tip.
class ctlAsideShortEditor : public EditorPanel {
    Q_OBJECT
public:
    ctlAsideShortEditor(const PanelContext& context, QWidget* parent);

    QLineEdit* txtName = nullptr;
    QLineEdit* txtCharacter = nullptr;
    QPlainTextEdit* txtTip = nullptr;
    QLabel* imgCharacterComment = nullptr;
    QPushButton* cmdLink = nullptr;

    void cmdLink_Click();

private:
    int m_targetId = 0;
};

}  // namespace talvero
