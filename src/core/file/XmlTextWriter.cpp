#include "core/file/XmlTextWriter.h"

#include <QIODevice>

namespace talvero {

namespace {
// The size of the pieces handed to a device, in characters.
constexpr qsizetype kPiece = 1 << 16;
}  // namespace

XmlTextWriter::XmlTextWriter(QString& text) : m_text(&text) {}

XmlTextWriter::XmlTextWriter(QIODevice& device) : m_text(&m_own), m_device(&device) { m_own.reserve(kPiece + 4096); }

void XmlTextWriter::CloseStartTag() {
    if (!m_inStartTag) return;
    m_text->append(QLatin1Char('>'));
    m_inStartTag = false;
}

void XmlTextWriter::StartElement(const QString& name) {
    CloseStartTag();
    FlushWhenLarge();
    m_text->append(QLatin1Char('<'));
    m_text->append(name);
    m_open.push_back(name);
    m_inStartTag = true;
}

void XmlTextWriter::Attribute(const QString& name, const QString& value) {
    QString& out = *m_text;
    out.append(QLatin1Char(' '));
    out.append(name);
    out.append(QLatin1String("=\""));
    const char16_t* p = reinterpret_cast<const char16_t*>(value.constData());
    const char16_t* end = p + value.size();
    const char16_t* run = p;  // the start of characters written as they are
    auto flush = [&](const char16_t* upTo) {
        if (upTo > run) out.append(reinterpret_cast<const QChar*>(run), upTo - run);
    };
    for (; p != end; ++p) {
        const char16_t c = *p;
        if (c > u'>' && c < 0xFFFE) continue;
        QLatin1String reference;
        switch (c) {
        case u'<': reference = QLatin1String("&lt;"); break;
        case u'>': reference = QLatin1String("&gt;"); break;
        case u'&': reference = QLatin1String("&amp;"); break;
        case u'"': reference = QLatin1String("&quot;"); break;
        case u'\t': reference = QLatin1String("&#9;"); break;
        case u'\n': reference = QLatin1String("&#10;"); break;
        case u'\r': reference = QLatin1String("&#13;"); break;
        default:
            if (c > 0x1F && c < 0xFFFE) continue;
            // Nothing XML can hold: left out.
            flush(p);
            run = p + 1;
            m_error = true;
            continue;
        }
        flush(p);
        out.append(reference);
        run = p + 1;
    }
    flush(end);
    out.append(QLatin1Char('"'));
}

void XmlTextWriter::Attribute(const QString& name, int value) { Attribute(name, QString::number(value)); }

void XmlTextWriter::EndElement() {
    if (m_open.empty()) return;
    if (m_inStartTag) {
        m_text->append(QLatin1String("/>"));
        m_inStartTag = false;
    } else {
        m_text->append(QLatin1String("</"));
        m_text->append(m_open.back());
        m_text->append(QLatin1Char('>'));
    }
    m_open.pop_back();
    FlushWhenLarge();
}

void XmlTextWriter::FlushWhenLarge() {
    // Pieces end between tags, so no character is ever split.
    if (m_device && !m_inStartTag && m_own.size() >= kPiece) Finish();
}

void XmlTextWriter::Finish() {
    if (!m_device || m_own.isEmpty()) return;
    const QByteArray utf8 = m_own.toUtf8();
    if (m_device->write(utf8) != utf8.size()) m_error = true;
    m_own.clear();
}

}  // namespace talvero
