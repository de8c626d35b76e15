/*
 * Starts the program. It sets the application identity, makes the prompts and settings objects,
 * and builds the main window with the program's folder (ending in a separator). It then shows that
 * window with any document named on the command line and runs the event loop.
 */
#include "ui/app/AppSettings.h"
#include "ui/app/StartUpArguments.h"
#include "ui/app/frmMain.h"
#include "ui/diag/UserPrompts.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvero"));
    QApplication::setOrganizationName(QStringLiteral("Talvero"));
    QApplication::setDesktopFileName(QStringLiteral("talvero"));
    talvero::QtUserPrompts prompts;
    talvero::AppSettings settings;
    const QString programFolder = QDir(QApplication::applicationDirPath()).absolutePath() + QDir::separator();
    talvero::frmMain window(prompts, settings, programFolder);
    // If building the main window failed, the program exits with code 1 before the event loop
    // starts.
    if (window.ErrorOccurred) return 1;
    window.ShowAtStartUp(talvero::DocumentArgument(QApplication::arguments(), QDir::currentPath()));
    return app.exec();
}
