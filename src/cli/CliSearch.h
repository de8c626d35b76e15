#pragma once

#include "CliCommands.h"

namespace talvero::cli {

// search FILE [--name TEXT] [--text TEXT] [--types LETTERS]: prints one line per
// found object (tree key, a blank, the name it is listed under), or the
// no-results text. LETTERS (N, O, L, T) searches only those types.
int RunSearch(const CommandArgs& args, CliOutput& io);

}  // namespace talvero::cli
