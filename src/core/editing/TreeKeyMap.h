#pragma once

#include "core/model/Keys.h"

#include <QHash>
#include <QString>

namespace talvero {

// A hash from tree keys to values. A conversation object's key (its type letter
// and an identifier of eight digits) is kept as one number, which hashes and
// compares without reading the key's text: in a large tree the text of every key
// met on the way lies in memory of its own, and reading it dominated look-ups.
// Any other key keeps its text.
template <typename T>
class TreeKeyMap {
public:
    T value(const QString& key) const {
        quint64 packed = 0;
        return Packed(key, packed) ? m_packed.value(packed, T{}) : m_other.value(key, T{});
    }
    bool contains(const QString& key) const {
        quint64 packed = 0;
        return Packed(key, packed) ? m_packed.contains(packed) : m_other.contains(key);
    }
    // The value for the key, inserted as T{} when absent.
    T& operator[](const QString& key) {
        quint64 packed = 0;
        return Packed(key, packed) ? m_packed[packed] : m_other[key];
    }
    bool remove(const QString& key) {
        quint64 packed = 0;
        return Packed(key, packed) ? m_packed.remove(packed) : m_other.remove(key);
    }
    // The same, for a key that Packed made a number of.
    T& AtPacked(quint64 packed) { return m_packed[packed]; }
    bool RemovePacked(quint64 packed) { return m_packed.remove(packed); }
    qsizetype size() const { return m_packed.size() + m_other.size(); }
    bool isEmpty() const { return size() == 0; }
    void clear() {
        m_packed.clear();
        m_other.clear();
    }
    void reserve(qsizetype count) { m_packed.reserve(count); }
    template <class Visit>  // Visit(const T&)
    void ForEachValue(Visit visit) const {
        for (const T& value : m_packed) visit(value);
        for (const T& value : m_other) visit(value);
    }
    void swap(TreeKeyMap& other) noexcept {
        m_packed.swap(other.m_packed);
        m_other.swap(other.m_other);
    }

    // "C", the type letter and eight digits: the letter above the identifier.
    static bool Packed(const QString& key, quint64& packed) {
        int id = 0;
        if (key.size() != 10 || key[0] != QLatin1Char('C') || !EightDigitIdOfKey(key, id)) return false;
        packed = (quint64(key[1].unicode()) << 32) | quint32(id);
        return true;
    }
    // The key that Packed made the number of.
    static QString Unpacked(quint64 packed) {
        QString key(10, QLatin1Char('0'));
        key[0] = QLatin1Char('C');
        key[1] = QChar(char16_t(packed >> 32));
        for (quint32 id = quint32(packed), i = 9; id != 0; id /= 10, --i) key[i] = QChar(char16_t(u'0' + id % 10));
        return key;
    }

private:
    QHash<quint64, T> m_packed;
    QHash<QString, T> m_other;
};

}  // namespace talvero
