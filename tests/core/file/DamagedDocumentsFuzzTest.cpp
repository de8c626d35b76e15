#include "../TestConversation.h"
#include "core/editing/ConsistencyCheck.h"
#include "core/file/DocumentFile.h"
#include "core/model/TextEncoding.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace talvero;
using talvero::test::TestConversation;

namespace {
// A document with every kind of object, as XML.
QByteArray SampleXml() {
    TestConversation c;
    c.New();
    const QString a = c.AddComment(c.Root(), QStringLiteral("A"));
    const QString r1 = c.AddResponse(a), r2 = c.AddResponse(a);
    const QString b = c.AddComment(r1, QStringLiteral("B"));
    const QString d = c.AddComment(b, QStringLiteral("D"));
    const QString tip = c.AddTip(a, QStringLiteral("tip"));
    c.AddCommentShortcut(r2, d);
    c.ops.AddNodeAlternativeShort(d, r1, 0, QString());
    c.ops.AddNodeAsideShort(b, tip, 0, QString());
    return DocumentXml(c.doc, false, QStringLiteral("AbC123")).toUtf8();
}
}  // namespace

// Damaged documents either read into a consistent document or give the
// damaged-file error with nothing left behind; nothing else may happen.
TEST(DamagedDocuments, RandomDamageNeverCrashesOrLeavesHalfADocument) {
    const QByteArray good = SampleXml();
    const QByteArray tokens[] = {"<nodule objectID=\"3\" txtName=\"x\" agentID=\"0\" txtText=\"\"/>",
                                 "</nodule>", "\"", "<", ">", "objectID=\"-7\"", "noduleID=\"99\"", "&amp;", "<!ENTITY e \"x\">",
                                 "\xC3", "\xFF", "999999999999", "<alternatives>", "<asideShort asideID=\"2\" objectID=\"50\"/>"};
    QRandomGenerator random(4242);
    int loaded = 0, refused = 0;
    for (int round = 0; round < 1500; ++round) {
        QByteArray xml = good;
        const int edits = 1 + random.bounded(3);
        for (int e = 0; e < edits; ++e) {
            const int at = random.bounded(xml.size());
            switch (random.bounded(3)) {
            case 0: xml.remove(at, 1 + random.bounded(12)); break;
            case 1: xml.insert(at, tokens[random.bounded(int(std::size(tokens)))]); break;
            default: xml[at] = static_cast<char>(random.bounded(256)); break;
            }
        }
        for (bool scrambled : {false, true}) {
            TestConversation c;
            const QByteArray content = scrambled ? WrapDocumentBody(QString::fromUtf8(xml)) : xml;
            try {
                if (LoadFromBytes(c.ops, content, scrambled) == LoadResult::Loaded) {
                    ++loaded;
                    const QStringList problems = CheckConsistency(c.doc, c.tree);
                    ASSERT_TRUE(problems.isEmpty()) << "round " << round << ": " << problems.join(QLatin1Char('\n')).toStdString();
                } else {
                    EXPECT_EQ(c.tree.Count(), 0);
                }
            } catch (const TalveroError& e) {
                ++refused;
                ASSERT_EQ(e.number(), ErrorNumber::DamagedFile) << "round " << round;
                EXPECT_EQ(c.tree.Count(), 0);
                EXPECT_EQ(c.doc.nodules.Count() + c.doc.Agents.Count() + c.doc.noduleShorts.Count(), 0);
            }
        }
    }
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}
