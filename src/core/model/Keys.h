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

}  // namespace talvero
