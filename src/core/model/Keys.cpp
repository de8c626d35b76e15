#include "core/model/Keys.h"

#include "core/diag/TalveroError.h"

namespace talvero {

// Identifiers are written with at least eight digits. Larger and negative
// identifiers keep all their digits and sign, so that every identifier has a key
// of its own and the key always gives back its identifier.
QString BuildConversationKey(QChar typeLetter, int id) {
    if (id >= 0 && id <= 99999999) {
        QString key(10, QLatin1Char('0'));
        key[0] = QLatin1Char('C');
        key[1] = typeLetter;
        for (int pos = 9; id > 0; --pos, id /= 10) key[pos] = QLatin1Char(static_cast<char>('0' + id % 10));
        return key;
    }
    const QString digits = QString::number(static_cast<qint64>(id) < 0 ? -static_cast<qint64>(id) : id)
                               .rightJustified(8, QLatin1Char('0'));
    return QStringLiteral("C") + typeLetter + (id < 0 ? QStringLiteral("-") : QString()) + digits;
}

QString BuildPaletteKey(QChar typeLetter) { return QStringLiteral("P") + typeLetter; }

QChar GetObjectTypeFromKey(const QString& key) { return key.size() >= 2 ? key[1] : QChar(); }

int GetIDFromKey(const QString& key) {
    int eightDigits = 0;
    if (EightDigitIdOfKey(key, eightDigits)) return eightDigits;
    bool ok = key.size() >= 10;
    const int id = ok ? QStringView(key).mid(2).toInt(&ok) : 0;
    if (!ok) Fail(ErrorNumber::BadValue, QStringLiteral("Not a tree key: ") + key);
    return id;
}

}  // namespace talvero
