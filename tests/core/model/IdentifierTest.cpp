#include "../TestConversation.h"
#include "core/model/ConversationId.h"

#include <gtest/gtest.h>

#include <climits>

using namespace talvero;
using talvero::test::TestConversation;

TEST(Identifiers, FirstIsOneAndOnlyTheLargestIsReused) {
    TestConversation c;
    c.ops.BuildConversation();
    EXPECT_EQ(c.doc.NextObjectID(), 1);
    const QString root = c.AddComment(c.Root());
    EXPECT_EQ(TestConversation::Id(root), 1);
    QString last = root;
    for (int i = 2; i <= 5; ++i) last = c.AddResponse(root);
    EXPECT_EQ(TestConversation::Id(last), 5);

    c.ops.RemoveNodeAlternative(TestConversation::L(5));
    EXPECT_EQ(TestConversation::Id(c.AddResponse(root)), 5);
    c.ops.RemoveNodeAlternative(TestConversation::L(3));
    EXPECT_EQ(TestConversation::Id(c.AddResponse(root)), 6);
}

TEST(Identifiers, LargestIsFoundAgainAfterSeveralRemovals) {
    ConversationDocument doc;
    for (int id : {1, 7, 1000, 50}) doc.Agents.Add(id, QStringLiteral("a"), 0);
    doc.Agents.Remove(1000);
    EXPECT_EQ(doc.NextObjectID(), 51);
    doc.Agents.Remove(50);
    doc.Agents.Add(20, QStringLiteral("b"), 0);
    EXPECT_EQ(doc.NextObjectID(), 21);
    doc.Agents.Remove(20);
    doc.Agents.Remove(7);
    EXPECT_EQ(doc.NextObjectID(), 2);
    doc.Agents.Remove(1);
    EXPECT_EQ(doc.NextObjectID(), 1);
}

TEST(Identifiers, TheLargestTakenBackIsNotHandedOutAgain) {
    // A cut of the newest object pasted back with its own identifier, or an undo.
    ConversationDocument doc;
    for (int id : {3, 9}) doc.Agents.Add(id, QStringLiteral("a"), 0);
    doc.Agents.Remove(9);
    doc.Agents.Add(doc.ClaimObjectID(9), QStringLiteral("b"), 0);
    EXPECT_EQ(doc.NextObjectID(), 10);
}

TEST(Identifiers, ClaimIgnoresResponseShortcutsButNewOnesNeverShareTheirs) {
    TestConversation c;
    c.ops.BuildConversation();
    const QString root = c.AddComment(c.Root());
    const QString r = c.AddResponse(root);
    // Read a response shortcut with identifier 7.
    const QString t7 = c.ops.AddNodeAlternativeShort(root, r, 7, QString());
    EXPECT_EQ(t7, TestConversation::T(7));
    EXPECT_EQ(c.doc.ClaimObjectID(7), 7);
    // A second response shortcut asking for 7 gets a new identifier.
    const QString again = c.ops.AddNodeAlternativeShort(root, r, 7, QString());
    EXPECT_NE(TestConversation::Id(again), 7);
    // Two new response shortcuts in a row differ.
    EXPECT_NE(c.ops.AddNodeAlternativeShort(root, r, 0, QString()), c.ops.AddNodeAlternativeShort(root, r, 0, QString()));
    // A comment may hold 7 beside the response shortcut; then claims of 7 move on.
    const QString n7 = c.ops.AddNodeNodule(r, BuildPaletteKey(TypeLetter::Nodule), 7, QString(), false);
    EXPECT_EQ(n7, TestConversation::N(7));
    EXPECT_EQ(c.doc.ClaimObjectID(7), c.doc.NextObjectID());
}

TEST(Identifiers, AddingManyAfterRemovingTheLargestStaysLinear) {
    // A scan per call would make this take minutes.
    ConversationDocument doc;
    for (int id = 1; id <= 200000; ++id) doc.Agents.Add(doc.NextObjectID(), QString(), 0);
    doc.Agents.Remove(200000);
    for (int i = 0; i < 200000; ++i) doc.Asides.Add(doc.NextObjectID(), 0, QString());
    EXPECT_EQ(doc.NextObjectID(), 400000);
}

TEST(Identifiers, WithTheLargestTakenTheLowestFreeIsHandedOut) {
    ConversationDocument doc;
    doc.Agents.Add(2147483647, QString(), 0);
    for (int id = 1; id <= 3; ++id) doc.Agents.Add(doc.NextObjectID(), QString(), 0);
    EXPECT_EQ(doc.NextObjectID(), 4);
    EXPECT_EQ(doc.NextObjectID(), 4);  // asking does not take it
    doc.Agents.Add(4, QString(), 0);
    doc.Agents.Remove(2);
    EXPECT_EQ(doc.NextObjectID(), 2);
    doc.Asides.Add(2, 0, QString());
    EXPECT_EQ(doc.NextObjectID(), 5);
    doc.Asides.Remove(2);
    doc.Agents.Remove(1);
    EXPECT_EQ(doc.NextObjectID(), 1);
    doc.Clear();
    doc.Agents.Add(2147483647, QString(), 0);
    EXPECT_EQ(doc.NextObjectID(), 1);
    // Many claims of taken identifiers stay linear (a scan from 1 per claim
    // would take minutes).
    for (int i = 0; i < 200000; ++i) doc.Asides.Add(doc.ClaimObjectID(2147483647), 0, QString());
    EXPECT_EQ(doc.NextObjectID(), 200001);
}

TEST(Keys, BuildAndTakeApart) {
    EXPECT_EQ(BuildConversationKey(TypeLetter::Nodule, 12), QStringLiteral("CN00000012"));
    EXPECT_EQ(BuildConversationKey(TypeLetter::Conversation, 0), QStringLiteral("CC00000000"));
    EXPECT_EQ(BuildConversationKey(TypeLetter::AsideShort, 305), QStringLiteral("CI00000305"));
    EXPECT_EQ(GetObjectTypeFromKey(QStringLiteral("CN00000012")), TypeLetter::Nodule);
    EXPECT_EQ(GetIDFromKey(QStringLiteral("CN00000012")), 12);
    EXPECT_EQ(GetObjectTypeFromKey(BuildPaletteKey(TypeLetter::Alternative)), TypeLetter::Alternative);
    EXPECT_EQ(BuildPaletteKey(TypeLetter::Alternative), QStringLiteral("PL"));
    EXPECT_THROW(GetIDFromKey(QStringLiteral("PL")), TalveroError);
    // Identifiers beyond eight digits and below zero keep a key of their own.
    for (int id : {123456789, 23456789, -5, 5, 2147483647, -2147483647 - 1}) {
        const QString key = BuildConversationKey(TypeLetter::Nodule, id);
        EXPECT_EQ(GetIDFromKey(key), id) << key.toStdString();
    }
    EXPECT_NE(BuildConversationKey(TypeLetter::Nodule, 123456789), BuildConversationKey(TypeLetter::Nodule, 23456789));
}

TEST(DefaultNames, CountersMoveOnlyForDefaultNames) {
    TestConversation c;
    c.New();
    EXPECT_EQ(c.doc.Agents.Item(1).txtName, QStringLiteral("New Character 1"));
    const QString root = c.AddComment(c.Root());
    EXPECT_EQ(c.doc.nodules.Item(TestConversation::Id(root)).txtName, QStringLiteral("New Character Comment 1"));
    const QString r = c.AddResponse(root);
    const QString named = c.AddComment(r, QStringLiteral("Hello"));
    EXPECT_EQ(c.doc.noduleIndex, 1);
    const QString next = c.AddComment(named);
    EXPECT_EQ(c.doc.nodules.Item(TestConversation::Id(next)).txtName, QStringLiteral("New Character Comment 2"));
    EXPECT_EQ(c.doc.alternatives.Item(TestConversation::Id(r)).txtName, QStringLiteral("New Learner Response 1"));
    const QString tip = c.AddTip(root);
    EXPECT_EQ(c.doc.Asides.Item(TestConversation::Id(tip)).txtName, QStringLiteral("New Coaching Tip 1"));
    for (int i = 2; i <= 4; ++i)
        EXPECT_EQ(c.ops.AddNewAgentToList(QString(), 0, 0).txtName, QStringLiteral("New Character %1").arg(i));
    // Past the old 16-bit limit default names go on counting.
    c.doc.noduleIndex = 32767;
    EXPECT_EQ(c.doc.nodules.Item(TestConversation::Id(c.AddComment(next))).txtName,
              QStringLiteral("New Character Comment 32768"));
}

TEST(ConversationIdentifier, SixCharactersFromLettersAndDigits) {
    const QString first = GeneratedConversationID();
    EXPECT_EQ(ConversationID(), first);
    for (int i = 0; i < 50; ++i) {
        const QString id = GeneratedConversationID();
        ASSERT_EQ(id.size(), 6);
        for (QChar ch : id) EXPECT_TRUE(ch.unicode() < 128 && ch.isLetterOrNumber()) << id.toStdString();
        EXPECT_EQ(ConversationID(), id);
    }
}

TEST(Collections, KeepOrderAndShareResponses) {
    TestConversation c;
    c.ops.BuildConversation();
    const QString root = c.AddComment(c.Root());
    const QString a = c.AddResponse(root), b = c.AddResponse(root), d = c.AddResponse(root);
    c.ops.RemoveNodeAlternative(b);
    const Nodule& n = c.doc.nodules.Item(TestConversation::Id(root));
    EXPECT_EQ(n.alternatives.Ids(), (std::vector<int>{TestConversation::Id(a), TestConversation::Id(d)}));
    EXPECT_EQ(&n.alternatives.Item(TestConversation::Id(a)), &c.doc.alternatives.Item(TestConversation::Id(a)));
    EXPECT_THROW(c.doc.alternatives.Item(TestConversation::Id(b)), TalveroError);
    c.doc.Agents.Add(40, QStringLiteral("x"), 0);
    EXPECT_THROW(c.doc.Agents.Add(40, QStringLiteral("y"), 0), TalveroError);
    EXPECT_EQ(c.doc.Agents.Item(40).txtName, QStringLiteral("x"));
}

TEST(DefaultNames, CountersStopAtTheirLargestValue) {
    ConversationDocument doc;
    doc.noduleIndex = doc.alternativeIndex = doc.asideIndex = doc.characterIndex = INT_MAX - 1;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(doc.NextNoduleName(), QStringLiteral("New Character Comment 2147483647"));
        EXPECT_EQ(doc.NextAlternativeName(), QStringLiteral("New Learner Response 2147483647"));
        EXPECT_EQ(doc.NextAsideName(), QStringLiteral("New Coaching Tip 2147483647"));
        EXPECT_EQ(doc.NextCharacterName(), QStringLiteral("New Character 2147483647"));
    }
}

TEST(Collections, ShortcutsByTargetKeepTheirOrderThroughRemovalsAndReuse) {
    NoduleShortColl shortcuts;
    for (int id = 1; id <= 12; ++id) shortcuts.AddAndCreate(id, 100, TypeLetter::Nodule, id % 3 == 0 ? 8 : 7);
    // Enough removals to squeeze the gaps out of the target's list.
    for (int id : {1, 2, 4, 5, 7}) shortcuts.Remove(id);
    EXPECT_EQ(shortcuts.IdsTargeting(7), (std::vector<int>{8, 10, 11}));
    EXPECT_EQ(shortcuts.IdsTargeting(8), (std::vector<int>{3, 6, 9, 12}));
    // A reused identifier comes last, once.
    shortcuts.AddAndCreate(4, 100, TypeLetter::Nodule, 7);
    EXPECT_EQ(shortcuts.IdsTargeting(7), (std::vector<int>{8, 10, 11, 4}));
    shortcuts.Retarget(shortcuts.Item(8), 8);
    EXPECT_EQ(shortcuts.IdsTargeting(7), (std::vector<int>{10, 11, 4}));
    EXPECT_EQ(shortcuts.IdsTargeting(8), (std::vector<int>{3, 6, 9, 12, 8}));
    for (int id : {10, 11, 4}) shortcuts.Remove(id);
    EXPECT_TRUE(shortcuts.IdsTargeting(7).empty());
}
