/*
 * Tests GenerateFromWizard, which empties a TestConversation's document and builds a quiz or a
 * conversation from WizardAnswers through its ops. Quiz and Conversation build the answers,
 * Describe renders the tree as text to compare with expected trees, and ExpectConsistent runs the
 * strict consistency check. Parameterised suites cover tree shapes, name cutting of long texts,
 * character naming and refused answers. Single tests cover the largest quiz, empty texts, title
 * and introduction, replacing an open document and the changed state. The structure cases also
 * save, reload and compare, so the generated document must survive the round trip unchanged.
 */
#include "core/diag/TalveroError.h"
#include "core/editing/ConsistencyCheck.h"
#include "core/file/DocumentFile.h"
#include "core/session/DocumentSession.h"
#include "core/wizard/WizardGeneration.h"

#include "TestConversation.h"

#include <gtest/gtest.h>

namespace talvero {
namespace {

using test::TestConversation;

const QString kRoot = TestConversation::Root();

// Responses and feedback are matched by position, and the refused FeedbackMissing case shows their
// counts must be equal. One character is given by default.
WizardAnswers Quiz(int questions, QStringList responses, QStringList feedback,
                   QStringList characters = {QStringLiteral("Quizmaster")}) {
    WizardAnswers a;
    a.kind = WizardKind::QuizInteraction;
    a.characterNames = characters;
    a.questionCount = questions;
    a.questionText = QStringLiteral("What is the capital of France?");
    a.quizResponses = responses;
    a.quizFeedback = feedback;
    return a;
}

// kind is left as WizardAnswers sets it, and the conversation cases below show these answers give
// the conversation shape.
WizardAnswers Conversation(QStringList responses) {
    WizardAnswers a;
    a.characterNames = {QStringLiteral("Customer")};
    a.openingComment = QStringLiteral("My order never arrived.");
    a.conversationResponses = responses;
    return a;
}

// The tree, one node a line: key, icon, node text, "=" and the object's text when
// it has one, and "+" for an expanded node.
QString Describe(const TestConversation& c) {
    // Each depth level indents two spaces, so a comment below the root at depth 1 begins "
    // CN00000002 nodule ...".
    QString lines;
    c.tree.Walk([&](const QString& key, int depth) {
        QString line = QString(depth * 2, QLatin1Char(' ')) + key + QLatin1Char(' ') + c.tree.Image(key) +
                       QLatin1Char(' ') + c.tree.Text(key);
        // Only comments and responses have text; the root and shortcuts show none.
        const QChar letter = GetObjectTypeFromKey(key);
        QString text;
        if (letter == TypeLetter::Nodule) text = c.doc.nodules.Item(GetIDFromKey(key)).txtText;
        if (letter == TypeLetter::Alternative) text = c.doc.alternatives.Item(GetIDFromKey(key)).txtText;
        if (!text.isEmpty()) line += QStringLiteral(" =") + text;
        if (c.tree.IsExpanded(key)) line += QStringLiteral(" +");
        lines += line + QLatin1Char('\n');
    });
    return lines;
}

// An empty list means the strict check found no problem at all.
void ExpectConsistent(const TestConversation& c) {
    ConsistencyOptions strict;
    strict.shortcutIconsFollowTargets = true;
    strict.charactersExist = true;
    EXPECT_EQ(CheckConsistency(c.doc, c.tree, strict), QStringList());
}

struct StructureCase {
    const char* name;
    WizardAnswers answers;
    QString tree;
};

class WizardStructure : public ::testing::TestWithParam<StructureCase> {};

TEST_P(WizardStructure, GeneratesTheTreeConsistentlyAndReopensAlike) {
    const StructureCase& k = GetParam();
    TestConversation c;
    // GenerateFromWizard returns the root key.
    EXPECT_EQ(GenerateFromWizard(c.ops, k.answers), kRoot);
    EXPECT_EQ(Describe(c), k.tree);
    ExpectConsistent(c);

    // In every expected tree the first comment has ID 2, and it becomes the root node.
    EXPECT_EQ(c.doc.RootNodeID, 2);
    EXPECT_EQ(c.tree.SelectedKey(), kRoot);
    EXPECT_EQ(c.tree.DropHighlightKey(), kRoot);
    // Every object was added with a default name before it got its own.
    EXPECT_EQ(c.doc.noduleIndex, c.doc.nodules.Count());
    EXPECT_EQ(c.doc.alternativeIndex, c.doc.alternatives.Count());
    for (const Nodule& comment : c.doc.nodules) EXPECT_EQ(comment.agentID, 0) << comment.txtName.toStdString();

    // Saving and reading again gives the same document and the same tree.
    const QByteArray saved = DocumentFileContent(c.doc, false, QStringLiteral("AbC123"));
    TestConversation back;
    ASSERT_EQ(LoadFromBytes(back.ops, saved, true), LoadResult::Loaded);
    EXPECT_EQ(DocumentFileContent(back.doc, false, QStringLiteral("AbC123")), saved);
    EXPECT_EQ(DocumentXml(back.doc, false, QStringLiteral("AbC123")),
              DocumentXml(c.doc, false, QStringLiteral("AbC123")));
    // Walking the reloaded tree and looking each key up in the original checks that the keys match
    // too, not only the texts.
    back.tree.Walk([&](const QString& key, int) {
        EXPECT_EQ(back.tree.Text(key), c.tree.Text(key)) << key.toStdString();
        EXPECT_EQ(back.tree.Image(key), c.tree.Image(key)) << key.toStdString();
        EXPECT_EQ(back.tree.ParentKey(key), c.tree.ParentKey(key)) << key.toStdString();
    });
    EXPECT_EQ(back.tree.Count(), c.tree.Count());
}

// Each expected tree's IDs follow the order of creation. With one question, every feedback is a
// conclusion. With more, each feedback gets a "Next question please." response. The first
// response's branch leads to the next question, made with placeholder names, and every other
// branch gets a shortcut to it. In the three-question case, Question 2 is ID 9 below Paris and its
// shortcut is ID 10 below Lyon. With a single response there is no other branch, so no shortcut is
// made.
INSTANTIATE_TEST_SUITE_P(
    Cases, WizardStructure,
    ::testing::Values(
        StructureCase{"QuizOneQuestionTwoResponses",
                      Quiz(1, {QStringLiteral("Paris"), QStringLiteral("Lyon")},
                           {QStringLiteral("Right."), QStringLiteral("No, Paris.")}),
                      QStringLiteral("CC00000000 conversation Conversation +\n"
                                     "  CN00000002 nodule What is the capital of France? =What is the capital of France? +\n"
                                     "    CL00000003 alternative Paris =Paris +\n"
                                     "      CN00000004 noduleConclusion Right. =Right.\n"
                                     "    CL00000005 alternative Lyon =Lyon +\n"
                                     "      CN00000006 noduleConclusion No, Paris. =No, Paris.\n")},
        StructureCase{"QuizThreeQuestionsTwoResponses",
                      Quiz(3, {QStringLiteral("Paris"), QStringLiteral("Lyon")},
                           {QStringLiteral("Right."), QStringLiteral("No, Paris.")}),
                      QStringLiteral("CC00000000 conversation Conversation +\n"
                                     "  CN00000002 nodule What is the capital of France? =What is the capital of France? +\n"
                                     "    CL00000003 alternative Paris =Paris +\n"
                                     "      CN00000004 nodule Right. =Right. +\n"
                                     "        CL00000005 alternative Next question please. =Next question please. +\n"
                                     "          CN00000009 nodule Question 2 +\n"
                                     "            CL00000011 alternative Response 1 +\n"
                                     "              CN00000012 nodule Feedback for Response 1 +\n"
                                     "                CL00000013 alternative Next question please. =Next question please. +\n"
                                     "                  CN00000017 nodule Question 3\n"
                                     "                    CL00000019 alternative Response 1\n"
                                     "                      CN00000020 noduleConclusion Feedback for Response 1\n"
                                     "                    CL00000021 alternative Response 2\n"
                                     "                      CN00000022 noduleConclusion Feedback for Response 2\n"
                                     "            CL00000014 alternative Response 2 +\n"
                                     "              CN00000015 nodule Feedback for Response 2 +\n"
                                     "                CL00000016 alternative Next question please. =Next question please. +\n"
                                     "                  CO00000018 noduleShortCut Shortcut to...Question 3\n"
                                     "    CL00000006 alternative Lyon =Lyon +\n"
                                     "      CN00000007 nodule No, Paris. =No, Paris. +\n"
                                     "        CL00000008 alternative Next question please. =Next question please. +\n"
                                     "          CO00000010 noduleShortCut Shortcut to...Question 2\n")},
        StructureCase{"QuizTwoQuestionsOneResponse",
                      Quiz(2, {QStringLiteral("Paris")}, {QStringLiteral("Right.")}),
                      QStringLiteral("CC00000000 conversation Conversation +\n"
                                     "  CN00000002 nodule What is the capital of France? =What is the capital of France? +\n"
                                     "    CL00000003 alternative Paris =Paris +\n"
                                     "      CN00000004 nodule Right. =Right. +\n"
                                     "        CL00000005 alternative Next question please. =Next question please. +\n"
                                     "          CN00000006 nodule Question 2\n"
                                     "            CL00000007 alternative Response 1\n"
                                     "              CN00000008 noduleConclusion Feedback for Response 1\n")},
        StructureCase{"ConversationThreeResponses",
                      Conversation({QStringLiteral("Sorry!"), QStringLiteral("Let me check."),
                                    QStringLiteral("Not my problem.")}),
                      QStringLiteral("CC00000000 conversation Conversation +\n"
                                     "  CN00000002 nodule My order never arrived. =My order never arrived. +\n"
                                     "    CL00000003 alternative Sorry! =Sorry! +\n"
                                     "      CN00000004 nodule Next Comment 1\n"
                                     "    CL00000005 alternative Let me check. =Let me check. +\n"
                                     "      CN00000006 nodule Next Comment 2\n"
                                     "    CL00000007 alternative Not my problem. =Not my problem. +\n"
                                     "      CN00000008 nodule Next Comment 3\n")},
        StructureCase{"ConversationOneResponse", Conversation({QStringLiteral("Sorry!")}),
                      QStringLiteral("CC00000000 conversation Conversation +\n"
                                     "  CN00000002 nodule My order never arrived. =My order never arrived. +\n"
                                     "    CL00000003 alternative Sorry! =Sorry! +\n"
                                     "      CN00000004 nodule Next Comment 1\n")}),
    [](const ::testing::TestParamInfo<StructureCase>& info) { return std::string(info.param.name); });

// The largest answers the lists allow: every count at its top.
TEST(WizardGeneration, LargestQuizIsConsistent) {
    // Fills both lists to kWizardMaxResponses, the largest count the refused cases allow.
    QStringList responses, feedback;
    for (int r = 1; r <= kWizardMaxResponses; ++r) {
        responses << QStringLiteral("Answer %1").arg(r);
        feedback << QStringLiteral("Feedback %1").arg(r);
    }
    // Four characters; the refused FiveCharacters case shows that is the top.
    WizardAnswers a = Quiz(kWizardMaxQuestions, responses, feedback,
                           {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    TestConversation c;
    GenerateFromWizard(c.ops, a);
    ExpectConsistent(c);
    // Per question: the comment and R feedback comments; R responses and, but for
    // the last question, R "Next question please." responses.
    const int q = kWizardMaxQuestions, r = kWizardMaxResponses;
    // Checked against the three-question tree above (q = 3, r = 2): 9 comments, 6 + 4 = 10
    // responses, 2 shortcuts, and 2 conclusions from the last question only.
    EXPECT_EQ(c.doc.nodules.Count(), q * (1 + r));
    EXPECT_EQ(c.doc.alternatives.Count(), q * r + (q - 1) * r);
    // Per question after the first, one branch leads to it and the other r - 1 branches reach it
    // by shortcut.
    EXPECT_EQ(c.doc.noduleShorts.Count(), (q - 1) * (r - 1));
    int endpoints = 0;
    for (const Nodule& comment : c.doc.nodules) endpoints += comment.conclusion ? 1 : 0;
    EXPECT_EQ(endpoints, r);
    // The last shortcut hangs below a "Next question please." response, like every shortcut in the
    // three-question tree.
    EXPECT_EQ(c.tree.Text(c.tree.ParentKey(TestConversation::O(c.doc.noduleShorts.Ids().back()))),
              QStringLiteral("Next question please."));
    // The ordinal of the largest question count is "Tenth".
    EXPECT_EQ(WizardOrdinal(kWizardMaxQuestions), QStringLiteral("Tenth"));
}

struct NameCase {
    const char* name;
    QString text;
    QString expectedName;
};

// Texts are kept whole; names are their first 255 UTF-16 units, one fewer when the
// cut would split a character that takes two.
class WizardLongText : public ::testing::TestWithParam<NameCase> {};

// With two questions, ID 2 is the question, ID 3 its response and ID 4 a feedback comment that
// goes on to question 2, as in the two-question tree above.
TEST_P(WizardLongText, TextKeptWholeAndNameCut) {
    const NameCase& k = GetParam();
    WizardAnswers quiz = Quiz(2, {k.text}, {k.text});
    quiz.questionText = k.text;
    TestConversation c;
    GenerateFromWizard(c.ops, quiz);
    for (int id : {2, 4}) {
        EXPECT_EQ(c.doc.nodules.Item(id).txtText, k.text);
        EXPECT_EQ(c.doc.nodules.Item(id).txtName, k.expectedName);
        EXPECT_EQ(c.tree.Text(TestConversation::N(id)), k.expectedName);
    }
    EXPECT_EQ(c.doc.alternatives.Item(3).txtText, k.text);
    EXPECT_EQ(c.doc.alternatives.Item(3).txtName, k.expectedName);
    ExpectConsistent(c);

    WizardAnswers conversation = Conversation({k.text});
    conversation.openingComment = k.text;
    // Generating again into the same conversation replaces the quiz, so IDs 2 and 3 are the
    // opening comment and first response.
    GenerateFromWizard(c.ops, conversation);
    EXPECT_EQ(c.doc.nodules.Item(2).txtText, k.text);
    EXPECT_EQ(c.doc.nodules.Item(2).txtName, k.expectedName);
    EXPECT_EQ(c.doc.alternatives.Item(3).txtName, k.expectedName);
    ExpectConsistent(c);

    // After reloading, the full text is still there, not only the cut name.
    const QByteArray saved = DocumentFileContent(c.doc, false, QStringLiteral("x"));
    TestConversation back;
    ASSERT_EQ(LoadFromBytes(back.ops, saved, true), LoadResult::Loaded);
    EXPECT_EQ(back.doc.nodules.Item(2).txtText, k.text);
    EXPECT_EQ(DocumentFileContent(back.doc, false, QStringLiteral("x")), saved);
}

// A single character outside the basic plane, so its two UTF-16 units can straddle the 255-unit
// cut.
const QString kSmile = QString::fromUtf8("\xF0\x9F\x99\x82");  // takes two UTF-16 units

// For PairAcrossTheCut, 254 units plus the pair reach 256, so the pair would be split at 255 and
// is dropped, leaving 254. For PairEndingAtTheCut, 253 + 2 = 255 fits exactly, so the pair is
// kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, WizardLongText,
    ::testing::Values(NameCase{"Exactly255", QString(255, QLatin1Char('a')), QString(255, QLatin1Char('a'))},
                      NameCase{"Over255", QString(300, QLatin1Char('b')), QString(255, QLatin1Char('b'))},
                      NameCase{"PairAcrossTheCut", QString(254, QLatin1Char('c')) + kSmile + QStringLiteral("tail"),
                               QString(254, QLatin1Char('c'))},
                      NameCase{"PairEndingAtTheCut", QString(253, QLatin1Char('d')) + kSmile + QStringLiteral("tail"),
                               QString(253, QLatin1Char('d')) + kSmile},
                      NameCase{"LineBreaksKept", QStringLiteral("Line one\r\nLine two"),
                               QStringLiteral("Line one\r\nLine two")}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(WizardGeneration, EmptyTextsKeepTheDefaultNames) {
    // An empty response and an empty feedback too, so every generated object's name would come
    // only from its text.
    WizardAnswers a = Quiz(1, {QString()}, {QString()});
    a.questionText.clear();
    TestConversation c;
    GenerateFromWizard(c.ops, a);
    // Names follow each kind's own counter: the feedback is comment 2 and the response is learner
    // response 1.
    EXPECT_EQ(c.doc.nodules.Item(2).txtName, QStringLiteral("New Character Comment 1"));
    EXPECT_EQ(c.doc.alternatives.Item(3).txtName, QStringLiteral("New Learner Response 1"));
    EXPECT_EQ(c.doc.nodules.Item(4).txtName, QStringLiteral("New Character Comment 2"));
    ExpectConsistent(c);
}

struct CharacterCase {
    const char* name;
    QStringList given;
    QStringList expected;
};

class WizardCharacters : public ::testing::TestWithParam<CharacterCase> {};

// Characters come in order; an empty name gets the default name of its place, and
// the counter ends at the number of Characters so that the next one goes on from there.
TEST_P(WizardCharacters, AddedInOrderWithDefaultNames) {
    const CharacterCase& k = GetParam();
    WizardAnswers a = Conversation({QStringLiteral("Hello")});
    a.characterNames = k.given;
    TestConversation c;
    GenerateFromWizard(c.ops, a);
    QStringList names;
    std::vector<int> ids;
    for (const Agent& agent : c.doc.Agents) {
        names << agent.txtName;
        ids.push_back(agent.objectID);
        EXPECT_EQ(agent.characterID, 0);
    }
    EXPECT_EQ(names, k.expected);
    std::vector<int> inOrder;
    for (int i = 1; i <= int(k.given.size()); ++i) inOrder.push_back(i);
    EXPECT_EQ(ids, inOrder);
    EXPECT_EQ(c.doc.characterIndex, int(k.given.size()));
    EXPECT_EQ(c.ops.AddNewAgentToList(QString(), 0, 0).txtName,
              QStringLiteral("New Character %1").arg(k.given.size() + 1));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WizardCharacters,
    ::testing::Values(
        CharacterCase{"OneNamed", {QStringLiteral("Alex")}, {QStringLiteral("Alex")}},
        CharacterCase{"AllEmpty",
                      {QString(), QString(), QString()},
                      {QStringLiteral("New Character 1"), QStringLiteral("New Character 2"),
                       QStringLiteral("New Character 3")}},
        CharacterCase{"Mixed",
                      {QStringLiteral("Anna"), QString(), QStringLiteral("Bob"), QString()},
                      {QStringLiteral("Anna"), QStringLiteral("New Character 2"), QStringLiteral("Bob"),
                       QStringLiteral("New Character 4")}}),
    [](const ::testing::TestParamInfo<CharacterCase>& info) { return std::string(info.param.name); });

// The title gets the placeholder "<Conversation Title>", and the introduction is kept with its
// CRLF line break.
TEST(WizardGeneration, TitleAndIntroduction) {
    TestConversation c;
    WizardAnswers a = Conversation({QStringLiteral("Hi")});
    a.introduction = true;
    a.introductionText = QStringLiteral("Welcome.\r\nListen well.");
    GenerateFromWizard(c.ops, a);
    EXPECT_EQ(c.doc.ConversationName, QStringLiteral("<Conversation Title>"));
    EXPECT_EQ(c.doc.ConversationIntro, a.introductionText);

    a.introduction = false;  // "no" chosen after the text was typed
    GenerateFromWizard(c.ops, a);
    // Turning the introduction off clears it even though introductionText still holds the typed
    // text.
    EXPECT_EQ(c.doc.ConversationIntro, QString());
}

// Generation empties whatever was open first, so the same answers always give
// the same document.
TEST(WizardGeneration, ReplacesTheOpenDocument) {
    const WizardAnswers a = Quiz(3, {QStringLiteral("Yes"), QStringLiteral("No")},
                                 {QStringLiteral("Good."), QStringLiteral("Bad.")});
    TestConversation fresh;
    GenerateFromWizard(fresh.ops, a);

    TestConversation used;
    // The used conversation gets a comment with a response, a character and an introduction, all
    // of which generation must remove.
    used.New();
    used.AddResponse(used.AddComment(kRoot, QStringLiteral("Old")));
    used.ops.AddNewAgentToList(QStringLiteral("Old Character"), 0, 0);
    used.doc.ConversationIntro = QStringLiteral("Old intro");
    const QString oldToken = used.doc.DocumentToken;
    GenerateFromWizard(used.ops, a);
    EXPECT_EQ(Describe(used), Describe(fresh));
    EXPECT_EQ(DocumentXml(used.doc, false, QStringLiteral("x")), DocumentXml(fresh.doc, false, QStringLiteral("x")));
    // Each generation gives the document a new token, so the replaced document is not mistaken for
    // the old one.
    EXPECT_NE(used.doc.DocumentToken, oldToken);
}

struct RefusedCase {
    const char* name;
    WizardAnswers answers;
};

class WizardRefused : public ::testing::TestWithParam<RefusedCase> {};

// Counts outside the wizard's lists are refused with a message, and the open
// document stays as it was.
TEST_P(WizardRefused, LeavesTheDocumentAlone) {
    const RefusedCase& k = GetParam();
    // The problem text is non-empty for each refused case before generation is tried.
    EXPECT_FALSE(WizardAnswersProblem(k.answers).isEmpty());
    TestConversation c;
    c.New();
    c.AddComment(kRoot, QStringLiteral("Keep me"));
    const QString before = DocumentXml(c.doc, false, QStringLiteral("x"));
    try {
        GenerateFromWizard(c.ops, k.answers);
        ADD_FAILURE() << "generated";
    } catch (const TalveroError& e) {
        EXPECT_EQ(e.number(), ErrorNumber::InvalidArgument);
        // The thrown description is the same text that WizardAnswersProblem gives. The document is
        // unchanged afterwards, so the answers are checked before anything is emptied.
        EXPECT_EQ(e.description(), WizardAnswersProblem(k.answers));
    }
    EXPECT_EQ(DocumentXml(c.doc, false, QStringLiteral("x")), before);
    ExpectConsistent(c);
}

// Takes the answers by value and returns the changed copy, so the shared bases stay valid; a
// captureless lambda converts to the function pointer.
WizardAnswers With(WizardAnswers a, void (*change)(WizardAnswers&)) {
    change(a);
    return a;
}

// Valid bases that each refused case changes in one way only.
const WizardAnswers kQuiz = Quiz(2, {QStringLiteral("A")}, {QStringLiteral("F")});
const WizardAnswers kConversation = Conversation({QStringLiteral("A")});

INSTANTIATE_TEST_SUITE_P(
    Cases, WizardRefused,
    ::testing::Values(
        RefusedCase{"NoCharacter", With(kConversation, [](WizardAnswers& a) { a.characterNames.clear(); })},
        RefusedCase{"FiveCharacters",
                    With(kConversation, [](WizardAnswers& a) { a.characterNames = QStringList(5, QStringLiteral("X")); })},
        RefusedCase{"NoQuestion", With(kQuiz, [](WizardAnswers& a) { a.questionCount = 0; })},
        RefusedCase{"ElevenQuestions", With(kQuiz, [](WizardAnswers& a) { a.questionCount = 11; })},
        RefusedCase{"NoQuizResponse", With(kQuiz, [](WizardAnswers& a) { a.quizResponses.clear(); a.quizFeedback.clear(); })},
        RefusedCase{"SixQuizResponses", With(kQuiz, [](WizardAnswers& a) {
                        a.quizResponses = QStringList(6, QStringLiteral("R"));
                        a.quizFeedback = QStringList(6, QStringLiteral("F"));
                    })},
        RefusedCase{"FeedbackMissing", With(kQuiz, [](WizardAnswers& a) { a.quizResponses << QStringLiteral("B"); })},
        RefusedCase{"NoConversationResponse", With(kConversation, [](WizardAnswers& a) { a.conversationResponses.clear(); })},
        RefusedCase{"SixConversationResponses", With(kConversation, [](WizardAnswers& a) {
                        a.conversationResponses = QStringList(6, QStringLiteral("R"));
                    })}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// The window generates into its session after clearing it: the result is unsaved
// work, so closing asks before it is lost.
TEST(WizardGeneration, GeneratedDocumentCountsAsChanged) {
    // Mirrors the window: the session is cleared, then generated into, and must then have a
    // conversation with unsaved changes, so closing asks before the work is lost.
    MemoryTree tree;
    DocumentSession session(tree);
    session.New();
    ASSERT_FALSE(session.IsModified());
    session.Clear();
    GenerateFromWizard(session.Ops(), Conversation({QStringLiteral("Hi")}));
    EXPECT_TRUE(session.HasConversation());
    EXPECT_TRUE(session.HasUnsavedChanges());
}

}  // namespace
}  // namespace talvero
