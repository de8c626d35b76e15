/*
 * Builds the background chooser, fills its list from BackgroundNames and keeps a preview beside
 * it. Moving through the list calls lstBackground_Click, which hands the entry's name to
 * ShowPreview. ShowPreview loads the picture through BackgroundPicture, or draws BuiltInBackground
 * when the file is missing. Ok copies the selected entry's text into m_chosen before accepting, so
 * ChosenBackground reads empty after Cancel or when nothing was selected. Each handler runs its
 * work through Handle, which passes the dialog's module tag, a procedure number and its name to
 * RunHandler.
 */
#include "ui/app/frmBackground.h"

#include "ui/diag/ErrorReport.h"

#include "ui/editors/PanelContext.h"
#include "core/publish/TemplateCheck.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvero {

const QSize frmBackground::kPreviewSize(320, 240);

template <class Work>
void frmBackground::Handle(int procedureNumber, const char* procedureName, Work&& work) {
    RunHandler(m_ctx.errors, ModuleBase::frmBackground, "Vx_frmBackground", procedureNumber, procedureName,
               std::forward<Work>(work));
}

// Parented to the main window and application modal, so the rest of the program waits while it is
// open.
frmBackground::frmBackground(const PanelContext& context, const QString& currentBackground)
    : QDialog(context.window.Window()), m_ctx(context) {
    setObjectName(QStringLiteral("frmBackground"));
    setWindowTitle(QStringLiteral("Player Background"));
    // A fixed dialog border: no minimise, maximise or help buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    Handle(100000, "Form_Load", [&] {
        lblChoose = new QLabel(QStringLiteral("Choose a Background:"), this);
        lstBackground = new QListWidget(this);
        lstBackground->setObjectName(QStringLiteral("lstBackground"));
        lstBackground->setToolTip(QStringLiteral("Choose a Background"));
        lstBackground->setFixedWidth(170);
        lblChoose->setBuddy(lstBackground);
        imgBackground = new QLabel(this);
        imgBackground->setObjectName(QStringLiteral("imgBackground"));
        // Two pixels wider and taller than the preview leave room for the one-pixel frame on each
        // side: 322 by 242.
        imgBackground->setFixedSize(kPreviewSize + QSize(2, 2));
        imgBackground->setFrameShape(QFrame::StyledPanel);
        imgBackground->setAlignment(Qt::AlignCenter);
        cmdOk = new QPushButton(QStringLiteral("Ok"), this);
        cmdOk->setObjectName(QStringLiteral("cmdOk"));
        cmdOk->setToolTip(QStringLiteral("Select the Chosen Background"));
        cmdOk->setDefault(true);
        cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
        cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
        cmdCancel->setToolTip(QStringLiteral("Cancel the Background Selection"));

        auto* layout = new QVBoxLayout(this);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(lblChoose);
        auto* row = new QHBoxLayout;
        row->addWidget(lstBackground);
        row->addWidget(imgBackground, 0, Qt::AlignTop);
        layout->addLayout(row);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(cmdOk);
        buttons->addWidget(cmdCancel);
        layout->addLayout(buttons);
        // The list takes the framed preview's height, 242, so the two line up in the row.
        lstBackground->setFixedHeight(kPreviewSize.height() + 2);

        const QString& current = currentBackground;
        lstBackground->addItems(BackgroundNames());
        // Only an exact match selects an entry. Any other name leaves no row current and shows the
        // drawn picture instead.
        const QList<QListWidgetItem*> match = lstBackground->findItems(current, Qt::MatchExactly);
        if (!match.isEmpty()) {
            lstBackground->setCurrentItem(match.first());
            lstBackground->scrollToItem(match.first(), QAbstractItemView::PositionAtCenter);
            ShowPreview(current);
        } else {
            lstBackground->setCurrentRow(-1);
            imgBackground->setPixmap(BuiltInBackground(kPreviewSize));
        }
        cmdOk->setEnabled(true);

        // Connected only after the first selection, so setting the current item above does not run
        // the click handler during load. currentRowChanged also follows arrow keys, not just
        // clicks.
        connect(lstBackground, &QListWidget::currentRowChanged, this, [this](int) { lstBackground_Click(); });
        connect(cmdOk, &QPushButton::clicked, this, &frmBackground::cmdOk_Click);
        connect(cmdCancel, &QPushButton::clicked, this, &frmBackground::cmdCancel_Click);
    });
}

void frmBackground::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the main window.
    adjustSize();
    QRect frame = frameGeometry();
    frame.moveCenter(m_ctx.window.Window()->frameGeometry().center());
    move(frame.topLeft());
}

void frmBackground::ShowPreview(const QString& name) {
    m_previewName = name;
    const QPixmap picture = BackgroundPicture(m_ctx.imagesPath, QStringLiteral("Background "), name);
    // Scaled to fit inside 320 by 240, keeping its shape: a 640 by 480 picture becomes 320 by 240,
    // and an 800 by 400 one becomes 320 by 160, centred by the label's alignment.
    imgBackground->setPixmap(picture.isNull() ? BuiltInBackground(kPreviewSize)
                                              : picture.scaled(kPreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void frmBackground::lstBackground_Click() {
    Handle(200000, "lstBackground_Click", [this] {
        if (QListWidgetItem* item = lstBackground->currentItem()) ShowPreview(item->text());
    });
}

void frmBackground::cmdCancel_Click() {
    Handle(300000, "cmdCancel_Click", [this] { reject(); });
}

void frmBackground::cmdOk_Click() {
    Handle(400000, "cmdOk_Click", [this] {
        // With no entry selected (the background is none of the offered names)
        // the background stays as it is.
        if (QListWidgetItem* item = lstBackground->currentItem(); item && item->isSelected()) m_chosen = item->text();
        accept();
    });
}

QPixmap frmBackground::BackgroundPicture(const QString& imagesPath, const QString& prefix, const QString& name) {
    // The name is appended directly, so imagesPath must end with a separator: prefix "Background "
    // and name N give imagesPath + "Background N.bmp".
    const QString file = imagesPath + prefix + name + QStringLiteral(".bmp");
    // Null when the file is absent; ShowPreview then draws BuiltInBackground instead.
    return QFileInfo::exists(file) ? QPixmap(file) : QPixmap();
}

QPixmap frmBackground::BuiltInBackground(const QSize& size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0.0, QColor(0xdd, 0xe6, 0xf0));
    sky.setColorAt(1.0, QColor(0xf4, 0xf6, 0xf9));
    // The gradient covers every pixel, so none of the pixmap's unfilled content shows.
    p.fillRect(pixmap.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc6, 0xce, 0xd8));
    QPolygonF hills;
    // The hill outline is given as fractions of the size and closed along the bottom edge. On the
    // 320 by 240 preview its highest point sits at y = 120 (h * 0.5).
    hills << QPointF(0, h) << QPointF(0, h * 0.72) << QPointF(w * 0.3, h * 0.55) << QPointF(w * 0.55, h * 0.7)
          << QPointF(w * 0.8, h * 0.5) << QPointF(w, h * 0.62) << QPointF(w, h);
    p.drawPolygon(hills);
    p.setBrush(QColor(0xb8, 0xc0, 0xcc));
    // A disc centred 78% across and 24% down, with a radius of 7% of the width: on 320 by 240 that
    // is centre (249.6, 57.6), radius 22.4.
    p.drawEllipse(QPointF(w * 0.78, h * 0.24), w * 0.07, w * 0.07);
    return pixmap;
}

}  // namespace talvero
