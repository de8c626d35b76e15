// Decoding clipboard text and pasting it into a small fixed document, and cutting
// and pasting back objects that carry the fuzzer's text. The first byte chooses
// what the rest is (clipboard text, an object or Character element to encode, or
// an author's text) and which node it goes to.
#include "FuzzContract.h"

#include "core/editing/Clipboard.h"
#include "core/model/ConversationId.h"
#include "core/model/Keys.h"
#include "core/model/TextEncoding.h"

#include <QRegularExpression>

#include <vector>

using namespace talvero;
using fuzz::Require;
using fuzz::Violation;

namespace {

struct Quiet : PasteQuestions {
    void ShowMessage(const QString&, MessageIcon) override {}
};

// Every kind of node, and places that accept each kind of object.
struct PasteDocument : fuzz::FuzzDocument {
    std::vector<QString> targets;
    // Objects that a paste on their parent puts back where they were (no shortcut
    // outside them refers into them, so removing them rescues nothing).
    std::vector<QString> restorable;
    int nurse = 0;
    int visitor = 0;  // speaks nowhere, so cutting it loses nothing

    PasteDocument() {
        const QString comment = BuildPaletteKey(TypeLetter::Nodule);
        const QString response = BuildPaletteKey(TypeLetter::Alternative);
        const QString tipKey = BuildPaletteKey(TypeLetter::Aside);
        nurse = ops.AddNewAgentToList(QStringLiteral("Nurse"), 0, 3).objectID;
        visitor = ops.AddNewAgentToList(QStringLiteral("Visitor"), 0, 5).objectID;
        const QString root = ops.BuildConversation();
        const QString a = ops.AddNodeNodule(root, comment, 0, QStringLiteral("Greeting"), false);
        const QString hello = ops.AddNodeAlternative(a, response, 0, QStringLiteral("Hello"));
        const QString bye = ops.AddNodeAlternative(a, response, 0, QStringLiteral("Goodbye"));
        const QString open = ops.AddNodeAlternative(a, response, 0, QStringLiteral("Open"));
        const QString b = ops.AddNodeNodule(hello, comment, 0, QStringLiteral("Question"), false);
        const QString tip = ops.AddNodeAside(b, tipKey, 0, QStringLiteral("Be kind"));
        const QString smile = ops.AddNodeAside(a, tipKey, 0, QStringLiteral("Smile"));
        const QString c = ops.AddNodeNodule(b, comment, 0, QStringLiteral("Answer"), false);
        const QString end = ops.AddNodeNodule(bye, comment, 0, QStringLiteral("Farewell"), false);
        const QString again = ops.AddNodeAlternativeShort(c, hello, 0, QString());
        const QString tipAgain = ops.AddNodeAsideShort(c, tip, 0, QString());
        const QString retry = ops.AddNodeAlternative(c, response, 0, QStringLiteral("Retry"));
        const Nodule& question = doc.nodules.Item(GetIDFromKey(b));
        const QString back = ops.AddNodeNoduleShort(retry, b, 0, QString(), question.conclusion, question.interrupt);
        for (const QString& key : {a, b, c, end}) doc.nodules.Item(GetIDFromKey(key)).agentID = nurse;
        for (const QString& key : {tip, smile}) doc.Asides.Item(GetIDFromKey(key)).agentID = nurse;
        ops.RefreshShortcutNodes();
        targets = {root, a, hello, bye, open, b, c, end, tip, again, tipAgain, retry, back, smile};
        restorable = {a, b, c, end, smile, open, retry};
    }

    // An author types the text as the text of one object and, unless it is empty
    // (an empty name is given a default one), as the names of that object, of the
    // conversation and of the Character that speaks nowhere.
    void Type(const QString& key, const QString& text) {
        const int id = GetIDFromKey(key);
        const QChar letter = GetObjectTypeFromKey(key);
        const bool name = !text.isEmpty();
        if (letter == TypeLetter::Nodule) {
            if (name) ops.RenameNodule(doc.nodules.Item(id), text);
            doc.nodules.Item(id).txtText = text;
        } else if (letter == TypeLetter::Alternative) {
            if (name) ops.RenameAlternative(doc.alternatives.Item(id), text);
            doc.alternatives.Item(id).txtText = text;
        } else {
            if (name) ops.RenameAside(doc.Asides.Item(id), text);
            doc.Asides.Item(id).txtText = text;
        }
        if (!name) return;
        doc.ConversationName = text;
        doc.Agents.Item(visitor).txtName = text;
    }
};

// Cut, then Paste on the parent the object was cut from, gives the same document.
void RequireCutThenPasteRestores(PasteDocument& d, const QString& key, const QString& parent) {
    const QString before = fuzz::SavedXml(d.doc);
    const QString cut = CutObject(d.ops, key);
    Require(!cut.isEmpty(), "an object can be cut");
    fuzz::RequireConsistent(d, "the document is consistent after a cut");
    Quiet quiet;
    const PasteResult back = PasteObject(d.ops, cut, parent, quiet);
    Require(back.outcome == PasteOutcome::Pasted, "a cut object pastes back where it was", before);
    fuzz::RequireConsistent(d, "the document is consistent after cut and paste");
    const QString after = fuzz::SavedXml(d.doc);
    if (after != before)
        Violation("cut and paste back gives the same document", before + QStringLiteral("\n---\n") + after);
}

void RequireCutCharacterPastesBack(PasteDocument& d, int id) {
    const QString before = fuzz::SavedXml(d.doc);
    const QString cut = CutCharacter(d.ops, id);
    const PasteResult back = PasteCharacter(d.ops, cut);
    Require(back.outcome == PasteOutcome::Pasted && back.characterId == id,
            "a cut Character pastes back with its identifier", before);
    const QString after = fuzz::SavedXml(d.doc);
    if (after != before)
        Violation("cut and paste back of a Character gives the same document",
                  before + QStringLiteral("\n---\n") + after);
}

// The text as the editors store it: every line break as CR LF.
QString AsTyped(const QString& text) {
    QString typed = text;
    typed.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    typed.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    typed.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return typed;
}

// The text with a blank for every character XML cannot hold.
QString WithoutCharactersXmlCannotHold(const QString& text) {
    QString clean = text;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const char16_t c = clean[i].unicode();
        bool bad = (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
        if (QChar::isHighSurrogate(c)) bad = i + 1 >= clean.size() || !clean[i + 1].isLowSurrogate();
        else if (QChar::isLowSurrogate(c)) bad = i == 0 || !clean[i - 1].isHighSurrogate();
        if (bad) clean[i] = QLatin1Char(' ');
    }
    return clean;
}

// The author's text survives saving and reopening, and cut and paste.
void TypeThenCutAndPaste(PasteDocument& d, uint8_t choice, const QString& text) {
    const QString key = d.restorable[choice % d.restorable.size()];
    QString typed = AsTyped(text);
    if (!fuzz::Checks().typedEscapesSurviveReopen) {
        typed.replace(QLatin1String("zVx"), QLatin1String("zVy"));
        typed.replace(QRegularExpression(QStringLiteral("&(?=amp;|lt;|gt;|apos;|quot;)")), QStringLiteral("+"));
    }
    if (!fuzz::Checks().controlCharactersKept) typed = WithoutCharactersXmlCannotHold(typed);
    d.Type(key, typed);
    fuzz::RequireConsistent(d, "the document is consistent after typing");
    fuzz::RequireReopensToSameXml(d);
    if (!fuzz::Checks().cutThenPasteRestores) return;
    RequireCutThenPasteRestores(d, key, d.tree.ParentKey(key));
    RequireCutCharacterPastesBack(d, d.visitor);
}

// Pastes the clipboard text on the target: a consistent document, and a refused
// paste changes nothing.
void Paste(PasteDocument& d, uint8_t choice, const QString& text) {
    const ClipboardContent content = DecodeClipboardText(text);
    const bool readable = content.kind != ClipboardContentKind::Text && !content.unreadable;
    Require(NameFromClipboard(text).isNull() == !readable, "a name comes from readable clipboard content only", text);

    const QString target = d.targets[choice % d.targets.size()];
    const QString before = fuzz::SavedXml(d.doc);
    const int nodes = d.tree.Count();
    Quiet quiet;
    const bool character = content.kind == ClipboardContentKind::Character;
    // The paste that does not fit the content must do nothing at all.
    const PasteResult other = character ? PasteObject(d.ops, text, target, quiet) : PasteCharacter(d.ops, text);
    Require(other.outcome == PasteOutcome::NotApplicable, "the other kind of paste ignores the content", text);
    const PasteResult result = character ? PasteCharacter(d.ops, text) : PasteObject(d.ops, text, target, quiet);
    fuzz::RequireConsistent(d, "the document is consistent after a paste");
    if (result.outcome != PasteOutcome::Pasted) {
        Require(d.tree.Count() == nodes && fuzz::SavedXml(d.doc) == before, "a refused paste changes nothing",
                content.xml);
        return;
    }
    Require(readable, "only readable content pastes", text);
    fuzz::RequireReopensToSameXml(d);
    if (!fuzz::Checks().cutThenPasteRestores) return;
    if (character) RequireCutCharacterPastesBack(d, result.characterId);
    else if (!result.pastedKey.isEmpty()) RequireCutThenPasteRestores(d, result.pastedKey, target);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetConversationID(fuzz::kFuzzRunId);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const QString rest = fuzz::TextOf(data + 1, size - 1);
    PasteDocument d;
    const uint8_t choice = data[0] >> 2;
    switch (data[0] & 3) {
    case 0: Paste(d, choice, rest); break;  // clipboard text as it stands
    case 1: Paste(d, choice, kObjectClipboardMarker + EscapeText(encryptBase64(rest))); break;
    case 2: Paste(d, choice, kCharacterClipboardMarker + EscapeText(encryptBase64(rest))); break;
    default: TypeThenCutAndPaste(d, choice, rest); break;
    }
    return 0;
}
