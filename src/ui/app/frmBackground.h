#pragma once

#include <QDialog>
#include <QPixmap>

class QLabel;
class QListWidget;
class QPushButton;

namespace talvero {

class frmMain;

// The player background dialog: the 25 backgrounds with a preview. "Ok" makes the
// chosen one the conversation's background and shows it in the Conversation
// panel; "Cancel" changes nothing. A new dialog is made each time it is opened.
class frmBackground : public QDialog {
    Q_OBJECT
public:
    explicit frmBackground(frmMain& main);

    QLabel* lblChoose = nullptr;
    QListWidget* lstBackground = nullptr;
    QLabel* imgBackground = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    void lstBackground_Click();
    void cmdOk_Click();
    void cmdCancel_Click();

    // The name of the background whose preview is shown (empty when none is).
    QString PreviewName() const { return m_previewName; }

    // A background picture from the images folder: prefix "Background " for the
    // preview, "Background Scale " for the small picture. Null when missing.
    static QPixmap BackgroundPicture(const QString& imagesPath, const QString& prefix, const QString& name);
    // Drawn in place of a background picture whose file is missing.
    static QPixmap BuiltInBackground(const QSize& size);

    static const QSize kPreviewSize;

protected:
    void showEvent(QShowEvent* event) override;

private:
    template <class Work>
    void Handle(int procedureNumber, const char* procedureName, Work&& work);
    void ShowPreview(const QString& name);

    frmMain& m_main;
    QString m_previewName;
};

}  // namespace talvero
