/*
 * Keeps a conversation document and its keyed tree view in step: each add, move, rename and remove
 * edits the document's linked objects (comments, responses, tips and their shortcuts) together
 * with the tree nodes whose keys are built from a type letter and an identifier. Adds first check
 * that the parent can take the new child, then add the tree node, then set the parent's links, and
 * clear the parent's conclusion flag through AttachBelow. Renames and refreshes rewrite shortcut
 * node texts as the shortcut prefix plus the target's current name. Removals go through the nested
 * Removal class, which walks a branch with explicit stacks and moves any object that a shortcut
 * outside the branch still refers to into that shortcut's place, returning those moves as rescued
 * branches. Character operations edit the Agents list and notify the optional views.
 */
#include "core/editing/ConversationTree.h"

#include "core/editing/TreeIcons.h"
#include "core/model/IdMap.h"
#include "core/model/Keys.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

namespace talvero {

namespace {
// A plain comment node shows the conclusion icon only while the comment ends the conversation.
const QString& NoduleIcon(bool endpoint) { return endpoint ? TreeIcon::NoduleConclusion : TreeIcon::Nodule; }

// The flags are tested in order, so a target that is both an endpoint and an interrupt gets the
// conclusion shortcut icon, not the interrupt one.
const QString& NoduleShortIcon(bool endpoint, bool interrupt) {
    if (endpoint) return TreeIcon::NoduleConclusionShortCut;
    if (interrupt) return TreeIcon::NoduleInterruptShortCut;
    return TreeIcon::NoduleShortCut;
}
}  // namespace

namespace {
// Refusals of attachments that would break the document's links; the callers
// only ask for valid ones, so these never fire in normal use.
void RequireFreeForContinuation(const Nodule& c) {
    // A comment holds one kind of follower. Any childType other than None blocks a continuation,
    // whether it is a comment, a comment shortcut or responses.
    if (c.childType != TypeLetter::None)
        Fail(ErrorNumber::InvalidArgument, QStringLiteral("The Character Comment %1 is already followed.").arg(c.objectID));
}
// Responses may be added to a comment that already has responses or response shortcuts; only a
// direct comment continuation blocks them.
void RequireFreeForResponses(const Nodule& c) {
    if (c.childType == TypeLetter::Nodule)
        Fail(ErrorNumber::InvalidArgument, QStringLiteral("The Character Comment %1 is followed directly.").arg(c.objectID));
}
// A toNodeID of 0 means the response does not lead anywhere yet.
void RequireLeadsNowhere(const Alternative& r) {
    if (r.toNodeID != 0)
        Fail(ErrorNumber::InvalidArgument, QStringLiteral("The Learner Response %1 already leads on.").arg(r.objectID));
}
// One slot holds either a tip or a tip shortcut, so any nonzero asideID blocks both kinds.
void RequireNoTip(const Nodule& c) {
    if (c.asideID != 0)
        Fail(ErrorNumber::InvalidArgument, QStringLiteral("The Character Comment %1 already has a tip.").arg(c.objectID));
}
}  // namespace

// m_views may be null; every use below checks it before calling.
ConversationTree::ConversationTree(ConversationDocument& document, KeyedTree& tree, DocumentViews* views)
    : m_doc(document), m_tree(tree), m_views(views) {}

// Comment node keys are built the same way everywhere below, so this key matches the node added by
// AddNodeNodule for the same identifier.
QString ConversationTree::NoduleKey(int id) { return BuildConversationKey(TypeLetter::Nodule, id); }

// The conversation node has an empty parent key and identifier 0; every other node hangs below it,
// so it has to be built before anything else is added.
QString ConversationTree::BuildConversation() {
    const QString key = BuildConversationKey(TypeLetter::Conversation, 0);
    m_tree.Add(QString(), key, kConversationNodeText, TreeIcon::Conversation);
    return key;
}

// Touches only the tree, not the document; the key is returned unchanged so that callers can chain
// it.
QString ConversationTree::AddTreeNode(const QString& parentKey, const QString& key, const QString& text,
                                      const QString& image) {
    m_tree.Add(parentKey, key, text, image);
    return key;
}

// A requested identifier of 0 asks for a fresh one; any other value goes to the document's
// ClaimObjectID, which decides the identifier actually used.
int ConversationTree::AllocateId(int requestedId) {
    return requestedId == 0 ? m_doc.NextObjectID() : m_doc.ClaimObjectID(requestedId);
}

// Three cases: the placeholder name yields the placeholder text, which the shortcut fix-up
// replaces later; an empty name yields the prefix plus the target's name, e.g. prefix +
// "Greeting"; any other name is shown exactly as given.
QString ConversationTree::ShortcutText(const QString& name, const QString& targetName) const {
    if (name == kPlaceholderName) return kPlaceholderText;
    if (name.isEmpty()) return kShortcutTextPrefix + targetName;
    return name;
}

// Only a comment marked as a conclusion changes: it loses the flag and the conclusion icon, and
// its Comment Shortcuts are redrawn because their icon depends on that flag. Otherwise it returns
// at once, which lets every attach path call it unconditionally.
void ConversationTree::AttachBelow(Nodule& parent) {
    if (!parent.conclusion) return;
    parent.conclusion = false;
    m_tree.SetImage(NoduleKey(parent.objectID), TreeIcon::Nodule);
    UpdateNoduleShortIcons(parent);
}

// The icon is computed once from the target's flags and then applied to each Comment Shortcut that
// targets it.
void ConversationTree::UpdateNoduleShortIcons(const Nodule& target) {
    const QString& icon = NoduleShortIcon(target.conclusion, target.interrupt);
    for (int id : m_doc.noduleShorts.IdsTargeting(target.objectID))
        m_tree.SetImage(BuildConversationKey(TypeLetter::NoduleShort, id), icon);
}

// parentKey may name the conversation node, a comment or a response. sourceKey contributes only
// the type letter of the new key; its identifier is ignored.
QString ConversationTree::AddNodeNodule(const QString& parentKey, const QString& sourceKey, int requestedId,
                                        const QString& name, bool endpoint) {
    const int id = AllocateId(requestedId);
    // An empty name takes the document's next generated comment name, and the same text goes to
    // both the node and the comment.
    const QString text = name.isEmpty() ? m_doc.NextNoduleName() : name;
    const QChar parentLetter = GetObjectTypeFromKey(parentKey);
    Nodule* parentComment = nullptr;
    Alternative* parentResponse = nullptr;
    int parentId = 0;
    // parentId is set only when the parent is a comment or a response; under the conversation node
    // it stays 0 and is stored as the comment's parentID.
    if (parentLetter == TypeLetter::Nodule) parentComment = &m_doc.nodules.Item(parentId = GetIDFromKey(parentKey));
    else if (parentLetter == TypeLetter::Alternative) parentResponse = &m_doc.alternatives.Item(parentId = GetIDFromKey(parentKey));
    else if (parentLetter != TypeLetter::Conversation)
        Fail(ErrorNumber::InvalidArgument, QStringLiteral("A Character Comment cannot go below ") + parentKey);
    // Both checks run before the tree or the document is touched.
    if (parentComment) RequireFreeForContinuation(*parentComment);
    if (parentResponse) RequireLeadsNowhere(*parentResponse);

    // The new key combines the type letter of sourceKey with the freshly allocated identifier.
    const QString key = BuildConversationKey(GetObjectTypeFromKey(sourceKey), id);
    m_tree.Add(parentKey, key, text, NoduleIcon(endpoint));

    // A comment placed under the conversation node becomes the document's root; this step does not
    // touch any previous root's links.
    if (parentLetter == TypeLetter::Conversation) {
        m_doc.RootNodeID = id;
    } else if (parentComment) {
        // childType, toNodeID and toNodeType together describe a continuation. AttachBelow then
        // clears the parent's endpoint flag, because the parent now leads somewhere.
        parentComment->childType = TypeLetter::Nodule;
        parentComment->toNodeID = id;
        parentComment->toNodeType = TypeLetter::Nodule;
        AttachBelow(*parentComment);
    } else {
        parentResponse->toNodeID = id;
        parentResponse->toNodeType = TypeLetter::Nodule;
    }
    // The document object is created after the tree node, with parentId 0 when it hangs under the
    // conversation node.
    Nodule& c = m_doc.nodules.Add(id, parentId, text);
    c.conclusion = endpoint;
    // parentType records where the comment hangs; DetachNodule, HolderOf and the ancestor walks
    // read it later.
    c.parentType = parentLetter;
    return key;
}

// A Comment Shortcut goes below a comment or a response, never below the conversation node, and
// points at a comment given directly or through another Comment Shortcut.
QString ConversationTree::AddNodeNoduleShort(const QString& parentKey, const QString& targetKey, int requestedId,
                                             const QString& name, bool endpoint, bool interrupt) {
    const int id = AllocateId(requestedId);
    const QChar targetLetter = GetObjectTypeFromKey(targetKey);
    int targetId = GetIDFromKey(targetKey);
    // A target that is itself a Comment Shortcut is replaced by the comment it points at, so the
    // new shortcut refers to that comment directly.
    if (targetLetter == TypeLetter::NoduleShort) targetId = m_doc.noduleShorts.Item(targetId).noduleID;
    else if (targetLetter != TypeLetter::Nodule)
        Fail(ErrorNumber::InvalidArgument, QStringLiteral("Not a Character Comment: ") + targetKey);
    // With an empty name, the target's name builds the text, e.g. the prefix plus the target
    // comment's name. Otherwise the given name is used and the target's name is not read.
    const QString text = (name.isEmpty()) ? ShortcutText(name, m_doc.nodules.Item(targetId).txtName)
                                          : ShortcutText(name, QString());

    const QChar parentLetter = GetObjectTypeFromKey(parentKey);
    const int parentId = GetIDFromKey(parentKey);
    Nodule* parentComment = nullptr;
    Alternative* parentResponse = nullptr;
    // Unlike a comment, a shortcut has no conversation-node case, so that letter reaches Fail
    // here.
    if (parentLetter == TypeLetter::Nodule) parentComment = &m_doc.nodules.Item(parentId);
    else if (parentLetter == TypeLetter::Alternative) parentResponse = &m_doc.alternatives.Item(parentId);
    else Fail(ErrorNumber::InvalidArgument, QStringLiteral("A Comment Shortcut cannot go below ") + parentKey);
    if (parentComment) RequireFreeForContinuation(*parentComment);
    if (parentResponse) RequireLeadsNowhere(*parentResponse);

    const QString key = BuildConversationKey(TypeLetter::NoduleShort, id);
    // The icon comes from the endpoint and interrupt flags passed in, not from the target's own
    // flags.
    m_tree.Add(parentKey, key, text, NoduleShortIcon(endpoint, interrupt));
    m_doc.noduleShorts.AddAndCreate(id, parentId, parentLetter, targetId);
    // toNodeType NoduleShort is what tells a continuation through a shortcut apart from a real
    // comment; childType stays Nodule in both cases.
    if (parentComment) {
        parentComment->childType = TypeLetter::Nodule;
        parentComment->toNodeID = id;
        parentComment->toNodeType = TypeLetter::NoduleShort;
        AttachBelow(*parentComment);
    } else {
        parentResponse->toNodeID = id;
        parentResponse->toNodeType = TypeLetter::NoduleShort;
    }
    return key;
}

// A response can only go below a comment; the unnamed second parameter is not used.
QString ConversationTree::AddNodeAlternative(const QString& parentKey, const QString&, int requestedId,
                                             const QString& name) {
    const int id = AllocateId(requestedId);
    const QString text = name.isEmpty() ? m_doc.NextAlternativeName() : name;
    const int parentId = GetIDFromKey(parentKey);
    Nodule& parent = m_doc.nodules.Item(parentId);
    // Fails only when the comment has a direct continuation; existing responses do not block
    // another one.
    RequireFreeForResponses(parent);
    const QString key = BuildConversationKey(TypeLetter::Alternative, id);
    m_tree.Add(parentKey, key, text, TreeIcon::Alternative);
    Alternative& r = m_doc.alternatives.AddAndCreate(id, parentId, text);
    // The parent's response list receives the document's ItemPtr for the new response.
    // MoveNodeAlternative later moves this same pointer between comments.
    parent.alternatives.Add(m_doc.alternatives.ItemPtr(r.objectID));
    // Adding a response to a conclusion comment makes it lead on, so AttachBelow clears its
    // endpoint flag.
    parent.childType = TypeLetter::Alternative;
    AttachBelow(parent);
    return key;
}

QString ConversationTree::AddNodeAlternativeShort(const QString& parentKey, const QString& targetKey,
                                                  int requestedId, const QString& name) {
    // A Response Shortcut keeps its requested identifier unless another Response
    // Shortcut holds it; objects of the other kinds are not consulted, so that a
    // document reads back with the same identifiers whatever its element order.
    const int id = requestedId != 0 && !m_doc.alternativeShorts.Contains(requestedId) ? requestedId
                                                                                     : m_doc.NextObjectID();
    // A target that is a Response Shortcut is replaced by the response it points at; any other key
    // letter is taken to name a response directly.
    int targetId = GetIDFromKey(targetKey);
    if (GetObjectTypeFromKey(targetKey) == TypeLetter::AlternativeShort)
        targetId = m_doc.alternativeShorts.Item(targetId).alternativeID;
    // As with Comment Shortcuts, the target's name is read only when no name is given.
    const QString text = name.isEmpty() ? ShortcutText(name, m_doc.alternatives.Item(targetId).txtName)
                                        : ShortcutText(name, QString());
    const int parentId = GetIDFromKey(parentKey);
    // The parent is looked up as a comment by the identifier in parentKey; the key's letter is not
    // checked here.
    Nodule& parent = m_doc.nodules.Item(parentId);
    RequireFreeForResponses(parent);
    const QString key = BuildConversationKey(TypeLetter::AlternativeShort, id);
    m_tree.Add(parentKey, key, text, TreeIcon::AlternativeShortCut);
    // The shortcut is recorded both in the document's list and in the parent's alternativeShorts,
    // and RemoveAlternativeShort clears both.
    AlternativeShort& s = m_doc.alternativeShorts.AddAndCreate(id, parentId, targetId);
    parent.alternativeShorts.Add(m_doc.alternativeShorts.ItemPtr(s.objectID));
    // Response Shortcuts count as responses for childType, so one comment can hold real responses
    // and shortcuts side by side.
    parent.childType = TypeLetter::Alternative;
    AttachBelow(parent);
    return key;
}

// A tip goes below a comment into its single tip slot; the unnamed second parameter is not used.
QString ConversationTree::AddNodeAside(const QString& parentKey, const QString&, int requestedId,
                                       const QString& name) {
    const int id = AllocateId(requestedId);
    const QString text = name.isEmpty() ? m_doc.NextAsideName() : name;
    const int parentId = GetIDFromKey(parentKey);
    Nodule& parent = m_doc.nodules.Item(parentId);
    RequireNoTip(parent);
    const QString key = BuildConversationKey(TypeLetter::Aside, id);
    m_tree.Add(parentKey, key, text, TreeIcon::Aside);
    m_doc.Asides.Add(id, parentId, text);
    // asideType says whether asideID names a tip or a tip shortcut, so the two fields are always
    // set together.
    parent.asideID = id;
    parent.asideType = TypeLetter::Aside;
    return key;
}

QString ConversationTree::AddNodeAsideShort(const QString& parentKey, const QString& targetKey, int requestedId,
                                            const QString& name) {
    const int id = AllocateId(requestedId);
    int targetId = GetIDFromKey(targetKey);
    // A target that is a Tip Shortcut is replaced by the tip it points at.
    if (GetObjectTypeFromKey(targetKey) == TypeLetter::AsideShort) targetId = m_doc.AsideShorts.Item(targetId).asideID;
    const QString text = name.isEmpty() ? ShortcutText(name, m_doc.Asides.Item(targetId).txtName)
                                        : ShortcutText(name, QString());
    const int parentId = GetIDFromKey(parentKey);
    Nodule& parent = m_doc.nodules.Item(parentId);
    RequireNoTip(parent);
    const QString key = BuildConversationKey(TypeLetter::AsideShort, id);
    m_tree.Add(parentKey, key, text, TreeIcon::AsideShortCut);
    m_doc.AsideShorts.AddAndCreate(id, parentId, targetId);
    // The Tip Shortcut fills the same slot a tip would, marked by asideType AsideShort.
    parent.asideID = id;
    parent.asideType = TypeLetter::AsideShort;
    return key;
}

namespace {
// Shared rename body: the object's own node takes the new name and each shortcut targeting it
// takes the prefix plus that name. The Contains checks skip keys that have no node in the tree.
template <class Shortcuts>
void RenameNodes(KeyedTree& tree, QChar letter, int id, QChar shortcutLetter, const Shortcuts& shortcuts,
                 const QString& name) {
    const QString key = BuildConversationKey(letter, id);
    if (tree.Contains(key)) tree.SetText(key, name);
    for (int shortcut : shortcuts.IdsTargeting(id)) {
        const QString shortcutKey = BuildConversationKey(shortcutLetter, shortcut);
        if (tree.Contains(shortcutKey)) tree.SetText(shortcutKey, kShortcutTextPrefix + name);
    }
}
}  // namespace

// The document's name changes before the tree texts that are derived from it.
void ConversationTree::RenameNodule(Nodule& comment, const QString& name) {
    comment.txtName = name;
    RenameNodes(m_tree, TypeLetter::Nodule, comment.objectID, TypeLetter::NoduleShort, m_doc.noduleShorts, name);
}

void ConversationTree::RenameAlternative(Alternative& response, const QString& name) {
    response.txtName = name;
    RenameNodes(m_tree, TypeLetter::Alternative, response.objectID, TypeLetter::AlternativeShort,
                m_doc.alternativeShorts, name);
}

void ConversationTree::RenameAside(aside& tip, const QString& name) {
    tip.txtName = name;
    RenameNodes(m_tree, TypeLetter::Aside, tip.objectID, TypeLetter::AsideShort, m_doc.AsideShorts, name);
}

// Unlike the other refreshes, this one may change the document, because ShowShortcutEndpoint can
// mark the target as a conclusion.
void ConversationTree::RefreshNoduleShortNode(NoduleShort& s) {
    Nodule& target = m_doc.nodules.Item(s.noduleID);
    const QString key = BuildConversationKey(TypeLetter::NoduleShort, s.objectID);
    m_tree.SetText(key, kShortcutTextPrefix + target.txtName);
    ShowShortcutEndpoint(key, target);
}

// A target with no continuation and no responses is an endpoint. In that case the shortcut gets
// the conclusion icon, and the target's flag and icon are set if they are not set already.
// Otherwise nothing changes, and the shortcut keeps the icon it was created with.
void ConversationTree::ShowShortcutEndpoint(const QString& shortcutKey, Nodule& target) {
    if (target.toNodeID != 0 || target.HasResponses()) return;
    m_tree.SetImage(shortcutKey, TreeIcon::NoduleConclusionShortCut);
    if (!target.conclusion) {
        target.conclusion = true;
        m_tree.SetImage(NoduleKey(target.objectID), TreeIcon::NoduleConclusion);
    }
}

// Only the text is refreshed; Response Shortcut icons do not depend on their target.
void ConversationTree::RefreshAlternativeShortNode(const AlternativeShort& s) {
    m_tree.SetText(BuildConversationKey(TypeLetter::AlternativeShort, s.objectID),
                   kShortcutTextPrefix + m_doc.alternatives.Item(s.alternativeID).txtName);
}

void ConversationTree::RefreshAsideShortNode(const asideShort& s) {
    m_tree.SetText(BuildConversationKey(TypeLetter::AsideShort, s.objectID),
                   kShortcutTextPrefix + m_doc.Asides.Item(s.asideID).txtName);
}

// A pass over every shortcut in the document, replacing placeholder texts with the prefix plus
// each target's current name.
void ConversationTree::RefreshShortcutNodes() {
    for (NoduleShort& s : m_doc.noduleShorts) RefreshNoduleShortNode(s);
    for (const AlternativeShort& s : m_doc.alternativeShorts) RefreshAlternativeShortNode(s);
    for (const asideShort& s : m_doc.AsideShorts) RefreshAsideShortNode(s);
}

// Refreshes only the listed keys. A key of any other letter is skipped without error.
void ConversationTree::RefreshShortcutNodes(const std::vector<QString>& shortcutKeys) {
    for (const QString& key : shortcutKeys) {
        const QChar letter = GetObjectTypeFromKey(key);
        const int id = GetIDFromKey(key);
        if (letter == TypeLetter::NoduleShort) RefreshNoduleShortNode(m_doc.noduleShorts.Item(id));
        else if (letter == TypeLetter::AlternativeShort) RefreshAlternativeShortNode(m_doc.alternativeShorts.Item(id));
        else if (letter == TypeLetter::AsideShort) RefreshAsideShortNode(m_doc.AsideShorts.Item(id));
    }
}

// Clears only the link from c's parent down to c; c's own parentID and parentType are left for the
// caller. A root comment reaches Fail.
void ConversationTree::DetachNodule(Nodule& c) {
    if (c.parentType == TypeLetter::Nodule) {
        Nodule& p = m_doc.nodules.Item(c.parentID);
        p.childType = TypeLetter::None;
        p.toNodeID = 0;
        p.toNodeType = TypeLetter::None;
    } else if (c.parentType == TypeLetter::Alternative) {
        Alternative& r = m_doc.alternatives.Item(c.parentID);
        r.toNodeID = 0;
        r.toNodeType = TypeLetter::None;
    } else {
        Fail(ErrorNumber::InvalidArgument, QStringLiteral("The root Character Comment cannot move."));
    }
}

// The new place must be free of any continuation, and this method does not check it. Removal frees
// the place by removing the shortcut that held it before calling here.
QString ConversationTree::MoveNodeNodule(const QString& newParentKey, const QString& commentKey) {
    Nodule& c = m_doc.nodules.Item(GetIDFromKey(commentKey));
    const QChar letter = GetObjectTypeFromKey(newParentKey);
    const int parentId = GetIDFromKey(newParentKey);
    // Both checks run before the tree or the document is changed.
    if (c.parentType == TypeLetter::Conversation)
        Fail(ErrorNumber::InvalidArgument, QStringLiteral("The root Character Comment cannot move."));
    if (letter != TypeLetter::Nodule && letter != TypeLetter::Alternative)
        Fail(ErrorNumber::InvalidArgument, QStringLiteral("A Character Comment cannot go below ") + newParentKey);
    // The tree node moves first and carries its subtree along. DetachNodule must run before
    // parentID and parentType are overwritten below, because it reads them to find the old parent.
    m_tree.SetParent(commentKey, newParentKey);
    DetachNodule(c);
    if (letter == TypeLetter::Nodule) {
        Nodule& p = m_doc.nodules.Item(parentId);
        p.childType = TypeLetter::Nodule;
        p.toNodeID = c.objectID;
        p.toNodeType = TypeLetter::Nodule;
        // The new parent comment may have been a conclusion; it now leads on.
        AttachBelow(p);
    } else {
        Alternative& r = m_doc.alternatives.Item(parentId);
        r.toNodeID = c.objectID;
        r.toNodeType = TypeLetter::Nodule;
    }
    // These fields are updated last, after DetachNodule has used their old values.
    c.parentID = parentId;
    c.parentType = letter;
    return commentKey;
}

// Moves a response to another comment. The new comment's continuation is not checked here.
QString ConversationTree::MoveNodeAlternative(const QString& newParentKey, const QString& responseKey) {
    const int id = GetIDFromKey(responseKey);
    Alternative& r = m_doc.alternatives.Item(id);
    Nodule& target = m_doc.nodules.Item(GetIDFromKey(newParentKey));
    m_tree.SetParent(responseKey, newParentKey);
    Nodule& old = m_doc.nodules.Item(r.parentID);
    // The pointer is taken before Remove so that the same response object can be added to the new
    // comment's list.
    auto shared = old.alternatives.ItemPtr(id);
    old.alternatives.Remove(id);
    // The old comment keeps childType Alternative only while HasResponses still reports a response
    // or a response shortcut.
    if (!old.HasResponses()) old.childType = TypeLetter::None;
    target.alternatives.Add(shared);
    target.childType = TypeLetter::Alternative;
    r.parentID = target.objectID;
    // The receiving comment may have been a conclusion; it now has responses.
    AttachBelow(target);
    return responseKey;
}

// Moves a tip into another comment's slot, overwriting whatever that slot held, and clears the old
// comment's slot.
QString ConversationTree::MoveNodeAside(const QString& newParentKey, const QString& tipKey) {
    aside& t = m_doc.Asides.Item(GetIDFromKey(tipKey));
    Nodule& target = m_doc.nodules.Item(GetIDFromKey(newParentKey));
    m_tree.SetParent(tipKey, newParentKey);
    Nodule& old = m_doc.nodules.Item(t.noduleID);
    old.asideID = 0;
    old.asideType = TypeLetter::None;
    target.asideID = t.objectID;
    target.asideType = TypeLetter::Aside;
    t.noduleID = target.objectID;
    return tipKey;
}

// Climbs from c up through parent comments, and through responses to the comments that hold them,
// until it finds a (by address or identifier), the root, or a missing link. Example: c hangs under
// response r, which belongs to a; c.parentType is Alternative, so the walk goes to r, then to a,
// and returns true.
bool ConversationTree::IsNoduleAncestor(const Nodule& a, const Nodule& c) const {
    const Nodule* at = &c;
    while (true) {
        if (at == &a || at->objectID == a.objectID) return true;
        // The root has nothing above it, so a was not found on the way up.
        if (at->parentType == TypeLetter::Conversation || at->objectID == m_doc.RootNodeID) return false;
        int above = at->parentID;
        if (at->parentType != TypeLetter::Nodule) {
            const Alternative* r = m_doc.alternatives.Find(at->parentID);
            if (!r) return false;
            above = r->parentID;
        }
        at = m_doc.nodules.Find(above);
        if (!at) return false;
    }
}

// Finds the nearest response above c: it climbs through comment continuations until a comment
// hangs under a response, and returns nullptr at the root or on a missing link.
Alternative* ConversationTree::ParentAlternativeOf(const Nodule& c) const {
    const Nodule* at = &c;
    while (true) {
        if (at->parentType == TypeLetter::Conversation || at->objectID == m_doc.RootNodeID) return nullptr;
        if (at->parentType != TypeLetter::Nodule) return m_doc.alternatives.Find(at->parentID);
        at = m_doc.nodules.Find(at->parentID);
        if (!at) return nullptr;
    }
}

// True when r is a itself or any response further up; each step goes from a response to its
// comment and then to that comment's nearest response above.
bool ConversationTree::IsAlternativeAncestor(const Alternative& r, const Alternative* a) const {
    while (a) {
        if (a == &r || a->objectID == r.objectID) return true;
        const Nodule* c = m_doc.nodules.Find(a->parentID);
        if (!c || c->objectID == m_doc.RootNodeID || c->parentType == TypeLetter::Conversation) return false;
        a = ParentAlternativeOf(*c);
    }
    return false;
}

// The comment whose place a Comment Shortcut takes: either its parent comment, or the comment that
// holds the response it hangs under.
Nodule& ConversationTree::HolderOf(const NoduleShort& s) const {
    if (s.parentType == TypeLetter::Nodule) return m_doc.nodules.Item(s.parentID);
    return m_doc.nodules.Item(m_doc.alternatives.Item(s.parentID).parentID);
}

// Every tree removal also blanks the editor when views exist, because the object being shown may
// just have gone.
void ConversationTree::RemoveTreeNode(const QString& key) {
    m_tree.Remove(key);
    if (m_views) m_views->ShowBlankEditor();
}

// Runs one removal without recursion, so that very long chains of comments cannot
// exhaust the stack. Pending steps sit on an explicit stack and read the document
// only when they run. The comments and responses of the removal are marked once
// at the start; a rescue unmarks the branch it moves out, so asking whether a
// shortcut stands inside takes constant time however deep the branch is.
class ConversationTree::Removal {
public:
    // One Removal serves one remove call; it reaches the document both directly and through the
    // operations object for moves and tree removals.
    explicit Removal(ConversationTree& ops) : m_ops(ops), m_doc(ops.m_doc) {}

    // The branches kept so far, in the order they moved.
    std::vector<RescuedBranch> TakeRescued() { return std::move(m_rescued); }

    // For a comment or a response, the branch is first listed in walking order and marked, the
    // flag vectors are sized to match, and the rescues run. Shortcuts, tips and tip shortcuts go
    // straight to the step loop.
    void Run(QChar letter, int id) {
        if (letter == TypeLetter::Nodule || letter == TypeLetter::Alternative) {
            Walk(letter, id, [this](QChar l, int i) { m_order.push_back({l, i}); });
            Mark();
            m_out.assign(m_order.size(), false);
            m_queued.assign(m_order.size(), false);
            // If the object asked for was itself moved into a shortcut's place, nothing is
            // deleted.
            if (RescueFirst()) return;
        }
        // Steps are popped last-in first-out. A Start step pushes its Finish before its children,
        // so an object finishes only after everything below it has finished.
        m_steps.push_back({Step::Start, letter, id});
        while (!m_steps.empty()) {
            const Step step = m_steps.back();
            m_steps.pop_back();
            if (step.kind == Step::Start) StartStep(step.letter, step.id);
            else if (step.kind == Step::Finish) FinishStep(step.letter, step.id);
            else RemoveResponseShortcutsOf(step.id);
        }
        // Nodes deferred to a parent that a rescue later moved out of the removal still need to
        // go.
        RemoveLeftNodes();
    }

private:
    // ResponseShortcuts carries the comment's identifier in id and removes that comment's Response
    // Shortcuts.
    struct Step {
        enum Kind { Start, Finish, ResponseShortcuts } kind;
        QChar letter;
        int id;
    };
    struct Member {
        QChar letter;
        int id;
    };

    // Visits a comment or response and everything below it: a comment, then its
    // continuation or its responses from the last to the first, each followed by
    // what it leads to.
    template <class Visit>
    void Walk(QChar letter, int id, Visit visit) const {
        // An explicit stack replaces recursion; the last member pushed is visited next.
        std::vector<Member> pending{{letter, id}};
        while (!pending.empty()) {
            const Member m = pending.back();
            pending.pop_back();
            visit(m.letter, m.id);
            if (m.letter == TypeLetter::Nodule) {
                const Nodule& c = m_doc.nodules.Item(m.id);
                // Responses are pushed in list order and therefore popped last to first.
                for (const Alternative& r : c.alternatives) pending.push_back({TypeLetter::Alternative, r.objectID});
                // Only a real comment continuation is followed. Shortcuts are not walked into,
                // because their targets lie elsewhere in the tree.
                if (c.childType == TypeLetter::Nodule && c.toNodeType == TypeLetter::Nodule && c.toNodeID)
                    pending.push_back({TypeLetter::Nodule, c.toNodeID});
            } else {
                const Alternative& r = m_doc.alternatives.Item(m.id);
                if (r.toNodeType == TypeLetter::Nodule && r.toNodeID) pending.push_back({TypeLetter::Nodule, r.toNodeID});
            }
        }
    }

    // Comments and responses are marked in separate maps keyed by identifier.
    IdMap<std::uint32_t>& Marks(QChar letter) { return letter == TypeLetter::Nodule ? m_comments : m_responses; }

    // Notes the position of each comment and response of the removal.
    void Mark() {
        // Counting the comments first lets both maps reserve exactly the size they will need.
        size_t comments = 0;
        for (const Member& m : m_order) comments += m.letter == TypeLetter::Nodule;
        m_comments.reserve(comments);
        m_responses.reserve(m_order.size() - comments);
        for (size_t at = 0; at < m_order.size(); ++at) {
            // Insert reports whether the identifier was new, so an identifier seen twice keeps its
            // first position.
            const auto [position, added] = Marks(m_order[at].letter).Insert(m_order[at].id);
            if (added) *position = std::uint32_t(at);
        }
    }

    // The position of a comment or response of the removal that is still inside
    // it, or -1.
    long Position(QChar letter, int id) {
        // An identifier missing from the map is not part of the removal, and one marked out has
        // been rescued since; both cases give -1.
        const std::uint32_t* at = Marks(letter).Find(id);
        if (!at || m_out[*at]) return -1;
        return long(*at);
    }

    // Whether a comment lies inside what is being removed.
    bool Inside(const Nodule& h) { return Position(TypeLetter::Nodule, h.objectID) >= 0; }

    // Moves every comment and response of the removal that a shortcut outside it
    // refers to into that shortcut's place, before anything is deleted, so each
    // keeps everything below it. The first such object in walking order goes
    // first; a rescued branch may carry shortcuts out with it, which makes
    // objects already passed rescuable in turn, so those are looked at again
    // before the walk goes on. True when the object to be removed was itself
    // moved, which ends the removal.
    bool RescueFirst() {
        // next is the forward cursor, and m_again holds earlier positions to look at again. An
        // earlier position is taken first whenever it is smaller than next, which keeps the
        // first-in-walking-order rule. Example: with next at 4, a rescue at position 3 queues
        // position 1, so position 1 is tried before position 4.
        size_t next = 0;
        while (true) {
            size_t at;
            if (!m_again.empty() && (next >= m_order.size() || m_again.top() < next)) {
                at = m_again.top();
                m_again.pop();
                // Unflagging lets a later rescue queue this position once more.
                m_queued[at] = false;
            } else if (next < m_order.size()) {
                at = next++;
            } else {
                return false;
            }
            // This position already left the removal as part of an earlier rescued branch.
            if (m_out[at]) continue;
            const Member m = m_order[at];
            if (Rescue(m.letter, m.id)) {
                // Position 0 is the object the removal was asked for; once it has moved, there is
                // nothing left to delete.
                if (at == 0) return true;
            }
        }
    }

    // Moves the object into the place of the first shortcut outside the removal
    // that refers to it; true when there was one.
    bool Rescue(QChar letter, int id) {
        if (letter == TypeLetter::Nodule) {
            const Nodule& c = m_doc.nodules.Item(id);
            // The root comment is never moved, since it has no parent place it could leave.
            if (c.parentType == TypeLetter::Conversation) return false;
            for (int sid : m_doc.noduleShorts.IdsTargeting(id)) {
                const NoduleShort& s = m_doc.noduleShorts.Item(sid);
                // A shortcut standing inside the removal would go along with it, so it cannot
                // receive the comment.
                if (Inside(m_ops.HolderOf(s))) continue;
                // The shortcut's own parent is the place. Removing the shortcut first frees that
                // place, so that the move can attach the comment there.
                const QString place = BuildConversationKey(s.parentType, s.parentID);
                RemoveNoduleShort(sid);
                Moved(m_ops.MoveNodeNodule(place, NoduleKey(id)), place);
                MovedOut(letter, id);
                return true;
            }
            return false;
        }
        for (int sid : m_doc.alternativeShorts.IdsTargeting(id)) {
            // A Response Shortcut's holder is its parent comment.
            const Nodule& h = m_doc.nodules.Item(m_doc.alternativeShorts.Item(sid).parentID);
            if (Inside(h)) continue;
            const QString place = NoduleKey(h.objectID);
            RemoveAlternativeShort(sid);
            Moved(m_ops.MoveNodeAlternative(place, BuildConversationKey(TypeLetter::Alternative, id)), place);
            MovedOut(letter, id);
            return true;
        }
        return false;
    }

    // Moves are recorded in the order they happen, which is the order TakeRescued returns.
    void Moved(const QString& key, const QString& parentKey) { m_rescued.push_back({key, parentKey}); }

    // A node below a comment or response that this removal takes away later
    // stays in the tree until then and goes with it, so the tree loses a branch
    // in one go instead of node by node.
    void RemoveNode(const QString& key, QChar parentLetter, int parentId) {
        // A parent counts as going later only while it still exists and still sits inside the
        // removal.
        const bool parentGoesLater =
            (parentLetter == TypeLetter::Nodule && m_doc.nodules.Contains(parentId)) ||
            (parentLetter == TypeLetter::Alternative && m_doc.alternatives.Contains(parentId));
        // Example: when removing comment 5 with its response 7, FinishAlternative(7) runs first
        // and finds 5 still inside, so the key of 7 waits in m_leftInTree and leaves together with
        // the node of 5.
        if (parentGoesLater && Position(parentLetter, parentId) >= 0) {
            m_leftInTree.push_back(key);
            return;
        }
        m_ops.RemoveTreeNode(key);
    }

    // Nodes left for their parent whose parent was kept after all (a rescue
    // moved it out) go now; the highest first, taking those below along.
    void RemoveLeftNodes() {
        // Children finish before their parents, so parents appear later in the list; walking it in
        // reverse removes the highest node first. Its subtree goes with it, and the Contains check
        // then skips the keys below it.
        for (auto it = m_leftInTree.rbegin(); it != m_leftInTree.rend(); ++it)
            if (m_ops.m_tree.Contains(*it)) m_ops.RemoveTreeNode(*it);
        // Cleared so that a second call finds nothing left to remove.
        m_leftInTree.clear();
    }

    // A branch has left the removal: unmark it, and look again at the objects
    // already passed that its shortcuts refer to.
    void MovedOut(QChar letter, int id) {
        // Removals of shortcuts and tips never fill m_order, so there is nothing to unmark.
        if (m_order.empty()) return;
        std::vector<Member> targets;
        // Every comment and response of the moved branch that is still marked is flagged out.
        Walk(letter, id, [&](QChar l, int i) {
            const long at = Position(l, i);
            if (at >= 0) m_out[size_t(at)] = true;
            // The shortcuts that stand right below the moved comments and
            // responses: their holders are now outside.
            auto commentShortcut = [&](QChar type, int shortcut) {
                // Only a nonzero link to a Comment Shortcut counts; the comment it targets becomes
                // a rescue candidate, because that shortcut now stands outside the removal.
                if (type == TypeLetter::NoduleShort && shortcut)
                    targets.push_back({TypeLetter::Nodule, m_doc.noduleShorts.Item(shortcut).noduleID});
            };
            if (l == TypeLetter::Alternative) {
                const Alternative& r = m_doc.alternatives.Item(i);
                commentShortcut(r.toNodeType, r.toNodeID);
                return;
            }
            const Nodule& h = m_doc.nodules.Item(i);
            if (h.childType == TypeLetter::Nodule) commentShortcut(h.toNodeType, h.toNodeID);
            // Each Response Shortcut held by a moved comment makes its target response a candidate
            // in the same way.
            for (const AlternativeShort& s : h.alternativeShorts) targets.push_back({TypeLetter::Alternative, s.alternativeID});
        });
        for (const Member& t : targets) {
            // Candidates outside the removal, or already moved out, give -1. Queued positions are
            // skipped, so each position sits in m_again at most once.
            const long at = Position(t.letter, t.id);
            if (at < 0 || m_queued[size_t(at)]) continue;
            m_queued[size_t(at)] = true;
            m_again.push(size_t(at));
        }
    }

    // Shortcuts, tips and tip shortcuts are removed at once; only comments and responses get a
    // Finish step.
    void StartStep(QChar letter, int id) {
        if (letter == TypeLetter::Nodule) StartNodule(id);
        else if (letter == TypeLetter::Alternative) StartAlternative(id);
        else if (letter == TypeLetter::NoduleShort) RemoveNoduleShort(id);
        else if (letter == TypeLetter::AlternativeShort) RemoveAlternativeShort(id);
        else if (letter == TypeLetter::Aside) RemoveAside(id);
        else if (letter == TypeLetter::AsideShort) RemoveAsideShort(id);
    }

    void FinishStep(QChar letter, int id) {
        if (letter == TypeLetter::Nodule) FinishNodule(id);
        else FinishAlternative(id);
    }

    // A comment that is already gone is skipped.
    void StartNodule(int id) {
        Nodule* c = m_doc.nodules.Find(id);
        if (!c) return;
        // The same rescue as in RescueFirst runs again here, because a shortcut may have left the
        // removal with a branch moved since the start.
        for (int sid : m_doc.noduleShorts.IdsTargeting(id)) {
            const NoduleShort& s = m_doc.noduleShorts.Item(sid);
            if (Inside(m_ops.HolderOf(s))) continue;
            const QString place = BuildConversationKey(s.parentType, s.parentID);
            RemoveNoduleShort(sid);
            Moved(m_ops.MoveNodeNodule(place, NoduleKey(id)), place);
            MovedOut(TypeLetter::Nodule, id);
            return;
        }
        // Pushed before the children, so that it runs after all of them.
        m_steps.push_back({Step::Finish, TypeLetter::Nodule, id});
        if (c->childType == TypeLetter::Alternative) {
            // Pushed before the responses: the responses pop first, then their comment's Response
            // Shortcuts go, and the comment's Finish comes last.
            m_steps.push_back({Step::ResponseShortcuts, TypeLetter::Nodule, id});
            // The first response comes off the stack first.
            const size_t first = m_steps.size();
            for (const Alternative& r : c->alternatives) m_steps.push_back({Step::Start, TypeLetter::Alternative, r.objectID});
            // The responses were pushed in list order, leaving the last one on top; reversing only
            // that range puts the first on top. Example: A, B, C is pushed with C on top, and
            // after the reverse A runs first.
            std::reverse(m_steps.begin() + long(first), m_steps.end());
        } else if (c->childType == TypeLetter::Nodule && c->toNodeID != 0) {
            // The continuation may be a comment or a Comment Shortcut; StartStep dispatches on its
            // letter.
            m_steps.push_back({Step::Start, c->toNodeType, c->toNodeID});
        }
    }

    void FinishNodule(int id) {
        Nodule& c = m_doc.nodules.Item(id);
        // A shortcut that was inside when the comment's removal began may have
        // left with a branch rescued since: the comment then goes there instead.
        for (int sid : m_doc.noduleShorts.IdsTargeting(id)) {
            const NoduleShort& s = m_doc.noduleShorts.Item(sid);
            // The root comment is never moved, even if an outside shortcut targets it.
            if (Inside(m_ops.HolderOf(s)) || c.parentType == TypeLetter::Conversation) continue;
            const QString place = BuildConversationKey(s.parentType, s.parentID);
            RemoveNoduleShort(sid);
            Moved(m_ops.MoveNodeNodule(place, NoduleKey(id)), place);
            MovedOut(TypeLetter::Nodule, id);
            return;
        }
        // The rest stand inside what is being removed and go with it now.
        for (int sid : m_doc.noduleShorts.IdsTargeting(id)) RemoveNoduleShort(sid);
        // RemoveAside may still move the tip to the holder of an outside Tip Shortcut instead of
        // deleting it.
        if (c.asideType == TypeLetter::Aside) RemoveAside(c.asideID);
        else if (c.asideType == TypeLetter::AsideShort) RemoveAsideShort(c.asideID);
        // The node goes, or is deferred, while parentType and parentID still name the comment's
        // parent.
        RemoveNode(NoduleKey(id), c.parentType, c.parentID);
        // DetachNodule fails on a root comment, so a root is only taken out of the list.
        if (c.parentType == TypeLetter::Nodule || c.parentType == TypeLetter::Alternative) m_ops.DetachNodule(c);
        m_doc.nodules.Remove(id);
    }

    // Mirrors StartNodule: the response is rescued if an outside Response Shortcut targets it, and
    // otherwise it finishes after whatever it leads to.
    void StartAlternative(int id) {
        Alternative* r = m_doc.alternatives.Find(id);
        if (!r) return;
        for (int sid : m_doc.alternativeShorts.IdsTargeting(id)) {
            const AlternativeShort& s = m_doc.alternativeShorts.Item(sid);
            const Nodule& h = m_doc.nodules.Item(s.parentID);
            if (Inside(h)) continue;
            const QString place = NoduleKey(h.objectID);
            RemoveAlternativeShort(sid);
            Moved(m_ops.MoveNodeAlternative(place, BuildConversationKey(TypeLetter::Alternative, id)), place);
            MovedOut(TypeLetter::Alternative, id);
            return;
        }
        m_steps.push_back({Step::Finish, TypeLetter::Alternative, id});
        // Only comment and Comment Shortcut continuations are pushed.
        if (r->toNodeID != 0 && (r->toNodeType == TypeLetter::Nodule || r->toNodeType == TypeLetter::NoduleShort))
            m_steps.push_back({Step::Start, r->toNodeType, r->toNodeID});
    }

    void FinishAlternative(int id) {
        // Mirrors FinishNodule: a rescue possible since the start wins, and otherwise the response
        // is removed.
        Alternative& r = m_doc.alternatives.Item(id);
        for (int sid : m_doc.alternativeShorts.IdsTargeting(id)) {
            const AlternativeShort& s = m_doc.alternativeShorts.Item(sid);
            const Nodule& h = m_doc.nodules.Item(s.parentID);
            if (Inside(h)) continue;
            const QString place = NoduleKey(h.objectID);
            RemoveAlternativeShort(sid);
            Moved(m_ops.MoveNodeAlternative(place, BuildConversationKey(TypeLetter::Alternative, id)), place);
            MovedOut(TypeLetter::Alternative, id);
            return;
        }
        // Only inside shortcuts are left at this point.
        for (int sid : m_doc.alternativeShorts.IdsTargeting(id)) RemoveAlternativeShort(sid);
        RemoveNode(BuildConversationKey(TypeLetter::Alternative, id), TypeLetter::Nodule, r.parentID);
        Nodule& c = m_doc.nodules.Item(r.parentID);
        c.alternatives.Remove(id);
        // The comment keeps childType Alternative while it still has responses or shortcuts.
        if (!c.HasResponses()) c.childType = TypeLetter::None;
        m_doc.alternatives.Remove(id);
    }

    // Runs after the comment's responses have finished, and skips a comment that has already gone.
    void RemoveResponseShortcutsOf(int commentId) {
        Nodule* c = m_doc.nodules.Find(commentId);
        if (!c) return;
        for (int sid : c->alternativeShorts.Ids()) RemoveAlternativeShort(sid);
    }

    // Clears the link in the shortcut's holder, either a response's toNode fields or a comment's
    // continuation, before the shortcut itself is deleted.
    void RemoveNoduleShort(int id) {
        NoduleShort& s = m_doc.noduleShorts.Item(id);
        RemoveNode(BuildConversationKey(TypeLetter::NoduleShort, id), s.parentType, s.parentID);
        // A parentType other than Nodule means the shortcut hangs under a response.
        if (s.parentType != TypeLetter::Nodule) {
            Alternative& r = m_doc.alternatives.Item(s.parentID);
            r.toNodeID = 0;
            r.toNodeType = TypeLetter::None;
        } else {
            Nodule& p = m_doc.nodules.Item(s.parentID);
            p.toNodeID = 0;
            p.toNodeType = TypeLetter::None;
            p.childType = TypeLetter::None;
        }
        m_doc.noduleShorts.Remove(id);
    }

    void RemoveAlternativeShort(int id) {
        AlternativeShort& s = m_doc.alternativeShorts.Item(id);
        RemoveNode(BuildConversationKey(TypeLetter::AlternativeShort, id), TypeLetter::Nodule, s.parentID);
        Nodule& c = m_doc.nodules.Item(s.parentID);
        c.alternativeShorts.Remove(id);
        if (!c.HasResponses()) c.childType = TypeLetter::None;
        m_doc.alternativeShorts.Remove(id);
    }

    void RemoveAside(int id) {
        // Tip Shortcuts inside the removal go with it, while the first one outside takes the tip's
        // place.
        aside& t = m_doc.Asides.Item(id);
        // Tip Shortcuts inside the removal go with it; the first one outside it
        // takes the tip's place, so no Tip Shortcut is left without its tip.
        for (int sid : m_doc.AsideShorts.IdsTargeting(id)) {
            const asideShort& s = m_doc.AsideShorts.Item(sid);
            const int holder = s.parentID;
            // Computed before RemoveAsideShort deletes the shortcut whose parentID this relies on.
            const bool inside = Inside(m_doc.nodules.Item(holder));
            RemoveAsideShort(sid);
            // The outside holder's slot was emptied just above, so the tip can move into it; any
            // Tip Shortcuts not yet visited keep targeting the tip at its new place.
            if (inside) continue;
            Moved(m_ops.MoveNodeAside(NoduleKey(holder), BuildConversationKey(TypeLetter::Aside, id)), NoduleKey(holder));
            return;
        }
        // Reached only when no outside holder took the tip.
        RemoveNode(BuildConversationKey(TypeLetter::Aside, id), TypeLetter::Nodule, t.noduleID);
        Nodule& c = m_doc.nodules.Item(t.noduleID);
        c.asideID = 0;
        c.asideType = TypeLetter::None;
        m_doc.Asides.Remove(id);
    }

    // Empties the holder's tip slot and deletes the shortcut; the tip it targets is untouched.
    void RemoveAsideShort(int id) {
        asideShort& s = m_doc.AsideShorts.Item(id);
        RemoveNode(BuildConversationKey(TypeLetter::AsideShort, id), TypeLetter::Nodule, s.parentID);
        Nodule& c = m_doc.nodules.Item(s.parentID);
        c.asideID = 0;
        c.asideType = TypeLetter::None;
        m_doc.AsideShorts.Remove(id);
    }

    // The operations object supplies moves, detaches and tree removal.
    ConversationTree& m_ops;
    ConversationDocument& m_doc;
    // The pending steps; the last one pushed runs first.
    std::vector<Step> m_steps;
    // The comments and responses of the removal in walking order, with their
    // positions; m_out marks those that a rescue has moved out since.
    std::vector<Member> m_order;
    // Each map goes from an identifier to its position in m_order.
    IdMap<std::uint32_t> m_comments, m_responses;
    // Indexed by position in m_order; true once a rescue has moved that object out.
    std::vector<bool> m_out;
    // Positions already passed that must be looked at again, smallest first.
    std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> m_again;
    // Indexed by position; true while that position waits in m_again.
    std::vector<bool> m_queued;
    std::vector<RescuedBranch> m_rescued;
    // Keys of nodes deferred to the removal of their parent's node.
    std::vector<QString> m_leftInTree;
};

namespace {
// Each remover accepts only keys of its own kind.
int IdOfKind(const QString& key, QChar letter) {
    if (GetObjectTypeFromKey(key) != letter)
        Fail(ErrorNumber::InvalidArgument, QStringLiteral("The node %1 is not of the expected kind.").arg(key));
    return GetIDFromKey(key);
}
}  // namespace


// Each remover checks the key's kind, holds a bulk change on the tree for the whole removal, runs
// one Removal and returns the branches it rescued, in the order they moved.
#define TALVERO_REMOVE(Name, Letter)                          \
    std::vector<RescuedBranch> ConversationTree::Name(const QString& key) { \
        const int id = IdOfKind(key, Letter);                    \
        KeyedTreeBulkChange bulk(m_tree);                        \
        Removal removal(*this);                                  \
        removal.Run(Letter, id);                                 \
        return removal.TakeRescued();                            \
    }
TALVERO_REMOVE(RemoveNodeNodule, TypeLetter::Nodule)
TALVERO_REMOVE(RemoveNodeAlternative, TypeLetter::Alternative)
TALVERO_REMOVE(RemoveNodeNoduleShort, TypeLetter::NoduleShort)
TALVERO_REMOVE(RemoveNodeAlternativeShort, TypeLetter::AlternativeShort)
TALVERO_REMOVE(RemoveNodeAside, TypeLetter::Aside)
TALVERO_REMOVE(RemoveNodeAsideShort, TypeLetter::AsideShort)
#undef TALVERO_REMOVE

Agent& ConversationTree::AddNewAgentToList(const QString& name, int requestedId, int characterID) {
    // The name is chosen before the identifier; identifiers for characters are allocated the same
    // way as for tree objects.
    const QString text = name.isEmpty() ? m_doc.NextCharacterName() : name;
    const int id = AllocateId(requestedId);
    Agent& a = m_doc.Agents.Add(id, text, characterID);
    // The views hear of the character only after it is in the list.
    if (m_views) m_views->CharacterAdded(a);
    return a;
}

// The editor is blanked first; then every comment and tip naming this character is set to agentID
// 0, meaning none, before the character is removed and the views are told.
void ConversationTree::RemoveAgent(int id) {
    if (m_views) m_views->ShowBlankEditor();
    for (Nodule& c : m_doc.nodules)
        if (c.agentID == id) c.agentID = 0;
    for (aside& t : m_doc.Asides)
        if (t.agentID == id) t.agentID = 0;
    m_doc.Agents.Remove(id);
    if (m_views) m_views->CharacterRemoved(id);
}

void ConversationTree::RenameAgent(Agent& character, const QString& name) {
    // The new name is stored before the views are told, so they read it from the character.
    character.txtName = name;
    if (m_views) m_views->CharacterRenamed(character);
}

void ConversationTree::ClearConversation() {
    // Everything goes, so no object needs rescuing: empty the tree and the lists
    // in one step each. This cannot fail, even on a half-read document.
    if (m_views) m_views->ShowBlankEditor();
    // The tree is cleared first, then the document, and then the views are told that the
    // characters are gone.
    m_tree.Clear();
    m_doc.Clear();
    if (m_views) m_views->CharactersCleared();
}

}  // namespace talvero
