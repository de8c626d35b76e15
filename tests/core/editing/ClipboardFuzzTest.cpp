#include "../TestConversation.h"
#include "core/editing/Clipboard.h"
#include "core/editing/ConsistencyCheck.h"
#include "core/model/TextEncoding.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace talvero;
using talvero::test::TestConversation;

namespace {
struct SilentQuestions : PasteQuestions {
    void ShowMessage(const QString&, MessageIcon) override {}
};
}  // namespace

// Whatever the clipboard holds, a paste either succeeds into a consistent
// document or changes nothing; it never throws.
TEST(ClipboardFuzz, DamagedFragmentsNeverBreakTheDocument) {
    TestConversation source;
    source.New();
    const QString a = source.AddComment(source.Root(), QStringLiteral("A"));
    const QString r = source.AddResponse(a);
    const QString b = source.AddComment(r, QStringLiteral("B"));
    source.AddTip(b, QStringLiteral("tip"));
    source.AddCommentShortcut(source.AddResponse(a), b);
    const QString text = CopyObjectText(source.ops, a);
    ASSERT_TRUE(text.startsWith(QStringLiteral("CVD2")));
    const QString xml = decryptBase64(UnescapeText(text.mid(4)), false);

    QRandomGenerator random(777);
    SilentQuestions questions;
    int pasted = 0, refused = 0;
    for (int round = 0; round < 800; ++round) {
        QString damaged = xml;
        for (int e = 0, edits = 1 + random.bounded(3); e < edits; ++e) {
            const int at = random.bounded(damaged.size());
            if (random.bounded(2)) damaged.remove(at, 1 + random.bounded(10));
            else damaged.insert(at, QStringLiteral("<nodule objectID=\"9\" txtName=\"\" agentID=\"0\" txtText=\"\"/>").left(1 + random.bounded(40)));
        }
        const QString clip = QStringLiteral("CVD2") + EscapeText(encryptBase64(damaged));
        TestConversation target;
        target.New();
        const QString root = target.AddComment(target.Root(), QStringLiteral("T"));
        const QString empty = target.AddResponse(root);
        const int before = target.tree.Count();
        PasteResult result;
        ASSERT_NO_THROW(result = PasteObject(target.ops, clip, empty, questions)) << "round " << round;
        const QStringList problems = CheckConsistency(target.doc, target.tree);
        ASSERT_TRUE(problems.isEmpty()) << "round " << round << ": " << problems.join(QLatin1Char('\n')).toStdString();
        if (result.outcome == PasteOutcome::Pasted) ++pasted;
        else {
            ++refused;
            EXPECT_EQ(target.tree.Count(), before) << "round " << round;
        }
    }
    EXPECT_GT(pasted, 0);
    EXPECT_GT(refused, 0);
}
