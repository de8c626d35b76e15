/*
 * Declares two panels. The editing panel for a character comment builds on SpokenObjectPanel and
 * adds an endpoint checkbox. The read-only shortcut panel builds on EditorPanel and keeps only the
 * id of the comment it leads to.
 */
#pragma once

#include "ui/editors/EditorPanel.h"
#include "ui/editors/SpokenObjectPanel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace talvero {

struct Nodule;

// The panel of a Character Comment: name, Character, text and endpoint.
class ctlNodeEditor : public SpokenObjectPanel {
    Q_OBJECT
public:
    ctlNodeEditor(const PanelContext& context, QWidget* parent);
    ~ctlNodeEditor() override;

    QPlainTextEdit* txtComment = nullptr;
    QCheckBox* cbxConclusion = nullptr;

    void cbxConclusion_Click();
    // Returns true after refreshing the endpoint box when the comment it shows is still the
    // selected object, and false otherwise.
    bool ShowChangesInPlace() override;

protected:
    int NameAsText() const override;
    void Rename(const QString& name) override;
    void ShowSpeakerPicture(int characterID) override;

private:
    void ShowEndpoint();

    // Points at the selected comment in the document; it stays null until construction looks the
    // comment up.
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
    // The object id of the comment the shortcut leads to, kept for building the tree key on a link
    // click.
    int m_targetId = 0;
};

}  // namespace talvero
