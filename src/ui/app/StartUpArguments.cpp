#include "ui/app/StartUpArguments.h"

#include <QDir>
#include <QUrl>

namespace talvero {

QString DocumentArgument(const QStringList& arguments, const QString& workingFolder) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString argument = arguments.at(i);
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-'))) continue;
        // File managers may hand over a file address instead of a path.
        if (argument.startsWith(QLatin1String("file:"))) argument = QUrl(argument).toLocalFile();
        return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(QDir::fromNativeSeparators(argument)));
    }
    return QString();
}

}  // namespace talvero
