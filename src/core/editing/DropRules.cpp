/*
 * Decides whether a dragged palette entry or conversation node may be dropped on a conversation
 * node, and carries the drop out through the ConversationTree operations. Keys are split by Parse
 * and resolved to document objects by Lookup. Plan combines both to pick a drag icon, the verdict,
 * which stays NoDrop unless a rule allows the drop. DropVerdict and PerformDrop both go through
 * Plan, so the icon shown while dragging and the action on release follow the same rules.
 * PerformDrop builds its status text from the plan and from names it reads before the document is
 * changed.
 */
#include "core/editing/DropRules.h"

#include "core/editing/NameFromText.h"
#include "core/model/Keys.h"

namespace talvero {

namespace {

const QString kYouMayDrop = QStringLiteral("You may Drop ");
const QString kYouCannotDrop = QStringLiteral("You can NOT Drop ");
const QString kOn = QStringLiteral(" on ");
const QString kUnder = QStringLiteral(" under ");
const QString kFrom = QStringLiteral(" from ");
const QString kBlank = QStringLiteral(" ");
const QString kYouCreatedA = QStringLiteral("You created a ");
const QString kYouMoved = QStringLiteral("You moved ");

const QString kCharacterComment = QStringLiteral("Character Comment");
const QString kCommentShortcut = QStringLiteral("Character Comment Shortcut");
const QString kLearnerResponse = QStringLiteral("Learner Response");
const QString kResponseShortcut = QStringLiteral("Learner Response Shortcut");
const QString kCoachingTip = QStringLiteral("Coaching Tip");
const QString kTipShortcut = QStringLiteral("Coaching Tip Shortcut");
const QString kConversation = QStringLiteral("Conversation");

const QString kNewCharacterComment = QStringLiteral("New Character Comment");
const QString kNewLearnerResponse = QStringLiteral("New Learner Response");
const QString kNewCoachingTip = QStringLiteral("New Coaching Tip");

// First character of every key: palette keys start with P, conversation keys with C.
constexpr QChar kPaletteTree{u'P'};
constexpr QChar kConversationTree{u'C'};

// A key taken apart: which tree, which type, which identifier.
struct KeyParts {
    // False unless the key matched one of the two shapes Parse accepts; the other fields mean
    // nothing then.
    bool valid = false;
    QChar tree;
    QChar letter;
    int id = 0;
};

// A palette key is exactly two characters, P plus a type letter. A conversation key is C, a type
// letter, then a number from position 2 on, and needs at least 10 characters: "CN00000042" gives
// letter N and id 42. Anything else, or a number that fails to parse, stays invalid.
KeyParts Parse(const QString& key) {
    KeyParts parts;
    if (key.size() == 2 && key.at(0) == kPaletteTree) {
        parts.valid = true;
        parts.tree = kPaletteTree;
        parts.letter = key.at(1);
    } else if (key.size() >= 10 && key.at(0) == kConversationTree) {
        bool ok = false;
        parts.id = QStringView(key).mid(2).toInt(&ok);
        parts.valid = ok;
        parts.tree = kConversationTree;
        parts.letter = key.at(1);
    }
    return parts;
}

// Only these five types may start a drag; the root and tip shortcuts may not.
bool IsDraggableLetter(QChar letter) {
    return letter == TypeLetter::Nodule || letter == TypeLetter::NoduleShort || letter == TypeLetter::Alternative ||
           letter == TypeLetter::AlternativeShort || letter == TypeLetter::Aside;
}

// The objects a conversation key names; each pointer is null unless it applies.
struct Named {
    // For a shortcut key this is true only when both the shortcut and the object it refers to are
    // found. For the root key it is true with every pointer null.
    bool exists = false;
    const Nodule* comment = nullptr;                 // N, or the comment an O refers to
    const NoduleShort* commentShortcut = nullptr;    // O
    const Alternative* response = nullptr;           // L, or the response a T refers to
    const AlternativeShort* responseShortcut = nullptr;  // T
    const aside* tip = nullptr;                      // S, or the tip an I refers to
    const asideShort* tipShortcut = nullptr;         // I
};

// Returns an empty Named for invalid keys, palette keys, or keys the tree does not hold, so a
// stale key never reaches the document lookups.
Named Lookup(const ConversationTree& ops, const KeyParts& k, const QString& key) {
    Named n;
    if (!k.valid || k.tree != kConversationTree || !ops.Tree().Contains(key)) return n;
    const ConversationDocument& doc = ops.Document();
    switch (k.letter.unicode()) {
    case u'C': n.exists = true; break;
    case u'N': n.comment = doc.nodules.Find(k.id); n.exists = n.comment; break;
    case u'O':
        n.commentShortcut = doc.noduleShorts.Find(k.id);
        if (n.commentShortcut) n.comment = doc.nodules.Find(n.commentShortcut->noduleID);
        n.exists = n.comment;
        break;
    case u'L': n.response = doc.alternatives.Find(k.id); n.exists = n.response; break;
    case u'T':
        n.responseShortcut = doc.alternativeShorts.Find(k.id);
        if (n.responseShortcut) n.response = doc.alternatives.Find(n.responseShortcut->alternativeID);
        n.exists = n.response;
        break;
    case u'S': n.tip = doc.Asides.Find(k.id); n.exists = n.tip; break;
    case u'I':
        n.tipShortcut = doc.AsideShorts.Find(k.id);
        if (n.tipShortcut) n.tip = doc.Asides.Find(n.tipShortcut->asideID);
        n.exists = n.tip;
        break;
    default: break;
    }
    return n;
}

// The name of the object a conversation key stands for (the referred object's for
// a shortcut); the conversation's name for the root.
QString NameOf(const ConversationTree& ops, QChar letter, const Named& n) {
    if (letter == TypeLetter::Conversation) return ops.Document().ConversationName;
    if (n.comment) return n.comment->txtName;
    if (n.response) return n.response->txtName;
    if (n.tip) return n.tip->txtName;
    return QString();
}

// The icon for a comment shortcut depends on whether the comment it refers to is a conclusion.
const QString& ShortcutVerdict(const Nodule& referred) {
    return referred.conclusion ? DragIcon::NoduleConclusionShortCut : DragIcon::NoduleShortCut;
}

const QString& CommentVerdict(const Nodule& dragged) {
    return dragged.conclusion ? DragIcon::NoduleConclusion : DragIcon::Nodule;
}

// The comment that a comment or response target stands in: the comment itself,
// or the comment a response answers.
const Nodule* HolderOfTarget(const ConversationTree& ops, const Named& target) {
    // A null result means the target is the root or a response whose parent comment is not found.
    // WithinSubtree then reports false.
    if (target.comment) return target.comment;
    if (target.response) return ops.Document().nodules.Find(target.response->parentID);
    return nullptr;
}

// Whether a drop of the comment on the target would land within its own subtree.
bool WithinSubtree(const ConversationTree& ops, const Nodule& dragged, const Named& target) {
    const Nodule* holder = HolderOfTarget(ops, target);
    return holder && ops.IsNoduleAncestor(dragged, *holder);
}

// Whether the target comment lies below the dragged response.
bool BelowResponse(const ConversationTree& ops, const Alternative& dragged, const Nodule& target) {
    // ParentAlternativeOf may give null, which goes straight to IsAlternativeAncestor.
    return ops.IsAlternativeAncestor(dragged, ops.ParentAlternativeOf(target));
}

struct DropPlan {
    // Every early return in Plan leaves this default, so a failed check always means no drop.
    QString verdict = DragIcon::NoDrop;
    KeyParts drag, target;
    Named dragged, onto;
};

DropPlan Plan(const ConversationTree& ops, const QString& dragKey, const QString& targetKey) {
    DropPlan p;
    p.drag = Parse(dragKey);
    p.target = Parse(targetKey);
    // The target must be a known conversation node. It may only be the root, a comment, or a
    // response; shortcut and tip nodes never take a drop.
    if (!p.drag.valid || !p.target.valid || p.target.tree != kConversationTree) return p;
    if (!IsDraggableLetter(p.drag.letter)) return p;
    p.onto = Lookup(ops, p.target, targetKey);
    if (!p.onto.exists) return p;
    const KeyedTree& tree = ops.Tree();
    const QChar targetLetter = p.target.letter;
    const bool onRoot = targetLetter == TypeLetter::Conversation;
    const bool onComment = targetLetter == TypeLetter::Nodule;
    const bool onResponse = targetLetter == TypeLetter::Alternative;
    if (!onRoot && !onComment && !onResponse) return p;
    // A bare target has no child nodes at all in the tree, whatever their type.
    const bool targetBare = tree.ChildCount(targetKey) == 0;
    // Null for a root or response target. Every branch that dereferences it first checks
    // onComment, and for a comment target Lookup only sets exists when the comment was found.
    const Nodule* t = p.onto.comment;

    // From the palette, a new comment may go under any bare target, including the root. A new
    // response may go only on a comment whose children are not comments. A new tip may go only on
    // a comment that has no tip yet.
    if (p.drag.tree == kPaletteTree) {
        switch (p.drag.letter.unicode()) {
        case u'N':
            if (targetBare) p.verdict = DragIcon::Nodule;
            break;
        case u'L':
            if (onComment && t->childType != TypeLetter::Nodule) p.verdict = DragIcon::Alternative;
            break;
        case u'S':
            if (onComment && t->asideID == 0) p.verdict = DragIcon::Aside;
            break;
        default: break;
        }
        return p;
    }

    p.dragged = Lookup(ops, p.drag, dragKey);
    if (!p.dragged.exists) return p;
    switch (p.drag.letter.unicode()) {
    case u'N': {
        const Nodule& c = *p.dragged.comment;
        // A moved comment may go under a bare response. It may also go under a comment that is not
        // itself, has no responses below it, and has no toNodeID set.
        if (onResponse && targetBare) p.verdict = CommentVerdict(c);
        else if (onComment && t->objectID != c.objectID && t->childType != TypeLetter::Alternative &&
                 t->toNodeID == 0)
            p.verdict = CommentVerdict(c);
        break;
    }
    case u'O':
        // A comment shortcut may move only to a bare response or a bare comment, never onto the
        // root.
        if ((onResponse || onComment) && targetBare) p.verdict = ShortcutVerdict(*p.dragged.comment);
        break;
    case u'L': {
        const Alternative& r = *p.dragged.response;
        // A response may not be dropped on its own parent comment, nor on a comment that holds
        // comments. If the target lies below the dragged response, the shortcut icon is shown,
        // since a move there is not offered.
        if (onComment && t->objectID != r.parentID && t->childType != TypeLetter::Nodule)
            p.verdict = BelowResponse(ops, r, *t) ? DragIcon::AlternativeShortCut : DragIcon::Alternative;
        break;
    }
    case u'T':
        // Response shortcuts go only onto comments that hold responses or nothing.
        if (onComment && (t->childType == TypeLetter::Alternative || t->childType == TypeLetter::None))
            p.verdict = DragIcon::AlternativeShortCut;
        break;
    case u'S':
        if (onComment && t->asideID == 0) p.verdict = DragIcon::Aside;
        break;
    default: break;
    }
    return p;
}

// The target as named in the status text after a drop, with its short name.
QString ResultTargetDescription(const ConversationTree& ops, const DropPlan& p) {
    const QChar letter = p.target.letter;
    // The root keeps the full conversation name; other targets use the shortened name.
    if (letter == TypeLetter::Conversation) return kConversation + kBlank + ops.Document().ConversationName;
    return TypeName(letter) + kBlank + ShortName(NameOf(ops, letter, p.onto));
}

// Assembled as the created phrase, the shortcut type, " from ", the object type and the short
// name.
QString ShortcutCreatedText(const QString& shortcutType, const QString& objectType, const QString& name) {
    return kYouCreatedA + kBlank + shortcutType + kFrom + objectType + kBlank + ShortName(name);
}

QString MovedText(const QString& typeName, const QString& name) {
    return kYouMoved + kBlank + typeName + kBlank + ShortName(name);
}

// The author's answer to the move question; a missing callback counts as Cancel.
Answer AskOrCancel(const std::function<Answer()>& ask) { return ask ? ask() : Answer::Cancel; }

}  // namespace

QString TypeName(QChar typeLetter) {
    switch (typeLetter.unicode()) {
    case u'C': return kConversation;
    case u'N': return kCharacterComment;
    case u'O': return kCommentShortcut;
    case u'L': return kLearnerResponse;
    case u'T': return kResponseShortcut;
    case u'S': return kCoachingTip;
    case u'I': return kTipShortcut;
    default: return QString();
    }
}

QString ShortName(const QString& name) {
    // Names of at most kShortNameLength characters pass unchanged; longer ones are cut by
    // LeftWhole and get "..." appended.
    if (name.size() <= kShortNameLength) return name;
    return LeftWhole(name, kShortNameLength) + QStringLiteral("...");
}

// Checks only the key's shape and letter, not whether the object exists.
bool CanStartDrag(const QString& key) {
    const KeyParts k = Parse(key);
    return k.valid && IsDraggableLetter(k.letter);
}

QString CannotDragText() { return QStringLiteral("You can NOT Drag a ") + kConversation; }

QString DropVerdict(const ConversationTree& ops, const QString& dragKey, const QString& targetKey) {
    return Plan(ops, dragKey, targetKey).verdict;
}

QString DraggedDescription(const ConversationTree& ops, const QString& dragKey) {
    const KeyParts k = Parse(dragKey);
    // Palette N, L and S entries read as a new object; any other palette letter falls back to its
    // type name.
    if (k.valid && k.tree == kPaletteTree) {
        switch (k.letter.unicode()) {
        case u'N': return QStringLiteral("a ") + kNewCharacterComment;
        case u'L': return QStringLiteral("a ") + kNewLearnerResponse;
        case u'S': return QStringLiteral("a ") + kNewCoachingTip;
        default: return TypeName(k.letter);
        }
    }
    return TargetDescription(ops, dragKey);
}

QString TargetDescription(const ConversationTree& ops, const QString& targetKey) {
    const KeyParts k = Parse(targetKey);
    // An empty description comes back for palette keys, malformed keys, and letters TypeName does
    // not know.
    if (!k.valid || k.tree != kConversationTree) return QString();
    const QString type = TypeName(k.letter);
    if (type.isEmpty()) return QString();
    return type + kBlank + NameOf(ops, k.letter, Lookup(ops, k, targetKey));
}

QString DragOverText(const ConversationTree& ops, const QString& dragKey, const QString& targetKey, bool allowed) {
    // Any target on the palette shows the palette text, whatever allowed says.
    if (targetKey.startsWith(kPaletteTree)) return kPaletteDropText;
    return (allowed ? kYouMayDrop : kYouCannotDrop) + DraggedDescription(ops, dragKey) + kOn +
           TargetDescription(ops, targetKey);
}

QString MoveQuestionText(const QString& typeName) {
    return QStringLiteral("Do you want to move this ") + typeName +
           QStringLiteral(" to a new location? (Clicking 'no' will create a shortcut to it.)");
}

QString MoveQuestionTextFor(const QString& dragKey) { return MoveQuestionText(TypeName(GetObjectTypeFromKey(dragKey))); }

DropResult PerformDrop(ConversationTree& ops, const QString& dragKey, const QString& targetKey,
                       const std::function<Answer()>& ask) {
    // Returned as constructed when the plan refuses the drop, so the caller sees neither performed
    // nor cancelled.
    DropResult result;
    const DropPlan p = Plan(ops, dragKey, targetKey);
    if (!IsDropAllowed(p.verdict)) return result;

    // Everything the texts need is read before the document changes.
    const QString under = kUnder + ResultTargetDescription(ops, p);
    QString text;
    QString newKey;

    if (p.drag.tree == kPaletteTree) {
        switch (p.drag.letter.unicode()) {
        case u'N':
            newKey = ops.AddNodeNodule(targetKey, dragKey, 0, QString(), false);
            text = kYouCreatedA + kNewCharacterComment;
            break;
        case u'L':
            newKey = ops.AddNodeAlternative(targetKey, dragKey, 0, QString());
            text = kYouCreatedA + kBlank + kNewLearnerResponse;
            break;
        // Only N, L and S palette drops pass Plan, so this case handles a new coaching tip.
        default:
            newKey = ops.AddNodeAside(targetKey, dragKey, 0, QString());
            text = kYouCreatedA + kBlank + kNewCoachingTip;
            break;
        }
    } else {
        switch (p.drag.letter.unicode()) {
        case u'N': {
            const Nodule& c = *p.dragged.comment;
            // Name and flags are copied now because the move below may change the comment's node.
            // A new shortcut gets the comment's endpoint and interrupt flags.
            const QString name = c.txtName;
            const bool endpoint = c.conclusion;
            const bool interrupt = c.interrupt;
            // A drop inside the comment's own subtree skips the question and always makes a
            // shortcut.
            const Answer answer = WithinSubtree(ops, c, p.onto) ? Answer::No : AskOrCancel(ask);
            // On Cancel, newKey stays empty and the drop is reported as cancelled further down.
            if (answer == Answer::Cancel) break;
            if (answer == Answer::Yes) {
                newKey = ops.MoveNodeNodule(targetKey, dragKey);
                text = MovedText(kCharacterComment, name);
            } else {
                newKey = ops.AddNodeNoduleShort(targetKey, dragKey, 0, QString(), endpoint, interrupt);
                text = ShortcutCreatedText(kCommentShortcut, kCharacterComment, name);
            }
            break;
        }
        case u'O': {
            const QString name = p.dragged.comment->txtName;
            // A moved shortcut is re-created at the target with both flags false. The add runs
            // before the old shortcut is removed, while dragKey is still in the tree. Any branches
            // the removal rescues are not passed on.
            newKey = ops.AddNodeNoduleShort(targetKey, dragKey, 0, QString(), false, false);
            ops.RemoveNodeNoduleShort(dragKey);
            text = MovedText(kCommentShortcut, name);
            break;
        }
        case u'L': {
            const Alternative& r = *p.dragged.response;
            const QString name = r.txtName;
            // Plan allows a response only onto a comment, so p.onto.comment is set here. A target
            // below the response forces a shortcut without asking.
            const Answer answer = BelowResponse(ops, r, *p.onto.comment) ? Answer::No : AskOrCancel(ask);
            if (answer == Answer::Cancel) break;
            if (answer == Answer::Yes) {
                newKey = ops.MoveNodeAlternative(targetKey, dragKey);
                text = MovedText(kLearnerResponse, name);
            } else {
                newKey = ops.AddNodeAlternativeShort(targetKey, dragKey, 0, QString());
                text = ShortcutCreatedText(kResponseShortcut, kLearnerResponse, name);
            }
            break;
        }
        case u'T': {
            const QString name = p.dragged.response->txtName;
            newKey = ops.AddNodeAlternativeShort(targetKey, dragKey, 0, QString());
            ops.RemoveNodeAlternativeShort(dragKey);
            text = MovedText(kResponseShortcut, name);
            break;
        }
        // Only the tip letter reaches this case, since the other draggable letters are handled
        // above. Tips are always asked about, with no subtree check.
        default: {  // a Coaching Tip
            const QString name = p.dragged.tip->txtName;
            const Answer answer = AskOrCancel(ask);
            if (answer == Answer::Cancel) break;
            if (answer == Answer::Yes) {
                newKey = ops.MoveNodeAside(targetKey, dragKey);
                text = MovedText(kCoachingTip, name);
            } else {
                newKey = ops.AddNodeAsideShort(targetKey, dragKey, 0, QString());
                text = ShortcutCreatedText(kTipShortcut, kCoachingTip, name);
            }
            break;
        }
        }
    }

    // An empty key covers both a cancelled question and an operation that returned no key.
    if (newKey.isEmpty()) {
        result.cancelled = true;
        result.statusText = kDropCanceledText;
        return result;
    }
    result.performed = true;
    result.newKey = newKey;
    // The action text followed by the target phrase read before the change, e.g. the moved text
    // and then " under Character Comment" with the target's short name.
    result.statusText = text + under;
    return result;
}

}  // namespace talvero
