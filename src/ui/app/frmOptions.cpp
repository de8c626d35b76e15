/*
 * Builds a modal options dialog with one General tab whose three check boxes mirror the name
 * preferences held in the shared panel context. The constructor lays out the widgets, checks each
 * box from its preference, disables Apply and centres the fixed-size dialog on the primary screen.
 * A click on any box enables Apply. Apply and OK both run Store, which writes the boxes back into
 * the context and the StartUp settings section. Cancel and Escape close the dialog without
 * storing. Every handler but one check box's click runs through Handle, so a thrown error ends in
 * the common error report.
 */
#include "ui/app/frmOptions.h"

#include "ui/diag/ErrorReport.h"

#include "ui/app/AppSettings.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace talvero {

// Wraps the work in RunHandler under this dialog's module base, so a failure is reported with the
// identifier 70000000 plus the procedure number; Apply's 400000, for example, gives 70400000.
template <class Work>
void frmOptions::Handle(int procedureNumber, const char* procedureName, Work&& work) {
    RunHandler(m_ctx.errors, ModuleBase::frmOptions, "Vx_frmOptions", procedureNumber, procedureName, std::forward<Work>(work));
}

frmOptions::frmOptions(const PanelContext& context) : QDialog(context.window.Window()), m_ctx(context) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The whole build runs inside the Form_Load handler, so a failure while making the widgets is
    // reported under procedure 100000 instead of escaping the constructor.
    Handle(100000, "Form_Load", [this] {
        tbsOptions = new QTabWidget(this);
        auto* page = new QWidget(tbsOptions);
        tbsOptions->addTab(page, QStringLiteral("General"));
        // Index 0 is the General page added just above, the only tab.
        tbsOptions->setTabToolTip(0, QStringLiteral("Set General Options"));
        auto* preferences = new QGroupBox(QStringLiteral("Preferences"), page);
        chkNodeNameAsTxt = new QCheckBox(QStringLiteral("Use Character Comment Text for the Object Name"), preferences);
        chkNodeNameAsTxt->setToolTip(QStringLiteral("Character Comment Name Preference"));
        chkAltNameAsTxt = new QCheckBox(QStringLiteral("Use Learner Response Text for the Object Name"), preferences);
        chkAltNameAsTxt->setToolTip(QStringLiteral("Learner Response Name Preference"));
        chkAsideNameAsTxt = new QCheckBox(QStringLiteral("Use Coaching Tip Text for the Object Name"), preferences);
        chkAsideNameAsTxt->setToolTip(QStringLiteral("Coaching Tip Name Preference"));
        auto* boxes = new QVBoxLayout(preferences);
        boxes->addWidget(chkNodeNameAsTxt);
        boxes->addWidget(chkAltNameAsTxt);
        boxes->addWidget(chkAsideNameAsTxt);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(preferences);
        pageLayout->addStretch(1);

        cmdOK = new QPushButton(QStringLiteral("OK"), this);
        cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
        cmdApply = new QPushButton(QStringLiteral("Apply"), this);
        cmdOK->setDefault(true);
        // The button row is made without a parent; addLayout below takes it into the dialog's
        // layout.
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(cmdOK);
        buttons->addWidget(cmdCancel);
        buttons->addWidget(cmdApply);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(tbsOptions);
        layout->addLayout(buttons);

        // Only the value 1 checks a box. Any other stored value, such as 2, shows unchecked, and
        // Store would then write 0 back.
        chkNodeNameAsTxt->setChecked(m_ctx.names.NodeNameAsText == 1);
        chkAltNameAsTxt->setChecked(m_ctx.names.AltNameAsText == 1);
        chkAsideNameAsTxt->setChecked(m_ctx.names.AsideNameAsText == 1);
        // Apply starts disabled and is enabled by a click. It stays enabled even if the box is
        // clicked back to its first state.
        cmdApply->setEnabled(false);
        // The size is taken from the layout's hint once all widgets are in, and the centring below
        // uses that final size.
        setFixedSize(sizeHint());
        // With no primary screen the dialog keeps the position the window system gives it.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }

        // The clicked signal fires on user action, not on setChecked, so loading the boxes above
        // leaves Apply disabled.
        connect(chkNodeNameAsTxt, &QCheckBox::clicked, this,
                [this] { Handle(200000, "chkNodeNameAsTxt_Click", [this] { cmdApply->setEnabled(true); }); });
        connect(chkAltNameAsTxt, &QCheckBox::clicked, this,
                [this] { Handle(300000, "chkAltNameAsTxt_Click", [this] { cmdApply->setEnabled(true); }); });
        connect(chkAsideNameAsTxt, &QCheckBox::clicked, this, [this] { cmdApply->setEnabled(true); });
        connect(cmdApply, &QPushButton::clicked, this, &frmOptions::cmdApply_Click);
        connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOk_Click);
        connect(cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);
        connect(tbsOptions, &QTabWidget::currentChanged, this, [this](int) { Handle(800000, "tbsOptions_Click", [] {}); });
    });
}

// A table ties each box to its context field and its settings key, so all three preferences are
// stored the same way. The field becomes 1 or 0, and the same value is written as text under
// StartUp. Sync runs once, after all three writes.
void frmOptions::Store() {
    struct Preference {
        QCheckBox* box;
        int* value;
        const char* key;
    };
    const Preference preferences[] = {{chkNodeNameAsTxt, &m_ctx.names.NodeNameAsText, "NODENAMEASTEXT"},
                                      {chkAltNameAsTxt, &m_ctx.names.AltNameAsText, "ALTNAMEASTEXT"},
                                      {chkAsideNameAsTxt, &m_ctx.names.AsideNameAsText, "ASIDENAMEASTEXT"}};
    for (const Preference& p : preferences) {
        *p.value = p.box->isChecked() ? 1 : 0;
        m_ctx.settings.Write(AppSettings::StartUp, QLatin1String(p.key), QString::number(*p.value));
    }
    m_ctx.settings.Sync();
}

// Apply keeps the dialog open and disables itself again until the next click on a box.
void frmOptions::cmdApply_Click() {
    Handle(400000, "cmdApply_Click", [this] {
        Store();
        cmdApply->setEnabled(false);
    });
}

// Store runs before accept. If it throws, the error report runs in place of closing the dialog.
void frmOptions::cmdOk_Click() {
    Handle(600000, "cmdOk_Click", [this] {
        Store();
        accept();
    });
}

// Nothing is stored here, but values written by an earlier Apply in the same session remain in the
// context and settings.
void frmOptions::cmdCancel_Click() {
    Handle(500000, "cmdCancel_Click", [this] { reject(); });
}

// Ctrl+Tab moves to the next tab and wraps round; with the single General tab, (0 + 1) % 1 = 0, so
// it stays put. Escape goes through the Cancel handler. The handled flag is set inside the lambda
// by reference.
void frmOptions::keyPressEvent(QKeyEvent* event) {
    bool handled = false;
    Handle(700000, "Form_KeyDown", [&] {
        if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
            tbsOptions->setCurrentIndex((tbsOptions->currentIndex() + 1) % tbsOptions->count());
            handled = true;
        } else if (event->key() == Qt::Key_Escape) {
            cmdCancel_Click();
            handled = true;
        }
    });
    // Only keys left unhandled reach QDialog, so Escape is not also processed by QDialog's own
    // reject.
    if (!handled) QDialog::keyPressEvent(event);
}

}  // namespace talvero
