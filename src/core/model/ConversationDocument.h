#pragma once

#include "core/model/ConversationObjects.h"

#include "core/model/IdMap.h"

namespace talvero {

// The open document: the seven collections, the conversation's own properties and
// the default-name counters. Identifier questions are answered from a count of the
// identifiers held, kept up to date by the collections, never by scanning them.
class ConversationDocument : private IdTracker {
public:
    ConversationDocument();
    ConversationDocument(const ConversationDocument&) = delete;
    ConversationDocument& operator=(const ConversationDocument&) = delete;
    ~ConversationDocument() override;

    AgentColl Agents;
    NoduleColl nodules;
    AlternativeColl alternatives;
    NoduleShortColl noduleShorts;
    AlternativeShortColl alternativeShorts;
    AsideColl Asides;
    AsideShortColl AsideShorts;

    int RootNodeID = 0;
    QString FilePath;  // folder of the document, ending with the path separator
    QString FileName;  // without its extension
    QString ConversationName;
    QString ConversationIntro;
    QString ConversationBackground = QStringLiteral("Conference Room");

    // Tells this document apart from every other one opened in this run (New,
    // Open, Close and the wizard renew it), so that a clipboard fragment can
    // tell whether its identifiers name objects of the open document.
    QString DocumentToken;

    // Default-name counters (32-bit: a long-lived document may need more than
    // 32,767 default names).
    int characterIndex = 0;
    int noduleIndex = 0;
    int alternativeIndex = 0;
    int asideIndex = 0;
    int objectiveIndex = 0;

    // 1 plus the largest identifier held by any object (at least 1).
    int NextObjectID();
    // The requested identifier when no object other than a Response Shortcut holds
    // it, otherwise NextObjectID().
    int ClaimObjectID(int requested);
    // Whether an object of the shared identifier space (every kind except Response
    // Shortcuts) holds the identifier.
    bool IsSharedIdHeld(int id) const;

    // A hint that a document of about this many objects is being read.
    void Reserve(int objects);
    // Room for this many more identifiers (a branch being pasted).
    void ReserveMoreIds(size_t objects) { m_holders.reserve(m_holders.size() + objects); }

    // Empties the seven collections, zeroes the counters and the file and
    // conversation texts and renews DocumentToken; RootNodeID and the background
    // keep their values.
    void Clear();

    // Exchanges the whole content with another document: objects, identifiers,
    // counters, texts and file. Opening reads into a document of its own and then
    // exchanges, so a file that does not read leaves the open one as it was.
    void Swap(ConversationDocument& other);

    // Moves every object, with the count of identifiers held, into a document
    // that holds none, so that they can be freed elsewhere; this one is left with
    // no objects and everything else as it was. Returns whether it held any.
    bool MoveObjectsTo(ConversationDocument& empty);

    // Default names: raise the counter (it stops at its largest value), then base
    // text, a blank and the counter.
    QString NextNoduleName();
    QString NextAlternativeName();
    QString NextAsideName();
    QString NextCharacterName();
    // The default name the next Character Comment, Learner Response or Coaching
    // Tip (by type letter) will get, without raising the counter.
    QString UpcomingName(QChar typeLetter) const;

private:
    void SetTrackers(IdTracker* tracker);
    // The seven collections and the count of identifiers held.
    void SwapObjects(ConversationDocument& other);
    void IdAdded(int id) override;
    void IdRemoved(int id) override;

    IdMap<int> m_holders;  // identifier -> number of objects holding it
    int m_maxId = 0;                          // largest held identifier, valid unless m_maxStale
    bool m_maxStale = false;
    int m_lowestFree = 1;                     // every positive identifier below it is held
};

}  // namespace talvero
