/*
 * Composes the failure report, copies it to the clipboard and shows it in an OK/Cancel error box.
 * It then offers Save As and closes the program. It also shows a plain information notice.
 */
#include "ui/diag/ErrorReport.h"

#ifndef TALVERO_SUPPORT_EMAIL
#define TALVERO_SUPPORT_EMAIL "support@halvard-systems.example"
#endif

namespace talvero {

// The address comes from the build-time macro; the default above applies only when the build does
// not define one.
QString SupportEmailAddress() { return QStringLiteral(TALVERO_SUPPORT_EMAIL); }

// The text is the request line with the address, the identifier on its own line, then "number:
// description", then the save advice. For example, number 5, identifier 70400000 and description
// "x" give the lines "70400000" and "5: x".
QString ErrorReportText(int errorNumber, int identifier, const QString& description) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("An Error has occurred with Talvero.  If you continue to have this problem, please paste the "
                          "following information into an e-mail and send it to ") +
           SupportEmailAddress() + QLatin1Char('.') + crlf + QString::number(identifier) + crlf +
           QString::number(errorNumber) + QStringLiteral(": ") + description + crlf + crlf +
           QStringLiteral("If you would like to SAVE your work before Talvero closes, please click the 'ok' button "
                          "below.  We recommended that you save this under an alternative file name if you have "
                          "already saved your file to protect against any data corruption that may have occurred "
                          "with this error.  If you do not wish to save your file, please click the 'cancel' button.");
}

// The module and procedure names are not used; only the numbers reach the report text.
void ReportError(ErrorReportTarget& target, int errorNumber, int moduleBase, const QString&, int procedureNumber,
                 const QString&, int lineNumber, const QString& description) {
    // This runs first, since the program closes at the end of this function whatever the author
    // answers.
    target.KeepWorkBeforeReport();
    // For example, the log's timer handler gives 60000000 + 400000 + 0 = 60400000; RunHandler
    // always passes 0 as the line number.
    const int identifier = moduleBase + procedureNumber + lineNumber;
    const QString text = ErrorReportText(errorNumber, identifier, description);
    UserPrompts& prompts = target.Prompts();
    prompts.ClearClipboard();
    prompts.SetClipboardText(text);
    PromptMessage message;
    message.title = QStringLiteral("Talvero Error");
    message.text = text;
    message.icon = PromptIcon::Error;
    message.buttons = PromptButtons::OkCancel;
    message.defaultAnswer = PromptAnswer::Ok;
    // OK, the default, offers Save As. Cancel or closing the box maps to Cancel, so no save is
    // offered.
    if (prompts.Message(target.ReportParent(), message) == PromptAnswer::Ok) target.SaveAsAfterError();
    // Runs on both answers, and after Save As when OK was chosen.
    target.CloseAfterError();
}

void ShowInfo(UserPrompts& prompts, QWidget* parent, const QString& text) {
    PromptMessage message;
    message.title = QStringLiteral("Talvero");
    message.text = text;
    message.icon = PromptIcon::Information;
    message.buttons = PromptButtons::Ok;
    prompts.Message(parent, message);
}

}  // namespace talvero
