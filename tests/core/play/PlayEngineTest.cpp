/*
 * Drives PlayEngine through small conversations built with the TestConversation helpers. PlayDoc
 * gives Character 1 a name and a picture, and Clinic and Chain lay out comments, responses,
 * shortcuts, a tip and endpoints. Each test builds a document and a PlayEngine over it, calls
 * Start with a selected key, then steps with Choose(index), StartAfterIntroduction, GetAdvice,
 * Resume and Restart. After each step it checks the screen, current comment, offered entries,
 * picture and transcript. The transcript joins "Speaker: text" and "You: text" lines with a blank
 * line between them, which the Entries helper rebuilds. Later groups damage links after building
 * the document to check that play ends on a dead end rather than following them.
 */
#include "core/play/PlayEngine.h"

#include "TestConversation.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace talvero {
namespace {

using test::TestConversation;

// The transcript expected from these entries.
QString Entries(const QStringList& entries) { return entries.join(QStringLiteral("\r\n\r\n")); }

// Reads only the text of each offered entry, in the order that Choose indexes them.
QStringList Texts(const PlayEngine& engine) {
    QStringList texts;
    for (const PlayEntry& e : engine.Entries()) texts << e.text;
    return texts;
}

// A new conversation whose Character 1 is Dr. Ward with picture 3, and helpers
// for comments and responses with a speaker and a text.
struct PlayDoc : TestConversation {
    // New() must run first so that the document exists. Character 1 then gets the name and picture
    // 3 that kHello and the picture checks expect.
    PlayDoc() {
        New();
        Agent& ward = doc.Agents.Item(1);
        ward.txtName = QStringLiteral("Dr. Ward");
        ward.characterID = 3;
    }
    // Adds a comment under parent and returns its key. The parent may be the root, a response, or
    // another comment, which then continues into the new one. endpoint marks a comment where play
    // concludes.
    QString Comment(const QString& parent, int agentID, const char* text, bool endpoint = false) {
        const QString key = AddComment(parent, QString(), endpoint);
        Nodule& c = doc.nodules.Item(Id(key));
        c.agentID = agentID;
        c.txtText = QString::fromUtf8(text);
        return key;
    }
    // Adds a response to the comment and returns its key. An empty text is offered as
    // kNoTextWritten.
    QString Response(const QString& comment, const char* text) {
        const QString key = AddResponse(comment);
        doc.alternatives.Item(Id(key)).txtText = QString::fromUtf8(text);
        return key;
    }
    Nodule& NoduleOf(const QString& key) { return doc.nodules.Item(Id(key)); }
};

// A clinic visit:
//   R "Hello." (Dr. Ward, tip S by Zoë Lee)
//     A "Fine."  -> G "Glad to hear." (Zoë Lee), which continues into
//                   K "Let us begin." (Dr. Ward, Tip Shortcut to S)
//                     B  "Bye."   -> E "See you." (Dr. Ward, endpoint)
//                     B2 "Again." -> Comment Shortcut to G
//                     Response Shortcut to A
//     Q ""       -> nowhere
struct Clinic : PlayDoc {
    // Keys of every object created, kept so tests can start play at any of them and compare
    // CurrentKey against them.
    QString R, A, Q, G, K, B, B2, E, tip, tipShortcut, commentShortcut, responseShortcut;

    Clinic() {
        // Zoë Lee becomes Character 2, which the comment G and the tip refer to through agentID 2.
        ops.AddNewAgentToList(QStringLiteral("Zoë Lee"), 0, 0);  // no picture chosen

        R = Comment(Root(), 1, "Hello.");
        A = Response(R, "Fine.");
        Q = Response(R, "");
        G = Comment(A, 2, "Glad to hear.");
        K = Comment(G, 1, "Let us begin.");
        B = Response(K, "Bye.");
        B2 = Response(K, "Again.");
        // E is the only endpoint, so saying "Bye." concludes play.
        E = Comment(B, 1, "See you.", true);
        commentShortcut = AddCommentShortcut(B2, G);
        // K gets a Response Shortcut to A, which is offered after K's own responses.
        responseShortcut = ops.AddNodeAlternativeShort(K, A, 0, QString());
        tip = AddTip(R, QStringLiteral("Listen"));
        aside& t = doc.Asides.Item(Id(tip));
        t.txtText = QStringLiteral("Listen first.");
        t.agentID = 2;
        // K gets a Tip Shortcut to R's tip, so advice works from both comments.
        tipShortcut = ops.AddNodeAsideShort(K, tip, 0, QString());
    }

};

// Expected lines have the form "Character name: text", which both CommentText and Transcript use.
const QString kHello = QStringLiteral("Dr. Ward: Hello.");
const QString kGlad = QStringLiteral("Zoë Lee: Glad to hear.");
const QString kBegin = QStringLiteral("Dr. Ward: Let us begin.");
const QString kTipText = QStringLiteral("Zoë Lee: Listen first.");

// ---- Where play starts -----------------------------------------------------

TEST(PlayEngineStart, EveryNodeTypeStartsAtItsComment) {
    Clinic c;
    struct Case {
        QString selected;
        QString current;
        PlayScreen screen;
    };
    // Start resolves the selected key to a comment. A response or Response Shortcut starts at the
    // comment that owns it, a tip or Tip Shortcut starts at its comment, and a Comment Shortcut
    // starts at the comment it refers to. An empty key or the root starts at the root comment. An
    // endpoint opens on its conclusion, and keys that resolve to nothing leave no current comment.
    const std::vector<Case> cases = {
        {QString(), c.R, PlayScreen::Comment},
        {c.Root(), c.R, PlayScreen::Comment},
        {c.R, c.R, PlayScreen::Comment},
        {c.G, c.G, PlayScreen::Comment},
        {c.E, c.E, PlayScreen::Conclusion},
        {c.commentShortcut, c.G, PlayScreen::Comment},
        {c.B, c.K, PlayScreen::Comment},
        {c.Q, c.R, PlayScreen::Comment},
        {c.responseShortcut, c.K, PlayScreen::Comment},
        {c.tip, c.R, PlayScreen::Comment},
        {c.tipShortcut, c.K, PlayScreen::Comment},
        // Keys that name nothing playable.
        {TestConversation::N(999), QString(), PlayScreen::Nothing},
        {TestConversation::L(999), QString(), PlayScreen::Nothing},
        {QStringLiteral("PN"), QString(), PlayScreen::Nothing},
        {QStringLiteral("CNxxxxxxxx"), QString(), PlayScreen::Nothing},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.selected.toStdString());
        // Each row gets a fresh engine, since Start changes the engine's state.
        PlayEngine engine(c.doc);
        engine.Start(k.selected);
        EXPECT_EQ(engine.Screen(), k.screen);
        EXPECT_EQ(engine.CurrentKey(), k.current);
        // Current() must be non-null exactly when a current key is expected.
        EXPECT_EQ(engine.Current() != nullptr, !k.current.isEmpty());
    }
}

TEST(PlayEngineStart, TheIntroductionComesFirstWheneverPlayStartsAtTheRoot) {
    Clinic c;
    // With an introduction, a start at the root first shows the Introduction screen.
    c.doc.ConversationIntro = QStringLiteral("Meet the patient.\r\nBe kind.");
    struct Case {
        QString selected;
        PlayScreen screen;
    };
    // The introduction appears only when play starts at the root comment, including through R's
    // tip; a start at G skips it.
    for (const Case& k : std::vector<Case>{{QString(), PlayScreen::Introduction},
                                           {c.Root(), PlayScreen::Introduction},
                                           {c.R, PlayScreen::Introduction},
                                           {c.tip, PlayScreen::Introduction},
                                           {c.G, PlayScreen::Comment}}) {
        SCOPED_TRACE(k.selected.toStdString());
        PlayEngine engine(c.doc);
        engine.Start(k.selected);
        EXPECT_EQ(engine.Screen(), k.screen);
    }

    PlayEngine engine(c.doc);
    engine.Start(QString());
    EXPECT_EQ(engine.DialogText(), c.doc.ConversationIntro);
    EXPECT_EQ(engine.CurrentKey(), c.R);
    // During the introduction the root is already current, but nothing is offered or transcribed,
    // and Choose fails.
    EXPECT_TRUE(engine.Entries().isEmpty());
    EXPECT_TRUE(engine.Transcript().isEmpty());
    EXPECT_FALSE(engine.Choose(0));

    // Leaving the introduction shows the root comment and transcribes it. R's responses are
    // offered, with Q's empty text shown as kNoTextWritten.
    engine.StartAfterIntroduction();
    EXPECT_EQ(engine.Screen(), PlayScreen::Comment);
    EXPECT_EQ(engine.CommentText(), kHello);
    EXPECT_EQ(engine.Transcript(), kHello);
    EXPECT_EQ(Texts(engine), (QStringList{QStringLiteral("Fine."), kNoTextWritten}));

    // "Start" only means something on the introduction.
    engine.StartAfterIntroduction();
    EXPECT_EQ(engine.Transcript(), kHello);
}

TEST(PlayEngineStart, AnEndpointAsRootShowsItsConclusionAfterTheIntroduction) {
    TestConversation t;
    t.New();
    // A root that is itself an endpoint ends on its conclusion with or without an introduction,
    // and the conclusion adds nothing to the transcript.
    t.AddComment(t.Root(), QStringLiteral("Only"), true);
    for (bool withIntro : {false, true}) {
        SCOPED_TRACE(withIntro);
        t.doc.ConversationIntro = withIntro ? QStringLiteral("Hi") : QString();
        PlayEngine engine(t.doc);
        engine.Start(QString());
        if (withIntro) {
            EXPECT_EQ(engine.Screen(), PlayScreen::Introduction);
            engine.StartAfterIntroduction();
        }
        EXPECT_EQ(engine.Screen(), PlayScreen::Conclusion);
        EXPECT_TRUE(engine.Transcript().isEmpty());
    }
}

// ---- Comments and their entries ----------------------------------------------

TEST(PlayEngineComment, OffersResponsesThenResponseShortcutsInOrder) {
    Clinic c;
    PlayEngine engine(c.doc);
    engine.Start(c.K);
    // K has responses, so this is not continuation mode, and the entries are responses to say.
    EXPECT_FALSE(engine.ContinuationMode());
    EXPECT_EQ(engine.CommentText(), kBegin);
    EXPECT_EQ(engine.PictureCharacter(), 3);
    EXPECT_TRUE(engine.DialogText().isEmpty());
    // Own responses come first in the order they were added, then the Response Shortcut, whose
    // entry shows A's text.
    EXPECT_EQ(Texts(engine), (QStringList{QStringLiteral("Bye."), QStringLiteral("Again."), QStringLiteral("Fine.")}));
    const int a = TestConversation::Id(c.A);
    // The shortcut entry's responseId is A's id, not the shortcut's own id.
    EXPECT_EQ(engine.Entries().at(2).responseId, a);
    // The shortcut's entry marks the response it refers to.
    EXPECT_EQ(engine.ResponseKey(0), c.B);
    EXPECT_EQ(engine.ResponseKey(1), c.B2);
    EXPECT_EQ(engine.ResponseKey(2), c.A);
    // Indexes outside the three entries give an empty key, and Choose returns false without
    // touching the transcript.
    EXPECT_EQ(engine.ResponseKey(3), QString());
    EXPECT_EQ(engine.ResponseKey(-1), QString());
    EXPECT_FALSE(engine.Choose(3));
    EXPECT_FALSE(engine.Choose(-1));
    EXPECT_EQ(engine.Transcript(), kBegin);

    // Through the Response Shortcut: the response it refers to is said and followed.
    EXPECT_TRUE(engine.Choose(2));
    // A leads to G, so the transcript gains the said line and G's line.
    EXPECT_EQ(engine.CurrentKey(), c.G);
    EXPECT_EQ(engine.Transcript(), Entries({kBegin, QStringLiteral("You: Fine."), kGlad}));
}

TEST(PlayEngineComment, ContinuationStepsAddNoResponseEntry) {
    Clinic c;
    PlayEngine engine(c.doc);
    engine.Start(QString());
    // A leads to G, which has no responses of its own and continues into K.
    ASSERT_TRUE(engine.Choose(0));
    EXPECT_EQ(engine.CurrentKey(), c.G);
    EXPECT_TRUE(engine.ContinuationMode());
    ASSERT_EQ(engine.Entries().size(), 1);
    // A continuation offers a single kContinueEntry entry, with responseId 0 and no response key.
    EXPECT_EQ(engine.Entries().at(0).text, kContinueEntry);
    EXPECT_EQ(engine.Entries().at(0).responseId, 0);
    EXPECT_EQ(engine.ResponseKey(0), QString());
    EXPECT_EQ(engine.PictureCharacter(), kNoPictureCharacter);  // Zoë Lee has no picture

    // Continuing adds only the next comment's line; this step writes no "You:" line.
    ASSERT_TRUE(engine.Choose(0));
    EXPECT_EQ(engine.CurrentKey(), c.K);
    EXPECT_EQ(engine.Transcript(), Entries({kHello, QStringLiteral("You: Fine."), kGlad, kBegin}));
}

TEST(PlayEngineComment, ACommentShortcutLeadsToTheCommentItRefersTo) {
    Clinic c;
    PlayEngine engine(c.doc);
    engine.Start(c.K);
    ASSERT_TRUE(engine.Choose(1));  // "Again." through the Comment Shortcut to G
    EXPECT_EQ(engine.CurrentKey(), c.G);
    EXPECT_EQ(engine.Screen(), PlayScreen::Comment);
    EXPECT_EQ(engine.Transcript(), Entries({kBegin, QStringLiteral("You: Again."), kGlad}));
}

TEST(PlayEngineComment, AResponseReadingContinueIsAnOrdinaryResponse) {
    Clinic c;
    // Giving B the continuation label does not make K a continuation, because the mode depends on
    // the document's structure. Choosing B still writes a "You:" line and follows B to the
    // endpoint.
    c.doc.alternatives.Item(TestConversation::Id(c.B)).txtText = kContinueEntry;
    PlayEngine engine(c.doc);
    engine.Start(c.K);
    EXPECT_FALSE(engine.ContinuationMode());
    EXPECT_EQ(engine.ResponseKey(0), c.B);
    ASSERT_TRUE(engine.Choose(0));
    EXPECT_EQ(engine.Screen(), PlayScreen::Conclusion);
    EXPECT_EQ(engine.Transcript(), Entries({kBegin, QStringLiteral("You: Continue...")}));
}

// ---- Where play ends -------------------------------------------------------

TEST(PlayEngineEnd, AResponseLeadingNowhereIsADeadEnd) {
    Clinic c;
    PlayEngine engine(c.doc);
    engine.Start(QString());
    // Q has no text and leads nowhere, so play stops on the dead end screen with nothing offered.
    ASSERT_TRUE(engine.Choose(1));
    EXPECT_EQ(engine.Screen(), PlayScreen::DeadEnd);
    EXPECT_EQ(engine.CommentText(), kEndOfConversationText);
    EXPECT_EQ(engine.PictureCharacter(), kNoPictureCharacter);
    EXPECT_TRUE(engine.Entries().isEmpty());
    EXPECT_EQ(engine.CurrentKey(), c.R);  // the comment stays, and so does its tip
    EXPECT_TRUE(engine.HasTip());
    // The dead end writes the said line, using kNoTextWritten for the empty text, and then the end
    // text.
    EXPECT_EQ(engine.Transcript(),
              Entries({kHello, QStringLiteral("You: ") + kNoTextWritten, kEndOfConversationText}));
    EXPECT_FALSE(engine.Choose(0));

    // Advice is still there, and Resume comes back to the dead end.
    ASSERT_TRUE(engine.GetAdvice());
    engine.Resume();
    EXPECT_EQ(engine.Screen(), PlayScreen::DeadEnd);
    EXPECT_EQ(engine.CommentText(), kEndOfConversationText);
    EXPECT_EQ(engine.PictureCharacter(), kNoPictureCharacter);
}

TEST(PlayEngineEnd, AConclusionThroughSayItAddsNoEntryAndRestartKeepsTheTranscript) {
    Clinic c;
    for (bool withIntro : {false, true}) {
        SCOPED_TRACE(withIntro);
        // Each pass sets the introduction before it constructs its engine, so both passes can
        // share one Clinic.
        c.doc.ConversationIntro = withIntro ? QStringLiteral("Welcome.") : QString();
        PlayEngine engine(c.doc);
        engine.Start(c.K);
        // B leads to the endpoint E. Its conclusion shows as dialog text with Dr. Ward's picture,
        // offers nothing and is not transcribed.
        ASSERT_TRUE(engine.Choose(0));
        EXPECT_EQ(engine.Screen(), PlayScreen::Conclusion);
        EXPECT_EQ(engine.CurrentKey(), c.E);
        EXPECT_EQ(engine.DialogText(), QStringLiteral("Dr. Ward: See you."));
        EXPECT_EQ(engine.PictureCharacter(), 3);
        EXPECT_TRUE(engine.Entries().isEmpty());
        const QString played = Entries({kBegin, QStringLiteral("You: Bye.")});
        EXPECT_EQ(engine.Transcript(), played);
        EXPECT_FALSE(engine.Choose(0));

        // Restart returns to the root comment and keeps the transcript so far. With an
        // introduction, that screen comes first, and R's line is added only once play starts.
        engine.Restart();
        EXPECT_EQ(engine.CurrentKey(), c.R);
        if (withIntro) {
            EXPECT_EQ(engine.Screen(), PlayScreen::Introduction);
            EXPECT_EQ(engine.Transcript(), played);
            engine.StartAfterIntroduction();
        }
        EXPECT_EQ(engine.Screen(), PlayScreen::Comment);
        EXPECT_EQ(engine.Transcript(), Entries({played, kHello}));
    }
}

// Root X (no Character, no text): P "Go." -> Y, which continues into W (endpoint);
// P2 "Round." -> V, which continues through a Comment Shortcut into W.
struct Chain : PlayDoc {
    QString X, P, P2, Y, V, W, toW;
    Chain() {
        // X has agent 0 and no text, so it shows kNoCharacterText and kNoTextWritten.
        X = Comment(Root(), 0, "");
        P = Response(X, "Go.");
        P2 = Response(X, "Round.");
        Y = Comment(P, 1, "Straight on.");
        W = Comment(Y, 1, "Done.", true);
        V = Comment(P2, 1, "The long way.");
        // V continues through the shortcut, so both paths reach W with a single Continue.
        toW = AddCommentShortcut(V, W);
    }
};

TEST(PlayEngineEnd, AConclusionThroughContinueDirectlyOrThroughAShortcut) {
    Chain c;
    // The expected line for X joins the speaker and text substitutes as any speaker line would be
    // joined.
    const QString noOne = kNoCharacterText + QStringLiteral(": ") + kNoTextWritten;
    struct Case {
        int response;
        QString said;
        QString between;
    };
    for (const Case& k : {Case{0, QStringLiteral("You: Go."), QStringLiteral("Dr. Ward: Straight on.")},
                          Case{1, QStringLiteral("You: Round."), QStringLiteral("Dr. Ward: The long way.")}}) {
        SCOPED_TRACE(k.response);
        PlayEngine engine(c.doc);
        engine.Start(QString());
        EXPECT_EQ(engine.CommentText(), noOne);
        EXPECT_EQ(engine.PictureCharacter(), kNoPictureCharacter);
        ASSERT_TRUE(engine.Choose(k.response));
        EXPECT_TRUE(engine.ContinuationMode());
        // The Continue step lands on the endpoint W, so W's line becomes dialog text and the
        // transcript ends with the comment before it.
        ASSERT_TRUE(engine.Choose(0));
        EXPECT_EQ(engine.Screen(), PlayScreen::Conclusion);
        EXPECT_EQ(engine.CurrentKey(), c.W);
        EXPECT_EQ(engine.DialogText(), QStringLiteral("Dr. Ward: Done."));
        EXPECT_EQ(engine.Transcript(), Entries({noOne, k.said, k.between}));
    }
}

// ---- Coaching Tips ---------------------------------------------------------

TEST(PlayEngineTip, GetAdviceShowsTheTipDirectlyOrThroughATipShortcut) {
    Clinic c;
    struct Case {
        QString start;
        QString tipKey;
    };
    // Starting at R uses its tip directly, and starting at K uses the Tip Shortcut; TipKey reports
    // whichever one the comment holds.
    for (const Case& k : {Case{c.R, c.tip}, Case{c.K, c.tipShortcut}}) {
        SCOPED_TRACE(k.start.toStdString());
        PlayEngine engine(c.doc);
        engine.Start(k.start);
        // Saved to check that the tip screen leaves the comment, entries and picture as they were.
        const QString comment = engine.CommentText();
        const QStringList entries = Texts(engine);
        const int picture = engine.PictureCharacter();
        EXPECT_TRUE(engine.HasTip());
        ASSERT_TRUE(engine.GetAdvice());
        EXPECT_EQ(engine.Screen(), PlayScreen::Tip);
        EXPECT_EQ(engine.DialogText(), kTipText);
        // The tip's speaker is Zoë Lee, who has no picture, so the picture reads
        // kNoPictureCharacter during advice.
        EXPECT_EQ(engine.PictureCharacter(), kNoPictureCharacter);
        EXPECT_EQ(engine.TipKey(), k.tipKey);
        EXPECT_EQ(engine.CommentText(), comment);
        EXPECT_EQ(Texts(engine), entries);  // the list under the dialog stays as it was
        // Nothing can be said while the tip is showing.
        EXPECT_FALSE(engine.Choose(0));
        EXPECT_EQ(engine.Transcript(), comment);  // a tip adds no entry

        // Resume returns to the comment screen, clears TipKey and restores the comment's picture.
        engine.Resume();
        EXPECT_EQ(engine.Screen(), PlayScreen::Comment);
        EXPECT_EQ(engine.TipKey(), QString());
        EXPECT_EQ(engine.PictureCharacter(), picture);
        EXPECT_TRUE(engine.DialogText().isEmpty());
        EXPECT_EQ(Texts(engine), entries);
        // A response can be said at once after Resume.
        EXPECT_TRUE(engine.Choose(0));
    }
}

TEST(PlayEngineTip, NoAdviceWithoutATipThatExists) {
    struct Case {
        const char* label;
        QString start;
        std::function<void(Clinic&)> damage;
    };
    Clinic shape;  // only for the keys, which every Clinic shares
    // Each row breaks the tip link at a different point: G has no tip, R's tip id points at
    // nothing, K's Tip Shortcut id points at nothing, or the shortcut is retargeted to a missing
    // tip.
    const std::vector<Case> cases = {
        {"no tip", shape.G, [](Clinic&) {}},
        {"tip gone", shape.R, [](Clinic& c) { c.NoduleOf(c.R).asideID = 999; }},
        {"Tip Shortcut gone", shape.K, [](Clinic& c) { c.NoduleOf(c.K).asideID = 999; }},
        {"Tip Shortcut to a tip that is gone", shape.K,
         [](Clinic& c) { c.doc.AsideShorts.Retarget(c.doc.AsideShorts.Item(Clinic::Id(c.tipShortcut)), 999); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        // Each row gets a fresh Clinic, since its damage changes the document.
        Clinic c;
        k.damage(c);
        PlayEngine engine(c.doc);
        engine.Start(k.start);
        // HasTip and GetAdvice both need a tip that resolves, so the screen stays on the comment.
        EXPECT_FALSE(engine.HasTip());
        EXPECT_FALSE(engine.GetAdvice());
        EXPECT_EQ(engine.Screen(), PlayScreen::Comment);
        EXPECT_EQ(engine.TipKey(), QString());
        engine.Resume();  // nothing to resume from
        EXPECT_EQ(engine.Screen(), PlayScreen::Comment);
    }
}

TEST(PlayEngineTip, ATipWithoutCharacterOrTextShowsTheSubstitutes) {
    Clinic c;
    // A tip with agent 0 and empty text falls back to the same substitutes a comment uses.
    aside& t = c.doc.Asides.Item(TestConversation::Id(c.tip));
    t.agentID = 0;
    t.txtText.clear();
    PlayEngine engine(c.doc);
    engine.Start(c.R);
    ASSERT_TRUE(engine.GetAdvice());
    EXPECT_EQ(engine.DialogText(), kNoCharacterText + QStringLiteral(": ") + kNoTextWritten);
    EXPECT_EQ(engine.PictureCharacter(), kNoPictureCharacter);
}

// ---- Missing data ----------------------------------------------------------

TEST(PlayEngineMissing, NothingToPlayWithoutARootComment) {
    TestConversation t;
    t.New();
    const QString only = t.AddComment(t.Root());
    t.doc.ConversationIntro = QStringLiteral("Hi");
    struct Case {
        const char* label;
        std::function<void()> damage;
    };
    // A root comment exists, but both rows point RootNodeID elsewhere: at 0, or at an id that has
    // no comment.
    for (const Case& k : {Case{"no root yet", [&] { t.doc.RootNodeID = 0; }},
                          Case{"root removed", [&] { t.doc.RootNodeID = 12345; }}}) {
        SCOPED_TRACE(k.label);
        k.damage();
        PlayEngine engine(t.doc);
        engine.Start(QString());
        // Without a root comment, play shows Nothing with the end text, offers nothing, refuses
        // advice, and stays there after Restart.
        EXPECT_EQ(engine.Screen(), PlayScreen::Nothing);
        EXPECT_EQ(engine.CommentText(), kEndOfConversationText);
        EXPECT_EQ(engine.Current(), nullptr);
        EXPECT_EQ(engine.CurrentKey(), QString());
        EXPECT_TRUE(engine.Transcript().isEmpty());
        EXPECT_TRUE(engine.Entries().isEmpty());
        EXPECT_FALSE(engine.Choose(0));
        EXPECT_FALSE(engine.GetAdvice());
        engine.Restart();
        EXPECT_EQ(engine.Screen(), PlayScreen::Nothing);
    }
}

TEST(PlayEngineMissing, SpeakersWithoutCharacterOrPicture) {
    Clinic c;
    Nodule& k = c.NoduleOf(c.K);
    struct Case {
        int agentID;
        QString text;
        int picture;
    };
    const QString said = QStringLiteral(": Let us begin.");
    // Character 1 has picture 3 and Character 2 has none. Agent 0, and agent 77, which names no
    // Character, both use kNoCharacterText and no picture.
    for (const Case& e : {Case{1, QStringLiteral("Dr. Ward") + said, 3},
                          Case{2, QStringLiteral("Zoë Lee") + said, kNoPictureCharacter},
                          Case{0, kNoCharacterText + said, kNoPictureCharacter},
                          Case{77, kNoCharacterText + said, kNoPictureCharacter}}) {  // a Character gone
        SCOPED_TRACE(e.agentID);
        // k refers into c.doc, so each row rewrites K's speaker before a new engine reads it.
        k.agentID = e.agentID;
        PlayEngine engine(c.doc);
        engine.Start(c.K);
        EXPECT_EQ(engine.CommentText(), e.text);
        EXPECT_EQ(engine.PictureCharacter(), e.picture);
    }
}

// ---- Damaged links and loops -------------------------------------------------

TEST(PlayEngineMends, ALinkToAnObjectThatIsGoneEndsPlayThere) {
    struct Case {
        const char* label;
        QString start;
        int choice;
        std::function<void(Clinic&)> damage;
        QString said;  // the "You:" entry, empty for a continuation
    };
    Clinic shape;  // only for the keys, which every Clinic shares
    // Each row points one link at id 999 or at nothing, then chooses the entry that follows that
    // link; play must stop on a dead end instead. A Response Shortcut to a missing response has no
    // text to say, so its said line uses kNoTextWritten.
    const std::vector<Case> cases = {
        {"response to a missing comment", shape.R, 0,
         [](Clinic& c) { c.doc.alternatives.Item(Clinic::Id(c.A)).toNodeID = 999; }, QStringLiteral("You: Fine.")},
        {"response to a missing Comment Shortcut", shape.K, 1,
         [](Clinic& c) { c.doc.alternatives.Item(Clinic::Id(c.B2)).toNodeID = 999; }, QStringLiteral("You: Again.")},
        {"Comment Shortcut to a missing comment", shape.K, 1,
         [](Clinic& c) {
             c.doc.noduleShorts.Retarget(c.doc.noduleShorts.Item(Clinic::Id(c.commentShortcut)), 999);
         },
         QStringLiteral("You: Again.")},
        {"Response Shortcut to a missing response", shape.K, 2,
         [](Clinic& c) {
             c.doc.alternativeShorts.Retarget(c.doc.alternativeShorts.Item(Clinic::Id(c.responseShortcut)), 999);
         },
         QStringLiteral("You: ") + kNoTextWritten},
        {"continuation to a missing comment", shape.G, 0,
         [](Clinic& c) { c.NoduleOf(c.G).toNodeID = 999; }, QString()},
        {"continuation to nothing", shape.G, 0,
         [](Clinic& c) {
             c.NoduleOf(c.G).toNodeID = 0;
             c.NoduleOf(c.G).toNodeType = TypeLetter::None;
         },
         QString()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        Clinic c;
        k.damage(c);
        PlayEngine engine(c.doc);
        engine.Start(k.start);
        ASSERT_EQ(engine.Screen(), PlayScreen::Comment);
        const QString shown = engine.CommentText();
        EXPECT_TRUE(engine.Choose(k.choice));
        EXPECT_EQ(engine.Screen(), PlayScreen::DeadEnd);
        EXPECT_EQ(engine.CommentText(), kEndOfConversationText);
        // The expected transcript is the comment shown at the start, the said line unless the step
        // was a continuation, and then the end text.
        QStringList expected{shown};
        if (!k.said.isEmpty()) expected << k.said;
        expected << kEndOfConversationText;
        EXPECT_EQ(engine.Transcript(), Entries(expected));
    }
}

TEST(PlayEngineMends, ALoopOfContinuationsIsPlayedOneStepPerContinue) {
    TestConversation t;
    t.New();
    const QString first = t.AddComment(t.Root(), QStringLiteral("First"));
    const QString second = t.AddComment(first, QStringLiteral("Second"));
    // first continues into second, and second continues through a Comment Shortcut back to first,
    // which makes a loop.
    t.AddCommentShortcut(second, first);
    t.doc.nodules.Item(TestConversation::Id(first)).txtText = QStringLiteral("One");
    t.doc.nodules.Item(TestConversation::Id(second)).txtText = QStringLiteral("Two");
    // These comments have no speaker, so their lines begin with kNoCharacterText.
    const QString one = kNoCharacterText + QStringLiteral(": One");
    const QString two = kNoCharacterText + QStringLiteral(": Two");

    PlayEngine engine(t.doc);
    engine.Start(QString());
    QStringList expected{one};
    // Each Continue moves one comment and adds one line, alternating Two and One, so the loop
    // advances only when chosen.
    for (int step = 1; step <= 5; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(engine.ContinuationMode());
        ASSERT_TRUE(engine.Choose(0));
        expected << (step % 2 ? two : one);
        EXPECT_EQ(engine.CurrentKey(), step % 2 ? second : first);
        EXPECT_EQ(engine.Transcript(), Entries(expected));
    }
}

}  // namespace
}  // namespace talvero
