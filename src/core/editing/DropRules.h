#pragma once

#include "core/editing/ConversationTree.h"

#include <QChar>
#include <QString>

#include <functional>

namespace talvero {

// Dragging objects from the palette onto the conversation tree, and within the
// conversation tree: which drops are allowed, what the status bar says while
// dragging and after a drop, and the drop itself. Everything here is a function
// of the document and its tree; the window only maps its drag events onto it.
//
// Keys: palette keys are "P" and a type letter (PC, PN, PL, PS); conversation keys
// are tree keys, "C", the type letter and the identifier.

// Names of the drag icons (files "<name>.ico" in the program's "icons" folder).
// Every name but NoDrop is at the same time the verdict of an accepted drop.
namespace DragIcon {
inline const QString NoDrop = QStringLiteral("NoDrop");
inline const QString Nodule = QStringLiteral("nodule");
inline const QString NoduleConclusion = QStringLiteral("noduleConclusion");
inline const QString NoduleShortCut = QStringLiteral("noduleShortCut");
inline const QString NoduleConclusionShortCut = QStringLiteral("noduleConclusionShortCut");
inline const QString Alternative = QStringLiteral("alternative");
inline const QString AlternativeShortCut = QStringLiteral("alternativeShortCut");
inline const QString Aside = QStringLiteral("aside");
}  // namespace DragIcon

// Status and question texts.
inline const QString kPaletteDropText = QStringLiteral("You can NOT Drop objects onto the Palette.");
inline const QString kDropCanceledText = QStringLiteral("Drop Canceled.");
inline const QString kMoveQuestionTitle = QStringLiteral("Move Confirmation");
// Names in the status texts after a drop are cut to this many characters.
constexpr int kShortNameLength = 40;

// The display name of an object type: "Character Comment", "Character Comment
// Shortcut", "Learner Response", "Learner Response Shortcut", "Coaching Tip",
// "Coaching Tip Shortcut", "Conversation"; empty for any other letter.
QString TypeName(QChar typeLetter);

// An object's name as shown in the status texts after a drop: the name itself, or
// its first 40 characters followed by "..." when it is longer. A character made
// of two UTF-16 units is never split.
QString ShortName(const QString& name);

// Whether a drag may start from the node with this key: Character Comments,
// Learner Responses, Coaching Tips and the Comment and Response Shortcuts, in the
// palette or in the conversation. The conversation itself and Tip Shortcuts
// cannot be dragged.
bool CanStartDrag(const QString& key);
// Status text when a drag cannot start.
QString CannotDragText();

// The verdict of dropping dragKey on targetKey: DragIcon::NoDrop when refused,
// otherwise the icon of what the drop makes. Keys that name no node or object are
// refused, so is every palette target.
QString DropVerdict(const ConversationTree& ops, const QString& dragKey, const QString& targetKey);
inline bool IsDropAllowed(const QString& verdict) { return verdict != DragIcon::NoDrop; }

// What is dragged, in the status text while dragging: "a New Character Comment"
// (and the like) from the palette, otherwise the type name, a blank and the whole
// name; a shortcut is named after the object it refers to.
QString DraggedDescription(const ConversationTree& ops, const QString& dragKey);
// A conversation node as the target of a drag, with its whole name: the
// conversation root is "Conversation" and the conversation's name.
QString TargetDescription(const ConversationTree& ops, const QString& targetKey);
// The status text while dragKey is over targetKey, for the given verdict.
QString DragOverText(const ConversationTree& ops, const QString& dragKey, const QString& targetKey, bool allowed);

// The question asked before a comment, response or tip is moved; answering No
// places a shortcut to it instead. Title: kMoveQuestionTitle.
QString MoveQuestionText(const QString& typeName);
// The same for the object that dragKey names.
QString MoveQuestionTextFor(const QString& dragKey);

enum class Answer { Yes, No, Cancel };

struct DropResult {
    bool performed = false;  // the document changed
    bool cancelled = false;  // the question was answered Cancel; nothing changed
    QString newKey;          // the node created or moved
    QString statusText;      // what happened, "Drop Canceled." or empty when refused
};

// Drops dragKey on targetKey. Checks the verdict again and does nothing when the
// drop is refused. Where the rules leave a choice between moving and placing a
// shortcut, ask() decides (Yes moves, No places a shortcut, Cancel does nothing);
// an empty ask counts as Cancel. A comment dropped within its own subtree and a
// response dropped on a comment below it always become shortcuts, without asking,
// so that no drop makes a cycle. A dropped Comment or Response Shortcut moves: a
// new shortcut to the same object goes under the target and the dragged one is
// removed. The caller then shows the new node: scrolls it into view, selects it and
// shows its editor, and resets its drag state.
DropResult PerformDrop(ConversationTree& ops, const QString& dragKey, const QString& targetKey,
                       const std::function<Answer()>& ask);

}  // namespace talvero
