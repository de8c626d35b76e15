#pragma once

#include <QChar>
#include <QString>

namespace talvero {

// "C", the type letter and the identifier's last eight digits: CN00000012.
QString BuildConversationKey(QChar typeLetter, int id);
// "P" and the type letter: PN.
QString BuildPaletteKey(QChar typeLetter);
// The second character of a tree or palette key (None when the key is shorter).
QChar GetObjectTypeFromKey(const QString& key);
// The number in the last eight characters of a tree key; fails on any other key.
int GetIDFromKey(const QString& key);

// The identifier of a key of ten characters whose last eight are digits, the
// form of most keys, read without the general number parsing; false for any
// other key.
inline bool EightDigitIdOfKey(const QString& key, int& id) {
    if (key.size() != 10) return false;
    int value = 0;
    for (qsizetype at = 2; at < 10; ++at) {
        const char16_t c = key[at].unicode();
        if (c < u'0' || c > u'9') return false;
        value = value * 10 + (c - u'0');
    }
    id = value;
    return true;
}

}  // namespace talvero
