/*
 * Defines the damaged-file message and builds each error's what() text once, at construction, as
 * "number: description". Fail throws such an error with an empty source.
 */
#include "core/diag/TalveroError.h"

namespace talvero {

const char* const kDamagedFileMessage =
    "The file that you are attempting to load has been corrupted and will not load.";

TalveroError::TalveroError(int number, QString description, QString source)
    : m_number(number), m_description(std::move(description)), m_source(std::move(source)),
      m_what((QString::number(number) + QStringLiteral(": ") + m_description).toStdString()) {}

void Fail(int number, const QString& description) { throw TalveroError(number, description); }

}  // namespace talvero
