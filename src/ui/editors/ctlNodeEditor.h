#pragma once

#include "ui/editors/EditorPanel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace talvero {

struct Nodule;

// The panel of a Character Comment: name, Character, text and endpoint.
class ctlNodeEditor : public EditorPanel {
    Q_OBJECT
public:
    ctlNodeEditor(const PanelContext& context, QWidget* parent);
    ~ctlNodeEditor() override;

    QLineEdit* txtName = nullptr;
    QLabel* lblName = nullptr;
    QComboBox* cbxCharacter = nullptr;
    QPlainTextEdit* txtComment = nullptr;
    QCheckBox* cbxConclusion = nullptr;
    QLabel* imgCharacterComment = nullptr;

    void txtName_Change();
    void txtComment_Change();
    void cbxCharacter_Click();
    void cbxConclusion_Click();

private:
    Nodule* m_comment = nullptr;
};

// The read-only panel of a Comment Shortcut, leading to its comment.
class ctlNodeShortEditor : public EditorPanel {
    Q_OBJECT
public:
    ctlNodeShortEditor(const PanelContext& context, QWidget* parent);

    QLineEdit* txtName = nullptr;
    QLineEdit* txtCharacter = nullptr;
    QPlainTextEdit* txtComment = nullptr;
    QCheckBox* cbxConclusion = nullptr;
    QLabel* imgCharacterComment = nullptr;
    QPushButton* cmdLink = nullptr;

    void cmdLink_Click();

private:
    int m_targetId = 0;
};

}  // namespace talvero
