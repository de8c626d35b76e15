/*
 * Declares the options dialog, which is built from a panel context it keeps a copy of. Its widgets
 * are public members, and its click handlers are public methods.
 */
#pragma once

#include <QDialog>

#include "ui/editors/PanelContext.h"

class QCheckBox;
class QPushButton;
class QTabWidget;

namespace talvero {


// Tools > Options: the three name preferences, stored on OK and Apply.
class frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(const PanelContext& context);

    QCheckBox* chkNodeNameAsTxt = nullptr;
    QCheckBox* chkAltNameAsTxt = nullptr;
    QCheckBox* chkAsideNameAsTxt = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;
    QTabWidget* tbsOptions = nullptr;

    void cmdApply_Click();
    void cmdOk_Click();
    void cmdCancel_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Store();
    template <class Work>
    void Handle(int procedureNumber, const char* procedureName, Work&& work);

    // Holds the name preferences, the settings and the error target that Store and Handle use.
    PanelContext m_ctx;
};

}  // namespace talvero
