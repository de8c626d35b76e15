#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTabWidget;

namespace talvero {

class frmMain;

// Tools > Options: the three name preferences, stored on OK and Apply.
class frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(frmMain& main);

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

    frmMain& m_main;
};

}  // namespace talvero
