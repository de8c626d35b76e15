#pragma once

#include <QChar>
#include <QString>

#include <memory>
#include <vector>

namespace talvero {

class ConversationTree;
class XmlRecording;
struct Agent;
struct RescuedBranch;

// Objects and Characters travel over the system clipboard as plain text: a
// four-character marker followed by an encoded XML fragment (EscapeText of the
// scrambled base64 of the XML). Any other clipboard text is ordinary text.
inline const QString kObjectClipboardMarker = QStringLiteral("CVD2");
inline const QString kCharacterClipboardMarker = QStringLiteral("CVD1");

// Status text when the clipboard begins with one of the markers but its content
// cannot be read (or could not be pasted into the document).
inline const QString kCannotPasteText = QStringLiteral("The content of the clipboard can not be pasted.");

// The question Edit > Cut asks before it takes an object out of the tree.
inline const QString kCutQuestionText =
    QStringLiteral("Are you sure that you want to CUT this Object and ALL of its Descendants?");
inline const QString kCutQuestionTitle = QStringLiteral("Delete Confirmation");

// The name of an object element ("nodule", "noduleShort", "alternative",
// "alternativeShort", "aside", "asideShort") in status and message texts, for
// example "Character Comment Shortcut"; empty for any other text.
QString ClipboardTypeName(const QString& element);
// The element that stands for objects of a tree type letter; "nodule" for the
// conversation root (which is copied as its root comment); empty otherwise.
QString ClipboardElementOf(QChar typeLetter);

// ---- Copy and cut ----------------------------------------------------------

// Clipboard text for the object of a tree node with everything below it: the
// marker "CVD2" and a fragment whose root element "conversation" carries the
// run's conversationID and the open document's token ("documentToken", which
// readers that do not know it pass over). The conversation root gives its root comment. Empty when
// the key names no object (no node, or the root without a root comment).
QString CopyObjectText(const ConversationTree& ops, const QString& selectedKey);

// The same copy taken in two parts, so that a Cut spends little time on it
// before the branch goes: RecordObjectCopy walks the branch and keeps what the
// fragment says (null when CopyObjectText would give empty text), and
// ObjectCopyText, on any thread and after any later edit, makes from it the
// text CopyObjectText gave when the copy was recorded.
std::unique_ptr<XmlRecording> RecordObjectCopy(const ConversationTree& ops, const QString& selectedKey);
QString ObjectCopyText(const XmlRecording& copy);

// Clipboard text for a Character: the marker "CVD1" and its "agent" element.
QString CopyCharacterText(const Agent& character);

// Removes the object of a tree node with everything below it, by its type, as
// Delete does (Character Comment: RemoveNodeNodule, Comment Shortcut:
// RemoveNodeNoduleShort, and so on). The conversation root is never removed;
// false then and for keys of no object. Branches the removal kept, because a
// shortcut elsewhere refers to them, are added to rescued when it is given.
bool RemoveObject(ConversationTree& ops, const QString& key, std::vector<RescuedBranch>* rescued = nullptr);

// Whether a paste into the conversation tree would read this "CVD2" text, placed
// below a node that takes its object. Changes nothing.
bool FragmentReadsBack(const QString& clipboardText);

// Copy, then removal of the object (the caller has asked kCutQuestionText first).
// Returns the clipboard text; empty when nothing was copied, and nothing is
// removed then. The object is removed only once its fragment has been read back
// as a paste would read it, so nothing is lost that could not be pasted again;
// a fragment that does not read back gives empty text too. Cutting the
// conversation root only copies it. Kept branches go to rescued, as RemoveObject.
QString CutObject(ConversationTree& ops, const QString& key, std::vector<RescuedBranch>* rescued = nullptr);

// Copy, then removal of the Character as the character list's Remove button does.
// Empty text, and nothing removed, when the copy would not read back.
QString CutCharacter(ConversationTree& ops, int characterId);

// ---- Reading clipboard text ------------------------------------------------

enum class ClipboardContentKind {
    Text,       // no marker: ordinary text
    Object,     // "CVD2": a conversation object with everything below it
    Character,  // "CVD1": a Character
};

struct ClipboardContent {
    ClipboardContentKind kind = ClipboardContentKind::Text;
    // The text begins with a marker, but what follows does not decode to a valid
    // fragment or character element. The other fields are then empty.
    bool unreadable = false;
    QString xml;             // the decoded XML text
    QString conversationID;  // Object: the run the fragment was copied in
    QString documentToken;   // Object: the document it was copied from (empty when not given)
    QString element;         // Object: the object element's name; Character: "agent"
    QString name;            // unescaped txtName of the object element (empty for shortcuts) or Character
    int objectID = 0;        // identifier of the object element or Character
    int characterID = 0;     // Character: the picture number
};

// Decodes clipboard text. Never throws: odd text that carries a marker comes back
// with unreadable set.
ClipboardContent DecodeClipboardText(const QString& text);

// The name to paste into a text field of an object editor: the unescaped txtName
// of the fragment's object element or of the Character. A null QString when the
// text carries no marker (the field pastes the text itself) or cannot be decoded.
// A shortcut's fragment gives an empty, non-null name.
QString NameFromClipboard(const QString& text);

// ---- Paste -----------------------------------------------------------------

enum class MessageIcon { Error, Information };

// What a paste into the conversation tree needs from the window.
class PasteQuestions {
public:
    virtual ~PasteQuestions() = default;
    // A message box with an OK button and the application's title.
    virtual void ShowMessage(const QString& text, MessageIcon icon) = 0;
};

enum class PasteOutcome {
    NotApplicable,  // not content for this place (no marker, the other marker, no target): nothing happens
    Pasted,         // pasted; statusText reports where
    Refused,        // the placement rules refuse it: statusText says why (empty on a Tip Shortcut)
    Unreadable,     // the content cannot be read or pasted: statusText is kCannotPasteText
};

struct PasteResult {
    PasteOutcome outcome = PasteOutcome::NotApplicable;
    // Whether the status bar takes statusText (which may be empty: a paste on a
    // Tip Shortcut empties it). A pasted Character leaves the status bar alone.
    bool setsStatus = false;
    QString statusText;
    // Pasted objects: the key of the pasted object's node (empty when the pasted
    // object was a shortcut that had to be left out).
    QString pastedKey;
    // Pasted Characters: the identifier the Character received.
    int characterId = 0;

    bool IsError() const { return outcome == PasteOutcome::Unreadable; }
};

// Pastes "CVD2" clipboard text below the tree node targetKey (the selected node)
// by the placement rules. Refusals and failures leave the document exactly as it
// was. Shortcuts whose target did not travel along (and, for fragments copied
// from the open document in this run, does not exist in it) are left out with a
// message through ui; the others refer to their target's pasted copy, except in
// fragments of the open document, whose shortcuts keep the objects they name.
PasteResult PasteObject(ConversationTree& ops, const QString& clipboardText, const QString& targetKey,
                        PasteQuestions& ui);

// Pastes "CVD1" clipboard text as a new Character at the end of the list; it keeps
// its identifier when that is free, else takes the next free one.
PasteResult PasteCharacter(ConversationTree& ops, const QString& clipboardText);

}  // namespace talvero
