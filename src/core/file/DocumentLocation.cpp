/*
 * Splits document paths into folder, name and four-character extension, and gives a Save As path
 * its ".cvd".
 */
#include "core/file/DocumentLocation.h"

namespace talvero {

DocumentLocation SplitDocumentPath(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString fileName = path.mid(slash + 1);
    DocumentLocation location;
    location.folder = path.left(slash + 1);
    location.extension = fileName.right(4);
    // A path without "/" gives an empty folder; a file name like "ab" gives an empty name and "ab"
    // as its extension.
    location.name = fileName.left(std::max<qsizetype>(0, fileName.size() - 4));
    return location;
}

QString DocumentSavePath(const QString& chosenPath) {
    return chosenPath.endsWith(QLatin1String(".cvd")) ? chosenPath : chosenPath + QStringLiteral(".cvd");
}

}  // namespace talvero
