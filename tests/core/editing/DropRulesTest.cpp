/*
 * Tests the drag-and-drop rules of the conversation editor. They cover which dragged key may land
 * on which target (DropVerdict, IsDropAllowed), what PerformDrop does to document and tree, the
 * status and drag-over texts, name shortening, and which nodes may start a drag. Most tests build
 * a Sample holding every kind of node, map names to keys with K, and compare results with fixed
 * tables. Asker supplies the answer callback for drops that ask whether to move, fixing the reply
 * and counting calls. Snapshot and CheckConsistency show that refused drops change nothing and
 * accepted ones leave a consistent document.
 */
#include "core/editing/DropRules.h"

#include "../TestConversation.h"
#include "core/editing/ConsistencyCheck.h"
#include "core/editing/TreeIcons.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace talvero {
namespace {

using test::TestConversation;

// A conversation with every kind of drop target and every kind of dragged node:
//
//   Conversation "Talk"
//     A (root comment)
//       r1 -> B
//               r3 -> F (endpoint, tip shortcut iF to tB)
//               r7 -> oF (comment shortcut to F)
//               r9 (leads nowhere)
//               tB (tip)
//               tR2 (response shortcut to r2)
//       r2 -> C -> D (continuation of C, with tip tD and nothing else)
//       r4 -> E (nothing below)
//       r5 (leads nowhere)
//       r6 -> oC (comment shortcut to C)
struct Sample : TestConversation {
    // Maps the fixture's names (A, r1, tB and so on) to the keys the helpers returned; "root" maps
    // to the conversation node.
    std::map<std::string, QString> keys;

    // Builds the tree drawn above. F is added with the endpoint flag, iF gives F a tip shortcut to
    // B's tip, and tR2 gives B a response shortcut next to its responses r3, r7 and r9.
    Sample() {
        New();
        doc.ConversationName = QStringLiteral("Talk");
        Put("root", Root());
        Put("A", AddComment(Root(), QStringLiteral("A")));
        // Responses go onto A in the listed order, so A's children start r1, r2, r4, r5, r6.
        for (const char* r : {"r1", "r2", "r4", "r5", "r6"}) Put(r, AddResponse(K("A"), QString::fromLatin1(r)));
        Put("B", AddComment(K("r1"), QStringLiteral("B")));
        Put("C", AddComment(K("r2"), QStringLiteral("C")));
        Put("D", AddComment(K("C"), QStringLiteral("D")));
        Put("E", AddComment(K("r4"), QStringLiteral("E")));
        for (const char* r : {"r3", "r7", "r9"}) Put(r, AddResponse(K("B"), QString::fromLatin1(r)));
        Put("F", AddComment(K("r3"), QStringLiteral("F"), true));
        Put("tB", AddTip(K("B"), QStringLiteral("tB")));
        Put("tD", AddTip(K("D"), QStringLiteral("tD")));
        // This runs after tB is stored, since K would otherwise return the literal text "tB"
        // instead of the tip's key.
        Put("iF", ops.AddNodeAsideShort(K("F"), K("tB"), 0, QString()));
        Put("oF", AddCommentShortcut(K("r7"), K("F")));
        Put("oC", AddCommentShortcut(K("r6"), K("C")));
        Put("tR2", ops.AddNodeAlternativeShort(K("B"), K("r2"), 0, QString()));
    }

    void Put(const char* name, const QString& key) { keys[name] = key; }

    // A named node's key; palette keys and other literal keys stand for themselves.
    QString K(const std::string& name) const {
        // Unknown names pass through as keys themselves. So palette keys such as PN, the empty key
        // and made-up keys like CN00000999 can appear in the tables unchanged.
        auto it = keys.find(name);
        return it == keys.end() ? QString::fromStdString(name) : it->second;
    }

    // Looks up comments by fixture name; the DropResultText and DropEffect tests read and change
    // fields through it.
    Nodule& Comment(const std::string& name) { return doc.nodules.Item(Id(K(name))); }
    Alternative& Response(const std::string& name) { return doc.alternatives.Item(Id(K(name))); }

    // Every node key of the conversation, the root included.
    QStringList AllKeys() const {
        // Collects keys in the order tree.Walk visits them. The sweep tests use the result both as
        // the list of dragged nodes and as the list of targets.
        QStringList all;
        tree.Walk([&](const QString& key, int) { all << key; });
        return all;
    }
};

// A letter as text, "-" for none.
QString Letter(QChar c) { return c.isNull() ? QStringLiteral("-") : QString(c); }

// Joins ids with commas: {3, 5} becomes "3,5" and an empty list becomes an empty string, so
// Snapshot lines compare as text.
QString Ids(const std::vector<int>& ids) {
    QStringList parts;
    for (int id : ids) parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

// Everything a drop could change: the tree with its texts and icons, every field
// of every object, the root comment and the default-name counters.
QStringList Snapshot(const TestConversation& t) {
    // Each tree node becomes one line, indented by its depth, holding key, text and icon. A drop
    // that changes any of these, or the shape of the tree, therefore changes the list.
    QStringList out;
    t.tree.Walk([&](const QString& key, int depth) {
        out << QString(depth, QLatin1Char(' ')) + key + QStringLiteral(" | ") + t.tree.Text(key) +
                   QStringLiteral(" | ") + t.tree.Image(key);
    });
    const ConversationDocument& d = t.doc;
    // A refused drop must leave RootNodeID and all four counters as they were.
    out << QStringLiteral("root %1 counters %2 %3 %4 %5")
               .arg(d.RootNodeID)
               .arg(d.noduleIndex)
               .arg(d.alternativeIndex)
               .arg(d.asideIndex)
               .arg(d.characterIndex);
    // One line per comment with every link field. The ids of responses and response shortcuts are
    // listed in order, so a reordering also counts as a change.
    for (const Nodule& c : d.nodules)
        out << QStringLiteral("N%1 %2 parent %3%4 child %5 to %6%7 end %8 int %9 tip %10%11 alts [%12] shorts [%13]")
                   .arg(c.objectID)
                   .arg(c.txtName)
                   .arg(Letter(c.parentType))
                   .arg(c.parentID)
                   .arg(Letter(c.childType))
                   .arg(Letter(c.toNodeType))
                   .arg(c.toNodeID)
                   .arg(c.conclusion)
                   .arg(c.interrupt)
                   .arg(Letter(c.asideType))
                   .arg(c.asideID)
                   .arg(Ids(c.alternatives.Ids()))
                   .arg(Ids(c.alternativeShorts.Ids()));
    for (const Alternative& r : d.alternatives)
        out << QStringLiteral("L%1 %2 parent %3 to %4%5")
                   .arg(r.objectID)
                   .arg(r.txtName)
                   .arg(r.parentID)
                   .arg(Letter(r.toNodeType))
                   .arg(r.toNodeID);
    // Shortcut and tip lines record what each one stands on and refers to, so a moved or rescued
    // shortcut shows up as a changed parent or id.
    for (const NoduleShort& s : d.noduleShorts)
        out << QStringLiteral("O%1 parent %2%3 to %4").arg(s.objectID).arg(Letter(s.parentType)).arg(s.parentID).arg(s.noduleID);
    for (const AlternativeShort& s : d.alternativeShorts)
        out << QStringLiteral("T%1 parent %2 to %3").arg(s.objectID).arg(s.parentID).arg(s.alternativeID);
    for (const aside& a : d.Asides) out << QStringLiteral("S%1 %2 on %3").arg(a.objectID).arg(a.txtName).arg(a.noduleID);
    for (const asideShort& s : d.AsideShorts)
        out << QStringLiteral("I%1 on %2 to %3").arg(s.objectID).arg(s.parentID).arg(s.asideID);
    return out;
}

// Answers the move question with a fixed answer and counts how often it was asked.
struct Asker {
    // Yes by default; tests set the answer through aggregate initialisation, for example
    // Asker{Answer::No}.
    Answer answer = Answer::Yes;
    int calls = 0;
    // The returned function captures this, so the Asker must stay alive until PerformDrop returns.
    // Each question asked raises calls by one.
    std::function<Answer()> Fn() {
        return [this] {
            ++calls;
            return answer;
        };
    }
};

// CheckConsistency returns one text per problem found. An empty list means document and tree
// agree, and the context names the drop when they do not.
void ExpectConsistent(const TestConversation& t, const std::string& context) {
    EXPECT_EQ(CheckConsistency(t.doc, t.tree), QStringList()) << context;
}

std::string Describe(const QString& drag, const QString& target) {
    return drag.toStdString() + " on " + target.toStdString();
}

// The key of the object a shortcut node refers to.
QString Referred(const TestConversation& t, const QString& shortcutKey) {
    const int id = TestConversation::Id(shortcutKey);
    switch (GetObjectTypeFromKey(shortcutKey).unicode()) {
    case u'O': return TestConversation::N(t.doc.noduleShorts.Item(id).noduleID);
    case u'T': return TestConversation::L(t.doc.alternativeShorts.Item(id).alternativeID);
    case u'I': return TestConversation::S(t.doc.AsideShorts.Item(id).asideID);
    default: return QString();
    }
}

// ---------------------------------------------------------------------------
// Verdicts

TEST(DropVerdict, FollowsTheRulesForEveryDraggedTypeAndTarget) {
    // One case per row: the dragged name, the target name, and the drag icon the verdict must
    // return, where NoDrop means refused.
    struct Row {
        const char* drag;
        const char* target;
        QString verdict;
    };
    // F is an endpoint, so dragging F or its shortcut oF yields the conclusion variants of the
    // icons, while E, C and oC yield the ordinary ones. A response dropped below its own branch,
    // such as r1 on B, is shown with the response shortcut icon.
    const std::vector<Row> rows = {
        // New comment: only where the target has no child node at all.
        {"PN", "root", DragIcon::NoDrop},  // the root already has its comment
        {"PN", "E", DragIcon::Nodule},
        {"PN", "r5", DragIcon::Nodule},
        {"PN", "D", DragIcon::NoDrop},  // only a tip below it, still a child node
        {"PN", "B", DragIcon::NoDrop},
        {"PN", "C", DragIcon::NoDrop},
        {"PN", "r1", DragIcon::NoDrop},
        {"PN", "oC", DragIcon::NoDrop},
        // New response: on any comment that does not continue directly.
        {"PL", "B", DragIcon::Alternative},
        {"PL", "E", DragIcon::Alternative},
        {"PL", "D", DragIcon::Alternative},
        {"PL", "F", DragIcon::Alternative},  // an endpoint
        {"PL", "C", DragIcon::NoDrop},
        {"PL", "A", DragIcon::Alternative},
        {"PL", "r5", DragIcon::NoDrop},
        {"PL", "root", DragIcon::NoDrop},
        // New tip: on a comment with neither a tip nor a tip shortcut.
        {"PS", "E", DragIcon::Aside},
        {"PS", "C", DragIcon::Aside},
        {"PS", "B", DragIcon::NoDrop},
        {"PS", "D", DragIcon::NoDrop},
        {"PS", "F", DragIcon::NoDrop},  // has a tip shortcut
        {"PS", "r5", DragIcon::NoDrop},
        {"PS", "root", DragIcon::NoDrop},
        // The palette's conversation item and palette targets.
        {"PC", "E", DragIcon::NoDrop},
        {"PN", "PN", DragIcon::NoDrop},
        {"E", "PL", DragIcon::NoDrop},
        // A comment onto a response: the response must have no child node.
        {"C", "r5", DragIcon::Nodule},
        {"F", "r5", DragIcon::NoduleConclusion},
        {"E", "r9", DragIcon::Nodule},
        {"E", "r4", DragIcon::NoDrop},  // its own response leads to it
        {"E", "r1", DragIcon::NoDrop},
        {"A", "r5", DragIcon::Nodule},  // accepted; the drop makes a shortcut
        // A comment onto a comment: not itself, no responses, no continuation.
        {"C", "E", DragIcon::Nodule},
        {"F", "E", DragIcon::NoduleConclusion},
        {"E", "D", DragIcon::Nodule},  // a tip below the target does not matter
        {"E", "F", DragIcon::Nodule},
        {"E", "E", DragIcon::NoDrop},
        {"E", "B", DragIcon::NoDrop},
        {"E", "C", DragIcon::NoDrop},
        {"D", "C", DragIcon::NoDrop},
        {"E", "root", DragIcon::NoDrop},
        {"E", "oC", DragIcon::NoDrop},
        {"E", "tB", DragIcon::NoDrop},
        {"E", "tR2", DragIcon::NoDrop},
        // A comment shortcut: the target must have no child node at all.
        {"oF", "r5", DragIcon::NoduleConclusionShortCut},
        {"oC", "r5", DragIcon::NoduleShortCut},
        {"oF", "E", DragIcon::NoduleConclusionShortCut},
        {"oC", "E", DragIcon::NoduleShortCut},
        {"oC", "D", DragIcon::NoDrop},
        {"oC", "B", DragIcon::NoDrop},
        {"oC", "r6", DragIcon::NoDrop},  // where it stands now
        {"oC", "root", DragIcon::NoDrop},
        // A response: onto a comment other than its own that does not continue directly.
        {"r3", "E", DragIcon::Alternative},
        {"r3", "A", DragIcon::Alternative},
        {"r3", "D", DragIcon::Alternative},
        {"r3", "B", DragIcon::NoDrop},  // its own comment
        {"r3", "C", DragIcon::NoDrop},
        {"r3", "r5", DragIcon::NoDrop},
        {"r3", "root", DragIcon::NoDrop},
        {"r1", "F", DragIcon::AlternativeShortCut},  // below r1
        {"r1", "B", DragIcon::AlternativeShortCut},
        {"r2", "D", DragIcon::AlternativeShortCut},
        {"r1", "D", DragIcon::Alternative},
        // A response shortcut: onto a comment with responses or with nothing below.
        {"tR2", "A", DragIcon::AlternativeShortCut},
        {"tR2", "E", DragIcon::AlternativeShortCut},
        {"tR2", "D", DragIcon::AlternativeShortCut},
        {"tR2", "B", DragIcon::AlternativeShortCut},
        {"tR2", "C", DragIcon::NoDrop},
        {"tR2", "r5", DragIcon::NoDrop},
        // A tip: onto a comment without a tip or tip shortcut.
        {"tB", "E", DragIcon::Aside},
        {"tB", "C", DragIcon::Aside},
        {"tB", "B", DragIcon::NoDrop},
        {"tB", "D", DragIcon::NoDrop},
        {"tB", "F", DragIcon::NoDrop},
        {"tB", "r5", DragIcon::NoDrop},
        // Nodes that cannot be dragged at all.
        {"iF", "E", DragIcon::NoDrop},
        {"root", "E", DragIcon::NoDrop},
        // Keys that name nothing.
        {"CN00000999", "E", DragIcon::NoDrop},
        {"E", "CN00000999", DragIcon::NoDrop},
        {"", "E", DragIcon::NoDrop},
        {"PN", "", DragIcon::NoDrop},
        {"PN", "CNxx", DragIcon::NoDrop},
    };
    // All rows are checked against one Sample built once.
    Sample s;
    for (const Row& row : rows) {
        const QString drag = s.K(row.drag), target = s.K(row.target);
        // The row names are streamed into the message so a failing row can be found.
        EXPECT_EQ(DropVerdict(s.ops, drag, target), row.verdict) << row.drag << " on " << row.target;
        // IsDropAllowed must agree with the table: true for every verdict except NoDrop.
        EXPECT_EQ(IsDropAllowed(DropVerdict(s.ops, drag, target)), row.verdict != DragIcon::NoDrop);
    }
}

// An empty conversation accepts exactly one new comment on its root. No answer callback is passed
// because placing a new palette comment asks nothing. Afterwards the root comment is set, and a
// second PN is refused.
TEST(DropVerdict, TheConversationRootTakesOnlyOneNewComment) {
    TestConversation t;
    t.New();
    const QString root = TestConversation::Root();
    EXPECT_EQ(DropVerdict(t.ops, QStringLiteral("PN"), root), DragIcon::Nodule);
    EXPECT_EQ(DropVerdict(t.ops, QStringLiteral("PL"), root), DragIcon::NoDrop);
    EXPECT_EQ(DropVerdict(t.ops, QStringLiteral("PS"), root), DragIcon::NoDrop);

    const DropResult result = PerformDrop(t.ops, QStringLiteral("PN"), root, nullptr);
    ASSERT_TRUE(result.performed);
    EXPECT_EQ(t.doc.RootNodeID, TestConversation::Id(result.newKey));
    EXPECT_EQ(t.tree.ParentKey(result.newKey), root);
    EXPECT_EQ(DropVerdict(t.ops, QStringLiteral("PN"), root), DragIcon::NoDrop);
    ExpectConsistent(t, "root comment");
}

// ---------------------------------------------------------------------------
// Every combination of dragged node and target, performed on a fresh document.

TEST(DropSweep, EveryAcceptedDropKeepsTheDocumentConsistentAndEveryRefusedOneChangesNothing) {
    // Every node key of the Sample is tried both as dragged node and as target, and the four
    // palette keys as dragged nodes, each once with Yes and once with No. A fresh Sample per case
    // keeps earlier drops from changing later verdicts.
    const Sample reference;
    QStringList drags = reference.AllKeys();
    // Palette keys are only dragged; targets come from the tree alone.
    drags << QStringLiteral("PC") << QStringLiteral("PN") << QStringLiteral("PL") << QStringLiteral("PS");
    const QStringList targets = reference.AllKeys();
    int accepted = 0;
    for (const QString& drag : drags)
        for (const QString& target : targets)
            for (Answer answer : {Answer::Yes, Answer::No}) {
                Sample s;
                // Labels the case in failure messages, including the answer given.
                const std::string where = Describe(drag, target) + (answer == Answer::Yes ? " (yes)" : " (no)");
                // The verdict is read on the same untouched Sample that the drop then runs on.
                const QString verdict = DropVerdict(s.ops, drag, target);
                const QStringList before = Snapshot(s);
                const int commentShortcuts = s.doc.noduleShorts.Count();
                const int responseShortcuts = s.doc.alternativeShorts.Count();
                // Recorded before the drop, because dropping a shortcut removes its old node and
                // Referred could no longer read it afterwards.
                const QString referred = drag.startsWith(QLatin1Char('C')) ? Referred(s, drag) : QString();
                Asker asker{answer};
                const DropResult result = PerformDrop(s.ops, drag, target, asker.Fn());
                EXPECT_FALSE(result.cancelled) << where;
                // A refused drop must ask nothing, report no status and leave the Snapshot
                // identical.
                if (!IsDropAllowed(verdict)) {
                    EXPECT_FALSE(result.performed) << where;
                    EXPECT_EQ(result.statusText, QString()) << where;
                    EXPECT_EQ(asker.calls, 0) << where;
                    EXPECT_EQ(Snapshot(s), before) << where;
                    continue;
                }
                ++accepted;
                ASSERT_TRUE(result.performed) << where;
                ASSERT_TRUE(s.tree.Contains(result.newKey)) << where;
                // Every accepted drop puts its new node, whether moved or newly made, directly
                // under the target.
                EXPECT_EQ(s.tree.ParentKey(result.newKey), target) << where;
                EXPECT_TRUE(result.statusText.startsWith(QStringLiteral("You "))) << where;
                ExpectConsistent(s, where);

                const QChar dragged = GetObjectTypeFromKey(drag);
                const bool fromPalette = drag.startsWith(QLatin1Char('P'));
                // Only existing comments, responses and tips can be asked about moving; palette
                // items and shortcuts never are.
                const bool asks = !fromPalette && (dragged == TypeLetter::Nodule || dragged == TypeLetter::Alternative ||
                                                   dragged == TypeLetter::Aside);
                // A kind that can ask may still skip the question, for example when the target
                // lies below the dragged node, so the check is at most one call.
                if (!asks) EXPECT_EQ(asker.calls, 0) << where;
                else EXPECT_LE(asker.calls, 1) << where;
                // A Yes moves whenever the question was put; without the question
                // the drop makes a shortcut.
                if (asks && answer == Answer::Yes) EXPECT_EQ(result.newKey == drag, asker.calls == 1) << where;
                // Whatever the answer, a new node that is not the dragged one must be a shortcut
                // referring to it.
                if (asks && result.newKey != drag) EXPECT_EQ(Referred(s, result.newKey), drag) << where;

                // Dragging a shortcut moves it. The old node is gone, the new node refers to the
                // same object, and the shortcut counts stay the same, so it was replaced rather
                // than copied.
                if (!fromPalette && (dragged == TypeLetter::NoduleShort || dragged == TypeLetter::AlternativeShort)) {
                    EXPECT_FALSE(s.tree.Contains(drag)) << where;
                    EXPECT_EQ(Referred(s, result.newKey), referred) << where;
                    EXPECT_EQ(s.doc.noduleShorts.Count(), commentShortcuts) << where;
                    EXPECT_EQ(s.doc.alternativeShorts.Count(), responseShortcuts) << where;
                }
            }
    // Requiring more than 50 accepted drops keeps the sweep from passing trivially by refusing
    // everything.
    EXPECT_GT(accepted, 50);
}

// ---------------------------------------------------------------------------
// Drops below the dragged object become shortcuts, without asking.

TEST(DropLyingBelow, MakesAShortcutWithoutAsking) {
    struct Row {
        const char* drag;
        const char* target;
    };
    // Each target lies inside the dragged node's own branch, so the drop answers with a shortcut
    // instead of moving the node below itself.
    const std::vector<Row> rows = {
        {"A", "r5"}, {"A", "E"}, {"A", "D"}, {"A", "r9"},  // the root comment: everything lies below it
        {"B", "r9"},                                       // a comment on one of its own responses
        {"B", "F"},  {"C", "D"},                           // a comment on a comment further down
        {"r1", "B"}, {"r1", "F"}, {"r2", "D"},              // a response on a comment down its branch
    };
    for (const Row& row : rows) {
        Sample s;
        const QString drag = s.K(row.drag), target = s.K(row.target);
        // Recorded to show that the dragged node stays where it was.
        const QString oldParent = s.tree.ParentKey(drag);
        Asker asker{Answer::Yes};
        const DropResult result = PerformDrop(s.ops, drag, target, asker.Fn());
        const std::string where = Describe(drag, target);
        ASSERT_TRUE(result.performed) << where;
        EXPECT_EQ(asker.calls, 0) << where;
        // A dragged comment must produce a comment shortcut, and a dragged response a response
        // shortcut.
        const QChar shortcutLetter =
            GetObjectTypeFromKey(drag) == TypeLetter::Nodule ? TypeLetter::NoduleShort : TypeLetter::AlternativeShort;
        EXPECT_EQ(GetObjectTypeFromKey(result.newKey), shortcutLetter) << where;
        EXPECT_EQ(Referred(s, result.newKey), drag) << where;
        EXPECT_EQ(s.tree.ParentKey(result.newKey), target) << where;
        EXPECT_EQ(s.tree.ParentKey(drag), oldParent) << where;
        ExpectConsistent(s, where);
    }
}

// Everything lies below the root comment A. So every accepted target must yield a comment shortcut
// without a question, and A must stay the root comment under the conversation node.
TEST(DropLyingBelow, TheRootCommentOnlyEverProducesShortcuts) {
    const Sample reference;
    for (const QString& target : reference.AllKeys()) {
        Sample s;
        const QString a = s.K("A");
        // Targets refused for A are skipped, because the sweep above already checks that refused
        // drops change nothing.
        if (!IsDropAllowed(DropVerdict(s.ops, a, target))) continue;
        Asker asker{Answer::Yes};
        const DropResult result = PerformDrop(s.ops, a, target, asker.Fn());
        ASSERT_TRUE(result.performed) << target.toStdString();
        EXPECT_EQ(asker.calls, 0);
        EXPECT_EQ(GetObjectTypeFromKey(result.newKey), TypeLetter::NoduleShort);
        EXPECT_EQ(s.doc.RootNodeID, TestConversation::Id(a));
        EXPECT_EQ(s.tree.ParentKey(a), TestConversation::Root());
    }
}

// ---------------------------------------------------------------------------
// Drops and their status texts.

TEST(DropResultText, NamesWhatWasDoneAndWhere) {
    // asks tells whether the answer callback must be called once; status is the exact expected
    // text, spacing included.
    struct Row {
        const char* drag;
        const char* target;
        Answer answer;
        bool asks;
        QString status;
    };
    const std::vector<Row> rows = {
        {"PN", "r5", Answer::Yes, false,
         QStringLiteral("You created a New Character Comment under Learner Response r5")},
        {"PN", "E", Answer::Yes, false, QStringLiteral("You created a New Character Comment under Character Comment E")},
        {"PL", "F", Answer::Yes, false,
         QStringLiteral("You created a  New Learner Response under Character Comment F")},
        {"PS", "E", Answer::Yes, false, QStringLiteral("You created a  New Coaching Tip under Character Comment E")},
        {"E", "r5", Answer::Yes, true, QStringLiteral("You moved  Character Comment E under Learner Response r5")},
        {"E", "D", Answer::Yes, true, QStringLiteral("You moved  Character Comment E under Character Comment D")},
        {"r3", "E", Answer::Yes, true, QStringLiteral("You moved  Learner Response r3 under Character Comment E")},
        {"tB", "E", Answer::Yes, true, QStringLiteral("You moved  Coaching Tip tB under Character Comment E")},
        {"oF", "r5", Answer::Yes, false,
         QStringLiteral("You moved  Character Comment Shortcut F under Learner Response r5")},
        {"tR2", "E", Answer::Yes, false,
         QStringLiteral("You moved  Learner Response Shortcut r2 under Character Comment E")},
        {"E", "r5", Answer::No, true,
         QStringLiteral("You created a  Character Comment Shortcut from Character Comment E under Learner Response r5")},
        {"A", "r5", Answer::Yes, false,
         QStringLiteral("You created a  Character Comment Shortcut from Character Comment A under Learner Response r5")},
        {"r3", "E", Answer::No, true,
         QStringLiteral("You created a  Learner Response Shortcut from Learner Response r3 under Character Comment E")},
        {"r1", "F", Answer::Yes, false,
         QStringLiteral("You created a  Learner Response Shortcut from Learner Response r1 under Character Comment F")},
        {"tB", "E", Answer::No, true,
         QStringLiteral("You created a  Coaching Tip Shortcut from Coaching Tip tB under Character Comment E")},
        {"E", "r5", Answer::Cancel, true, QStringLiteral("Drop Canceled.")},
        {"r3", "E", Answer::Cancel, true, QStringLiteral("Drop Canceled.")},
        {"tB", "E", Answer::Cancel, true, QStringLiteral("Drop Canceled.")},
    };
    // performed must be true for every answer but Cancel, and cancelled must be true exactly for
    // Cancel.
    for (const Row& row : rows) {
        Sample s;
        const QString drag = s.K(row.drag), target = s.K(row.target);
        Asker asker{row.answer};
        const DropResult result = PerformDrop(s.ops, drag, target, asker.Fn());
        const std::string where = Describe(drag, target);
        EXPECT_EQ(result.statusText, row.status) << where;
        EXPECT_EQ(asker.calls, row.asks ? 1 : 0) << where;
        EXPECT_EQ(result.performed, row.answer != Answer::Cancel) << where;
        EXPECT_EQ(result.cancelled, row.answer == Answer::Cancel) << where;
    }
}

// On the conversation root, the status names the conversation by its ConversationName.
TEST(DropResultText, OnTheConversationRootNamesTheConversation) {
    TestConversation t;
    t.New();
    t.doc.ConversationName = QStringLiteral("Job interview");
    const DropResult result = PerformDrop(t.ops, QStringLiteral("PN"), TestConversation::Root(), nullptr);
    EXPECT_EQ(result.statusText, QStringLiteral("You created a New Character Comment under Conversation Job interview"));
}

// A response named "Yes please" appears in the status as written, like any other name.
TEST(DropResultText, NewCommentOnAResponseNamedYesPlease) {
    TestConversation t;
    t.New();
    const QString a = t.AddComment(TestConversation::Root());
    const QString yes = t.AddResponse(a, QStringLiteral("Yes please"));
    const DropResult result = PerformDrop(t.ops, QStringLiteral("PN"), yes, nullptr);
    EXPECT_EQ(result.statusText,
              QStringLiteral("You created a New Character Comment under Learner Response Yes please"));
}

// Both names are 50 characters long. DragOverText shows them whole, while the status keeps the
// first 40 of each and appends "...". For example, the comment becomes "A comment whose name runs
// to fifty chara" followed by "...".
TEST(DropResultText, CutsLongNamesToFortyCharactersWhileDragOverShowsThemWhole) {
    const QString longComment = QStringLiteral("A comment whose name runs to fifty characters!!!!!");
    const QString longResponse = QStringLiteral("A response whose name runs to fifty characters!!!!");
    ASSERT_EQ(longComment.size(), 50);
    ASSERT_EQ(longResponse.size(), 50);
    Sample s;
    s.Comment("E").txtName = longComment;
    s.Response("r5").txtName = longResponse;
    const QString e = s.K("E"), r5 = s.K("r5");

    EXPECT_EQ(DragOverText(s.ops, e, r5, true), QStringLiteral("You may Drop Character Comment ") + longComment +
                                                     QStringLiteral(" on Learner Response ") + longResponse);
    Asker asker{Answer::Yes};
    const DropResult result = PerformDrop(s.ops, e, r5, asker.Fn());
    EXPECT_EQ(result.statusText, QStringLiteral("You moved  Character Comment A comment whose name runs to fifty chara..."
                                                " under Learner Response A response whose name runs to fifty char..."));
}

// ShortName keeps names of up to 40 UTF-16 units and otherwise keeps 40 units plus "...". A
// surrogate pair that would straddle the cut is dropped whole: 39 x's plus a pair make 41 units,
// and cutting at 40 would split the pair, so only the 39 x's stay. With 38 x's, a pair and z, the
// cut falls just after the pair, so all 40 units are kept.
TEST(DropShortName, KeepsFortyCharactersAndNeverSplitsACharacter) {
    const QString forty(40, QLatin1Char('x'));
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
    ASSERT_EQ(pair.size(), 2);
    struct Row {
        QString name;
        QString shortName;
    };
    const std::vector<Row> rows = {
        {QString(), QString()},
        {QStringLiteral("Yes please"), QStringLiteral("Yes please")},
        {forty, forty},
        {forty + QLatin1Char('y'), forty + QStringLiteral("...")},
        {forty + forty, forty + QStringLiteral("...")},
        {forty.left(39) + pair, forty.left(39) + QStringLiteral("...")},  // the pair would be cut in two
        {forty.left(38) + pair + QLatin1Char('z'), forty.left(38) + pair + QStringLiteral("...")},
        {forty + pair, forty + QStringLiteral("...")},
    };
    for (const Row& row : rows) EXPECT_EQ(ShortName(row.name), row.shortName) << row.name.toStdString();
}

// ---------------------------------------------------------------------------
// What each drop does to the document.

TEST(DropEffect, MoveOrShortcutAsAnswered) {
    // newLetter is the expected type of the new node: the dragged node's own type after a Yes, and
    // its shortcut type after a No.
    struct Row {
        const char* drag;
        const char* target;
        Answer answer;
        QChar newLetter;  // type of the new node; the dragged one's own letter when it moved
    };
    const std::vector<Row> rows = {
        {"E", "r5", Answer::Yes, TypeLetter::Nodule},       {"E", "r5", Answer::No, TypeLetter::NoduleShort},
        {"E", "D", Answer::Yes, TypeLetter::Nodule},        {"C", "E", Answer::Yes, TypeLetter::Nodule},
        {"F", "r9", Answer::No, TypeLetter::NoduleShort},   {"r3", "E", Answer::Yes, TypeLetter::Alternative},
        {"r3", "E", Answer::No, TypeLetter::AlternativeShort}, {"r1", "D", Answer::Yes, TypeLetter::Alternative},
        {"tB", "E", Answer::Yes, TypeLetter::Aside},        {"tB", "E", Answer::No, TypeLetter::AsideShort},
    };
    // Every row's drag is one that asks, so the callback must be called exactly once.
    for (const Row& row : rows) {
        Sample s;
        const QString drag = s.K(row.drag), target = s.K(row.target);
        const QString oldParent = s.tree.ParentKey(drag);
        const std::string where = Describe(drag, target);
        Asker asker{row.answer};
        const DropResult result = PerformDrop(s.ops, drag, target, asker.Fn());
        ASSERT_TRUE(result.performed) << where;
        EXPECT_EQ(asker.calls, 1) << where;
        EXPECT_EQ(GetObjectTypeFromKey(result.newKey), row.newLetter) << where;
        EXPECT_EQ(s.tree.ParentKey(result.newKey), target) << where;
        // A Yes moves the node itself. A No leaves the node under its old parent and adds a
        // shortcut to it under the target.
        if (row.answer == Answer::Yes) {
            EXPECT_EQ(result.newKey, drag) << where;
        } else {
            EXPECT_EQ(Referred(s, result.newKey), drag) << where;
            EXPECT_EQ(s.tree.ParentKey(drag), oldParent) << where;
        }
        ExpectConsistent(s, where);
    }
}

// Moving E under D empties r4, makes D continue straight to E, and lists E after D's tip tD among
// D's children.
TEST(DropEffect, MovedCommentLeavesItsOldPlaceEmpty) {
    Sample s;
    Asker asker{Answer::Yes};
    ASSERT_TRUE(PerformDrop(s.ops, s.K("E"), s.K("D"), asker.Fn()).performed);
    EXPECT_EQ(s.Response("r4").toNodeID, 0);
    EXPECT_EQ(s.Comment("D").childType, TypeLetter::Nodule);
    EXPECT_EQ(s.Comment("D").toNodeID, TestConversation::Id(s.K("E")));
    EXPECT_EQ(s.Comment("E").parentType, TypeLetter::Nodule);
    EXPECT_EQ(s.tree.ChildKeys(s.K("D")), (QStringList{s.K("tD"), s.K("E")}));
}

// Answering No for the endpoint F yields a shortcut with the conclusion shortcut icon and the text
// "Shortcut to...F".
TEST(DropEffect, ShortcutOfAnEndpointCommentCarriesItsFlags) {
    Sample s;
    Asker asker{Answer::No};
    const DropResult result = PerformDrop(s.ops, s.K("F"), s.K("r5"), asker.Fn());
    ASSERT_TRUE(result.performed);
    EXPECT_EQ(s.tree.Image(result.newKey), TreeIcon::NoduleConclusionShortCut);
    EXPECT_EQ(s.tree.Text(result.newKey), QStringLiteral("Shortcut to...F"));
}

// Adding a response to the endpoint F turns it into an ordinary comment, and the icon of its
// shortcut oF follows. The new response records F as its parent.
TEST(DropEffect, NewResponseOnAnEndpointMakesItOrdinary) {
    Sample s;
    ASSERT_EQ(DropVerdict(s.ops, QStringLiteral("PL"), s.K("F")), DragIcon::Alternative);
    const DropResult result = PerformDrop(s.ops, QStringLiteral("PL"), s.K("F"), nullptr);
    ASSERT_TRUE(result.performed);
    EXPECT_FALSE(s.Comment("F").conclusion);
    EXPECT_EQ(s.tree.Image(s.K("F")), TreeIcon::Nodule);
    EXPECT_EQ(s.tree.Image(s.K("oF")), TreeIcon::NoduleShortCut);
    EXPECT_EQ(s.doc.alternatives.Item(TestConversation::Id(result.newKey)).parentID, TestConversation::Id(s.K("F")));
    ExpectConsistent(s, "PL on F");
}

// Each type numbers its default names separately: the first new comment, response and tip in the
// Sample each end in 1, and their keys carry the matching type letters.
TEST(DropEffect, NewObjectsGetDefaultNames) {
    Sample s;
    const DropResult comment = PerformDrop(s.ops, QStringLiteral("PN"), s.K("r5"), nullptr);
    const DropResult response = PerformDrop(s.ops, QStringLiteral("PL"), s.K("E"), nullptr);
    const DropResult tip = PerformDrop(s.ops, QStringLiteral("PS"), s.K("E"), nullptr);
    EXPECT_EQ(s.tree.Text(comment.newKey), QStringLiteral("New Character Comment 1"));
    EXPECT_EQ(s.tree.Text(response.newKey), QStringLiteral("New Learner Response 1"));
    EXPECT_EQ(s.tree.Text(tip.newKey), QStringLiteral("New Coaching Tip 1"));
    EXPECT_EQ(GetObjectTypeFromKey(comment.newKey), TypeLetter::Nodule);
    EXPECT_EQ(GetObjectTypeFromKey(response.newKey), TypeLetter::Alternative);
    EXPECT_EQ(GetObjectTypeFromKey(tip.newKey), TypeLetter::Aside);
    ExpectConsistent(s, "new objects");
}

// Dropping the comment shortcut oF on r5 replaces it with a new shortcut under r5 that still
// refers to F. The old key and object are gone, the count is unchanged, r7 leads nowhere, and r5
// leads to the new shortcut.
TEST(DropEffect, DroppedCommentShortcutMoves) {
    Sample s;
    const QString oF = s.K("oF"), r5 = s.K("r5");
    const int count = s.doc.noduleShorts.Count();
    const DropResult result = PerformDrop(s.ops, oF, r5, nullptr);
    ASSERT_TRUE(result.performed);
    EXPECT_NE(result.newKey, oF);
    EXPECT_FALSE(s.tree.Contains(oF));
    EXPECT_FALSE(s.doc.noduleShorts.Contains(TestConversation::Id(oF)));
    EXPECT_EQ(s.doc.noduleShorts.Count(), count);
    const NoduleShort& moved = s.doc.noduleShorts.Item(TestConversation::Id(result.newKey));
    EXPECT_EQ(moved.noduleID, TestConversation::Id(s.K("F")));
    EXPECT_EQ(moved.parentType, TypeLetter::Alternative);
    EXPECT_EQ(s.Response("r7").toNodeID, 0);
    EXPECT_EQ(s.Response("r5").toNodeType, TypeLetter::NoduleShort);
    EXPECT_EQ(s.Response("r5").toNodeID, TestConversation::Id(result.newKey));
    EXPECT_EQ(s.tree.Image(result.newKey), TreeIcon::NoduleShortCut);
    EXPECT_EQ(s.tree.Text(result.newKey), QStringLiteral("Shortcut to...F"));
    ExpectConsistent(s, "oF on r5");
}

TEST(DropEffect, DroppedResponseShortcutMoves) {
    // tR2 is dropped on E, B and A in turn; on B it lands back on its own comment. In every case
    // the old node and object are gone, the new shortcut is the target's only response shortcut
    // and its last child, and B keeps childType Alternative through r3, r7 and r9.
    for (const char* targetName : {"E", "B", "A"}) {
        Sample s;
        const QString tR2 = s.K("tR2"), target = s.K(targetName), b = s.K("B");
        const int count = s.doc.alternativeShorts.Count();
        const DropResult result = PerformDrop(s.ops, tR2, target, nullptr);
        ASSERT_TRUE(result.performed) << targetName;
        EXPECT_FALSE(s.tree.Contains(tR2)) << targetName;
        EXPECT_EQ(s.doc.alternativeShorts.Count(), count) << targetName;
        EXPECT_FALSE(s.Comment("B").alternativeShorts.Contains(TestConversation::Id(tR2))) << targetName;
        EXPECT_EQ(Referred(s, result.newKey), s.K("r2")) << targetName;
        EXPECT_EQ(s.Comment(targetName).alternativeShorts.Ids(), std::vector<int>{TestConversation::Id(result.newKey)})
            << targetName;
        EXPECT_EQ(s.tree.ChildKeys(target).last(), result.newKey) << targetName;
        EXPECT_EQ(s.Comment(targetName).childType, TypeLetter::Alternative) << targetName;
        EXPECT_EQ(s.Comment("B").childType, TypeLetter::Alternative) << targetName;  // keeps r3, r7, r9
        ExpectConsistent(s, targetName);
    }
}

TEST(DropEffect, RefusedOrCancelledDropsChangeNothing) {
    struct Row {
        const char* drag;
        const char* target;
        Answer answer;
        bool cancelled;
    };
    // Cancelled rows answer Cancel to the move question. The others are refused by the rules
    // before any question, whatever answer the Asker holds.
    const std::vector<Row> rows = {
        // Cancel on each question.
        {"E", "r5", Answer::Cancel, true},
        {"r3", "E", Answer::Cancel, true},
        {"tB", "E", Answer::Cancel, true},
        // Refused, whatever the caller believed.
        {"PS", "B", Answer::Yes, false},   // a second tip
        {"tB", "D", Answer::Yes, false},   // a second tip
        {"PS", "F", Answer::Yes, false},   // a tip next to a tip shortcut
        {"PN", "D", Answer::Yes, false},   // a new comment where a tip is below
        {"r3", "B", Answer::Yes, false},   // a response onto its own comment
        {"E", "E", Answer::Yes, false},
        {"PN", "PL", Answer::Yes, false},  // onto the palette
        {"PC", "E", Answer::Yes, false},
        {"iF", "E", Answer::Yes, false},
        {"root", "E", Answer::Yes, false},
        {"CN00000999", "E", Answer::Yes, false},
        {"E", "CL00000999", Answer::Yes, false},
    };
    for (const Row& row : rows) {
        Sample s;
        const QString drag = s.K(row.drag), target = s.K(row.target);
        const std::string where = Describe(drag, target);
        const QStringList before = Snapshot(s);
        Asker asker{row.answer};
        const DropResult result = PerformDrop(s.ops, drag, target, asker.Fn());
        EXPECT_FALSE(result.performed) << where;
        EXPECT_EQ(result.cancelled, row.cancelled) << where;
        EXPECT_EQ(result.newKey, QString()) << where;
        // A cancel reports "Drop Canceled.", while a refusal reports nothing.
        EXPECT_EQ(result.statusText, row.cancelled ? QStringLiteral("Drop Canceled.") : QString()) << where;
        EXPECT_EQ(asker.calls, row.cancelled ? 1 : 0) << where;
        EXPECT_EQ(Snapshot(s), before) << where;
    }
}

// E on r5 needs the move question. With no callback the drop is treated as cancelled, and the
// Snapshot stays the same.
TEST(DropEffect, WithoutAnAnswerCallbackAQuestionCountsAsCancel) {
    Sample s;
    const QStringList before = Snapshot(s);
    const DropResult result = PerformDrop(s.ops, s.K("E"), s.K("r5"), nullptr);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(Snapshot(s), before);
}

// ---------------------------------------------------------------------------
// Texts shown while dragging.

TEST(DropDragOverText, DescribesDraggedAndTargetWithWholeNames) {
    // allowed is passed in and chooses between "You may Drop" and "You can NOT Drop". The rest of
    // the text names both sides by type and whole name.
    struct Row {
        const char* drag;
        const char* target;
        bool allowed;
        QString text;
    };
    // Shortcuts are named by the object they refer to, so iF appears as "Coaching Tip Shortcut
    // tB", and the conversation root appears as "Conversation Talk". Any drop onto a palette key
    // gets its own fixed text.
    const std::vector<Row> rows = {
        {"PN", "E", true, QStringLiteral("You may Drop a New Character Comment on Character Comment E")},
        {"PL", "r5", false, QStringLiteral("You can NOT Drop a New Learner Response on Learner Response r5")},
        {"PS", "E", true, QStringLiteral("You may Drop a New Coaching Tip on Character Comment E")},
        {"PN", "root", false, QStringLiteral("You can NOT Drop a New Character Comment on Conversation Talk")},
        {"E", "r5", true, QStringLiteral("You may Drop Character Comment E on Learner Response r5")},
        {"oF", "E", true, QStringLiteral("You may Drop Character Comment Shortcut F on Character Comment E")},
        {"r3", "E", true, QStringLiteral("You may Drop Learner Response r3 on Character Comment E")},
        {"tR2", "C", false, QStringLiteral("You can NOT Drop Learner Response Shortcut r2 on Character Comment C")},
        {"tB", "D", false, QStringLiteral("You can NOT Drop Coaching Tip tB on Character Comment D")},
        {"E", "oC", false, QStringLiteral("You can NOT Drop Character Comment E on Character Comment Shortcut C")},
        {"E", "tR2", false, QStringLiteral("You can NOT Drop Character Comment E on Learner Response Shortcut r2")},
        {"E", "tD", false, QStringLiteral("You can NOT Drop Character Comment E on Coaching Tip tD")},
        {"E", "iF", false, QStringLiteral("You can NOT Drop Character Comment E on Coaching Tip Shortcut tB")},
        {"PN", "PN", false, QStringLiteral("You can NOT Drop objects onto the Palette.")},
        {"E", "PS", false, QStringLiteral("You can NOT Drop objects onto the Palette.")},
    };
    // DragOverText only describes the drop; the rows do not depend on DropVerdict.
    Sample s;
    for (const Row& row : rows)
        EXPECT_EQ(DragOverText(s.ops, s.K(row.drag), s.K(row.target), row.allowed), row.text)
            << row.drag << " on " << row.target;
}

TEST(DropDragStart, OnlyCommentsResponsesTipsAndTheirShortcutsCanBeDragged) {
    struct Row {
        const char* key;
        bool draggable;
    };
    // The new-item palette keys PN, PL and PS can be dragged. The palette conversation item PC,
    // the conversation node, the tip shortcut iF and the empty key cannot.
    const std::vector<Row> rows = {
        {"PC", false}, {"PN", true}, {"PL", true}, {"PS", true}, {"root", false}, {"A", true}, {"E", true},
        {"oF", true},  {"r3", true}, {"tR2", true}, {"tB", true}, {"iF", false}, {"", false},
    };
    Sample s;
    for (const Row& row : rows) EXPECT_EQ(CanStartDrag(s.K(row.key)), row.draggable) << row.key;
    EXPECT_EQ(CannotDragText(), QStringLiteral("You can NOT Drag a Conversation"));
}

// MoveQuestionTextFor derives the type name from the key, so it must give the same text as
// MoveQuestionText with the type spelled out for a comment, a response and a tip.
TEST(DropMoveQuestion, NamesTheTypeBeingMoved) {
    EXPECT_EQ(kMoveQuestionTitle, QStringLiteral("Move Confirmation"));
    EXPECT_EQ(MoveQuestionText(QStringLiteral("Character Comment")),
              QStringLiteral("Do you want to move this Character Comment to a new location? "
                             "(Clicking 'no' will create a shortcut to it.)"));
    Sample s;
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"E", "Character Comment"}, {"r3", "Learner Response"}, {"tB", "Coaching Tip"}};
    for (const auto& [key, type] : rows)
        EXPECT_EQ(MoveQuestionTextFor(s.K(key)), MoveQuestionText(QString::fromLatin1(type))) << key;
}

}  // namespace
}  // namespace talvero
