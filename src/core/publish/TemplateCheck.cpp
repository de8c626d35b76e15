/*
 * Checks a template folder item by item and stops at the first thing missing: the "tessera"
 * folder, the page and player, twelve component files, the "backgrounds" folder, then one file per
 * background name. The result keeps the paths collected up to that point, and templatesFound is
 * set only when every check passes. Publish uses templateFiles by position, so their order is part
 * of the contract.
 */
#include "core/publish/TemplateCheck.h"

#include <QDir>
#include <QFileInfo>

namespace talvero {

const QStringList& BackgroundNames() {
    static const QStringList names = {
        QStringLiteral("Autumn"),          QStringLiteral("Bridge"),          QStringLiteral("Cafe"),
        QStringLiteral("Campus"),          QStringLiteral("Citrus"),          QStringLiteral("Classroom"),
        QStringLiteral("Classroom 2"),     QStringLiteral("Conference Room"), QStringLiteral("Conference Room 2"),
        QStringLiteral("Design"),          QStringLiteral("Design 2"),        QStringLiteral("Design 3"),
        QStringLiteral("Design 4"),        QStringLiteral("Farm"),            QStringLiteral("House"),
        QStringLiteral("Kitchen"),         QStringLiteral("Living Room"),     QStringLiteral("Living Room 2"),
        QStringLiteral("Lockers"),         QStringLiteral("Money"),           QStringLiteral("North America"),
        QStringLiteral("Rock Formation"),  QStringLiteral("Roses"),           QStringLiteral("Seashell"),
        QStringLiteral("Village")};
    return names;
}

namespace {
QString Missing(const char* firstLine) {
    // Each first line ends with "You will not be able to", and this second line completes that
    // sentence after the CR LF.
    return QLatin1String(firstLine) + QStringLiteral("\r\npublish your conversations without the missing file(s).");
}
}  // namespace

TemplateCheckResult CheckTemplates(const QString& programFolder) {
    // The name is appended directly, so programFolder must already end with a separator.
    return CheckTemplateFolder(programFolder + QStringLiteral("_ProjectTemplate") + QDir::separator());
}

TemplateCheckResult CheckTemplateFolder(const QString& templatePath) {
    TemplateCheckResult r;
    const QString sep = QDir::separator();
    r.templatePath = templatePath;
    if (!QFileInfo(r.templatePath + QStringLiteral("tessera")).isDir()) {
        r.message = Missing("The Tessera Directory CAN NOT be found. You will not be able to");
        return r;
    }
    // Positions 0 and 1 must stay the page and the player; publishing indexes them directly.
    r.templateFiles << QStringLiteral("Orvandel.html") << QStringLiteral("Orvandel.swf");
    for (const char* part : {"JSAdapter", "Initializer", "VxBase", "LineBorder", "TextArea", "ListBox", "Panel", "Button",
                             "Scrollbar", "Label", "LabelMultiline", "Dialog"})
        r.templateFiles << QStringLiteral("tessera") + sep + QLatin1String(part) + QStringLiteral(".swf");
    for (int i = 0; i < r.templateFiles.size(); ++i) {
        if (QFileInfo::exists(r.templatePath + r.templateFiles[i])) continue;
        // The position of the missing file picks the message: 0 the page, 1 the player, 2 or more
        // a component file.
        r.message = Missing(i == 0   ? "The HTML Template CAN NOT be found. You will not be able to"
                            : i == 1 ? "The SWF Conversation Player CAN NOT be found. You will not be able to"
                                     : "One or More Tessera files CAN NOT be found. You will not be able to");
        return r;
    }
    if (!QFileInfo(r.templatePath + QStringLiteral("backgrounds")).isDir()) {
        r.message = Missing("The Backgrounds Directory CAN NOT be found. You will not be able to");
        return r;
    }
    for (const QString& name : BackgroundNames()) {
        // Each name is added before it is tested, so on failure the list ends with the missing
        // background.
        r.backgroundFiles << QStringLiteral("backgrounds") + sep + name + QStringLiteral(".swf");
        if (!QFileInfo::exists(r.templatePath + r.backgroundFiles.last())) {
            r.message = Missing("One or More Background files CAN NOT be found. You will not be able to");
            return r;
        }
    }
    r.templatesFound = true;
    return r;
}

}  // namespace talvero
