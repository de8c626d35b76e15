#pragma once

#include "CliOutput.h"

#include <QString>
#include <QStringList>

namespace talvero::cli {

// Exit statuses of the command-line tool.
enum ExitStatus : int {
    kExitOk = 0,
    kExitFailed = 1,  // a file that will not load, or an output that cannot be written
    kExitUsage = 2,   // the command line itself is wrong
};

// Arguments of one command after the generic parsing.
struct CommandArgs {
    QStringList files;  // positional arguments, in order
    QString output;     // the value of -o / --output, empty when not given
};

// One entry of the command table. Adding a command means adding a handler and
// a row; the parsing, usage lines and help text follow from the row.
struct CommandSpec {
    const char* name;
    const char* arguments;  // what follows the name in a usage line
    const char* summary;    // one line for the help text
    int fileCount;          // exact number of positional arguments
    bool needsOutput;       // -o OUT is required
    int (*run)(const CommandArgs& args, CliOutput& io);
};

// The commands, in the order the help text lists them.
const CommandSpec* Commands(int* count);

// The full help text.
QString HelpText();

// Runs one command line (without the program name) and returns the exit status.
int RunCommandLine(const QStringList& arguments, CliOutput& io);

}  // namespace talvero::cli
