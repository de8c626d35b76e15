#include "core/file/SimpleXmlElements.h"

#include <vector>

namespace talvero {

namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
bool IsNameStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool IsNameChar(char16_t c) { return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.'; }

// A character that XML allows, as a code point.
bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

class Scanner {
public:
    explicit Scanner(const QString& xml)
        : m_p(reinterpret_cast<const char16_t*>(xml.constData())), m_end(m_p + xml.size()) {}

    bool Read(FragmentElements& elements) {
        std::vector<QStringView> open;
        while (true) {
            SkipSpaces();
            if (m_p == m_end) return !elements.empty() && open.empty();
            if (*m_p != u'<') return false;  // text, or anything after the root
            ++m_p;
            if (m_p == m_end) return false;
            if (*m_p == u'/') {
                ++m_p;
                const QStringView name = Name();
                SkipSpaces();
                if (open.empty() || name.isEmpty() || !Take(u'>') || name != open.back()) return false;
                open.pop_back();
                continue;
            }
            if (!open.empty() || elements.empty()) {
                FragmentElement element;
                const QStringView name = Name();
                if (name.isEmpty()) return false;  // declarations, comments, instructions
                element.name = Interned(name);
                element.depth = int(open.size()) + 1;
                bool empty = false;
                if (!Attributes(element.attributes, empty)) return false;
                elements.push_back(std::move(element));
                if (!empty) open.push_back(name);
                continue;
            }
            return false;  // a second root element
        }
    }

private:
    void SkipSpaces() {
        while (m_p != m_end && IsSpace(*m_p)) ++m_p;
    }
    bool Take(char16_t c) {
        if (m_p == m_end || *m_p != c) return false;
        ++m_p;
        return true;
    }

    // A plain name: no prefixes, nothing reserved for XML itself.
    QStringView Name() {
        const char16_t* start = m_p;
        if (m_p == m_end || !IsNameStart(*m_p)) return {};
        while (m_p != m_end && IsNameChar(*m_p)) ++m_p;
        const QStringView name(start, m_p - start);
        if (name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive)) return {};
        return name;
    }

    // Element and attribute names repeat; each is held once.
    QString Interned(QStringView name) {
        for (const QString& known : m_names)
            if (known == name) return known;
        m_names.push_back(name.toString());
        return m_names.back();
    }

    bool Attributes(QXmlStreamAttributes& attributes, bool& empty) {
        while (true) {
            const bool spaced = m_p != m_end && IsSpace(*m_p);
            SkipSpaces();
            if (m_p == m_end) return false;
            if (*m_p == u'>') {
                ++m_p;
                return true;
            }
            if (*m_p == u'/') {
                ++m_p;
                empty = true;
                return Take(u'>');
            }
            if (!spaced) return false;
            const QStringView name = Name();
            if (name.isEmpty()) return false;
            SkipSpaces();
            if (!Take(u'=')) return false;
            SkipSpaces();
            QString value;
            if (!Value(value)) return false;
            for (const QXmlStreamAttribute& a : attributes)
                if (a.name() == name) return false;
            attributes.append(Interned(name), value);
        }
    }

    bool Value(QString& value) {
        if (m_p == m_end || (*m_p != u'"' && *m_p != u'\'')) return false;
        const char16_t quote = *m_p++;
        const char16_t* start = m_p;
        bool built = false;
        auto flush = [&](const char16_t* upTo) {
            value.append(reinterpret_cast<const QChar*>(start), upTo - start);
            built = true;
        };
        while (m_p != m_end && *m_p != quote) {
            const char16_t c = *m_p;
            if (c == u'&') {
                flush(m_p);
                if (!Reference(value)) return false;
                start = m_p;
                continue;
            }
            // Literal line breaks and tabs are turned into blanks by XML readers.
            if (c < 0x20 || c == u'<' || c == 0xFFFE || c == 0xFFFF) return false;
            if (QChar::isLowSurrogate(c)) return false;
            if (QChar::isHighSurrogate(c)) {
                if (m_p + 1 == m_end || !QChar::isLowSurrogate(m_p[1])) return false;
                ++m_p;
            }
            ++m_p;
        }
        if (m_p == m_end) return false;
        if (built) flush(m_p);
        else value = QString(reinterpret_cast<const QChar*>(start), m_p - start);
        ++m_p;  // the closing quote
        return true;
    }

    // An entity or character reference, from its '&' to its ';'.
    bool Reference(QString& value) {
        ++m_p;
        auto entity = [&](const char* name, char16_t c) {
            const QLatin1String text(name);
            if (m_end - m_p < text.size() || QStringView(m_p, text.size()) != text) return false;
            m_p += text.size();
            value.append(QChar(c));
            return true;
        };
        if (entity("lt;", u'<') || entity("gt;", u'>') || entity("amp;", u'&') || entity("quot;", u'"') ||
            entity("apos;", u'\''))
            return true;
        if (!Take(u'#')) return false;
        const bool hex = Take(u'x');
        char32_t code = 0;
        int digits = 0;
        while (m_p != m_end && *m_p != u';') {
            const char16_t c = *m_p++;
            int digit;
            if (c >= u'0' && c <= u'9') digit = c - u'0';
            else if (hex && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
            else if (hex && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
            else return false;
            code = code * (hex ? 16 : 10) + char32_t(digit);
            if (code > 0x10FFFF) return false;
            ++digits;
        }
        if (!Take(u';') || digits == 0 || !IsXmlChar(code)) return false;
        if (code >= 0x10000) {
            value.append(QChar(QChar::highSurrogate(code)));
            value.append(QChar(QChar::lowSurrogate(code)));
        } else {
            value.append(QChar(char16_t(code)));
        }
        return true;
    }

    const char16_t* m_p;
    const char16_t* m_end;
    std::vector<QString> m_names;
};

}  // namespace

bool ReadSimpleXmlElements(const QString& xml, FragmentElements& elements) {
    elements.clear();
    if (!Scanner(xml).Read(elements)) {
        elements.clear();
        return false;
    }
    return true;
}

}  // namespace talvero
