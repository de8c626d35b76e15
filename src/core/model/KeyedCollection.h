#pragma once

#include "core/diag/TalveroError.h"
#include "core/model/IdMap.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace talvero {

// Told about every identifier that enters or leaves a document collection, so the
// document can answer identifier questions without scanning.
class IdTracker {
public:
    virtual ~IdTracker() = default;
    virtual void IdAdded(int id) = 0;
    virtual void IdRemoved(int id) = 0;
};

// A collection seen from outside its member type: what an edit history needs to
// take a member out again or put one back exactly where it stood.
class MemberOrder {
public:
    virtual ~MemberOrder() = default;
    virtual void RemoveMember(const std::shared_ptr<void>& object) = 0;
    // Puts a member back at the place its stamp names among the others.
    virtual void RestoreMember(const std::shared_ptr<void>& object, std::uint64_t stamp) = 0;
};

// Told about every member that enters or leaves a collection, with the stamp
// that records its place in the order.
class MemberJournal {
public:
    virtual ~MemberJournal() = default;
    virtual void MemberAdded(MemberOrder& collection, const std::shared_ptr<void>& object, std::uint64_t stamp) = 0;
    virtual void MemberRemoved(MemberOrder& collection, const std::shared_ptr<void>& object, std::uint64_t stamp) = 0;
};

// Ordered collection keyed by object identifier: members keep the order in which
// they were added; add, find and remove take constant time on average. Removed
// slots are compacted away lazily, on a later add.
template <class T>
class KeyedCollection : public MemberOrder {
public:
    using Ptr = std::shared_ptr<T>;

    KeyedCollection() = default;
    ~KeyedCollection() override = default;
    KeyedCollection(const KeyedCollection&) = delete;
    KeyedCollection& operator=(const KeyedCollection&) = delete;

    void SetTracker(IdTracker* tracker) { m_tracker = tracker; }
    void SetJournal(MemberJournal* journal) { m_journal = journal; }
    // Room for this many members in all; the places of removed members count
    // until they are compacted away. A collection that holds members still grows
    // by doubling, so that many small additions, each making room, never move it
    // whole every time.
    void Reserve(size_t members) {
        m_index.reserve(members);
        const size_t places = members + m_holes;
        if (places > m_slots.capacity())
            m_slots.reserve(m_index.empty() ? places : std::max(places, 2 * m_slots.capacity()));
    }

    // Appends an existing object under its objectID.
    void Add(Ptr object) {
        const int id = object->objectID;
        Normalize();
        CompactIfSparse();
        // One look-up tells whether the identifier is taken and finds its place.
        const auto [at, added] = m_index.Insert(id);
        if (!added)
            Fail(ErrorNumber::DuplicateKey, QStringLiteral("This key is already associated with an element of this collection: %1").arg(id));
        *at = Position(m_slots.size());
        // A comment's list mostly holds a few members: room for them in one go.
        if (m_slots.capacity() == 0) m_slots.reserve(kFirstRoom);
        m_slots.push_back({std::move(object), ++m_lastStamp});
        if (m_tracker) m_tracker->IdAdded(id);
        Added(*m_slots.back().object);
        if (m_journal) m_journal->MemberAdded(*this, m_slots.back().object, m_lastStamp);
    }

    T& Item(int id) const { return *ItemPtr(id); }
    const Ptr& ItemPtr(int id) const {
        const Position* at = m_index.Find(id);
        if (!at) Fail(ErrorNumber::KeyNotFound, QStringLiteral("No member has the key %1").arg(id));
        return m_slots[*at].object;
    }
    T* Find(int id) const {
        const Position* at = m_index.Find(id);
        return at ? m_slots[*at].object.get() : nullptr;
    }
    // The member's pointer as held, or nullptr: one look-up where Contains and
    // ItemPtr would take two.
    const Ptr* FindPtr(int id) const {
        const Position* at = m_index.Find(id);
        return at ? &m_slots[*at].object : nullptr;
    }
    bool Contains(int id) const { return m_index.Contains(id); }
    int Count() const { return static_cast<int>(m_index.size()); }
    bool IsEmpty() const { return m_index.empty(); }

    void Remove(int id) {
        const Position* at = m_index.Find(id);
        if (!at) Fail(ErrorNumber::KeyNotFound, QStringLiteral("No member has the key %1").arg(id));
        Slot& slot = m_slots[*at];
        Ptr removed = std::move(slot.object);
        m_index.Erase(id);
        Removed(*removed);
        ++m_holes;
        if (m_tracker) m_tracker->IdRemoved(id);
        if (m_journal) m_journal->MemberRemoved(*this, removed, slot.stamp);
    }

    // Empties the collection; the journal is not told (emptying starts afresh).
    void Clear() {
        if (m_tracker)
            for (const Slot& s : m_slots)
                if (s.object) m_tracker->IdRemoved(s.object->objectID);
        ClearUntracked();
    }

    // Empties the collection without telling the tracker either, for an owner
    // that forgets every identifier at once: no work per member beyond freeing it.
    void ClearUntracked() {
        m_slots.clear();
        m_index.clear();
        m_holes = 0;
        m_sortedEnd = 0;
        IndexCleared();
    }

    void RemoveMember(const std::shared_ptr<void>& object) override { Remove(static_cast<T*>(object.get())->objectID); }

    void RestoreMember(const std::shared_ptr<void>& object, std::uint64_t stamp) override {
        Ptr member = std::static_pointer_cast<T>(object);
        const int id = member->objectID;
        if (m_index.Contains(id))
            Fail(ErrorNumber::DuplicateKey, QStringLiteral("This key is already associated with an element of this collection: %1").arg(id));
        // The hole the member left is usually still there; once compacted away, the
        // member goes to the end and the order is mended before it is next read.
        const size_t sorted = m_sortedEnd < 0 ? m_slots.size() : size_t(m_sortedEnd);
        auto at = std::lower_bound(m_slots.begin(), m_slots.begin() + sorted, stamp,
                                   [](const Slot& s, std::uint64_t value) { return s.stamp < value; });
        size_t position;
        if (at != m_slots.begin() + sorted && at->stamp == stamp && !at->object) {
            at->object = member;
            position = size_t(at - m_slots.begin());
            --m_holes;
        } else {
            if (m_sortedEnd < 0 && !(m_slots.empty() || m_slots.back().stamp < stamp)) m_sortedEnd = long(m_slots.size());
            position = m_slots.size();
            m_slots.push_back({member, stamp});
        }
        m_index[id] = Position(position);
        if (m_tracker) m_tracker->IdAdded(id);
        Added(*member);
        if (m_journal) m_journal->MemberAdded(*this, object, stamp);
    }

    // Exchanges every member with another collection of the same kind. Each keeps
    // its own tracker and neither tracker is told: the owner exchanges what its
    // tracker knows.
    void SwapMembers(KeyedCollection& other) {
        m_slots.swap(other.m_slots);
        m_index.swap(other.m_index);
        std::swap(m_holes, other.m_holes);
        std::swap(m_sortedEnd, other.m_sortedEnd);
        std::swap(m_lastStamp, other.m_lastStamp);
        SwapIndex(other);
    }

    // Identifiers in order; a snapshot that stays valid while members are removed.
    std::vector<int> Ids() const {
        Normalize();
        std::vector<int> ids;
        ids.reserve(m_index.size());
        for (const Slot& s : m_slots)
            if (s.object) ids.push_back(s.object->objectID);
        return ids;
    }

    // The first member in order, or nullptr.
    T* First() const {
        Normalize();
        for (const Slot& s : m_slots)
            if (s.object) return s.object.get();
        return nullptr;
    }

private:
    struct Slot {
        Ptr object;  // empty once the member is removed
        std::uint64_t stamp;
    };

public:
    class iterator {
    public:
        iterator(const Slot* at, const Slot* end) : m_at(at), m_end(end) { Skip(); }
        T& operator*() const { return *m_at->object; }
        T* operator->() const { return m_at->object.get(); }
        iterator& operator++() { ++m_at; Skip(); return *this; }
        bool operator!=(const iterator& other) const { return m_at != other.m_at; }
        bool operator==(const iterator& other) const { return m_at == other.m_at; }
    private:
        void Skip() { while (m_at != m_end && !m_at->object) ++m_at; }
        const Slot* m_at;
        const Slot* m_end;
    };
    // Enumerates members in order. Removing members while enumerating is safe;
    // adding is not.
    iterator begin() const {
        Normalize();
        return iterator(m_slots.data(), m_slots.data() + m_slots.size());
    }
    iterator end() const { return iterator(m_slots.data() + m_slots.size(), m_slots.data() + m_slots.size()); }

protected:
    // Hooks for collections that keep an index of their own.
    virtual void Added(T&) {}
    virtual void Removed(T&) {}
    // Every member left at once: the index starts empty.
    virtual void IndexCleared() {}
    // Exchanges that index with the one of another collection of the same kind.
    virtual void SwapIndex(KeyedCollection&) {}

private:
    void CompactIfSparse() {
        if (m_holes < 32 || m_holes * 2 < m_slots.size()) return;
        // The room the list had beyond its members stays (a reader may have made it).
        std::vector<Slot> kept;
        kept.reserve(std::max(m_index.size() + 1, m_slots.capacity() - m_holes));
        for (Slot& s : m_slots)
            if (s.object) {
                m_index[s.object->objectID] = Position(kept.size());
                kept.push_back(std::move(s));
            }
        m_slots.swap(kept);
        m_holes = 0;
    }

    // Members put back after their holes were compacted away stand at the end:
    // merge them into stamp order before the order is read.
    void Normalize() const {
        if (m_sortedEnd < 0) return;
        auto byStamp = [](const Slot& a, const Slot& b) { return a.stamp < b.stamp; };
        std::sort(m_slots.begin() + m_sortedEnd, m_slots.end(), byStamp);
        std::inplace_merge(m_slots.begin(), m_slots.begin() + m_sortedEnd, m_slots.end(), byStamp);
        for (size_t i = 0; i < m_slots.size(); ++i)
            if (m_slots[i].object) m_index[m_slots[i].object->objectID] = Position(i);
        m_sortedEnd = -1;
    }

    static constexpr size_t kFirstRoom = 4;

    // Stamps grow along the slots (once normalized), so a stamp finds its place.
    mutable std::vector<Slot> m_slots;
    mutable long m_sortedEnd = -1;  // where the members out of order begin; -1 when none are
    std::uint64_t m_lastStamp = 0;
    MemberJournal* m_journal = nullptr;
    // Identifier -> place in m_slots (32 bits: the index is held per member).
    using Position = std::uint32_t;
    mutable IdMap<Position> m_index;
    size_t m_holes = 0;
    IdTracker* m_tracker = nullptr;
};

}  // namespace talvero
