/*
 * Publishes a conversation from the command line. RunPublish opens the file and, unless --force is
 * among the flags, refuses with check's warning report. It then finds the templates and passes the
 * document, the templates and the -o value to Publish, printing the paths it wrote. The check runs
 * before any template lookup, so a document with warnings exits with kExitWarnings even when the
 * template folder is wrong.
 */
#include "CliPublish.h"

#include "CliCheck.h"
#include "CliDocument.h"
#include "core/publish/Publisher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace talvero::cli {

namespace {

QString DefaultProgramFolder() {
    const QDir here(QCoreApplication::applicationDirPath());
    // The candidates are tried in order relative to the program's folder, and the first holding a
    // "_ProjectTemplate" folder is used. When none does, the program's own folder is passed on
    // anyway.
    const QString candidates[] = {QStringLiteral("."), QStringLiteral("../lib/talvero"), QStringLiteral("../../bin")};
    for (const QString& candidate : candidates) {
        const QString folder = QDir::cleanPath(here.filePath(candidate)) + QLatin1Char('/');
        if (QFileInfo(folder + QStringLiteral("_ProjectTemplate")).isDir()) return folder;
    }
    return here.path() + QLatin1Char('/');
}

TemplateCheckResult FindTemplates(const CommandArgs& args) {
    const auto given = args.values.constFind(QStringLiteral("templates"));
    if (given == args.values.constEnd()) return CheckTemplates(DefaultProgramFolder());
    // An empty --templates value is a usage error; without the option the default folder is
    // searched instead.
    if (given->isEmpty()) throw UsageError{QStringLiteral("the template folder is empty"), args.command};
    return CheckTemplateFolder(QDir::cleanPath(*given) + QLatin1Char('/'));
}

}  // namespace

int RunPublish(const CommandArgs& args, CliOutput& io) {
    CliDocument document;
    document.Open(args.files.at(0));
    const CheckResult check = CheckConversation(document.Document());
    if (check.Total() > 0 && !args.flags.contains(QStringLiteral("force"))) {
        io.Out(WarningsReport(check));
        io.ErrLine(QStringLiteral("talvero-cli: the conversation has warnings; nothing was published (--force publishes anyway)"));
        return kExitWarnings;
    }
    const TemplateCheckResult templates = FindTemplates(args);
    if (!templates.templatesFound) {
        io.ErrLine(QStringLiteral("talvero-cli: the template folder %1 is incomplete:").arg(templates.templatePath));
        // The message's CR LF line breaks become LF, as elsewhere in the tool's output.
        io.ErrLine(QString(templates.message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        return kExitFailed;
    }
    const PublishResult result = Publish(document.Document(), templates, args.output);
    io.Out(result.writtenPaths.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return kExitOk;
}

}  // namespace talvero::cli
