#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace talvero {

class frmMain;

// The dialog that offers a first action after start-up: the wizard, a blank
// conversation or an existing file.
class frmIntro : public QDialog {
    Q_OBJECT
public:
    explicit frmIntro(frmMain& main);

    // Selects "The Conversation Wizard" and shows the dialog, not blocking.
    void ShowIntro();
    void OKButton_Click();

    QRadioButton* optType[3] = {nullptr, nullptr, nullptr};
    QCheckBox* chkDontShow = nullptr;
    QPushButton* OKButton = nullptr;

    // Escape closes the dialog as its close button does.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Enables the main window and stores "do not show again"; once.
    void FinishIntro();
    template <class Work>
    void Handle(int procedureNumber, const char* procedureName, Work&& work);

    frmMain& m_main;
    bool m_closed = false;
};

}  // namespace talvero
