#pragma once

#include "ui/editors/EditorPanel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace talvero {

struct aside;

// The panel of a Coaching Tip: name, Character and text.
class ctlAsideEditor : public EditorPanel {
    Q_OBJECT
public:
    ctlAsideEditor(const PanelContext& context, QWidget* parent);
    ~ctlAsideEditor() override;

    QLineEdit* txtName = nullptr;
    QLabel* lblName = nullptr;
    QComboBox* cbxCharacter = nullptr;
    QPlainTextEdit* txtTip = nullptr;
    QLabel* imgCharacterComment = nullptr;

    void txtName_Change();
    void txtTip_Change();
    void cbxCharacter_Click();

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
