// Removing the top of a branch whose comments and responses shortcuts refer to:
// deep loops, shortcuts back to the first comment, wide rescues, and rescues
// that make an object already passed rescuable in turn.

#include "../TestConversation.h"
#include "core/editing/ConsistencyCheck.h"

#include <gtest/gtest.h>

#include <vector>

using namespace talvero;
using talvero::test::TestConversation;

namespace {

int Id(const QString& key) { return TestConversation::Id(key); }

void ExpectConsistent(const TestConversation& t) {
    EXPECT_EQ(CheckConsistency(t.doc, t.tree, ConsistencyOptions{}), QStringList());
}

// Levels below the root comment's first response: each a comment with "Go on"
// to the next level and "Try again" whose shortcut loops back (to the same
// comment, or to the first of the chain).
struct Loop {
    TestConversation t;
    QString begin, first;
    std::vector<QString> comments;

    Loop(int levels, bool backToFirst) {
        t.New();
        begin = t.AddResponse(t.AddComment(t.Root(), QStringLiteral("Welcome")), QStringLiteral("Begin"));
        QString place = begin;
        for (int i = 0; i < levels; ++i) {
            const QString c = t.AddComment(place);
            if (first.isEmpty()) first = c;
            comments.push_back(c);
            place = t.AddResponse(c, QStringLiteral("Go on"));
            t.AddCommentShortcut(t.AddResponse(c, QStringLiteral("Try again")), backToFirst ? first : c);
        }
    }
};

}  // namespace

TEST(RemovalShapes, LoopsInsideTheBranchGoWithIt) {
    for (const bool backToFirst : {false, true}) {
        SCOPED_TRACE(backToFirst ? "back to the first comment" : "back to the same comment");
        Loop loop(6, backToFirst);
        TestConversation& t = loop.t;
        t.ops.RemoveNodeNodule(loop.first);
        EXPECT_EQ(t.doc.nodules.Count(), 1);
        EXPECT_EQ(t.doc.alternatives.Count(), 1);
        EXPECT_EQ(t.doc.noduleShorts.Count(), 0);
        EXPECT_EQ(t.tree.Count(), 3);  // conversation, root comment, "Begin"
        EXPECT_EQ(t.doc.alternatives.Item(Id(loop.begin)).toNodeID, 0);
        ExpectConsistent(t);
    }
}

TEST(RemovalShapes, LoopsOfALowerLevelGoWithAnUpperOne) {
    // Removing a comment halfway down takes the rest of the chain, and the
    // shortcuts that loop back to the first comment from there.
    Loop loop(6, true);
    TestConversation& t = loop.t;
    t.ops.RemoveNodeNodule(loop.comments[3]);
    EXPECT_EQ(t.doc.nodules.Count(), 4);
    EXPECT_EQ(t.doc.noduleShorts.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(t.tree.Contains(loop.comments[i]));
    ExpectConsistent(t);
}

TEST(RemovalShapes, WideRescueMovesEveryBranchToItsShortcut) {
    // T has responses leading to D1..D4; a chain beside it holds a shortcut to
    // each Dj on its level j. Removing T moves every Dj, with what is below it,
    // to its shortcut's place, and nothing else of T stays.
    TestConversation t;
    t.New();
    const QString root = t.AddComment(t.Root());
    const QString top = t.AddComment(t.AddResponse(root));
    std::vector<QString> targets, below, jumps;
    for (int j = 0; j < 4; ++j) {
        targets.push_back(t.AddComment(t.AddResponse(top)));
        below.push_back(t.AddTip(targets.back()));
    }
    QString place = t.AddResponse(root);
    for (int j = 0; j < 4; ++j) {
        const QString c = t.AddComment(place);
        place = t.AddResponse(c);
        jumps.push_back(t.AddResponse(c));
        t.AddCommentShortcut(jumps.back(), targets[j]);
    }
    const int responsesBefore = t.doc.alternatives.Count();

    t.ops.RemoveNodeNodule(top);
    EXPECT_FALSE(t.doc.nodules.Contains(Id(top)));
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(t.tree.ParentKey(targets[j]), jumps[j]);
        EXPECT_EQ(t.tree.ParentKey(below[j]), targets[j]);
        EXPECT_EQ(t.doc.alternatives.Item(Id(jumps[j])).toNodeID, Id(targets[j]));
    }
    EXPECT_EQ(t.doc.noduleShorts.Count(), 0);
    EXPECT_EQ(t.doc.alternatives.Count(), responsesBefore - 4);  // T's four
    ExpectConsistent(t);
}

TEST(RemovalShapes, ARescuedBranchCanCarryOutTheShortcutThatSavesAnObjectPassedBefore) {
    // R -> begin -> C; C answers with a (shortcut back to C) and b (shortcut
    // back to C); under R stand response shortcuts to a and to b. Removing C
    // looks at b before a: b moves under R and takes its shortcut to C along,
    // so C, passed already, now has a shortcut outside and goes there, with a
    // still below it. The response shortcut to a is not used.
    TestConversation t;
    t.New();
    const QString r = t.AddComment(t.Root(), QStringLiteral("R"));
    const QString begin = t.AddResponse(r);
    const QString c = t.AddComment(begin, QStringLiteral("C"));
    const QString a = t.AddResponse(c), b = t.AddResponse(c);
    const QString toCFromA = t.AddCommentShortcut(a, c);
    t.AddCommentShortcut(b, c);
    const QString toA = t.ops.AddNodeAlternativeShort(r, a, 0, QString());
    const QString toB = t.ops.AddNodeAlternativeShort(r, b, 0, QString());

    t.ops.RemoveNodeNodule(c);
    EXPECT_EQ(t.tree.ParentKey(b), r);
    EXPECT_EQ(t.tree.ParentKey(c), b);
    EXPECT_EQ(t.tree.ParentKey(a), c);
    EXPECT_EQ(t.tree.ParentKey(toCFromA), a);
    EXPECT_TRUE(t.tree.Contains(toA));
    EXPECT_FALSE(t.tree.Contains(toB));
    EXPECT_EQ(t.doc.alternatives.Item(Id(begin)).toNodeID, 0);
    EXPECT_EQ(t.tree.ChildKeys(r), (QStringList{begin, toA, b}));
    ExpectConsistent(t);
}
