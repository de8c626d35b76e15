#pragma once

#include "CliCommands.h"

namespace talvero::cli {

// publish FILE [-o FOLDER] [--force] [--templates FOLDER]: runs the conversation
// check and, when it finds nothing (or with --force), publishes the conversation
// into FOLDER (the document's folder without -o) and prints each file written,
// one per line. With warnings it prints them as check does, writes nothing and
// exits with kExitWarnings.
//
// The template folder is --templates, or else the "_ProjectTemplate" folder of
// the desktop program: beside talvero-cli, in the installed program folder
// (../lib/talvero/) or in the build's program folder (../../bin/), the first
// that exists.
int RunPublish(const CommandArgs& args, CliOutput& io);

}  // namespace talvero::cli
