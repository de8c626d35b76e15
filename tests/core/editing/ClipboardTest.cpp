#include "../TestConversation.h"
#include "core/editing/Clipboard.h"
#include "core/editing/ConsistencyCheck.h"
#include "core/editing/TreeIcons.h"
#include "core/model/ConversationId.h"
#include "core/file/DocumentFile.h"
#include "core/file/XmlRecording.h"
#include "core/model/TextEncoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

using namespace talvero;
using talvero::test::TestConversation;

namespace {

const QString kRun = QStringLiteral("Run001");
const QString kOtherRun = QStringLiteral("Other7");

int Id(const QString& key) { return GetIDFromKey(key); }
QString Root() { return TestConversation::Root(); }
QString N(int id) { return TestConversation::N(id); }
QString L(int id) { return TestConversation::L(id); }

QString Encode(const QString& marker, const QString& xml) { return marker + EscapeText(encryptBase64(xml)); }

// The same clipboard text as if it had been copied in another run of the program.
QString FromOtherRun(const QString& text) {
    QString xml = DecodeClipboardText(text).xml;
    xml.replace(QStringLiteral("conversationID=\"") + kRun + QLatin1Char('"'),
                QStringLiteral("conversationID=\"") + kOtherRun + QLatin1Char('"'));
    return Encode(kObjectClipboardMarker, xml);
}

// A tree whose Add fails on the given call, to break a paste in the middle.
class FailingTree : public MemoryTree {
public:
    int adds = 0;
    int failAt = 0;  // 0: never
    void Add(const QString& parentKey, const QString& key, const QString& text, const QString& image) override {
        if (++adds == failAt) Fail(ErrorNumber::InvalidArgument, QStringLiteral("injected failure"));
        MemoryTree::Add(parentKey, key, text, image);
    }
};

struct Message {
    QString text;
    MessageIcon icon;
    bool operator==(const Message& o) const { return text == o.text && icon == o.icon; }
};
void PrintTo(const Message& m, std::ostream* os) {
    *os << (m.icon == MessageIcon::Error ? "[error] " : "[info] ") << m.text.toStdString();
}

struct RecordedQuestions : PasteQuestions {
    std::vector<Message> messages;
    void ShowMessage(const QString& text, MessageIcon icon) override { messages.push_back({text, icon}); }
};

const QString kLongName = QStringLiteral("Free & easy comment whose name is rather long");  // 45 characters

// The test conversation (every kind of object, with shortcuts inside and outside
// the subtree of B):
//
//   A "Opening"                 root comment, Character 1, tip TA "Be kind"
//     R1 "Friendly" -> B "Bee"  Character 1
//         RB1 "Yes" -> D "Dee" -> DSO (shortcut to E); D's tip DTS (shortcut to TE)
//         RB2 "No"  -> E "Eee"; E's tip TE "Tip E"
//         RB3 "Maybe" -> OSO (shortcut to C, outside)
//         RSI (response shortcut to RB1), RSO (to R2, outside); B's tip BTS (shortcut to TA, outside)
//     R2 "Curt" -> C "Closing", tip TC "Listen"
//     R3 "Silent" leads nowhere
//     R4 "Open" -> F (long name)
//     R5 "Back" -> OS (shortcut to F, which makes F an endpoint)
//     RS (response shortcut to R2)
template <class Tree>
struct World {
    ConversationDocument doc;
    Tree tree;
    ConversationTree ops{doc, tree};
    QString a, r1, r2, r3, r4, r5, rs, ta, b, rb1, rb2, rb3, rsi, rso, bts, d, e, te, dso, dts, oso, c, tc, f, os;

    World() {
        SetConversationID(kRun);
        ops.AddNewAgentToList(QStringLiteral("Nurse"), 0, 3);
        ops.BuildConversation();
        doc.ConversationName = QStringLiteral("Ward round");
        a = Comment(Root(), QStringLiteral("Opening"), QStringLiteral("Good morning."), 1);
        r1 = Response(a, QStringLiteral("Friendly"));
        r2 = Response(a, QStringLiteral("Curt"));
        r3 = Response(a, QStringLiteral("Silent"));
        r4 = Response(a, QStringLiteral("Open"));
        r5 = Response(a, QStringLiteral("Back"));
        rs = ops.AddNodeAlternativeShort(a, r2, 0, QString());
        ta = Tip(a, QStringLiteral("Be kind"), QStringLiteral("Say \"hi\"\r\nthen wait"), 1);

        b = Comment(r1, QStringLiteral("Bee"), QStringLiteral("Zoë says 漢字 🙂 & <more>"), 1);
        rb1 = Response(b, QStringLiteral("Yes"));
        rb2 = Response(b, QStringLiteral("No"));
        rb3 = Response(b, QStringLiteral("Maybe"));
        rsi = ops.AddNodeAlternativeShort(b, rb1, 0, QString());
        d = Comment(rb1, QStringLiteral("Dee"), QStringLiteral("D text"), 0);
        e = Comment(rb2, QStringLiteral("Eee"), QStringLiteral("E text"), 1);
        te = Tip(e, QStringLiteral("Tip E"), QStringLiteral("E advice"), 1);
        dso = ops.AddNodeNoduleShort(d, e, 0, QString(), false, false);
        dts = ops.AddNodeAsideShort(d, te, 0, QString());
        c = Comment(r2, QStringLiteral("Closing"), QStringLiteral("Goodbye."), 1);
        tc = Tip(c, QStringLiteral("Listen"), QString(), 0);
        oso = ops.AddNodeNoduleShort(rb3, c, 0, QString(), false, false);
        rso = ops.AddNodeAlternativeShort(b, r2, 0, QString());
        bts = ops.AddNodeAsideShort(b, ta, 0, QString());
        f = Comment(r4, kLongName, QStringLiteral("F text"), 0);
        os = ops.AddNodeNoduleShort(r5, f, 0, QString(), false, false);
        ops.RefreshShortcutNodes();
    }

    QString Comment(const QString& parent, const QString& name, const QString& text, int agent) {
        const QString key = ops.AddNodeNodule(parent, BuildPaletteKey(TypeLetter::Nodule), 0, name, false);
        doc.nodules.Item(Id(key)).txtText = text;
        doc.nodules.Item(Id(key)).agentID = agent;
        return key;
    }
    QString Response(const QString& comment, const QString& name) {
        const QString key = ops.AddNodeAlternative(comment, BuildPaletteKey(TypeLetter::Alternative), 0, name);
        doc.alternatives.Item(Id(key)).txtText = name + QStringLiteral(" text");
        return key;
    }
    QString Tip(const QString& comment, const QString& name, const QString& text, int agent) {
        const QString key = ops.AddNodeAside(comment, BuildPaletteKey(TypeLetter::Aside), 0, name);
        doc.Asides.Item(Id(key)).txtText = text;
        doc.Asides.Item(Id(key)).agentID = agent;
        return key;
    }

    Nodule& NoduleOf(const QString& key) { return doc.nodules.Item(Id(key)); }
    Alternative& ResponseOf(const QString& key) { return doc.alternatives.Item(Id(key)); }
};
using Sample = World<MemoryTree>;

// A document that opened another file: a conversation "Second" whose Characters
// hold the identifiers the sample uses, so nothing pasted keeps its identifier.
struct SecondDocument : TestConversation {
    SecondDocument() {
        New();
        doc.ConversationName = QStringLiteral("Second");
        for (int i = 0; i < 40; ++i) ops.AddNewAgentToList(QString(), 0, 0);
    }
};

// Everything a paste could change: the document as written out, identifiers,
// counters, collection sizes and every node with its icon and text.
QString Dump(ConversationTree& ops) {
    ConversationDocument& doc = ops.Document();
    const KeyedTree& tree = ops.Tree();
    QString out = DocumentXml(doc, false, QStringLiteral("X"));
    out += QStringLiteral("\nroot=%1 counts=%2,%3,%4,%5,%6,%7,%8 next=%9\n")
               .arg(doc.RootNodeID)
               .arg(doc.Agents.Count())
               .arg(doc.nodules.Count())
               .arg(doc.alternatives.Count())
               .arg(doc.noduleShorts.Count())
               .arg(doc.alternativeShorts.Count())
               .arg(doc.Asides.Count())
               .arg(doc.AsideShorts.Count())
               .arg(doc.NextObjectID());
    std::vector<std::pair<QString, int>> stack;
    const QStringList top = tree.ChildKeys(QString());
    for (auto it = top.rbegin(); it != top.rend(); ++it) stack.push_back({*it, 0});
    while (!stack.empty()) {
        const auto [key, depth] = stack.back();
        stack.pop_back();
        out += QString(depth * 2, QLatin1Char(' ')) + key + QLatin1Char(' ') + tree.Image(key) + QLatin1Char(' ') +
               tree.Text(key) + QLatin1Char('\n');
        const QStringList children = tree.ChildKeys(key);
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, depth + 1});
    }
    return out;
}

void ExpectConsistent(const ConversationTree& ops) {
    EXPECT_EQ(CheckConsistency(ops.Document(), ops.Tree()), QStringList());
}

std::set<int> SharedIds(const ConversationDocument& doc) {
    std::set<int> ids;
    for (const Agent& x : doc.Agents) ids.insert(x.objectID);
    for (const Nodule& x : doc.nodules) ids.insert(x.objectID);
    for (const Alternative& x : doc.alternatives) ids.insert(x.objectID);
    for (const NoduleShort& x : doc.noduleShorts) ids.insert(x.objectID);
    for (const aside& x : doc.Asides) ids.insert(x.objectID);
    for (const asideShort& x : doc.AsideShorts) ids.insert(x.objectID);
    return ids;
}

// The pasted copy of B's subtree, found through its links.
struct PastedBee {
    Nodule *b, *d, *e;
    Alternative *rb1, *rb2, *rb3;
    aside* te;
    PastedBee(ConversationDocument& doc, const QString& key) {
        b = &doc.nodules.Item(Id(key));
        const std::vector<int> responses = b->alternatives.Ids();
        EXPECT_EQ(responses.size(), 3u);
        rb1 = &doc.alternatives.Item(responses.at(0));
        rb2 = &doc.alternatives.Item(responses.at(1));
        rb3 = &doc.alternatives.Item(responses.at(2));
        d = &doc.nodules.Item(rb1->toNodeID);
        e = &doc.nodules.Item(rb2->toNodeID);
        te = &doc.Asides.Item(e->asideID);
    }
};

}  // namespace

// ---- Copy, cut and the texts they produce ----------------------------------

TEST(ClipboardCopy, FragmentHoldsTheSelectedObjectBelowAConversationElement) {
    Sample s;
    const QString text = CopyObjectText(s.ops, s.ta);
    ASSERT_TRUE(text.startsWith(QStringLiteral("CVD2")));
    for (QChar ch : text.mid(4)) ASSERT_GE(DecodeBase64Digit(QString(ch)), 0) << "not an alphabet character";
    const QString root = QStringLiteral("<conversation conversationID=\"Run001\" documentToken=\"%1\">").arg(s.doc.DocumentToken);
    EXPECT_EQ(DecodeClipboardText(text).xml,
              root + QStringLiteral("<aside agentID=\"1\" objectID=\"%1\" "
                                    "txtText=\"Say &amp;quot;hi&amp;quot;zVxCRLFthen wait\" txtName=\"Be kind\"/></conversation>")
                         .arg(Id(s.ta)));

    // Shortcuts travel as their own elements; the root gives its root comment.
    EXPECT_EQ(DecodeClipboardText(CopyObjectText(s.ops, s.rs)).xml,
              root + QStringLiteral("<alternativeShort alternativeID=\"%1\" objectID=\"%2\"/></conversation>")
                         .arg(Id(s.r2))
                         .arg(Id(s.rs)));
    EXPECT_EQ(CopyObjectText(s.ops, Root()), CopyObjectText(s.ops, s.a));
    EXPECT_EQ(DecodeClipboardText(CopyObjectText(s.ops, Root())).element, QStringLiteral("nodule"));
}

TEST(ClipboardCopy, NothingToCopyGivesEmptyText) {
    TestConversation t;
    t.New();
    EXPECT_EQ(CopyObjectText(t.ops, Root()), QString());  // no root comment yet
    EXPECT_EQ(CopyObjectText(t.ops, QString()), QString());
    EXPECT_EQ(CopyObjectText(t.ops, N(99)), QString());
    const QString a = t.AddComment(Root());
    t.ops.RemoveNodeNodule(a);  // RootNodeID keeps naming the removed comment
    EXPECT_EQ(CopyObjectText(t.ops, Root()), QString());
}

// A copy recorded for a Cut gives, once made into text, exactly the text
// CopyObjectText gives: for every kind of object and for texts of every kind.
TEST(ClipboardCopy, ARecordedCopyGivesTheSameText) {
    auto units = [](std::initializer_list<char16_t> u) { return QString(reinterpret_cast<const QChar*>(u.begin()), qsizetype(u.size())); };
    const QString texts[] = {
        QString(),
        QStringLiteral("<b>bold</b> & \"quoted\" 'single'"),
        QStringLiteral("&amp; &lt; &#10; &unknown; zVxLF zVxCRLF zVxCR zVxAMP"),
        QStringLiteral("two\r\nlines\rand\nmore\ttabbed"),
        units({u'a', 0x01, 0x0B, 0x1F, 0x7F, u'z'}),
        units({0xD83D, 0xDE00, u' ', 0xD800, u'x', 0xDC00, 0xFFFE, 0xFFFF}),
        QString(100000, QChar(0x6F22)) + QStringLiteral("&<>"),
    };
    const QString Sample::*keys[] = {&Sample::a, &Sample::b, &Sample::r1, &Sample::rs,  &Sample::ta, &Sample::dso,
                                     &Sample::dts, &Sample::rsi, &Sample::c, &Sample::tc, &Sample::f};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        Sample s;
        for (Nodule& c : s.doc.nodules) c.txtText = c.txtName = text;
        for (Alternative& r : s.doc.alternatives) r.txtText = text;
        for (aside& t : s.doc.Asides) t.txtText = text;
        s.doc.DocumentToken = text.left(10);
        for (const QString Sample::*key : keys) {
            const std::unique_ptr<XmlRecording> copy = RecordObjectCopy(s.ops, s.*key);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(ObjectCopyText(*copy), CopyObjectText(s.ops, s.*key)) << (s.*key).toStdString();
        }
        EXPECT_EQ(ObjectCopyText(*RecordObjectCopy(s.ops, Root())), CopyObjectText(s.ops, Root()));
    }
    Sample s;
    for (const QString& key : {QString(), N(9999)}) EXPECT_EQ(RecordObjectCopy(s.ops, key), nullptr);
}

// The recorded copy holds the texts as they were: edits and the removal of the
// branch after the recording change nothing in the text made from it later.
TEST(ClipboardCopy, ARecordedCopyIsUnaffectedByLaterEdits) {
    Sample s;
    const QString before = CopyObjectText(s.ops, s.b);
    const std::unique_ptr<XmlRecording> copy = RecordObjectCopy(s.ops, s.b);
    for (Nodule& c : s.doc.nodules) {
        c.txtText.append(QStringLiteral(" changed"));
        c.txtName[0] = QLatin1Char('X');
    }
    for (Alternative& r : s.doc.alternatives) r.txtText = QString();
    s.doc.DocumentToken = QStringLiteral("Another");
    ASSERT_TRUE(RemoveObject(s.ops, s.b));
    EXPECT_EQ(ObjectCopyText(*copy), before);
}

TEST(ClipboardCopy, CharacterElement) {
    const Agent agent{7, QStringLiteral("Dr. A & B\r\nsecond line"), 4};
    const QString text = CopyCharacterText(agent);
    ASSERT_TRUE(text.startsWith(QStringLiteral("CVD1")));
    const ClipboardContent content = DecodeClipboardText(text);
    EXPECT_EQ(content.kind, ClipboardContentKind::Character);
    EXPECT_EQ(content.xml, QStringLiteral("<agent objectID=\"7\" txtName=\"Dr. A &amp;amp; BzVxCRLFsecond line\" characterID=\"4\"/>"));
    EXPECT_EQ(content.name, agent.txtName);
    EXPECT_EQ(content.objectID, 7);
    EXPECT_EQ(content.characterID, 4);
}

TEST(ClipboardCut, RemovesByTypeButNeverTheRoot) {
    struct Row {
        const char* what;
        QString Sample::*key;
    };
    const Row rows[] = {
        {"Character Comment", &Sample::d},      {"Comment Shortcut", &Sample::oso}, {"Learner Response", &Sample::r3},
        {"Response Shortcut", &Sample::rsi},    {"Coaching Tip", &Sample::tc},      {"Tip Shortcut", &Sample::bts},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Sample s;
        const QString key = s.*row.key;
        const QString copied = CopyObjectText(s.ops, key);
        EXPECT_EQ(CutObject(s.ops, key), copied);
        EXPECT_FALSE(s.tree.Contains(key));
        ExpectConsistent(s.ops);
    }

    Sample s;
    const QString before = Dump(s.ops);
    EXPECT_EQ(CutObject(s.ops, Root()), CopyObjectText(s.ops, s.a));
    EXPECT_EQ(CutObject(s.ops, N(9999)), QString());
    EXPECT_FALSE(RemoveObject(s.ops, Root()));
    EXPECT_EQ(Dump(s.ops), before);
}

TEST(ClipboardCut, CharacterIsCopiedThenRemoved) {
    Sample s;
    const QString text = CutCharacter(s.ops, 1);
    EXPECT_EQ(DecodeClipboardText(text).name, QStringLiteral("Nurse"));
    EXPECT_FALSE(s.doc.Agents.Contains(1));
    EXPECT_EQ(s.NoduleOf(s.a).agentID, 0);
}

// ---- Placement rules --------------------------------------------------------

TEST(ClipboardPaste, PlacementRulesAcceptAndRefuseWithTheirTexts) {
    struct Row {
        QString Sample::*target;
        QString Sample::*source;
        bool accepted;
        QString status;
    };
    const QString comment = QStringLiteral(" because there is already a Character Comment there");
    const Row rows[] = {
        // The conversation root already has its comment.
        {nullptr, &Sample::f, false, QStringLiteral("You can Not paste ") + kLongName + QStringLiteral(" under the Conversation") + comment},
        {nullptr, &Sample::r3, false, QStringLiteral("You can Not paste a Learner Response under the Conversation")},
        {nullptr, &Sample::bts, false, QStringLiteral("You can Not paste a Coaching Tip Shortcut under the Conversation")},
        // A comment with nothing below it and no tip takes everything; its name is shortened.
        {&Sample::f, &Sample::c, true, QStringLiteral("You have pasted under Character Comment Free & easy comment whose name is rather...")},
        {&Sample::f, &Sample::oso, true, QStringLiteral("You have pasted under Character Comment Free & easy comment whose name is rather...")},
        {&Sample::f, &Sample::r3, true, QStringLiteral("You have pasted under Character Comment Free & easy comment whose name is rather...")},
        {&Sample::f, &Sample::rsi, true, QStringLiteral("You have pasted under Character Comment Free & easy comment whose name is rather...")},
        {&Sample::f, &Sample::te, true, QStringLiteral("You have pasted under Character Comment Free & easy comment whose name is rather...")},
        {&Sample::f, &Sample::bts, true, QStringLiteral("You have pasted under Character Comment Free & easy comment whose name is rather...")},
        // A comment with responses and a tip takes more responses only.
        {&Sample::a, &Sample::r3, true, QStringLiteral("You have pasted under Character Comment Opening")},
        {&Sample::a, &Sample::rso, true, QStringLiteral("You have pasted under Character Comment Opening")},
        {&Sample::a, &Sample::c, false, QStringLiteral("You can Not paste Character Comment under the Character Comment")},
        {&Sample::a, &Sample::dso, false, QStringLiteral("You can Not paste Character Comment Shortcut under the Character Comment")},
        {&Sample::a, &Sample::tc, false, QStringLiteral("You can Not paste Coaching Tip under the Character Comment")},
        {&Sample::a, &Sample::dts, false, QStringLiteral("You can Not paste Coaching Tip Shortcut under the Character Comment")},
        // A comment that continues directly and has a tip shortcut takes nothing.
        {&Sample::d, &Sample::r3, false, QStringLiteral("You can Not paste Learner Response under the Character Comment")},
        {&Sample::d, &Sample::rsi, false, QStringLiteral("You can Not paste Learner Response Shortcut under the Character Comment")},
        {&Sample::d, &Sample::c, false, QStringLiteral("You can Not paste Character Comment under the Character Comment")},
        {&Sample::d, &Sample::tc, false, QStringLiteral("You can Not paste Coaching Tip under the Character Comment")},
        // A comment with a tip and nothing below it.
        {&Sample::c, &Sample::f, true, QStringLiteral("You have pasted under Character Comment Closing")},
        {&Sample::c, &Sample::rso, true, QStringLiteral("You have pasted under Character Comment Closing")},
        {&Sample::c, &Sample::te, false, QStringLiteral("You can Not paste Coaching Tip under the Character Comment")},
        // A response that leads nowhere takes a comment or a comment shortcut.
        {&Sample::r3, &Sample::f, true, QStringLiteral("You have pasted under Learner Response Silent")},
        {&Sample::r3, &Sample::os, true, QStringLiteral("You have pasted under Learner Response Silent")},
        {&Sample::r3, &Sample::rb1, false, QStringLiteral("You can Not paste a Learner Response under a Learner Response")},
        {&Sample::r3, &Sample::te, false, QStringLiteral("You can Not paste a Coaching Tip under a Learner Response")},
        {&Sample::r3, &Sample::rsi, false, QStringLiteral("You can Not paste a Learner Response Shortcut under a Learner Response")},
        // A response that leads on; a shortcut has no name of its own.
        {&Sample::r1, &Sample::f, false, QStringLiteral("You can Not paste ") + kLongName + QStringLiteral(" under the Learner Response") + comment},
        {&Sample::r1, &Sample::oso, false, QStringLiteral("You can Not paste  under the Learner Response") + comment},
        // Shortcuts and tips take nothing.
        {&Sample::os, &Sample::c, false, QStringLiteral("You can Not paste a Character Comment under a Character Comment Shortcut")},
        {&Sample::rs, &Sample::te, false, QStringLiteral("You can Not paste a Coaching Tip under a Learner Response Shortcut")},
        {&Sample::ta, &Sample::rsi, false, QStringLiteral("You can Not paste a Learner Response Shortcut under a Coaching Tip")},
        {&Sample::bts, &Sample::c, false, QString()},
    };
    for (const Row& row : rows) {
        Sample s;
        const QString target = row.target ? s.*row.target : Root();
        const QString source = s.*row.source;
        SCOPED_TRACE((source + QStringLiteral(" on ") + target).toStdString());
        const QString text = CopyObjectText(s.ops, source);
        const QString before = Dump(s.ops);
        RecordedQuestions ui;
        const PasteResult result = PasteObject(s.ops, text, target, ui);
        EXPECT_TRUE(result.setsStatus);
        EXPECT_EQ(result.statusText, row.status);
        EXPECT_TRUE(ui.messages.empty());
        if (!row.accepted) {
            EXPECT_EQ(result.outcome, PasteOutcome::Refused);
            EXPECT_EQ(Dump(s.ops), before);
            continue;
        }
        ASSERT_EQ(result.outcome, PasteOutcome::Pasted);
        ASSERT_FALSE(result.pastedKey.isEmpty());
        EXPECT_NE(result.pastedKey, source);
        EXPECT_EQ(s.tree.ParentKey(result.pastedKey), target);
        EXPECT_EQ(GetObjectTypeFromKey(result.pastedKey), GetObjectTypeFromKey(source));
        // A pasted shortcut of this run refers to what the copied one refers to.
        EXPECT_EQ(s.tree.Text(result.pastedKey), s.tree.Text(source));
        ExpectConsistent(s.ops);
    }
}

TEST(ClipboardPaste, CommentOnAnEmptyConversationBecomesTheRootComment) {
    Sample from;
    TestConversation t;
    t.New();
    t.doc.ConversationName = QStringLiteral("Ward round");
    RecordedQuestions ui;
    const PasteResult result = PasteObject(t.ops, CopyObjectText(from.ops, from.c), Root(), ui);
    EXPECT_EQ(result.outcome, PasteOutcome::Pasted);
    EXPECT_EQ(result.statusText, QStringLiteral("You have pasted under Conversation Ward round"));
    EXPECT_EQ(t.doc.RootNodeID, Id(result.pastedKey));
    const Nodule& root = t.doc.nodules.Item(t.doc.RootNodeID);
    EXPECT_EQ(root.parentType, TypeLetter::Conversation);
    EXPECT_EQ(root.txtName, QStringLiteral("Closing"));
    EXPECT_EQ(root.txtText, QStringLiteral("Goodbye."));
    EXPECT_EQ(root.agentID, 1);
    EXPECT_EQ(t.doc.Asides.Item(root.asideID).txtName, QStringLiteral("Listen"));
    ExpectConsistent(t.ops);
}

TEST(ClipboardPaste, OnlyObjectContentWithATargetIsPastedIntoTheTree) {
    Sample s;
    const QString before = Dump(s.ops);
    RecordedQuestions ui;
    const QString object = CopyObjectText(s.ops, s.c);
    const QString texts[] = {QStringLiteral("plain text"), CopyCharacterText(s.doc.Agents.Item(1)), QString()};
    for (const QString& text : texts) {
        const PasteResult result = PasteObject(s.ops, text, s.f, ui);
        EXPECT_EQ(result.outcome, PasteOutcome::NotApplicable);
        EXPECT_FALSE(result.setsStatus);
    }
    EXPECT_EQ(PasteObject(s.ops, object, QString(), ui).outcome, PasteOutcome::NotApplicable);
    EXPECT_EQ(PasteObject(s.ops, object, N(9999), ui).outcome, PasteOutcome::NotApplicable);
    EXPECT_EQ(PasteCharacter(s.ops, object).outcome, PasteOutcome::NotApplicable);
    EXPECT_EQ(Dump(s.ops), before);
}

// ---- Identifiers and shortcuts ----------------------------------------------

TEST(ClipboardPaste, CutThenPasteRestoresTheSubtreeWithItsIdentifiers) {
    Sample s;
    const QString before = Dump(s.ops);
    const QString text = CutObject(s.ops, s.b);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_FALSE(s.tree.Contains(s.b));
    EXPECT_FALSE(s.tree.Contains(s.dso));
    EXPECT_EQ(s.ResponseOf(s.r1).toNodeID, 0);
    ExpectConsistent(s.ops);

    RecordedQuestions ui;
    const PasteResult result = PasteObject(s.ops, text, s.r1, ui);
    EXPECT_EQ(result.outcome, PasteOutcome::Pasted);
    EXPECT_EQ(result.statusText, QStringLiteral("You have pasted under Learner Response Friendly"));
    EXPECT_EQ(result.pastedKey, s.b);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(Dump(s.ops), before);
    ExpectConsistent(s.ops);
}

TEST(ClipboardPaste, CopyInTheSameDocumentGetsNewIdentifiersAndKeepsShortcutsOnTheOriginals) {
    Sample s;
    const std::set<int> held = SharedIds(s.doc);
    const QString text = CopyObjectText(s.ops, s.b);
    RecordedQuestions ui;
    const PasteResult result = PasteObject(s.ops, text, s.r3, ui);
    ASSERT_EQ(result.outcome, PasteOutcome::Pasted);
    EXPECT_TRUE(ui.messages.empty());
    ExpectConsistent(s.ops);

    const PastedBee copy(s.doc, result.pastedKey);
    EXPECT_EQ(s.tree.ParentKey(result.pastedKey), s.r3);
    for (int id : {copy.b->objectID, copy.d->objectID, copy.e->objectID, copy.rb1->objectID, copy.rb2->objectID,
                   copy.rb3->objectID, copy.te->objectID})
        EXPECT_EQ(held.count(id), 0u) << id;
    EXPECT_EQ(copy.b->txtText, s.NoduleOf(s.b).txtText);
    EXPECT_EQ(copy.b->agentID, 1);
    EXPECT_EQ(copy.e->txtName, QStringLiteral("Eee"));

    // Every shortcut of the copy refers to the object the copied one refers to.
    EXPECT_EQ(s.doc.noduleShorts.Item(copy.d->toNodeID).noduleID, Id(s.e));
    EXPECT_EQ(s.doc.AsideShorts.Item(copy.d->asideID).asideID, Id(s.te));
    EXPECT_EQ(s.doc.noduleShorts.Item(copy.rb3->toNodeID).noduleID, Id(s.c));
    EXPECT_EQ(s.doc.AsideShorts.Item(copy.b->asideID).asideID, Id(s.ta));
    std::vector<int> responseTargets;
    for (const AlternativeShort& x : copy.b->alternativeShorts) responseTargets.push_back(x.alternativeID);
    EXPECT_EQ(responseTargets, (std::vector<int>{Id(s.rb1), Id(s.r2)}));
    EXPECT_EQ(s.tree.Text(BuildConversationKey(TypeLetter::NoduleShort, copy.d->toNodeID)), QStringLiteral("Shortcut to...Eee"));
}

TEST(ClipboardPaste, ForeignFragmentResolvesShortcutsToPastedCopiesAndLeavesOutTheRest) {
    Sample from;
    // E is the target of a shortcut but is not marked as an endpoint in the
    // fragment, as in a document whose shortcuts were not refreshed yet.
    QString xml = DecodeClipboardText(FromOtherRun(CopyObjectText(from.ops, from.b))).xml;
    ASSERT_EQ(xml.count(QStringLiteral("conclusion=\"True\" txtName=\"Eee\"")), 1);
    xml.replace(QStringLiteral("conclusion=\"True\" txtName=\"Eee\""), QStringLiteral("conclusion=\"False\" txtName=\"Eee\""));
    const QString text = Encode(kObjectClipboardMarker, xml);
    TestConversation t;
    t.New();
    RecordedQuestions ui;
    const PasteResult result = PasteObject(t.ops, text, Root(), ui);
    ASSERT_EQ(result.outcome, PasteOutcome::Pasted);
    EXPECT_EQ(result.statusText, QStringLiteral("You have pasted under Conversation "));
    ExpectConsistent(t.ops);

    // One message per shortcut whose target stayed behind, in reading order.
    const QString tail = QStringLiteral(" from another Project unless the associated objects are also being pasted.");
    EXPECT_EQ(ui.messages,
              (std::vector<Message>{
                  {QStringLiteral("You can Not paste a Character Comment Shortcut") + tail, MessageIcon::Error},
                  {QStringLiteral("You can Not paste a Learner Response Shortcut") + tail, MessageIcon::Information},
                  {QStringLiteral("You can Not paste a Coaching Tip Shortcut") + tail, MessageIcon::Error},
              }));

    // Everything else is there, and the shortcuts refer to the pasted copies.
    const PastedBee copy(t.doc, result.pastedKey);
    EXPECT_EQ(t.doc.nodules.Count(), 3);
    EXPECT_EQ(t.doc.alternatives.Count(), 3);
    EXPECT_EQ(t.doc.noduleShorts.Count(), 1);
    EXPECT_EQ(t.doc.alternativeShorts.Count(), 1);
    EXPECT_EQ(t.doc.Asides.Count(), 1);
    EXPECT_EQ(t.doc.AsideShorts.Count(), 1);
    EXPECT_EQ(copy.rb3->toNodeID, 0);
    EXPECT_EQ(copy.b->asideID, 0);
    const NoduleShort& dso = t.doc.noduleShorts.Item(copy.d->toNodeID);
    EXPECT_EQ(dso.noduleID, copy.e->objectID);
    EXPECT_EQ(dso.objectID, Id(from.dso));  // its free identifier is kept
    EXPECT_EQ(t.doc.AsideShorts.Item(copy.d->asideID).asideID, copy.te->objectID);
    ASSERT_EQ(copy.b->alternativeShorts.Count(), 1);
    EXPECT_EQ(copy.b->alternativeShorts.First()->alternativeID, copy.rb1->objectID);
    EXPECT_EQ(t.tree.Text(BuildConversationKey(TypeLetter::AsideShort, copy.d->asideID)), QStringLiteral("Shortcut to...Tip E"));
    // The comment shortcut's target has nothing below it: both show as an endpoint.
    EXPECT_TRUE(copy.e->conclusion);
    EXPECT_EQ(t.tree.Image(BuildConversationKey(TypeLetter::Nodule, copy.e->objectID)), TreeIcon::NoduleConclusion);
    EXPECT_EQ(t.tree.Image(BuildConversationKey(TypeLetter::NoduleShort, dso.objectID)), TreeIcon::NoduleConclusionShortCut);
}

TEST(ClipboardPaste, ForeignShortcutsReferToThePastedCopiesNotToEqualObjectsAlreadyThere) {
    Sample s;
    const QString text = FromOtherRun(CopyObjectText(s.ops, s.b));
    RecordedQuestions ui;
    const PasteResult result = PasteObject(s.ops, text, s.r3, ui);
    ASSERT_EQ(result.outcome, PasteOutcome::Pasted);
    ExpectConsistent(s.ops);
    // The objects outside B exist here too, but a foreign fragment cannot name them.
    EXPECT_EQ(ui.messages.size(), 3u);
    const PastedBee copy(s.doc, result.pastedKey);
    EXPECT_EQ(copy.rb3->toNodeID, 0);
    EXPECT_EQ(copy.b->asideID, 0);
    // E, TE and RB1 of the document say exactly what their pasted copies say.
    EXPECT_EQ(s.doc.noduleShorts.Item(copy.d->toNodeID).noduleID, copy.e->objectID);
    EXPECT_EQ(s.doc.AsideShorts.Item(copy.d->asideID).asideID, copy.te->objectID);
    EXPECT_EQ(copy.b->alternativeShorts.First()->alternativeID, copy.rb1->objectID);
}

TEST(ClipboardPaste, ForeignShortcutAloneIsLeftOutWithItsMessage) {
    struct Row {
        QString Sample::*source;
        QString Sample::*target;
        QString typeName;
        MessageIcon icon;
    };
    const Row rows[] = {
        {&Sample::os, &Sample::r3, QStringLiteral("Character Comment Shortcut"), MessageIcon::Error},
        {&Sample::rs, &Sample::f, QStringLiteral("Learner Response Shortcut"), MessageIcon::Information},
        {&Sample::bts, &Sample::f, QStringLiteral("Coaching Tip Shortcut"), MessageIcon::Error},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typeName.toStdString());
        Sample s;
        const QString text = FromOtherRun(CopyObjectText(s.ops, s.*row.source));
        const QString before = Dump(s.ops);
        RecordedQuestions ui;
        const PasteResult result = PasteObject(s.ops, text, s.*row.target, ui);
        EXPECT_EQ(result.outcome, PasteOutcome::Pasted);
        EXPECT_TRUE(result.statusText.startsWith(QStringLiteral("You have pasted under ")));
        EXPECT_EQ(result.pastedKey, QString());
        EXPECT_EQ(ui.messages, (std::vector<Message>{{QStringLiteral("You can Not paste a ") + row.typeName +
                                                          QStringLiteral(" from another Project unless the associated objects are also being pasted."),
                                                      row.icon}}));
        EXPECT_EQ(Dump(s.ops), before);
    }
}

TEST(ClipboardPaste, FragmentOfThisRunAfterAnotherDocumentWasOpened) {
    Sample from;
    const QString text = CopyObjectText(from.ops, from.b);
    SecondDocument t;  // its Characters hold every identifier the fragment carries
    RecordedQuestions ui;
    const PasteResult result = PasteObject(t.ops, text, Root(), ui);
    ASSERT_EQ(result.outcome, PasteOutcome::Pasted);
    EXPECT_EQ(result.statusText, QStringLiteral("You have pasted under Conversation Second"));
    ExpectConsistent(t.ops);

    // The objects outside B are not in this document: those shortcuts are left out.
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(ui.messages[1].icon, MessageIcon::Information);
    EXPECT_EQ(ui.messages[2].icon, MessageIcon::Error);

    // The rest got new identifiers, and the shortcuts inside follow their copies.
    const PastedBee copy(t.doc, result.pastedKey);
    EXPECT_NE(copy.e->objectID, Id(from.e));
    EXPECT_NE(copy.rb1->objectID, Id(from.rb1));
    EXPECT_EQ(t.doc.noduleShorts.Item(copy.d->toNodeID).noduleID, copy.e->objectID);
    EXPECT_EQ(t.doc.AsideShorts.Item(copy.d->asideID).asideID, copy.te->objectID);
    EXPECT_EQ(copy.b->alternativeShorts.First()->alternativeID, copy.rb1->objectID);
    EXPECT_EQ(copy.rb3->toNodeID, 0);
    EXPECT_EQ(copy.b->asideID, 0);
}

// ---- Texts that cannot be pasted ---------------------------------------------

TEST(ClipboardPaste, OddClipboardTextIsRefusedCleanly) {
    const QString nodule = QStringLiteral(
        "<nodule agentID=\"1\" asideID=\"0\" objectID=\"500\" txtText=\"t\" conclusion=\"False\" txtName=\"n\"/>");
    auto fragment = [&](const QString& inner) {
        return QStringLiteral("<conversation conversationID=\"Run001\">") + inner + QStringLiteral("</conversation>");
    };
    struct Row {
        const char* what;
        QString text;
    };
    const Row rows[] = {
        {"marker only", QStringLiteral("CVD2")},
        {"garbage", QStringLiteral("CVD2garbage!%&<>")},
        {"base64 of no XML", Encode(kObjectClipboardMarker, QStringLiteral("Dear diary, today I pasted."))},
        {"truncated XML", Encode(kObjectClipboardMarker, fragment(nodule).left(60))},
        {"document type", Encode(kObjectClipboardMarker, QStringLiteral("<!DOCTYPE conversation [<!ENTITY x \"y\">]>") + fragment(nodule))},
        {"entity", Encode(kObjectClipboardMarker, fragment(QString(nodule).replace(QStringLiteral("txtName=\"n\""), QStringLiteral("txtName=\"&x;\""))))},
        {"wrong root", Encode(kObjectClipboardMarker, QStringLiteral("<document>") + nodule + QStringLiteral("</document>"))},
        {"no conversationID", Encode(kObjectClipboardMarker, QStringLiteral("<conversation>") + nodule + QStringLiteral("</conversation>"))},
        {"no object", Encode(kObjectClipboardMarker, fragment(QString()))},
        {"two objects", Encode(kObjectClipboardMarker, fragment(nodule + nodule))},
        {"unknown object", Encode(kObjectClipboardMarker, fragment(QStringLiteral("<agent objectID=\"5\" txtName=\"x\" characterID=\"0\"/>")))},
        {"missing objectID", Encode(kObjectClipboardMarker, fragment(QString(nodule).remove(QStringLiteral("objectID=\"500\""))))},
        {"missing txtText", Encode(kObjectClipboardMarker, fragment(QString(nodule).remove(QStringLiteral("txtText=\"t\""))))},
        {"identifier not a number", Encode(kObjectClipboardMarker, fragment(QString(nodule).replace(QStringLiteral("\"500\""), QStringLiteral("\"five\""))))},
        {"shortcut without target", Encode(kObjectClipboardMarker, fragment(QStringLiteral("<noduleShort objectID=\"7\"/>")))},
        {"deep attribute missing", Encode(kObjectClipboardMarker, fragment(QString(nodule).replace(QStringLiteral("/>"), QStringLiteral("><aside objectID=\"9\"/></nodule>"))))},
        // These decode, but the fragment is no valid piece of conversation.
        {"conclusion not a flag", Encode(kObjectClipboardMarker, fragment(QString(nodule).replace(QStringLiteral("False"), QStringLiteral("Perhaps"))))},
        {"two tips", Encode(kObjectClipboardMarker, fragment(QString(nodule).replace(QStringLiteral("/>"), QStringLiteral(
            "><aside agentID=\"0\" objectID=\"501\" txtText=\"\" txtName=\"x\"/><asideShort asideID=\"501\" objectID=\"502\"/></nodule>"))))},
        // A shortcut left out (its target is nowhere) still holds its place.
        {"left-out tip shortcut and a tip", Encode(kObjectClipboardMarker, fragment(QString(nodule).replace(QStringLiteral("/>"), QStringLiteral(
            "><asideShort asideID=\"999\" objectID=\"502\"/><aside agentID=\"0\" objectID=\"501\" txtText=\"\" txtName=\"x\"/></nodule>"))))},
        {"left-out continuation and responses", Encode(kObjectClipboardMarker, fragment(QString(nodule).replace(QStringLiteral("/>"), QStringLiteral(
            "><noduleShort noduleID=\"999\" objectID=\"502\"/><alternatives><alternative objectID=\"503\" txtText=\"\" txtName=\"r\"/></alternatives></nodule>"))))},
        {"left-out response shortcut and a continuation", Encode(kObjectClipboardMarker, fragment(QString(nodule).replace(QStringLiteral("/>"), QStringLiteral(
            "><alternativesShorts><alternativeShort alternativeID=\"999\" objectID=\"502\"/></alternativesShorts>"
            "<nodule agentID=\"0\" asideID=\"0\" objectID=\"504\" txtText=\"\" txtName=\"m\"/></nodule>"))))},
        {"response with left-out shortcut and a comment", Encode(kObjectClipboardMarker, fragment(QString(nodule).replace(QStringLiteral("/>"), QStringLiteral(
            "><alternatives><alternative objectID=\"503\" txtText=\"\" txtName=\"r\"><noduleShort noduleID=\"999\" objectID=\"502\"/>"
            "<nodule agentID=\"0\" asideID=\"0\" objectID=\"504\" txtText=\"\" txtName=\"m\"/></alternative></alternatives></nodule>"))))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Sample s;
        const QString before = Dump(s.ops);
        RecordedQuestions ui;
        const PasteResult result = PasteObject(s.ops, row.text, s.f, ui);
        EXPECT_EQ(result.outcome, PasteOutcome::Unreadable);
        EXPECT_TRUE(result.IsError());
        EXPECT_TRUE(result.setsStatus);
        EXPECT_EQ(result.statusText, kCannotPasteText);
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(Dump(s.ops), before);
        ExpectConsistent(s.ops);
    }
}

TEST(ClipboardPaste, OddCharacterTextIsRefusedCleanly) {
    const QString rows[] = {
        QStringLiteral("CVD1garbage"),
        Encode(kCharacterClipboardMarker, QStringLiteral("<agent txtName=\"x\" characterID=\"0\"/>")),
        Encode(kCharacterClipboardMarker, QStringLiteral("<agent objectID=\"4\" characterID=\"0\"/>")),
        Encode(kCharacterClipboardMarker, QStringLiteral("<agent objectID=\"4\" txtName=\"x\" characterID=\"none\"/>")),
        Encode(kCharacterClipboardMarker, QStringLiteral("<character objectID=\"4\" txtName=\"x\" characterID=\"0\"/>")),
        Encode(kCharacterClipboardMarker, QStringLiteral("<!DOCTYPE agent><agent objectID=\"4\" txtName=\"x\" characterID=\"0\"/>")),
    };
    for (const QString& text : rows) {
        SCOPED_TRACE(text.toStdString());
        Sample s;
        const QString before = Dump(s.ops);
        EXPECT_TRUE(DecodeClipboardText(text).unreadable);
        const PasteResult result = PasteCharacter(s.ops, text);
        EXPECT_EQ(result.outcome, PasteOutcome::Unreadable);
        EXPECT_EQ(result.statusText, kCannotPasteText);
        EXPECT_EQ(Dump(s.ops), before);
    }
}

TEST(ClipboardPaste, FailureInTheMiddleLeavesNothingBehind) {
    // The target is an endpoint with a shortcut to it: the paste changes both
    // before it fails, and must put them back.
    World<FailingTree> probe;
    const QString thisRun = CopyObjectText(probe.ops, probe.b);
    const QString otherRun = FromOtherRun(thisRun);
    ASSERT_TRUE(probe.NoduleOf(probe.f).conclusion);
    for (const QString& text : {thisRun, otherRun}) {
        // How many nodes a successful paste adds, counting the shortcuts created last.
        World<FailingTree> ok;
        RecordedQuestions okUi;
        const int start = ok.tree.adds;
        ASSERT_EQ(PasteObject(ok.ops, text, ok.f, okUi).outcome, PasteOutcome::Pasted);
        const int added = ok.tree.adds - start;
        ASSERT_GT(added, 5);

        for (int k = 1; k <= added; ++k) {
            SCOPED_TRACE(k);
            World<FailingTree> s;
            const QString before = Dump(s.ops);
            s.tree.failAt = s.tree.adds + k;
            RecordedQuestions ui;
            const PasteResult result = PasteObject(s.ops, text, s.f, ui);
            EXPECT_EQ(result.outcome, PasteOutcome::Unreadable);
            EXPECT_EQ(result.statusText, kCannotPasteText);
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_EQ(Dump(s.ops), before);
            ExpectConsistent(s.ops);
        }
    }
}

TEST(ClipboardPaste, FailedPasteOnTheRootKeepsTheRootIdentifierAndTheCounters) {
    SetConversationID(kRun);
    TestConversation t;
    t.New();
    t.ops.RemoveNodeNodule(t.AddComment(Root()));  // RootNodeID still names the removed comment
    const int oldRoot = t.doc.RootNodeID;
    ASSERT_EQ(t.doc.noduleIndex, 1);
    // A comment without a name takes a default name before its second tip breaks the paste.
    const QString text = Encode(kObjectClipboardMarker, QStringLiteral(
        "<conversation conversationID=\"Run001\"><nodule agentID=\"0\" asideID=\"0\" objectID=\"40\" txtText=\"\" txtName=\"\">"
        "<aside agentID=\"0\" objectID=\"41\" txtText=\"\" txtName=\"\"/><aside agentID=\"0\" objectID=\"42\" txtText=\"\" txtName=\"\"/>"
        "</nodule></conversation>"));
    const QString before = Dump(t.ops);
    RecordedQuestions ui;
    EXPECT_EQ(PasteObject(t.ops, text, Root(), ui).outcome, PasteOutcome::Unreadable);
    EXPECT_EQ(t.doc.RootNodeID, oldRoot);
    EXPECT_EQ(t.doc.noduleIndex, 1);
    EXPECT_EQ(t.doc.asideIndex, 0);
    EXPECT_EQ(Dump(t.ops), before);
    ExpectConsistent(t.ops);
}

// ---- Characters and text fields --------------------------------------------

TEST(ClipboardCharacter, KeepsAFreeIdentifierAndTakesTheNextOtherwise) {
    const Agent copied{30, QStringLiteral("Dr. Lee & partner"), 6};
    const QString text = CopyCharacterText(copied);
    {
        Sample s;
        ASSERT_FALSE(SharedIds(s.doc).count(30));
        const PasteResult result = PasteCharacter(s.ops, text);
        EXPECT_EQ(result.outcome, PasteOutcome::Pasted);
        EXPECT_FALSE(result.setsStatus);
        EXPECT_EQ(result.characterId, 30);
        const Agent& a = s.doc.Agents.Item(30);
        EXPECT_EQ(a.txtName, QStringLiteral("Dr. Lee & partner"));
        EXPECT_EQ(a.characterID, 6);
    }
    {
        Sample s;
        const QString held = CopyCharacterText(s.doc.Agents.Item(1));
        const int next = s.doc.NextObjectID();
        const PasteResult result = PasteCharacter(s.ops, held);
        EXPECT_EQ(result.characterId, next);
        EXPECT_EQ(s.doc.Agents.Item(next).txtName, QStringLiteral("Nurse"));
        EXPECT_EQ(s.doc.Agents.Item(next).characterID, 3);
        EXPECT_EQ(s.doc.Agents.Count(), 2);
    }
}

TEST(ClipboardText, NameForATextField) {
    Sample s;
    struct Row {
        const char* what;
        QString text;
        QString name;
        bool null;
    };
    const Row rows[] = {
        {"plain text", QStringLiteral("just words"), QString(), true},
        {"comment", CopyObjectText(s.ops, s.f), kLongName, false},
        {"tip", CopyObjectText(s.ops, s.ta), QStringLiteral("Be kind"), false},
        {"shortcut", CopyObjectText(s.ops, s.os), QString(), false},
        {"character", CopyCharacterText(Agent{4, QStringLiteral("Ann & \"Bo\""), 0}), QStringLiteral("Ann & \"Bo\""), false},
        {"unreadable object", QStringLiteral("CVD2garbage"), QString(), true},
        {"unreadable character", QStringLiteral("CVD1garbage"), QString(), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString name = NameFromClipboard(row.text);
        EXPECT_EQ(name.isNull(), row.null);
        EXPECT_EQ(name, row.name);
    }
}

TEST(ClipboardText, TypeNamesByElementAndTypeLetter) {
    const std::pair<QChar, const char*> rows[] = {
        {TypeLetter::Nodule, "Character Comment"},          {TypeLetter::NoduleShort, "Character Comment Shortcut"},
        {TypeLetter::Alternative, "Learner Response"},      {TypeLetter::AlternativeShort, "Learner Response Shortcut"},
        {TypeLetter::Aside, "Coaching Tip"},                {TypeLetter::AsideShort, "Coaching Tip Shortcut"},
    };
    for (const auto& [letter, name] : rows)
        EXPECT_EQ(ClipboardTypeName(ClipboardElementOf(letter)), QLatin1String(name));
    EXPECT_EQ(ClipboardElementOf(TypeLetter::Conversation), QStringLiteral("nodule"));
    EXPECT_EQ(ClipboardTypeName(QStringLiteral("agent")), QString());
}

// ---- Nothing a cut takes is lost -------------------------------------------------

namespace {
// A document with Character 1, a root comment "A" and below it a response "R"
// holding the given identifier, which leads to comment "C" with a tip, and a
// response shortcut to R.
struct ExtremeIds : TestConversation {
    QString a, r, c, tip, rs;
    explicit ExtremeIds(int id) {
        SetConversationID(kRun);
        ops.BuildConversation();
        a = ops.AddNodeNodule(Root(), BuildPaletteKey(TypeLetter::Nodule), 12345, QStringLiteral("A"), false);
        r = ops.AddNodeAlternative(a, BuildPaletteKey(TypeLetter::Alternative), id, QStringLiteral("R"));
        c = AddComment(r, QStringLiteral("C"));
        tip = AddTip(c, QStringLiteral("Tip"));
        rs = ops.AddNodeAlternativeShort(a, r, 0, QString());
    }
};
}  // namespace

TEST(ClipboardCutPaste, IdentifiersAtTheExtremesSurviveCopyAndCut) {
    for (int id : {1, 99999999, 100000000, INT_MAX, -1, -100000000, INT_MIN}) {
        SCOPED_TRACE(id);
        {
            ExtremeIds t(id);
            ASSERT_EQ(Id(t.r), id);
            const QString before = Dump(t.ops);
            RecordedQuestions ui;
            // The shortcut that names the response, then the root comment with
            // everything below it.
            for (const auto& [key, target] : {std::pair{t.rs, t.a}, std::pair{t.a, Root()}}) {
                const QString text = CutObject(t.ops, key);
                ASSERT_FALSE(text.isEmpty()) << key.toStdString();
                EXPECT_EQ(PasteObject(t.ops, text, target, ui).outcome, PasteOutcome::Pasted);
            }
            EXPECT_EQ(Dump(t.ops), before);
            EXPECT_TRUE(ui.messages.empty());

            // A copy gets new identifiers and says the same.
            const PasteResult copy = PasteObject(t.ops, CopyObjectText(t.ops, t.r), t.a, ui);
            ASSERT_EQ(copy.outcome, PasteOutcome::Pasted);
            EXPECT_NE(Id(copy.pastedKey), id);
            EXPECT_EQ(t.doc.alternatives.Item(Id(copy.pastedKey)).txtName, QStringLiteral("R"));
            ExpectConsistent(t.ops);
        }
        {
            // A Character cut from the list comes back with its identifier.
            TestConversation t;
            t.ops.AddNewAgentToList(QStringLiteral("Nurse"), id, 4);
            const QString text = CutCharacter(t.ops, id);
            ASSERT_FALSE(text.isEmpty());
            EXPECT_TRUE(t.doc.Agents.IsEmpty());
            EXPECT_EQ(PasteCharacter(t.ops, text).characterId, id);
            EXPECT_EQ(t.doc.Agents.Item(id).txtName, QStringLiteral("Nurse"));
        }
    }

    // An object stored with identifier 0 is pasted with a fresh one.
    ExtremeIds t(5);
    const QString zero = Encode(kObjectClipboardMarker,
                                QStringLiteral("<conversation conversationID=\"Other7\"><alternative objectID=\"0\" "
                                               "txtText=\"\" txtName=\"Zero\"/></conversation>"));
    RecordedQuestions ui;
    const PasteResult result = PasteObject(t.ops, zero, t.a, ui);
    ASSERT_EQ(result.outcome, PasteOutcome::Pasted);
    EXPECT_GT(Id(result.pastedKey), 0);
    EXPECT_EQ(t.doc.alternatives.Item(Id(result.pastedKey)).txtName, QStringLiteral("Zero"));
}

TEST(ClipboardCutPaste, ScrambledBodiesThatSpellALineBreakTokenReadBack) {
    // The scrambled body can spell a token of the text escaping; such a tip text
    // is made from the bytes that the token and a filler decode to.
    for (const QString token : {QStringLiteral("zVxCRLF"), QStringLiteral("zVxCR"), QStringLiteral("zVxLF")}) {
        SCOPED_TRACE(token.toStdString());
        Sample s;
        QString text;
        for (const char* before = kDocumentAlphabet; *before && text.isEmpty(); ++before) {
            for (const char* after = kDocumentAlphabet; *after && text.isEmpty(); ++after) {
                for (int lead = 0; lead < 4 && text.isEmpty(); ++lead) {
                    QString spelled = QString(lead, QLatin1Char(*before)) + token;
                    while (spelled.size() % 4 != 0) spelled += QLatin1Char(*after);
                    const QString bytes = decryptBase64(spelled, false);
                    if (std::any_of(bytes.begin(), bytes.end(), [](QChar ch) { return ch.unicode() < 0x20; })) continue;
                    for (int pad = 0; pad < 3 && text.isEmpty(); ++pad) {
                        const QString candidate = QString(pad, QLatin1Char('a')) + bytes + QStringLiteral(" and more words");
                        s.doc.Asides.Item(Id(s.tc)).txtText = candidate;
                        if (CopyObjectText(s.ops, s.tc).mid(4).contains(token)) text = candidate;
                    }
                }
            }
        }
        ASSERT_FALSE(text.isEmpty()) << "no tip text spells the token";
        const QString before = Dump(s.ops);
        const QString clip = CutObject(s.ops, s.tc);
        ASSERT_FALSE(clip.isEmpty());
        RecordedQuestions ui;
        EXPECT_EQ(PasteObject(s.ops, clip, s.c, ui).outcome, PasteOutcome::Pasted);
        EXPECT_EQ(s.doc.Asides.Item(Id(s.tc)).txtText, text);
        EXPECT_EQ(Dump(s.ops), before);
    }
}

TEST(ClipboardCut, FragmentsAreReadBackBeforeAnythingIsRemoved) {
    Sample s;
    for (const QString& key : {s.a, s.b, s.dso, s.r1, s.rsi, s.te, s.bts})
        EXPECT_TRUE(FragmentReadsBack(CopyObjectText(s.ops, key))) << key.toStdString();

    const QString nodule = QStringLiteral(
        "<nodule agentID=\"1\" asideID=\"0\" objectID=\"500\" txtText=\"t\" conclusion=\"False\" txtName=\"n\"/>");
    auto fragment = [&](const QString& inner) {
        return Encode(kObjectClipboardMarker, QStringLiteral("<conversation conversationID=\"Run001\">") + inner +
                                                  QStringLiteral("</conversation>"));
    };
    struct Row {
        const char* what;
        QString text;
    };
    const Row refused[] = {
        {"no marker", QStringLiteral("plain text")},
        {"a Character", CopyCharacterText(s.doc.Agents.Item(1))},
        {"garbage", QStringLiteral("CVD2garbage!%&<>")},
        {"missing attribute", fragment(QString(nodule).remove(QStringLiteral("txtText=\"t\"")))},
        // Decodes, but the reader refuses the piece of conversation.
        {"conclusion not a flag", fragment(QString(nodule).replace(QStringLiteral("False"), QStringLiteral("Perhaps")))},
        {"two tips", fragment(QString(nodule).replace(QStringLiteral("/>"), QStringLiteral(
            "><aside agentID=\"0\" objectID=\"501\" txtText=\"\" txtName=\"x\"/><asideShort asideID=\"501\" objectID=\"502\"/></nodule>")))},
    };
    for (const Row& row : refused) EXPECT_FALSE(FragmentReadsBack(row.text)) << row.what;
    // Reading back changes nothing.
    const QString before = Dump(s.ops);
    FragmentReadsBack(CopyObjectText(s.ops, s.b));
    EXPECT_EQ(Dump(s.ops), before);
}

TEST(ClipboardPaste, FragmentOfAnotherDocumentOfThisRunNeverAttachesToUnrelatedObjects) {
    Sample from;
    const QString text = CopyObjectText(from.ops, from.b);
    // Another document opened since holds every identifier of the fragment, on
    // objects that have nothing to do with it.
    Sample other;
    for (Nodule& c : other.doc.nodules) other.ops.RenameNodule(c, QStringLiteral("Unrelated"));
    RecordedQuestions ui;
    const PasteResult result = PasteObject(other.ops, text, other.r3, ui);
    ASSERT_EQ(result.outcome, PasteOutcome::Pasted);
    ExpectConsistent(other.ops);
    // Shortcuts whose targets travel along follow the copies; the others are left out.
    const PastedBee copy(other.doc, result.pastedKey);
    EXPECT_EQ(other.doc.noduleShorts.Item(copy.d->toNodeID).noduleID, copy.e->objectID);
    EXPECT_EQ(other.doc.AsideShorts.Item(copy.d->asideID).asideID, copy.te->objectID);
    ASSERT_EQ(copy.b->alternativeShorts.Count(), 1);
    EXPECT_EQ(copy.b->alternativeShorts.First()->alternativeID, copy.rb1->objectID);
    EXPECT_EQ(copy.rb3->toNodeID, 0);
    EXPECT_EQ(copy.b->asideID, 0);
    EXPECT_EQ(ui.messages.size(), 3u);

    // The document copied from is still the open one after a cut and paste: its
    // shortcuts keep the objects they name.
    const QString cut = CutObject(from.ops, from.b);
    EXPECT_EQ(PasteObject(from.ops, cut, from.r3, ui).outcome, PasteOutcome::Pasted);
    const PastedBee back(from.doc, from.b);
    EXPECT_EQ(from.doc.noduleShorts.Item(back.rb3->toNodeID).noduleID, Id(from.c));
}

// ---- Texts through the clipboard ---------------------------------------------------

TEST(ClipboardText, NamesAndTextsTravelAsTheDocumentStoresThem) {
    struct Row {
        QString typed, pasted;
    };
    const QString v = QStringLiteral("a\vb"), f = QStringLiteral("form\ffeed"), nul = QStringLiteral("nul") + QChar(0) + QStringLiteral("end");
    const Row rows[] = {
        {QStringLiteral("Q&amp;A session"), QStringLiteral("Q&amp;A session")},
        {QStringLiteral("a & b < c > d ' \""), QStringLiteral("a & b < c > d ' \"")},
        {QStringLiteral("two\r\nlines\tand a tab"), QStringLiteral("two\r\nlines\tand a tab")},
        // Characters XML cannot hold become blanks.
        {v, QStringLiteral("a b")},
        {f, QStringLiteral("form feed")},
        {nul, QStringLiteral("nul end")},
        // Entity texts and token words come back decoded, as in a saved document.
        {QStringLiteral("Use &lt;b&gt; tags"), QStringLiteral("Use <b> tags")},
        {QStringLiteral("zVxLF"), QStringLiteral("\r\n")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed.toStdString());
        Sample s;
        s.NoduleOf(s.c).txtName = row.typed;
        s.NoduleOf(s.c).txtText = row.typed;
        s.doc.Asides.Item(Id(s.tc)).txtText = row.typed;
        RecordedQuestions ui;
        const PasteResult result = PasteObject(s.ops, CopyObjectText(s.ops, s.c), s.r3, ui);
        ASSERT_EQ(result.outcome, PasteOutcome::Pasted);
        const Nodule& copy = s.doc.nodules.Item(Id(result.pastedKey));
        EXPECT_EQ(copy.txtName, row.pasted);
        EXPECT_EQ(copy.txtText, row.pasted);
        EXPECT_EQ(s.doc.Asides.Item(copy.asideID).txtText, row.pasted);

        const Agent agent{3, row.typed, 1};
        EXPECT_EQ(DecodeClipboardText(CopyCharacterText(agent)).name, row.pasted);
    }
}

// ---- Fragments decoded ahead ---------------------------------------------------------

namespace {
// Shortcuts keep the objects their identifiers name, as in the open document.
struct KeepTargets : FragmentShortcutPolicy {
    FragmentShortcutChoice Choose(const FragmentShortcut&) override { return FragmentShortcutChoice::Original; }
};
}  // namespace

TEST(ClipboardPaste, ValuesReadAheadPasteAsTheAttributesDo) {
    const QString texts[] = {
        QStringLiteral("plain words"),
        QStringLiteral("<b>bold</b> & \"quoted\" 'text'"),
        QStringLiteral("Use &lt;b&gt; tags &amp; more"),
        QStringLiteral("two\r\nlines zVxLF and zVxCR tokens\tand a tab"),
        QStringLiteral("Zoë 漢字 🙂 zVxCRLF&amp;"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        Sample source;
        source.ops.RenameNodule(source.NoduleOf(source.b), text);
        source.NoduleOf(source.d).txtText = text;
        source.ResponseOf(source.rb2).txtText = text;
        source.doc.Asides.Item(Id(source.te)).txtText = text;
        const QString xml = DecodeClipboardText(CopyObjectText(source.ops, source.b)).xml;

        const FragmentElements attributes = ReadFragmentElements(xml);
        FragmentElements ahead = attributes;
        PrepareFragmentElements(ahead);
        int objects = 0;
        for (const FragmentElement& e : ahead) {
            if (!e.values) continue;
            ++objects;
            // Strings of their own: none keeps the fragment's whole text alive.
            for (const QString* own : {&e.values->name, &e.values->text})
                EXPECT_FALSE(!own->isEmpty() && own->constData() >= xml.constData() &&
                             own->constData() < xml.constData() + xml.size());
        }
        EXPECT_EQ(objects, 13);  // B, its three responses, D, E, E's tip and six shortcuts

        auto paste = [](Sample& world, const FragmentElements& elements) {
            KeepTargets keep;
            FragmentRead done;
            ReadFragment(world.ops, elements, world.r3, keep, done);
            world.ops.RefreshShortcutNodes(done.shortcutKeys);
        };
        Sample read, prepared;
        paste(read, attributes);
        paste(prepared, ahead);
        EXPECT_EQ(Dump(prepared.ops), Dump(read.ops));
    }
    // An element whose values do not read is left to the reader, which refuses it.
    const QString bad = QStringLiteral(
        "<conversation conversationID=\"Run001\"><nodule agentID=\"x\" objectID=\"500\" txtText=\"t\" txtName=\"n\"/>"
        "</conversation>");
    FragmentElements elements = ReadFragmentElements(bad);
    PrepareFragmentElements(elements);
    EXPECT_FALSE(elements.at(1).values.has_value());
}

TEST(ClipboardPaste, TheTextDecodedAheadServesOnlyThatTextAndPastesAsAFreshDecoding) {
    Sample cached;
    const QString first = CopyObjectText(cached.ops, cached.b);
    ASSERT_TRUE(FragmentReadsBack(first));  // decoded ahead, as a cut does
    RecordedQuestions ui;
    ASSERT_EQ(PasteObject(cached.ops, first, cached.r3, ui).outcome, PasteOutcome::Pasted);

    // The same fragment decoded anew, in a twin of the document.
    Sample fresh;
    fresh.doc.DocumentToken = cached.doc.DocumentToken;
    ASSERT_TRUE(FragmentReadsBack(CopyObjectText(fresh.ops, fresh.c)));  // another text takes the cache
    ASSERT_EQ(PasteObject(fresh.ops, first, fresh.r3, ui).outcome, PasteOutcome::Pasted);
    EXPECT_EQ(Dump(fresh.ops), Dump(cached.ops));

    // A clipboard text of the same length that changed since is decoded anew.
    Sample changed;
    const QString before = CopyObjectText(changed.ops, changed.c);
    ASSERT_TRUE(FragmentReadsBack(before));
    changed.ops.RenameNodule(changed.NoduleOf(changed.c), QStringLiteral("Closinh"));
    const QString after = CopyObjectText(changed.ops, changed.c);
    ASSERT_EQ(after.size(), before.size());
    ASSERT_NE(after, before);
    const PasteResult pasted = PasteObject(changed.ops, after, changed.r3, ui);
    ASSERT_EQ(pasted.outcome, PasteOutcome::Pasted);
    EXPECT_EQ(changed.doc.nodules.Item(Id(pasted.pastedKey)).txtName, QStringLiteral("Closinh"));
}
