#pragma once

#include "CliCommands.h"

namespace talvero::cli {

// play FILE [--from KEY] [--choose LIST]: plays the conversation as a learner
// would, following "Continue..." by itself and saying the responses LIST names,
// and prints the transcript and where play stopped.
int RunPlay(const CommandArgs& args, CliOutput& io);

}  // namespace talvero::cli
