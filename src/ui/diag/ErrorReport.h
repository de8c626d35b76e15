#pragma once

#include "core/diag/TalveroError.h"
#include "ui/diag/UserPrompts.h"

#include <exception>
#include <utility>

class QWidget;

namespace talvero {

// What the uniform failure report needs of the main window.
class ErrorReportTarget {
public:
    virtual ~ErrorReportTarget() = default;
    virtual UserPrompts& Prompts() = 0;
    virtual QWidget* ReportParent() = 0;
    // Offers to save the work under a name of the author's choice.
    virtual void SaveAsAfterError() = 0;
    // Marks the failure and closes the program without further questions.
    virtual void CloseAfterError() = 0;
    // Keeps what it can of the author's work before the report is shown: the
    // report ends the program. Must not throw.
    virtual void KeepWorkBeforeReport() {}
};

// Module error bases.
namespace ModuleBase {
constexpr int frmMain = 10000000;
constexpr int frmBackground = 20000000;
// The search window has no module of the report's own; its handlers report here.
constexpr int frmSearch = 40000000;
constexpr int frmIntro = 50000000;
constexpr int frmLog = 60000000;
constexpr int frmOptions = 70000000;
constexpr int frmWizard = 100000000;
constexpr int ctlAgentEditor = 110000000;
constexpr int ctlAltEditor = 120000000;
constexpr int ctlConversEditor = 130000000;
constexpr int ctlNodeEditor = 140000000;
constexpr int ctlNodeShortEditor = 150000000;
constexpr int ctlPlayMode = 160000000;
constexpr int ctlAltShortEditor = 170000000;
constexpr int ctlAsideEditor = 180000000;
constexpr int ctlAsideShortEditor = 190000000;
}  // namespace ModuleBase

// The address the report asks the author to write to (a build setting).
QString SupportEmailAddress();

// The report's text, with CR LF line breaks.
QString ErrorReportText(int errorNumber, int identifier, const QString& description);

// Has the target keep the author's work, shows the report, copies it to the
// clipboard, offers Save As and closes the program.
void ReportError(ErrorReportTarget& target, int errorNumber, int moduleBase, const QString& moduleName,
                 int procedureNumber, const QString& procedureName, int lineNumber, const QString& description);

// A notice: information icon, OK, the title "Talvero".
void ShowInfo(UserPrompts& prompts, QWidget* parent, const QString& text);

// Runs one command or event handler; any failure ends in the report under the
// handler's module and procedure number.
template <class Work>
void RunHandler(ErrorReportTarget& target, int moduleBase, const char* moduleName, int procedureNumber,
                const char* procedureName, Work&& work) {
    int number = 0;
    QString description;
    try {
        std::forward<Work>(work)();
        return;
    } catch (const TalveroError& e) {
        number = e.number();
        description = e.description();
    } catch (const std::exception& e) {
        number = ErrorNumber::InvalidArgument;
        description = QString::fromLocal8Bit(e.what());
    }
    ReportError(target, number, moduleBase, QLatin1String(moduleName), procedureNumber, QLatin1String(procedureName), 0,
                description);
}

// A handler of the main window and its rooms: reported under "Vx_frmMain".
template <class Work>
void RunMainWindowHandler(ErrorReportTarget& target, int procedureNumber, const char* procedureName, Work&& work) {
    RunHandler(target, ModuleBase::frmMain, "Vx_frmMain", procedureNumber, procedureName, std::forward<Work>(work));
}

}  // namespace talvero
