#pragma once

#include "CliOutput.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace talvero::cli {

// Exit statuses of the command-line tool.
enum ExitStatus : int {
    kExitOk = 0,
    kExitFailed = 1,  // a file that will not load, or an output that cannot be written
    kExitUsage = 2,   // the command line itself is wrong
    kExitWarnings = 3,  // check, publish: the conversation has warnings
};

struct CommandSpec;

// Arguments of one command after the generic parsing.
struct CommandArgs {
    QStringList files;  // positional arguments, in order
    QString output;     // the value of -o / --output, empty when not given
    QHash<QString, QString> values;  // the command's own options given, by name without "--"
    QStringList flags;  // the command's own options without a value given, by name without "--"
    const CommandSpec* command = nullptr;  // the command being run
};

// A command line that does not fit its command: the message and the command's
// usage line go to standard error, the exit status is kExitUsage.
struct UsageError {
    QString message;
    const CommandSpec* command;  // whose usage line to show, or null for the general one
};

// One entry of the command table. Adding a command means adding a handler and
// a row; the parsing, usage lines and help text follow from the row.
struct CommandSpec {
    const char* name;
    const char* arguments;  // what follows the name in a usage line
    const char* summary;    // one line for the help text
    int fileCount;          // exact number of positional arguments
    bool needsOutput;       // -o OUT is required
    const char* valueOptions;  // the command's own long options taking a value, blank-separated names
    int (*run)(const CommandArgs& args, CliOutput& io);
    const char* flagOptions = "";  // the command's own long options without a value, blank-separated names
    bool outputOptional = false;   // -o OUT may be given
};

// The commands, in the order the help text lists them.
const CommandSpec* Commands(int* count);

// The full help text.
QString HelpText();

// Runs one command line (without the program name) and returns the exit status.
int RunCommandLine(const QStringList& arguments, CliOutput& io);

}  // namespace talvero::cli
