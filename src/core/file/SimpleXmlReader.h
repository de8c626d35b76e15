#pragma once

#include "core/file/DocumentFile.h"

#include <QString>
#include <QStringDecoder>
#include <QXmlStreamAttributes>

#include <vector>

class QIODevice;

namespace talvero {

// A quick reader of the plain XML the program itself writes for documents and
// clipboard fragments: elements with attributes, whitespace between them, the
// five predefined entities and character references in attribute values.
// Anything else (declarations, comments, processing instructions, text,
// namespaces, literal line breaks or tabs in attribute values, text that is not
// UTF-8, anything not well-formed) makes it give up by throwing NotSimple; the
// caller then reads the text with the full XML reader, whose verdict stands.
// What it does read, it reads as the full reader would.
class SimpleXmlReader {
public:
    struct NotSimple {};

    // A whole text.
    explicit SimpleXmlReader(const QString& text);
    // UTF-8 from a device, read piece by piece.
    explicit SimpleXmlReader(QIODevice& device);

    enum Token { StartElement, EndElement, EndDocument };
    Token Next();
    // The element just started.
    const QString& Name() const { return m_name; }
    const QXmlStreamAttributes& Attributes() const { return m_attributes; }

private:
    bool Refill();
    void SkipSpaces();
    // The end of the tag that starts at m_at (one past its '>'), reading more as
    // needed; the buffer then holds the whole tag.
    qsizetype TagEnd();
    QString Interned(QStringView name);
    void ParseStartTag(const char16_t* p, const char16_t* end);

    QString m_buffer;
    qsizetype m_at = 0;
    QIODevice* m_device = nullptr;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    bool m_deviceDone = true;
    std::vector<QString> m_names;
    std::vector<QString> m_open;
    QString m_name;
    QXmlStreamAttributes m_attributes;
    bool m_pendingEnd = false;
    bool m_rootSeen = false;
};

// The elements of a fragment's text through the quick reader; false when it gives
// up (elements is then empty).
bool ReadSimpleXmlElements(const QString& xml, FragmentElements& elements);

}  // namespace talvero
