#pragma once

#include "ui/editors/EditorPanel.h"

#include <QPixmap>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace talvero {

class frmBackground;

// The panel of the Conversation: its name (the window caption follows it), the
// player background and the introduction text.
class ctlConversEditor : public EditorPanel {
    Q_OBJECT
    Q_PROPERTY(QString BackgroundName READ BackgroundName WRITE SetBackgroundName)
    Q_PROPERTY(QPixmap BackgroundImage READ BackgroundImage WRITE SetBackgroundImage)
public:
    ctlConversEditor(const PanelContext& context, QWidget* parent);
    ~ctlConversEditor() override;

    QLineEdit* txtName = nullptr;
    QLabel* lblBackground = nullptr;
    QPushButton* cmdBackground = nullptr;
    QLabel* imgBackground = nullptr;
    QPlainTextEdit* txtIntro = nullptr;

    // The background's name as the label shows it ("Conference Room" until set).
    QString BackgroundName() const;
    void SetBackgroundName(const QString& name);
    // The small picture of the background; a null picture shows the built-in one.
    QPixmap BackgroundImage() const;
    void SetBackgroundImage(const QPixmap& picture);

    void txtName_Change();
    void txtIntro_Change();
    void cmdBackground_Click();
    void lblBackground_Click();
    void imgBackground_Click();

    // Opens a new background dialog, modal over the main window, and returns it
    // without waiting for the author's choice.
    frmBackground* OpenBackgroundDialog();

    // The small picture of a background, or a null picture when its file is missing.
    static QPixmap ScalePicture(const QString& imagesPath, const QString& name);
    static const QSize kPictureSize;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_backgroundName = QStringLiteral("Conference Room");
    QPixmap m_backgroundImage;
};

}  // namespace talvero
