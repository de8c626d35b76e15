#pragma once

#include "core/model/ConversationDocument.h"

#include <QChar>
#include <QString>
#include <QVector>

namespace talvero {

// The text shown when a search finds nothing.
inline const QString kNoResultsText = QStringLiteral("No Results Found");

// Which object types a search goes through. The window keeps one for the whole
// run; a fresh one is "All Objects" with every flag off.
struct SearchScope {
    bool allObjects = true;  // false: "Only Selected Objects", the flagged types alone
    bool charComments = false;
    bool charCommentShorts = false;
    bool learnerResponses = false;
    bool learnerResponseShorts = false;

    // Whether objects of this type letter (N, O, L or T) are searched.
    bool Searches(QChar typeLetter) const;
};

// What to look for: an object is found when the name piece occurs in its name
// or the text piece occurs in its text. Each piece is matched exactly, case
// included, as one whole; an empty piece matches nothing.
struct SearchCriteria {
    QString name;
    QString text;  // line breaks as the document holds them (CR LF)
    SearchScope scope;
};

// One found object.
struct SearchResult {
    QChar typeLetter;    // N, O, L or T
    int objectID = 0;
    QString listedName;  // the name on one line (line breaks as blanks); a shortcut's is its target's
    QString fullName;    // the name as the document holds it, for the tooltip

    bool operator==(const SearchResult& other) const {
        return typeLetter == other.typeLetter && objectID == other.objectID && listedName == other.listedName &&
               fullName == other.fullName;
    }
};

// The tree key of a found object (CO00000007).
QString ResultKey(const SearchResult& result);

// Character Comments, Comment Shortcuts, Learner Responses and Response
// Shortcuts, in that order and each in collection order, that the criteria
// find. A shortcut is judged by the name and text of the object it refers to
// and listed under that name. Coaching Tips, Tip Shortcuts and Characters are
// never searched. Changes nothing.
QVector<SearchResult> SearchObjects(const ConversationDocument& document, const SearchCriteria& criteria);

}  // namespace talvero
