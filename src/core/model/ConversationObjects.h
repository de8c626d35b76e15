#pragma once

#include "core/model/KeyedCollection.h"
#include "core/model/TypeLetters.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace talvero {

// Shortcut identifiers per target identifier, in the order the shortcuts were
// added. Erasing takes constant time: an erased entry is left as a gap and the
// gaps are squeezed out once they outnumber the entries.
class TargetIndex {
public:
    void Insert(int target, int id);
    void Erase(int target, int id);
    // Visits the identifiers of one target in order.
    template <class Visit>
    void ForEach(int target, Visit visit) const {
        const List* list = m_map.Find(target);
        if (!list) return;
        for (const Entry& e : list->entries)
            if (e.live) visit(e.id);
    }
    void Clear() {
        m_map.clear();
        m_position.clear();
    }

private:
    struct Entry {
        int id;
        bool live;
    };
    struct List {
        std::vector<Entry> entries;
        size_t gaps = 0;
    };
    IdMap<List> m_map;
    IdMap<std::uint32_t> m_position;  // identifier -> its entry in its target's list
};

// A Character.
struct Agent {
    int objectID = 0;
    QString txtName;
    int characterID = 0;  // picture set code; 0 = none chosen
};

// A Learner Response.
struct Alternative {
    QString txtName;
    QString txtText;
    int objectID = 0;
    int toNodeID = 0;
    QChar toNodeType;  // Nodule or NoduleShort; None while it leads nowhere
    int parentID = 0;  // the comment it answers
};

// A Response Shortcut.
struct AlternativeShort {
    int alternativeID = 0;
    int objectID = 0;
    int parentID = 0;
};

class AlternativeColl : public KeyedCollection<Alternative> {
public:
    using KeyedCollection::Add;
    Alternative& AddAndCreate(int objectID, int parentID, const QString& txtName);
};

class AlternativeShortColl : public KeyedCollection<AlternativeShort> {
public:
    using KeyedCollection::Add;
    AlternativeShort& AddAndCreate(int objectID, int parentID, int alternativeID);
    // Response Shortcuts whose target is the given response, in collection order.
    std::vector<int> IdsTargeting(int alternativeID) const;
    void Retarget(AlternativeShort& s, int alternativeID);

protected:
    void Added(AlternativeShort& s) override { m_byTarget.Insert(s.alternativeID, s.objectID); }
    void Removed(AlternativeShort& s) override { m_byTarget.Erase(s.alternativeID, s.objectID); }
    void IndexCleared() override { m_byTarget.Clear(); }
    void SwapIndex(KeyedCollection<AlternativeShort>& other) override {
        std::swap(m_byTarget, static_cast<AlternativeShortColl&>(other).m_byTarget);
    }

private:
    TargetIndex m_byTarget;
};

// A comment's responses or response shortcuts. Most comments have none, so the
// collection is only made when its first member comes: each such comment is
// spared the weight of two empty collections (about 250 bytes).
template <class Coll, class T>
class OnDemandList {
public:
    using Ptr = std::shared_ptr<T>;
    using iterator = typename KeyedCollection<T>::iterator;

    void Add(Ptr object) { Made().Add(std::move(object)); }
    template <class... Args>
    T& AddAndCreate(Args&&... args) {
        return Made().AddAndCreate(std::forward<Args>(args)...);
    }
    void Remove(int id) { Made().Remove(id); }
    void Clear() {
        if (m_list) m_list->Clear();
    }
    void Retarget(T& member, int target) { Made().Retarget(member, target); }

    T& Item(int id) const { return Const().Item(id); }
    const Ptr& ItemPtr(int id) const { return Const().ItemPtr(id); }
    T* Find(int id) const { return m_list ? m_list->Find(id) : nullptr; }
    bool Contains(int id) const { return m_list && m_list->Contains(id); }
    int Count() const { return m_list ? m_list->Count() : 0; }
    bool IsEmpty() const { return !m_list || m_list->IsEmpty(); }
    std::vector<int> Ids() const { return m_list ? m_list->Ids() : std::vector<int>(); }
    T* First() const { return m_list ? m_list->First() : nullptr; }
    std::vector<int> IdsTargeting(int target) const { return Const().IdsTargeting(target); }
    iterator begin() const { return Const().begin(); }
    iterator end() const { return Const().end(); }

private:
    Coll& Made() {
        if (!m_list) m_list = std::make_unique<Coll>();
        return *m_list;
    }
    // An empty collection stands in while there is none; it is never changed.
    const Coll& Const() const {
        static const Coll empty;
        return m_list ? *m_list : empty;
    }

    std::unique_ptr<Coll> m_list;
};

// A Character Comment.
struct Nodule {
    QString txtName;
    int objectID = 0;
    int agentID = 0;
    QString txtText;
    int parentID = 0;
    QChar parentType;  // Conversation, Alternative or Nodule
    OnDemandList<AlternativeColl, Alternative> alternatives;
    int toNodeID = 0;
    QChar toNodeType;  // Nodule or NoduleShort, only when childType is Nodule
    QChar childType;   // None, Alternative (responses follow) or Nodule (a continuation)
    OnDemandList<AlternativeShortColl, AlternativeShort> alternativeShorts;
    bool conclusion = false;
    bool interrupt = false;
    int asideID = 0;
    QChar asideType;  // Aside or AsideShort

    bool HasResponses() const { return !alternatives.IsEmpty() || !alternativeShorts.IsEmpty(); }
};

// A Comment Shortcut.
struct NoduleShort {
    int parentID = 0;
    QChar parentType;  // Nodule or Alternative
    int objectID = 0;
    int noduleID = 0;
};

// A Coaching Tip.
struct aside {
    int noduleID = 0;
    int objectID = 0;
    QString txtName;
    QString txtText;
    int agentID = 0;
};

// A Tip Shortcut.
struct asideShort {
    int asideID = 0;
    int parentID = 0;
    int objectID = 0;
};

class AgentColl : public KeyedCollection<Agent> {
public:
    Agent& Add(int objectID, const QString& txtName, int characterID);
};

class NoduleColl : public KeyedCollection<Nodule> {
public:
    Nodule& Add(int objectID, int parentID, const QString& txtName);
};

class NoduleShortColl : public KeyedCollection<NoduleShort> {
public:
    using KeyedCollection::Add;
    NoduleShort& AddAndCreate(int objectID, int parentID, QChar parentType, int noduleID);
    // Comment Shortcuts whose target is the given comment, in collection order.
    std::vector<int> IdsTargeting(int noduleID) const;
    // Changes a member's target; the target field must not be written otherwise.
    void Retarget(NoduleShort& s, int noduleID);

protected:
    void Added(NoduleShort& s) override { m_byTarget.Insert(s.noduleID, s.objectID); }
    void Removed(NoduleShort& s) override { m_byTarget.Erase(s.noduleID, s.objectID); }
    void IndexCleared() override { m_byTarget.Clear(); }
    void SwapIndex(KeyedCollection<NoduleShort>& other) override {
        std::swap(m_byTarget, static_cast<NoduleShortColl&>(other).m_byTarget);
    }

private:
    TargetIndex m_byTarget;
};

class AsideColl : public KeyedCollection<aside> {
public:
    aside& Add(int objectID, int noduleID, const QString& txtName);
};

class AsideShortColl : public KeyedCollection<asideShort> {
public:
    using KeyedCollection::Add;
    asideShort& AddAndCreate(int objectID, int parentID, int asideID);
    // Tip Shortcuts whose target is the given tip, in collection order.
    std::vector<int> IdsTargeting(int asideID) const;
    void Retarget(asideShort& s, int asideID);

protected:
    void Added(asideShort& s) override { m_byTarget.Insert(s.asideID, s.objectID); }
    void Removed(asideShort& s) override { m_byTarget.Erase(s.asideID, s.objectID); }
    void IndexCleared() override { m_byTarget.Clear(); }
    void SwapIndex(KeyedCollection<asideShort>& other) override {
        std::swap(m_byTarget, static_cast<AsideShortColl&>(other).m_byTarget);
    }

private:
    TargetIndex m_byTarget;
};

}  // namespace talvero
