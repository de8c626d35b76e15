#pragma once

#include "core/publish/TemplateCheck.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace talvero {

class ConversationDocument;

// The statement of the page template where the page's script learns the name of
// its data file.
inline const QString kDataFileMarker = QStringLiteral("var txtFile;");

// Publishing refuses when the template check at start-up found something missing.
inline const QString kTemplatesMissingMessage = QStringLiteral(
    "Unable to Publish. One or more of the template files COULD NOT be found.  If you have replaced the missing "
    "template files, you will need to restart Talvero before you can publish.");

// A single-quoted JavaScript string literal holding text. Only printable ASCII
// stays as it is; quotes, backslashes, "<", ">", "&" and every other character
// become \uXXXX escapes, so the literal is valid in any script and can never end
// the script element it stands in.
QString JavaScriptStringLiteral(const QString& text);

// The page made from the page template's bytes: every occurrence of
// "var txtFile;" becomes "var txtFile = " followed by the literal of
// dataFileName. Every other byte stays as it is.
QByteArray FillPageTemplate(const QByteArray& pageTemplate, const QString& dataFileName);

// The content of "cvx.txt": "&cvxFile=" and the data file's name, as UTF-8
// (plain ASCII names give single bytes), no line end.
QByteArray ParameterFileContent(const QString& dataFileName);

// What a publish wrote, for the window to show.
struct PublishResult {
    QString pagePath;           // the page to open in the browser
    QString dataPath;           // the ".cvx" data file
    QStringList writtenPaths;   // every file written or copied, in the order written
};

// Publishes the document into outputFolder (its own folder, FilePath, when
// empty; created when missing):
//   FileName + ".cvx"            the published data
//   FileName + ".html"           the page template with the data file's name filled in
//   "Orvandel.swf"               the player
//   "tessera/"                   the component library; only missing files are copied
//   "cvx.txt"                    "&cvxFile=" + FileName + ".cvx"
//   "backgrounds/Background.swf" the conversation's background
// Every file is written atomically: it is either whole or left as it was. All
// template files are read before anything is written, so a missing or
// unreadable template file, a document never saved or an unknown background
// raise TalveroError and write nothing; a failure while writing leaves the
// files written so far.
PublishResult Publish(const ConversationDocument& document, const TemplateCheckResult& templates,
                      const QString& outputFolder = QString());

}  // namespace talvero
