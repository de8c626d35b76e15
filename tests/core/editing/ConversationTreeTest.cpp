/*
 * Exercises the tree-editing operations on a conversation document and checks that the document
 * objects and the tree view stay in step. Most tests build a fresh Branches fixture and apply
 * adds, removals, moves, a shortcut refresh or character edits through ops. They then inspect both
 * the objects in doc (comments, responses, tips and their shortcuts) and the tree's keys, parents,
 * texts and icons. The removal tests cover rescue: a removed comment, response or tip that still
 * has a shortcut outside the removed branch takes that shortcut's place instead of vanishing.
 * Refused edits must throw TalveroError and leave every object with its node.
 */
#include "../TestConversation.h"
#include "core/editing/TreeIcons.h"

#include <gtest/gtest.h>

#include <functional>

using namespace talvero;
using talvero::test::TestConversation;

namespace {
// Turns a tree key into the numeric object id used inside the document, so tests can compare
// document references such as toNodeID, parentID and RootNodeID with the keys the helpers return.
int Id(const QString& key) { return TestConversation::Id(key); }

// root comment "A" with responses r1 -> B and r2 -> C.
struct Branches : TestConversation {
    // Tree keys of the five fixture nodes, kept so each test can name them directly.
    QString a, r1, r2, b, c;
    // Builds the branch in a fixed order. The first comment under the conversation root becomes
    // the root comment, and r1 is added before r2, which is why ChildKeys of a is expected to be
    // {r1, r2}.
    Branches() {
        New();
        a = AddComment(Root(), QStringLiteral("A"));
        r1 = AddResponse(a, QStringLiteral("r1"));
        r2 = AddResponse(a, QStringLiteral("r2"));
        b = AddComment(r1, QStringLiteral("B"));
        c = AddComment(r2, QStringLiteral("C"));
    }
    // Returns a reference into doc.nodules, so tests can also change a comment's fields directly,
    // as the Characters tests do with agentID.
    Nodule& Comment(const QString& key) { return doc.nodules.Item(Id(key)); }
    // Same lookup for responses in doc.alternatives.
    Alternative& Response(const QString& key) { return doc.alternatives.Item(Id(key)); }
};
}  // namespace

// The root comment is recorded in RootNodeID and hangs under the conversation node with parentType
// Conversation. Once responses exist it has childType Alternative, and each response records the
// comment it leads to.
TEST(ConversationTreeAdd, FirstCommentBecomesRootComment) {
    Branches t;
    EXPECT_EQ(t.doc.RootNodeID, Id(t.a));
    EXPECT_EQ(t.tree.ParentKey(t.a), TestConversation::Root());
    EXPECT_EQ(t.Comment(t.a).parentType, TypeLetter::Conversation);
    EXPECT_EQ(t.Comment(t.a).childType, TypeLetter::Alternative);
    EXPECT_EQ(t.Response(t.r1).toNodeID, Id(t.b));
    EXPECT_EQ(t.Response(t.r1).toNodeType, TypeLetter::Nodule);
    EXPECT_EQ(t.tree.ChildKeys(t.a), (QStringList{t.r1, t.r2}));
    EXPECT_EQ(t.tree.Text(TestConversation::Root()), QStringLiteral("Conversation"));
}

TEST(ConversationTreeAdd, AttachingBelowAnEndpointMakesItOrdinary) {
    Branches t;
    // The third argument true adds End as an endpoint. The shortcut to it then shows the
    // conclusion shortcut icon and the text "Shortcut to..." followed by the target's name.
    const QString end = t.AddComment(t.b, QStringLiteral("End"), true);
    const QString shortcut = t.AddCommentShortcut(t.c, end);
    EXPECT_EQ(t.tree.Image(end), TreeIcon::NoduleConclusion);
    EXPECT_EQ(t.tree.Image(shortcut), TreeIcon::NoduleConclusionShortCut);
    EXPECT_EQ(t.tree.Text(shortcut), QStringLiteral("Shortcut to...End"));

    // Giving the endpoint a response clears its conclusion flag, and the shortcut's icon follows,
    // dropping its conclusion variant as well.
    t.AddResponse(end);
    EXPECT_FALSE(t.Comment(end).conclusion);
    EXPECT_EQ(t.tree.Image(end), TreeIcon::Nodule);
    EXPECT_EQ(t.tree.Image(shortcut), TreeIcon::NoduleShortCut);
}

TEST(ConversationTreeAdd, ShortcutOfAShortcutNamesTheComment) {
    Branches t;
    const QString first = t.AddCommentShortcut(t.c, t.b);
    const QString r3 = t.AddResponse(t.a);
    // Pointing a new shortcut at an existing shortcut stores the comment that shortcut refers to.
    // So noduleID is expected to be b's id rather than the first shortcut's, and r3 then leads to
    // a NoduleShort.
    const QString second = t.ops.AddNodeNoduleShort(r3, first, 0, QString(), false, false);
    EXPECT_EQ(t.doc.noduleShorts.Item(Id(second)).noduleID, Id(t.b));
    EXPECT_EQ(t.Response(r3).toNodeType, TypeLetter::NoduleShort);
    // Under comment b, with kPlaceholderName as the name and the last flag set, the shortcut shows
    // kPlaceholderText and the interrupt shortcut icon.
    const QString placeholder = t.ops.AddNodeNoduleShort(t.b, t.c, 0, kPlaceholderName, false, true);
    EXPECT_EQ(t.tree.Text(placeholder), kPlaceholderText);
    EXPECT_EQ(t.tree.Image(placeholder), TreeIcon::NoduleInterruptShortCut);
}

// Removing b takes the response below it, a response shortcut on b, the comment after r3, b's tip
// and a tip shortcut under that comment. Of the comments a, b, c and d only a and c remain (2). Of
// the responses r1, r2 and r3 only r1 and r2 remain (2), and r1 is left leading nowhere.
TEST(ConversationTreeRemove, CommentTakesEverythingBelowIt) {
    Branches t;
    const QString r3 = t.AddResponse(t.b);
    // This shortcut refers to r2, which lies outside b, so r2 survives and only the shortcut node
    // goes with b.
    const QString t1 = t.ops.AddNodeAlternativeShort(t.b, t.r2, 0, QString());
    const QString d = t.AddComment(r3);
    const QString tip = t.AddTip(t.b);
    const QString tipShortcut = t.ops.AddNodeAsideShort(d, tip, 0, QString());
    t.ops.RemoveNodeNodule(t.b);
    // The key is streamed into the failure message so a failing case names the node that is still
    // present.
    for (const QString& key : {t.b, r3, t1, d, tip, tipShortcut}) EXPECT_FALSE(t.tree.Contains(key)) << key.toStdString();
    EXPECT_EQ(t.doc.nodules.Count(), 2);
    EXPECT_EQ(t.doc.alternatives.Count(), 2);
    EXPECT_EQ(t.doc.alternativeShorts.Count(), 0);
    EXPECT_EQ(t.doc.Asides.Count(), 0);
    EXPECT_EQ(t.doc.AsideShorts.Count(), 0);
    EXPECT_EQ(t.Response(t.r1).toNodeID, 0);
    EXPECT_EQ(t.Response(t.r1).toNodeType, TypeLetter::None);
}

// b has a shortcut under c, outside the branch being removed, so b is kept and moved into the
// shortcut's place together with the comment below it. c then continues to b, and r1 no longer
// leads anywhere.
TEST(ConversationTreeRemove, CommentWithShortcutElsewhereMovesThere) {
    Branches t;
    const QString below = t.AddComment(t.b, QStringLiteral("below B"));
    const QString shortcut = t.AddCommentShortcut(t.c, t.b);
    t.ops.RemoveNodeNodule(t.b);
    EXPECT_FALSE(t.tree.Contains(shortcut));
    EXPECT_TRUE(t.doc.nodules.Contains(Id(t.b)));
    EXPECT_EQ(t.tree.ParentKey(t.b), t.c);
    EXPECT_EQ(t.tree.ParentKey(below), t.b);
    EXPECT_EQ(t.Comment(t.b).parentType, TypeLetter::Nodule);
    EXPECT_EQ(t.Comment(t.b).parentID, Id(t.c));
    EXPECT_EQ(t.Comment(t.c).toNodeID, Id(t.b));
    EXPECT_EQ(t.Comment(t.c).toNodeType, TypeLetter::Nodule);
    EXPECT_EQ(t.Response(t.r1).toNodeID, 0);
}

// The only shortcut to b sits under loop, which is itself below b, so nothing outside can rescue
// b. b, loop and the shortcut all go, leaving a and c.
TEST(ConversationTreeRemove, CommentWhoseOnlyShortcutIsBelowItGoes) {
    Branches t;
    const QString loop = t.AddComment(t.b);
    t.AddCommentShortcut(loop, t.b);
    t.ops.RemoveNodeNodule(t.b);
    EXPECT_FALSE(t.doc.nodules.Contains(Id(t.b)));
    EXPECT_EQ(t.doc.noduleShorts.Count(), 0);
    EXPECT_EQ(t.doc.nodules.Count(), 2);
}

// r1's shortcut under c lies outside the removal, so r1 moves there, carrying b and the response
// kept below it. r1 is appended as the last of c's responses, while a keeps only r2 and so keeps
// childType Alternative.
TEST(ConversationTreeRemove, ResponseWithShortcutElsewhereMovesThere) {
    Branches t;
    const QString kept = t.AddResponse(t.b);
    const QString shortcut = t.ops.AddNodeAlternativeShort(t.c, t.r1, 0, QString());
    EXPECT_EQ(t.tree.Text(shortcut), QStringLiteral("Shortcut to...r1"));
    t.ops.RemoveNodeAlternative(t.r1);
    EXPECT_FALSE(t.tree.Contains(shortcut));
    EXPECT_EQ(t.tree.ParentKey(t.r1), t.c);
    EXPECT_EQ(t.Response(t.r1).parentID, Id(t.c));
    EXPECT_EQ(t.Comment(t.c).childType, TypeLetter::Alternative);
    EXPECT_EQ(t.Comment(t.c).alternatives.Ids().back(), Id(t.r1));
    EXPECT_EQ(t.Comment(t.a).childType, TypeLetter::Alternative);  // r2 is still there
    EXPECT_EQ(t.Comment(t.a).alternatives.Ids(), std::vector<int>{Id(t.r2)});
    EXPECT_TRUE(t.tree.Contains(kept));
}

TEST(ConversationTreeRemove, ResponseShortcutBesideItsTargetInsideARemovedCommentGoesToo) {
    // The shortcut stands under the comment being removed, so nothing is rescued
    // and nothing is left behind without a node.
    Branches t;
    // A shortcut on a that refers to r1, which is itself below a.
    t.ops.AddNodeAlternativeShort(t.a, t.r1, 0, QString());
    t.ops.RemoveNodeNodule(t.a);
    EXPECT_EQ(t.doc.nodules.Count(), 0);
    EXPECT_EQ(t.doc.alternatives.Count(), 0);
    EXPECT_EQ(t.doc.alternativeShorts.Count(), 0);
    // Only the conversation node is left, and RootNodeID is still expected to hold a's id after
    // the removal.
    EXPECT_EQ(t.tree.Count(), 1);
    EXPECT_EQ(t.doc.RootNodeID, Id(t.a));
}

// Removing a tip shortcut resets the asideID and asideType of the comment it stood on. Removing
// the tip does the same for the comment that held it and empties Asides.
TEST(ConversationTreeRemove, TipsAndTipShortcuts) {
    Branches t;
    const QString tip = t.AddTip(t.b, QStringLiteral("Advice"));
    const QString onC = t.ops.AddNodeAsideShort(t.c, tip, 0, QString());
    EXPECT_EQ(t.tree.Text(onC), QStringLiteral("Shortcut to...Advice"));
    t.ops.RemoveNodeAsideShort(onC);
    EXPECT_EQ(t.Comment(t.c).asideID, 0);
    EXPECT_EQ(t.Comment(t.c).asideType, TypeLetter::None);
    t.ops.RemoveNodeAside(tip);
    EXPECT_EQ(t.Comment(t.b).asideID, 0);
    EXPECT_EQ(t.doc.Asides.Count(), 0);
}

TEST(ConversationTreeRemove, TipWithShortcutsMovesToTheFirstOutsideTheRemoval) {
    Branches t;
    const QString tip = t.AddTip(t.b, QStringLiteral("Advice"));
    const QString belowB = t.AddComment(t.b);
    const QString inside = t.ops.AddNodeAsideShort(belowB, tip, 0, QString());
    const QString outside = t.ops.AddNodeAsideShort(t.c, tip, 0, QString());
    // Removing the tip alone: its first shortcut's comment takes it.
    t.ops.RemoveNodeAside(tip);
    EXPECT_FALSE(t.tree.Contains(inside));
    EXPECT_TRUE(t.tree.Contains(outside));
    // The tip now belongs to belowB, and the shortcut node used for the rescue is gone, while the
    // shortcut on c stays.
    EXPECT_EQ(t.doc.Asides.Item(Id(tip)).noduleID, Id(belowB));
    EXPECT_EQ(t.Comment(belowB).asideType, TypeLetter::Aside);
    EXPECT_EQ(t.Comment(t.b).asideID, 0);
    // Removing the comment that now holds it: the shortcut on C is outside.
    t.ops.RemoveNodeNodule(belowB);
    EXPECT_FALSE(t.tree.Contains(outside));
    EXPECT_EQ(t.doc.Asides.Item(Id(tip)).noduleID, Id(t.c));
    EXPECT_EQ(t.tree.ParentKey(tip), t.c);
    EXPECT_EQ(t.Comment(t.c).asideID, Id(tip));
    // Removing the whole conversation leaves no tip shortcut behind.
    t.ops.RemoveNodeNodule(t.a);
    // A sum of zero shows that tips, tip shortcuts and comments are all gone.
    EXPECT_EQ(t.doc.Asides.Count() + t.doc.AsideShorts.Count() + t.doc.nodules.Count(), 0);
}

// Same outcome as the response-shortcut case above: one tree node, empty collections, and
// RootNodeID still holding a's id.
TEST(ConversationTreeRemove, RootCommentLeavesOnlyTheConversationNode) {
    Branches t;
    t.ops.RemoveNodeNodule(t.a);
    EXPECT_EQ(t.tree.Count(), 1);
    EXPECT_EQ(t.doc.RootNodeID, Id(t.a));
    EXPECT_EQ(t.doc.nodules.Count() + t.doc.alternatives.Count(), 0);
}

// Both an empty key and a response key are refused with TalveroError, and the refused call leaves
// r1 in the document.
TEST(ConversationTreeRemove, KeysOfNoNodeOrTheWrongKindAreRefused) {
    Branches t;
    EXPECT_THROW(t.ops.RemoveNodeNodule(QString()), TalveroError);
    EXPECT_THROW(t.ops.RemoveNodeNodule(t.r1), TalveroError);  // wrong kind
    EXPECT_TRUE(t.doc.alternatives.Contains(Id(t.r1)));
}

// MoveNodeNodule takes the destination first and the moved comment second. Moving b under the new
// r3 empties r1. Moving b again, below the endpoint End, turns End into an ordinary comment that
// continues straight to b, so b's parentType becomes Nodule. The root comment a cannot be moved at
// all.
TEST(ConversationTreeMove, CommentBetweenResponsesAndBelowAnEndpoint) {
    Branches t;
    const QString r3 = t.AddResponse(t.a);
    t.ops.MoveNodeNodule(r3, t.b);
    EXPECT_EQ(t.Response(t.r1).toNodeID, 0);
    EXPECT_EQ(t.Response(t.r1).toNodeType, TypeLetter::None);
    EXPECT_EQ(t.Response(r3).toNodeID, Id(t.b));
    EXPECT_EQ(t.Response(r3).toNodeType, TypeLetter::Nodule);
    EXPECT_EQ(t.tree.ParentKey(t.b), r3);

    const QString end = t.AddComment(t.r1, QStringLiteral("End"), true);
    t.ops.MoveNodeNodule(end, t.b);
    EXPECT_FALSE(t.Comment(end).conclusion);
    EXPECT_EQ(t.Comment(end).childType, TypeLetter::Nodule);
    EXPECT_EQ(t.Comment(end).toNodeID, Id(t.b));
    EXPECT_EQ(t.tree.Image(end), TreeIcon::Nodule);
    EXPECT_EQ(t.Comment(t.b).parentType, TypeLetter::Nodule);
    EXPECT_THROW(t.ops.MoveNodeNodule(t.r2, t.a), TalveroError);  // the root comment stays
}

// MoveNodeAlternative also takes the destination first. Moving r2 under b gives b childType
// Alternative. Moving it back appends it after r1 and resets b's childType to None, since b has no
// responses left. r1 cannot go under b, which lies below r1.
TEST(ConversationTreeMove, ResponseAndTip) {
    Branches t;
    t.ops.MoveNodeAlternative(t.b, t.r2);
    EXPECT_EQ(t.tree.ParentKey(t.r2), t.b);
    EXPECT_EQ(t.Comment(t.b).childType, TypeLetter::Alternative);
    EXPECT_EQ(t.Comment(t.a).alternatives.Ids(), std::vector<int>{Id(t.r1)});
    t.ops.MoveNodeAlternative(t.a, t.r2);
    EXPECT_EQ(t.Comment(t.b).childType, TypeLetter::None);
    EXPECT_EQ(t.tree.ChildKeys(t.a), (QStringList{t.r1, t.r2}));
    EXPECT_THROW(t.ops.MoveNodeAlternative(t.b, t.r1), TalveroError);  // never below itself

    const QString tip = t.AddTip(t.a);
    // Moving the tip from a to c updates both comments and the tip's own noduleID.
    t.ops.MoveNodeAside(t.c, tip);
    EXPECT_EQ(t.Comment(t.a).asideID, 0);
    EXPECT_EQ(t.Comment(t.c).asideID, Id(tip));
    EXPECT_EQ(t.doc.Asides.Item(Id(tip)).noduleID, Id(t.c));
}

// Refreshing replaces the placeholder text with "Shortcut to..." plus the target's name, and marks
// comments with nothing below them as endpoints. b has nothing below it, so it becomes an
// endpoint; c has the shortcut below it and stays ordinary.
TEST(ConversationTreeRefresh, ShortcutTargetsWithNothingBelowBecomeEndpoints) {
    Branches t;
    const QString shortcut = t.ops.AddNodeNoduleShort(t.c, t.b, 0, kPlaceholderName, false, false);
    EXPECT_EQ(t.tree.Text(shortcut), kPlaceholderText);
    t.ops.RefreshShortcutNodes();
    EXPECT_EQ(t.tree.Text(shortcut), QStringLiteral("Shortcut to...B"));
    EXPECT_TRUE(t.Comment(t.b).conclusion);
    EXPECT_EQ(t.tree.Image(t.b), TreeIcon::NoduleConclusion);
    EXPECT_EQ(t.tree.Image(shortcut), TreeIcon::NoduleConclusionShortCut);
    EXPECT_FALSE(t.Comment(t.c).conclusion);  // it has the shortcut below it
}

// RemoveAgent resets agentID to 0 on the comments and the tip that named the removed character.
// References to other characters, here 1 on c, are left untouched.
TEST(Characters, RemovingOneClearsItFromCommentsAndTips) {
    Branches t;
    // With a requested id of 0, AddNewAgentToList picks the id itself; the returned objectID is
    // the one to use.
    const int extra = t.ops.AddNewAgentToList(QString(), 0, 3).objectID;
    t.Comment(t.a).agentID = extra;
    t.Comment(t.b).agentID = extra;
    t.Comment(t.c).agentID = 1;
    const QString tip = t.AddTip(t.c);
    t.doc.Asides.Item(Id(tip)).agentID = extra;
    t.ops.RemoveAgent(extra);
    EXPECT_EQ(t.Comment(t.a).agentID, 0);
    EXPECT_EQ(t.Comment(t.b).agentID, 0);
    EXPECT_EQ(t.Comment(t.c).agentID, 1);
    EXPECT_EQ(t.doc.Asides.Item(Id(tip)).agentID, 0);
    EXPECT_FALSE(t.doc.Agents.Contains(extra));
}

// A free requested id is kept as given (77). When the requested id is already taken, here b's own
// id, the new character is expected to get 78, one above the 77 assigned just before.
TEST(Characters, RequestedIdentifierKeptWhenFree) {
    Branches t;
    EXPECT_EQ(t.ops.AddNewAgentToList(QStringLiteral("Guest"), 77, 2).objectID, 77);
    const int taken = Id(t.b);
    EXPECT_EQ(t.ops.AddNewAgentToList(QStringLiteral("Guest 2"), taken, 2).objectID, 78);
}

TEST(ConversationTreeAdd, AttachmentsThatWouldBreakLinksAreRefusedAndChangeNothing) {
    using Attempt = std::function<void(Branches&)>;
    // Each attempt fails at its last step. r1 already leads to b, and a already has responses, so
    // it cannot also continue. b is first given a continuation x and then refuses responses and
    // response shortcuts. c or b already holds a tip.
    const std::vector<std::pair<const char*, Attempt>> refused = {
        {"response that leads on already", [](Branches& t) { t.AddComment(t.r1); }},
        {"shortcut below a response that leads on", [](Branches& t) { t.AddCommentShortcut(t.r1, t.c); }},
        {"continuation below a comment with responses", [](Branches& t) { t.AddComment(t.a); }},
        {"response below a followed comment", [](Branches& t) { t.AddComment(t.b, QStringLiteral("x")); t.AddResponse(t.b); }},
        {"response shortcut below a followed comment",
         [](Branches& t) { t.AddComment(t.b, QStringLiteral("x")); t.ops.AddNodeAlternativeShort(t.b, t.r1, 0, QString()); }},
        {"second tip", [](Branches& t) { t.AddTip(t.c); t.AddTip(t.c); }},
        {"tip shortcut beside a tip",
         [](Branches& t) { const QString tip = t.AddTip(t.c); t.AddTip(t.b); t.ops.AddNodeAsideShort(t.b, tip, 0, QString()); }},
    };
    // Every attempt runs on its own fresh fixture, so earlier attempts cannot affect later ones.
    for (const auto& [what, attempt] : refused) {
        Branches t;
        int objects = 0, nodes = 0;
        // Everything up to the refused step happens; the refused step changes nothing.
        EXPECT_THROW(
            {
                try {
                    attempt(t);
                } catch (const TalveroError&) {
                    // Counts are taken inside the catch, right after the refusal. The error is
                    // then rethrown so EXPECT_THROW still sees it.
                    objects = t.doc.nodules.Count() + t.doc.alternatives.Count() + t.doc.Asides.Count() +
                              t.doc.noduleShorts.Count() + t.doc.alternativeShorts.Count() + t.doc.AsideShorts.Count();
                    nodes = t.tree.Count();
                    throw;
                }
            },
            TalveroError)
            << what;
        // There is one tree node per object plus the conversation node. For example, the fixture
        // alone holds 3 comments and 2 responses, which is 5 objects and 6 nodes.
        EXPECT_EQ(nodes, objects + 1) << what;  // every object still has its node
    }
}

// Removing T rescues C into the place of its shortcut under X. e also lies below T, and its only
// shortcut sits under c1, which leaves with C, so e takes that shortcut's place. Both shortcuts
// are used up, and rA is left leading nowhere.
TEST(ConversationTreeRemove, BranchesRescuedTogetherKeepWhatTheirShortcutsReferTo) {
    // R -> rA -> T -> (t1 -> e, t2 -> C -> c1 -> shortcut to e);  R -> rX -> X -> shortcut to C.
    TestConversation t;
    t.New();
    const QString r = t.AddComment(t.Root(), QStringLiteral("R"));
    const QString rA = t.AddResponse(r), rX = t.AddResponse(r);
    const QString top = t.AddComment(rA, QStringLiteral("T"));
    const QString x = t.AddComment(rX, QStringLiteral("X"));
    const QString t1 = t.AddResponse(top), t2 = t.AddResponse(top);
    const QString e = t.AddComment(t1, QStringLiteral("e"));
    const QString c = t.AddComment(t2, QStringLiteral("C"));
    const QString c1 = t.AddResponse(c);
    t.AddCommentShortcut(c1, e);
    t.AddCommentShortcut(x, c);

    t.ops.RemoveNodeNodule(top);
    EXPECT_FALSE(t.doc.nodules.Contains(Id(top)));
    // C took the place of its shortcut under X, and e the place of its shortcut under c1.
    EXPECT_EQ(t.tree.ParentKey(c), x);
    EXPECT_EQ(t.tree.ParentKey(e), c1);
    EXPECT_EQ(t.doc.alternatives.Item(Id(c1)).toNodeType, TypeLetter::Nodule);
    EXPECT_EQ(t.doc.noduleShorts.Count(), 0);
    EXPECT_EQ(t.doc.alternatives.Item(Id(rA)).toNodeID, 0);
}
