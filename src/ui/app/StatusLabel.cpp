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
    const int room = contentsRect().width() - 2 * margin() - std::max(indent(), 0);
    setText(fontMetrics().elidedText(m_fullText, Qt::ElideMiddle, std::max(room, 0)));
}

}  // namespace talvero
