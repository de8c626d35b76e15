#pragma once

#include "core/diag/TalveroError.h"

#include <memory>
#include <unordered_map>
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

// Ordered collection keyed by object identifier: members keep the order in which
// they were added; add, find and remove take constant time on average. Removed
// slots are compacted away lazily, on a later add.
template <class T>
class KeyedCollection {
public:
    using Ptr = std::shared_ptr<T>;

    KeyedCollection() = default;
    virtual ~KeyedCollection() = default;
    KeyedCollection(const KeyedCollection&) = delete;
    KeyedCollection& operator=(const KeyedCollection&) = delete;

    void SetTracker(IdTracker* tracker) { m_tracker = tracker; }
    void Reserve(size_t members) {
        m_index.reserve(members);
        m_slots.reserve(members);
    }

    // Appends an existing object under its objectID.
    void Add(Ptr object) {
        const int id = object->objectID;
        if (m_index.count(id))
            Fail(ErrorNumber::DuplicateKey, QStringLiteral("This key is already associated with an element of this collection: %1").arg(id));
        CompactIfSparse();
        m_index.emplace(id, m_slots.size());
        m_slots.push_back(std::move(object));
        if (m_tracker) m_tracker->IdAdded(id);
        Added(*m_slots.back());
    }

    T& Item(int id) const { return *ItemPtr(id); }
    const Ptr& ItemPtr(int id) const {
        auto it = m_index.find(id);
        if (it == m_index.end()) Fail(ErrorNumber::KeyNotFound, QStringLiteral("No member has the key %1").arg(id));
        return m_slots[it->second];
    }
    T* Find(int id) const {
        auto it = m_index.find(id);
        return it == m_index.end() ? nullptr : m_slots[it->second].get();
    }
    bool Contains(int id) const { return m_index.count(id) != 0; }
    int Count() const { return static_cast<int>(m_index.size()); }
    bool IsEmpty() const { return m_index.empty(); }

    void Remove(int id) {
        auto it = m_index.find(id);
        if (it == m_index.end()) Fail(ErrorNumber::KeyNotFound, QStringLiteral("No member has the key %1").arg(id));
        Ptr removed = std::move(m_slots[it->second]);
        m_index.erase(it);
        Removed(*removed);
        ++m_holes;
        if (m_tracker) m_tracker->IdRemoved(id);
    }

    void Clear() {
        for (const Ptr& p : m_slots)
            if (p) {
                if (m_tracker) m_tracker->IdRemoved(p->objectID);
                Removed(*p);
            }
        m_slots.clear();
        m_index.clear();
        m_holes = 0;
    }

    // Exchanges every member with another collection of the same kind. Each keeps
    // its own tracker and neither tracker is told: the owner exchanges what its
    // tracker knows.
    void SwapMembers(KeyedCollection& other) {
        m_slots.swap(other.m_slots);
        m_index.swap(other.m_index);
        std::swap(m_holes, other.m_holes);
        SwapIndex(other);
    }

    // Identifiers in order; a snapshot that stays valid while members are removed.
    std::vector<int> Ids() const {
        std::vector<int> ids;
        ids.reserve(m_index.size());
        for (const Ptr& p : m_slots)
            if (p) ids.push_back(p->objectID);
        return ids;
    }

    // The first member in order, or nullptr.
    T* First() const {
        for (const Ptr& p : m_slots)
            if (p) return p.get();
        return nullptr;
    }

    class iterator {
    public:
        iterator(const Ptr* at, const Ptr* end) : m_at(at), m_end(end) { Skip(); }
        T& operator*() const { return **m_at; }
        T* operator->() const { return m_at->get(); }
        iterator& operator++() { ++m_at; Skip(); return *this; }
        bool operator!=(const iterator& other) const { return m_at != other.m_at; }
        bool operator==(const iterator& other) const { return m_at == other.m_at; }
    private:
        void Skip() { while (m_at != m_end && !*m_at) ++m_at; }
        const Ptr* m_at;
        const Ptr* m_end;
    };
    // Enumerates members in order. Removing members while enumerating is safe;
    // adding is not.
    iterator begin() const { return iterator(m_slots.data(), m_slots.data() + m_slots.size()); }
    iterator end() const { return iterator(m_slots.data() + m_slots.size(), m_slots.data() + m_slots.size()); }

protected:
    // Hooks for collections that keep an index of their own.
    virtual void Added(T&) {}
    virtual void Removed(T&) {}
    // Exchanges that index with the one of another collection of the same kind.
    virtual void SwapIndex(KeyedCollection&) {}

private:
    void CompactIfSparse() {
        if (m_holes < 32 || m_holes * 2 < m_slots.size()) return;
        std::vector<Ptr> kept;
        kept.reserve(m_index.size() + 1);
        for (Ptr& p : m_slots)
            if (p) {
                m_index[p->objectID] = kept.size();
                kept.push_back(std::move(p));
            }
        m_slots.swap(kept);
        m_holes = 0;
    }

    std::vector<Ptr> m_slots;
    std::unordered_map<int, size_t> m_index;
    size_t m_holes = 0;
    IdTracker* m_tracker = nullptr;
};

}  // namespace talvero
