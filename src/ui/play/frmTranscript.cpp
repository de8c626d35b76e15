/*
 * Builds a fixed-size transcript window that does not block the main window and holds one
 * read-only text field that can be selected. ShowTranscript turns each CR LF into LF, replaces the
 * whole text and brings the window forward.
 */
#include "ui/play/frmTranscript.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace talvero {

frmTranscript::frmTranscript(QWidget* mainWindow) : QDialog(mainWindow) {
    setObjectName(QStringLiteral("frmTranscript"));
    setWindowTitle(QStringLiteral("Transcript"));
    // A fixed dialog border: no minimise or maximise buttons, not in the task bar.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    txtTranscript = new QPlainTextEdit(this);
    txtTranscript->setObjectName(QStringLiteral("txtTranscript"));
    txtTranscript->setReadOnly(true);
    txtTranscript->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtTranscript->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtTranscript);
    setFixedSize(420, 360);
}

void frmTranscript::ShowTranscript(const QString& transcript) {
    QString text = transcript;
    // Each CR LF pair becomes a single LF, so every transcript entry ends with one line break in
    // the field.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtTranscript->setPlainText(text);
    show();
    // show does nothing on a window that is already visible, so raise is what brings it above the
    // main window on every call.
    raise();
}

}  // namespace talvero
