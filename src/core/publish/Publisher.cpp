/*
 * Publishes a conversation as a folder the player page can open. Publish first checks the template
 * result, that the document has been saved and that its background is known. It then reads every
 * needed template byte into memory and only after that writes the data file, page, player,
 * component files, parameter file and background. ReadWhole and WriteWhole report any failure
 * through Fail, so one failed step stops the whole publish. JavaScriptStringLiteral and
 * FillPageTemplate build the page's data-file statement, and ParameterFileContent builds the text
 * of "cvx.txt".
 */
#include "core/publish/Publisher.h"

#include "core/diag/TalveroError.h"
#include "core/file/DocumentFile.h"
#include "core/model/ConversationDocument.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <map>

namespace talvero {

namespace {

const QString kPlayerFile = QStringLiteral("Orvandel.swf");
const QString kComponentFolder = QStringLiteral("tessera");
const QString kBackgroundFolder = QStringLiteral("backgrounds");
const QString kPublishedBackground = QStringLiteral("backgrounds/Background.swf");
const QString kParameterFile = QStringLiteral("cvx.txt");

QByteArray ReadWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(ErrorNumber::BadValue, QStringLiteral("Cannot read the template file %1: %2").arg(path, file.errorString()));
    const QByteArray content = file.readAll();
    // readAll itself reports no failure, so the device's error state is checked afterwards; a read
    // that failed part way raises instead of copying a truncated template.
    if (file.error() != QFileDevice::NoError)
        Fail(ErrorNumber::BadValue, QStringLiteral("Cannot read the template file %1: %2").arg(path, file.errorString()));
    return content;
}

// Replaces the file only once all of it is written, so it is never half-written.
void WriteWhole(const QString& path, const QByteArray& content) {
    const QString folder = QFileInfo(path).absolutePath();
    // Creates nested folders such as "backgrounds" beside the target; mkpath also succeeds when
    // the folder already exists.
    if (!QDir().mkpath(folder)) Fail(ErrorNumber::BadValue, QStringLiteral("Cannot create the folder %1.").arg(folder));
    QSaveFile file(path);
    // A short write or a failed commit also fails, and an uncommitted QSaveFile leaves the
    // existing file untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        Fail(ErrorNumber::BadValue, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

QString Hex4(char16_t unit) { return QStringLiteral("\\u%1").arg(unsigned(unit), 4, 16, QLatin1Char('0')); }

}  // namespace

QString JavaScriptStringLiteral(const QString& text) {
    QString literal = QStringLiteral("'");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain = u >= 0x20 && u <= 0x7E && u != u'\'' && u != u'"' && u != u'\\' && u != u'<' &&
                           u != u'>' && u != u'&';
        if (plain)
            literal += c;
        else
            literal += Hex4(u);  // a character beyond U+FFFF goes as its two UTF-16 units, as JavaScript reads it
    }
    literal += QLatin1Char('\'');
    return literal;
}

QByteArray FillPageTemplate(const QByteArray& pageTemplate, const QString& dataFileName) {
    // The literal is pure ASCII, so toLatin1 loses nothing; for "Intro.cvx" the marker becomes var
    // txtFile = 'Intro.cvx'.
    const QByteArray statement = "var txtFile = " + JavaScriptStringLiteral(dataFileName).toLatin1();
    return QByteArray(pageTemplate).replace(kDataFileMarker.toLatin1(), statement);
}

QByteArray ParameterFileContent(const QString& dataFileName) {
    return QByteArrayLiteral("&cvxFile=") + dataFileName.toUtf8();
}

PublishResult Publish(const ConversationDocument& document, const TemplateCheckResult& templates,
                      const QString& outputFolder) {
    // Entries 0 and 1, the page and the player, are indexed below, so fewer than two would be out
    // of range.
    if (!templates.templatesFound || templates.templateFiles.size() < 2) Fail(ErrorNumber::BadValue, kTemplatesMissingMessage);
    if (document.FileName.isEmpty())
        Fail(ErrorNumber::InvalidArgument, QStringLiteral("You must save your conversation before you can publish!"));
    // Checked before any reading, so an unknown name gets its own message rather than a
    // missing-file error.
    if (!BackgroundNames().contains(document.ConversationBackground))
        Fail(ErrorNumber::BadValue,
             QStringLiteral("The background \"%1\" is not one of the player's backgrounds.").arg(document.ConversationBackground));

    // Absolute, so that the component paths found below are relative to the template folder.
    const QDir source(QDir(templates.templatePath).absolutePath());
    const QDir out(outputFolder.isEmpty() ? document.FilePath : outputFolder);
    const QString dataName = document.FileName + QStringLiteral(".cvx");

    // Everything taken from the template folder is read before the first write.
    const QByteArray page = FillPageTemplate(ReadWhole(source.filePath(templates.templateFiles[0])), dataName);
    // CheckTemplateFolder lists the page first and the player second; any other order would swap
    // them.
    const QByteArray player = ReadWhole(source.filePath(templates.templateFiles[1]));
    const QByteArray background = ReadWhole(
        source.filePath(kBackgroundFolder + QLatin1Char('/') + document.ConversationBackground + QStringLiteral(".swf")));
    // The component library: all of it when the folder is missing, otherwise the
    // listed components that are missing; files already there stay as they are.
    std::map<QString, QByteArray> components;
    // Only the output folder's component folder is tested; if it exists, the full copy is skipped
    // entirely.
    if (!QFileInfo(out.filePath(kComponentFolder)).exists()) {
        QDirIterator it(source.filePath(kComponentFolder), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Keys are paths relative to the template folder, such as "tessera/Button.swf", and so
            // also name the target inside out.
            components[source.relativeFilePath(path)] = ReadWhole(path);
        }
    }
    // Entries from index 2 on are the component files listed by the template check.
    for (qsizetype i = 2; i < templates.templateFiles.size(); ++i) {
        // The check builds these paths with the native separator; converting them lets them match
        // the keys added above, so a file is not read twice.
        const QString entry = QDir::fromNativeSeparators(templates.templateFiles[i]);
        if (!components.count(entry) && !QFileInfo::exists(out.filePath(entry)))
            components[entry] = ReadWhole(source.filePath(entry));
    }

    if (!out.exists() && !QDir().mkpath(out.path()))
        Fail(ErrorNumber::BadValue, QStringLiteral("Cannot create the folder %1.").arg(out.path()));
    PublishResult result;
    result.dataPath = out.filePath(dataName);
    result.pagePath = out.filePath(document.FileName + QStringLiteral(".html"));
    SaveFileTo(document, true, result.dataPath);
    result.writtenPaths << result.dataPath;
    auto write = [&](const QString& path, const QByteArray& content) {
        WriteWhole(path, content);
        result.writtenPaths << path;
    };
    write(result.pagePath, page);
    write(out.filePath(kPlayerFile), player);
    // std::map writes the components in sorted path order, not listing order.
    for (const auto& [entry, content] : components) write(out.filePath(entry), content);
    write(out.filePath(kParameterFile), ParameterFileContent(dataName));
    // Always written under one fixed name, replacing any earlier background whatever its source.
    write(out.filePath(kPublishedBackground), background);
    return result;
}

}  // namespace talvero
