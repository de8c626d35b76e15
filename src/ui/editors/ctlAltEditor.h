#pragma once

#include "ui/editors/EditorPanel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace talvero {

struct Alternative;

// The panel of a Learner Response: name, text and the comment that follows it.
class ctlAltEditor : public EditorPanel {
    Q_OBJECT
public:
    ctlAltEditor(const PanelContext& context, QWidget* parent);

    QLineEdit* txtName = nullptr;
    QLabel* lblName = nullptr;
    QPlainTextEdit* txtComment = nullptr;
    QComboBox* cbxNextComment = nullptr;
    QPushButton* cmdAddComment = nullptr;
    QPushButton* cmdRemoveComment = nullptr;

    void txtName_Change();
    void txtComment_Change();
    void cbxNextComment_Click();
    void cmdAddComment_Click();
    void cmdRemoveComment_Click();
    bool ShowChangesInPlace() override;

    static const QString kChangeQuestion;
    static const QString kRemoveQuestion;
    static const QString kChosenCommentDeleted;

private:
    void ShowLinkButtons(bool hasNext);
    // The Next Comment list, the comment the response leads to chosen, and the
    // buttons that go with it.
    void ShowNextComment();
    bool ConfirmDeletion(const QString& text);
    QString ResponseKey() const;
    // The Comment Shortcut that stands under the response, or 0.

    Alternative* m_response = nullptr;
    int m_currentEntry = -1;
};

// The read-only panel of a Response Shortcut, leading to its response.
class ctlAltShortEditor : public EditorPanel {
    Q_OBJECT
public:
    ctlAltShortEditor(const PanelContext& context, QWidget* parent);

    QLineEdit* txtName = nullptr;
    QPlainTextEdit* txtComment = nullptr;
    QLineEdit* txtNextComment = nullptr;
    QPushButton* cmdLink = nullptr;

    void cmdLink_Click();

private:
    int m_targetId = 0;
};

}  // namespace talvero
