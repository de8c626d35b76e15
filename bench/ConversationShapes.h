#pragma once

#include <QByteArray>
#include <QString>

namespace talvero {

class ConversationTree;

// Hand-made conversation shapes that once made editing slow. Each builder
// clears the document of ops first and returns the tree key of the comment
// that the benchmark removes (or what it needs).

// A chain of levels below a first response of the root comment. Every level is
// a comment with a "Go on" response leading to the next level and a "Try
// again" response whose comment shortcut loops back to that same comment.
QString BuildTryAgainLoop(ConversationTree& ops, int levels);

// The same chain, but every "Try again" leads back to the first comment of it.
QString BuildBackToFirst(ConversationTree& ops, int levels);

// A comment with many responses, each leading to a comment that a shortcut
// elsewhere refers to; those shortcuts stand on the levels of a deep chain
// beside it, so removing the comment rescues every branch into that chain.
QString BuildWideRescue(ConversationTree& ops, int branches);

// A chain of comments, each directly following the one before.
void BuildDeepChain(ConversationTree& ops, int depth);

// A document file in which a Character holds identifier 2,147,483,647 and half
// the objects ask for identifiers that Characters read before them hold.
QByteArray IdentifierCollisionDocument(int objects);

// Clipboard text from another running copy: a comment whose responses are
// each offered a second time by a response shortcut under the same comment.
QString ForeignResponseShortcutFragment(int shortcuts);

// Objects in these shapes per level or branch, to size them by object count.
constexpr int kObjectsPerLoopLevel = 4;
constexpr int kObjectsPerRescueBranch = 7;

}  // namespace talvero
