#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace talvero {

// The transcript of a play: shown beside the main window without blocking it,
// its text selectable and copyable. Made once when the main window loads.
class frmTranscript : public QDialog {
    Q_OBJECT
public:
    explicit frmTranscript(QWidget* mainWindow);

    // Puts the transcript (entries separated by CR LF) into the text field and shows the window.
    void ShowTranscript(const QString& transcript);

    QPlainTextEdit* txtTranscript = nullptr;
};

}  // namespace talvero
