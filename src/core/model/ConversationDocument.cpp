/*
 * Keeps a count of holders for each identifier, which the seven collections update through the
 * IdTracker callbacks that the constructor installs. IdAdded and IdRemoved track the largest held
 * identifier lazily: removing it only marks it stale, and NextObjectID recomputes it the next time
 * it is asked. IsSharedIdHeld and ClaimObjectID read the same counts. Clear, Swap and
 * MoveObjectsTo reset or exchange the counts together with the collections, and the default-name
 * functions number names from saturating counters.
 */
#include "core/model/ConversationDocument.h"

#include "core/model/ConversationId.h"

#include <climits>

namespace talvero {

// Points every collection at one tracker so that adding or removing any member updates m_holders;
// the destructor passes nullptr before the document goes away.
void ConversationDocument::SetTrackers(IdTracker* tracker) {
    Agents.SetTracker(tracker);
    nodules.SetTracker(tracker);
    alternatives.SetTracker(tracker);
    noduleShorts.SetTracker(tracker);
    alternativeShorts.SetTracker(tracker);
    Asides.SetTracker(tracker);
    AsideShorts.SetTracker(tracker);
}

ConversationDocument::ConversationDocument() : DocumentToken(GeneratedDocumentToken()) { SetTrackers(this); }

ConversationDocument::~ConversationDocument() { SetTrackers(nullptr); }

// Counts one more holder of id; only a newly held identifier can change the largest. Example:
// holding 3 and 7 with 7 largest, adding 9 makes 9 the largest, while adding 5 leaves it at 7.
void ConversationDocument::IdAdded(int id) {
    // m_maxId bounds every held identifier even while stale, so an identifier at
    // or above it is the largest (also the stale largest one taken again).
    if (++m_holders[id] == 1 && (m_holders.size() == 1 || id >= m_maxId)) {
        m_maxId = id;
        m_maxStale = false;
    }
}

// An identifier that is not counted is ignored. When its last holder goes, a removed largest is
// only marked stale instead of searched for, and a freed positive identifier below m_lowestFree
// becomes the new start of the search in NextObjectID.
void ConversationDocument::IdRemoved(int id) {
    int* holders = m_holders.Find(id);
    if (!holders) return;
    if (--*holders == 0) {
        m_holders.Erase(id);
        if (id == m_maxId) m_maxStale = true;
        if (id >= 1 && id < m_lowestFree) m_lowestFree = id;
    }
}

// With nothing held the answer is 1, and the cached largest is reset.
int ConversationDocument::NextObjectID() {
    if (m_holders.empty()) {
        m_maxStale = false;
        m_maxId = 0;
        return 1;
    }
    if (m_maxStale) {
        // Walk down from the old largest identifier, but never further than the
        // number of identifiers held; past that one pass over them is cheaper.
        const size_t limit = m_holders.size();
        int candidate = m_maxId;
        bool found = false;
        // The candidate > INT_MIN test keeps the decrement from overflowing. Example: holding 2
        // and 5 after 9 was removed, the walk tries 8 and 7 and stops after two steps; the pass
        // then finds 5, so the answer is 6.
        for (size_t step = 0; step < limit && candidate > INT_MIN; ++step) {
            --candidate;
            if (m_holders.Contains(candidate)) {
                found = true;
                break;
            }
        }
        if (!found) {
            candidate = INT_MIN;
            m_holders.ForEach([&candidate](int id, int) { candidate = std::max(candidate, id); });
        }
        m_maxId = candidate;
        m_maxStale = false;
    }
    // A largest of zero or below, meaning only non-positive identifiers are held, still yields 1.
    if (m_maxId < 1) return 1;
    if (m_maxId < INT_MAX) return m_maxId + 1;
    // The largest identifier is taken: hand out the lowest free positive one.
    // Everything below m_lowestFree is held, so the search starts there.
    int id = m_lowestFree;
    while (m_holders.Contains(id)) ++id;
    m_lowestFree = id;
    return id;
}

bool ConversationDocument::IsSharedIdHeld(int id) const {
    const int* holders = m_holders.Find(id);
    if (!holders) return false;
    // A Response Shortcut's own hold on id is subtracted. Example: id held once, by an alternative
    // shortcut only, gives a count of 1 that must exceed 1, so the answer is false.
    return *holders > (alternativeShorts.Contains(id) ? 1 : 0);
}

int ConversationDocument::ClaimObjectID(int requested) {
    return IsSharedIdHeld(requested) ? NextObjectID() : requested;
}

void ConversationDocument::Reserve(int objects) {
    if (objects <= 0) return;
    m_holders.reserve(static_cast<size_t>(objects));
    nodules.Reserve(static_cast<size_t>(objects) / 2);
    alternatives.Reserve(static_cast<size_t>(objects) / 4);
}

void ConversationDocument::Clear() {
    // Responses and response shortcuts are shared with their comments' lists:
    // clear the comments first so nothing outlives the document's own lists.
    // The count of held identifiers is forgotten wholesale, not member by member.
    nodules.ClearUntracked();
    alternatives.ClearUntracked();
    alternativeShorts.ClearUntracked();
    noduleShorts.ClearUntracked();
    Asides.ClearUntracked();
    AsideShorts.ClearUntracked();
    Agents.ClearUntracked();
    m_holders.clear();
    m_maxId = 0;
    m_maxStale = false;
    m_lowestFree = 1;
    characterIndex = noduleIndex = alternativeIndex = asideIndex = objectiveIndex = 0;
    FilePath.clear();
    FileName.clear();
    ConversationName.clear();
    ConversationIntro.clear();
    DocumentToken = GeneratedDocumentToken();
}

void ConversationDocument::SwapObjects(ConversationDocument& other) {
    Agents.SwapMembers(other.Agents);
    nodules.SwapMembers(other.nodules);
    alternatives.SwapMembers(other.alternatives);
    noduleShorts.SwapMembers(other.noduleShorts);
    alternativeShorts.SwapMembers(other.alternativeShorts);
    Asides.SwapMembers(other.Asides);
    AsideShorts.SwapMembers(other.AsideShorts);
    // The cached largest, its stale flag and m_lowestFree all describe m_holders, so they must
    // travel with it.
    m_holders.swap(other.m_holders);
    std::swap(m_maxId, other.m_maxId);
    std::swap(m_maxStale, other.m_maxStale);
    std::swap(m_lowestFree, other.m_lowestFree);
}

bool ConversationDocument::MoveObjectsTo(ConversationDocument& empty) {
    if (!empty.m_holders.empty())
        Fail(ErrorNumber::InvalidArgument, QStringLiteral("Objects can only be moved into an empty document."));
    // A document that holds nothing moves nothing and reports false.
    if (m_holders.empty()) return false;
    SwapObjects(empty);
    return true;
}

void ConversationDocument::Swap(ConversationDocument& other) {
    SwapObjects(other);
    std::swap(RootNodeID, other.RootNodeID);
    FilePath.swap(other.FilePath);
    FileName.swap(other.FileName);
    ConversationName.swap(other.ConversationName);
    ConversationIntro.swap(other.ConversationIntro);
    ConversationBackground.swap(other.ConversationBackground);
    DocumentToken.swap(other.DocumentToken);
    std::swap(characterIndex, other.characterIndex);
    std::swap(noduleIndex, other.noduleIndex);
    std::swap(alternativeIndex, other.alternativeIndex);
    std::swap(asideIndex, other.asideIndex);
    std::swap(objectiveIndex, other.objectiveIndex);
}

namespace {
const char* const kNoduleBase = "New Character Comment";
const char* const kAlternativeBase = "New Learner Response";
const char* const kAsideBase = "New Coaching Tip";

// Stops at INT_MAX instead of overflowing, so a full counter repeats its last number.
int Following(int counter) { return counter < INT_MAX ? counter + 1 : counter; }

QString Named(const char* base, int number) { return QLatin1String(base) + QLatin1Char(' ') + QString::number(number); }

QString Numbered(const char* base, int& counter) {
    counter = Following(counter);
    return Named(base, counter);
}
}  // namespace

QString ConversationDocument::NextNoduleName() { return Numbered(kNoduleBase, noduleIndex); }
QString ConversationDocument::NextAlternativeName() { return Numbered(kAlternativeBase, alternativeIndex); }
QString ConversationDocument::NextAsideName() { return Numbered(kAsideBase, asideIndex); }
QString ConversationDocument::NextCharacterName() { return Numbered("New Character", characterIndex); }

// Uses Following without storing it, so the result matches what the corresponding Next name
// function would return; any other type letter gets the Character Comment base.
QString ConversationDocument::UpcomingName(QChar typeLetter) const {
    if (typeLetter == TypeLetter::Alternative) return Named(kAlternativeBase, Following(alternativeIndex));
    if (typeLetter == TypeLetter::Aside) return Named(kAsideBase, Following(asideIndex));
    return Named(kNoduleBase, Following(noduleIndex));
}

}  // namespace talvero
