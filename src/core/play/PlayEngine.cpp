/*
 * Steps a learner through a conversation document. Start turns a selected tree key into a first
 * comment (or the introduction), Show picks the comment or conclusion screen, and Choose follows a
 * response or continuation link to the next comment or a dead end. GetAdvice swaps in a tip screen
 * and saves what it covers, which Resume puts back. All of these share the current comment, the
 * screen, the entry list and the shown texts, while the transcript only grows: the comment screen,
 * each response taken and each dead end are added to it.
 */
#include "core/play/PlayEngine.h"

#include "core/model/ConversationDocument.h"
#include "core/model/Keys.h"
#include "core/model/TypeLetters.h"

namespace talvero {

namespace {

// Puts a blank line between transcript entries; the first entry gets no separator.
const QString kEntrySeparator = QStringLiteral("\r\n\r\n");
const QString kYouPrefix = QStringLiteral("You: ");

QString TextOrSubstitute(const QString& text) { return text.isEmpty() ? kNoTextWritten : text; }

// The comment a link leads to: "N" names the comment itself, anything else a
// Comment Shortcut whose target is the comment. 0 when the link names nothing
// that exists.
int LinkedComment(const ConversationDocument& doc, QChar type, int id) {
    // An id of 0 means the link is unset.
    if (id == 0) return 0;
    if (type == TypeLetter::Nodule) return doc.nodules.Contains(id) ? id : 0;
    // Any type other than "N" is looked up as a shortcut; a shortcut whose target comment no
    // longer exists also gives 0.
    const NoduleShort* shortcut = doc.noduleShorts.Find(id);
    if (!shortcut || !doc.nodules.Contains(shortcut->noduleID)) return 0;
    return shortcut->noduleID;
}

}  // namespace

PlayEngine::PlayEngine(const ConversationDocument& document) : m_doc(document) {}

// ---- Where play starts -----------------------------------------------------

int PlayEngine::StartComment(const QString& selectedKey) const {
    // An empty key or a conversation key gives RootNodeID without checking that it exists; Start
    // checks that.
    const QChar type = GetObjectTypeFromKey(selectedKey);
    if (selectedKey.isEmpty() || type == TypeLetter::Conversation) return m_doc.RootNodeID;
    bool isNumber = false;
    // Only a 10-character key whose last eight characters form a number counts; for example a tail
    // of "00000042" gives id 42.
    const int id = selectedKey.right(8).toInt(&isNumber);
    if (selectedKey.size() != 10 || !isNumber) return 0;
    // Returned unchecked; Start tests it against the comments before showing it.
    if (type == TypeLetter::Nodule) return id;
    if (type == TypeLetter::NoduleShort) {
        const NoduleShort* s = m_doc.noduleShorts.Find(id);
        return s ? s->noduleID : 0;
    }
    // A response, a response shortcut or a tip shortcut starts play at the comment that offers it
    // (its parentID).
    if (type == TypeLetter::Alternative) {
        const Alternative* a = m_doc.alternatives.Find(id);
        return a ? a->parentID : 0;
    }
    if (type == TypeLetter::AlternativeShort) {
        const AlternativeShort* s = m_doc.alternativeShorts.Find(id);
        return s ? s->parentID : 0;
    }
    if (type == TypeLetter::Aside) {
        const aside* t = m_doc.Asides.Find(id);
        return t ? t->noduleID : 0;
    }
    if (type == TypeLetter::AsideShort) {
        const asideShort* s = m_doc.AsideShorts.Find(id);
        return s ? s->parentID : 0;
    }
    return 0;
}

void PlayEngine::Start(const QString& selectedKey) {
    const int start = StartComment(selectedKey);
    // The root test comes first so that ShowStart can offer the introduction; a start of 0 never
    // counts as the root, even when RootNodeID is 0.
    if (start != 0 && start == m_doc.RootNodeID) {
        ShowStart();
        return;
    }
    // Also catches a start of 0.
    if (!m_doc.nodules.Contains(start)) {
        ShowNothing();
        return;
    }
    Show(start);
}

void PlayEngine::StartAfterIntroduction() {
    // Only leaves the introduction; Current re-checks that the root comment still exists.
    if (m_screen != PlayScreen::Introduction) return;
    if (Current())
        Show(m_current);
    else
        ShowNothing();
}

void PlayEngine::Restart() { ShowStart(); }

void PlayEngine::ShowStart() {
    // The root identifier outlives a removed root comment: it counts only while it names one.
    if (!m_doc.nodules.Contains(m_doc.RootNodeID)) {
        ShowNothing();
        return;
    }
    if (m_doc.ConversationIntro.isEmpty()) {
        Show(m_doc.RootNodeID);
        return;
    }
    // Kept so that StartAfterIntroduction knows which comment to show.
    m_current = m_doc.RootNodeID;
    m_screen = PlayScreen::Introduction;
    m_entries.clear();
    m_commentText.clear();
    m_dialogText = m_doc.ConversationIntro;
    m_picture = kNoPictureCharacter;
    m_tipKey.clear();
}

void PlayEngine::ShowNothing() {
    m_current = 0;
    m_screen = PlayScreen::Nothing;
    m_entries.clear();
    m_commentText = kEndOfConversationText;
    m_dialogText.clear();
    m_picture = kNoPictureCharacter;
    m_tipKey.clear();
}

// ---- Showing a comment -----------------------------------------------------

void PlayEngine::Show(int commentId) {
    m_current = commentId;
    m_tipKey.clear();
    // Item expects an existing comment; every caller checks that first, through Contains,
    // LinkedComment or Current.
    if (m_doc.nodules.Item(commentId).conclusion)
        ShowConclusion();
    else
        ShowComment();
}

void PlayEngine::ShowComment() {
    const Nodule& comment = m_doc.nodules.Item(m_current);
    m_screen = PlayScreen::Comment;
    m_dialogText.clear();
    m_picture = PictureOf(comment.agentID);
    m_commentText = SpokenText(comment.agentID, comment.txtText);
    // Conclusions are not added to the transcript; only this screen adds the spoken comment.
    AddToTranscript(m_commentText);

    m_entries.clear();
    // A continuation comment offers a single "Continue" entry with response id 0.
    if (comment.childType == TypeLetter::Nodule) {
        m_entries.append(PlayEntry{kContinueEntry, 0});
        return;
    }
    for (const Alternative& response : comment.alternatives)
        m_entries.append(PlayEntry{TextOrSubstitute(response.txtText), response.objectID});
    // A shortcut entry carries the id of its target response, so Choose and ResponseKey resolve
    // the target; a missing target shows the substitute text.
    for (const AlternativeShort& shortcut : comment.alternativeShorts) {
        const Alternative* response = m_doc.alternatives.Find(shortcut.alternativeID);
        m_entries.append(PlayEntry{TextOrSubstitute(response ? response->txtText : QString()), shortcut.alternativeID});
    }
}

void PlayEngine::ShowConclusion() {
    const Nodule& comment = m_doc.nodules.Item(m_current);
    m_screen = PlayScreen::Conclusion;
    m_entries.clear();
    m_commentText = SpokenText(comment.agentID, comment.txtText);
    // A conclusion has no entries, so Choose refuses every position on it.
    m_dialogText = m_commentText;
    m_picture = PictureOf(comment.agentID);
}

// m_current is kept, so HasTip, CurrentKey and ContinuationMode still refer to the last comment.
void PlayEngine::ShowDeadEnd() {
    m_screen = PlayScreen::DeadEnd;
    m_entries.clear();
    m_commentText = kEndOfConversationText;
    m_dialogText.clear();
    m_picture = kNoPictureCharacter;
    m_tipKey.clear();
    AddToTranscript(kEndOfConversationText);
}

// ---- The learner's steps ---------------------------------------------------

bool PlayEngine::Choose(int position) {
    // Choices count only on the comment screen, so no choice can be made while a tip is shown.
    if (m_screen != PlayScreen::Comment || position < 0 || position >= m_entries.size()) return false;
    const Nodule* comment = Current();
    if (!comment) return false;

    int next = 0;
    if (comment->childType == TypeLetter::Nodule) {
        // One step only: a loop of continuations waits for the next "Continue".
        next = LinkedComment(m_doc, comment->toNodeType, comment->toNodeID);
    } else {
        // A response that no longer exists is still written to the transcript with the substitute
        // text, and leads to a dead end.
        const Alternative* response = m_doc.alternatives.Find(m_entries.at(position).responseId);
        AddToTranscript(kYouPrefix + TextOrSubstitute(response ? response->txtText : QString()));
        if (response) next = LinkedComment(m_doc, response->toNodeType, response->toNodeID);
    }
    if (next == 0)
        ShowDeadEnd();
    else
        Show(next);
    return true;
}

// Any aside type other than the tip letter is treated as a tip shortcut. shownId receives the id
// as the comment names it (the shortcut's id for a shortcut), even when the tip itself is then
// missing.
const aside* PlayEngine::TipOf(const Nodule& comment, int* shownId) const {
    if (comment.asideID == 0) return nullptr;
    int tipId = comment.asideID;
    if (comment.asideType != TypeLetter::Aside) {
        const asideShort* shortcut = m_doc.AsideShorts.Find(comment.asideID);
        if (!shortcut) return nullptr;
        tipId = shortcut->asideID;
    }
    if (shownId) *shownId = comment.asideID;
    return m_doc.Asides.Find(tipId);
}

bool PlayEngine::HasTip() const {
    const Nodule* comment = Current();
    return comment && TipOf(*comment, nullptr);
}

bool PlayEngine::GetAdvice() {
    const Nodule* comment = Current();
    if (!comment || m_screen == PlayScreen::Nothing) return false;
    // A second request keeps the saved state, so Resume still returns to the screen from before
    // the first tip.
    if (m_screen == PlayScreen::Tip) return true;
    int shownId = 0;
    const aside* tip = TipOf(*comment, &shownId);
    if (!tip) return false;

    // Only the dialog text, the picture and the screen are saved; the comment text and entries
    // stay as they are under the tip.
    m_beforeTip = m_screen;
    m_savedDialogText = m_dialogText;
    m_savedPicture = m_picture;
    m_screen = PlayScreen::Tip;
    m_dialogText = SpokenText(tip->agentID, tip->txtText);
    m_picture = PictureOf(tip->agentID);
    // The key names what the comment links to: the tip itself, or the shortcut.
    const QChar shownType = comment->asideType == TypeLetter::Aside ? TypeLetter::Aside : TypeLetter::AsideShort;
    m_tipKey = BuildConversationKey(shownType, shownId);
    return true;
}

void PlayEngine::Resume() {
    // Does nothing unless a tip is showing.
    if (m_screen != PlayScreen::Tip) return;
    m_screen = m_beforeTip;
    m_dialogText = m_savedDialogText;
    m_picture = m_savedPicture;
    m_tipKey.clear();
}

// ---- What is shown ---------------------------------------------------------

const Nodule* PlayEngine::Current() const { return m_current ? m_doc.nodules.Find(m_current) : nullptr; }

// Looks only at the comment, so it stays true on the dead end and tip screens of a continuation
// comment.
bool PlayEngine::ContinuationMode() const {
    const Nodule* comment = Current();
    return comment && comment->childType == TypeLetter::Nodule;
}

QString PlayEngine::CurrentKey() const {
    return Current() ? BuildConversationKey(TypeLetter::Nodule, m_current) : QString();
}

QString PlayEngine::TipKey() const { return m_tipKey; }

QString PlayEngine::ResponseKey(int position) const {
    if (position < 0 || position >= m_entries.size()) return QString();
    const int id = m_entries.at(position).responseId;
    // The "Continue" entry (id 0) and removed responses give an empty key.
    if (id == 0 || !m_doc.alternatives.Contains(id)) return QString();
    return BuildConversationKey(TypeLetter::Alternative, id);
}

void PlayEngine::AddToTranscript(const QString& entry) {
    if (m_transcript.isEmpty())
        m_transcript = entry;
    else
        m_transcript += kEntrySeparator + entry;
}

// Gives "Name: text"; for agent 0 and empty text the result is kNoCharacterText + ": " +
// kNoTextWritten.
QString PlayEngine::SpokenText(int agentID, const QString& text) const {
    const Agent* character = agentID ? m_doc.Agents.Find(agentID) : nullptr;
    const QString name = character ? character->txtName : kNoCharacterText;
    return name + QStringLiteral(": ") + TextOrSubstitute(text);
}

// A character whose characterID is 0 shows no picture, the same as a missing character.
int PlayEngine::PictureOf(int agentID) const {
    const Agent* character = agentID ? m_doc.Agents.Find(agentID) : nullptr;
    return character && character->characterID != 0 ? character->characterID : kNoPictureCharacter;
}

}  // namespace talvero
