/*
 * Tests SearchObjects, which matches name and text substrings against comments, responses and
 * their shortcuts and lists each hit once, and SearchScope, which picks the object types. SetUp
 * fills the collections directly, and Search turns each result into its key and listed name so
 * cases compare plain strings. Results are grouped by type (comments, comment shortcuts,
 * responses, response shortcuts) and, within a type, follow collection order rather than
 * identifier order.
 */
#include "core/search/ObjectSearch.h"

#include "TestConversation.h"

#include <gtest/gtest.h>

#include <vector>

using namespace talvero;

namespace {

// Comments, responses, their shortcuts, a tip and a Character, written straight
// into the collections so that names and texts are exactly as given.
class ObjectSearchTest : public ::testing::Test {
protected:
    // Comments are added as 4, 1, 2, 3, 5 so that collection order differs from identifier order.
    // Shortcut 11 points at comment 2, 10 at 3 and 12 at 5; response shortcuts 31 and 30 point at
    // responses 21 and 20.
    void SetUp() override {
        Comment(4, QStringLiteral("Hello twice"), QStringLiteral("Hello again"));
        Comment(1, QStringLiteral("Say Hello there"), QStringLiteral("Good morning"));
        Comment(2, QStringLiteral("say hello there"), QStringLiteral("nothing"));
        Comment(3, QStringLiteral("Weather"), QStringLiteral("Hello, the weather"));
        Comment(5, QStringLiteral("Line\r\nbreak"), QString());
        doc.noduleShorts.AddAndCreate(11, 4, TypeLetter::Nodule, 2);
        doc.noduleShorts.AddAndCreate(10, 4, TypeLetter::Nodule, 3);
        doc.noduleShorts.AddAndCreate(12, 4, TypeLetter::Nodule, 5);
        Response(20, QStringLiteral("Fine"), QStringLiteral("I am fine, Hello"));
        Response(21, QStringLiteral("Bad"), QStringLiteral("bad\r\nday"));
        doc.alternativeShorts.AddAndCreate(31, 1, 21);
        doc.alternativeShorts.AddAndCreate(30, 1, 20);
        // Never searched, whatever they hold.
        doc.Asides.Add(40, 1, QStringLiteral("Hello tip")).txtText = QStringLiteral("Hello");
        doc.AsideShorts.AddAndCreate(41, 2, 40);
        doc.Agents.Add(50, QStringLiteral("Hello"), 1);
    }

    void Comment(int id, const QString& name, const QString& text) {
        doc.nodules.Add(id, 0, name).txtText = text;
    }
    void Response(int id, const QString& name, const QString& text) {
        doc.alternatives.AddAndCreate(id, 1, name).txtText = text;
    }

    // "CN00000001 Say Hello there" per result.
    std::vector<QString> Search(const SearchCriteria& criteria) const {
        std::vector<QString> lines;
        // The key is the type letters followed by the identifier padded to eight digits, so
        // comment 4 gives "CN00000004".
        for (const SearchResult& r : SearchObjects(doc, criteria)) lines.push_back(ResultKey(r) + QLatin1Char(' ') + r.listedName);
        return lines;
    }

    ConversationDocument doc;
};

// Builds a scope with allObjects off and one flag per searchable type.
SearchScope Only(bool comments, bool commentShorts, bool responses, bool responseShorts) {
    SearchScope scope;
    scope.allObjects = false;
    scope.charComments = comments;
    scope.charCommentShorts = commentShorts;
    scope.learnerResponses = responses;
    scope.learnerResponseShorts = responseShorts;
    return scope;
}

TEST_F(ObjectSearchTest, CriteriaAndScopeGiveResultsInTypeThenCollectionOrder) {
    SearchScope allWithFlags = Only(false, false, true, false);
    allWithFlags.allObjects = true;  // the flags count only with "Only Selected Objects"
    struct Case {
        const char* label;
        SearchCriteria criteria;
        std::vector<QString> lines;
    };
    // A name search for "Hello" misses "say hello there" because matching is case-sensitive. The
    // text match on comment 3 also lists shortcut 10 under its target's name. Comment 4 matches
    // both boxes yet appears once. " Hello" with its leading space misses "Hello twice", whose
    // name starts with the word.
    const std::vector<Case> cases = {
        {"name is case-sensitive", {QStringLiteral("Hello"), QString(), {}},
         {"CN00000004 Hello twice", "CN00000001 Say Hello there"}},
        {"lower-case name", {QStringLiteral("hello"), QString(), {}},
         {"CN00000002 say hello there", "CO00000011 say hello there"}},
        {"text: shortcuts judged by their targets, each on its own", {QString(), QStringLiteral("Hello"), {}},
         {"CN00000004 Hello twice", "CN00000003 Weather", "CO00000010 Weather", "CL00000020 Fine",
          "CT00000030 Fine"}},
        {"name or text, each object once", {QStringLiteral("Hello"), QStringLiteral("Hello"), {}},
         {"CN00000004 Hello twice", "CN00000001 Say Hello there", "CN00000003 Weather", "CO00000010 Weather",
          "CL00000020 Fine", "CT00000030 Fine"}},
        {"the name box searches names only", {QStringLiteral("morning"), QString(), {}}, {}},
        {"the text box searches texts only", {QString(), QStringLiteral("Weather"), {}}, {}},
        {"no trimming", {QStringLiteral(" Hello"), QString(), {}}, {"CN00000001 Say Hello there"}},
        {"no word splitting", {QStringLiteral("Hello Say"), QString(), {}}, {}},
        {"both boxes empty", {QString(), QString(), {}}, {}},
        {"both boxes empty with flags", {QString(), QString(), Only(true, true, true, true)}, {}},
        {"only responses", {QStringLiteral("Hello"), QStringLiteral("Hello"), Only(false, false, true, false)},
         {"CL00000020 Fine"}},
        {"only the two shortcut types", {QString(), QStringLiteral("Hello"), Only(false, true, false, true)},
         {"CO00000010 Weather", "CT00000030 Fine"}},
        {"only selected, no flag", {QStringLiteral("Hello"), QStringLiteral("Hello"), Only(false, false, false, false)},
         {}},
        {"all objects ignores the flags", {QStringLiteral("Fine"), QString(), allWithFlags},
         {"CL00000020 Fine", "CT00000030 Fine"}},
        {"name with a line break listed on one line", {QStringLiteral("break"), QString(), {}},
         {"CN00000005 Line break", "CO00000012 Line break"}},
        {"text across a stored line break", {QString(), QStringLiteral("d\r\nd"), {}},
         {"CL00000021 Bad", "CT00000031 Bad"}},
        {"a lone LF is not the stored line break", {QString(), QStringLiteral("d\nd"), {}}, {}},
        {"tips and Characters never", {QStringLiteral("Hello tip"), QString(), {}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Search(c.criteria), c.lines);
    }
}

// The listed name puts a space where the stored CRLF was, while the full name keeps the CRLF; the
// shortcut result carries its target's names.
TEST_F(ObjectSearchTest, ResultCarriesItsTypeIdentifierAndFullName) {
    SearchCriteria criteria;
    criteria.name = QStringLiteral("Line");
    const QVector<SearchResult> results = SearchObjects(doc, criteria);
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0], (SearchResult{TypeLetter::Nodule, 5, QStringLiteral("Line break"), QStringLiteral("Line\r\nbreak")}));
    EXPECT_EQ(results[1], (SearchResult{TypeLetter::NoduleShort, 12, QStringLiteral("Line break"), QStringLiteral("Line\r\nbreak")}));
}

// A default scope searches comments, responses and both shortcut types, but not tips, tip
// shortcuts, the conversation or the None letter.
TEST(SearchScopeTest, FreshScopeSearchesEveryTypeButTips) {
    const SearchScope scope;
    for (QChar letter : {TypeLetter::Nodule, TypeLetter::NoduleShort, TypeLetter::Alternative, TypeLetter::AlternativeShort})
        EXPECT_TRUE(scope.Searches(letter)) << letter.toLatin1();
    for (QChar letter : {TypeLetter::Aside, TypeLetter::AsideShort, TypeLetter::Conversation, TypeLetter::None})
        EXPECT_FALSE(scope.Searches(letter)) << letter.toLatin1();
}

}  // namespace
