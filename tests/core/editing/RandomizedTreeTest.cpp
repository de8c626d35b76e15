// Long seeded runs of valid editing operations. After every step the document and
// its tree must be consistent; every so often the document is saved, read back
// into a fresh document and compared with the original.

#include "../RandomSteps.h"
#include "../TestConversation.h"
#include "core/diag/TalveroError.h"
#include "core/editing/ConsistencyCheck.h"
#include "core/editing/TreeIcons.h"
#include "core/file/DocumentFile.h"
#include "core/model/TextEncoding.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace talvero {
namespace {

using test::TestConversation;

// Key of the conversation's own node. AddComment uses it as the place for the first comment, and
// the long-chain test hangs its first comment there.
const QString kRootKey = TestConversation::Root();
// One letter per object kind. AnyKey, Remove, Rename and AttachedBelow branch on these letters,
// and TestConversation::Key combines them with an id to make tree keys.
const QChar kN = TypeLetter::Nodule, kO = TypeLetter::NoduleShort, kL = TypeLetter::Alternative,
            kT = TypeLetter::AlternativeShort, kS = TypeLetter::Aside, kI = TypeLetter::AsideShort;

// Turns on two checks beyond the defaults: shortcut icons must follow their targets and referenced
// Characters must exist. The live document and every document read back are held to these same
// options, so a difference between them can't come from looser rules.
ConsistencyOptions StrictOptions() {
    ConsistencyOptions options;
    options.shortcutIconsFollowTargets = true;
    options.charactersExist = true;
    return options;
}

// What a free text becomes after it is written to a document and read back.
QString Stored(const QString& text) { return UnescapeText(EscapeText(text)); }

// Pieces that random texts are made of: markup and entity look-alikes, the
// escape tokens themselves, line breaks of every kind and characters on both
// sides of the Windows-1252 boundary.
const char* const kNarrowPieces[] = {
    "Hello",   "there",   " ",        " ",        "\r\n",    "\n",    "\r",      "\t",    "&",      "<",
    ">",       "\"",      "'",        "&lt;",     "&amp;",   "&#65;", "&quot;",  "&bogus;", "zVxLF", "zVxCRLF",
    "zVxCR",   "zVxAMP",  "=",        "%",        "a=b&c%d", "<b>x</b>", "]]>", "\xE2\x82\xAC" /* euro */,
    "\xC5\xA0" /* S caron */, "\xE2\x80\x9Cquoted\xE2\x80\x9D", "caf\xC3\xA9", "\xC3\xBF", "\xE2\x80\x94",
    "\xE2\x84\xA2", "\xC2\xA0" /* no-break space */, "\xC3\x97", "xmlText=", "eof=true",
};
// Drawn only in sessions with wideText set, for about 30% of the pieces. They reach outside the
// narrow set, including emoji that take two UTF-16 units.
const char* const kWidePieces[] = {
    "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1" /* Greek */, "\xE4\xB8\xAD\xE6\x96\x87" /* CJK */,
    "\xE5\xAF\xBE\xE8\xA9\xB1", "\xF0\x9F\x98\x80" /* emoji */, "\xF0\x9F\x8E\x93",
    "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xC4\x80" /* A macron */,
};

// One seeded editing session. m_rng drives every choice, so a seed and the two flags replay the
// same steps against the same editing code. Run loops RandomStep, then CheckConsistency, then now
// and then RoundTrip, which saves m_c's document, reads it into m_readBack and compares. The
// counters it keeps let the test check afterwards that the run reached large documents, rescues
// and root removals.
class Session {
public:
    // The engine is seeded here and nowhere else. Every later Uniform or Chance call advances it,
    // so changing the order of random calls changes the whole run for a given seed.
    Session(unsigned seed, bool wideText, bool shareIds)
        : m_seed(seed),
          m_wideText(wideText),
          m_shareIds(shareIds),
          m_rng(seed),
          m_c(std::make_unique<TestConversation>()) {
        // Each session starts from File > New, an empty document with one Character.
        m_c->New();
    }

    // Runs the steps; returns an empty text or the description of the first failure.
    QString Run(int steps, int roundTripEvery) {
        // Built once; the same strict options apply after every step.
        const ConsistencyOptions options = StrictOptions();
        // m_step is a member so that Remember and Failure can print the current step; counting
        // starts at 1.
        for (m_step = 1; m_step <= steps; ++m_step) {
            QString what;
            // An operation that throws ends the run. The message then names m_lastOperation,
            // because `what` was never assigned.
            try {
                what = RandomStep();
            } catch (const TalveroError& e) {
                // TalveroError is caught first so that its own description() reaches the report;
                // any other standard exception falls through to the next handler.
                return Failure(m_lastOperation, QStringLiteral("the operation failed: ") + e.description());
            } catch (const std::exception& e) {
                return Failure(m_lastOperation, QStringLiteral("the operation failed: ") + QString::fromUtf8(e.what()));
            }
            // Recorded before the checks, so a failure report's recent steps end with the step
            // that failed.
            Remember(what);
            // The step is judged only by whether document and tree still agree. Operations may
            // refuse nothing here, because every step was chosen to be valid.
            QStringList problems = CheckConsistency(m_c->doc, m_c->tree, options);
            // Set by AttachedBelow during this step when something went below a comment; 0 means
            // nothing was attached below a comment.
            if (m_attachedBelow != 0) {
                // Attaching below an endpoint comment makes it an ordinary comment.
                const Nodule* p = m_c->doc.nodules.Find(m_attachedBelow);
                // Find may return null because the step itself may have removed that comment.
                if (p && p->conclusion)
                    problems.append(QStringLiteral("Character Comment %1 is still an endpoint after something was attached below it")
                                        .arg(m_attachedBelow));
                // Cleared every time so a note from one step never carries into the next.
                m_attachedBelow = 0;
            }
            // All problems are joined one per line in a single report; the run stops at the first
            // step that has any.
            if (!problems.isEmpty()) return Failure(what, problems.join(QLatin1Char('\n')));
            // Round trips happen every roundTripEvery steps and also on the last step. For
            // example, with 120 steps and 50 they happen at steps 50, 100 and 120.
            if (m_step % roundTripEvery == 0 || m_step == steps) {
                QString differences;
                try {
                    // Writing the document can throw too; that is reported as a saving failure
                    // rather than an operation failure.
                    differences = RoundTrip();
                } catch (const std::exception& e) {
                    differences = QStringLiteral("saving failed: ") + QString::fromUtf8(e.what());
                }
                // Differences also stop the run, labelled as the save-and-read-back operation.
                if (!differences.isEmpty()) return Failure(QStringLiteral("save and read back"), differences);
                // Now and then go on editing the document that was read back, as
                // after File > Open.
                if (Chance(0.3)) {
                    // Only reached after a round trip succeeded, so m_readBack holds the fresh
                    // copy. The old document is destroyed and m_readBack is left empty until the
                    // next round trip refills it.
                    m_c = std::move(m_readBack);
                    Remember(QStringLiteral("go on with the document read back"));
                }
            }
        }
        // An empty text means every step and round trip passed.
        return QString();
    }

    // The largest ObjectCount seen at the start of any step.
    int MaxObjects() const { return m_maxObjects; }
    // Counts removals of the comment directly below the conversation.
    int RootRemovals() const { return m_rootRemovals; }
    // Counts removals after which the removed key was still in the tree.
    int Rescues() const { return m_rescues; }

private:
    // ---- randomness ----
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    // Draws from [0, 1), so p = 0 is never true and p = 1 always is.
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_rng) < p; }
    // The vector must not be empty: callers check emptiness before picking, since an empty range
    // would give Uniform(0, -1).
    template <class T>
    T PickFrom(const std::vector<T>& items) {
        return items[static_cast<size_t>(Uniform(0, static_cast<int>(items.size()) - 1))];
    }

    // Joins 1 to maxPieces random pieces; duplicates and adjacent escape look-alikes are wanted,
    // because they test escaping.
    QString RandomText(int maxPieces = 6) {
        QString text;
        const int pieces = Uniform(1, maxPieces);
        for (int i = 0; i < pieces; ++i) {
            // In narrow sessions, pieces come only from kNarrowPieces.
            if (m_wideText && Chance(0.3))
                text += QString::fromUtf8(kWidePieces[Uniform(0, static_cast<int>(std::size(kWidePieces)) - 1)]);
            else
                text += QString::fromUtf8(kNarrowPieces[Uniform(0, static_cast<int>(std::size(kNarrowPieces)) - 1)]);
        }
        // Never empty, since at least one piece is taken and every piece has characters.
        return text;
    }
    // Empty (a default name) now and then.
    QString RandomName() { return Chance(0.3) ? QString() : RandomText(4); }

    // Mostly a fresh identifier; sometimes a requested one, free or held. When the
    // session shares identifiers, also one that only a Response Shortcut holds, so
    // that an object of another kind takes it as well.
    int RequestedId(bool forResponseShortcut = false) {
        // 0 asks the editing operations for a fresh identifier; 80% of requests take this path.
        if (Chance(0.8)) return 0;
        // Only sharing sessions do this, on about 10% of the remaining fifth: an id that a
        // Response Shortcut already holds is requested for any kind of object.
        if (m_shareIds && Chance(0.1) && !m_c->doc.alternativeShorts.IsEmpty())
            return PickFrom(m_c->doc.alternativeShorts.Ids());
        // The range goes 20 past NextObjectID, so both held and unused ids come up. For example,
        // with NextObjectID 50 the request falls in 1..70.
        const int id = Uniform(1, m_c->doc.NextObjectID() + 20);
        // Without sharing, an id a Response Shortcut holds is turned into a fresh request, unless
        // the request is itself for a Response Shortcut.
        if (!m_shareIds && !forResponseShortcut && m_c->doc.alternativeShorts.Contains(id)) return 0;
        // Otherwise the requested id may still belong to another object; what happens then is left
        // to the editing operations.
        return id;
    }

    // 0 stands for no Character. It is returned when the list is empty and, even when Characters
    // exist, one time in five.
    int RandomAgentOrNone() {
        if (m_c->doc.Agents.IsEmpty() || Chance(0.2)) return 0;
        return PickFrom(m_c->doc.Agents.Ids());
    }

    // Sums the six object collections; Characters are not counted. RandomStep uses the sum for its
    // growth phases, and Remove uses it to report how many objects a removal took.
    int ObjectCount() const {
        const ConversationDocument& d = m_c->doc;
        return d.nodules.Count() + d.alternatives.Count() + d.noduleShorts.Count() + d.alternativeShorts.Count() +
               d.Asides.Count() + d.AsideShorts.Count();
    }

    // ---- places ----
    static bool NothingBelow(const Nodule& n) { return !n.HasResponses() && n.toNodeID == 0; }

    // Where a comment or comment shortcut may go: a response that leads nowhere or
    // a comment with nothing below it.
    std::vector<QString> OpenPlaces() const {
        // Responses that lead nowhere come first, then comments with no responses and no
        // continuation. The order doesn't matter, since PickFrom draws uniformly.
        std::vector<QString> places;
        for (const Alternative& r : m_c->doc.alternatives)
            if (r.toNodeID == 0) places.push_back(TestConversation::L(r.objectID));
        for (const Nodule& n : m_c->doc.nodules)
            if (NothingBelow(n)) places.push_back(TestConversation::N(n.objectID));
        // Empty when every response and comment already has something below it.
        return places;
    }

    // Collects the ids of comments that pass the filter, in the collection's order.
    std::vector<int> CommentsWhere(const std::function<bool(const Nodule&)>& keep) const {
        std::vector<int> ids;
        for (const Nodule& n : m_c->doc.nodules)
            if (keep(n)) ids.push_back(n.objectID);
        return ids;
    }

    // Uses an explicit stack instead of recursion, so chains thousands of nodes deep don't exhaust
    // the call stack. The result includes top itself.
    QSet<QString> SubtreeKeys(const QString& top) const {
        QSet<QString> keys;
        // The tree's children are read through ChildKeys, so shortcut nodes below the branch are
        // included too.
        std::vector<QString> pending{top};
        while (!pending.empty()) {
            const QString key = pending.back();
            pending.pop_back();
            keys.insert(key);
            for (const QString& child : m_c->tree.ChildKeys(key)) pending.push_back(child);
        }
        // Move operations skip any place in this set, so a node is never asked to go below itself
        // or its own descendants.
        return keys;
    }

    // The key of a random object of the kind (a comment shortcut, response
    // shortcut or tip shortcut key stands for its target when used as one).
    QString AnyKey(QChar letter) {
        // Any letter not matched before falls to the tip shortcut branch.
        std::vector<int> ids;
        if (letter == kN) ids = m_c->doc.nodules.Ids();
        else if (letter == kO) ids = m_c->doc.noduleShorts.Ids();
        else if (letter == kL) ids = m_c->doc.alternatives.Ids();
        else if (letter == kT) ids = m_c->doc.alternativeShorts.Ids();
        else if (letter == kS) ids = m_c->doc.Asides.Ids();
        else ids = m_c->doc.AsideShorts.Ids();
        // Returns an empty key when no object of that kind exists, which callers use to fall back
        // to another kind.
        return ids.empty() ? QString() : TestConversation::Key(letter, PickFrom(ids));
    }

    // A shortcut name: empty, or the placeholder followed by the shortcut fix-up
    // that a paste runs.
    QString ShortcutName(bool& refresh) {
        // One time in ten the name is the placeholder and the caller runs RefreshShortcutNodes
        // afterwards, as a paste would; otherwise the name stays empty.
        refresh = Chance(0.1);
        return refresh ? kPlaceholderName : QString();
    }

    // Formats the step summary. For example, what "add tip", a tip key, a comment key and request
    // 0 give "add tip <key> below <comment key> (requested id 0)".
    QString Describe(const QString& what, const QString& key, const QString& where, int requested) {
        return QStringLiteral("%1 %2 below %3 (requested id %4)").arg(what, key, where).arg(requested);
    }

    // ---- additions ----
    QString AddComment() {
        // The very first comment goes below the conversation node. Once any comment exists, only
        // open places qualify, and with none the step reports nothing done.
        QString place = kRootKey;
        if (!m_c->doc.nodules.IsEmpty()) {
            const std::vector<QString> places = OpenPlaces();
            if (places.empty()) return QString();
            place = PickFrom(places);
        }
        const int requested = RequestedId();
        // About 30% of new comments start as endpoints.
        const bool endpoint = Chance(0.3);
        // Announced before the call, so an exception from the call is reported with this text.
        Announce(QStringLiteral("add comment below %1 (requested id %2)").arg(place).arg(requested));
        const QString key = m_c->ops.AddNodeNodule(place, BuildPaletteKey(kN), requested, RandomName(), endpoint);
        // Recorded so that Run checks, after this step, that the comment above is no longer an
        // endpoint.
        AttachedBelow(place);
        // The new object is edited directly after the tree operation, the way the property panel
        // writes its fields.
        Nodule& n = m_c->doc.nodules.Item(TestConversation::Id(key));
        if (Chance(0.6)) n.txtText = RandomText();
        if (Chance(0.6)) n.agentID = RandomAgentOrNone();
        return Describe(endpoint ? QStringLiteral("add endpoint comment") : QStringLiteral("add comment"), key, place,
                        requested);
    }

    // Needs an existing comment to point at, as well as an open place.
    QString AddCommentShortcut() {
        if (m_c->doc.nodules.IsEmpty()) return QString();
        const std::vector<QString> places = OpenPlaces();
        if (places.empty()) return QString();
        const QString place = PickFrom(places);
        // 30% of the time the target is an existing comment shortcut, which stands for its target.
        // With no comment shortcuts, AnyKey returns empty and an ordinary comment is used.
        QString target = Chance(0.3) ? AnyKey(kO) : QString();
        if (target.isEmpty()) target = AnyKey(kN);
        // A comment shortcut target is resolved to the comment it refers to. That comment's
        // endpoint and interrupt flags are then passed to AddNodeNoduleShort.
        const int targetId = GetObjectTypeFromKey(target) == kO ? m_c->doc.noduleShorts.Item(TestConversation::Id(target)).noduleID
                                                                : TestConversation::Id(target);
        const Nodule& t = m_c->doc.nodules.Item(targetId);
        bool refresh = false;
        const QString name = ShortcutName(refresh);
        const int requested = RequestedId();
        Announce(QStringLiteral("add comment shortcut to %1 below %2 (requested id %3)").arg(target, place).arg(requested));
        // The shortcut is placed at the open place chosen above; its target key may be a comment
        // or a comment shortcut.
        const QString key = m_c->ops.AddNodeNoduleShort(place, target, requested, name, t.conclusion, t.interrupt);
        AttachedBelow(place);
        // The fix-up runs after the shortcut exists, so that it can rename the placeholder.
        if (refresh) m_c->ops.RefreshShortcutNodes();
        return Describe(QStringLiteral("add comment shortcut to ") + target + (refresh ? QStringLiteral(" with fix-up") : QString()),
                        key, place, requested);
    }

    // Comments that don't continue to another node and whose child kind isn't a comment. These are
    // the only places where responses may be added or moved.
    std::vector<int> CommentsWithoutContinuation() const {
        return CommentsWhere([](const Nodule& n) { return n.toNodeID == 0 && n.childType != TypeLetter::Nodule; });
    }

    // Responses can go below any comment that qualifies, even one that already has responses.
    QString AddResponse() {
        const std::vector<int> parents = CommentsWithoutContinuation();
        if (parents.empty()) return QString();
        const QString place = TestConversation::N(PickFrom(parents));
        const int requested = RequestedId();
        Announce(QStringLiteral("add response below %1 (requested id %2)").arg(place).arg(requested));
        const QString key = m_c->ops.AddNodeAlternative(place, BuildPaletteKey(kL), requested, RandomName());
        AttachedBelow(place);
        if (Chance(0.6)) m_c->doc.alternatives.Item(TestConversation::Id(key)).txtText = RandomText();
        return Describe(QStringLiteral("add response"), key, place, requested);
    }

    // Needs both a qualifying comment and at least one response to point at.
    QString AddResponseShortcut() {
        const std::vector<int> parents = CommentsWithoutContinuation();
        if (parents.empty() || m_c->doc.alternatives.IsEmpty()) return QString();
        const QString place = TestConversation::N(PickFrom(parents));
        // 30% of the time the target is a response shortcut key; when none exist, the empty key
        // falls back to a plain response.
        QString target = Chance(0.3) ? AnyKey(kT) : QString();
        if (target.isEmpty()) target = AnyKey(kL);
        bool refresh = false;
        const QString name = ShortcutName(refresh);
        // Passes true, so that even without sharing the request may fall on an id another Response
        // Shortcut holds.
        const int requested = RequestedId(true);
        Announce(QStringLiteral("add response shortcut to %1 below %2 (requested id %3)").arg(target, place).arg(requested));
        const QString key = m_c->ops.AddNodeAlternativeShort(place, target, requested, name);
        AttachedBelow(place);
        if (refresh) m_c->ops.RefreshShortcutNodes();
        return Describe(QStringLiteral("add response shortcut to ") + target, key, place, requested);
    }

    // Only comments without a tip qualify, since asideID holds a single tip. AttachedBelow isn't
    // called, so the endpoint check doesn't apply to tips.
    QString AddTip() {
        const std::vector<int> parents = CommentsWhere([](const Nodule& n) { return n.asideID == 0; });
        if (parents.empty()) return QString();
        const QString place = TestConversation::N(PickFrom(parents));
        const int requested = RequestedId();
        Announce(QStringLiteral("add tip below %1 (requested id %2)").arg(place).arg(requested));
        const QString key = m_c->ops.AddNodeAside(place, BuildPaletteKey(kS), requested, RandomName());
        // Text and Character are set directly on the new tip, as the tip panel would do.
        aside& t = m_c->doc.Asides.Item(TestConversation::Id(key));
        if (Chance(0.6)) t.txtText = RandomText();
        if (Chance(0.6)) t.agentID = RandomAgentOrNone();
        return Describe(QStringLiteral("add tip"), key, place, requested);
    }

    // Needs a comment without a tip and an existing tip to point at. The target may also be a tip
    // shortcut key, which stands for its tip.
    QString AddTipShortcut() {
        const std::vector<int> parents = CommentsWhere([](const Nodule& n) { return n.asideID == 0; });
        if (parents.empty() || m_c->doc.Asides.IsEmpty()) return QString();
        const QString place = TestConversation::N(PickFrom(parents));
        QString target = Chance(0.3) ? AnyKey(kI) : QString();
        if (target.isEmpty()) target = AnyKey(kS);
        bool refresh = false;
        const QString name = ShortcutName(refresh);
        const int requested = RequestedId();
        Announce(QStringLiteral("add tip shortcut to %1 below %2 (requested id %3)").arg(target, place).arg(requested));
        const QString key = m_c->ops.AddNodeAsideShort(place, target, requested, name);
        if (refresh) m_c->ops.RefreshShortcutNodes();
        return Describe(QStringLiteral("add tip shortcut to ") + target, key, place, requested);
    }

    // ---- moves ----
    QString MoveComment() {
        // Comments whose parent is not the conversation; this excludes the root comment, which
        // never moves.
        const std::vector<int> movable = CommentsWhere([](const Nodule& n) { return n.parentType != TypeLetter::Conversation; });
        if (movable.empty()) return QString();
        const QString key = TestConversation::N(PickFrom(movable));
        // The branch being moved, including the comment itself. Open places inside it are dropped
        // below, so the move can't loop the tree.
        const QSet<QString> below = SubtreeKeys(key);
        std::vector<QString> places;
        for (const QString& place : OpenPlaces())
            if (!below.contains(place)) places.push_back(place);
        if (places.empty()) return QString();
        const QString place = PickFrom(places);
        Announce(QStringLiteral("move comment %1 below %2").arg(key, place));
        // The place argument comes first for MoveNodeNodule, as it does for every operation in
        // ops.
        m_c->ops.MoveNodeNodule(place, key);
        AttachedBelow(place);
        return QStringLiteral("move comment %1 below %2").arg(key, place);
    }

    // Any response may move, to a comment outside its own branch that has no continuation.
    QString MoveResponse() {
        if (m_c->doc.alternatives.IsEmpty()) return QString();
        const QString key = AnyKey(kL);
        const QSet<QString> below = SubtreeKeys(key);
        std::vector<int> parents;
        for (int id : CommentsWithoutContinuation())
            if (!below.contains(TestConversation::N(id))) parents.push_back(id);
        if (parents.empty()) return QString();
        const QString place = TestConversation::N(PickFrom(parents));
        Announce(QStringLiteral("move response %1 below %2").arg(key, place));
        m_c->ops.MoveNodeAlternative(place, key);
        AttachedBelow(place);
        return QStringLiteral("move response %1 below %2").arg(key, place);
    }

    // A tip's own comment has asideID set, so it is never offered and the tip always changes
    // comments.
    QString MoveTip() {
        if (m_c->doc.Asides.IsEmpty()) return QString();
        const std::vector<int> parents = CommentsWhere([](const Nodule& n) { return n.asideID == 0; });
        if (parents.empty()) return QString();
        const QString key = AnyKey(kS);
        const QString place = TestConversation::N(PickFrom(parents));
        Announce(QStringLiteral("move tip %1 below %2").arg(key, place));
        m_c->ops.MoveNodeAside(place, key);
        return QStringLiteral("move tip %1 below %2").arg(key, place);
    }

    // ---- removals ----
    QString Remove() {
        // Kinds are weighted by repeating entries: comments and responses 3 each, tips 2, each
        // shortcut kind 1. With all six kinds present, a comment is picked 3 times in 11.
        std::vector<QChar> kinds;
        const ConversationDocument& d = m_c->doc;
        if (!d.nodules.IsEmpty()) kinds.insert(kinds.end(), 3, kN);
        if (!d.alternatives.IsEmpty()) kinds.insert(kinds.end(), 3, kL);
        if (!d.noduleShorts.IsEmpty()) kinds.push_back(kO);
        if (!d.alternativeShorts.IsEmpty()) kinds.push_back(kT);
        if (!d.Asides.IsEmpty()) kinds.insert(kinds.end(), 2, kS);
        if (!d.AsideShorts.IsEmpty()) kinds.push_back(kI);
        if (kinds.empty()) return QString();
        // Root removal is decided separately, at the rate RandomStep set: 0.2% per removal while
        // growing, 2% while shrinking.
        const bool removeRoot = !d.nodules.IsEmpty() && Chance(m_rootRemovalChance);
        const QChar kind = removeRoot ? kN : PickFrom(kinds);
        // The root comment is addressed by the document's RootNodeID.
        const QString key = removeRoot ? TestConversation::N(d.RootNodeID) : AnyKey(kind);
        const int id = TestConversation::Id(key);
        // True only for the comment directly below the conversation.
        const bool wasRoot = kind == kN && d.nodules.Item(id).parentType == TypeLetter::Conversation;
        // A random pick that happens to land on the root is skipped, so root removals stay at the
        // chosen rate.
        if (wasRoot && !removeRoot) return QString();
        // Counted before removal, so the report shows how many objects the removal took out.
        const int before = ObjectCount();
        Announce(QStringLiteral("remove ") + key);
        if (kind == kN) m_c->ops.RemoveNodeNodule(key);
        else if (kind == kL) m_c->ops.RemoveNodeAlternative(key);
        else if (kind == kO) m_c->ops.RemoveNodeNoduleShort(key);
        else if (kind == kT) m_c->ops.RemoveNodeAlternativeShort(key);
        else if (kind == kS) m_c->ops.RemoveNodeAside(key);
        else m_c->ops.RemoveNodeAsideShort(key);
        // The counter grows only when the comment really was the root; the test later requires
        // more than two such removals over all runs.
        if (wasRoot) ++m_rootRemovals;
        // If the key survives the removal, the object was moved to the place of a shortcut. The
        // test requires more than 20 such rescues over all runs.
        const bool kept = m_c->tree.Contains(key);
        if (kept) ++m_rescues;
        // For example, "remove <key> (12 of 240 objects went)", extended when the object was kept.
        return QStringLiteral("remove %1 (%2 of %3 objects went%4)")
            .arg(key)
            .arg(before - ObjectCount())
            .arg(before)
            .arg(kept ? QStringLiteral(", the object itself was moved to a shortcut's place") : QString());
    }

    // ---- Characters ----
    QString AddCharacter() {
        // The name is empty 30% of the time; the third argument is drawn from 0 to 10.
        const int requested = RequestedId();
        Announce(QStringLiteral("add Character (requested id %1)").arg(requested));
        // The returned Character supplies the id actually given, which may differ from the
        // request.
        const Agent& a = m_c->ops.AddNewAgentToList(Chance(0.3) ? QString() : RandomText(3), requested, Uniform(0, 10));
        return QStringLiteral("add Character %1 (requested id %2)").arg(a.objectID).arg(requested);
    }

    // Removes a random Character; the strict check then requires that nothing still refers to it.
    QString RemoveCharacter() {
        if (m_c->doc.Agents.IsEmpty()) return QString();
        const int id = PickFrom(m_c->doc.Agents.Ids());
        Announce(QStringLiteral("remove Character %1").arg(id));
        m_c->ops.RemoveAgent(id);
        return QStringLiteral("remove Character %1").arg(id);
    }

    // Writes agentID straight into the object, as a property panel would. agent may be 0, which
    // clears the speaker.
    QString AssignCharacter() {
        const int agent = RandomAgentOrNone();
        if (Chance(0.5) && !m_c->doc.Asides.IsEmpty()) {
            const int id = PickFrom(m_c->doc.Asides.Ids());
            // Half the time, and only when tips exist, the Character goes on a tip; otherwise it
            // goes on a comment.
            m_c->doc.Asides.Item(id).agentID = agent;
            return QStringLiteral("tip %1 given by Character %2").arg(id).arg(agent);
        }
        if (m_c->doc.nodules.IsEmpty()) return QString();
        const int id = PickFrom(m_c->doc.nodules.Ids());
        m_c->doc.nodules.Item(id).agentID = agent;
        return QStringLiteral("comment %1 said by Character %2").arg(id).arg(agent);
    }

    // ---- editing as the property panels do ----
    QString Rename() {
        // TypeLetter::None stands for Characters in this list, because they have no tree letter
        // here.
        std::vector<QChar> kinds;
        if (!m_c->doc.nodules.IsEmpty()) kinds.push_back(kN);
        if (!m_c->doc.alternatives.IsEmpty()) kinds.push_back(kL);
        if (!m_c->doc.Asides.IsEmpty()) kinds.push_back(kS);
        if (!m_c->doc.Agents.IsEmpty()) kinds.push_back(TypeLetter::None);
        if (kinds.empty()) return QString();
        const QChar kind = PickFrom(kinds);
        const QString name = RandomText(4);
        // A null text means "leave the text alone". RandomText never returns an empty or null
        // string, so isNull below separates the two cases exactly.
        const QString text = Chance(0.5) ? RandomText() : QString();
        if (kind == TypeLetter::None) {
            const int id = PickFrom(m_c->doc.Agents.Ids());
            m_c->doc.Agents.Item(id).txtName = name;
            return QStringLiteral("rename Character %1").arg(id);
        }
        const QString key = AnyKey(kind);
        const int id = TestConversation::Id(key);
        std::vector<int> shortcuts;
        QChar shortcutLetter;
        // Each branch renames the object and collects the shortcuts that refer to it, together
        // with the letter of their keys.
        if (kind == kN) {
            Nodule& n = m_c->doc.nodules.Item(id);
            n.txtName = name;
            if (!text.isNull()) n.txtText = text;
            // Shortcuts that refer to the renamed comment show its name too, so their tree texts
            // must change with it.
            shortcuts = m_c->doc.noduleShorts.IdsTargeting(id);
            shortcutLetter = kO;
        } else if (kind == kL) {
            Alternative& r = m_c->doc.alternatives.Item(id);
            r.txtName = name;
            if (!text.isNull()) r.txtText = text;
            shortcuts = m_c->doc.alternativeShorts.IdsTargeting(id);
            shortcutLetter = kT;
        } else {
            aside& t = m_c->doc.Asides.Item(id);
            t.txtName = name;
            if (!text.isNull()) t.txtText = text;
            shortcuts = m_c->doc.AsideShorts.IdsTargeting(id);
            shortcutLetter = kI;
        }
        // The tree's text for the object is updated by hand, because the panel edit above only
        // changed the document.
        m_c->tree.SetText(key, name);
        // Each shortcut's tree text is the shortcut prefix followed by the new name.
        for (int s : shortcuts) m_c->tree.SetText(TestConversation::Key(shortcutLetter, s), kShortcutTextPrefix + name);
        return QStringLiteral("rename %1").arg(key);
    }

    // The endpoint box of the comment editor: offered while the comment has no
    // responses of its own.
    QString ToggleEndpoint() {
        // Only comments without responses are offered, matching the panel that enables the
        // endpoint box only then.
        const std::vector<int> ids = CommentsWhere([](const Nodule& n) { return n.alternatives.IsEmpty(); });
        if (ids.empty()) return QString();
        Nodule& n = m_c->doc.nodules.Item(PickFrom(ids));
        n.conclusion = !n.conclusion;
        // The comment's icon follows its flag.
        m_c->tree.SetImage(TestConversation::N(n.objectID), n.conclusion ? TreeIcon::NoduleConclusion : TreeIcon::Nodule);
        Announce(QStringLiteral("endpoint of comment %1 set to %2").arg(n.objectID).arg(n.conclusion));
        // Shortcut icons must follow their target, which the strict option checks, so they are
        // updated as well.
        m_c->ops.UpdateNoduleShortIcons(n);
        return QStringLiteral("endpoint of comment %1 set to %2").arg(n.objectID).arg(n.conclusion);
    }

    // After reading back, the name is compared unchanged and the introduction is compared in its
    // stored form.
    QString EditConversation() {
        m_c->doc.ConversationName = RandomText(3);
        m_c->doc.ConversationIntro = RandomText();
        return QStringLiteral("edit the conversation's name and introduction");
    }

    // File > New: an empty document with one Character.
    QString NewDocument() {
        // Announced so that a throw from New is reported with this text.
        Announce(QStringLiteral("new document"));
        // Replaces the current document; m_c keeps the same TestConversation.
        m_c->New();
        return QStringLiteral("new document");
    }

    // Runs the shortcut fix-up on its own, outside any paste.
    QString RefreshShortcuts() {
        Announce(QStringLiteral("shortcut fix-up"));
        m_c->ops.RefreshShortcutNodes();
        return QStringLiteral("shortcut fix-up");
    }

    // One valid operation, chosen at random. The document grows to a few hundred
    // objects, then shrinks, so that large subtrees are removed too.
    QString RandomStep() {
        // Growth works with a gap: it stops above 300 objects and resumes below 30, so documents
        // swing between sizes instead of hovering at one.
        const int count = ObjectCount();
        // Sampled before the operation, so the largest size seen excludes the step's own effect.
        m_maxObjects = std::max(m_maxObjects, count);
        if (m_growing && count > 300) m_growing = false;
        if (!m_growing && count < 30) m_growing = true;
        // Root removal is ten times likelier while shrinking.
        m_rootRemovalChance = m_growing ? 0.002 : 0.02;

        // A weight and the member function to run; a weight of 0 is never drawn.
        struct Choice {
            int weight;
            QString (Session::*run)();
        };
        // Growing weights sum to 103 with removal at 4. Shrinking weights sum to 58 with removal
        // at 14, and NewDocument is enabled only then.
        const int add = m_growing ? 10 : 3;
        const int remove = m_growing ? 4 : 14;
        const Choice choices[] = {
            {add * 2, &Session::AddComment},  {add, &Session::AddCommentShortcut}, {add * 2, &Session::AddResponse},
            {add, &Session::AddResponseShortcut}, {add, &Session::AddTip},       {add, &Session::AddTipShortcut},
            {3, &Session::MoveComment},        {3, &Session::MoveResponse},       {2, &Session::MoveTip},
            {remove, &Session::Remove},        {1, &Session::AddCharacter},       {1, &Session::RemoveCharacter},
            {2, &Session::AssignCharacter},    {3, &Session::Rename},             {2, &Session::ToggleEndpoint},
            {1, &Session::EditConversation},   {1, &Session::RefreshShortcuts},   {m_growing ? 0 : 1, &Session::NewDocument},
        };
        int total = 0;
        for (const Choice& c : choices) total += c.weight;
        // An operation returning an empty text had nothing to act on, and another is drawn. If 100
        // draws in a row fail, the step is logged as "nothing applicable" and does not count as a
        // failure.
        for (int attempt = 0; attempt < 100; ++attempt) {
            // The roll walks down the weights. For example, while growing, roll 25 passes
            // AddComment (20), leaves 5, and lands on AddCommentShortcut (10).
            int roll = Uniform(0, total - 1);
            for (const Choice& c : choices) {
                if (roll < c.weight) {
                    // Reset before each attempt, so an operation that throws before announcing
                    // itself isn't reported under an earlier name.
                    m_lastOperation = QStringLiteral("(not announced)");
                    // Called through a member function pointer on this session.
                    const QString what = (this->*c.run)();
                    if (!what.isEmpty()) return what;
                    // Breaking here starts a new draw; a roll always matches some choice, since it
                    // is below the total.
                    break;
                }
                roll -= c.weight;
            }
        }
        // Non-empty, so Run records it like any other step.
        return QStringLiteral("nothing applicable");
    }

    // ---- saving and reading back ----
    QString RoundTrip() {
        // Writes m_c's document to bytes with the same arguments the long-chain test uses.
        const QByteArray bytes = DocumentFileContent(m_c->doc, false, QStringLiteral("ABC123"));
        // Stored in a member so that Run can switch editing over to this copy.
        m_readBack = std::make_unique<TestConversation>();
        TestConversation& copy = *m_readBack;
        try {
            // A read error becomes a difference text. Other exceptions reach Run's handler and are
            // reported as a saving failure.
            LoadFromBytes(copy.ops, bytes, true);
        } catch (const TalveroError& e) {
            return QStringLiteral("the saved document cannot be read back: ") + e.description();
        }
        // The copy must pass the same strict checks before it is compared field by field.
        const QStringList problems = CheckConsistency(copy.doc, copy.tree, StrictOptions());
        // Reported before any comparison, so a broken copy isn't compared at all.
        if (!problems.isEmpty()) return QStringLiteral("the document read back is not consistent:\n") + problems.join(QLatin1Char('\n'));
        // Empty when nothing differs, which Run takes as success.
        return CompareWithCopy(copy).join(QLatin1Char('\n'));
    }

    // Compares the document and tree before saving with the read-back copy. Free texts are
    // compared against Stored() of the original, because writing and reading may change them.
    // Every difference is collected, not just the first.
    QStringList CompareWithCopy(TestConversation& copy) {
        ConversationDocument& a = m_c->doc;
        ConversationDocument& b = copy.doc;
        QStringList diffs;
        // Adds the message only when the two sides differ.
        auto expect = [&](bool same, const QString& what) {
            if (!same) diffs.append(what);
        };

        // Every object reads back with its identifier, Response Shortcuts that
        // share theirs with an object of another kind included.
        expect(a.characterIndex == b.characterIndex && a.noduleIndex == b.noduleIndex &&
                   a.alternativeIndex == b.alternativeIndex && a.asideIndex == b.asideIndex &&
                   a.objectiveIndex == b.objectiveIndex,
               QStringLiteral("the name counters differ"));
        // The next identifier must survive too, or ids given after a reopen could differ.
        expect(a.NextObjectID() == b.NextObjectID(), QStringLiteral("NextObjectID differs"));
        // The conversation name must read back exactly, without the Stored() allowance.
        expect(b.ConversationName == a.ConversationName, QStringLiteral("the conversation name differs"));
        // The introduction is compared in its stored form, unlike the name above.
        expect(b.ConversationIntro == Stored(a.ConversationIntro), QStringLiteral("the conversation introduction differs"));
        // RootNodeID is compared only when a root comment exists.
        if (!a.nodules.IsEmpty()) expect(a.RootNodeID == b.RootNodeID, QStringLiteral("RootNodeID differs"));

        // Character ids are compared in the order the collections return them.
        expect(a.Agents.Ids() == b.Agents.Ids(), QStringLiteral("the Characters differ"));
        for (const Agent& x : a.Agents) {
            const Agent* y = b.Agents.Find(x.objectID);
            // An object missing from the copy is already reported by the id comparison, so it is
            // skipped here.
            if (!y) continue;
            // Names may change when stored, so they are compared through Stored(); characterID
            // must match exactly.
            expect(y->txtName == Stored(x.txtName) && y->characterID == x.characterID,
                   QStringLiteral("Character %1 differs").arg(x.objectID));
        }

        // Sorts both id lists, so only the sets matter and not their storage order. The message
        // reports the two counts.
        auto sameIds = [&](const auto& ca, const auto& cb, const char* kind) {
            std::vector<int> ia = ca.Ids(), ib = cb.Ids();
            std::sort(ia.begin(), ia.end());
            std::sort(ib.begin(), ib.end());
            expect(ia == ib, QStringLiteral("the %1 differ: %2 before, %3 after").arg(QLatin1String(kind)).arg(ia.size()).arg(ib.size()));
        };
        // One id-set comparison for each of the six object kinds.
        sameIds(a.nodules, b.nodules, "comments");
        sameIds(a.alternatives, b.alternatives, "responses");
        sameIds(a.noduleShorts, b.noduleShorts, "comment shortcuts");
        sameIds(a.alternativeShorts, b.alternativeShorts, "response shortcuts");
        sameIds(a.Asides, b.Asides, "tips");
        sameIds(a.AsideShorts, b.AsideShorts, "tip shortcuts");

        // Comments are compared field by field, from name and text to place, continuation, tip,
        // responses and response shortcuts.
        for (const Nodule& x : a.nodules) {
            const Nodule* y = b.nodules.Find(x.objectID);
            if (!y) continue;
            const QString who = QStringLiteral("comment %1").arg(x.objectID);
            expect(y->txtName == Stored(x.txtName), who + QStringLiteral(" has another name"));
            expect(y->txtText == Stored(x.txtText), who + QStringLiteral(" has another text"));
            expect(y->agentID == x.agentID, who + QStringLiteral(" has another Character"));
            // A comment must keep both the kind and the id of its parent.
            expect(y->parentType == x.parentType && y->parentID == x.parentID, who + QStringLiteral(" has another place"));
            expect(y->childType == x.childType && y->toNodeType == x.toNodeType && y->toNodeID == x.toNodeID,
                   who + QStringLiteral(" continues differently"));
            expect(y->asideType == x.asideType && y->asideID == x.asideID, who + QStringLiteral(" has another tip"));
            // Unlike sameIds, a comment's responses are compared in order.
            expect(y->alternatives.Ids() == x.alternatives.Ids(), who + QStringLiteral(" has other responses"));
            // Collects the targets of the comment's response shortcuts in order, on both sides.
            std::vector<int> ta, tb;
            for (const AlternativeShort& s : x.alternativeShorts) ta.push_back(s.alternativeID);
            for (const AlternativeShort& s : y->alternativeShorts) tb.push_back(s.alternativeID);
            expect(ta == tb, who + QStringLiteral(" has other response shortcuts"));
            // Besides the targets, the shortcuts' own ids must match, including ids shared with
            // objects of another kind.
            expect(y->alternativeShorts.Ids() == x.alternativeShorts.Ids(),
                   who + QStringLiteral(" has response shortcuts with other identifiers"));
            // Reading marks a comment with nothing below it as an endpoint when a
            // comment shortcut refers to it, and clears the mark of a comment with
            // something below it.
            const bool targeted = !a.noduleShorts.IdsTargeting(x.objectID).empty();
            // For example, a comment with responses and its flag set reads back false. A comment
            // with nothing below it that a comment shortcut targets reads back true even with its
            // flag cleared.
            const bool endpoint = NothingBelow(x) && (x.conclusion || targeted);
            expect(y->conclusion == endpoint, who + QStringLiteral(" has another endpoint flag"));
        }
        // Responses are compared on name, text, parent and continuation.
        for (const Alternative& x : a.alternatives) {
            const Alternative* y = b.alternatives.Find(x.objectID);
            if (!y) continue;
            const QString who = QStringLiteral("response %1").arg(x.objectID);
            expect(y->txtName == Stored(x.txtName), who + QStringLiteral(" has another name"));
            expect(y->txtText == Stored(x.txtText), who + QStringLiteral(" has another text"));
            // A response keeps its parent comment and what it leads to.
            expect(y->parentID == x.parentID && y->toNodeType == x.toNodeType && y->toNodeID == x.toNodeID,
                   who + QStringLiteral(" is linked differently"));
        }
        // Comment shortcuts are compared on parent kind, parent id and target comment.
        for (const NoduleShort& x : a.noduleShorts) {
            const NoduleShort* y = b.noduleShorts.Find(x.objectID);
            if (!y) continue;
            expect(y->parentType == x.parentType && y->parentID == x.parentID && y->noduleID == x.noduleID,
                   QStringLiteral("comment shortcut %1 is linked differently").arg(x.objectID));
        }
        // Response shortcuts are compared on parent and target response.
        for (const AlternativeShort& x : a.alternativeShorts) {
            const AlternativeShort* y = b.alternativeShorts.Find(x.objectID);
            if (!y) continue;
            expect(y->parentID == x.parentID && y->alternativeID == x.alternativeID,
                   QStringLiteral("response shortcut %1 is linked differently").arg(x.objectID));
        }
        // Tips are compared on name, text, Character and comment.
        for (const aside& x : a.Asides) {
            const aside* y = b.Asides.Find(x.objectID);
            if (!y) continue;
            const QString who = QStringLiteral("tip %1").arg(x.objectID);
            expect(y->txtName == Stored(x.txtName), who + QStringLiteral(" has another name"));
            expect(y->txtText == Stored(x.txtText), who + QStringLiteral(" has another text"));
            expect(y->agentID == x.agentID && y->noduleID == x.noduleID, who + QStringLiteral(" is linked differently"));
        }
        // Tip shortcuts are compared on parent and target tip.
        for (const asideShort& x : a.AsideShorts) {
            const asideShort* y = b.AsideShorts.Find(x.objectID);
            if (!y) continue;
            expect(y->parentID == x.parentID && y->asideID == x.asideID,
                   QStringLiteral("tip shortcut %1 is linked differently").arg(x.objectID));
        }

        // The same nodes below the same parents; the order of a comment's children
        // may differ.
        expect(m_c->tree.Count() == copy.tree.Count(), QStringLiteral("the trees hold different numbers of nodes"));
        // Every key of the original tree must be in the copy under the same parent key. With equal
        // counts and unique keys, this means both trees hold the same keys. Child order is not
        // compared.
        m_c->tree.Walk([&](const QString& key, int) {
            if (!copy.tree.Contains(key)) diffs.append(QStringLiteral("the node %1 is missing after reading").arg(key));
            else if (copy.tree.ParentKey(key) != m_c->tree.ParentKey(key))
                diffs.append(QStringLiteral("the node %1 hangs below another parent after reading").arg(key));
        });
        // Empty when the copy matches.
        return diffs;
    }

    // Notes the comment below which the operation attached something.
    void AttachedBelow(const QString& placeKey) {
        // Only comment places are noted; places that are responses never need the endpoint check.
        if (GetObjectTypeFromKey(placeKey) == kN) m_attachedBelow = TestConversation::Id(placeKey);
    }

    // ---- reporting ----
    // Names the operation about to run, for the report when it fails.
    void Announce(const QString& what) { m_lastOperation = what; }

    // Keeps the twelve most recent entries, starting from "start".
    void Remember(const QString& what) {
        m_history.push_back(QStringLiteral("step %1: ").arg(m_step) + what);
        if (m_history.size() > 12) m_history.pop_front();
    }

    // Puts the seed and step first, so the failing run can be replayed, then the details and the
    // recent steps.
    QString Failure(const QString& operation, const QString& details) const {
        QString text = QStringLiteral("seed %1, step %2, operation: %3\n%4\nrecent steps:\n")
                           .arg(m_seed)
                           .arg(m_step)
                           .arg(operation, details);
        for (const QString& h : m_history) text += QStringLiteral("  ") + h + QLatin1Char('\n');
        return text;
    }

    // The seed, kept for failure reports.
    const unsigned m_seed;
    const bool m_wideText;
    const bool m_shareIds;
    // The single source of randomness for the whole session.
    std::mt19937 m_rng;
    // The document being edited; Run may swap in the last copy read back.
    std::unique_ptr<TestConversation> m_c;
    // Filled by each RoundTrip; it is empty after Run takes it over.
    std::unique_ptr<TestConversation> m_readBack;  // the document last read back
    int m_step = 0;
    // Flips at 300 and 30 objects in RandomStep.
    bool m_growing = true;
    // RandomStep sets this from m_growing before any operation runs.
    double m_rootRemovalChance = 0.01;
    int m_maxObjects = 0;
    int m_rootRemovals = 0;
    int m_rescues = 0;
    // Id of the comment something was attached below during the current step; 0 for none.
    int m_attachedBelow = 0;
    // Names the operation under way, for reports of operations that throw.
    QString m_lastOperation;
    // Holds the recent steps for failure reports.
    std::deque<QString> m_history{QStringLiteral("start")};
};

// Six seeded sessions cover all four combinations of wide text and shared ids; two combinations
// run twice, with different seeds.
TEST(RandomizedTree, ValidOperationsKeepTheDocumentConsistentAndSavable) {
    struct Run {
        unsigned seed;
        // Whether random texts include the wide pieces.
        bool wideText;  // also characters outside Windows-1252
        // Whether ids held by Response Shortcuts are requested for other objects.
        bool shareIds;  // objects that take identifiers Response Shortcuts hold
    };
    const Run runs[] = {{1, true, false}, {2, false, false}, {3, true, true},
                        {4, false, true}, {5, true, false}, {6, false, false}};
    int maxObjects = 0, rescues = 0, rootRemovals = 0;
    bool allComplete = true;
    for (const Run& run : runs) {
        Session session(run.seed, run.wideText, run.shareIds);
        // Each session runs the step count test::RandomSteps gives for 3000, with a round trip
        // every 50 steps.
        const QString failure = session.Run(test::RandomSteps(3000), 50);
        // Prints the seed, step, operation and recent steps of the first failure.
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        allComplete = allComplete && failure.isEmpty();
        // The largest size and the totals are gathered over all runs; no single run must reach
        // them alone.
        maxObjects = std::max(maxObjects, session.MaxObjects());
        rescues += session.Rescues();
        rootRemovals += session.RootRemovals();
    }
    // Complete runs must have reached the situations they exist for: large
    // documents, removals that move an object to a shortcut's place instead, and
    // removals of the root comment.
    if (allComplete) {
        // Confirms that documents grew large somewhere in the runs.
        EXPECT_GT(maxObjects, 250);
        // Confirms that removals moved objects to a shortcut's place more than 20 times.
        EXPECT_GT(rescues, 20);
        // Confirms that the root comment was removed more than twice.
        EXPECT_GT(rootRemovals, 2);
    }
}

// Builds a single chain of 20000 comments, each below the previous, so that saving, reading,
// checking and removal all face very deep trees.
TEST(RandomizedTree, LongChainOfCommentsSavesReadsBackAndIsRemoved) {
    constexpr int kLength = 20000;
    TestConversation c;
    c.New();
    // The first comment goes below the conversation node and becomes the root comment.
    const int root = TestConversation::Id(c.AddComment(TestConversation::Root()));
    QString last = TestConversation::N(root);
    // Each new comment goes below the one added last, so the chain is 20000 levels deep.
    for (int i = 1; i < kLength; ++i) last = c.AddComment(last);
    // The last comment loops back to the root comment.
    c.AddCommentShortcut(last, TestConversation::N(root));
    // The chain must already be consistent before it is saved.
    ASSERT_EQ(CheckConsistency(c.doc, c.tree, StrictOptions()), QStringList());

    TestConversation copy;
    // Saves with the same arguments as RoundTrip and reads into a fresh conversation.
    LoadFromBytes(copy.ops, DocumentFileContent(c.doc, false, QStringLiteral("ABC123")), true);
    EXPECT_EQ(CheckConsistency(copy.doc, copy.tree, StrictOptions()), QStringList());
    // Every comment must come back, along with the single shortcut.
    EXPECT_EQ(copy.doc.nodules.Count(), kLength);
    EXPECT_EQ(copy.doc.noduleShorts.Count(), 1);
    // The deepest comment keeps the same parent in the copy.
    EXPECT_EQ(copy.tree.ParentKey(last), c.tree.ParentKey(last));

    // The same removal runs on both the original and the copy, so a difference between them shows
    // up as a failure here.
    for (TestConversation* t : {&c, &copy}) {
        // Removing the root comment must take the whole chain and the looping shortcut with it.
        t->ops.RemoveNodeNodule(TestConversation::N(root));
        // Only the conversation node is left in the tree afterwards.
        EXPECT_EQ(t->tree.Count(), 1);
        EXPECT_TRUE(t->doc.nodules.IsEmpty());
        EXPECT_TRUE(t->doc.noduleShorts.IsEmpty());
        // The emptied document must still pass the strict checks.
        EXPECT_EQ(CheckConsistency(t->doc, t->tree, StrictOptions()), QStringList());
    }
}

}  // namespace
}  // namespace talvero
