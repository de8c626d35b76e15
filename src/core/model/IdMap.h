#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace talvero {

// A map from object identifiers to small values, held in one array with linear
// probing. A large document's collections look identifiers up several times per
// object read or pasted: here a look-up is a multiplication and a probe or two
// in memory close together, with no allocation per entry.
template <class V>
class IdMap {
public:
    V* Find(int key) {
        if (m_size == 0) return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & m_mask) {
            Slot& s = m_slots[i];
            if (!s.used) return nullptr;
            if (s.key == key) return &s.value;
        }
    }
    const V* Find(int key) const { return const_cast<IdMap*>(this)->Find(key); }
    bool Contains(int key) const { return Find(key) != nullptr; }

    // The key's value, made V() when the key is new; second tells whether it was.
    std::pair<V*, bool> Insert(int key) {
        if ((m_size + 1) * 4 > m_slots.size() * 3) Grow((m_size + 1) * 2);
        for (size_t i = Home(key);; i = (i + 1) & m_mask) {
            Slot& s = m_slots[i];
            if (!s.used) {
                s = Slot{key, V(), true};
                ++m_size;
                return {&s.value, true};
            }
            if (s.key == key) return {&s.value, false};
        }
    }
    V& operator[](int key) { return *Insert(key).first; }

    // Removes the key, when present: the entries after it move up into its place,
    // so no marks of removed entries slow later look-ups down.
    void Erase(int key) {
        if (m_size == 0) return;
        size_t hole = Home(key);
        while (true) {
            const Slot& s = m_slots[hole];
            if (!s.used) return;
            if (s.key == key) break;
            hole = (hole + 1) & m_mask;
        }
        // The entries after the gap in its run move back into it unless their home
        // place lies after the gap, up to where they stand.
        for (size_t next = (hole + 1) & m_mask; m_slots[next].used; next = (next + 1) & m_mask) {
            const size_t home = Home(m_slots[next].key);
            const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
            if (stays) continue;
            m_slots[hole] = std::move(m_slots[next]);
            hole = next;
        }
        m_slots[hole].used = false;
        --m_size;
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Empties the map and gives its memory back.
    void clear() {
        std::vector<Slot>().swap(m_slots);
        m_mask = 0;
        m_size = 0;
    }
    void reserve(size_t count) {
        if (count * 4 > m_slots.size() * 3) Grow(count);
    }
    void swap(IdMap& other) noexcept {
        m_slots.swap(other.m_slots);
        std::swap(m_mask, other.m_mask);
        std::swap(m_size, other.m_size);
    }

    template <class Visit>  // Visit(int key, const V& value)
    void ForEach(Visit visit) const {
        for (const Slot& s : m_slots)
            if (s.used) visit(s.key, s.value);
    }

private:
    struct Slot {
        int key;
        V value;
        bool used;
    };

    size_t Home(int key) const {
        // Fibonacci hashing spreads runs of consecutive identifiers over the table.
        return size_t((std::uint64_t(std::uint32_t(key)) * 0x9E3779B97F4A7C15ull) >> 32) & m_mask;
    }

    // Room for at least count entries under three quarters full. Small maps (a
    // comment's few responses) start small: a document holds many of them.
    void Grow(size_t count) {
        size_t capacity = 4;
        while (capacity * 3 < count * 4) capacity *= 2;
        if (capacity <= m_slots.size()) return;
        std::vector<Slot> old(capacity, Slot{0, V(), false});
        old.swap(m_slots);
        m_mask = capacity - 1;
        m_size = 0;
        for (Slot& s : old)
            if (s.used) *Insert(s.key).first = std::move(s.value);
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_size = 0;
};

}  // namespace talvero
