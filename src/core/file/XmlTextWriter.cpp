#include "core/file/XmlTextWriter.h"

#include "core/file/PlainBlocks.h"

#include <QIODevice>

#include <array>
#include <cstdint>
#include <cstring>

namespace talvero {

namespace {
// The size of the pieces handed to a device, in characters.
constexpr qsizetype kPiece = 1 << 16;

// The longest form one character of a free text takes in an attribute.
constexpr qsizetype kLongestTextForm = 10;

// What each character below '@' becomes in an attribute: itself, or a
// reference. For a free text the character is first escaped as EscapeText and
// XmlSafeText do (so "&" arrives as "&amp;" and is written "&amp;amp;"); every
// character from '@' to U+007F stays as it is either way.
struct Form {
    char text[kLongestTextForm + 1];
    std::uint8_t length;
};
using FormTable = std::array<Form, 0x40>;

constexpr Form MakeForm(const char* text) {
    Form form{};
    while (text[form.length] != 0) {
        form.text[form.length] = text[form.length];
        ++form.length;
    }
    return form;
}

// The plain attribute forms (characters XML cannot hold have length 0).
constexpr FormTable MakeValueForms() {
    FormTable table{};
    for (int c = 0x20; c < 0x40; ++c) {
        const char self[2] = {char(c), 0};
        table[c] = MakeForm(self);
    }
    table['<'] = MakeForm("&lt;");
    table['>'] = MakeForm("&gt;");
    table['&'] = MakeForm("&amp;");
    table['"'] = MakeForm("&quot;");
    table['\t'] = MakeForm("&#9;");
    table['\n'] = MakeForm("&#10;");
    table['\r'] = MakeForm("&#13;");
    return table;
}
constexpr FormTable kValueForms = MakeValueForms();

// The forms of free-text characters. A carriage return directly followed by a
// line feed becomes "zVxCRLF" instead, as one.
constexpr FormTable MakeTextForms() {
    FormTable table{};
    for (int c = 0; c < 0x40; ++c) table[c] = c < 0x20 ? MakeForm(" ") : kValueForms[c];
    table['<'] = MakeForm("&amp;lt;");
    table['>'] = MakeForm("&amp;gt;");
    table['&'] = MakeForm("&amp;amp;");
    table['\''] = MakeForm("&amp;apos;");
    table['"'] = MakeForm("&amp;quot;");
    table['\t'] = MakeForm("&#9;");
    table['\n'] = MakeForm("zVxLF");
    table['\r'] = MakeForm("zVxCR");
    return table;
}
constexpr FormTable kTextForms = MakeTextForms();

// Characters written as they are, for both tables: the table says so below '@';
// above it everything but surrogates, U+FFFE and U+FFFF.
inline bool WrittenAsIs(char16_t c, const FormTable& forms) {
    if (c < 0x40) return forms[c].length == 1 && forms[c].text[0] == char(c);
    return c < 0xD800 || (c >= 0xE000 && c < 0xFFFE);
}

inline char16_t* Put(char16_t* dst, const char* text, qsizetype length) {
    for (qsizetype k = 0; k < length; ++k) *dst++ = char16_t(static_cast<unsigned char>(text[k]));
    return dst;
}

inline char16_t* Put(char16_t* dst, QLatin1String text) { return Put(dst, text.data(), text.size()); }

// ' name="'
inline char16_t* PutAttributeStart(char16_t* dst, QLatin1String name) {
    *dst++ = u' ';
    dst = Put(dst, name);
    *dst++ = u'=';
    *dst++ = u'"';
    return dst;
}

// Copies the characters written as they are from src on; returns where it stopped.
template <bool kFreeText>
inline const char16_t* CopyRun(const char16_t* src, const char16_t* end, char16_t*& dst) {
    const FormTable& forms = kFreeText ? kTextForms : kValueForms;
    const char16_t* run = src;
    src = kFreeText ? SkipPlainBlocks(src, end, u'&', u'<', u'>', u'"', u'\'')
                    : SkipPlainBlocks(src, end, u'&', u'<', u'>', u'"');
    while (src != end && WrittenAsIs(*src, forms)) ++src;
    if (src != run) {  // a null text has no characters to copy from
        std::memcpy(dst, run, size_t(src - run) * sizeof(char16_t));
        dst += src - run;
    }
    return src;
}
}  // namespace

XmlTextWriter::XmlTextWriter(QString& text) : m_text(&text) {}

XmlTextWriter::XmlTextWriter(QIODevice& device) : m_text(&m_own), m_device(&device) { m_own.reserve(kPiece + 4096); }

char16_t* XmlTextWriter::Claim(qsizetype extra) {
    QString& out = *m_text;
    const qsizetype size = out.size();
    out.resize(size + extra);  // grows geometrically when it must
    return reinterpret_cast<char16_t*>(out.data()) + size;
}

void XmlTextWriter::Commit(const char16_t* end) {
    QString& out = *m_text;
    out.resize(end - reinterpret_cast<const char16_t*>(out.constData()));
}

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
    m_open.push_back({QLatin1String(), name});
    m_inStartTag = true;
}

void XmlTextWriter::StartElement(QLatin1String name) {
    CloseStartTag();
    FlushWhenLarge();
    char16_t* dst = Claim(name.size() + 1);
    *dst++ = u'<';
    Commit(Put(dst, name));
    m_open.push_back({name, QString()});
    m_inStartTag = true;
}

void XmlTextWriter::Attribute(QLatin1String name, QStringView value) {
    // A reference takes at most six characters.
    char16_t* dst = Claim(name.size() + 4 + 6 * value.size());
    dst = PutAttributeStart(dst, name);
    const char16_t* src = value.utf16();
    const char16_t* const end = src + value.size();
    while ((src = CopyRun<false>(src, end, dst)) != end) {
        const char16_t c = *src++;
        if (c < 0x40 && kValueForms[c].length > 0) {
            dst = Put(dst, kValueForms[c].text, kValueForms[c].length);
        } else if (c >= 0x40 && c < 0xFFFE) {
            *dst++ = c;  // a surrogate, paired or not: callers pass XmlSafeText
        } else {
            m_error = true;  // nothing XML can hold: left out
        }
    }
    *dst++ = u'"';
    Commit(dst);
}

void XmlTextWriter::EscapedTextAttribute(QLatin1String name, QStringView text) {
    char16_t* dst = Claim(name.size() + 4 + kLongestTextForm * text.size());
    dst = PutAttributeStart(dst, name);
    const char16_t* src = text.utf16();
    const char16_t* const end = src + text.size();
    while ((src = CopyRun<true>(src, end, dst)) != end) {
        const char16_t c = *src++;
        if (c < 0x40) {
            if (c == u'\r' && src != end && *src == u'\n') {
                dst = Put(dst, "zVxCRLF", 7);
                ++src;
            } else {
                dst = Put(dst, kTextForms[c].text, kTextForms[c].length);
            }
        } else if (QChar::isHighSurrogate(c) && src != end && QChar::isLowSurrogate(*src)) {
            *dst++ = c;
            *dst++ = *src++;
        } else {
            *dst++ = u' ';  // an unpaired surrogate, U+FFFE or U+FFFF
        }
    }
    *dst++ = u'"';
    Commit(dst);
}

void XmlTextWriter::Attribute(QLatin1String name, int value) {
    char digits[12];
    char* first = digits + sizeof digits;
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    do {
        *--first = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--first = '-';
    const qsizetype length = digits + sizeof digits - first;
    char16_t* dst = Claim(name.size() + 4 + length);
    dst = PutAttributeStart(dst, name);
    dst = Put(dst, first, length);
    *dst++ = u'"';
    Commit(dst);
}

void XmlTextWriter::EndElement() {
    if (m_open.empty()) return;
    if (m_inStartTag) {
        m_text->append(QLatin1String("/>"));
        m_inStartTag = false;
    } else {
        const OpenElement& open = m_open.back();
        const qsizetype length = open.text.isNull() ? open.latin.size() : open.text.size();
        char16_t* dst = Claim(length + 3);
        *dst++ = u'<';
        *dst++ = u'/';
        if (open.text.isNull()) {
            dst = Put(dst, open.latin);
        } else {
            std::memcpy(dst, open.text.utf16(), size_t(length) * sizeof(char16_t));
            dst += length;
        }
        *dst++ = u'>';
        Commit(dst);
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
    m_own.resize(0);  // keeps its room for the next piece
}

}  // namespace talvero
