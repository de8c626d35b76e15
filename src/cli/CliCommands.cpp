/*
 * Drives the talvero-cli command line. RunCommandLine takes the first argument as the command
 * name, finds its row in kCommands, has ParseArguments split the rest into files, output, value
 * options and flags, and calls the row's handler. UsageError, TalveroError and other
 * std::exception thrown below are caught there and become one message on standard error plus an
 * exit status. Usage lines and the help text are built from the same table, so a new row is parsed
 * and listed with no other change.
 */
#include "CliCommands.h"

#include "CliCheck.h"
#include "CliDocument.h"
#include "CliPlay.h"
#include "CliPublish.h"
#include "CliSearch.h"
#include "CliWizard.h"
#include "core/diag/TalveroError.h"
#include "core/model/ConversationId.h"
#include "core/file/DocumentFile.h"
#include "core/model/TextEncoding.h"

#include <QFile>

#include <algorithm>
#include <exception>
#include <iterator>

namespace talvero::cli {

namespace {

const QString kProgram = QStringLiteral("talvero-cli");

// With no command it points to the general help. Otherwise it gives the row's name followed by its
// arguments string when that is not empty, e.g. "usage: talvero-cli tree FILE", or "usage:
// talvero-cli help" with no trailing blank.
QString UsageLine(const CommandSpec* command) {
    if (!command) return QStringLiteral("usage: %1 <command> [arguments]; '%1 --help' lists the commands").arg(kProgram);
    QString line = QStringLiteral("usage: %1 %2").arg(kProgram, QLatin1String(command->name));
    if (*command->arguments) line += QLatin1Char(' ') + QLatin1String(command->arguments);
    return line;
}

// ---- decode ---------------------------------------------------------------

int RunDecode(const CommandArgs& args, CliOutput& io) {
    // A file that cannot be opened is reported as the same damaged-file error as unreadable
    // content, so both exit with kExitFailed and the same message.
    QFile file(args.files.at(0));
    if (!file.open(QIODevice::ReadOnly))
        throw TalveroError(ErrorNumber::DamagedFile, QString::fromLatin1(kDamagedFileMessage));
    const QByteArray content = file.readAll();
    QByteArray xml;
    try {
        xml = UnwrapDocumentToUtf8(content);
    } catch (const TalveroError&) {
        // Too short to be a document.
        throw TalveroError(ErrorNumber::DamagedFile, QString::fromLatin1(kDamagedFileMessage));
    }
    io.Out(xml);
    // The XML is written unchanged, and a line break is added only when it does not already end in
    // one, so the output always ends with a line break, even for empty content.
    if (!xml.endsWith('\n')) io.Out(QByteArray("\n"));
    return kExitOk;
}

// ---- encode ---------------------------------------------------------------

int RunEncode(const CommandArgs& args, CliOutput&) {
    CliDocument document;
    document.Open(args.files.at(0));
    EnsureConversationID();
    // The output is written only once the input has been read completely.
    SaveFileTo(document.Document(), false, args.output);
    return kExitOk;
}

// ---- tree -----------------------------------------------------------------

int RunTree(const CommandArgs& args, CliOutput& io) {
    CliDocument document;
    document.Open(args.files.at(0));
    const MemoryTree& tree = document.Tree();
    QString chunk;
    // Each node becomes one line, indented by two blanks per depth level; e.g. key CN00000012 at
    // depth 2 gives "    CN00000012 [image] text".
    tree.Walk([&](const QString& key, int depth) {
        chunk += QString(2 * depth, QLatin1Char(' '));
        chunk += key;
        chunk += QLatin1String(" [");
        chunk += tree.Image(key);
        chunk += QLatin1String("] ");
        // Names and texts may hold line breaks; every node stays on one line.
        chunk += RemoveLineBreaks(tree.Text(key));
        chunk += QLatin1Char('\n');
        // Once the buffer passes 32 * 1024 UTF-16 characters it is written and emptied, so a large
        // tree is never held as one string; whatever remains is written after the walk.
        if (chunk.size() > 32 * 1024) {
            io.Out(chunk);
            chunk.clear();
        }
    });
    io.Out(chunk);
    return kExitOk;
}

// ---- help -----------------------------------------------------------------

int RunHelp(const CommandArgs&, CliOutput& io) {
    io.Out(HelpText());
    return kExitOk;
}

// Rows follow the field order of CommandSpec, with flagOptions and outputOptional defaulted at the
// end. Only publish sets those two, which gives it the --force flag and an optional -o. Row order
// is the order of the help text.
const CommandSpec kCommands[] = {
    {"decode", "FILE.cvd", "Print the XML text held in a conversation document.", 1, false, "", RunDecode},
    {"encode", "IN -o OUT.cvd",
     "Save a document (.cvd) or plain XML file (.xml) as a document.", 1, true, "",
     RunEncode},
    {"tree", "FILE", "Print the conversation tree of a .cvd or .xml file.", 1, false, "", RunTree},
    {"play", "FILE [--from KEY] [--choose LIST]",
     "Play a conversation and print its transcript.",
     1, false, "from choose", RunPlay},
    {"check", "FILE", "List the incomplete comments, responses and tips.", 1, false, "", RunCheck},
    {"search", "FILE [--name TEXT] [--text TEXT] [--types LETTERS]",
     "Find comments, responses and their shortcuts by name or text.", 1, false, "name text types",
     RunSearch},
    {"publish", "FILE.cvd [-o FOLDER] [--force] [--templates FOLDER]",
     "Publish a conversation as a web page with its player.", 1, false, "templates", RunPublish, "force", true},
    {"wizard", "ANSWERS.json -o OUT.cvd",
     "Generate a conversation or quiz from the wizard's answers.", 1, true, "", RunWizard},
    {"help", "", "Show this text.", 0, false, "", RunHelp},
};

// Exact, case-sensitive match on the name; null for an unknown command.
const CommandSpec* FindCommand(const QString& name) {
    for (const CommandSpec& c : kCommands)
        if (name == QLatin1String(c.name)) return &c;
    return nullptr;
}

bool IsHelpOption(const QString& a) { return a == QLatin1String("--help") || a == QLatin1String("-h"); }

// The name of one of the given options ("--name VALUE" or "--name=VALUE" for
// value options, "--name" for flags), or empty when the argument is none of them.
QString OptionName(const char* options, const QString& argument, bool takesValue) {
    // Anything not starting with "--" is no long option here. For value options the part before
    // "=" is the name, so "--from=CN1" gives "from". Flags must match whole, so "--force=1"
    // matches nothing and ends as an unknown option.
    if (!argument.startsWith(QLatin1String("--"))) return QString();
    const QString name = takesValue ? argument.mid(2).section(QLatin1Char('='), 0, 0) : argument.mid(2);
    // An empty options string gives no names, so a command without options of this kind accepts
    // none.
    const QStringList names = QString::fromLatin1(options).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return names.contains(name) ? name : QString();
}

// Splits a command's arguments into files and options. Returns false when the
// arguments only ask for the command's usage.
bool ParseArguments(const CommandSpec& command, const QStringList& rest, CommandArgs& args) {
    bool optionsEnded = false;
    bool haveOutput = false;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QString& a = rest.at(i);
        // A lone "-" and everything after "--" count as files, so a file named "-x" can be passed
        // as "-- -x".
        if (optionsEnded || a == QLatin1String("-") || !a.startsWith(QLatin1Char('-'))) {
            args.files.append(a);
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (IsHelpOption(a)) {
            return false;
        } else if ((command.needsOutput || command.outputOptional) &&
                   (a == QLatin1String("-o") || a == QLatin1String("--output") || a.startsWith(QLatin1String("--output=")))) {
            if (haveOutput) throw UsageError{QStringLiteral("the output is given twice"), &command};
            haveOutput = true;
            if (a.startsWith(QLatin1String("--output="))) {
                args.output = a.mid(9);
            } else {
                if (i + 1 >= rest.size()) throw UsageError{QStringLiteral("%1 needs a file name").arg(a), &command};
                args.output = rest.at(++i);
            }
            // This catches both "--output=" and "-o" followed by an empty argument.
            if (args.output.isEmpty()) throw UsageError{QStringLiteral("the output file name is empty"), &command};
        } else if (const QString flag = OptionName(command.flagOptions, a, false); !flag.isEmpty()) {
            if (args.flags.contains(flag)) throw UsageError{QStringLiteral("%1 is given twice").arg(a), &command};
            args.flags.append(flag);
        } else if (const QString name = OptionName(command.valueOptions, a, true); !name.isEmpty()) {
            if (args.values.contains(name)) throw UsageError{QStringLiteral("--%1 is given twice").arg(name), &command};
            QString value;
            // Only the first '=' splits, so "--text=a=b" gives the value "a=b".
            if (a.contains(QLatin1Char('='))) {
                value = a.mid(a.indexOf(QLatin1Char('=')) + 1);
            } else {
                if (i + 1 >= rest.size()) throw UsageError{QStringLiteral("%1 needs a value").arg(a), &command};
                // The next argument is taken as the value even when it starts with '-', so "--text
                // -x" searches for "-x".
                value = rest.at(++i);
            }
            args.values.insert(name, value);
        } else {
            throw UsageError{QStringLiteral("unknown option '%1'").arg(a), &command};
        }
    }
    // The file count is exact. Too few or too many is a usage error, and the first extra one is
    // named: fileCount 1 with "a b" reports 'b'.
    if (args.files.size() < command.fileCount) throw UsageError{QStringLiteral("missing file argument"), &command};
    if (args.files.size() > command.fileCount)
        throw UsageError{QStringLiteral("unexpected argument '%1'").arg(args.files.at(command.fileCount)), &command};
    for (const QString& f : args.files)
        if (f.isEmpty()) throw UsageError{QStringLiteral("empty file name"), &command};
    // The output is demanded only after every argument has been read, so -o may come before or
    // after the file.
    if (command.needsOutput && !haveOutput) throw UsageError{QStringLiteral("missing -o OUT"), &command};
    return true;
}

}  // namespace

// count must point to writable storage; it receives the number of rows.
const CommandSpec* Commands(int* count) {
    *count = static_cast<int>(std::size(kCommands));
    return kCommands;
}

QString HelpText() {
    QString text = QStringLiteral(
                       "Usage: %1 <command> [arguments]\n"
                       "\n"
                       "Reads and writes conversation documents without the editor.\n"
                       "\n"
                       "Commands:\n")
                       .arg(kProgram);
    // A long usage line puts its summary on a line of its own, so that the short
    // ones keep a narrow column.
    constexpr qsizetype kWidestHead = 24;
    // width becomes the widest head that still fits in kWidestHead. With the current rows that is
    // "encode IN -o OUT.cvd" at 20, so summaries start at column 2 + 20 + 2 = 24.
    qsizetype width = 0;
    for (const CommandSpec& c : kCommands) {
        // The head length counts the separating blank even when arguments is empty, so "help"
        // counts as 5.
        const qsizetype head = qsizetype(qstrlen(c.name) + 1 + qstrlen(c.arguments));
        if (head <= kWidestHead) width = std::max(width, head);
    }
    for (const CommandSpec& c : kCommands) {
        QString head = QLatin1String(c.name);
        if (*c.arguments) head += QLatin1Char(' ') + QLatin1String(c.arguments);
        // A longer head such as the one for play ends with a line break and 24 blanks, so its
        // summary still starts at column 24. leftJustified then pads nothing, since it never
        // shortens the head.
        if (head.size() > kWidestHead) head += QLatin1Char('\n') + QString(2 + width + 2, QLatin1Char(' '));
        text += QStringLiteral("  ") + head.leftJustified(width + 2) + QLatin1String(c.summary) + QLatin1Char('\n');
    }
    text += QStringLiteral(
        "\n"
        "Options:\n"
        "  -o, --output FILE   the file that encode or wizard writes; for publish the\n"
        "                      folder to publish into (the document's own without it)\n"
        "  --from KEY          play: start at the comment of this tree node (CN00000012)\n"
        "  --choose LIST       play: the responses to say, by their 1-based positions\n"
        "                      among those offered, comma-separated (2,1,3)\n"
        "  --name TEXT         search: find objects whose name holds TEXT (case counts)\n"
        "  --text TEXT         search: find objects whose text holds TEXT (case counts)\n"
        "  --types LETTERS     search: only these types: N comments, O comment shortcuts,\n"
        "                      L responses, T response shortcuts (NL); all without it\n"
        "  --force             publish: publish even when the check finds warnings\n"
        "  --templates FOLDER  publish: the template folder; without it the\n"
        "                      \"_ProjectTemplate\" folder of the installed program\n"
        "  -h, --help          show this text, or a command's usage line\n"
        "\n"
        "wizard reads a JSON object: \"kind\" (\"Simulated Conversation\" or \"Quiz\n"
        "Interaction\"), \"characters\" (1 to 4 names), \"introduction\" (left out for\n"
        "none); for a quiz \"questions\" (1 to 10), \"question\", \"responses\" and\n"
        "\"feedback\" (1 to 5 texts each); for a conversation \"opening\" and \"responses\".\n"
        "\n"
        "Exit status: 0 on success, 1 when a file will not load or cannot be written,\n"
        "2 when the command line is wrong (for play also a response that is not\n"
        "offered, or a node that is not in the conversation), 3 when check or publish\n"
        "finds warnings (publish then writes nothing). Output is UTF-8.\n");
    return text;
}

int RunCommandLine(const QStringList& arguments, CliOutput& io) {
    const CommandSpec* command = nullptr;
    try {
        // An empty command line is a usage error shown with the general usage line, because no
        // command is known yet.
        if (arguments.isEmpty()) throw UsageError{QStringLiteral("no command given"), nullptr};
        const QString& name = arguments.first();
        // "--help" or "-h" in place of the command prints the full help, just as the "help" row
        // does.
        if (IsHelpOption(name)) return RunHelp(CommandArgs{}, io);
        command = FindCommand(name);
        if (!command) throw UsageError{QStringLiteral("unknown command '%1'").arg(name), nullptr};
        CommandArgs args;
        args.command = command;
        // false means a help option appeared among the command's arguments. The usage line goes to
        // standard output and the exit status is 0.
        if (!ParseArguments(*command, arguments.mid(1), args)) {
            io.Out(UsageLine(command) + QLatin1Char('\n'));
            return kExitOk;
        }
        return command->run(args, io);
    } catch (const UsageError& e) {
        io.ErrLine(QStringLiteral("%1: %2").arg(kProgram, e.message));
        io.ErrLine(UsageLine(e.command));
        return kExitUsage;
    } catch (const TalveroError& e) {
        // The damaged-file error carries exactly the message the editor shows.
        io.ErrLine(e.description());
        return kExitFailed;
    } catch (const std::exception& e) {
        io.ErrLine(QStringLiteral("%1: %2").arg(kProgram, QString::fromLocal8Bit(e.what())));
        return kExitFailed;
    }
}

}  // namespace talvero::cli
