#include "../TestConversation.h"
#include "core/model/ConversationId.h"
#include "core/file/DocumentFile.h"
#include "core/model/TextEncoding.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace talvero;
using talvero::test::TestConversation;

TEST(Utf8Detector, DecidesAcrossPieceBoundaries) {
    struct Case {
        QByteArray bytes;
        bool utf8;
    };
    const Case cases[] = {
        {QString::fromUtf8("ab\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x99\x82 z").toUtf8(), true},
        {QByteArray("plain ascii only"), false},
        {QByteArray("caf\xE9 \x80"), false},       // Windows-1252
        {QByteArray("\xC3\xA9 then \xE9"), false},  // starts like UTF-8, breaks later
        {QByteArray("ends early \xE2\x82"), false},  // a sequence cut off at the very end
    };
    for (const Case& c : cases)
        for (qsizetype cut = 0; cut <= c.bytes.size(); ++cut) {
            Utf8Detector detector;
            detector.Feed(c.bytes.left(cut));
            detector.Feed(c.bytes.mid(cut));
            EXPECT_EQ(detector.IsUtf8(), c.utf8) << c.bytes.toStdString() << " cut at " << cut;
        }
}

TEST(StreamingRead, LargeDocumentsReadBackWithEveryCharacter) {
    // Bodies of several hundred kilobytes are decoded in pieces; characters of
    // every length land on the piece boundaries somewhere.
    for (bool windows1252 : {true, false}) {
        TestConversation c;
        c.New();
        QString parent = c.AddComment(c.Root(), QStringLiteral("start"));
        const QString sample = windows1252 ? QStringLiteral("café “quoted” – 50 € ") : QStringLiteral("café Ωmega 漢字 🙂 ");
        for (int i = 0; i < 2500; ++i) {
            parent = c.AddComment(parent, QStringLiteral("comment %1").arg(i));
            c.doc.nodules.Item(TestConversation::Id(parent)).txtText = sample.repeated(1 + i % 7) + QString::number(i);
        }
        const QByteArray content = DocumentFileContent(c.doc, false, QStringLiteral("x"));
        ASSERT_GT(content.size(), 600 * 1024);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.cvd"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        TestConversation back;
        ASSERT_EQ(LoadFile(back.ops, path), LoadResult::Loaded);
        ASSERT_EQ(back.doc.nodules.Count(), c.doc.nodules.Count());
        for (const Nodule& n : c.doc.nodules) EXPECT_EQ(back.doc.nodules.Item(n.objectID).txtText, n.txtText);
    }
}

TEST(StreamingSave, WritesExactlyTheWholeDocumentForm) {
    const QString lone = QString(QChar(0xD800));
    const QStringList texts = {
        QStringLiteral("plain"),
        QStringLiteral("café “quoted” – 50 €"),
        QStringLiteral("Ωmega 漢字 🙂"),
        QStringLiteral("Ã©"),                                  // Windows-1252 bytes that read as UTF-8
        QStringLiteral("bell\a and a lone ") + lone + QStringLiteral(" surrogate"),
        QString(QChar(0x81)) + QStringLiteral("undefined byte"),
    };
    QTemporaryDir dir;
    int round = 0;
    for (const QString& special : texts)
        for (bool publish : {false, true})
            for (int size : {3, 3000}) {
                TestConversation c;
                c.New();
                c.doc.ConversationName = QStringLiteral("Talk");
                SetConversationID(QStringLiteral("AbC123"));
                QString parent = c.AddComment(c.Root(), QStringLiteral("start"));
                for (int i = 0; i < size; ++i) {
                    parent = c.AddComment(parent, QStringLiteral("comment %1").arg(i));
                    c.doc.nodules.Item(TestConversation::Id(parent)).txtText = i % 2 ? special : QStringLiteral("x");
                }
                const QString path = dir.filePath(QStringLiteral("doc%1.cvd").arg(++round));
                SaveFileTo(c.doc, publish, path);
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_EQ(f.readAll(), DocumentFileContent(c.doc, publish, QStringLiteral("AbC123")))
                    << special.toStdString() << " publish " << publish << " size " << size;
            }
}
