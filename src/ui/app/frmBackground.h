#pragma once

#include <QDialog>
#include <QPixmap>

#include "ui/editors/PanelContext.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace talvero {


// The player background dialog: the 25 backgrounds with a preview. "Ok" accepts
// the chosen one, which the Conversation panel then makes the conversation's
// background; "Cancel" changes nothing. A new dialog is made each time it is opened.
class frmBackground : public QDialog {
    Q_OBJECT
public:
    frmBackground(const PanelContext& context, const QString& currentBackground);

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
    // After "Ok": the chosen background, or empty when no entry was selected (the
    // background is none of the offered names and stays as it is).
    QString ChosenBackground() const { return m_chosen; }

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

    PanelContext m_ctx;
    QString m_chosen;
    QString m_previewName;
};

}  // namespace talvero
