// talvero-cli: reads, converts and inspects conversation documents without the editor.

#include "CliCommands.h"
#include "CliOutput.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("talvero-cli"));
    talvero::cli::CliOutput io(stdout, stderr);
    // mid(1) drops the program's own name before the arguments are handed to the command line.
    int status = talvero::cli::RunCommandLine(QCoreApplication::arguments().mid(1), io);
    // An output failure turns a successful run into kExitFailed but never replaces an earlier
    // non-OK status.
    if (!io.Finish() && status == talvero::cli::kExitOk) status = talvero::cli::kExitFailed;
    return status;
}
