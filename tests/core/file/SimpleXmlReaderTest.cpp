#include "core/file/DocumentFile.h"
#include "core/file/SimpleXmlReader.h"

#include <QBuffer>

#include <QRandomGenerator>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <optional>

namespace talvero {
namespace {

// What the full XML reader makes of the text: its elements, or nothing when it
// finds an error.
std::optional<QStringList> FullReading(const QString& xml) {
    QXmlStreamReader reader(xml);
    QStringList out;
    int depth = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            QString line = QStringLiteral("%1 %2").arg(++depth).arg(reader.name());
            for (const QXmlStreamAttribute& a : reader.attributes())
                line += QStringLiteral(" [%1|%2|%3]").arg(a.name(), a.qualifiedName(), a.value());
            out << line;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (reader.hasError()) return std::nullopt;
    return out;
}

std::optional<QStringList> QuickReading(const QString& xml) {
    FragmentElements elements;
    if (!ReadSimpleXmlElements(xml, elements)) return std::nullopt;
    QStringList out;
    for (const FragmentElement& e : elements) {
        QString line = QStringLiteral("%1 %2").arg(e.depth).arg(e.name);
        for (const QXmlStreamAttribute& a : e.attributes)
            line += QStringLiteral(" [%1|%2|%3]").arg(a.name(), a.qualifiedName(), a.value());
        out << line;
    }
    return out;
}

// The quick reading either gives up or agrees with the full reader; on what the
// program writes it must not give up.
void ExpectAgreement(const QString& xml, bool quickExpected) {
    SCOPED_TRACE(xml.left(200).toStdString());
    const std::optional<QStringList> quick = QuickReading(xml);
    EXPECT_EQ(quick.has_value(), quickExpected);
    if (quick) EXPECT_EQ(quick, FullReading(xml));
}

TEST(SimpleXmlReader, AgreesWithTheFullReaderOrGivesUp) {
    struct Case {
        const char* xml;
        bool quick;
    };
    const Case cases[] = {
        {"<conversation conversationID=\"R1\"><nodule objectID=\"3\" txtName=\"a\"/></conversation>", true},
        {"  <a x='1'  y = \"2\" >\n <b/>\r\n<c z=\"&lt;&gt;&amp;&quot;&apos;\"></c></a>  ", true},
        {"<a v=\"&#10;&#x9;&#13;&#65;&#x1F600;&#xd7ff;\"/>", true},
        {"<a v=\"caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x98\x80 > ok\"/>", true},
        {"<a v=\"\"/>", true},
        // Given up on; the full reader decides.
        {"<?xml version=\"1.0\"?><a/>", false},
        {"<!-- note --><a/>", false},
        {"<a>text</a>", false},
        {"<a><![CDATA[x]]></a>", false},
        {"<a v=\"line\nbreak\"/>", false},
        {"<a v=\"tab\there\"/>", false},
        {"<p:a xmlns:p=\"u\"/>", false},
        {"<a xmlns=\"u\"/>", false},
        {"<a x=\"1\" x=\"2\"/>", false},
        {"<a x=\"1\"y=\"2\"/>", false},
        {"<a></b>", false},
        {"<a>", false},
        {"<a/><b/>", false},
        {"", false},
        {"<a v=\"&#0;\"/>", false},
        {"<a v=\"&#xD800;\"/>", false},
        {"<a v=\"&#x110000;\"/>", false},
        {"<a v=\"&#99999999999999999999;\"/>", false},
        {"<a v=\"&nbsp;\"/>", false},
        {"<a v=\"&amp\"/>", false},
        {"<a v=\"<\"/>", false},
        {"<a v=\"x/>", false},
        {"<1a/>", false},
        {"<a/>junk", false},
    };
    for (const Case& c : cases) ExpectAgreement(QString::fromUtf8(c.xml), c.quick);
}

// Long values are passed over several characters at a time: what matters in a
// short value matters at every place of a long one, in either kind of quotes.
TEST(SimpleXmlReader, LongValuesAreReadAsShortOnes) {
    struct Case {
        QString inserted;
        bool quick;
    };
    const Case cases[] = {
        {QStringLiteral("&amp;"), true},
        {QStringLiteral("&#10;"), true},
        {QStringLiteral(">"), true},
        {QStringLiteral("\u00E9\u4E2D"), true},
        {QString(QChar(0xD83D)) + QChar(0xDE00), true},
        {QStringLiteral("<"), false},
        {QStringLiteral("\n"), false},
        {QStringLiteral("\t"), false},
        {QStringLiteral("\x01"), false},
        {QStringLiteral("&"), false},
        {QString(QChar(0xDC00)), false},
        {QString(QChar(0xD800)) + QLatin1Char('x'), false},
        {QString(QChar(0xFFFE)), false},
    };
    const QString plain = QStringLiteral("A plain value of some length, 42 words");
    for (const Case& c : cases) {
        for (int at = 0; at < 20; ++at) {
            const QString value = plain.left(at) + c.inserted + plain.mid(at);
            ExpectAgreement(QStringLiteral("<a v=\"") + value + QStringLiteral("\" w='x'/>"), c.quick);
            ExpectAgreement(QStringLiteral("<a w=\"x\" v='") + value + QStringLiteral("'/>"), c.quick);
        }
    }
    // The other kind of quote inside a value, and a value that never ends.
    ExpectAgreement(QStringLiteral("<a v='") + plain + QStringLiteral("\"") + plain + QStringLiteral("'/>"), true);
    ExpectAgreement(QStringLiteral("<a v=\"") + plain + QStringLiteral("'") + plain + QStringLiteral("\"/>"), true);
    ExpectAgreement(QStringLiteral("<a v=\"") + plain + plain + QStringLiteral("/>"), false);
}

// Whatever text an author typed, as the program writes it into an attribute,
// reads the same both ways.
TEST(SimpleXmlReader, ReadsEveryAttributeTheWriterWrites) {
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        QString text;
        const int length = random.bounded(40);
        for (int i = 0; i < length; ++i) {
            const int pick = random.bounded(4);
            char16_t c = pick == 0   ? char16_t(random.bounded(0x80))
                         : pick == 1 ? char16_t(u"<>&\"'\t\n\r;#"[random.bounded(11)])
                                     : char16_t(random.bounded(0x10000));
            text += QChar(c);
        }
        QString xml;
        QXmlStreamWriter writer(&xml);
        writer.writeStartElement(QStringLiteral("nodule"));
        writer.writeAttribute(QStringLiteral("txtText"), XmlSafeText(text));
        writer.writeEmptyElement(QStringLiteral("aside"));
        writer.writeEndElement();
        ExpectAgreement(xml, true);
    }
}

// A document read from a device in pieces: pieces end inside tags, attribute
// values and characters of several bytes, and the reading does not notice.
TEST(SimpleXmlReader, ReadsADeviceInPieces) {
    QString xml = QStringLiteral("<document>");
    for (int i = 0; xml.size() < 1'500'000; ++i)
        xml += QStringLiteral("<nodule objectID=\"%1\" txtText=\"caf\u00e9 \u20ac \U0001F600 &amp; &#10; %1\">"
                              "<aside objectID=\"%1\"/></nodule>")
                   .arg(i);
    xml += QStringLiteral("</document>\n");
    QBuffer device;
    device.setData(xml.toUtf8());
    device.open(QIODevice::ReadOnly);
    SimpleXmlReader reader(device);
    QStringList read;
    int depth = 0;
    for (SimpleXmlReader::Token token; (token = reader.Next()) != SimpleXmlReader::EndDocument;) {
        if (token == SimpleXmlReader::EndElement) {
            --depth;
            continue;
        }
        QString line = QStringLiteral("%1 %2").arg(++depth).arg(reader.Name());
        for (const QXmlStreamAttribute& a : reader.Attributes())
            line += QStringLiteral(" [%1|%2|%3]").arg(a.name(), a.qualifiedName(), a.value());
        read << line;
    }
    EXPECT_EQ(std::optional<QStringList>(read), FullReading(xml));

    // Bytes that are no UTF-8, and a text cut off inside a character, are left
    // to the full reader.
    for (const QByteArray& bytes : {QByteArray("<a v=\"\xff\"/>"), QByteArray("<a v=\"x\"/>\xe2\x82")}) {
        QBuffer odd;
        odd.setData(bytes);
        odd.open(QIODevice::ReadOnly);
        SimpleXmlReader oddReader(odd);
        EXPECT_THROW(
            {
                while (oddReader.Next() != SimpleXmlReader::EndDocument) {
                }
            },
            SimpleXmlReader::NotSimple);
    }
}

}  // namespace
}  // namespace talvero
