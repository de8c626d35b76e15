/*
 * Builds the start-up choice dialog as a parentless window, so it stays usable while the main
 * window is disabled behind it. ShowIntro resets the dialog to the wizard option, centres it and
 * shows it. OK hides it, enables the main window and runs the matching Choices callback. However
 * the dialog ends, FinishIntro enables the main window. When the box is ticked, FinishIntro also
 * writes SHOWINTRO as 0.
 */
#include "ui/app/frmIntro.h"

#include "ui/diag/ErrorReport.h"

#include "ui/app/AppSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace talvero {

template <class Work>
void frmIntro::Handle(int procedureNumber, const char* procedureName, Work&& work) {
    RunHandler(m_ctx.errors, ModuleBase::frmIntro, "Vx_frmIntro", procedureNumber, procedureName, std::forward<Work>(work));
}

namespace {
// A 32-pixel icon in a fixed 36-pixel square, so the rows line up whatever size the icon file
// holds.
QLabel* Picture(QWidget* parent, const QString& file) {
    auto* label = new QLabel(parent);
    label->setPixmap(QIcon(file).pixmap(32, 32));
    label->setFixedSize(36, 36);
    return label;
}
}  // namespace

frmIntro::frmIntro(const PanelContext& context, Choices choices)
    : QDialog(nullptr), m_ctx(context), m_choices(std::move(choices)) {
    setObjectName(QStringLiteral("frmIntro"));
    setWindowTitle(QStringLiteral("Talvero"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);
    setWindowFlag(Qt::Dialog, true);
    Handle(100000, "Form_Load", [this] {
        const QString icons = m_ctx.iconsPath;
        auto* create = new QGroupBox(QStringLiteral("Create a New Conversation using"), this);
        optType[0] = new QRadioButton(QStringLiteral("The Conversation Wizard"), create);
        optType[0]->setToolTip(QStringLiteral("Create a New Conversation with the Wizard"));
        optType[1] = new QRadioButton(QStringLiteral("Blank Conversation"), create);
        optType[1]->setToolTip(QStringLiteral("Create a New, Blank Conversation"));
        // Parented to the dialog, outside the group box, yet still exclusive with the other two
        // through the button group below.
        optType[2] = new QRadioButton(QStringLiteral("Open an Existing Conversation"), this);
        optType[2]->setToolTip(QStringLiteral("Open an Existing Presentation"));
        auto* createLayout = new QGridLayout(create);
        createLayout->addWidget(Picture(create, icons + QStringLiteral("tbWizard.png")), 0, 0);
        createLayout->addWidget(optType[0], 0, 1);
        createLayout->addWidget(Picture(create, icons + QStringLiteral("tbNew.png")), 1, 0);
        createLayout->addWidget(optType[1], 1, 1);
        auto* openRow = new QHBoxLayout;
        openRow->setContentsMargins(10, 0, 0, 0);
        openRow->addWidget(Picture(this, icons + QStringLiteral("tbOpen.png")));
        openRow->addWidget(optType[2], 1);
        chkDontShow = new QCheckBox(QStringLiteral("Do not show this dialog box again"), this);
        OKButton = new QPushButton(QStringLiteral("OK"), this);
        OKButton->setDefault(true);
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(chkDontShow, 1);
        bottom->addWidget(OKButton);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(create);
        layout->addLayout(openRow);
        layout->addSpacing(8);
        layout->addLayout(bottom);
        // The three options answer one question although they sit in two frames.
        auto* group = new QButtonGroup(this);
        // Ids 0 to 2 match the optType indexes that OKButton_Click tests.
        for (int i = 0; i < 3; ++i) group->addButton(optType[i], i);
        optType[0]->setChecked(true);
        connect(OKButton, &QPushButton::clicked, this, &frmIntro::OKButton_Click);
        // Fixed to the layout's own size once every widget is in place.
        setFixedSize(sizeHint());
    });
}

void frmIntro::ShowIntro() {
    optType[0]->setChecked(true);
    m_closed = false;
    // Centred on the primary screen's available area before showing. With no primary screen, the
    // dialog keeps its position.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    QWidget* main = m_ctx.window.Window();
    // Set after show, once both native handles are checked, so the dialog is tied to the main
    // window as its transient parent.
    if (windowHandle() && main->windowHandle()) windowHandle()->setTransientParent(main->windowHandle());
    raise();
    activateWindow();
}

void frmIntro::OKButton_Click() {
    Handle(300000, "OKButton_Click", [this] {
        hide();
        // The main window must be usable for whatever the author chose.
        m_ctx.window.Window()->setEnabled(true);
        if (optType[0]->isChecked()) m_choices.wizard();
        else if (optType[1]->isChecked()) m_choices.blank();
        else m_choices.open();
        close();
    });
}

void frmIntro::FinishIntro() {
    Handle(200000, "Form_Unload", [this] {
        // reject and closeEvent can both reach this for one closing. m_closed makes every call
        // after the first do nothing until ShowIntro clears it.
        if (m_closed) return;
        m_closed = true;
        m_ctx.window.Window()->setEnabled(true);
        if (chkDontShow->isChecked()) {
            // Written as "0" and synced at once. The start-up check shows the dialog only when
            // SHOWINTRO reads 1.
            m_ctx.settings.Write(AppSettings::StartUp, QStringLiteral("SHOWINTRO"), QStringLiteral("0"));
            m_ctx.settings.Sync();
        }
    });
}

void frmIntro::reject() {
    QDialog::reject();
    FinishIntro();
}

void frmIntro::closeEvent(QCloseEvent* event) {
    FinishIntro();
    QDialog::closeEvent(event);
}

}  // namespace talvero
