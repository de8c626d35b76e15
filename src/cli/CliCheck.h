#pragma once

#include "CliCommands.h"
#include "core/check/ConversationCheck.h"

namespace talvero::cli {

// The three warning lists as check prints them.
QString WarningsReport(const CheckResult& result);

// check FILE: prints the three warning lists of the conversation check, each
// caption line followed by one line per warning (tree key, a blank, the entry).
// Exits with kExitWarnings when there is any warning.
int RunCheck(const CommandArgs& args, CliOutput& io);

}  // namespace talvero::cli
