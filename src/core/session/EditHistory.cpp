/*
 * Records edits to a conversation document and its keyed tree as undoable steps, and replays them.
 * Each change reports here, either inside Begin/End or through an implicit step that EnsureOpen
 * opens; the open Step gathers tree entries, member additions and removals, and the objects it
 * touched. CloseStep compares each touched object's fields with a shadow copy of every object's
 * fields, taken before the step, and keeps only real differences before pushing the step within
 * count and byte limits. The shadow copy can be built in timed slices and is completed before a
 * step opens. Undo replays a step's entries backwards and Redo replays them forwards, both with
 * m_replaying set so the notifications they cause record nothing; each then refreshes the shadow
 * for the objects it moved.
 */
#include "core/session/EditHistory.h"

#include "core/model/Keys.h"

#include <algorithm>

namespace talvero {

namespace {
constexpr QChar kCharacter = EditHistory::kCharacterLetter;

// The kinds of objects the history copies, each by its letter, in the order of its copy.
constexpr int kKinds = 7;
// The shadow copy walks the kinds in this order, and KindIndex maps a letter to its position here
// to pick the slot in m_shadow.
constexpr QChar kKindLetters[kKinds] = {kCharacter,
                                        TypeLetter::Nodule,
                                        TypeLetter::Alternative,
                                        TypeLetter::NoduleShort,
                                        TypeLetter::AlternativeShort,
                                        TypeLetter::Aside,
                                        TypeLetter::AsideShort};

int KindIndex(QChar letter) {
    // Only the first six letters are searched, so any letter not among them returns 6, the
    // AsideShort slot; for example Nodule gives 1 and an unlisted letter gives 6.
    return int(std::find(kKindLetters, kKindLetters + kKinds - 1, letter) - kKindLetters);  // else AsideShort
}

// These overloads compare every recorded field, so CloseStep can tell whether a touched object
// really changed.
bool Same(const Agent& a, const Agent& b) {
    return a.objectID == b.objectID && a.txtName == b.txtName && a.characterID == b.characterID;
}
bool Same(const CommentFields& a, const CommentFields& b) {
    return a.txtName == b.txtName && a.txtText == b.txtText && a.objectID == b.objectID && a.agentID == b.agentID &&
           a.parentID == b.parentID && a.toNodeID == b.toNodeID && a.asideID == b.asideID &&
           a.parentType == b.parentType && a.toNodeType == b.toNodeType && a.childType == b.childType &&
           a.asideType == b.asideType && a.conclusion == b.conclusion && a.interrupt == b.interrupt &&
           a.members == b.members;
}
bool Same(const Alternative& a, const Alternative& b) {
    return a.txtName == b.txtName && a.txtText == b.txtText && a.objectID == b.objectID && a.toNodeID == b.toNodeID &&
           a.toNodeType == b.toNodeType && a.parentID == b.parentID;
}
bool Same(const NoduleShort& a, const NoduleShort& b) {
    return a.parentID == b.parentID && a.parentType == b.parentType && a.objectID == b.objectID &&
           a.noduleID == b.noduleID;
}
bool Same(const AlternativeShort& a, const AlternativeShort& b) {
    return a.alternativeID == b.alternativeID && a.objectID == b.objectID && a.parentID == b.parentID;
}
bool Same(const aside& a, const aside& b) {
    return a.noduleID == b.noduleID && a.objectID == b.objectID && a.txtName == b.txtName && a.txtText == b.txtText &&
           a.agentID == b.agentID;
}
bool Same(const asideShort& a, const asideShort& b) {
    return a.asideID == b.asideID && a.parentID == b.parentID && a.objectID == b.objectID;
}
bool Same(std::monostate, std::monostate) { return true; }

bool Same(const ObjectFields& a, const ObjectFields& b) {
    // Differing alternatives are unequal; equal indices make the std::get on b match the visited
    // type. A monostate (no shadow copy) never equals real fields, so a touched object without a
    // copy always counts as changed.
    if (a.index() != b.index()) return false;
    return std::visit([&b](const auto& x) { return Same(x, std::get<std::decay_t<decltype(x)>>(b)); }, a);
}

// CloseStep uses this to tell whether a step changed the document-level values.
bool Same(const DocumentValues& a, const DocumentValues& b) {
    return a.rootNodeId == b.rootNodeId && a.name == b.name && a.intro == b.intro && a.background == b.background &&
           a.characterIndex == b.characterIndex && a.noduleIndex == b.noduleIndex &&
           a.alternativeIndex == b.alternativeIndex && a.asideIndex == b.asideIndex &&
           a.objectiveIndex == b.objectiveIndex;
}

// The pointer must point to the type that matches the letter; any letter not listed is read as an
// asideShort.
int IdOf(QChar letter, const void* object) {
    switch (letter.unicode()) {
    case u'A': return static_cast<const Agent*>(object)->objectID;
    case u'N': return static_cast<const Nodule*>(object)->objectID;
    case u'L': return static_cast<const Alternative*>(object)->objectID;
    case u'O': return static_cast<const NoduleShort*>(object)->objectID;
    case u'T': return static_cast<const AlternativeShort*>(object)->objectID;
    case u'S': return static_cast<const aside*>(object)->objectID;
    default: return static_cast<const asideShort*>(object)->objectID;
    }
}

template <class Members, class Source>
void SetMembers(Members& members, const int* ids, std::size_t count, const Source& source) {
    // The list is left untouched when it already holds exactly these ids in this order. For
    // example, members 3,5 with ids {3,5} return at once, while ids {5,3} clear the list and
    // refill it as 5,3.
    if (std::size_t(members.Count()) == count) {
        const int* id = ids;
        bool same = true;
        for (const auto& member : members)
            if (member.objectID != *id++) {
                same = false;
                break;
            }
        if (same) return;
    }
    members.Clear();
    // Members are taken from the document's own collection by id, so the list shares the objects
    // the document holds.
    for (std::size_t i = 0; i < count; ++i) members.Add(source.ItemPtr(ids[i]));
}

// Keeps the replaying flag up however the replay ends.
class ReplayGuard {
public:
    // The flag is set on construction and cleared on destruction, including when replay leaves by
    // an exception.
    explicit ReplayGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~ReplayGuard() { m_flag = false; }
    ReplayGuard(const ReplayGuard&) = delete;
    ReplayGuard& operator=(const ReplayGuard&) = delete;

private:
    bool& m_flag;
};
}  // namespace

// Points all seven collections at the journal so that their additions and removals call
// MemberAdded and MemberRemoved; nullptr detaches them.
void EditHistory::SetJournals(MemberJournal* journal) {
    m_doc.Agents.SetJournal(journal);
    m_doc.nodules.SetJournal(journal);
    m_doc.alternatives.SetJournal(journal);
    m_doc.noduleShorts.SetJournal(journal);
    m_doc.alternativeShorts.SetJournal(journal);
    m_doc.Asides.SetJournal(journal);
    m_doc.AsideShorts.SetJournal(journal);
}

EditHistory::EditHistory(ConversationDocument& document, KeyedTree& tree) : m_doc(document), m_tree(tree) {
    // Attaching first and then forgetting the shadow leaves the copy marked pending, so it is
    // built before the first step.
    SetJournals(this);
    ForgetShadow();
}

// Detaching keeps the collections from calling back into a destroyed history.
EditHistory::~EditHistory() { SetJournals(nullptr); }

// ---- The document's objects ---------------------------------------------------------

std::shared_ptr<void> EditHistory::Lookup(QChar letter, int id) const {
    // Returns the shared pointer the collection holds for the id, or null when no object has that
    // id.
    return WithMembers(letter, std::shared_ptr<void>(), [id](const auto& members) -> std::shared_ptr<void> {
        const auto* held = members.FindPtr(id);
        return held ? *held : nullptr;
    });
}

QChar EditHistory::LetterOf(const MemberOrder& c) const {
    // The collection is identified by its address; any collection other than the first six yields
    // the AsideShort letter.
    if (&c == &m_doc.Agents) return kCharacter;
    if (&c == &m_doc.nodules) return TypeLetter::Nodule;
    if (&c == &m_doc.alternatives) return TypeLetter::Alternative;
    if (&c == &m_doc.noduleShorts) return TypeLetter::NoduleShort;
    if (&c == &m_doc.alternativeShorts) return TypeLetter::AlternativeShort;
    if (&c == &m_doc.Asides) return TypeLetter::Aside;
    return TypeLetter::AsideShort;
}

bool EditHistory::InDocument(QChar letter, const void* object) const {
    const int id = IdOf(letter, object);
    // This is true only when the collection holds this very object under its id. An object taken
    // out whose id now belongs to another object counts as absent.
    return WithMembers(letter, false, [id, object](const auto& members) { return members.Find(id) == object; });
}

ObjectFields EditHistory::FieldsOf(QChar letter, const void* object) const {
    ObjectFields fields;
    // Goes through CopyFields so that Nodule objects get their CommentFields form.
    CopyFields(letter, object, fields);
    return fields;
}

void EditHistory::CopyFields(QChar letter, const void* object, ObjectFields& into) const {
    // Plain kinds are copied whole; the default case treats the object as a Nodule and copies it
    // field by field, together with its two member lists.
    switch (letter.unicode()) {
    case u'A': into = *static_cast<const Agent*>(object); return;
    case u'L': into = *static_cast<const Alternative*>(object); return;
    case u'O': into = *static_cast<const NoduleShort*>(object); return;
    case u'T': into = *static_cast<const AlternativeShort*>(object); return;
    case u'S': into = *static_cast<const aside*>(object); return;
    case u'I': into = *static_cast<const asideShort*>(object); return;
    default: break;
    }
    const Nodule& c = *static_cast<const Nodule*>(object);
    CommentFields* f = std::get_if<CommentFields>(&into);
    // An existing CommentFields is reused and overwritten in place; only another alternative is
    // replaced.
    if (!f) f = &into.emplace<CommentFields>();
    f->txtName = c.txtName;
    f->txtText = c.txtText;
    f->objectID = c.objectID;
    f->agentID = c.agentID;
    f->parentID = c.parentID;
    f->toNodeID = c.toNodeID;
    f->asideID = c.asideID;
    f->parentType = c.parentType;
    f->toNodeType = c.toNodeType;
    f->childType = c.childType;
    f->asideType = c.asideType;
    f->conclusion = c.conclusion;
    f->interrupt = c.interrupt;
    // The members keep the ids of the Nodule's alternatives and shortcut lists, in their order,
    // for SetMembers to rebuild from.
    f->members.Fill(c.alternatives, c.alternativeShorts);
}

void EditHistory::Assign(QChar letter, void* object, const ObjectFields& fields) {
    // Writes recorded fields back into a live object. For the three shortcut kinds a change of
    // target is first passed to the collection's Retarget while the object still holds the old
    // target, and only then are the fields assigned.
    switch (letter.unicode()) {
    case u'A': *static_cast<Agent*>(object) = std::get<Agent>(fields); return;
    case u'L': *static_cast<Alternative*>(object) = std::get<Alternative>(fields); return;
    case u'S': *static_cast<aside*>(object) = std::get<aside>(fields); return;
    case u'O': {
        auto& s = *static_cast<NoduleShort*>(object);
        const auto& f = std::get<NoduleShort>(fields);
        if (s.noduleID != f.noduleID) m_doc.noduleShorts.Retarget(s, f.noduleID);
        s = f;
        return;
    }
    case u'T': {
        auto& s = *static_cast<AlternativeShort*>(object);
        const auto& f = std::get<AlternativeShort>(fields);
        if (s.alternativeID != f.alternativeID) {
            // The holder's list keeps an index by target as well.
            const int old = s.alternativeID;
            m_doc.alternativeShorts.Retarget(s, f.alternativeID);
            Nodule* holder = m_doc.nodules.Find(s.parentID);
            // The holder's list is retargeted only when it holds this same object under its id.
            if (holder && holder->alternativeShorts.Find(s.objectID) == &s) {
                s.alternativeID = old;
                holder->alternativeShorts.Retarget(s, f.alternativeID);
            }
        }
        s = f;
        return;
    }
    case u'I': {
        auto& s = *static_cast<asideShort*>(object);
        const auto& f = std::get<asideShort>(fields);
        if (s.asideID != f.asideID) m_doc.AsideShorts.Retarget(s, f.asideID);
        s = f;
        return;
    }
    default: break;
    }
    // A Nodule gets every field back except objectID, which stays as it is, and its lists are
    // rebuilt from the document's collections.
    Nodule& c = *static_cast<Nodule*>(object);
    const CommentFields& f = std::get<CommentFields>(fields);
    c.txtName = f.txtName;
    c.txtText = f.txtText;
    c.agentID = f.agentID;
    c.parentID = f.parentID;
    c.toNodeID = f.toNodeID;
    c.asideID = f.asideID;
    c.parentType = f.parentType;
    c.toNodeType = f.toNodeType;
    c.childType = f.childType;
    c.asideType = f.asideType;
    c.conclusion = f.conclusion;
    c.interrupt = f.interrupt;
    SetMembers(c.alternatives, f.members.Responses(), f.members.ResponseCount(), m_doc.alternatives);
    SetMembers(c.alternativeShorts, f.members.Shortcuts(), f.members.ShortcutCount(), m_doc.alternativeShorts);
}

// Each kind has its own map from id to the fields last copied.
FieldsById& EditHistory::Shadow(QChar letter) { return m_shadow[KindIndex(letter)]; }

void EditHistory::ForgetShadow() {
    // Empties every map and restarts the copy at the first kind; objects still waiting to be
    // copied after a step are dropped as well.
    for (auto& kind : m_shadow) kind = FieldsById();
    m_shadowPending = true;
    m_shadowKind = 0;
    m_shadowCopied = 0;
    m_addedPending.clear();
    m_addedCopied = 0;
}

// -1 sets no time limit, so the copy runs to completion.
void EditHistory::RebuildShadow() { CopyShadow(-1); }

bool EditHistory::PrepareShadow(int milliseconds) {
    // An open step took the copy when it opened.
    if (ShadowPrepared() || m_depth > 0) return true;
    // A negative budget becomes 0. With 0 the copy stops after every 256 objects, because elapsed
    // >= 0 always holds at the check.
    return CopyShadow(std::max(0, milliseconds));
}

bool EditHistory::CopyShadow(int milliseconds) {
    // m_shadowKind and m_shadowCopied keep the position between calls, so each call resumes where
    // the last one stopped.
    QElapsedTimer clock;
    clock.start();
    if (!m_shadowPending) return CopyAddedObjects(clock, milliseconds);
    // Nothing changes between two parts of the copy: every change opens a step,
    // which completes the copy first.
    auto copy = [&](QChar letter, const auto& members) {
        auto& shadow = Shadow(letter);
        // Reserves space only when a kind starts, not when a slice resumes it.
        if (m_shadowCopied == 0) shadow.Reserve(size_t(members.Count()));
        size_t seen = 0;
        for (const auto& object : members) {
            // Resuming by counting positions relies on the collection keeping its order between
            // slices.
            if (seen++ < m_shadowCopied) continue;
            CopyFields(letter, &object, shadow.Place(object.objectID));
            // The clock is read only at every 256th object. For example, if the budget has run out
            // when m_shadowCopied reaches 512, the call returns false and the next call skips
            // those 512 objects.
            if (++m_shadowCopied % 256 == 0 && milliseconds >= 0 && clock.elapsed() >= milliseconds) return false;
        }
        return true;
    };
    // Moving to the next kind resets the count of objects copied within a kind.
    for (; m_shadowKind < kKinds; ++m_shadowKind, m_shadowCopied = 0) {
        const QChar letter = kKindLetters[m_shadowKind];
        if (!WithMembers(letter, true, [&](const auto& members) { return copy(letter, members); })) return false;
    }
    // Once every kind is copied, only the objects left by the last step or redo remain to be
    // copied.
    m_shadowPending = false;
    return CopyAddedObjects(clock, milliseconds);
}

bool EditHistory::CopyAddedObjects(const QElapsedTimer& clock, int milliseconds) {
    // The objects are still in the document with the fields the step left them:
    // nothing changes before the copy is complete.
    while (m_addedCopied < m_addedPending.size()) {
        // Each entry is a letter and a raw pointer, and m_addedCopied marks how far the copy got,
        // so this loop is resumable in the same way.
        const auto [letter, raw] = m_addedPending[m_addedCopied];
        CopyFields(letter, raw, Shadow(letter).Place(IdOf(letter, raw)));
        if (++m_addedCopied % 256 == 0 && milliseconds >= 0 && clock.elapsed() >= milliseconds) return false;
    }
    // The queue empties only when every object in it has been copied.
    m_addedPending.clear();
    m_addedCopied = 0;
    return true;
}

DocumentValues EditHistory::Values() const {
    // Snapshots the document-level values that a step restores; SetValues writes the same fields
    // back.
    DocumentValues v;
    v.rootNodeId = m_doc.RootNodeID;
    v.name = m_doc.ConversationName;
    v.intro = m_doc.ConversationIntro;
    v.background = m_doc.ConversationBackground;
    v.characterIndex = m_doc.characterIndex;
    v.noduleIndex = m_doc.noduleIndex;
    v.alternativeIndex = m_doc.alternativeIndex;
    v.asideIndex = m_doc.asideIndex;
    v.objectiveIndex = m_doc.objectiveIndex;
    return v;
}

void EditHistory::SetValues(const DocumentValues& v) {
    m_doc.RootNodeID = v.rootNodeId;
    m_doc.ConversationName = v.name;
    m_doc.ConversationIntro = v.intro;
    m_doc.ConversationBackground = v.background;
    m_doc.characterIndex = v.characterIndex;
    m_doc.noduleIndex = v.noduleIndex;
    m_doc.alternativeIndex = v.alternativeIndex;
    m_doc.asideIndex = v.asideIndex;
    m_doc.objectiveIndex = v.objectiveIndex;
}

// ---- Recording ----------------------------------------------------------------------

void EditHistory::Begin(const QString& label, const QString& coalesceKey, std::int64_t nowMs) {
    // Nothing is recorded during replay. An explicit Begin inside an explicit step only deepens
    // it, while an implicit step is closed by Settle so that the explicit one starts fresh.
    if (m_replaying) return;
    if (m_depth > 0 && !m_implicit) {
        ++m_depth;
        return;
    }
    Settle();
    // Nothing has changed since the last reset or step: the copy taken now is the start.
    if (!ShadowPrepared()) RebuildShadow();
    m_touched.clear();
    m_addedObjects.clear();
    m_removedInStep = false;
    m_nodeRemovedInStep = false;
    EndBranch();
    m_changed = false;
    m_broken = false;
    m_implicit = false;
    m_depth = 1;
    // The new step merges into the top step only if the key matches, nothing was undone, the
    // document is still in that step's state, and no more than kTypingPauseMs has passed. For
    // example, with a top step at 1000 ms, a Begin at 1000 plus kTypingPauseMs merges, and any
    // later one does not.
    if (!coalesceKey.isEmpty() && m_redo.empty() && !m_undo.empty()) {
        Step& top = m_undo.back();
        if (top.coalesceKey == coalesceKey && top.stateAfter == m_state && nowMs >= top.lastTime &&
            nowMs - top.lastTime <= kTypingPauseMs) {
            // The reopened step's bytes are removed here and estimated again when it is pushed.
            m_bytes -= top.bytes;
            m_open = std::move(top);
            m_undo.pop_back();
            m_open.lastTime = nowMs;
            // The reopened step keeps its recorded field changes; CloseStep merges new values into
            // their after side and keeps the original before side.
            m_changed = true;
            return;
        }
    }
    m_open = Step();
    m_open.label = label;
    m_open.coalesceKey = coalesceKey;
    m_open.lastTime = nowMs;
    m_open.valuesBefore = Values();
    m_open.selectedBefore = m_tree.SelectedKey();
    m_open.stateBefore = m_state;
    // Every new step takes a fresh state number. m_state then tells which step the document
    // matches, and this is used for coalescing and for the document's changed state.
    m_open.stateAfter = ++m_lastState;
}

void EditHistory::End() {
    // End does nothing when no step is open or when the open step is implicit; an implicit step is
    // closed only through Settle. The outermost End closes the step.
    if (m_depth == 0 || m_implicit) return;
    if (--m_depth == 0) CloseStep();
}

void EditHistory::Settle() {
    // Closes only an implicit step, so that queries and a following Begin see it finished.
    if (m_depth > 0 && m_implicit) CloseStep();
}

void EditHistory::EnsureOpen(const QString& verb, const QString& key) {
    // Opens an implicit step when none is open, labelled with the verb and, if the key is in the
    // tree, that node's quoted text; for example "Rename" with node text Hello gives Rename
    // 'Hello'.
    if (m_depth > 0 || m_replaying) return;
    QString label = verb;
    if (!key.isEmpty() && m_tree.Contains(key)) label += QStringLiteral(" '") + m_tree.Text(key) + QLatin1Char('\'');
    Begin(label);
    // This is set after Begin, because Begin clears m_implicit.
    m_implicit = true;
}

void EditHistory::Changed() {
    if (m_replaying) return;
    EnsureOpen(QStringLiteral("Edit"), QString());
    // The state moves to the open step's state at once, so the change counts even if nothing is
    // recorded for it.
    m_changed = true;
    m_state = m_open.stateAfter;
}

void EditHistory::EndCoalescing() {
    // Clearing the key keeps the next Begin from merging into the top step.
    if (!m_undo.empty()) m_undo.back().coalesceKey.clear();
}

void EditHistory::TouchObject(QChar letter, const std::shared_ptr<void>& object) {
    // Each object is recorded once per step, and the shared pointer keeps it alive until CloseStep
    // even if it is taken out of the document; a null pointer is ignored.
    if (object) m_touched.try_emplace(object.get(), Touched{letter, object});
}

void EditHistory::Touch(QChar letter, int id) {
    if (m_replaying) return;
    EnsureOpen(QStringLiteral("Edit"), QString());
    if (Recording()) TouchObject(letter, Lookup(letter, id));
}

void EditHistory::TouchKey(const QString& key) {
    // An empty key or a Conversation key is skipped, since the document-level values are recorded
    // with Values.
    if (key.isEmpty()) return;
    const QChar letter = GetObjectTypeFromKey(key);
    if (letter == TypeLetter::Conversation) return;
    TouchObject(letter, Lookup(letter, GetIDFromKey(key)));
}

EditHistory::Entry* EditHistory::GrowingBranch(const QString& parentKey) {
    // Returns the entry being grown if parentKey lies on the current path, popping the path back
    // to it. For example, with path keys root, a, b, adding under a pops b and returns the entry;
    // a parent off the path empties the path and gives null.
    if (m_branch < 0) return nullptr;
    // Nodes mostly come in tree order: the parent is on the path down to the
    // node added last. One added elsewhere starts a branch of its own.
    Entry& entry = m_open.entries[size_t(m_branch)];
    while (!m_branchPath.empty() && entry.branch[m_branchPath.back()].key != parentKey) m_branchPath.pop_back();
    return m_branchPath.empty() ? nullptr : &entry;
}

void EditHistory::EndBranch() {
    m_branch = -1;
    m_branchPath.clear();
}

// A node below the branch being added joins its entry. Its parent was added by
// the step, so the parent's fields need no journal; a node put at a chosen
// place (an index) starts a new entry, since the branch only replays appends.
//
// Every object held when the step began has a node of its own, so while the step
// has taken no node out, a new node stands for an object the step adds: its
// fields come back whole with it, and it needs no look-up.
void EditHistory::TreeAdded(const QString& key, const QString& parentKey, const QString& text, const QString& image,
                            int index) {
    EnsureOpen(QStringLiteral("Add"), key);
    if (!Recording()) return;
    // Once a node has been taken out in this step, a new node may carry back an object that
    // existed before, so its fields must be compared.
    if (m_nodeRemovedInStep) TouchKey(key);
    // An index of -1 or below means the node was appended, and only appended nodes may join a
    // branch.
    if (Entry* branch = index < 0 ? GrowingBranch(parentKey) : nullptr) {
        // The new node's position goes onto the path, so its own children can join the branch
        // after it.
        m_branchPath.push_back(branch->branch.size());
        branch->branch.push_back({key, text, image, 0, parentKey});
        return;
    }
    Entry e{Entry::TreeAdd};
    e.key = key;
    e.parent = parentKey;
    // An appended node is now its parent's last child; for example, a parent with 3 children after
    // the add gives index 2.
    e.index = index >= 0 ? index : m_tree.ChildCount(parentKey) - 1;
    // The ExpectNodes hint is used once for this entry and then reset to 0.
    e.branch.reserve(std::exchange(m_expectedNodes, 0));
    e.members.reserve(e.branch.capacity());
    e.branch.push_back({key, text, image, 0, parentKey});
    // The parent is touched because its member lists may change with the new child.
    TouchKey(e.parent);
    m_open.entries.push_back(std::move(e));
    // This entry becomes the branch that later appended nodes can join.
    m_branch = long(m_open.entries.size()) - 1;
    m_branchPath.assign(1, 0);
}

void EditHistory::TreeRemoving(const QString& key) {
    // Called before the node goes: the whole subtree is saved in pre-order with depths so that
    // Undo can rebuild it, and the object of each node is touched.
    EnsureOpen(QStringLiteral("Delete"), key);
    if (!Recording()) return;
    EndBranch();
    m_nodeRemovedInStep = true;
    Entry e{Entry::TreeRemove};
    e.key = key;
    e.parent = m_tree.ParentKey(key);
    e.index = m_tree.ChildIndex(key);
    // The branch in tree order, without recursion: branches can be very deep.
    std::vector<std::pair<QString, int>> pending{{key, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        e.branch.push_back({node, m_tree.Text(node), m_tree.Image(node), depth, QString()});
        TouchKey(node);
        const QStringList children = m_tree.ChildKeys(node);
        // Children are pushed in reverse, so the first child is popped first. For example, A with
        // children B and C, where B has child D, is saved as A depth 0, B 1, D 2, C 1.
        for (auto it = children.crbegin(); it != children.crend(); ++it) pending.push_back({*it, depth + 1});
    }
    TouchKey(e.parent);
    m_open.entries.push_back(std::move(e));
}

// A text or picture written again unchanged records nothing: refreshing every
// shortcut's text must not make a paste's undo cost the whole document.
void EditHistory::TreeTextChanging(const QString& key, const QString& text) {
    // The unchanged-text check applies only inside an open step; with no step open, the write
    // opens one and is recorded.
    if (m_depth > 0 && m_tree.Text(key) == text) return;
    EnsureOpen(QStringLiteral("Rename"), key);
    if (!Recording()) return;
    Entry e{Entry::TreeText};
    e.key = key;
    e.before = m_tree.Text(key);
    e.after = text;
    TouchKey(key);
    m_open.entries.push_back(std::move(e));
}

void EditHistory::TreeImageChanging(const QString& key, const QString& image) {
    // Applies the same rule as for text to a node's image.
    if (m_depth > 0 && m_tree.Image(key) == image) return;
    EnsureOpen(QStringLiteral("Edit"), key);
    if (!Recording()) return;
    Entry e{Entry::TreeImage};
    e.key = key;
    e.before = m_tree.Image(key);
    e.after = image;
    TouchKey(key);
    m_open.entries.push_back(std::move(e));
}

void EditHistory::TreeMoving(const QString& key) {
    // Saves the old parent and index before the move; TreeMoved must follow to record the entry
    // with the new place.
    EnsureOpen(QStringLiteral("Move"), key);
    if (!Recording()) return;
    EndBranch();
    m_movingParent = m_tree.ParentKey(key);
    m_movingIndex = m_tree.ChildIndex(key);
    TouchKey(key);
    TouchKey(m_movingParent);
}

void EditHistory::TreeMoved(const QString& key) {
    // No step is opened here: TreeMoving has already opened one.
    if (!Recording()) return;
    Entry e{Entry::TreeMove};
    e.key = key;
    e.oldParent = m_movingParent;
    e.oldIndex = m_movingIndex;
    e.parent = m_tree.ParentKey(key);
    e.index = m_tree.ChildIndex(key);
    TouchKey(e.parent);
    m_open.entries.push_back(std::move(e));
}

void EditHistory::ExpectNodes(int nodes) {
    // A hint for the size of the next added branch; zero or negative counts are ignored.
    if (nodes <= 0) return;
    m_expectedNodes = size_t(nodes);
    m_addedObjects.reserve(m_addedObjects.size() + m_expectedNodes);
}

void EditHistory::TreeCleared() {
    // The step forgets everything before it, so the document about to go needs no
    // copy; what was taken of it ahead goes.
    if (!m_replaying && m_depth == 0 && !ShadowPrepared()) {
        ForgetShadow();
        m_shadowPending = false;
    }
    EnsureOpen(QStringLiteral("Edit"), QString());
    // A broken step wipes all history when it closes.
    if (!m_replaying) m_broken = true;
    EndBranch();
}

void EditHistory::MemberAdded(MemberOrder& collection, const std::shared_ptr<void>& object, std::uint64_t stamp) {
    // A journal callback from a collection. While a branch is growing, the member joins that
    // branch's entry; otherwise it gets an entry of its own.
    if (m_replaying) return;
    EnsureOpen(QStringLiteral("Edit"), QString());
    if (!Recording()) return;
    if (m_branch >= 0) {
        // Only additions since the branch began: the members go with it.
        m_open.entries[size_t(m_branch)].members.push_back({&collection, object, stamp});
    } else {
        Entry e{Entry::MemberAdd};
        e.collection = &collection;
        e.object = object;
        e.stamp = stamp;
        m_open.entries.push_back(std::move(e));
    }
    const QChar letter = LetterOf(collection);
    // The characters flag is returned to the caller by Undo and Redo.
    if (letter == kCharacter) m_open.characters = true;
    // The object is queued for a shadow copy, made after the step closes.
    m_addedObjects.push_back({letter, object.get()});
}

void EditHistory::MemberRemoved(MemberOrder& collection, const std::shared_ptr<void>& object, std::uint64_t stamp) {
    if (m_replaying) return;
    EnsureOpen(QStringLiteral("Edit"), QString());
    if (!Recording()) return;
    // A removal ends the branch, so nodes added after it start a new entry.
    EndBranch();
    m_removedInStep = true;
    Entry e{Entry::MemberRemove};
    e.collection = &collection;
    e.object = object;
    e.stamp = stamp;
    m_open.entries.push_back(std::move(e));
    const QChar letter = LetterOf(collection);
    // Both the entry and the touch hold the object, so it stays alive for restoring.
    TouchObject(letter, object);
    if (letter == kCharacter) {
        // Comments and tips that spoke through the Character lose it.
        m_open.characters = true;
        for (const Nodule& c : m_doc.nodules) TouchObject(TypeLetter::Nodule, m_doc.nodules.ItemPtr(c.objectID));
        for (const aside& t : m_doc.Asides) TouchObject(TypeLetter::Aside, m_doc.Asides.ItemPtr(t.objectID));
    }
}

void EditHistory::CloseStep() {
    // Closing resets the depth and the implicit flag before anything else, so that a broken step
    // also leaves no step open.
    const bool implicit = m_implicit;
    m_depth = 0;
    m_implicit = false;
    if (m_broken) {
        // The step emptied the tree: what came before can no longer be put back.
        m_broken = false;
        m_undo.clear();
        m_redo.clear();
        m_bytes = 0;
        m_touched.clear();
        m_addedObjects.clear();
        EndBranch();
        ForgetShadow();
        // After a wipe, the state is the step's own state only if a change was reported.
        m_state = m_changed ? m_open.stateAfter : m_open.stateBefore;
        m_open = Step();
        return;
    }
    // A non-empty fields list at close means the step was reopened by coalescing.
    const bool coalescing = !m_open.fields.empty();
    auto mergedWith = [&](const void* raw) -> FieldChange* {
        if (coalescing)
            for (FieldChange& f : m_open.fields)
                if (f.object.get() == raw) return &f;
        return nullptr;
    };
    std::vector<std::pair<QChar, const void*>> gone;
    struct Kept {
        QChar letter;
        const void* object;
        ObjectFields fields;
    };
    // An object the step added comes back whole on redo, fields and all: only the
    // copy needs its fields, written in place once the gone ones are out of it.
    // Objects stay in the document unless the step took some out.
    auto held = m_addedObjects.begin();
    // This loop compacts m_addedObjects in place, keeping the objects still present. Added objects
    // are dropped from m_touched, since they had no fields before the step.
    for (const auto& [letter, raw] : m_addedObjects) {
        m_touched.erase(raw);
        // Looking an object up is needed only if the step took something out.
        if (m_removedInStep && !InDocument(letter, raw)) {
            gone.push_back({letter, raw});
            continue;
        }
        if (FieldChange* merged = mergedWith(raw)) merged->after = FieldsOf(letter, raw);
        *held++ = {letter, raw};
    }
    m_addedObjects.erase(held, m_addedObjects.end());
    std::vector<Kept> kept;
    kept.reserve(m_touched.size());
    for (const auto& [raw, touched] : m_touched) {
        const QChar letter = touched.letter;
        // A touched object may be present or gone; either way its after fields are taken from the
        // live object, which the touch keeps alive.
        const bool present = InDocument(letter, raw);
        if (!present) gone.push_back({letter, raw});
        ObjectFields after = FieldsOf(letter, raw);
        if (FieldChange* merged = mergedWith(raw)) {
            merged->after = after;
        } else {
            ObjectFields before;
            // With no shadow entry, before stays monostate and so differs from any fields.
            if (const ObjectFields* shadow = Shadow(letter).Find(IdOf(letter, raw))) before = *shadow;
            if (!Same(before, after)) m_open.fields.push_back({letter, touched.object, std::move(before), after});
        }
        if (present) kept.push_back({letter, raw, std::move(after)});
    }
    // Typing back what was there leaves nothing to undo.
    for (size_t i = m_open.fields.size(); i-- > 0;)
        if (Same(m_open.fields[i].before, m_open.fields[i].after)) m_open.fields.erase(m_open.fields.begin() + long(i));
    for (const FieldChange& f : m_open.fields)
        if (f.letter == kCharacter) m_open.characters = true;
    // Gone objects are erased before kept ones are written, so that a kept object sharing an id
    // with a gone one keeps its fresh copy.
    for (const auto& [letter, raw] : gone) Shadow(letter).Erase(IdOf(letter, raw));
    for (Kept& k : kept) Shadow(k.letter).Set(IdOf(k.letter, k.object), std::move(k.fields));
    // The added objects' fields are copied later, between events or by whatever
    // comes next: a large paste need not wait for them.
    m_addedPending.swap(m_addedObjects);
    m_addedCopied = 0;
    m_touched.clear();
    m_addedObjects.clear();
    m_expectedNodes = 0;
    EndBranch();

    m_open.valuesAfter = Values();
    m_open.selectedAfter = m_tree.SelectedKey();
    // A step with no entries, no field changes and no change to values is discarded instead of
    // pushed.
    if (m_open.entries.empty() && m_open.fields.empty() && Same(m_open.valuesBefore, m_open.valuesAfter)) {
        // An edit that changed nothing leaves the state as it was; a change told
        // without anything recorded still counts, to be safe.
        if (!(implicit && m_changed)) m_state = m_open.stateBefore;
        m_open = Step();
        return;
    }
    m_state = m_open.stateAfter;
    // A new step makes the steps that were undone unreachable.
    ForgetRedo();
    Push(std::move(m_open));
    m_open = Step();
}

std::size_t EditHistory::Estimate(const Step& step) {
    // A rough size: string lengths are doubled for UTF-16, a removed member is counted as one
    // Nodule, and each field change adds a fixed 128 bytes.
    std::size_t bytes = sizeof(Step) + step.label.size() * 2;
    for (const Entry& e : step.entries) {
        bytes += sizeof(Entry) + size_t(e.key.size() + e.before.size() + e.after.size()) * 2;
        for (const TreeNodeCopy& n : e.branch)
            bytes += sizeof(TreeNodeCopy) + size_t(n.key.size() + n.text.size() + n.image.size()) * 2;
        bytes += e.members.size() * sizeof(MemberCopy);
        if (e.kind == Entry::MemberRemove) bytes += sizeof(Nodule);  // the object kept alive
    }
    bytes += step.fields.size() * (sizeof(FieldChange) + 2 * sizeof(ObjectFields) + 128);
    return bytes;
}

void EditHistory::Push(Step step) {
    step.bytes = Estimate(step);
    m_bytes += step.bytes;
    m_undo.push_back(std::move(step));
    // The oldest steps are dropped until both limits hold, but the newest step is always kept,
    // even when it alone goes over kMaxBytes.
    while (m_undo.size() > 1 && (m_undo.size() > size_t(kMaxSteps) || m_bytes > kMaxBytes)) {
        m_bytes -= m_undo.front().bytes;
        m_undo.pop_front();
    }
}

void EditHistory::ForgetRedo() {
    // The byte total covers the redo steps too, so their sizes are subtracted here.
    for (const Step& s : m_redo) m_bytes -= s.bytes;
    m_redo.clear();
}

std::shared_ptr<void> EditHistory::ResetHandingOver() {
    // Moves the whole history into a heap object and returns it type-erased, so the caller decides
    // when it is destroyed.
    struct Forgotten {
        std::deque<Step> undo;
        std::vector<Step> redo;
        Step open;
        // Seven maps, one per entry of kKindLetters, so the swap with m_shadow lines up.
        FieldsById shadow[7];
    };
    auto forgotten = std::make_shared<Forgotten>();
    forgotten->undo.swap(m_undo);
    forgotten->redo.swap(m_redo);
    std::swap(forgotten->open, m_open);
    std::swap(forgotten->shadow, m_shadow);
    // Reset then leaves the history empty, with the shadow pending again.
    Reset();
    return forgotten;
}

void EditHistory::Reset() {
    // m_state and the replaying flag are left as they are.
    m_undo.clear();
    m_redo.clear();
    m_bytes = 0;
    m_depth = 0;
    m_implicit = false;
    m_broken = false;
    m_changed = false;
    m_touched.clear();
    m_addedObjects.clear();
    EndBranch();
    m_open = Step();
    ForgetShadow();
}

// ---- Undo and redo -------------------------------------------------------------------

bool EditHistory::CanUndo() {
    // Closing an implicit step first makes the edit just made available to undo.
    Settle();
    return !m_undo.empty();
}

bool EditHistory::CanRedo() {
    Settle();
    return !m_redo.empty();
}

QString EditHistory::UndoLabel() { return CanUndo() ? m_undo.back().label : QString(); }
QString EditHistory::RedoLabel() { return CanRedo() ? m_redo.back().label : QString(); }

void EditHistory::ApplyFields(const Step& step, bool after) {
    // Comments last: their lists are rebuilt from members already restored.
    for (int pass = 0; pass < 2; ++pass)
        for (const FieldChange& f : step.fields) {
            if ((f.letter == TypeLetter::Nodule) != (pass == 1)) continue;
            const ObjectFields& fields = after ? f.after : f.before;
            // Monostate means there were no fields on that side, as for an object new to the step;
            // objects not in the document are skipped.
            if (std::holds_alternative<std::monostate>(fields) || !InDocument(f.letter, f.object.get())) continue;
            Assign(f.letter, f.object.get(), fields);
        }
    SetValues(after ? step.valuesAfter : step.valuesBefore);
}

void EditHistory::RefreshShadow(const Step& step, bool later) {
    // Collects every object the step named, through field changes, entries and branch members.
    std::vector<std::pair<QChar, const void*>> objects;
    for (const FieldChange& f : step.fields) objects.push_back({f.letter, f.object.get()});
    for (const Entry& e : step.entries) {
        if (e.collection) objects.push_back({LetterOf(*e.collection), e.object.get()});
        for (const MemberCopy& m : e.members) objects.push_back({LetterOf(*m.collection), m.object.get()});
    }
    // Absent objects are erased before present ones are copied, so that a present object sharing
    // an id keeps its copy.
    for (const auto& [letter, raw] : objects)
        if (!InDocument(letter, raw)) Shadow(letter).Erase(IdOf(letter, raw));
    for (const auto& [letter, raw] : objects) {
        if (!InDocument(letter, raw)) continue;
        // After Redo the copy is queued for the timed copy; after Undo it is taken at once.
        if (later) m_addedPending.push_back({letter, raw});
        else CopyFields(letter, raw, Shadow(letter).Place(IdOf(letter, raw)));
    }
}

EditHistory::Replayed EditHistory::Undo() {
    Replayed replayed;
    if (!CanUndo()) return replayed;
    // What is left of the copy is of objects of the step about to be undone,
    // whose copy the undo takes again or drops: nothing of it is needed.
    m_addedPending.clear();
    m_addedCopied = 0;
    // Entries replay against a complete copy, which RefreshShadow then updates.
    if (m_shadowPending) RebuildShadow();
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    {
        ReplayGuard guard(m_replaying);
        KeyedTreeBulkChange bulk(m_tree);
        // Entries are undone in reverse, so each one sees the tree as it left it.
        for (auto it = step.entries.rbegin(); it != step.entries.rend(); ++it) {
            const Entry& e = *it;
            switch (e.kind) {
            case Entry::TreeAdd:
                // A branch's members are removed in reverse order of their addition before its top
                // node is removed.
                for (auto m = e.members.rbegin(); m != e.members.rend(); ++m) m->collection->RemoveMember(m->object);
                m_tree.Remove(e.key);
                break;
            case Entry::TreeRemove: {
                std::vector<QString> path;
                // path holds the keys from the top node down to the last node added. For the
                // example A 0, B 1, D 2, C 1: A is inserted, B goes under A, D under B, and C
                // resizes the path to [A] and goes under A.
                for (const TreeNodeCopy& n : e.branch) {
                    if (n.depth == 0) {
                        m_tree.Insert(e.parent, e.index, n.key, n.text, n.image);
                        path.assign(1, n.key);
                    } else {
                        path.resize(size_t(n.depth));
                        m_tree.Add(path.back(), n.key, n.text, n.image);
                        path.push_back(n.key);
                    }
                }
                break;
            }
            case Entry::TreeText: m_tree.SetText(e.key, e.before); break;
            case Entry::TreeImage: m_tree.SetImage(e.key, e.before); break;
            case Entry::TreeMove: m_tree.Move(e.key, e.oldParent, e.oldIndex); break;
            case Entry::MemberAdd: e.collection->RemoveMember(e.object); break;
            case Entry::MemberRemove: e.collection->RestoreMember(e.object, e.stamp); break;
            }
        }
        // Fields are restored after the structure, so that objects put back pass the InDocument
        // check.
        ApplyFields(step, false);
    }
    RefreshShadow(step, false);
    // The document is now in the state that held before the step.
    m_state = step.stateBefore;
    replayed = {true, step.selectedBefore, step.characters};
    m_redo.push_back(std::move(step));
    return replayed;
}

EditHistory::Replayed EditHistory::Redo() {
    Replayed replayed;
    if (!CanRedo()) return replayed;
    // The copy is completed before replay, just as Begin does.
    if (!ShadowPrepared()) RebuildShadow();
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    {
        ReplayGuard guard(m_replaying);
        KeyedTreeBulkChange bulk(m_tree);
        for (const Entry& e : step.entries) {
            switch (e.kind) {
            case Entry::TreeAdd: {
                const TreeNodeCopy& top = e.branch.front();
                // The top node returns at its recorded index, and the rest are appended under
                // their recorded parents in the order they were added.
                m_tree.Insert(e.parent, e.index, top.key, top.text, top.image);
                for (size_t i = 1; i < e.branch.size(); ++i) {
                    const TreeNodeCopy& n = e.branch[i];
                    m_tree.Add(n.parent, n.key, n.text, n.image);
                }
                // Members come back after their nodes, in the order of their addition.
                for (const MemberCopy& m : e.members) m.collection->RestoreMember(m.object, m.stamp);
                break;
            }
            case Entry::TreeRemove: m_tree.Remove(e.key); break;
            case Entry::TreeText: m_tree.SetText(e.key, e.after); break;
            case Entry::TreeImage: m_tree.SetImage(e.key, e.after); break;
            case Entry::TreeMove: m_tree.Move(e.key, e.parent, e.index); break;
            case Entry::MemberAdd: e.collection->RestoreMember(e.object, e.stamp); break;
            case Entry::MemberRemove: e.collection->RemoveMember(e.object); break;
            }
        }
        ApplyFields(step, true);
    }
    // The copy of what the redo put back is taken later, as after the step itself.
    RefreshShadow(step, true);
    // The document is now in the state this step left.
    m_state = step.stateAfter;
    replayed = {true, step.selectedAfter, step.characters};
    m_undo.push_back(std::move(step));
    return replayed;
}

}  // namespace talvero
