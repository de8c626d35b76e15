#include "core/file/DocumentFile.h"
#include "core/file/XmlTextWriter.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace talvero
