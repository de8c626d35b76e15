#pragma once

#include "core/model/ConversationDocument.h"

#include <QChar>
#include <QString>
#include <QVector>

namespace talvero {

// Entry suffixes of the warnings log.
inline const QString kMissingTextWarning = QStringLiteral("...Missing Text");
inline const QString kMissingCharacterWarning = QStringLiteral("...Missing Assigned Character");
inline const QString kNotAnEndpointWarning = QStringLiteral("...Is Not an Endpoint, Missing Learner Responses");
inline const QString kMissingNextCommentWarning = QStringLiteral("...Missing Next Character Comment");
// A warning shows this many UTF-16 units of the object's name (one fewer when
// the cut would split a character that takes two units), without "...".
constexpr int kWarningNameLength = 40;

// One entry of the warnings log: which object it is about and what it says.
struct Warning {
    QChar typeLetter;  // TypeLetter::Nodule, Alternative or Aside
    int objectID = 0;
    QString text;      // the cut name followed directly by the rule's suffix

    bool operator==(const Warning& other) const {
        return typeLetter == other.typeLetter && objectID == other.objectID && text == other.text;
    }
};

// The tree key of the object a warning is about (CN00000012).
QString WarningKey(const Warning& warning);

// The three lists of the warnings log with their captions ("3 Learner Response
// Warnings"), each list in collection order and each object's entries in rule
// order. Counts are 32-bit: any number of warnings is listed.
struct CheckResult {
    QVector<Warning> comments;
    QVector<Warning> responses;
    QVector<Warning> tips;
    QString commentsCaption;
    QString responsesCaption;
    QString tipsCaption;

    int Total() const { return int(comments.size() + responses.size() + tips.size()); }
};

// Finds every incomplete Character Comment, Learner Response and Coaching Tip.
// Texts are compared exactly (a text of blanks is not missing); Characters,
// shortcuts and the conversation's own properties are never examined, and
// identifiers held are not checked against existing objects.
CheckResult CheckConversation(const ConversationDocument& document);

}  // namespace talvero
