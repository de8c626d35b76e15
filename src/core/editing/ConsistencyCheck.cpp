/*
 * Checks a conversation document against itself and against the keyed tree that displays it, and
 * returns one readable text per problem found; it changes nothing. A Checker made for each call
 * first checks each collection on its own and the identifiers they share. It then checks the links
 * between comments, responses, shortcuts and tips in both directions, then which objects the root
 * comment reaches, and last the tree's nodes, parents, texts, icons and child order. Problems
 * gather in m_problems in the order they are found. The options turn off the Character check,
 * allow a placeholder text on shortcut nodes and decide whether comment shortcut icons must match
 * their target.
 */
#include "core/editing/ConsistencyCheck.h"

#include "core/editing/TreeIcons.h"
#include "core/model/Keys.h"

#include <QSet>

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace talvero {

namespace {

// Every report names objects with these words; any letter other than the six object letters gives
// "Character", which is how Agents, checked with TypeLetter::None, get named.
QString KindName(QChar letter) {
    switch (letter.unicode()) {
    case u'N': return QStringLiteral("Character Comment");
    case u'O': return QStringLiteral("Comment Shortcut");
    case u'L': return QStringLiteral("Learner Response");
    case u'T': return QStringLiteral("Response Shortcut");
    case u'S': return QStringLiteral("Coaching Tip");
    case u'I': return QStringLiteral("Tip Shortcut");
    default: return QStringLiteral("Character");
    }
}

// For example, the Coaching Tip letter and 12 give "Coaching Tip 12".
QString Describe(QChar letter, int id) { return KindName(letter) + QLatin1Char(' ') + QString::number(id); }

// A null letter reads as none, so an unset childType or toNodeType does not show as an empty pair
// of quotes.
QString LetterText(QChar letter) {
    if (letter.isNull()) return QStringLiteral("none");
    return QLatin1Char('"') + QString(letter) + QLatin1Char('"');
}

// An object named in a report; its text is made only when something is reported.
struct Who {
    QChar letter;
    int id;
    // The Conversation letter gives a fixed text whatever id holds; every other letter goes
    // through Describe.
    QString Text() const {
        if (letter == TypeLetter::Conversation) return QStringLiteral("The conversation");
        return Describe(letter, id);
    }
};

QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Comments with conclusion set must show the conclusion icon, all others the plain comment icon.
const QString& CommentIcon(bool endpoint) { return endpoint ? TreeIcon::NoduleConclusion : TreeIcon::Nodule; }

// Conclusion is tested before interrupt, so a target with both flags expects the conclusion
// shortcut icon.
const QString& CommentShortcutIcon(const Nodule& target) {
    if (target.conclusion) return TreeIcon::NoduleConclusionShortCut;
    if (target.interrupt) return TreeIcon::NoduleInterruptShortCut;
    return TreeIcon::NoduleShortCut;
}

// Used when the exact icon cannot be expected, because the target is missing or the option is off;
// any of the three comment shortcut icons then passes.
bool IsCommentShortcutIcon(const QString& icon) {
    return icon == TreeIcon::NoduleShortCut || icon == TreeIcon::NoduleConclusionShortCut ||
           icon == TreeIcon::NoduleInterruptShortCut;
}

// Holds references to the document, tree and options, so it must not outlive them;
// CheckConsistency builds a new one per call, and m_sharedIds and m_expectedKeys therefore start
// empty each time.
class Checker {
public:
    Checker(const ConversationDocument& doc, const KeyedTree& tree, const ConsistencyOptions& options)
        : m_doc(doc), m_tree(tree), m_options(options) {}

    // CheckMembers runs first for every collection so that m_sharedIds is complete; Agents come
    // first, so in a clash the Character is named as the earlier holder.
    QStringList Run() {
        CheckMembers(m_doc.Agents, TypeLetter::None, "Agents", true);
        CheckMembers(m_doc.nodules, TypeLetter::Nodule, "nodules", true);
        CheckMembers(m_doc.alternatives, TypeLetter::Alternative, "alternatives", true);
        CheckMembers(m_doc.noduleShorts, TypeLetter::NoduleShort, "noduleShorts", true);
        // Response Shortcuts have an identifier space of their own.
        CheckMembers(m_doc.alternativeShorts, TypeLetter::AlternativeShort, "alternativeShorts", false);
        CheckMembers(m_doc.Asides, TypeLetter::Aside, "Asides", true);
        CheckMembers(m_doc.AsideShorts, TypeLetter::AsideShort, "AsideShorts", true);
        CheckComments();
        CheckResponses();
        CheckCommentShortcuts();
        CheckResponseShortcuts();
        CheckTips();
        CheckTipShortcuts();
        CheckReachableFromRootComment();
        CheckTree();
        return m_problems;
    }

private:
    void Report(const QString& problem) { m_problems.append(problem); }

    // For one collection, reports: an element met twice while iterating, identifier 0, an element
    // that Find by its own identifier does not return, and, for shared-space collections, an
    // identifier an earlier object already holds. For example, two entries with id 7 cannot both
    // be what Find(7) returns, so at least one is reported.
    template <class Coll>
    void CheckMembers(const Coll& coll, QChar letter, const char* listName, bool sharedSpace) {
        const QString list = QLatin1String(listName);
        // Addresses rather than identifiers, so two different objects with equal ids are not taken
        // for a repeat here; Find and m_sharedIds catch that case.
        std::unordered_set<const void*> seen;
        for (const auto& o : coll) {
            const Who who{letter, o.objectID};
            // A repeat is reported once and skips the other checks, so the same object is not
            // reported again for its identifier.
            if (!seen.insert(&o).second) {
                Report(who.Text() + QStringLiteral(" is listed more than once in ") + list);
                continue;
            }
            if (o.objectID == 0) Report(who.Text() + QStringLiteral(" has the identifier 0"));
            if (coll.Find(o.objectID) != &o)
                Report(who.Text() + QStringLiteral(" is not filed under its own identifier in ") + list);
            if (sharedSpace) {
                // emplace keeps the first holder; Character 5 followed by Coaching Tip 5 gives
                // "The identifier 5 is held by both Character 5 and Coaching Tip 5".
                auto [it, fresh] = m_sharedIds.emplace(o.objectID, who);
                if (!fresh)
                    Report(QStringLiteral("The identifier %1 is held by both %2 and %3").arg(o.objectID).arg(it->second.Text(), who.Text()));
            }
        }
    }

    // agentID 0 means no Character; existence is checked only when options.charactersExist is set.
    void CheckCharacter(const Who& who, int agentID) {
        if (m_options.charactersExist && agentID != 0 && !m_doc.Agents.Contains(agentID))
            Report(who.Text() + QStringLiteral(" names Character %1, which does not exist").arg(agentID));
    }

    void CheckComments() {
        // Counts comments whose parentType is the conversation; more than one is reported once
        // after the loop. None at all is not reported here, but then the reachability walk cannot
        // start and reports every object.
        int roots = 0;
        for (const Nodule& c : m_doc.nodules) {
            const Who who{TypeLetter::Nodule, c.objectID};
            CheckCommentPlace(c, who, roots);
            CheckCommentBelow(c, who);
            CheckCommentLists(c, who);
            CheckCommentTip(c, who);
            CheckCharacter(who, c.agentID);
        }
        if (roots > 1) Report(QStringLiteral("%1 Character Comments stand directly under the conversation").arg(roots));
    }

    // A comment can stand in three places: under the conversation, where parentID must be 0 and
    // RootNodeID must name it; after a comment; or after a response. In each case the parent must
    // point back at it.
    void CheckCommentPlace(const Nodule& c, const Who& who, int& roots) {
        if (c.parentType == TypeLetter::Conversation) {
            ++roots;
            if (c.parentID != 0)
                Report(who.Text() + QStringLiteral(" stands under the conversation but has parentID %1").arg(c.parentID));
            if (m_doc.RootNodeID != c.objectID)
                Report(QStringLiteral("RootNodeID is %1, but the root comment is ").arg(m_doc.RootNodeID) + who.Text());
        } else if (c.parentType == TypeLetter::Nodule) {
            // The preceding comment must have childType Nodule and its toNodeType and toNodeID
            // must name this comment.
            const Nodule* p = m_doc.nodules.Find(c.parentID);
            if (!p)
                Report(who.Text() + QStringLiteral(" follows ") + Describe(TypeLetter::Nodule, c.parentID) +
                       QStringLiteral(", which does not exist"));
            else if (p->childType != TypeLetter::Nodule || p->toNodeType != TypeLetter::Nodule || p->toNodeID != c.objectID)
                Report(who.Text() + QStringLiteral(" follows ") + Describe(TypeLetter::Nodule, p->objectID) +
                       QStringLiteral(", which does not continue into it (childType %1, toNodeType %2, toNodeID %3)")
                           .arg(LetterText(p->childType), LetterText(p->toNodeType))
                           .arg(p->toNodeID));
        } else if (c.parentType == TypeLetter::Alternative) {
            // The leading response must have toNodeType Nodule and toNodeID equal to this
            // comment's id.
            const Alternative* r = m_doc.alternatives.Find(c.parentID);
            if (!r)
                Report(who.Text() + QStringLiteral(" is led to by ") + Describe(TypeLetter::Alternative, c.parentID) +
                       QStringLiteral(", which does not exist"));
            else if (r->toNodeType != TypeLetter::Nodule || r->toNodeID != c.objectID)
                Report(who.Text() + QStringLiteral(" is led to by ") + Describe(TypeLetter::Alternative, r->objectID) +
                       QStringLiteral(", which leads elsewhere (toNodeType %1, toNodeID %2)")
                           .arg(LetterText(r->toNodeType))
                           .arg(r->toNodeID));
        } else {
            Report(who.Text() + QStringLiteral(" has the parentType ") + LetterText(c.parentType));
        }
    }

    // childType Alternative needs at least one response, and responses need childType Alternative.
    // childType Nodule needs a nonzero toNodeID. Any other non-null childType is reported. With a
    // null or Alternative childType there must be no continuation at all.
    void CheckCommentBelow(const Nodule& c, const Who& who) {
        const bool responses = c.HasResponses();
        if (c.childType == TypeLetter::Alternative) {
            if (!responses) Report(who.Text() + QStringLiteral(" has childType \"L\" but no responses"));
        } else if (responses) {
            Report(who.Text() + QStringLiteral(" has responses but childType ") + LetterText(c.childType));
        }
        if (c.childType == TypeLetter::Nodule) {
            if (c.toNodeID == 0) Report(who.Text() + QStringLiteral(" has childType \"N\" but no continuation"));
        } else if (!c.childType.isNull() && c.childType != TypeLetter::Alternative) {
            Report(who.Text() + QStringLiteral(" has the childType ") + LetterText(c.childType));
        } else if (c.toNodeID != 0 || !c.toNodeType.isNull()) {
            Report(who.Text() + QStringLiteral(" has a continuation (toNodeType %1, toNodeID %2) but childType %3")
                             .arg(LetterText(c.toNodeType))
                             .arg(c.toNodeID)
                             .arg(LetterText(c.childType)));
        }
        // Runs even after a childType problem was reported, so a dangling or one-sided
        // continuation is still traced.
        CheckContinuation(who, TypeLetter::Nodule, c.objectID, c.toNodeType, c.toNodeID);
    }

    // The object that a comment or response leads to must name it as its place.
    void CheckContinuation(const Who& who, QChar fromLetter, int fromId, QChar toType, int toId) {
        // toNodeID 0 means no continuation, and toNodeType must then be null as well.
        if (toId == 0) {
            if (!toType.isNull()) Report(who.Text() + QStringLiteral(" has toNodeType %1 but toNodeID 0").arg(LetterText(toType)));
            return;
        }
        // Only a comment or a comment shortcut can be led to, and it must name the source as its
        // place with the same letter. For example, response 8 leading to comment 20 needs comment
        // 20 to have parentType Alternative and parentID 8.
        if (toType == TypeLetter::Nodule) {
            const Nodule* n = m_doc.nodules.Find(toId);
            if (!n)
                Report(who.Text() + QStringLiteral(" leads to ") + Describe(toType, toId) + QStringLiteral(", which does not exist"));
            else if (n->parentType != fromLetter || n->parentID != fromId)
                Report(who.Text() + QStringLiteral(" leads to ") + Describe(toType, toId) +
                       QStringLiteral(", whose place is %1 %2").arg(LetterText(n->parentType)).arg(n->parentID));
        } else if (toType == TypeLetter::NoduleShort) {
            const NoduleShort* s = m_doc.noduleShorts.Find(toId);
            if (!s)
                Report(who.Text() + QStringLiteral(" leads to ") + Describe(toType, toId) + QStringLiteral(", which does not exist"));
            else if (s->parentType != fromLetter || s->parentID != fromId)
                Report(who.Text() + QStringLiteral(" leads to ") + Describe(toType, toId) +
                       QStringLiteral(", whose place is %1 %2").arg(LetterText(s->parentType)).arg(s->parentID));
        } else {
            Report(who.Text() + QStringLiteral(" leads to identifier %1 with the toNodeType %2").arg(toId).arg(LetterText(toType)));
        }
    }

    // The comment's own response list and the document list are compared by address, so equal
    // identifiers are not enough: they must be one object. parentID is compared only when they are
    // one, so a stray copy is reported once, not twice.
    void CheckCommentLists(const Nodule& c, const Who& who) {
        for (const Alternative& r : c.alternatives) {
            const Who what{TypeLetter::Alternative, r.objectID};
            if (c.alternatives.Find(r.objectID) != &r)
                Report(what.Text() + QStringLiteral(" is not filed under its own identifier in the responses of ") + who.Text());
            if (m_doc.alternatives.Find(r.objectID) != &r)
                Report(who.Text() + QStringLiteral(" lists ") + what.Text() +
                       (m_doc.alternatives.Contains(r.objectID) ? QStringLiteral(", a different object from the one in alternatives")
                                                                : QStringLiteral(", which is not in alternatives")));
            else if (r.parentID != c.objectID)
                Report(who.Text() + QStringLiteral(" lists ") + what.Text() + QStringLiteral(", which answers Character Comment %1").arg(r.parentID));
        }
        // Same rule for response shortcuts, checked against alternativeShorts, which has its own
        // identifier space.
        for (const AlternativeShort& s : c.alternativeShorts) {
            const Who what{TypeLetter::AlternativeShort, s.objectID};
            if (c.alternativeShorts.Find(s.objectID) != &s)
                Report(what.Text() + QStringLiteral(" is not filed under its own identifier in the response shortcuts of ") + who.Text());
            if (m_doc.alternativeShorts.Find(s.objectID) != &s)
                Report(who.Text() + QStringLiteral(" lists ") + what.Text() +
                       (m_doc.alternativeShorts.Contains(s.objectID)
                            ? QStringLiteral(", a different object from the one in alternativeShorts")
                            : QStringLiteral(", which is not in alternativeShorts")));
            else if (s.parentID != c.objectID)
                Report(who.Text() + QStringLiteral(" lists ") + what.Text() + QStringLiteral(", which stands under Character Comment %1").arg(s.parentID));
        }
    }

    // asideType chooses between a tip and a tip shortcut, and asideID names it. The tip must name
    // the comment back, through noduleID for tips and parentID for tip shortcuts. An asideID
    // without asideType is reported too.
    void CheckCommentTip(const Nodule& c, const Who& who) {
        if (c.asideType == TypeLetter::Aside) {
            const aside* t = m_doc.Asides.Find(c.asideID);
            if (!t)
                Report(who.Text() + QStringLiteral(" has ") + Describe(TypeLetter::Aside, c.asideID) + QStringLiteral(", which does not exist"));
            else if (t->noduleID != c.objectID)
                Report(who.Text() + QStringLiteral(" has ") + Describe(TypeLetter::Aside, c.asideID) +
                       QStringLiteral(", which belongs to Character Comment %1").arg(t->noduleID));
        } else if (c.asideType == TypeLetter::AsideShort) {
            const asideShort* s = m_doc.AsideShorts.Find(c.asideID);
            if (!s)
                Report(who.Text() + QStringLiteral(" has ") + Describe(TypeLetter::AsideShort, c.asideID) +
                       QStringLiteral(", which does not exist"));
            else if (s->parentID != c.objectID)
                Report(who.Text() + QStringLiteral(" has ") + Describe(TypeLetter::AsideShort, c.asideID) +
                       QStringLiteral(", which belongs to Character Comment %1").arg(s->parentID));
        } else if (!c.asideType.isNull()) {
            Report(who.Text() + QStringLiteral(" has the asideType ") + LetterText(c.asideType));
        } else if (c.asideID != 0) {
            Report(who.Text() + QStringLiteral(" has asideID %1 but no asideType").arg(c.asideID));
        }
    }

    // Checks from the response side: the parent comment's list must hold this very object. This
    // catches responses in alternatives that no comment lists.
    void CheckResponses() {
        for (const Alternative& r : m_doc.alternatives) {
            const Who who{TypeLetter::Alternative, r.objectID};
            const Nodule* c = m_doc.nodules.Find(r.parentID);
            if (!c)
                Report(who.Text() + QStringLiteral(" answers ") + Describe(TypeLetter::Nodule, r.parentID) +
                       QStringLiteral(", which does not exist"));
            else if (c->alternatives.Find(r.objectID) != &r)
                Report(who.Text() + QStringLiteral(" is not among the responses of ") + Describe(TypeLetter::Nodule, c->objectID));
            // Responses get the same continuation check that CheckCommentBelow gives comments.
            CheckContinuation(who, TypeLetter::Alternative, r.objectID, r.toNodeType, r.toNodeID);
        }
    }

    // Comment shortcuts may stand after a comment or a response, never directly under the
    // conversation. The comment they refer to, noduleID, must exist wherever they stand.
    void CheckCommentShortcuts() {
        for (const NoduleShort& s : m_doc.noduleShorts) {
            const Who who{TypeLetter::NoduleShort, s.objectID};
            if (s.parentType == TypeLetter::Nodule) {
                const Nodule* p = m_doc.nodules.Find(s.parentID);
                if (!p)
                    Report(who.Text() + QStringLiteral(" follows ") + Describe(TypeLetter::Nodule, s.parentID) +
                           QStringLiteral(", which does not exist"));
                else if (p->childType != TypeLetter::Nodule || p->toNodeType != TypeLetter::NoduleShort ||
                         p->toNodeID != s.objectID)
                    Report(who.Text() + QStringLiteral(" follows ") + Describe(TypeLetter::Nodule, p->objectID) +
                           QStringLiteral(", which does not continue into it (childType %1, toNodeType %2, toNodeID %3)")
                               .arg(LetterText(p->childType), LetterText(p->toNodeType))
                               .arg(p->toNodeID));
            } else if (s.parentType == TypeLetter::Alternative) {
                const Alternative* r = m_doc.alternatives.Find(s.parentID);
                if (!r)
                    Report(who.Text() + QStringLiteral(" is led to by ") + Describe(TypeLetter::Alternative, s.parentID) +
                           QStringLiteral(", which does not exist"));
                else if (r->toNodeType != TypeLetter::NoduleShort || r->toNodeID != s.objectID)
                    Report(who.Text() + QStringLiteral(" is led to by ") + Describe(TypeLetter::Alternative, r->objectID) +
                           QStringLiteral(", which leads elsewhere (toNodeType %1, toNodeID %2)")
                               .arg(LetterText(r->toNodeType))
                               .arg(r->toNodeID));
            } else {
                Report(who.Text() + QStringLiteral(" has the parentType ") + LetterText(s.parentType));
            }
            if (!m_doc.nodules.Contains(s.noduleID))
                Report(who.Text() + QStringLiteral(" refers to ") + Describe(TypeLetter::Nodule, s.noduleID) +
                       QStringLiteral(", which does not exist"));
        }
    }

    // Response shortcuts stand only under comments and must be in that comment's list by address;
    // the response they refer to, alternativeID, must exist.
    void CheckResponseShortcuts() {
        for (const AlternativeShort& s : m_doc.alternativeShorts) {
            const Who who{TypeLetter::AlternativeShort, s.objectID};
            const Nodule* c = m_doc.nodules.Find(s.parentID);
            if (!c)
                Report(who.Text() + QStringLiteral(" stands under ") + Describe(TypeLetter::Nodule, s.parentID) +
                       QStringLiteral(", which does not exist"));
            else if (c->alternativeShorts.Find(s.objectID) != &s)
                Report(who.Text() + QStringLiteral(" is not among the response shortcuts of ") + Describe(TypeLetter::Nodule, c->objectID));
            if (!m_doc.alternatives.Contains(s.alternativeID))
                Report(who.Text() + QStringLiteral(" refers to ") + Describe(TypeLetter::Alternative, s.alternativeID) +
                       QStringLiteral(", which does not exist"));
        }
    }

    // A tip and its comment must name each other; when the comment names another tip, the report
    // gives the comment's current asideType and asideID.
    void CheckTips() {
        for (const aside& t : m_doc.Asides) {
            const Who who{TypeLetter::Aside, t.objectID};
            const Nodule* c = m_doc.nodules.Find(t.noduleID);
            if (!c)
                Report(who.Text() + QStringLiteral(" belongs to ") + Describe(TypeLetter::Nodule, t.noduleID) +
                       QStringLiteral(", which does not exist"));
            else if (c->asideType != TypeLetter::Aside || c->asideID != t.objectID)
                Report(who.Text() + QStringLiteral(" belongs to ") + Describe(TypeLetter::Nodule, c->objectID) +
                       QStringLiteral(", whose tip is %1 %2").arg(LetterText(c->asideType)).arg(c->asideID));
            // Tips carry a Character, checked as the Character of comments is.
            CheckCharacter(who, t.agentID);
        }
    }

    // Tip shortcuts link with their comment as tips do; the tip they refer to, asideID, must exist
    // in Asides.
    void CheckTipShortcuts() {
        for (const asideShort& s : m_doc.AsideShorts) {
            const Who who{TypeLetter::AsideShort, s.objectID};
            const Nodule* c = m_doc.nodules.Find(s.parentID);
            if (!c)
                Report(who.Text() + QStringLiteral(" belongs to ") + Describe(TypeLetter::Nodule, s.parentID) +
                       QStringLiteral(", which does not exist"));
            else if (c->asideType != TypeLetter::AsideShort || c->asideID != s.objectID)
                Report(who.Text() + QStringLiteral(" belongs to ") + Describe(TypeLetter::Nodule, c->objectID) +
                       QStringLiteral(", whose tip is %1 %2").arg(LetterText(c->asideType)).arg(c->asideID));
            if (!m_doc.Asides.Contains(s.asideID))
                Report(who.Text() + QStringLiteral(" refers to ") + Describe(TypeLetter::Aside, s.asideID) +
                       QStringLiteral(", which does not exist"));
        }
    }

    // Follows the links down from the root comment, as the document writer does:
    // whatever it cannot reach would be lost on saving.
    void CheckReachableFromRootComment() {
        // One reached set per kind, so equal identifiers of different kinds never mark each other
        // as reached.
        std::unordered_set<int> comments, responses, commentShortcuts, responseShortcuts, tips, tipShortcuts;
        const Nodule* root = m_doc.nodules.Find(m_doc.RootNodeID);
        std::vector<const Nodule*> pending;
        // The walk starts only when RootNodeID names a comment standing under the conversation;
        // otherwise nothing is reached and every object is reported as lost.
        if (root && root->parentType == TypeLetter::Conversation) {
            comments.insert(root->objectID);
            pending.push_back(root);
        }
        // Comments are queued only the first time they are reached, which ends the walk on loops
        // of continuations. Comment shortcuts are marked but not followed, so a comment reached
        // only through a shortcut counts as lost.
        auto follow = [&](QChar type, int id) {
            if (id == 0) return;
            if (type == TypeLetter::Nodule) {
                const Nodule* n = m_doc.nodules.Find(id);
                if (n && comments.insert(id).second) pending.push_back(n);
            } else if (type == TypeLetter::NoduleShort && m_doc.noduleShorts.Contains(id)) {
                commentShortcuts.insert(id);
            }
        };
        while (!pending.empty()) {
            const Nodule* c = pending.back();
            pending.pop_back();
            for (const Alternative& r : c->alternatives)
                if (responses.insert(r.objectID).second) follow(r.toNodeType, r.toNodeID);
            for (const AlternativeShort& s : c->alternativeShorts) responseShortcuts.insert(s.objectID);
            follow(c->toNodeType, c->toNodeID);
            // Tips and tip shortcuts are marked by asideID without a check that they exist;
            // CheckCommentTip reports missing ones.
            if (c->asideType == TypeLetter::Aside) tips.insert(c->asideID);
            else if (c->asideType == TypeLetter::AsideShort) tipShortcuts.insert(c->asideID);
        }

        QStringList lost;
        int count = 0;
        // count totals every lost object, while lost keeps only the first ten names; 13 lost
        // objects give "13 objects cannot be reached from the root comment: " with ten names and
        // ", ...".
        auto collect = [&](const auto& coll, QChar letter, const std::unordered_set<int>& reached) {
            for (const auto& o : coll)
                if (!reached.count(o.objectID) && ++count <= 10) lost.append(Describe(letter, o.objectID));
        };
        collect(m_doc.nodules, TypeLetter::Nodule, comments);
        collect(m_doc.alternatives, TypeLetter::Alternative, responses);
        collect(m_doc.noduleShorts, TypeLetter::NoduleShort, commentShortcuts);
        collect(m_doc.alternativeShorts, TypeLetter::AlternativeShort, responseShortcuts);
        collect(m_doc.Asides, TypeLetter::Aside, tips);
        collect(m_doc.AsideShorts, TypeLetter::AsideShort, tipShortcuts);
        if (count > 0)
            Report(QStringLiteral("%1 objects cannot be reached from the root comment: ").arg(count) +
                   lost.join(QStringLiteral(", ")) + (count > lost.size() ? QStringLiteral(", ...") : QString()));
    }

    // Notes the object's key and checks that its node exists below the right parent.
    bool CheckNode(const Who& who, const QString& key, const QString& parentKey) {
        // Each call records its key in m_expectedKeys so the final tree walk knows which nodes
        // stand for objects; a key met twice means two objects map to one node.
        if (m_expectedKeys.contains(key)) Report(who.Text() + QStringLiteral(" has the same tree key as another object: ") + key);
        m_expectedKeys.insert(key);
        if (!m_tree.Contains(key)) {
            Report(who.Text() + QStringLiteral(" has no tree node ") + key);
            // Only a missing node returns false, and callers then skip the text and icon checks. A
            // wrong parent is reported, but the node is still checked.
            return false;
        }
        const QString actual = m_tree.ParentKey(key);
        if (actual != parentKey)
            Report(who.Text() + QStringLiteral("'s node hangs below ") + (actual.isEmpty() ? QStringLiteral("nothing") : actual) +
                   QStringLiteral(" instead of ") + parentKey);
        return true;
    }

    // The node text must be the prefix (shortcuts only) followed by the name.
    void CheckText(const Who& who, const QString& key, const QString& name, const QString* prefix = nullptr) {
        // Without a prefix the text must equal the name. With a prefix, the length must equal
        // prefix plus name and both parts must match; a two-character prefix and the name "Go"
        // need a four-character text.
        const QString actual = m_tree.Text(key);
        if (!prefix) {
            if (actual == name) return;
        } else {
            if (actual.size() == prefix->size() + name.size() && actual.startsWith(*prefix) &&
                QStringView(actual).mid(prefix->size()) == name)
                return;
            // The placeholder is accepted only in the prefix case, that is for shortcuts, and only
            // when options.allowPlaceholderText is set.
            if (m_options.allowPlaceholderText && actual == kPlaceholderText) return;
        }
        Report(who.Text() + QStringLiteral("'s node shows ") + Quoted(actual) + QStringLiteral(" instead of ") +
               Quoted(prefix ? *prefix + name : name));
    }

    void CheckIcon(const Who& who, const QString& key, const QString& expected) {
        const QString actual = m_tree.Image(key);
        if (actual != expected)
            Report(who.Text() + QStringLiteral("'s node has the icon ") + Quoted(actual) + QStringLiteral(" instead of ") + Quoted(expected));
    }

    static QString PlaceKey(QChar parentType, int parentID) {
        // A conversation parent always maps to the root key built with 0, whatever parentID holds;
        // CheckCommentPlace reports a nonzero parentID separately.
        if (parentType == TypeLetter::Conversation) return BuildConversationKey(TypeLetter::Conversation, 0);
        return BuildConversationKey(parentType, parentID);
    }

    // Response and response shortcut nodes keep the order of the comment's lists.
    void CheckChildOrder(const Nodule& c, const Who& who, const QString& key) {
        // With fewer than two of each kind, their order cannot differ, and nothing is compared; a
        // lone missing node is left to CheckNode.
        if (c.alternatives.Count() < 2 && c.alternativeShorts.Count() < 2) return;
        QStringList responses, shortcuts;
        // Only response and response shortcut children are collected; a continuation or tip node
        // under the same key does not affect the comparison.
        for (const QString& child : m_tree.ChildKeys(key)) {
            const QChar letter = GetObjectTypeFromKey(child);
            if (letter == TypeLetter::Alternative) responses.append(child);
            else if (letter == TypeLetter::AlternativeShort) shortcuts.append(child);
        }
        QStringList expectedResponses, expectedShortcuts;
        for (const Alternative& r : c.alternatives)
            expectedResponses.append(BuildConversationKey(TypeLetter::Alternative, r.objectID));
        for (const AlternativeShort& s : c.alternativeShorts)
            expectedShortcuts.append(BuildConversationKey(TypeLetter::AlternativeShort, s.objectID));
        // The lists are compared whole, so a missing or extra node of either kind is also reported
        // as wrong order.
        if (responses != expectedResponses)
            Report(who.Text() + QStringLiteral("'s response nodes are not in the order of its responses"));
        if (shortcuts != expectedShortcuts)
            Report(who.Text() + QStringLiteral("'s response shortcut nodes are not in the order of its response shortcuts"));
    }

    void CheckTree() {
        // The root node must exist at the top level, with the conversation text and icon.
        const QString rootKey = BuildConversationKey(TypeLetter::Conversation, 0);
        if (!m_tree.Contains(rootKey)) {
            Report(QStringLiteral("The tree has no conversation root node ") + rootKey);
        } else {
            if (!m_tree.ParentKey(rootKey).isEmpty())
                Report(QStringLiteral("The conversation root node hangs below ") + m_tree.ParentKey(rootKey));
            CheckText(Who{TypeLetter::Conversation, 0}, rootKey, kConversationNodeText);
            CheckIcon(Who{TypeLetter::Conversation, 0}, rootKey, TreeIcon::Conversation);
        }

        for (const Nodule& c : m_doc.nodules) {
            const Who who{TypeLetter::Nodule, c.objectID};
            const QString key = BuildConversationKey(TypeLetter::Nodule, c.objectID);
            // An object whose node is missing gets no further tree checks.
            if (!CheckNode(who, key, PlaceKey(c.parentType, c.parentID))) continue;
            CheckText(who, key, c.txtName);
            CheckIcon(who, key, CommentIcon(c.conclusion));
            CheckChildOrder(c, who, key);
        }
        for (const Alternative& r : m_doc.alternatives) {
            const Who who{TypeLetter::Alternative, r.objectID};
            const QString key = BuildConversationKey(TypeLetter::Alternative, r.objectID);
            if (!CheckNode(who, key, BuildConversationKey(TypeLetter::Nodule, r.parentID))) continue;
            CheckText(who, key, r.txtName);
            CheckIcon(who, key, TreeIcon::Alternative);
        }
        for (const aside& t : m_doc.Asides) {
            const Who who{TypeLetter::Aside, t.objectID};
            const QString key = BuildConversationKey(TypeLetter::Aside, t.objectID);
            if (!CheckNode(who, key, BuildConversationKey(TypeLetter::Nodule, t.noduleID))) continue;
            CheckText(who, key, t.txtName);
            CheckIcon(who, key, TreeIcon::Aside);
        }
        for (const NoduleShort& s : m_doc.noduleShorts) {
            const Who who{TypeLetter::NoduleShort, s.objectID};
            const QString key = BuildConversationKey(TypeLetter::NoduleShort, s.objectID);
            if (!CheckNode(who, key, PlaceKey(s.parentType, s.parentID))) continue;
            const Nodule* target = m_doc.nodules.Find(s.noduleID);
            // Text is checked only when the target exists; CheckCommentShortcuts has already
            // reported a missing target.
            if (target) CheckText(who, key, target->txtName, &kShortcutTextPrefix);
            // With shortcutIconsFollowTargets set and a target present, the icon must match the
            // target's current conclusion and interrupt flags; otherwise any comment shortcut icon
            // passes.
            if (target && m_options.shortcutIconsFollowTargets) {
                CheckIcon(who, key, CommentShortcutIcon(*target));
            } else {
                const QString icon = m_tree.Image(key);
                if (!IsCommentShortcutIcon(icon))
                    Report(who.Text() + QStringLiteral("'s node has the icon ") + Quoted(icon) +
                           QStringLiteral(", which is not a comment shortcut icon"));
            }
        }
        for (const AlternativeShort& s : m_doc.alternativeShorts) {
            const Who who{TypeLetter::AlternativeShort, s.objectID};
            const QString key = BuildConversationKey(TypeLetter::AlternativeShort, s.objectID);
            if (!CheckNode(who, key, BuildConversationKey(TypeLetter::Nodule, s.parentID))) continue;
            // Response shortcuts show the referred response's name behind the prefix and always
            // take the response shortcut icon.
            if (const Alternative* target = m_doc.alternatives.Find(s.alternativeID))
                CheckText(who, key, target->txtName, &kShortcutTextPrefix);
            CheckIcon(who, key, TreeIcon::AlternativeShortCut);
        }
        for (const asideShort& s : m_doc.AsideShorts) {
            const Who who{TypeLetter::AsideShort, s.objectID};
            const QString key = BuildConversationKey(TypeLetter::AsideShort, s.objectID);
            if (!CheckNode(who, key, BuildConversationKey(TypeLetter::Nodule, s.parentID))) continue;
            if (const aside* target = m_doc.Asides.Find(s.asideID))
                CheckText(who, key, target->txtName, &kShortcutTextPrefix);
            CheckIcon(who, key, TreeIcon::AsideShortCut);
        }

        // Every node must be the root or stand for an object, and be reachable
        // from the root.
        int reached = 0;
        // This walk must come after all the per-object loops, because it reads the keys those
        // loops put into m_expectedKeys.
        std::vector<QString> pending;
        // ChildKeys of an empty key gives the top-level nodes. Only the conversation root belongs
        // there, but the others are still walked so that their subtrees are counted.
        for (const QString& top : m_tree.ChildKeys(QString())) {
            if (top != rootKey) Report(QStringLiteral("The tree node %1 stands beside the conversation root").arg(top));
            pending.push_back(top);
        }
        while (!pending.empty()) {
            const QString key = std::move(pending.back());
            pending.pop_back();
            // Every key taken from pending is counted; there is no visited set.
            ++reached;
            if (key != rootKey && !m_expectedKeys.contains(key))
                Report(QStringLiteral("The tree node %1 (%2) stands for no object").arg(key, Quoted(m_tree.Text(key))));
            for (const QString& child : m_tree.ChildKeys(key)) pending.push_back(child);
        }
        // A difference means some nodes hang where the walk from the top level does not reach
        // them.
        if (reached != m_tree.Count())
            Report(QStringLiteral("The tree holds %1 nodes, but only %2 can be reached from its top level")
                       .arg(m_tree.Count())
                       .arg(reached));
    }

    const ConversationDocument& m_doc;
    const KeyedTree& m_tree;
    const ConsistencyOptions& m_options;
    QStringList m_problems;
    // The first holder of each identifier across the shared-space collections; only CheckMembers
    // uses it.
    std::unordered_map<int, Who> m_sharedIds;
    // Keys of every object checked in CheckTree; CheckNode fills it and the final walk reads it.
    QSet<QString> m_expectedKeys;
};

}  // namespace

// Builds a new Checker for each call and returns its problems in the order found; the list is
// empty when no check reports anything.
QStringList CheckConsistency(const ConversationDocument& doc, const KeyedTree& tree, const ConsistencyOptions& options) {
    return Checker(doc, tree, options).Run();
}

}  // namespace talvero
