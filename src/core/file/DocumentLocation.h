#pragma once

#include <QString>

namespace talvero {

// Where a document lives: its folder (ending with "/") and its name without the
// extension, as the document record keeps them.
struct DocumentLocation {
    QString folder;
    QString name;
    QString extension;  // the last four characters of the file name (".cvd", ".xml", ...)
};

// Splits a path with "/" separators.
DocumentLocation SplitDocumentPath(const QString& path);

// The path a Save As writes: ".cvd" is added unless the name ends exactly in
// ".cvd", because only such names open again as documents.
QString DocumentSavePath(const QString& chosenPath);

}  // namespace talvero
