/*
 * Turns the conversation check into the text the check command prints and into its exit status.
 * WarningsReport writes the three lists in a fixed order (comments, responses, tips) through
 * AppendList. RunCheck opens the one file, checks it and prints the report, then exits with
 * kExitWarnings when the result counts any warning.
 */
#include "CliCheck.h"

#include "CliDocument.h"
#include "core/check/ConversationCheck.h"
#include "core/model/TextEncoding.h"

namespace talvero::cli {

namespace {

// Each list prints its caption line even when it holds no warning, so the report always has three
// sections.
void AppendList(QString& out, const QString& caption, const QVector<Warning>& warnings) {
    out += caption;
    out += QLatin1Char('\n');
    for (const Warning& w : warnings) {
        out += WarningKey(w);
        out += QLatin1Char(' ');
        // A name may hold line breaks; every warning stays on one line.
        out += RemoveLineBreaks(w.text);
        out += QLatin1Char('\n');
    }
}

}  // namespace

QString WarningsReport(const CheckResult& result) {
    QString out;
    AppendList(out, result.commentsCaption, result.comments);
    AppendList(out, result.responsesCaption, result.responses);
    AppendList(out, result.tipsCaption, result.tips);
    return out;
}

int RunCheck(const CommandArgs& args, CliOutput& io) {
    CliDocument document;
    document.Open(args.files.at(0));
    const CheckResult result = CheckConversation(document.Document());
    io.Out(WarningsReport(result));
    return result.Total() == 0 ? kExitOk : kExitWarnings;
}

}  // namespace talvero::cli
