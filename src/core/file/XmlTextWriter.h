#pragma once

#include <QString>
#include <QStringView>

#include <vector>

class QIODevice;

namespace talvero {

// Writes elements and attributes as the documents and clipboard fragments hold
// them: no declaration, no line breaks, an element without children closed as
// "<name .../>", attribute values with "<", ">", "&", quotes, tabs and line
// breaks written as references. Much quicker than a general XML writer on the
// large branches of a Cut and the documents of a Save. Characters that XML
// cannot hold are left out and make HasError() true (callers pass XmlSafeText).
class XmlTextWriter {
public:
    // Into a string, which grows as elements are written.
    explicit XmlTextWriter(QString& text);
    // As UTF-8 into the device, in pieces; Finish() writes the last piece.
    explicit XmlTextWriter(QIODevice& device);

    // Element and attribute names are plain ASCII. A Latin-1 element name is
    // kept until the element ends, so it must be a literal.
    void StartElement(const QString& name);
    void StartElement(QLatin1String name);
    void Attribute(QLatin1String name, QStringView value);
    void Attribute(const QString& name, QStringView value) { Attribute(QLatin1String(name.toLatin1()), value); }
    void Attribute(QLatin1String name, int value);
    void Attribute(const QString& name, int value) { Attribute(QLatin1String(name.toLatin1()), value); }
    // A free text as Attribute(name, XmlSafeText(EscapeText(text))) writes it,
    // without the intermediate texts.
    void EscapedTextAttribute(QLatin1String name, QStringView text);
    void EndElement();
    // Writes what is still held to the device (nothing for a string).
    void Finish();
    // A character was left out, or the device refused a piece.
    bool HasError() const { return m_error; }

private:
    // An open element's name: a literal (latin) or a string of the caller's.
    struct OpenElement {
        QLatin1String latin;
        QString text;
    };

    void CloseStartTag();
    // Room for at least `extra` more characters; returns where they go. Commit
    // gives the end of what was written there.
    char16_t* Claim(qsizetype extra);
    void Commit(const char16_t* end);
    void FlushWhenLarge();

    QString m_own;
    QString* m_text;
    QIODevice* m_device = nullptr;
    std::vector<OpenElement> m_open;
    bool m_inStartTag = false;
    bool m_error = false;
};

}  // namespace talvero
