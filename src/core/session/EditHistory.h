#pragma once

#include "core/editing/KeyedTree.h"
#include "core/model/ConversationDocument.h"
#include "core/model/IdMap.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <variant>
#include <vector>

namespace talvero {

// A comment's fields without its lists: the lists are kept as the identifiers
// of their members, in order.
struct CommentFields {
    QString txtName, txtText;
    int objectID = 0, agentID = 0, parentID = 0, toNodeID = 0, asideID = 0;
    QChar parentType, toNodeType, childType, asideType;
    bool conclusion = false, interrupt = false;
    // The identifiers of the responses, then of the response shortcuts, in order,
    // in one allocation (none while there are none): the history keeps these for
    // every comment of a document.
    class MemberIds {
    public:
        MemberIds() = default;
        MemberIds(const MemberIds& other) { *this = other; }
        MemberIds(MemberIds&& other) noexcept { Swap(other); }
        MemberIds& operator=(const MemberIds& other) {
            if (this != &other) {
                Resize(other.m_responses, other.m_shortcuts);
                std::copy(other.m_ids.get(), other.m_ids.get() + Total(), m_ids.get());
            }
            return *this;
        }
        MemberIds& operator=(MemberIds&& other) noexcept {
            Swap(other);
            return *this;
        }
        bool operator==(const MemberIds& other) const {
            return m_responses == other.m_responses && m_shortcuts == other.m_shortcuts &&
                   std::equal(m_ids.get(), m_ids.get() + Total(), other.m_ids.get());
        }
        // From a comment's lists, members with an objectID each.
        template <class Responses, class Shortcuts>
        void Fill(const Responses& responses, const Shortcuts& shortcuts) {
            Resize(std::uint32_t(responses.Count()), std::uint32_t(shortcuts.Count()));
            int* at = m_ids.get();
            for (const auto& response : responses) *at++ = response.objectID;
            for (const auto& shortcut : shortcuts) *at++ = shortcut.objectID;
        }
        const int* Responses() const { return m_ids.get(); }
        std::size_t ResponseCount() const { return m_responses; }
        const int* Shortcuts() const { return m_ids.get() + m_responses; }
        std::size_t ShortcutCount() const { return m_shortcuts; }

    private:
        std::size_t Total() const { return std::size_t(m_responses) + m_shortcuts; }
        void Resize(std::uint32_t responses, std::uint32_t shortcuts) {
            if (std::size_t(responses) + shortcuts != Total())
                m_ids.reset(responses + shortcuts ? new int[std::size_t(responses) + shortcuts] : nullptr);
            m_responses = responses;
            m_shortcuts = shortcuts;
        }
        void Swap(MemberIds& other) noexcept {
            std::swap(m_ids, other.m_ids);
            std::swap(m_responses, other.m_responses);
            std::swap(m_shortcuts, other.m_shortcuts);
        }

        std::unique_ptr<int[]> m_ids;
        std::uint32_t m_responses = 0, m_shortcuts = 0;
    } members;
};
// One object's fields; monostate where the object did not exist.
using ObjectFields =
    std::variant<std::monostate, Agent, CommentFields, Alternative, NoduleShort, AlternativeShort, aside, asideShort>;

// The fields of the objects of one kind by identifier, side by side in chunks
// of a fixed size: a copy of a whole large document is made without an
// allocation per object, and growing never moves the fields already held.
class FieldsById {
public:
    const ObjectFields* Find(int id) const {
        const std::uint32_t* at = m_at.Find(id);
        return at ? &At(*at) : nullptr;
    }
    // The fields kept for the identifier, to be written in place; empty
    // (monostate) when it had none.
    ObjectFields& Place(int id) {
        const auto [at, added] = m_at.Insert(id);
        if (added) {
            if (m_free.empty()) {
                if (m_used == m_chunks.size() * kChunk) m_chunks.push_back(std::make_unique<ObjectFields[]>(kChunk));
                *at = m_used++;
            } else {
                *at = m_free.back();
                m_free.pop_back();
            }
        }
        return At(*at);
    }
    void Set(int id, ObjectFields fields) { Place(id) = std::move(fields); }
    void Erase(int id) {
        const std::uint32_t* at = m_at.Find(id);
        if (!at) return;
        At(*at) = std::monostate();
        m_free.push_back(*at);
        m_at.Erase(id);
    }
    // Room for count identifiers in the look-up table.
    void Reserve(size_t count) { m_at.reserve(count); }
    size_t Size() const { return m_at.size(); }

private:
    static constexpr std::uint32_t kChunk = 512;
    ObjectFields& At(std::uint32_t place) const { return m_chunks[place / kChunk][place % kChunk]; }

    IdMap<std::uint32_t> m_at;  // identifier -> place
    std::vector<std::unique_ptr<ObjectFields[]>> m_chunks;
    std::uint32_t m_used = 0;           // places handed out
    std::vector<std::uint32_t> m_free;  // places left by erased identifiers
};

// The document's own values: what is not held by an object of its collections.
struct DocumentValues {
    int rootNodeId = 0;
    QString name, intro, background;
    int characterIndex = 0, noduleIndex = 0, alternativeIndex = 0, asideIndex = 0, objectiveIndex = 0;
};

// The undo and redo history of one document. While a step is open it keeps a
// journal of the primitive changes it is told about (tree nodes added, removed,
// moved, retexted, repictured; members entering or leaving the document's
// collections) and of the objects they touch. An object's fields are compared
// with a copy of them kept since the last step closed, so a step records the
// fields it changed whatever order the changes came in. Undo replays the journal
// backwards and puts the fields back; redo replays it forwards. Both cost what
// the step cost, never the size of the document.
//
// A branch added node after node (a paste) is journalled as one entry while
// nothing else reshapes the tree or leaves a collection: its nodes and the
// members added with them. Undo takes the branch away whole and redo puts it
// back whole, as replaying node after node would.
//
// Memory is bounded: at most kMaxSteps steps and about kMaxBytes of recorded
// changes; the oldest steps go first (the latest step is always kept).
class EditHistory : private MemberJournal {
public:
    static constexpr int kMaxSteps = 1000;
    static constexpr std::size_t kMaxBytes = std::size_t(64) << 20;
    // Typing in one field joins the previous step while pauses stay this short.
    static constexpr std::int64_t kTypingPauseMs = 1000;
    // Characters are no tree nodes; this letter names them to the history.
    static constexpr QChar kCharacterLetter{u'A'};

    EditHistory(ConversationDocument& document, KeyedTree& tree);
    ~EditHistory() override;
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // ---- Recording ----
    // Opens a step, or joins the step already open (nested operations join the
    // outer one). With a coalescing key, a step that follows one of the same key
    // within kTypingPauseMs continues it.
    void Begin(const QString& label, const QString& coalesceKey = QString(), std::int64_t nowMs = 0);
    void End();
    // The document changed. A change with no step open opens one of its own,
    // closed before the next step, undo or redo, and named after its first change.
    void Changed();
    // The next typing starts a step of its own.
    void EndCoalescing();
    // The object's fields are about to change.
    void Touch(QChar letter, int id);

    // The tree's changes, told by whoever drives the tree.
    // The node was added below its parent with this text and picture, at this
    // place among its siblings (-1: last).
    void TreeAdded(const QString& key, const QString& parentKey, const QString& text, const QString& image,
                   int index = -1);
    void TreeRemoving(const QString& key);
    void TreeTextChanging(const QString& key, const QString& text);
    void TreeImageChanging(const QString& key, const QString& image);
    void TreeMoving(const QString& key);
    void TreeMoved(const QString& key);
    // The tree was emptied: nothing before can be undone any more.
    void TreeCleared();
    // About this many nodes are coming, most likely as one branch (a paste): the
    // journal makes room for them at once.
    void ExpectNodes(int nodes);

    // ---- Undo and redo ----
    bool CanUndo();
    bool CanRedo();
    QString UndoLabel();
    QString RedoLabel();
    struct Replayed {
        bool done = false;
        QString selectedKey;      // the node to select, when it exists
        bool characters = false;  // the Character list changed
    };
    Replayed Undo();
    Replayed Redo();

    // Closes a step that a change opened on its own.
    void Settle();
    // Whether an operation has a step open (nested operations join it).
    bool StepOpen() const { return m_depth > 0; }
    // A step opened by Begin (not one a change outside any step opened).
    bool ExplicitStepOpen() const { return m_depth > 0 && !m_implicit; }
    // Forgets the steps that Redo would put back.
    void ForgetRedo();
    // Takes part of the copy of every object's fields that the next step needs,
    // for about this many milliseconds, so that the copy can be taken while the
    // author is idle rather than by the next edit: the whole document after a
    // reset, the objects a step added after it closed. True once complete.
    bool PrepareShadow(int milliseconds);
    bool ShadowPrepared() const { return !m_shadowPending && m_addedPending.empty(); }
    // Forgets every step and takes the document as it is now as the start.
    void Reset();
    // Reset, handing over what it forgets (plain data: nothing in it refers to
    // the history) for the caller to free wherever it likes.
    std::shared_ptr<void> ResetHandingOver();

    // Identifies the document's state: equal values, equal documents (as far as
    // the history knows).
    std::uint64_t State() const { return m_state; }

    int UndoCount() const { return int(m_undo.size()); }
    std::size_t RecordedBytes() const { return m_bytes; }

private:
    struct TreeNodeCopy {
        QString key, text, image;
        int depth = 0;
        QString parent;  // TreeAdd: the node's parent (nodes after the first are added last below it)
    };
    struct MemberCopy {
        MemberOrder* collection;
        std::shared_ptr<void> object;
        std::uint64_t stamp;
    };
    struct Entry {
        enum Kind { TreeAdd, TreeRemove, TreeText, TreeImage, TreeMove, MemberAdd, MemberRemove } kind;
        explicit Entry(Kind k) : kind(k) {}
        QString key;
        QString parent, oldParent;  // TreeMove: new and old parent
        int index = 0, oldIndex = 0;
        QString before, after;              // TreeText, TreeImage
        std::vector<TreeNodeCopy> branch;   // TreeAdd: the branch in the order added; TreeRemove: in tree order
        std::vector<MemberCopy> members;    // TreeAdd: the members added with the branch, in order
        MemberOrder* collection = nullptr;  // MemberAdd, MemberRemove
        std::shared_ptr<void> object;
        std::uint64_t stamp = 0;
    };
    struct FieldChange {
        QChar letter;
        std::shared_ptr<void> object;
        ObjectFields before, after;
    };
    // What the step's object journal holds of one object.
    struct Touched {
        QChar letter;
        std::shared_ptr<void> object;
    };
    struct Step {
        QString label, coalesceKey;
        std::int64_t lastTime = 0;
        std::vector<Entry> entries;
        std::vector<FieldChange> fields;
        DocumentValues valuesBefore, valuesAfter;
        QString selectedBefore, selectedAfter;
        std::uint64_t stateBefore = 0, stateAfter = 0;
        bool characters = false;
        std::size_t bytes = 0;
    };

    void MemberAdded(MemberOrder& collection, const std::shared_ptr<void>& object, std::uint64_t stamp) override;
    void MemberRemoved(MemberOrder& collection, const std::shared_ptr<void>& object, std::uint64_t stamp) override;

    bool Recording() const { return m_depth > 0 && !m_replaying && !m_broken; }
    void EnsureOpen(const QString& labelVerb, const QString& key);
    void CloseStep();
    void SetJournals(MemberJournal* journal);
    void TouchObject(QChar letter, const std::shared_ptr<void>& object);
    void TouchKey(const QString& key);
    // Calls visit with the document's collection of the kind the letter names
    // (kCharacterLetter or a type letter); fallback for any other letter.
    template <class Result, class Visit>
    Result WithMembers(QChar letter, Result fallback, Visit visit) const {
        switch (letter.unicode()) {
        case u'A': return visit(m_doc.Agents);
        case u'N': return visit(m_doc.nodules);
        case u'L': return visit(m_doc.alternatives);
        case u'O': return visit(m_doc.noduleShorts);
        case u'T': return visit(m_doc.alternativeShorts);
        case u'S': return visit(m_doc.Asides);
        case u'I': return visit(m_doc.AsideShorts);
        default: return fallback;
        }
    }
    std::shared_ptr<void> Lookup(QChar letter, int id) const;
    QChar LetterOf(const MemberOrder& collection) const;
    bool InDocument(QChar letter, const void* object) const;
    // The entry of the branch being added, when the node goes below it; null otherwise.
    Entry* GrowingBranch(const QString& parentKey);
    // Something reshaped the tree or left a collection: the next node starts a new entry.
    void EndBranch();
    ObjectFields FieldsOf(QChar letter, const void* object) const;
    // The same, written over `into`, reusing what it holds.
    void CopyFields(QChar letter, const void* object, ObjectFields& into) const;
    void Assign(QChar letter, void* object, const ObjectFields& fields);
    FieldsById& Shadow(QChar letter);
    // Completes the copy, from where PrepareShadow left it.
    void RebuildShadow();
    // Copies objects until the time (milliseconds) is up, none when negative;
    // true once the copy is complete.
    bool CopyShadow(int milliseconds);
    bool CopyAddedObjects(const QElapsedTimer& clock, int milliseconds);
    // Drops the copy; the next step takes it before it changes anything.
    void ForgetShadow();
    // Takes the copy of the step's objects again after a replay; their copy is
    // left for later when asked (the objects are then those of the last step).
    void RefreshShadow(const Step& step, bool later);
    DocumentValues Values() const;
    void SetValues(const DocumentValues& values);
    void ApplyFields(const Step& step, bool after);
    void Push(Step step);
    static std::size_t Estimate(const Step& step);

    ConversationDocument& m_doc;
    KeyedTree& m_tree;
    std::deque<Step> m_undo;
    std::vector<Step> m_redo;
    std::size_t m_bytes = 0;

    // The open step.
    Step m_open;
    int m_depth = 0;
    bool m_implicit = false;   // opened by a change, not by Begin
    bool m_changed = false;
    bool m_broken = false;     // the tree was emptied during the step
    bool m_replaying = false;
    std::unordered_map<const void*, Touched> m_touched;
    // The objects the step added (their entries keep them alive), apart: most
    // are never touched otherwise, and a list costs less than the map.
    std::vector<std::pair<QChar, const void*>> m_addedObjects;
    bool m_removedInStep = false;      // a member left a collection during the step
    bool m_nodeRemovedInStep = false;  // a node left the tree during the step
    size_t m_expectedNodes = 0;        // room for the next branch, told by ExpectNodes
    // The branch being added: its entry in the open step (-1: none) and the
    // places in it of the nodes from its top down to the node added last.
    long m_branch = -1;
    std::vector<size_t> m_branchPath;
    QString m_movingParent;
    int m_movingIndex = 0;

    // Every object's fields as the last step left them, per kind. After a reset
    // the copy is taken while idle or when the first step opens (nothing changes
    // before), so opening and closing a document never pay for it.
    FieldsById m_shadow[7];
    bool m_shadowPending = false;
    // How far the pending copy has come: the kind, and the members of it copied.
    int m_shadowKind = 0;
    size_t m_shadowCopied = 0;
    // Objects of the last step (added by it, or put back by its redo) whose
    // fields the copy still lacks (the step's entries keep them alive), and how
    // many of them are copied. Every step and redo completes the copy before it
    // changes anything; an undo of that step takes its objects' copy anew.
    std::vector<std::pair<QChar, const void*>> m_addedPending;
    size_t m_addedCopied = 0;
    std::uint64_t m_state = 0;
    std::uint64_t m_lastState = 0;
};

}  // namespace talvero
