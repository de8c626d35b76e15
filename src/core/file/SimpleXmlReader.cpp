#include "core/file/SimpleXmlReader.h"

#include "core/file/PlainBlocks.h"

#include <QIODevice>

namespace talvero {

namespace {

constexpr qint64 kPieceBytes = 1 << 20;

[[noreturn]] void GiveUp() { throw SimpleXmlReader::NotSimple{}; }

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
bool IsNameStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool IsNameChar(char16_t c) { return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.'; }

// A character that XML allows, as a code point.
bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Whether UTF-8 bytes end inside a character.
bool EndsInsideCharacter(const QByteArray& bytes) {
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= 4 && back <= n; ++back) {
        const auto c = static_cast<unsigned char>(bytes[n - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back;
    }
    return false;
}

void SkipSpacesIn(const char16_t*& p, const char16_t* end) {
    while (p != end && IsSpace(*p)) ++p;
}

// A plain name: no prefixes, nothing reserved for XML itself.
QStringView NameAt(const char16_t*& p, const char16_t* end) {
    const char16_t* start = p;
    if (p == end || !IsNameStart(*p)) GiveUp();
    while (p != end && IsNameChar(*p)) ++p;
    const QStringView name(start, p - start);
    if (name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive)) GiveUp();
    return name;
}

// An entity or character reference, from its '&' to its ';'.
void ReferenceAt(const char16_t*& p, const char16_t* end, QString& value) {
    ++p;
    auto entity = [&](const char* name, char16_t c) {
        const QLatin1String text(name);
        if (end - p < text.size() || QStringView(p, text.size()) != text) return false;
        p += text.size();
        value.append(QChar(c));
        return true;
    };
    if (entity("lt;", u'<') || entity("gt;", u'>') || entity("amp;", u'&') || entity("quot;", u'"') ||
        entity("apos;", u'\''))
        return;
    if (p == end || *p != u'#') GiveUp();
    ++p;
    const bool hex = p != end && *p == u'x';
    if (hex) ++p;
    char32_t code = 0;
    int digits = 0;
    for (; p != end && *p != u';'; ++p) {
        const char16_t c = *p;
        int digit;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        else GiveUp();
        code = code * (hex ? 16 : 10) + char32_t(digit);
        if (code > 0x10FFFF) GiveUp();
        ++digits;
    }
    if (p == end || digits == 0 || !IsXmlChar(code)) GiveUp();
    ++p;  // the ';'
    if (code >= 0x10000) {
        value.append(QChar(QChar::highSurrogate(code)));
        value.append(QChar(QChar::lowSurrogate(code)));
    } else {
        value.append(QChar(char16_t(code)));
    }
}

// A part of a text that shares the text's characters instead of copying them.
QString Slice(QString& whole, const char16_t* start, qsizetype length) {
    QString::DataPointer& data = whole.data_ptr();
    if (!data.d_ptr()) return QString(reinterpret_cast<const QChar*>(start), length);  // static text
    data.ref();
    return QString(QString::DataPointer(data.d_ptr(), const_cast<char16_t*>(start), length));
}

// A value with references is built anew; one without is a slice of `whole` when
// given (the text being read), else a copy.
QString ValueAt(const char16_t*& p, const char16_t* end, QString* whole) {
    if (p == end || (*p != u'"' && *p != u'\'')) GiveUp();
    const char16_t quote = *p++;
    const char16_t* start = p;
    QString value;
    bool built = false;
    auto flush = [&](const char16_t* upTo) {
        value.append(reinterpret_cast<const QChar*>(start), upTo - start);
        built = true;
    };
    while (true) {
        p = SkipPlainBlocks(p, end, u'&', u'<', quote);
        if (p == end || *p == quote) break;
        const char16_t c = *p;
        if (c == u'&') {
            flush(p);
            ReferenceAt(p, end, value);
            start = p;
            continue;
        }
        // Literal line breaks and tabs are turned into blanks by XML readers.
        if (c < 0x20 || c == u'<' || c == 0xFFFE || c == 0xFFFF || QChar::isLowSurrogate(c)) GiveUp();
        if (QChar::isHighSurrogate(c)) {
            if (p + 1 == end || !QChar::isLowSurrogate(p[1])) GiveUp();
            ++p;
        }
        ++p;
    }
    if (p == end) GiveUp();
    if (built) flush(p);
    else if (whole) value = Slice(*whole, start, p - start);
    else value = QString(reinterpret_cast<const QChar*>(start), p - start);
    ++p;  // the closing quote
    return value;
}

}  // namespace

SimpleXmlReader::SimpleXmlReader(const QString& text) : m_buffer(text) {}

SimpleXmlReader::SimpleXmlReader(QIODevice& device) : m_device(&device), m_deviceDone(false) {}

bool SimpleXmlReader::Refill() {
    if (m_deviceDone) return false;
    const QByteArray bytes = m_device->read(kPieceBytes);
    if (bytes.isEmpty()) {
        m_deviceDone = true;
        return false;
    }
    const QString text = m_decoder.decode(bytes);
    if (m_decoder.hasError()) GiveUp();
    if (m_device->atEnd() && EndsInsideCharacter(bytes)) GiveUp();
    m_buffer.remove(0, m_at);
    m_at = 0;
    m_buffer += text;
    return true;
}

void SimpleXmlReader::SkipSpaces() {
    while (true) {
        const char16_t* data = reinterpret_cast<const char16_t*>(m_buffer.constData());
        while (m_at < m_buffer.size() && IsSpace(data[m_at])) ++m_at;
        if (m_at < m_buffer.size() || !Refill()) return;
    }
}

qsizetype SimpleXmlReader::TagEnd() {
    qsizetype i = m_at + 1;
    char16_t quote = 0;
    while (true) {
        const char16_t* data = reinterpret_cast<const char16_t*>(m_buffer.constData());
        for (; i < m_buffer.size(); ++i) {
            if (quote) {
                i = SkipPlainBlocks(data + i, data + m_buffer.size(), quote) - data;
                if (i == m_buffer.size()) break;
            }
            const char16_t c = data[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                return i + 1;
            } else if (c == u'<') {
                GiveUp();
            }
        }
        const qsizetype shift = m_at;
        if (!Refill()) GiveUp();  // the text ends inside a tag
        i -= shift;
    }
}

QString SimpleXmlReader::Interned(QStringView name) {
    for (const QString& known : m_names)
        if (known.size() == name.size() && known == name) return known;
    m_names.push_back(name.toString());
    return m_names.back();
}

SimpleXmlReader::Token SimpleXmlReader::Next() {
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_open.pop_back();
        return EndElement;
    }
    SkipSpaces();
    if (m_at == m_buffer.size()) {
        if (!m_rootSeen || !m_open.empty()) GiveUp();
        return EndDocument;
    }
    if (m_buffer.at(m_at) != QLatin1Char('<')) GiveUp();  // text, or anything after the root
    const qsizetype tagEnd = TagEnd();
    const char16_t* data = reinterpret_cast<const char16_t*>(m_buffer.constData());
    const char16_t* p = data + m_at + 1;
    const char16_t* end = data + tagEnd;
    m_at = tagEnd;
    if (*p == u'/') {
        ++p;
        const QStringView name = NameAt(p, end);
        SkipSpacesIn(p, end);
        if (p + 1 != end || m_open.empty() || m_open.back() != name) GiveUp();
        m_open.pop_back();
        return EndElement;
    }
    if (m_rootSeen && m_open.empty()) GiveUp();  // a second root element
    ParseStartTag(p, end);
    return StartElement;
}

void SimpleXmlReader::ParseStartTag(const char16_t* p, const char16_t* end) {
    m_name = Interned(NameAt(p, end));  // declarations, comments and instructions give up here
    m_attributes.clear();
    bool empty = false;
    while (true) {
        const bool spaced = IsSpace(*p);
        SkipSpacesIn(p, end);
        if (*p == u'>') {
            ++p;
            break;
        }
        if (*p == u'/') {
            ++p;
            if (*p != u'>') GiveUp();
            ++p;
            empty = true;
            break;
        }
        if (!spaced) GiveUp();
        const QStringView name = NameAt(p, end);
        SkipSpacesIn(p, end);
        if (*p != u'=') GiveUp();
        ++p;
        SkipSpacesIn(p, end);
        // A whole text stays as it is while it is read, so its values may share
        // it; the pieces of a device are let go as reading goes on.
        const QString value = ValueAt(p, end, m_device ? nullptr : &m_buffer);
        // Equal names are one interned text.
        const QString interned = Interned(name);
        for (const QXmlStreamAttribute& a : std::as_const(m_attributes))
            if (a.name().data() == interned.constData()) GiveUp();
        m_attributes.append(interned, value);
    }
    if (p != end) GiveUp();
    m_open.push_back(m_name);
    m_rootSeen = true;
    m_pendingEnd = empty;
}

bool ReadSimpleXmlElements(const QString& xml, FragmentElements& elements) {
    elements.clear();
    try {
        SimpleXmlReader reader(xml);
        int depth = 0;
        while (true) {
            const SimpleXmlReader::Token token = reader.Next();
            if (token == SimpleXmlReader::EndDocument) return true;
            if (token == SimpleXmlReader::EndElement) {
                --depth;
                continue;
            }
            elements.push_back({reader.Name(), reader.Attributes(), ++depth, std::nullopt});
        }
    } catch (const SimpleXmlReader::NotSimple&) {
        elements.clear();
        return false;
    }
}

}  // namespace talvero
