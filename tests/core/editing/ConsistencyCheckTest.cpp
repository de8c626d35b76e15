/*
 * Tests CheckConsistency by building conversations through TestConversation's editing operations
 * and comparing the returned problem list with what each case expects. Sample builds one
 * conversation with every kind of object and link, and every case starts from a fresh Sample. One
 * test checks that documents built by the operations produce no problems. Another applies a single
 * hand-made corruption per case and looks for a problem whose text contains a given fragment. The
 * remaining tests check how ConsistencyOptions flags change what is reported and that several
 * corruptions are all reported together.
 */
#include "core/editing/ConsistencyCheck.h"

#include "../TestConversation.h"
#include "core/editing/TreeIcons.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace talvero {
namespace {

using test::TestConversation;

// A small conversation with one object of every kind and every kind of link:
//
//   Conversation
//     R (root comment)
//       r1 -> A (tip t) -> B (tip shortcut ts to t) -> shortcut os1 to R
//       r2 -> shortcut os2 to A
//       response shortcut rs to r1
struct Sample : TestConversation {
    // Every identifier starts at zero and is filled in by the constructor. Each is used both to
    // corrupt the document and to find the matching tree node.
    int ann = 0, R = 0, r1 = 0, r2 = 0, A = 0, B = 0, t = 0, ts = 0, os1 = 0, os2 = 0, rs = 0;

    Sample() {
        New();
        ann = doc.Agents.First()->objectID;
        R = Id(AddComment(Root(), QStringLiteral("Root comment")));
        r1 = Id(AddResponse(N(R)));
        r2 = Id(AddResponse(N(R)));
        A = Id(AddComment(L(r1)));
        t = Id(AddTip(N(A)));
        B = Id(AddComment(N(A)));
        ts = Id(ops.AddNodeAsideShort(N(B), S(t), 0, QString()));
        os1 = Id(AddCommentShortcut(N(B), N(R)));
        os2 = Id(AddCommentShortcut(L(r2), N(A)));
        rs = Id(ops.AddNodeAlternativeShort(N(R), L(r1), 0, QString()));
        // Gives A a speaker that the document holds. This keeps the strict charactersExist check
        // in the first test quiet, while the options test can still break it by writing 77.
        doc.nodules.Item(A).agentID = ann;
    }

    // Both accessors return references into the document's own collections. Corruption lambdas
    // therefore change stored objects directly, bypassing ops and leaving the tree untouched.
    Nodule& Comment(int id) { return doc.nodules.Item(id); }
    Alternative& Response(int id) { return doc.alternatives.Item(id); }

    // Runs the check against this fixture's document and tree, using default options unless others
    // are passed in.
    QStringList Check(const ConsistencyOptions& options = {}) const { return CheckConsistency(doc, tree, options); }
};

// Whether one of the reported problems contains the text.
bool Mentions(const QStringList& problems, const QString& text) {
    // Matches by substring, so a case only needs a distinctive fragment of the message. An empty
    // list gives false.
    for (const QString& p : problems)
        if (p.contains(text)) return true;
    return false;
}

TEST(ConsistencyCheck, AcceptsDocumentsBuiltByTheOperations) {
    TestConversation empty;
    empty.New();
    // A conversation with nothing but its root node must already pass.
    EXPECT_EQ(CheckConsistency(empty.doc, empty.tree), QStringList());

    Sample s;
    EXPECT_EQ(s.Check(), QStringList());
    // Both opt-in checks are turned on here, so the builder operations must satisfy them as well.
    ConsistencyOptions strict;
    strict.shortcutIconsFollowTargets = true;
    strict.charactersExist = true;
    EXPECT_EQ(s.Check(strict), QStringList());

    // Removing the root comment leaves a stale RootNodeID, which is allowed.
    s.ops.RemoveNodeNodule(s.N(s.R));
    // Only the conversation node is left, so removing R took its whole subtree with it.
    EXPECT_EQ(s.tree.Count(), 1);
    EXPECT_EQ(s.doc.RootNodeID, s.R);
    EXPECT_EQ(s.Check(strict), QStringList());
}

TEST(ConsistencyCheck, ReportsEachCorruption) {
    struct Corruption {
        const char* name;
        std::function<void(Sample&)> apply;
        // This is a fragment, not the full message, so wording around it may change without
        // breaking the test.
        QString expected;  // text that one reported problem contains
    };
    const std::vector<Corruption> corruptions = {
        // Places and continuations.
        {"comment names the wrong response", [](Sample& s) { s.Comment(s.A).parentID = s.r2; },
         QStringLiteral("which leads elsewhere")},
        {"comment names a missing comment", [](Sample& s) { s.Comment(s.B).parentID = 999; },
         QStringLiteral("Character Comment 999, which does not exist")},
        {"comment has an unknown parentType", [](Sample& s) { s.Comment(s.B).parentType = QChar(u'X'); },
         QStringLiteral("parentType \"X\"")},
        {"response forgets its next comment",
         [](Sample& s) {
             // Clears the identifier and the type together, so the only remaining fault is that
             // A's place no longer matches r1.
             s.Response(s.r1).toNodeID = 0;
             s.Response(s.r1).toNodeType = TypeLetter::None;
         },
         QStringLiteral("which leads elsewhere")},
        {"response leads to a comment placed elsewhere",
         [](Sample& s) {
             // B's own place is under A ("N"), so r2 now points at a comment that claims a
             // different parent.
             s.Response(s.r2).toNodeID = s.B;
             s.Response(s.r2).toNodeType = TypeLetter::Nodule;
         },
         QStringLiteral("whose place is \"N\"")},
        {"comment continues into a missing comment", [](Sample& s) { s.Comment(s.A).toNodeID = 999; },
         QStringLiteral("leads to Character Comment 999, which does not exist")},
        {"second root comment", [](Sample& s) { s.Comment(s.B).parentType = TypeLetter::Conversation; },
         QStringLiteral("2 Character Comments stand directly under the conversation")},
        {"RootNodeID names another comment", [](Sample& s) { s.doc.RootNodeID = s.A; },
         QStringLiteral("RootNodeID is")},
        {"root comment with a parentID", [](Sample& s) { s.Comment(s.R).parentID = s.A; },
         QStringLiteral("stands under the conversation but has parentID")},
        // childType.
        {"responses under childType N", [](Sample& s) { s.Comment(s.R).childType = TypeLetter::Nodule; },
         QStringLiteral("has responses but childType \"N\"")},
        {"continuation without childType", [](Sample& s) { s.Comment(s.A).childType = TypeLetter::None; },
         QStringLiteral("has a continuation")},
        {"childType L without responses", [](Sample& s) { s.Comment(s.B).childType = TypeLetter::Alternative; },
         QStringLiteral("has childType \"L\" but no responses")},
        {"responses and a continuation at once",
         [](Sample& s) {
             // R keeps its responses, so it now has responses and a continuation at the same time.
             s.Comment(s.R).toNodeID = s.A;
             s.Comment(s.R).toNodeType = TypeLetter::Nodule;
         },
         QStringLiteral("has a continuation (toNodeType \"N\"")},
        {"continuation type without identifier",
         [](Sample& s) {
             // The reference is taken before the removal. B itself is not removed, so it still
             // names B afterwards.
             Nodule& c = s.Comment(s.B);
             // Removing os1 through the operations clears B's continuation. Restoring only the
             // type on the next line then leaves a type whose identifier is 0.
             s.ops.RemoveNodeNoduleShort(s.O(s.os1));
             c.toNodeType = TypeLetter::NoduleShort;
         },
         QStringLiteral("toNodeID 0")},
        // The comment's own lists.
        {"response missing from its comment's list", [](Sample& s) { s.Comment(s.R).alternatives.Remove(s.r2); },
         QStringLiteral("is not among the responses of Character Comment")},
        {"comment's list holds a copy instead of the shared response",
         [](Sample& s) {
             // The list is edited in place on R.
             auto& list = s.Comment(s.R).alternatives;
             // The copy carries the same identifier and fields as r1, but it is a separate object.
             // The check therefore has to compare object identity, not just identifiers.
             auto copy = std::make_shared<Alternative>(list.Item(s.r1));
             // Removing before adding avoids a second entry under the same identifier, which would
             // trigger the "listed more than once" report instead.
             list.Remove(s.r1);
             list.Add(copy);
         },
         QStringLiteral("a different object from the one in alternatives")},
        {"comment's list holds a response of another comment",
         [](Sample& s) { s.Comment(s.B).alternatives.Add(s.doc.alternatives.ItemPtr(s.r2)); },
         QStringLiteral("which answers Character Comment")},
        {"response shortcut missing from its comment's list",
         [](Sample& s) { s.Comment(s.R).alternativeShorts.Remove(s.rs); },
         QStringLiteral("is not among the response shortcuts of")},
        {"comment's list holds a response that the document lost", [](Sample& s) { s.doc.alternatives.Remove(s.r2); },
         QStringLiteral("which is not in alternatives")},
        // Tips.
        {"comment forgets its tip",
         [](Sample& s) {
             s.Comment(s.A).asideID = 0;
             s.Comment(s.A).asideType = TypeLetter::None;
         },
         QStringLiteral("whose tip is none 0")},
        {"tip belongs to another comment", [](Sample& s) { s.doc.Asides.Item(s.t).noduleID = s.R; },
         QStringLiteral("which belongs to Character Comment")},
        {"tip identifier without a type", [](Sample& s) { s.Comment(s.A).asideType = TypeLetter::None; },
         QStringLiteral("but no asideType")},
        {"tip shortcut names a tip as its holder's tip",
         [](Sample& s) { s.Comment(s.B).asideType = TypeLetter::Aside; },
         QStringLiteral("whose tip is \"S\"")},
        // Shortcut targets.
        {"tip shortcut without its tip",
         [](Sample& s) { s.doc.AsideShorts.Retarget(s.doc.AsideShorts.Item(s.ts), 999); },
         QStringLiteral("refers to Coaching Tip 999, which does not exist")},
        {"comment shortcut without its comment",
         [](Sample& s) { s.doc.noduleShorts.Retarget(s.doc.noduleShorts.Item(s.os2), 999); },
         QStringLiteral("refers to Character Comment 999, which does not exist")},
        {"response shortcut without its response",
         [](Sample& s) { s.doc.alternativeShorts.Retarget(s.doc.alternativeShorts.Item(s.rs), 999); },
         QStringLiteral("refers to Learner Response 999, which does not exist")},
        {"comment shortcut placed after a response that leads elsewhere",
         [](Sample& s) { s.doc.noduleShorts.Item(s.os1).parentType = TypeLetter::Alternative; },
         QStringLiteral("is led to by Learner Response")},
        // Collections and identifiers.
        {"identifier changed after filing", [](Sample& s) { s.Comment(s.B).objectID = 999; },
         QStringLiteral("is not filed under its own identifier in nodules")},
        {"identifier shared by a Character and a comment", [](Sample& s) { s.doc.Agents.Add(s.A, QStringLiteral("Twin"), 0); },
         QStringLiteral("is held by both")},
        {"object listed twice",
         [](Sample& s) {
             // The same shared object is renamed to 998 and added again. AsideShorts then holds
             // one object under two entries.
             auto shortcut = s.doc.AsideShorts.ItemPtr(s.ts);
             shortcut->objectID = 998;
             s.doc.AsideShorts.Add(shortcut);
         },
         QStringLiteral("is listed more than once in AsideShorts")},
        {"comment cut off from the root comment",
         [](Sample& s) {
             // This is the same change as the "forgets its next comment" case, but here it checks
             // a second message. Once r1 no longer leads to A, the subtree from A is unreachable.
             s.Response(s.r1).toNodeID = 0;
             s.Response(s.r1).toNodeType = TypeLetter::None;
         },
         QStringLiteral("cannot be reached from the root comment")},
        // The tree.
        {"comment node shows another name", [](Sample& s) { s.tree.SetText(s.N(s.A), QStringLiteral("Renamed")); },
         QStringLiteral("shows \"Renamed\" instead of")},
        {"renamed comment whose shortcut keeps the old name",
         [](Sample& s) {
             // Renaming both the comment and its node keeps A itself consistent. Only the shortcut
             // os2 to A still shows the old name.
             s.Comment(s.A).txtName = QStringLiteral("Renamed");
             s.tree.SetText(s.N(s.A), QStringLiteral("Renamed"));
         },
         QStringLiteral("instead of \"Shortcut to...Renamed\"")},
        {"shortcut with the placeholder text", [](Sample& s) { s.tree.SetText(s.T(s.rs), kPlaceholderText); },
         QStringLiteral("shows \"zVxTempName\"")},
        {"endpoint comment with the ordinary icon", [](Sample& s) { s.Comment(s.B).conclusion = true; },
         QStringLiteral("has the icon \"nodule\" instead of \"noduleConclusion\"")},
        {"comment shortcut with a comment icon", [](Sample& s) { s.tree.SetImage(s.O(s.os2), TreeIcon::Nodule); },
         QStringLiteral("which is not a comment shortcut icon")},
        {"tip shortcut with the tip icon", [](Sample& s) { s.tree.SetImage(s.I(s.ts), TreeIcon::Aside); },
         QStringLiteral("instead of \"asideShortCut\"")},
        {"conversation node renamed", [](Sample& s) { s.tree.SetText(s.Root(), QStringLiteral("Talk")); },
         QStringLiteral("The conversation's node shows \"Talk\"")},
        {"node missing", [](Sample& s) { s.tree.Remove(s.I(s.ts)); }, QStringLiteral("has no tree node CI")},
        {"node below the wrong parent", [](Sample& s) { s.tree.SetParent(s.S(s.t), s.N(s.R)); },
         QStringLiteral("'s node hangs below CN")},
        {"extra node", [](Sample& s) { s.tree.Add(s.N(s.A), s.N(999), QStringLiteral("Ghost"), TreeIcon::Nodule); },
         QStringLiteral("CN00000999 (\"Ghost\") stands for no object")},
        {"second top-level node", [](Sample& s) { s.tree.Add(QString(), s.N(998), QStringLiteral("Ghost"), TreeIcon::Nodule); },
         QStringLiteral("stands beside the conversation root")},
        {"response nodes out of order", [](Sample& s) { s.tree.SetParent(s.L(s.r1), s.N(s.R)); },
         QStringLiteral("response nodes are not in the order of its responses")},
    };

    // Each corruption gets its own Sample, so cases cannot leak into one another.
    for (const Corruption& c : corruptions) {
        // Labels any failure with the case name, because all cases share one test body.
        SCOPED_TRACE(c.name);
        Sample s;
        // Asserting a clean start first means any report afterwards comes from this case's single
        // change.
        ASSERT_EQ(s.Check(), QStringList());
        c.apply(s);
        const QStringList problems = s.Check();
        // On failure, prints every reported problem so a reworded message is easy to spot.
        EXPECT_TRUE(Mentions(problems, c.expected)) << "expected \"" << c.expected.toStdString() << "\" among:\n"
                                                    << problems.join(QLatin1Char('\n')).toStdString();
    }
}

// Each case is checked twice, once with default options and once with the case's flag set, and the
// outcome must flip. For example, placeholder text is reported by default and tolerated once
// allowPlaceholderText is set. An unknown Character is tolerated by default and reported once
// charactersExist is set.
TEST(ConsistencyCheck, OptionsDecideWhatIsTolerated) {
    struct Case {
        const char* name;
        std::function<void(Sample&)> apply;
        std::function<void(ConsistencyOptions&)> option;
        // True means the default options report the change and the flag tolerates it. False means
        // the reverse.
        bool reportedByDefault;
    };
    const std::vector<Case> cases = {
        {"placeholder text on a shortcut", [](Sample& s) { s.tree.SetText(s.O(s.os1), kPlaceholderText); },
         [](ConsistencyOptions& o) { o.allowPlaceholderText = true; }, true},
        {"comment shortcut icon that ignores its target's endpoint flag",
         [](Sample& s) { s.tree.SetImage(s.O(s.os1), TreeIcon::NoduleConclusionShortCut); },
         [](ConsistencyOptions& o) { o.shortcutIconsFollowTargets = true; }, false},
        {"comment said by a Character that does not exist", [](Sample& s) { s.Comment(s.A).agentID = 77; },
         [](ConsistencyOptions& o) { o.charactersExist = true; }, false},
        {"tip given by a Character that does not exist", [](Sample& s) { s.doc.Asides.Item(s.t).agentID = 77; },
         [](ConsistencyOptions& o) { o.charactersExist = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sample s;
        // Cases do not start with a clean-check assertion; the two expectations below cover both
        // outcomes.
        c.apply(s);
        ConsistencyOptions options;
        EXPECT_EQ(!s.Check(options).isEmpty(), c.reportedByDefault);
        // The flag is set on the same options object, so the second check differs from the first
        // only by that flag.
        c.option(options);
        EXPECT_EQ(!s.Check(options).isEmpty(), !c.reportedByDefault);
    }
}

// Three unrelated corruptions go into one document: a wrong node text, a tip owned by another
// comment, and a shortcut to a missing comment. Each must still appear, so the check keeps going
// after its first finding.
TEST(ConsistencyCheck, ReportsEveryViolationNotJustTheFirst) {
    Sample s;
    s.tree.SetText(s.N(s.B), QStringLiteral("x"));
    s.doc.Asides.Item(s.t).noduleID = s.R;
    s.doc.noduleShorts.Retarget(s.doc.noduleShorts.Item(s.os2), 999);
    const QStringList problems = s.Check();
    EXPECT_TRUE(Mentions(problems, QStringLiteral("shows \"x\"")));
    EXPECT_TRUE(Mentions(problems, QStringLiteral("which belongs to Character Comment")));
    EXPECT_TRUE(Mentions(problems, QStringLiteral("refers to Character Comment 999")));
}

}  // namespace
}  // namespace talvero
