/*
 * Builds the warnings log by checking each comment, response and tip, in collection order, against
 * fixed rules and adding one entry per broken rule. A WarningList is pointed at one object at a
 * time with Object. Each Add then appends the object's cut name followed by the rule's suffix, and
 * the name is cut only when that object's first warning is added. Once a list is filled, its
 * caption is made from its count.
 */
#include "core/check/ConversationCheck.h"

#include "core/editing/DropRules.h"
#include "core/editing/NameFromText.h"
#include "core/model/Keys.h"

namespace talvero {

namespace {

// Adds one entry per suffix to the list; the cut name is made once per object.
class WarningList {
public:
    WarningList(QVector<Warning>& list, QChar typeLetter) : m_list(list), m_letter(typeLetter) {}

    void Object(const QString& name, int objectID) {
        // Only the name's address is kept, so the name must outlive this object's Add calls; the
        // loops pass fields of elements still held in the document.
        m_name = &name;
        m_id = objectID;
        // Resetting the cut is required, or the next object's warnings would carry the previous
        // object's name.
        m_cut.clear();
        m_cutMade = false;
    }
    void Add(const QString& suffix) {
        if (!m_cutMade) {
            m_cut = LeftWhole(*m_name, kWarningNameLength);
            m_cutMade = true;
        }
        m_list.append(Warning{m_letter, m_id, m_cut + suffix});
    }

private:
    QVector<Warning>& m_list;
    QChar m_letter;
    const QString* m_name = nullptr;
    int m_id = 0;
    QString m_cut;
    bool m_cutMade = false;
};

QString Caption(qsizetype count, QChar typeLetter) {
    // A count of 0 still yields a caption, such as "0 " followed by the type name and " Warnings".
    return QString::number(count) + QLatin1Char(' ') + TypeName(typeLetter) + QStringLiteral(" Warnings");
}

}  // namespace

QString WarningKey(const Warning& warning) { return BuildConversationKey(warning.typeLetter, warning.objectID); }

CheckResult CheckConversation(const ConversationDocument& document) {
    CheckResult result;
    // Most documents have few warnings; room for one per object avoids most regrowth.
    result.comments.reserve(document.nodules.Count());
    result.responses.reserve(document.alternatives.Count());
    result.tips.reserve(document.Asides.Count());

    WarningList comments(result.comments, TypeLetter::Nodule);
    for (const Nodule& n : document.nodules) {
        comments.Object(n.txtName, n.objectID);
        if (n.txtText.isEmpty()) comments.Add(kMissingTextWarning);
        if (n.agentID == 0) comments.Add(kMissingCharacterWarning);
        // A comment with no child type escapes this warning only when it is marked as a conclusion
        // or holds responses.
        if (n.childType.isNull() && !n.conclusion && !n.HasResponses()) comments.Add(kNotAnEndpointWarning);
    }
    result.commentsCaption = Caption(result.comments.size(), TypeLetter::Nodule);

    WarningList responses(result.responses, TypeLetter::Alternative);
    for (const Alternative& a : document.alternatives) {
        responses.Object(a.txtName, a.objectID);
        if (a.txtText.isEmpty()) responses.Add(kMissingTextWarning);
        // A response leading to a comment shortcut leads somewhere.
        if (a.toNodeID == 0) responses.Add(kMissingNextCommentWarning);
    }
    result.responsesCaption = Caption(result.responses.size(), TypeLetter::Alternative);

    WarningList tips(result.tips, TypeLetter::Aside);
    for (const aside& t : document.Asides) {
        tips.Object(t.txtName, t.objectID);
        if (t.txtText.isEmpty()) tips.Add(kMissingTextWarning);
        if (t.agentID == 0) tips.Add(kMissingCharacterWarning);
    }
    result.tipsCaption = Caption(result.tips.size(), TypeLetter::Aside);

    return result;
}

}  // namespace talvero
