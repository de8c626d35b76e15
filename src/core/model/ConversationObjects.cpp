/*
 * Builds the document's objects as shared pointers and adds them to their collections. For each
 * shortcut collection it keeps a TargetIndex from a target identifier to the shortcuts aimed at
 * it. Erased entries are marked dead rather than shifted, and a list is compacted once more than
 * half of it is dead. Retarget moves an entry between lists, and IdsTargeting reads a list back.
 */
#include "core/model/ConversationObjects.h"

namespace talvero {

namespace {
// Takes the reference before the move empties object, and calls the base KeyedCollection<T>::Add
// by qualified name, which reaches it even where the collection declares an Add of its own.
template <class Coll, class T>
T& Append(Coll& coll, std::shared_ptr<T> object) {
    T& ref = *object;
    coll.KeyedCollection<T>::Add(std::move(object));
    return ref;
}
}  // namespace

// Positions are kept per identifier, so an identifier sits in only one target's list at a time.
void TargetIndex::Insert(int target, int id) {
    List& list = m_map[target];
    m_position[id] = std::uint32_t(list.entries.size());
    list.entries.push_back({id, true});
}

void TargetIndex::Erase(int target, int id) {
    List* list = m_map.Find(target);
    std::uint32_t* at = m_position.Find(id);
    if (!list || !at) return;
    // An out-of-range or mismatched position, or a dead entry, means id is not listed under this
    // target, and nothing changes.
    if (*at >= list->entries.size() || list->entries[*at].id != id || !list->entries[*at].live) return;
    list->entries[*at].live = false;
    m_position.Erase(id);
    // A list whose entries are all dead is dropped.
    if (++list->gaps == list->entries.size()) {
        m_map.Erase(target);
        return;
    }
    // Example: with four entries, the third erase makes gaps 3, and 6 exceeds 4, so the one live
    // entry moves to slot 0 and its position is rewritten, keeping order.
    if (list->gaps * 2 <= list->entries.size()) return;
    std::uint32_t kept = 0;
    for (const Entry& e : list->entries)
        if (e.live) {
            m_position[e.id] = kept;
            list->entries[kept++] = e;
        }
    list->entries.resize(kept);
    list->gaps = 0;
}

namespace {
// Members of coll whose target field (read by field) is target, in order.
template <class Coll, class Field>
std::vector<int> LiveTargeting(const Coll& coll, const TargetIndex& index, int target, Field field) {
    // Skips any listed identifier no longer found in the collection or whose field now names
    // another target.
    std::vector<int> result;
    index.ForEach(target, [&](int id) {
        auto* s = coll.Find(id);
        if (s && (s->*field) == target) result.push_back(id);
    });
    return result;
}
}  // namespace

std::vector<int> NoduleShortColl::IdsTargeting(int noduleID) const {
    return LiveTargeting(*this, m_byTarget, noduleID, &NoduleShort::noduleID);
}
// Erases under the old target before overwriting the field, because the old value is the key of
// the entry; the shortcut then goes to the end of the new list.
void NoduleShortColl::Retarget(NoduleShort& s, int noduleID) {
    m_byTarget.Erase(s.noduleID, s.objectID);
    s.noduleID = noduleID;
    m_byTarget.Insert(noduleID, s.objectID);
}
std::vector<int> AlternativeShortColl::IdsTargeting(int alternativeID) const {
    return LiveTargeting(*this, m_byTarget, alternativeID, &AlternativeShort::alternativeID);
}
void AlternativeShortColl::Retarget(AlternativeShort& s, int alternativeID) {
    m_byTarget.Erase(s.alternativeID, s.objectID);
    s.alternativeID = alternativeID;
    m_byTarget.Insert(alternativeID, s.objectID);
}
std::vector<int> AsideShortColl::IdsTargeting(int asideID) const {
    return LiveTargeting(*this, m_byTarget, asideID, &asideShort::asideID);
}
void AsideShortColl::Retarget(asideShort& s, int asideID) {
    m_byTarget.Erase(s.asideID, s.objectID);
    s.asideID = asideID;
    m_byTarget.Insert(asideID, s.objectID);
}

// Each Add builds the object, fills the given fields, leaves the rest at their defaults and
// returns the stored object.
Agent& AgentColl::Add(int objectID, const QString& txtName, int characterID) {
    auto a = std::make_shared<Agent>();
    a->objectID = objectID;
    a->txtName = txtName;
    a->characterID = characterID;
    return Append(*this, std::move(a));
}

Nodule& NoduleColl::Add(int objectID, int parentID, const QString& txtName) {
    auto n = std::make_shared<Nodule>();
    n->objectID = objectID;
    n->parentID = parentID;
    n->txtName = txtName;
    return Append(*this, std::move(n));
}

Alternative& AlternativeColl::AddAndCreate(int objectID, int parentID, const QString& txtName) {
    auto a = std::make_shared<Alternative>();
    a->objectID = objectID;
    a->parentID = parentID;
    a->txtName = txtName;
    return Append(*this, std::move(a));
}

AlternativeShort& AlternativeShortColl::AddAndCreate(int objectID, int parentID, int alternativeID) {
    auto s = std::make_shared<AlternativeShort>();
    s->objectID = objectID;
    s->parentID = parentID;
    s->alternativeID = alternativeID;
    return Append(*this, std::move(s));
}

NoduleShort& NoduleShortColl::AddAndCreate(int objectID, int parentID, QChar parentType, int noduleID) {
    auto s = std::make_shared<NoduleShort>();
    s->objectID = objectID;
    s->parentID = parentID;
    s->parentType = parentType;
    s->noduleID = noduleID;
    return Append(*this, std::move(s));
}

aside& AsideColl::Add(int objectID, int noduleID, const QString& txtName) {
    auto t = std::make_shared<aside>();
    t->objectID = objectID;
    t->noduleID = noduleID;
    t->txtName = txtName;
    return Append(*this, std::move(t));
}

asideShort& AsideShortColl::AddAndCreate(int objectID, int parentID, int asideID) {
    auto s = std::make_shared<asideShort>();
    s->objectID = objectID;
    s->parentID = parentID;
    s->asideID = asideID;
    return Append(*this, std::move(s));
}

}  // namespace talvero
