#include "core/diag/TalveroError.h"

namespace talvero {

const char* const kDamagedFileMessage =
    "The file that you are attempting to load has been corrupted and will not load.";

namespace {
bool g_raising = false;
}

TalveroError::TalveroError(int number, QString description, QString source)
    : m_number(number), m_description(std::move(description)), m_source(std::move(source)),
      m_what((QString::number(number) + QStringLiteral(": ") + m_description).toStdString()) {}

void Fail(int number, const QString& description) { throw TalveroError(number, description); }

bool IsApplicationErrorNumber(int number) {
    const unsigned u = static_cast<unsigned>(number);
    return u >= 0x80040001u && u <= 0x8004FFFEu;
}

void RaiseError(int number, int moduleBase, const QString&, int procedureNumber, const QString&,
                int lineNumber, const QString& description, bool setSource, const TalveroError* current) {
    if (g_raising && current) throw *current;
    g_raising = true;
    QString text = description;
    if (!IsApplicationErrorNumber(number) && current)
        text = description + QLatin1Char(' ') + current->description();
    QString source;
    if (setSource)
        source = QString::number(static_cast<qint64>(moduleBase) + procedureNumber + lineNumber);
    else if (current)
        source = current->source();
    throw TalveroError(number, text, source);
}

void RaiseUserError(int number, const QString& description) {
    RaiseError(number, 0, QString(), 0, QString(), 0, description, false);
}

void ClearRaising() { g_raising = false; }
bool IsRaising() { return g_raising; }

}  // namespace talvero
