#include "ui/app/StatusLabel.h"

#include <QFontMetrics>
#include <QTextDocument>

#include <algorithm>

namespace talvero {

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void StatusLabel::SetFullText(const QString& text) {
    m_fullText = text;
    // A tooltip is read as markup when it looks like markup: hand it over escaped.
    setToolTip(text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
    Elide();
}

QSize StatusLabel::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }
QSize StatusLabel::sizeHint() const { return QSize(0, QLabel::sizeHint().height()); }

void StatusLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void StatusLabel::Elide() {
    const int room = std::max(contentsRect().width() - 2 * margin() - std::max(indent(), 0), 0);
    // Measuring a long text costs as much as shaping all of it (a cut that keeps
    // thousands of branches names each). A character is at least about a pixel
    // wide, so only as many characters from each end as the room has pixels can
    // show; the middle that goes is where the two ends meet.
    const qsizetype ends = room + 1;
    const QString shown = m_fullText.size() > 2 * ends
                              ? m_fullText.left(ends) + QChar(0x2026) + m_fullText.right(ends)
                              : m_fullText;
    setText(fontMetrics().elidedText(shown, Qt::ElideMiddle, room));
}

}  // namespace talvero
