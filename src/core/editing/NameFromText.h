#pragma once

#include <QString>

namespace talvero {

// The first maxUnits UTF-16 units of a text, one fewer when the cut would split
// a character that takes two units.
QString LeftWhole(const QString& text, int maxUnits);

// An object's name taken from its text: the first 255 characters with each line
// break replaced by a blank.
QString NameFromText(const QString& text);

}  // namespace talvero
