#include "core/check/ConversationCheck.h"

#include "TestConversation.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace talvero;
using talvero::test::TestConversation;

namespace {

const QString kText = kMissingTextWarning;
const QString kCharacter = kMissingCharacterWarning;
const QString kEndpoint = kNotAnEndpointWarning;
const QString kNext = kMissingNextCommentWarning;

std::vector<QString> Texts(const QVector<Warning>& warnings) {
    std::vector<QString> texts;
    for (const Warning& w : warnings) texts.push_back(w.text);
    return texts;
}

std::vector<QString> Named(const QString& name, const std::vector<QString>& suffixes) {
    std::vector<QString> texts;
    for (const QString& s : suffixes) texts.push_back(name + s);
    return texts;
}

// Each case starts from one complete object and changes some of its fields.
template <class T>
struct RuleCase {
    const char* label;
    std::function<void(T&, ConversationDocument&)> change;
    std::vector<QString> suffixes;
};

TEST(ConversationCheckTest, CommentRulesAloneAndInOrder) {
    const std::vector<RuleCase<Nodule>> cases = {
        {"complete endpoint", [](Nodule&, ConversationDocument&) {}, {}},
        {"empty text", [](Nodule& n, ConversationDocument&) { n.txtText.clear(); }, {kText}},
        {"blank text is not missing", [](Nodule& n, ConversationDocument&) { n.txtText = QStringLiteral(" "); }, {}},
        {"line break text is not missing", [](Nodule& n, ConversationDocument&) { n.txtText = QStringLiteral("\r\n"); }, {}},
        {"no character", [](Nodule& n, ConversationDocument&) { n.agentID = 0; }, {kCharacter}},
        {"character that does not exist is not checked", [](Nodule& n, ConversationDocument&) { n.agentID = 999; }, {}},
        {"nothing follows, not an endpoint", [](Nodule& n, ConversationDocument&) { n.conclusion = false; }, {kEndpoint}},
        {"all three in rule order",
         [](Nodule& n, ConversationDocument&) {
             n.txtText.clear();
             n.agentID = 0;
             n.conclusion = false;
         },
         {kText, kCharacter, kEndpoint}},
        {"endpoint gives only the first two",
         [](Nodule& n, ConversationDocument&) {
             n.txtText.clear();
             n.agentID = 0;
         },
         {kText, kCharacter}},
        {"continuation into a comment",
         [](Nodule& n, ConversationDocument&) {
             n.conclusion = false;
             n.childType = TypeLetter::Nodule;
             n.toNodeType = TypeLetter::Nodule;
             n.toNodeID = 77;
         },
         {}},
        {"continuation into a comment shortcut",
         [](Nodule& n, ConversationDocument&) {
             n.conclusion = false;
             n.childType = TypeLetter::Nodule;
             n.toNodeType = TypeLetter::NoduleShort;
             n.toNodeID = 78;
         },
         {}},
        {"only response shortcuts follow",
         [](Nodule& n, ConversationDocument& d) {
             n.conclusion = false;
             n.childType = TypeLetter::Alternative;
             d.alternativeShorts.AddAndCreate(50, n.objectID, 60);
             n.alternativeShorts.Add(d.alternativeShorts.ItemPtr(50));
         },
         {}},
        {"responses follow",
         [](Nodule& n, ConversationDocument& d) {
             n.conclusion = false;
             n.childType = TypeLetter::Alternative;
             Alternative& a = d.alternatives.AddAndCreate(51, n.objectID, QStringLiteral("R"));
             a.txtText = QStringLiteral("r");
             a.toNodeID = 52;
             n.alternatives.Add(d.alternatives.ItemPtr(51));
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ConversationDocument doc;
        Nodule& n = doc.nodules.Add(12, 0, QStringLiteral("Hello"));
        n.txtText = QStringLiteral("Hi");
        n.agentID = 1;
        n.conclusion = true;
        c.change(n, doc);
        const CheckResult r = CheckConversation(doc);
        EXPECT_EQ(Texts(r.comments), Named(QStringLiteral("Hello"), c.suffixes));
        for (const Warning& w : r.comments) EXPECT_EQ(WarningKey(w), QStringLiteral("CN00000012"));
        EXPECT_EQ(r.commentsCaption, QStringLiteral("%1 Character Comment Warnings").arg(c.suffixes.size()));
        EXPECT_TRUE(r.responses.isEmpty() && r.tips.isEmpty());
    }
}

TEST(ConversationCheckTest, ResponseRules) {
    const std::vector<RuleCase<Alternative>> cases = {
        {"complete", [](Alternative&, ConversationDocument&) {}, {}},
        {"empty text", [](Alternative& a, ConversationDocument&) { a.txtText.clear(); }, {kText}},
        {"blank text is not missing", [](Alternative& a, ConversationDocument&) { a.txtText = QStringLiteral(" "); }, {}},
        {"leads nowhere",
         [](Alternative& a, ConversationDocument&) {
             a.toNodeID = 0;
             a.toNodeType = TypeLetter::None;
         },
         {kNext}},
        {"both in rule order",
         [](Alternative& a, ConversationDocument&) {
             a.txtText.clear();
             a.toNodeID = 0;
         },
         {kText, kNext}},
        {"leads to a comment shortcut",
         [](Alternative& a, ConversationDocument&) {
             a.toNodeID = 31;
             a.toNodeType = TypeLetter::NoduleShort;
         },
         {}},
        {"leads to an identifier that names nothing", [](Alternative& a, ConversationDocument&) { a.toNodeID = 999; }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ConversationDocument doc;
        Alternative& a = doc.alternatives.AddAndCreate(7, 0, QStringLiteral("Yes"));
        a.txtText = QStringLiteral("Yes please");
        a.toNodeID = 8;
        a.toNodeType = TypeLetter::Nodule;
        c.change(a, doc);
        const CheckResult r = CheckConversation(doc);
        EXPECT_EQ(Texts(r.responses), Named(QStringLiteral("Yes"), c.suffixes));
        for (const Warning& w : r.responses) EXPECT_EQ(WarningKey(w), QStringLiteral("CL00000007"));
        EXPECT_EQ(r.responsesCaption, QStringLiteral("%1 Learner Response Warnings").arg(c.suffixes.size()));
    }
}

TEST(ConversationCheckTest, TipRules) {
    const std::vector<RuleCase<aside>> cases = {
        {"complete", [](aside&, ConversationDocument&) {}, {}},
        {"empty text", [](aside& t, ConversationDocument&) { t.txtText.clear(); }, {kText}},
        {"blank text is not missing", [](aside& t, ConversationDocument&) { t.txtText = QStringLiteral(" "); }, {}},
        {"no character", [](aside& t, ConversationDocument&) { t.agentID = 0; }, {kCharacter}},
        {"both in rule order",
         [](aside& t, ConversationDocument&) {
             t.txtText.clear();
             t.agentID = 0;
         },
         {kText, kCharacter}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ConversationDocument doc;
        aside& t = doc.Asides.Add(305, 0, QStringLiteral("Advice"));
        t.txtText = QStringLiteral("Listen");
        t.agentID = 1;
        c.change(t, doc);
        const CheckResult r = CheckConversation(doc);
        EXPECT_EQ(Texts(r.tips), Named(QStringLiteral("Advice"), c.suffixes));
        for (const Warning& w : r.tips) EXPECT_EQ(WarningKey(w), QStringLiteral("CS00000305"));
        EXPECT_EQ(r.tipsCaption, QStringLiteral("%1 Coaching Tip Warnings").arg(c.suffixes.size()));
    }
}

TEST(ConversationCheckTest, NameIsCutToFortyUnitsWithoutSplittingACharacter) {
    const QString forty(40, QLatin1Char('a'));
    const QString face = QStringLiteral("\U0001F600");  // two UTF-16 units
    struct Case {
        const char* label;
        QString name;
        QString shown;
    };
    const std::vector<Case> cases = {
        {"empty", QString(), QString()},
        {"shorter", QStringLiteral("Hello"), QStringLiteral("Hello")},
        {"exactly forty", forty, forty},
        {"forty-one", forty + QLatin1Char('b'), forty},
        {"sixty", forty + QString(20, QLatin1Char('c')), forty},
        {"pair across the cut", forty.left(39) + face + QLatin1Char('z'), forty.left(39)},
        {"pair ends at the cut", forty.left(38) + face + QLatin1Char('z'), forty.left(38) + face},
        {"pair after the cut", forty + face, forty},
        {"line breaks kept", QStringLiteral("Two\r\nlines"), QStringLiteral("Two\r\nlines")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ConversationDocument doc;
        doc.Asides.Add(1, 0, c.name).agentID = 2;
        const CheckResult r = CheckConversation(doc);
        ASSERT_EQ(r.tips.size(), 1);
        EXPECT_EQ(r.tips.first().text, c.shown + kText);
    }
}

TEST(ConversationCheckTest, ListsFollowCollectionOrderWithEachObjectsEntriesTogether) {
    ConversationDocument doc;
    // Added out of identifier order: the collection's order counts.
    doc.nodules.Add(9, 0, QStringLiteral("Nine"));                  // three warnings
    doc.nodules.Add(3, 0, QStringLiteral("Three")).txtText = QStringLiteral("t");  // two
    Nodule& done = doc.nodules.Add(5, 0, QStringLiteral("Five"));
    done.txtText = QStringLiteral("f");
    done.agentID = 1;
    done.conclusion = true;
    doc.alternatives.AddAndCreate(20, 9, QStringLiteral("R20"));
    doc.alternatives.AddAndCreate(4, 9, QStringLiteral("R4")).txtText = QStringLiteral("r");
    doc.Asides.Add(40, 9, QStringLiteral("T40")).txtText = QStringLiteral("t");
    doc.Asides.Add(30, 3, QStringLiteral("T30")).agentID = 1;

    const CheckResult r = CheckConversation(doc);
    const std::vector<Warning> comments = {
        {TypeLetter::Nodule, 9, QStringLiteral("Nine") + kText},
        {TypeLetter::Nodule, 9, QStringLiteral("Nine") + kCharacter},
        {TypeLetter::Nodule, 9, QStringLiteral("Nine") + kEndpoint},
        {TypeLetter::Nodule, 3, QStringLiteral("Three") + kCharacter},
        {TypeLetter::Nodule, 3, QStringLiteral("Three") + kEndpoint},
    };
    const std::vector<Warning> responses = {
        {TypeLetter::Alternative, 20, QStringLiteral("R20") + kText},
        {TypeLetter::Alternative, 20, QStringLiteral("R20") + kNext},
        {TypeLetter::Alternative, 4, QStringLiteral("R4") + kNext},
    };
    const std::vector<Warning> tips = {
        {TypeLetter::Aside, 40, QStringLiteral("T40") + kCharacter},
        {TypeLetter::Aside, 30, QStringLiteral("T30") + kText},
    };
    EXPECT_EQ(std::vector<Warning>(r.comments.begin(), r.comments.end()), comments);
    EXPECT_EQ(std::vector<Warning>(r.responses.begin(), r.responses.end()), responses);
    EXPECT_EQ(std::vector<Warning>(r.tips.begin(), r.tips.end()), tips);
    EXPECT_EQ(r.commentsCaption, QStringLiteral("5 Character Comment Warnings"));
    EXPECT_EQ(r.responsesCaption, QStringLiteral("3 Learner Response Warnings"));
    EXPECT_EQ(r.tipsCaption, QStringLiteral("2 Coaching Tip Warnings"));
    EXPECT_EQ(r.Total(), 10);
}

TEST(ConversationCheckTest, EmptyDocumentGivesThreeZeroCaptions) {
    TestConversation c;
    c.New();  // one Character and the root, nothing else
    const CheckResult r = CheckConversation(c.doc);
    EXPECT_TRUE(r.comments.isEmpty() && r.responses.isEmpty() && r.tips.isEmpty());
    EXPECT_EQ(r.commentsCaption, QStringLiteral("0 Character Comment Warnings"));
    EXPECT_EQ(r.responsesCaption, QStringLiteral("0 Learner Response Warnings"));
    EXPECT_EQ(r.tipsCaption, QStringLiteral("0 Coaching Tip Warnings"));
    EXPECT_EQ(r.Total(), 0);
}

TEST(ConversationCheckTest, ShortcutsAndCharactersAreNeverReported) {
    TestConversation c;
    c.New();
    c.doc.Agents.Add(90, QString(), 0);  // a Character with nothing filled in
    auto complete = [&](const QString& key) {
        const int id = TestConversation::Id(key);
        if (Nodule* n = c.doc.nodules.Find(id)) {
            n->txtText = QStringLiteral("x");
            n->agentID = 1;
        }
        if (Alternative* a = c.doc.alternatives.Find(id)) a->txtText = QStringLiteral("x");
        if (aside* t = c.doc.Asides.Find(id)) {
            t->txtText = QStringLiteral("x");
            t->agentID = 1;
        }
    };
    const QString root = c.AddComment(TestConversation::Root(), QStringLiteral("Root"));
    const QString yes = c.AddResponse(root, QStringLiteral("Yes"));
    const QString no = c.AddResponse(root, QStringLiteral("No"));
    const QString end = c.AddComment(yes, QStringLiteral("End"), true);
    const QString tip = c.AddTip(root, QStringLiteral("Tip"));
    c.AddCommentShortcut(no, end);  // the response leads to a comment shortcut
    c.ops.AddNodeAlternativeShort(end, yes, 0, QString());
    c.ops.AddNodeAsideShort(end, tip, 0, QString());
    for (const QString& key : {root, yes, no, end, tip}) complete(key);
    ASSERT_EQ(c.doc.noduleShorts.Count(), 1);
    ASSERT_EQ(c.doc.alternativeShorts.Count(), 1);
    ASSERT_EQ(c.doc.AsideShorts.Count(), 1);

    CheckResult r = CheckConversation(c.doc);
    EXPECT_EQ(r.Total(), 0) << r.commentsCaption.toStdString() << r.responsesCaption.toStdString()
                            << r.tipsCaption.toStdString();

    // The tip without a character is reported once, under its own key, never
    // through its shortcut.
    c.doc.Asides.Item(TestConversation::Id(tip)).agentID = 0;
    r = CheckConversation(c.doc);
    ASSERT_EQ(r.Total(), 1);
    EXPECT_EQ(WarningKey(r.tips.first()), tip);
}

TEST(ConversationCheckTest, MoreWarningsThanASixteenBitCounterAreListed) {
    ConversationDocument doc;
    constexpr int kComments = 20000;  // two warnings each: 40,000 in all
    for (int id = 1; id <= kComments; ++id) doc.nodules.Add(id, 0, QString()).conclusion = true;
    const CheckResult r = CheckConversation(doc);
    EXPECT_EQ(r.Total(), 2 * kComments);
    EXPECT_EQ(r.commentsCaption, QStringLiteral("40000 Character Comment Warnings"));
    EXPECT_EQ(WarningKey(r.comments.last()), QStringLiteral("CN00020000"));
}

}  // namespace
