#pragma once

#include <QString>
#include <QStringList>

namespace talvero {

// The template folder beside the program and what publishing needs from it.
struct TemplateCheckResult {
    QString templatePath;
    QStringList templateFiles;
    QStringList backgroundFiles;
    bool templatesFound = false;
    // The notice naming the first missing item (empty when all were found).
    QString message;
};

// The 25 player backgrounds, in the order the background dialog offers them.
const QStringList& BackgroundNames();

// Checks the folder "_ProjectTemplate" inside programFolder (which ends with
// the path separator).
TemplateCheckResult CheckTemplates(const QString& programFolder);

// The same check of a template folder named directly (ending with the path
// separator), for tools that are not installed beside it.
TemplateCheckResult CheckTemplateFolder(const QString& templatePath);

}  // namespace talvero
