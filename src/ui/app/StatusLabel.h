#pragma once

#include <QLabel>

namespace talvero {

// The status bar's one-line text. It shows author text (object and conversation
// names) as plain text, never as markup; a text wider than the label is elided in
// the middle, and the whole text is the label's tooltip. The label never asks for
// more width than the status bar gives it.
class StatusLabel : public QLabel {
    Q_OBJECT
public:
    explicit StatusLabel(QWidget* parent = nullptr);

    void SetFullText(const QString& text);
    QString FullText() const { return m_fullText; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();

    QString m_fullText;
};

}  // namespace talvero
