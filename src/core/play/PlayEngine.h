#pragma once

#include <QString>
#include <QVector>

namespace talvero {

class ConversationDocument;
struct Nodule;
struct aside;

// What the learner sees at a point of play.
enum class PlayScreen {
    Nothing,       // no comment can be played: the end-of-conversation text, no transcript
    Introduction,  // the conversation's introduction, waiting for "Start"
    Comment,       // a comment with its responses, or the single "Continue..."
    Conclusion,    // an endpoint, waiting for "Restart"
    Tip,           // the current comment's Coaching Tip, waiting for "Resume"
    DeadEnd,       // a response led nowhere: the end-of-conversation text
};

// One entry of the response list.
struct PlayEntry {
    QString text;        // the response's text, "<No text written!>", or "Continue..."
    int responseId = 0;  // the Learner Response said (through a shortcut: the response it refers to); 0 for "Continue..."
};

inline const QString kNoCharacterText = QStringLiteral("<No Character selected!>");
inline const QString kNoTextWritten = QStringLiteral("<No text written!>");
inline const QString kEndOfConversationText = QStringLiteral("<End of Conversation: No Character Comment exists!>");
inline const QString kContinueEntry = QStringLiteral("Continue...");
// The picture number of a speaker without a Character or whose Character has no picture.
constexpr int kNoPictureCharacter = 999999;

// Plays a conversation as a learner meets it: the current comment, the offered
// responses, the next comment after each choice, the Coaching Tip, conclusions,
// dead ends and the transcript. It reads the document and never changes it; a
// link to an object that no longer exists ends play there with the
// end-of-conversation text. Each step goes one comment further, so a loop of
// comments continuing into each other is played one "Continue" at a time.
class PlayEngine {
public:
    explicit PlayEngine(const ConversationDocument& document);

    // Starts at the comment a selected tree node belongs to (an empty key or the
    // Conversation node: the root comment, with its introduction when it has one).
    void Start(const QString& selectedKey);
    // "Start" on the introduction: the root comment itself.
    void StartAfterIntroduction();
    // "Restart" (and the start at the root): back to the root comment, keeping the transcript.
    void Restart();
    // "Say It" with the entry at this position of Entries(), or "Continue" in
    // continuation mode. False when no such entry is offered.
    bool Choose(int position);
    // "Get Advice": shows the current comment's tip. False when it has none.
    bool GetAdvice();
    // "Resume": back from the tip to the comment.
    void Resume();

    PlayScreen Screen() const { return m_screen; }
    // The comment being played, or nullptr (Nothing to play).
    const Nodule* Current() const;
    // Whether the current comment continues directly into a further comment.
    bool ContinuationMode() const;
    // The offered entries (empty on every screen but Comment and Tip: while a tip
    // is shown they stay as the comment offered them, for the list under the dialog).
    const QVector<PlayEntry>& Entries() const { return m_entries; }
    // Whether the current comment has a Coaching Tip that can be shown.
    bool HasTip() const;

    // The text of the comment field: "Character: text" of the current comment,
    // or the end-of-conversation text.
    QString CommentText() const { return m_commentText; }
    // The text of the dialog: the introduction, the conclusion's "Character: text"
    // or the tip's "Character: text".
    QString DialogText() const { return m_dialogText; }
    // The picture number for the scene or the dialog now shown (the speaker's
    // characterID, or kNoPictureCharacter).
    int PictureCharacter() const { return m_picture; }

    // Tree keys of what play marks: the current comment, the tip shown (its
    // Coaching Tip or Tip Shortcut node) and the response of an entry.
    QString CurrentKey() const;
    QString TipKey() const;
    QString ResponseKey(int position) const;

    // The transcript: its entries separated by an empty line (CR LF twice).
    const QString& Transcript() const { return m_transcript; }

private:
    int StartComment(const QString& selectedKey) const;
    void ShowStart();
    void ShowNothing();
    void Show(int commentId);
    void ShowComment();
    void ShowConclusion();
    void ShowDeadEnd();
    void AddToTranscript(const QString& entry);
    QString SpokenText(int agentID, const QString& text) const;
    int PictureOf(int agentID) const;
    // The tip a comment carries, directly or through a Tip Shortcut; shownId gets
    // the identifier of the object the comment names (the tip or the shortcut).
    const aside* TipOf(const Nodule& comment, int* shownId) const;

    const ConversationDocument& m_doc;
    int m_current = 0;
    PlayScreen m_screen = PlayScreen::Nothing;
    PlayScreen m_beforeTip = PlayScreen::Nothing;
    QString m_savedDialogText;  // the dialog and picture that the tip covers
    int m_savedPicture = kNoPictureCharacter;
    QVector<PlayEntry> m_entries;
    QString m_commentText;
    QString m_dialogText;
    int m_picture = kNoPictureCharacter;
    QString m_tipKey;
    QString m_transcript;
};

}  // namespace talvero
