#pragma once

#include <QString>
#include <QStringList>

namespace talvero {

// The document to open at start-up, from the program's arguments (the first one
// that is not an option), as an absolute path with "/" separators; empty when none.
QString DocumentArgument(const QStringList& arguments, const QString& workingFolder);

}  // namespace talvero
