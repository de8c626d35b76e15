/*
 * Cuts texts to a UTF-16 length without splitting a surrogate pair, for names taken from text.
 */
#include "core/editing/NameFromText.h"

#include "core/model/TextEncoding.h"

namespace talvero {

QString LeftWhole(const QString& text, int maxUnits) {
    if (text.size() <= maxUnits) return text;
    int cut = maxUnits;
    // A pair at indexes 2 and 3 with maxUnits 3 moves the cut to 2.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate()) --cut;
    return text.left(cut);
}

QString NameFromText(const QString& text) { return RemoveLineBreaks(LeftWhole(text, 255)); }

}  // namespace talvero
