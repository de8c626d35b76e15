#include "core/file/DocumentFile.h"
#include "core/file/XmlTextWriter.h"
#include "core/model/TextEncoding.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace talvero {
namespace {

// A random value as the document writers pass them: any characters, made safe.
QString RandomValue(QRandomGenerator& random) {
    QString text;
    const int length = random.bounded(30);
    for (int i = 0; i < length; ++i) {
        const int pick = random.bounded(4);
        const char16_t c = pick == 0   ? char16_t(random.bounded(0x80))
                           : pick == 1 ? char16_t(u"<>&\"'\t\n\r;#="[random.bounded(12)])
                                       : char16_t(random.bounded(0x10000));
        text += QChar(c);
    }
    return XmlSafeText(text);
}

// The same random elements, attributes and nesting through both writers.
template <class Start, class Attribute, class End>
void WriteRandomTree(quint32 seed, int elements, Start start, Attribute attribute, End end) {
    QRandomGenerator random(seed);
    const QString names[] = {QStringLiteral("nodule"), QStringLiteral("alternatives"), QStringLiteral("aside")};
    int depth = 0;
    for (int i = 0; i < elements; ++i) {
        start(names[random.bounded(3)]);
        ++depth;
        for (int a = random.bounded(4); a > 0; --a) attribute(QStringLiteral("txt%1").arg(a), RandomValue(random));
        while (depth > 0 && random.bounded(3) == 0) {
            end();
            --depth;
        }
    }
    while (depth-- > 0) end();
}

TEST(XmlTextWriter, WritesWhatTheGeneralXmlWriterWrites) {
    for (quint32 seed = 1; seed <= 8; ++seed) {
        QString expected;
        QXmlStreamWriter reference(&expected);
        reference.setAutoFormatting(false);
        WriteRandomTree(
            seed, 2000, [&](const QString& n) { reference.writeStartElement(n); },
            [&](const QString& n, const QString& v) { reference.writeAttribute(n, v); },
            [&] { reference.writeEndElement(); });

        QString text;
        XmlTextWriter quick(text);
        WriteRandomTree(
            seed, 2000, [&](const QString& n) { quick.StartElement(n); },
            [&](const QString& n, const QString& v) { quick.Attribute(n, v); }, [&] { quick.EndElement(); });
        EXPECT_FALSE(quick.HasError());
        ASSERT_EQ(text, expected) << "seed " << seed;

        // Into a device the same text arrives as UTF-8, in pieces.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        XmlTextWriter device(buffer);
        WriteRandomTree(
            seed, 2000, [&](const QString& n) { device.StartElement(n); },
            [&](const QString& n, const QString& v) { device.Attribute(n, v); }, [&] { device.EndElement(); });
        device.Finish();
        EXPECT_EQ(buffer.data(), expected.toUtf8()) << "seed " << seed;
    }
}

TEST(XmlTextWriter, LeavesOutWhatXmlCannotHold) {
    QString text;
    XmlTextWriter writer(text);
    writer.StartElement(QStringLiteral("a"));
    writer.Attribute(QStringLiteral("v"), QStringLiteral("x") + QChar(0x01) + QStringLiteral("y") + QChar(0xFFFF));
    writer.Attribute(QStringLiteral("n"), -12);
    writer.EndElement();
    EXPECT_TRUE(writer.HasError());
    EXPECT_EQ(text, QStringLiteral("<a v=\"xy\" n=\"-12\"/>"));
}

// A free text written in one pass equals the general path over its escaped,
// safe form, and integers equal their decimal texts.
TEST(XmlTextWriter, FreeTextsAndNumbersMatchTheGeneralPath) {
    auto text = [](std::initializer_list<char16_t> units) { return QString(reinterpret_cast<const QChar*>(units.begin()), qsizetype(units.size())); };
    std::vector<QString> texts = {
        QString(),
        QStringLiteral("plain words only"),
        QStringLiteral("<b>bold</b> & \"quoted\" 'single' = 100% > 99"),
        QStringLiteral("&amp; &lt; &gt; &quot; &apos; &#10; &#x41; &unknown;"),
        QStringLiteral("zVxCRLF zVxCR zVxLF zVxAMP"),
        QStringLiteral("a\r\nb\rc\nd\r\r\n\n\r"),
        QStringLiteral("\r"),
        QStringLiteral("tab\there"),
        text({u'a', 0x01, 0x08, 0x0B, 0x0C, 0x1F, 0x7F, u'z'}),
        text({0xD83D, 0xDE00, u' ', 0xD800, 0xDC00}),    // pairs
        text({0xD800}),                                   // a high surrogate at the end
        text({0xDC00, u'x'}),                             // a low surrogate at the start
        text({0xD800, 0xD800, 0xDC00, 0xDC00, 0xDBFF}),   // pairs among unpaired ones
        text({u'&', 0xD800, u'<', 0xDC00, u'\r', 0xDFFF}),
        text({0xFFFE, 0xFFFF, 0xFFFD, 0xE000, 0x20AC, 0x2019, 0x00E9, 0x0081}),
    };
    // Each character that needs care at every place of a longer plain text,
    // which the writer copies several characters at a time.
    for (const char16_t special : {u'&', u'<', u'>', u'"', u'\'', u'\t', u'\r', u'\n', u'\x01', char16_t(0xD800),
                                   char16_t(0xDC00), char16_t(0xE000), char16_t(0xFFFE), char16_t(0x1F)}) {
        for (int at = 0; at < 20; ++at) {
            QString t = QStringLiteral("Plain text, 100 words; +\u00E9\u4E2D!");
            t[at] = QChar(special);
            texts.push_back(t);
        }
    }
    QRandomGenerator random(7);
    for (int i = 0; i < 300; ++i) {
        QString t;
        for (int n = random.bounded(20); n > 0; --n)
            t += QChar(char16_t(random.bounded(3) == 0 ? random.bounded(0x80) : random.bounded(0x10000)));
        texts.push_back(t);
    }
    for (const QString& t : texts) {
        QString quick, general;
        XmlTextWriter a(quick), b(general);
        a.StartElement(QLatin1String("e"));
        b.StartElement(QStringLiteral("e"));
        a.EscapedTextAttribute(QLatin1String("txtText"), t);
        b.Attribute(QStringLiteral("txtText"), XmlSafeText(EscapeText(t)));
        a.EndElement();
        b.EndElement();
        EXPECT_FALSE(a.HasError());
        EXPECT_EQ(quick, general) << qPrintable(QString::fromLatin1(t.toUtf8().toHex()));
    }
    for (int value : {0, 7, -1, 10, -10, 123456789, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        QString quick, general;
        XmlTextWriter a(quick), b(general);
        a.StartElement(QLatin1String("e"));
        b.StartElement(QStringLiteral("e"));
        a.Attribute(QLatin1String("n"), value);
        b.Attribute(QStringLiteral("n"), QString::number(value));
        a.EndElement();
        b.EndElement();
        EXPECT_EQ(quick, general);
    }
}

}  // namespace
}  // namespace talvero
