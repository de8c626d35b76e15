#pragma once

#include <QDialog>

#include "ui/editors/PanelContext.h"

#include <functional>

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace talvero {


// The dialog that offers a first action after start-up: the wizard, a blank
// conversation or an existing file.
class frmIntro : public QDialog {
    Q_OBJECT
public:
    // What each of the three options starts.
    struct Choices {
        std::function<void()> wizard, blank, open;
    };
    frmIntro(const PanelContext& context, Choices choices);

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

    PanelContext m_ctx;
    Choices m_choices;
    bool m_closed = false;
};

}  // namespace talvero
