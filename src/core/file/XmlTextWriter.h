#pragma once

#include <QString>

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

    void StartElement(const QString& name);
    void Attribute(const QString& name, const QString& value);
    void Attribute(const QString& name, int value);
    void EndElement();
    // Writes what is still held to the device (nothing for a string).
    void Finish();
    // A character was left out, or the device refused a piece.
    bool HasError() const { return m_error; }

private:
    void CloseStartTag();
    void Append(QLatin1String text) { m_text->append(text); }
    void FlushWhenLarge();

    QString m_own;
    QString* m_text;
    QIODevice* m_device = nullptr;
    std::vector<QString> m_open;
    bool m_inStartTag = false;
    bool m_error = false;
};

}  // namespace talvero
