#pragma once

#include "CliCommands.h"

namespace talvero::cli {

// wizard ANSWERS.json -o OUT.cvd: generates a conversation or quiz from the
// wizard's answers held in a JSON object and saves it as a document:
//   "kind"          "Simulated Conversation" or "Quiz Interaction"
//   "characters"    the Characters' names (1 to 4)
//   "introduction"  the introduction's text; leave it out for none
//   quiz:          "questions" (1 to 10), "question" (the first one's text),
//                  "responses" and "feedback" (1 to 5 texts each, as many)
//   conversation:  "opening" (the opening comment) and "responses" (1 to 5 texts)
// Answers that do not fit raise a BadValue error naming what is wrong; nothing
// is written then.
int RunWizard(const CommandArgs& args, CliOutput& io);

}  // namespace talvero::cli
