/*
 * Searches a document's comments, responses and their shortcuts by name or text. SearchObjects
 * goes through each collection the scope allows and passes every object's name and text to a
 * Finder, which appends a SearchResult to the shared list whenever either piece occurs. A shortcut
 * is judged and listed by its target's name and text; a shortcut whose target cannot be found is
 * left out.
 */
#include "core/search/ObjectSearch.h"

#include "core/model/Keys.h"
#include "core/model/TextEncoding.h"

namespace talvero {

namespace {

bool Occurs(const QString& piece, const QString& in) {
    // An empty piece never matches, so criteria with only a name set can never match on text.
    return !piece.isEmpty() && in.contains(piece, Qt::CaseSensitive);
}

class Finder {
public:
    Finder(const SearchCriteria& criteria, QVector<SearchResult>& results) : m_criteria(criteria), m_results(results) {}

    // Judges one object by the name and text it is listed under.
    void Judge(QChar typeLetter, int objectID, const QString& name, const QString& text) {
        // Either piece is enough, and a found object is appended once even when both match.
        if (Occurs(m_criteria.name, name) || Occurs(m_criteria.text, text))
            m_results.append(SearchResult{typeLetter, objectID, RemoveLineBreaks(name), name});
    }

private:
    const SearchCriteria& m_criteria;
    QVector<SearchResult>& m_results;
};

}  // namespace

bool SearchScope::Searches(QChar typeLetter) const {
    switch (typeLetter.unicode()) {
    // allObjects overrides the flags, so a fresh scope searches all four types.
    case u'N': return allObjects || charComments;
    case u'O': return allObjects || charCommentShorts;
    case u'L': return allObjects || learnerResponses;
    case u'T': return allObjects || learnerResponseShorts;
    default: return false;
    }
}

QString ResultKey(const SearchResult& result) { return BuildConversationKey(result.typeLetter, result.objectID); }

QVector<SearchResult> SearchObjects(const ConversationDocument& document, const SearchCriteria& criteria) {
    QVector<SearchResult> results;
    // With both pieces empty nothing could match, so the document is not walked at all.
    if (criteria.name.isEmpty() && criteria.text.isEmpty()) return results;
    Finder finder(criteria, results);
    const SearchScope& scope = criteria.scope;

    if (scope.Searches(TypeLetter::Nodule))
        for (const Nodule& n : document.nodules) finder.Judge(TypeLetter::Nodule, n.objectID, n.txtName, n.txtText);
    if (scope.Searches(TypeLetter::NoduleShort))
        for (const NoduleShort& s : document.noduleShorts)
            if (const Nodule* target = document.nodules.Find(s.noduleID))
                finder.Judge(TypeLetter::NoduleShort, s.objectID, target->txtName, target->txtText);
    if (scope.Searches(TypeLetter::Alternative))
        for (const Alternative& a : document.alternatives)
            finder.Judge(TypeLetter::Alternative, a.objectID, a.txtName, a.txtText);
    if (scope.Searches(TypeLetter::AlternativeShort))
        for (const AlternativeShort& s : document.alternativeShorts)
            if (const Alternative* target = document.alternatives.Find(s.alternativeID))
                finder.Judge(TypeLetter::AlternativeShort, s.objectID, target->txtName, target->txtText);
    return results;
}

}  // namespace talvero
