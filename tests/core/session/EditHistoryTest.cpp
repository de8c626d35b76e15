// Undo and redo through the document session: every kind of edit, undone and
// redone, must give back the very document and tree it started from.

#include "../RandomSteps.h"
#include "core/diag/TalveroError.h"
#include "core/editing/Clipboard.h"
#include "core/editing/ConsistencyCheck.h"
#include "core/editing/DropRules.h"
#include "core/editing/MemoryTree.h"
#include "core/file/DocumentFile.h"
#include "core/model/Keys.h"
#include "core/session/DocumentSession.h"
#include "core/wizard/WizardGeneration.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace talvero {
namespace {

QString Key(QChar letter, int id) { return BuildConversationKey(letter, id); }
int Id(const QString& key) { return GetIDFromKey(key); }
const QString kRoot = Key(TypeLetter::Conversation, 0);
// Letter under which the picture change in RandomEditor records a character edit with EditObject.
const QChar kCharacter = EditHistory::kCharacterLetter;

// The document as saved, and the tree with its texts, pictures and order.
QByteArray Snapshot(const DocumentSession& session, const MemoryTree& tree) {
    // The document is written by DocumentXml with the same fixed arguments every time, so equal
    // documents give equal bytes. Each tree node then adds a line of depth, key, text and image in
    // walk order, so nesting and child order are compared as well as the XML.
    QByteArray out = DocumentXml(session.Document(), false, QStringLiteral("FIXED1")).toUtf8();
    tree.Walk([&](const QString& key, int depth) {
        out += QByteArray::number(depth) + ' ' + key.toUtf8() + ' ' + tree.Text(key).toUtf8() + ' ' +
               tree.Image(key).toUtf8() + '\n';
    });
    return out;
}

// Answers no paste question: ShowMessage is overridden to do nothing, so pastes run without
// showing anything.
struct NoQuestions : PasteQuestions {
    void ShowMessage(const QString&, MessageIcon) override {}
};

// Records what the session tells its views. restored counts DocumentRestored calls, and
// modifiedTold keeps each ModifiedChanged value in order, e.g. {true, false, true, false} in the
// saved-state test.
struct Views : DocumentViews {
    int restored = 0;
    std::vector<bool> modifiedTold;
    void DocumentRestored() override { ++restored; }
    void ModifiedChanged(bool modified) override { modifiedTold.push_back(modified); }
};

// An in-memory tree that can be told to fail on a later Add, to break a paste
// half-way.
struct BreakableTree : MemoryTree {
    // Counts down once per Add. When it reads 0, the Add calls Fail before the base class adds
    // anything, and since it is not decremented there, every later Add fails too until it is set
    // back to -1. With 3, three adds go through and the fourth fails.
    int addsBeforeFailure = -1;  // -1: never fails
    void Add(const QString& parentKey, const QString& key, const QString& text, const QString& image) override {
        if (addsBeforeFailure == 0) Fail(ErrorNumber::InvalidArgument, QStringLiteral("injected failure"));
        if (addsBeforeFailure > 0) --addsBeforeFailure;
        MemoryTree::Add(parentKey, key, text, image);
    }
};

// Members are initialised in declaration order, so tree and views exist before session is built
// from them, and ops and doc are then references into that session. now is the clock the session
// reads; tests move it forward to decide whether typing joins the entry before it.
struct HistoryFixture : ::testing::Test {
    BreakableTree tree;
    Views views;
    DocumentSession session{tree, &views};
    ConversationTree& ops = session.Ops();
    ConversationDocument& doc = session.Document();
    std::int64_t now = 0;

    // Installs the clock and starts a new document. Loops in the tests call SetUp again to begin
    // each case from a fresh document and history.
    void SetUp() override {
        session.SetClock([this] { return now; });
        session.New();
    }
    // Each add helper opens an EditStep named Add for just the one call, so every add is recorded
    // as its own undo entry. The step closes when the function returns, after the new key is
    // taken.
    QString AddComment(const QString& parent, const QString& name) {
        DocumentSession::EditStep step(session, QStringLiteral("Add"));
        return ops.AddNodeNodule(parent, BuildPaletteKey(TypeLetter::Nodule), 0, name, false);
    }
    QString AddResponse(const QString& parent, const QString& name) {
        DocumentSession::EditStep step(session, QStringLiteral("Add"));
        return ops.AddNodeAlternative(parent, BuildPaletteKey(TypeLetter::Alternative), 0, name);
    }
    // Adds a comment shortcut below parent that refers to the comment target.
    QString AddShortcut(const QString& parent, const QString& target) {
        DocumentSession::EditStep step(session, QStringLiteral("Add"));
        return ops.AddNodeNoduleShort(parent, target, 0, QString(), false, false);
    }
    // Records through TypeInto under the field name text, so successive calls for the same object
    // may join into one entry, depending on the clock. The lambda writes doc.nodules, so key must
    // be a comment key.
    void Type(const QString& key, const QString& text) {
        session.TypeInto(GetObjectTypeFromKey(key), Id(key), QStringLiteral("text"),
                         [&] { doc.nodules.Item(Id(key)).txtText = text; });
    }
};

// ---- Seeded random edits of every kind ------------------------------------------------

class RandomEditor {
public:
    // Picks come from one mt19937 seeded per editor, so a failing seed and step repeat exactly.
    // Cut text arrives through the session's read-back callback into m_clipboard, where case 17
    // pastes it again.
    RandomEditor(HistoryFixture& f, unsigned seed) : m_f(f), m_rng(seed) {
        // A cut's copy arrives once it has been read back, as on the clipboard.
        m_f.session.SetCutReadBack([this](const QString& text) { m_clipboard = text; });
    }
    // The callback captures this, so it is cleared before the editor goes while the session lives
    // on.
    ~RandomEditor() { m_f.session.SetCutReadBack(nullptr); }

    // One random edit; returns what it was.
    QString Step() {
        m_f.now += 5000;  // no two random edits join
        // Keys are taken before the edit, in walk order. anyKey picks uniformly among all of them,
        // so any case may get a key its edit turns down.
        const std::vector<QString> keys = Keys();
        auto anyKey = [&]() { return keys[Pick(int(keys.size()))]; };
        ConversationDocument& doc = m_f.doc;
        DocumentSession& session = m_f.session;
        ConversationTree& ops = m_f.ops;
        // Pastes can double a document: removals keep it near a size where every
        // step can be compared in full, however long the run.
        const int size = doc.nodules.Count() + doc.alternatives.Count();
        // Up to 120 objects the switch picks among cases 0 to 17. Above that, Pick(22) sends 18 to
        // 21 to the default deletion, so 4 picks in 22 delete besides case 10; above 400 every
        // step deletes. Example: 130 objects and a pick of 19 remove a random node.
        const bool big = size > 120;
        switch (size > 400 ? 18 : Pick(big ? 22 : 18)) {
        case 0: case 1: case 2: {
            const QString parent = anyKey();
            // An empty result means nothing was tried; the test then expects the history state and
            // the snapshot both unchanged.
            if (!CanTakeComment(parent)) return QString();
            DocumentSession::EditStep step(session, QStringLiteral("Add"));
            ops.AddNodeNodule(parent, BuildPaletteKey(TypeLetter::Nodule), 0, QString(), Pick(4) == 0);
            return QStringLiteral("add comment below ") + parent;
        }
        case 3: case 4: {
            const QString parent = anyKey();
            // Responses go only below comments whose children are not comments. A third of the
            // time, when responses exist, a shortcut to a random existing response is added
            // instead.
            if (GetObjectTypeFromKey(parent) != TypeLetter::Nodule) return QString();
            const Nodule& c = doc.nodules.Item(Id(parent));
            if (c.childType == TypeLetter::Nodule) return QString();
            DocumentSession::EditStep step(session, QStringLiteral("Add"));
            if (Pick(3) == 0 && !doc.alternatives.IsEmpty()) {
                const std::vector<int> responses = doc.alternatives.Ids();
                ops.AddNodeAlternativeShort(parent, Key(TypeLetter::Alternative, responses[Pick(int(responses.size()))]), 0, QString());
                return QStringLiteral("add response shortcut below ") + parent;
            }
            ops.AddNodeAlternative(parent, BuildPaletteKey(TypeLetter::Alternative), 0, QString());
            return QStringLiteral("add response below ") + parent;
        }
        case 5: {
            const QString parent = anyKey();
            // A tip is added only to a comment with asideID 0. Half the time, when tips exist, the
            // new node is a shortcut to an existing one.
            if (GetObjectTypeFromKey(parent) != TypeLetter::Nodule || doc.nodules.Item(Id(parent)).asideID != 0) return QString();
            DocumentSession::EditStep step(session, QStringLiteral("Add"));
            if (Pick(2) == 0 && !doc.Asides.IsEmpty()) {
                const std::vector<int> tips = doc.Asides.Ids();
                ops.AddNodeAsideShort(parent, Key(TypeLetter::Aside, tips[Pick(int(tips.size()))]), 0, QString());
                return QStringLiteral("add tip shortcut below ") + parent;
            }
            ops.AddNodeAside(parent, BuildPaletteKey(TypeLetter::Aside), 0, QString());
            return QStringLiteral("add tip below ") + parent;
        }
        case 6: {
            const QString parent = anyKey();
            // The root never gets a comment shortcut here. The shortcut copies its target's
            // conclusion and interrupt flags, and the target may be any comment, the parent's own
            // ancestors included.
            if (!CanTakeComment(parent) || GetObjectTypeFromKey(parent) == TypeLetter::Conversation || doc.nodules.IsEmpty())
                return QString();
            const std::vector<int> comments = doc.nodules.Ids();
            const int target = comments[Pick(int(comments.size()))];
            const Nodule& t = doc.nodules.Item(target);
            DocumentSession::EditStep step(session, QStringLiteral("Add"));
            ops.AddNodeNoduleShort(parent, Key(TypeLetter::Nodule, target), 0, QString(), t.conclusion, t.interrupt);
            return QStringLiteral("add comment shortcut below ") + parent;
        }
        case 7: case 8: {
            const QString drag = anyKey(), target = anyKey();
            // The answer is fixed before the drop: whatever PerformDrop asks gets Yes, No or
            // Cancel, each with one chance in three. drag and target can be the same key; a drop
            // that records nothing must leave the snapshot unchanged.
            const int answer = Pick(3);
            DocumentSession::EditStep step(session, QStringLiteral("Drop"));
            PerformDrop(ops, drag, target, [answer] { return answer == 0 ? Answer::Yes : answer == 1 ? Answer::No : Answer::Cancel; });
            return QStringLiteral("drop ") + drag + QStringLiteral(" on ") + target;
        }
        case 9: {
            const QString key = anyKey();
            // The copy itself is outside the step and only sets m_clipboard, which stays for later
            // pastes in case 17.
            m_clipboard = CopyObjectText(ops, key);
            const QString target = anyKey();
            NoQuestions questions;
            DocumentSession::EditStep step(session, QStringLiteral("Paste"));
            PasteObject(ops, m_clipboard, target, questions);
            return QStringLiteral("copy ") + key + QStringLiteral(" and paste on ") + target;
        }
        case 10: {
            const QString key = anyKey();
            // Half the removals go through Cut. Neither call is wrapped in an EditStep here, so
            // the session has to record them on its own.
            if (Pick(2) == 0) {
                session.RemoveObject(key);
                return QStringLiteral("delete ") + key;
            }
            session.Cut(key);
            return QStringLiteral("cut ") + key;
        }
        case 11: {
            const QString key = anyKey();
            const QString name = QStringLiteral("Name %1").arg(Pick(1000));
            const QChar letter = GetObjectTypeFromKey(key);
            // Renames go through TypeInto under the field name. The clock moved 5000 above, so a
            // rename never joins an earlier one. For the root or any other letter the lambda
            // changes nothing.
            session.TypeInto(letter, Id(key), QStringLiteral("name"), [&] {
                if (letter == TypeLetter::Nodule) ops.RenameNodule(doc.nodules.Item(Id(key)), name);
                else if (letter == TypeLetter::Alternative) ops.RenameAlternative(doc.alternatives.Item(Id(key)), name);
                else if (letter == TypeLetter::Aside) ops.RenameAside(doc.Asides.Item(Id(key)), name);
            });
            return QStringLiteral("rename ") + key;
        }
        case 12: {
            const QString key = anyKey();
            const QChar letter = GetObjectTypeFromKey(key);
            // One text in five is empty. The others hold &, < and >, which the saved XML has to
            // escape and give back unchanged for the snapshots to match.
            const QString text = Pick(5) == 0 ? QString() : QStringLiteral("Said & <done> %1").arg(Pick(100));
            const std::vector<int> characters = doc.Agents.Ids();
            // Speaker is 0 when there are no characters, or one time in four; otherwise it is a
            // random character id. Responses take no speaker.
            const int speaker = characters.empty() || Pick(4) == 0 ? 0 : characters[Pick(int(characters.size()))];
            session.EditObject(letter, Id(key), QStringLiteral("Text"), [&] {
                if (letter == TypeLetter::Nodule) {
                    doc.nodules.Item(Id(key)).txtText = text;
                    doc.nodules.Item(Id(key)).agentID = speaker;
                } else if (letter == TypeLetter::Alternative) {
                    doc.alternatives.Item(Id(key)).txtText = text;
                } else if (letter == TypeLetter::Aside) {
                    doc.Asides.Item(Id(key)).txtText = text;
                    doc.Asides.Item(Id(key)).agentID = speaker;
                }
            });
            return QStringLiteral("text of ") + key;
        }
        case 13: {
            const QString key = anyKey();
            if (GetObjectTypeFromKey(key) != TypeLetter::Nodule) return QString();
            Nodule& c = doc.nodules.Item(Id(key));
            // Flips the comment's conclusion flag through the session.
            session.SetEndpoint(c, !c.conclusion);
            return QStringLiteral("endpoint ") + key;
        }
        case 14: {
            const QString key = anyKey();
            if (GetObjectTypeFromKey(key) != TypeLetter::Alternative || doc.nodules.IsEmpty()) return QString();
            Alternative& r = doc.alternatives.Item(Id(key));
            // 0 points the response at a random comment, 1 removes its next comment, and 2 adds a
            // new next comment only if it has none. Otherwise nothing happens, though a label is
            // still returned.
            const int choice = Pick(3);
            if (choice == 0) {
                const std::vector<int> comments = doc.nodules.Ids();
                session.SetNextComment(r, comments[Pick(int(comments.size()))]);
            } else if (choice == 1) {
                session.RemoveNextComment(r);
            } else if (r.toNodeID == 0) {
                session.AddNextComment(r);
            }
            return QStringLiteral("next comment of ") + key;
        }
        case 15: {
            const std::vector<int> characters = doc.Agents.Ids();
            // 0, or no characters at all, adds one. 1 cuts a random character and keeps the text
            // only when it is not empty. 2 pastes the last kept text, if any. 3 renames. 4, and 2
            // with nothing kept, set a picture number from 0 to 7.
            const int choice = Pick(5);
            if (choice == 0 || characters.empty()) {
                DocumentSession::EditStep step(session, QStringLiteral("Add Character"));
                ops.AddNewAgentToList(QString(), 0, Pick(5));
                return QStringLiteral("add Character");
            }
            Agent& a = doc.Agents.Item(characters[Pick(int(characters.size()))]);
            if (choice == 1) {
                DocumentSession::EditStep step(session, QStringLiteral("Remove Character"));
                const QString text = CutCharacter(ops, a.objectID);
                if (!text.isEmpty()) m_characterClipboard = text;
                return QStringLiteral("cut Character");
            }
            if (choice == 2 && !m_characterClipboard.isEmpty()) {
                DocumentSession::EditStep step(session, QStringLiteral("Paste"));
                PasteCharacter(ops, m_characterClipboard);
                return QStringLiteral("paste Character");
            }
            if (choice == 3) {
                session.RenameCharacter(a, QStringLiteral("Dana %1").arg(Pick(50)));
                return QStringLiteral("rename Character");
            }
            const int picture = Pick(8);
            // The character's object id goes with kCharacter, and the lambda sets the picture on
            // a, captured by reference.
            session.EditObject(kCharacter, a.objectID, QStringLiteral("Picture"), [&] { a.characterID = picture; });
            return QStringLiteral("Character picture");
        }
        case 16: {
            const int choice = Pick(3);
            // Conversation-wide values are edited as the object with the conversation letter and
            // id 0.
            session.EditObject(TypeLetter::Conversation, 0, QStringLiteral("Conversation"), [&] {
                if (choice == 0) doc.ConversationName = QStringLiteral("Talk %1").arg(Pick(9));
                else if (choice == 1) doc.ConversationIntro = QStringLiteral("Intro\n%1").arg(Pick(9));
                else doc.ConversationBackground = QStringLiteral("Room %1").arg(Pick(3));
            });
            return QStringLiteral("conversation values");
        }
        case 17: {
            // Pastes the last copied or cut text again; before any copy or cut there is nothing to
            // paste.
            if (m_clipboard.isEmpty()) return QString();
            const QString target = anyKey();
            NoQuestions questions;
            DocumentSession::EditStep step(session, QStringLiteral("Paste"));
            PasteObject(ops, m_clipboard, target, questions);
            return QStringLiteral("paste on ") + target;
        }
        default: {
            // Large documents shrink again.
            const QString key = anyKey();
            // Reached from case 18 upward, which happens only above 120 objects, and on every step
            // above 400.
            session.RemoveObject(key);
            return QStringLiteral("delete ") + key;
        }
        }
    }

    // Uniform in 0 to n-1, so n must be at least 1. It is public so the test uses the same
    // generator to choose how far to step back.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

private:
    std::vector<QString> Keys() const {
        std::vector<QString> keys;
        // Every key the tree walk reports, in walk order.
        m_f.tree.Walk([&keys](const QString& key, int) { keys.push_back(key); });
        return keys;
    }
    // The root takes a comment only while it is empty, a comment only while it has no children of
    // any type, and a response only while it has no next comment. Any other letter never does.
    bool CanTakeComment(const QString& key) const {
        const QChar letter = GetObjectTypeFromKey(key);
        if (letter == TypeLetter::Conversation) return m_f.tree.ChildCount(key) == 0;
        if (letter == TypeLetter::Nodule) {
            const Nodule& c = m_f.doc.nodules.Item(Id(key));
            return c.childType == TypeLetter::None;
        }
        if (letter == TypeLetter::Alternative) return m_f.doc.alternatives.Item(Id(key)).toNodeID == 0;
        return false;
    }

    HistoryFixture& m_f;
    std::mt19937 m_rng;
    QString m_clipboard, m_characterClipboard;
};

// For each of four seeds, random edits are recorded with a snapshot after each. Every 30 recorded
// edits, or at the last step, the whole segment is undone and redone, comparing every snapshot.
// One segment in four then steps back a random count, so the next edit drops the redo entries.
TEST_F(HistoryFixture, RandomEditsUndoAndRedoToTheSameBytesAtEveryStep) {
    const int steps = test::RandomSteps(2000);
    // Recorded edits undone and redone per segment.
    constexpr int kSegment = 30;
    for (unsigned seed : {11u, 12u, 13u, 14u}) {
        // Restarts the document so each seed begins from the same new document and an empty
        // history.
        SetUp();
        RandomEditor editor(*this, seed);
        std::vector<QByteArray> states{Snapshot(session, tree)};
        std::vector<QString> done;
        for (int step = 1; step <= steps; ++step) {
            // An unchanged State() after the step means the history recorded nothing for it.
            const std::uint64_t before = session.History().State();
            QString what;
            try {
                what = editor.Step();
            } catch (const TalveroError& e) {
                FAIL() << "seed " << seed << " step " << step << ": " << e.description().toStdString() << " after "
                       << (done.empty() ? std::string("a check") : done.back().toStdString());
            }
            // The return value is unused; the call is made only for the effect noted beside it,
            // before the snapshot is taken.
            session.CanUndo();  // closes a step a change opened on its own
            const QByteArray now = Snapshot(session, tree);
            if (session.History().State() == before) {
                // Nothing recorded: then nothing may have changed either.
                ASSERT_EQ(now, states.back()) << "seed " << seed << " step " << step << ": unrecorded change by "
                                              << what.toStdString();
                continue;
            }
            states.push_back(now);
            done.push_back(what);
            // states holds one more entry than done: states[i] is the document before done[i], and
            // states[i+1] is the document after it.
            if (int(done.size()) < kSegment && step != steps) continue;
            // Undo the whole segment, then redo it, comparing at every step.
            for (size_t i = done.size(); i-- > 0;) {
                ASSERT_TRUE(session.Undo());
                ASSERT_EQ(Snapshot(session, tree), states[i])
                    << "seed " << seed << " step " << step << ": undo of " << done[i].toStdString();
            }
            // Consistency is checked at the segment's start, once everything in it is undone.
            ASSERT_EQ(CheckConsistency(doc, tree), QStringList()) << "seed " << seed << " step " << step;
            for (size_t i = 0; i < done.size(); ++i) {
                ASSERT_TRUE(session.Redo());
                ASSERT_EQ(Snapshot(session, tree), states[i + 1])
                    << "seed " << seed << " step " << step << ": redo of " << done[i].toStdString();
            }
            // After every edit of the segment is redone, nothing is left to redo.
            ASSERT_FALSE(session.CanRedo());
            // Sometimes go back a few steps and edit on from there.
            const int back = editor.Pick(4) == 0 ? editor.Pick(int(done.size())) : 0;
            for (int i = 0; i < back; ++i) ASSERT_TRUE(session.Undo());
            // Keeps the last back+1 snapshots, then only the first of them, which is the document
            // after the undos. Example: 30 edits give 31 snapshots; back 4 keeps states[26] to
            // states[30], then states[26] alone.
            states.erase(states.begin(), states.end() - 1 - back);
            states.resize(1);
            done.clear();
        }
    }
}

// ---- Particular edits -------------------------------------------------------------------

TEST_F(HistoryFixture, UndoOfARemovalWithRescuesPutsEveryObjectBack) {
    // "Kept", below "Yes", is referred to by a shortcut outside that branch, so
    // removing "Yes" keeps it and moves it into the shortcut's place.
    const QString top = AddComment(kRoot, QStringLiteral("Top"));
    const QString yes = AddResponse(top, QStringLiteral("Yes"));
    const QString no = AddResponse(top, QStringLiteral("No"));
    const QString kept = AddComment(yes, QStringLiteral("Kept"));
    AddResponse(kept, QStringLiteral("Deep"));
    const QString other = AddComment(no, QStringLiteral("Other"));
    const QString away = AddResponse(other, QStringLiteral("Away"));
    AddShortcut(away, kept);
    // The selection is set so the test can check that the undo brings it back.
    tree.SetSelectedKey(yes);
    const QByteArray before = Snapshot(session, tree);
    // The report lists one rescued object, Kept, which the removal moved into the shortcut's
    // place.
    const DocumentSession::RemovalReport report = session.RemoveObject(yes);
    ASSERT_EQ(report.rescued.size(), 1u);
    // The undo text is the step's name with the removed object's name in quotes.
    EXPECT_EQ(session.UndoText(), QStringLiteral("Undo Delete 'Yes'"));
    // Snapshot after the removal, for checking the redo.
    const QByteArray after = Snapshot(session, tree);

    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(Snapshot(session, tree), before);
    EXPECT_EQ(tree.SelectedKey(), yes);
    EXPECT_EQ(CheckConsistency(doc, tree), QStringList());
    EXPECT_EQ(session.RedoText(), QStringLiteral("Redo Delete 'Yes'"));
    ASSERT_TRUE(session.Redo());
    EXPECT_EQ(Snapshot(session, tree), after);
    // At least two DocumentRestored calls are expected by now, with the undo and the redo above.
    EXPECT_GE(views.restored, 2);
}

// Keystrokes come 300 ticks apart and join. A 1500-tick pause breaks the join, as do another field
// and EndTyping.
TEST_F(HistoryFixture, TypingInOneFieldJoinsUntilAPauseOrAnotherField) {
    const QString a = AddComment(kRoot, QStringLiteral("A"));
    const QString b = AddResponse(a, QStringLiteral("B"));
    const QString c = AddComment(b, QStringLiteral("C"));
    // Counts the entries of the three adds, so later counts measure typing alone.
    const int afterAdds = session.History().UndoCount();
    const auto typed = [&](const QString& key) { return doc.nodules.Item(Id(key)).txtText; };

    for (const char* text : {"H", "He", "Hel", "Hell", "Hello"}) {
        now += 300;
        Type(a, QString::fromLatin1(text));
    }
    EXPECT_EQ(session.History().UndoCount(), afterAdds + 1);
    EXPECT_EQ(session.UndoText(), QStringLiteral("Undo Typing"));
    now += 1500;  // a pause
    Type(a, QStringLiteral("Hello!"));
    now += 100;
    Type(c, QStringLiteral("x"));  // another field
    now += 100;
    Type(a, QStringLiteral("Hello!?"));
    session.EndTyping();  // leaving the field
    now += 100;
    Type(a, QStringLiteral("Hello!?."));
    // Five entries: H to Hello, then Hello!, then c's x, then Hello!?, then 'Hello!?.'. They are
    // undone newest first below.
    EXPECT_EQ(session.History().UndoCount(), afterAdds + 5);

    const std::vector<std::pair<QString, QString>> expected = {
        {a, QStringLiteral("Hello!?")}, {a, QStringLiteral("Hello!")}, {c, QString()}, {a, QStringLiteral("Hello")}, {a, QString()}};
    // Each undo removes one entry and gives back the text from before it; c goes back to its empty
    // text.
    for (const auto& [key, text] : expected) {
        ASSERT_TRUE(session.Undo());
        EXPECT_EQ(typed(key), text);
    }
    EXPECT_EQ(session.History().UndoCount(), afterAdds);
}

// modifiedTold is cleared after SaveAs, so only the modified-flag changes that follow the save are
// compared.
TEST_F(HistoryFixture, UndoToTheSavedStateShowsTheDocumentUnchanged) {
    QTemporaryDir dir;
    const QString a = AddComment(kRoot, QStringLiteral("A"));
    session.SaveAs(dir.filePath(QStringLiteral("talk")));
    views.modifiedTold.clear();
    now += 10;
    // These two typings, 10 ticks apart, join, so one undo returns to the saved document.
    Type(a, QStringLiteral("one"));
    now += 10;
    Type(a, QStringLiteral("one two"));
    EXPECT_TRUE(session.IsModified());
    const std::uint64_t changes = session.ChangeCount();
    ASSERT_TRUE(session.Undo());
    EXPECT_FALSE(session.IsModified());
    EXPECT_GT(session.ChangeCount(), changes);  // an undo is a change for whoever keeps copies
    // The second undo removes the add made before the save.
    ASSERT_TRUE(session.Undo());  // before the save: changed again
    EXPECT_TRUE(session.IsModified());
    ASSERT_TRUE(session.Redo());
    EXPECT_FALSE(session.IsModified());
    // The flag changes four times: typing, undo to the save, undo past it, and redo back to it.
    EXPECT_EQ(views.modifiedTold, (std::vector<bool>{true, false, true, false}));

    // Typing right after a save does not join the typing before it.
    now += 10;
    Type(a, QStringLiteral("x"));
    // The undo after this save gives back x, the saved text, so the document reads unmodified
    // again.
    session.Save();
    now += 10;
    Type(a, QStringLiteral("xy"));
    ASSERT_TRUE(session.Undo());
    EXPECT_FALSE(session.IsModified());
    EXPECT_EQ(doc.nodules.Item(Id(a)).txtText, QStringLiteral("x"));

    // Typing back what was saved leaves the document unchanged.
    now += 5000;
    // After a pause, x! and then x join into one entry whose end text equals the saved one, so
    // IsModified reports false.
    Type(a, QStringLiteral("x!"));
    now += 10;
    Type(a, QStringLiteral("x"));
    EXPECT_FALSE(session.IsModified());
}

// Each way of starting leaves no undo or redo, the bare Undo text and an unmodified document, even
// though an add came just before.
TEST_F(HistoryFixture, NewOpenAndClearStartAFreshHistory) {
    QTemporaryDir dir;
    AddComment(kRoot, QStringLiteral("A"));
    session.SaveAs(dir.filePath(QStringLiteral("talk")));
    // SaveAs was given talk, and the file opened here is talk.cvd.
    const QString path = dir.filePath(QStringLiteral("talk.cvd"));
    const std::vector<std::pair<const char*, std::function<void()>>> starts = {
        {"new", [&] { session.New(); }},
        {"open", [&] { ASSERT_EQ(session.Open(path), LoadResult::Loaded); }},
        {"clear", [&] { session.Clear(); }},
    };
    for (const auto& [name, start] : starts) {
        // Each round adds B first, so there is something to undo before the start is tried.
        AddComment(kRoot, QStringLiteral("B"));
        ASSERT_TRUE(session.CanUndo()) << name;
        start();
        EXPECT_FALSE(session.CanUndo()) << name;
        EXPECT_FALSE(session.CanRedo()) << name;
        EXPECT_EQ(session.UndoText(), QStringLiteral("Undo")) << name;
        EXPECT_FALSE(session.IsModified()) << name;
    }
    // After Open, edits of the opened document undo back to it.
    ASSERT_EQ(session.Open(path), LoadResult::Loaded);
    const QByteArray opened = Snapshot(session, tree);
    // The root node of the opened conversation, found through RootNodeID, is removed and the
    // removal undone.
    session.RemoveObject(Key(TypeLetter::Nodule, doc.RootNodeID));
    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(Snapshot(session, tree), opened);
}

// The fresh history after Open knows the opened objects' fields, not only the
// tree: typing into an opened comment undoes back to the text in the file.
TEST_F(HistoryFixture, FieldsOfAnOpenedDocumentUndoBackToTheFile) {
    QTemporaryDir dir;
    // The comment is added and typed into in the first document, then saved, so the file holds the
    // text as saved.
    Type(AddComment(kRoot, QStringLiteral("A")), QStringLiteral("as saved"));
    session.SaveAs(dir.filePath(QStringLiteral("talk")));
    ASSERT_EQ(session.Open(dir.filePath(QStringLiteral("talk.cvd"))), LoadResult::Loaded);
    const QByteArray opened = Snapshot(session, tree);
    // The opened root comment is the one saved as A.
    Type(Key(TypeLetter::Nodule, doc.RootNodeID), QStringLiteral("typed"));
    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(doc.nodules.Item(doc.RootNodeID).txtText, QStringLiteral("as saved"));
    EXPECT_EQ(Snapshot(session, tree), opened);
    ASSERT_TRUE(session.Redo());
    EXPECT_EQ(doc.nodules.Item(doc.RootNodeID).txtText, QStringLiteral("typed"));
}

// The history's copy of an opened document, taken in parts while the author is
// idle, serves the first edit as well as a copy taken by that edit; the part
// taken before the document goes does not outlive it.
TEST_F(HistoryFixture, AFirstEditAfterACopyTakenInPartsUndoesBackToTheFile) {
    QTemporaryDir dir;
    const QString top = AddComment(kRoot, QStringLiteral("Top"));
    QString last;
    // 350 responses under Top, each with one comment: 701 comments and responses. last ends as the
    // final comment.
    for (int i = 0; i < 350; ++i) last = AddComment(AddResponse(top, QStringLiteral("R%1").arg(i)), QStringLiteral("C%1").arg(i));
    session.SaveAs(dir.filePath(QStringLiteral("talk")));
    const QString path = dir.filePath(QStringLiteral("talk.cvd"));
    for (const int parts : {0, 1, 100}) {
        SCOPED_TRACE(parts);
        ASSERT_EQ(session.Open(path), LoadResult::Loaded);
        const QByteArray opened = Snapshot(session, tree);
        // PrepareNextEdit(0) returns false while more of the copy remains, and taken counts those
        // calls. With 100 allowed, the third call finishes the copy, so taken ends at 2.
        int taken = 0;
        while (taken < parts && !session.PrepareNextEdit(0)) ++taken;
        EXPECT_EQ(taken, parts == 1 ? 1 : parts == 100 ? 2 : 0);  // 256 objects a part at the least
        // Three entries from the opened document: typing into the first comment, typing into the
        // last, and removing the last. Three undos must give back the file's state.
        Type(Key(TypeLetter::Nodule, doc.nodules.First()->objectID), QStringLiteral("typed first"));
        Type(last, QStringLiteral("typed last"));
        session.RemoveObject(last);
        ASSERT_TRUE(session.Undo());
        ASSERT_TRUE(session.Undo());
        ASSERT_TRUE(session.Undo());
        EXPECT_EQ(Snapshot(session, tree), opened);
    }
    // Part of a copy, then the document closes and a new one is edited.
    ASSERT_EQ(session.Open(path), LoadResult::Loaded);
    // One part is taken and more remains; New then drops the opened document along with that part.
    ASSERT_FALSE(session.PrepareNextEdit(0));
    session.New();
    const QByteArray fresh = Snapshot(session, tree);
    const QString comment = AddComment(kRoot, QStringLiteral("new"));
    Type(comment, QStringLiteral("typed"));
    ASSERT_TRUE(session.Undo());
    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(Snapshot(session, tree), fresh);
}

TEST_F(HistoryFixture, TheWizardsConversationStartsAFreshHistory) {
    AddComment(kRoot, QStringLiteral("A"));
    WizardAnswers answers;
    answers.characterNames = {QStringLiteral("Dana")};
    answers.openingComment = QStringLiteral("Hello");
    answers.conversationResponses = {QStringLiteral("Hi")};
    // GenerateFromWizard replaces the document through ops. Afterwards nothing is left to undo,
    // including the add made before it.
    GenerateFromWizard(ops, answers);
    EXPECT_FALSE(session.CanUndo());
    EXPECT_TRUE(session.IsModified());  // a generated conversation is not saved yet
    // Edits of the generated conversation undo back to it.
    const QByteArray generated = Snapshot(session, tree);
    session.RemoveObject(Key(TypeLetter::Nodule, doc.RootNodeID));
    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(Snapshot(session, tree), generated);
}

// Removing a character clears the speaker on a comment that used it; the undo must give both back.
TEST_F(HistoryFixture, CharacterRemovalUndoesTheSpeakersItCleared) {
    const QString a = AddComment(kRoot, QStringLiteral("A"));
    // The first character of the new document; the test relies on one being there.
    const int dana = doc.Agents.First()->objectID;
    // Sets comment A's speaker as one recorded edit.
    session.EditObject(TypeLetter::Nodule, Id(a), QStringLiteral("Character"), [&] { doc.nodules.Item(Id(a)).agentID = dana; });
    const QByteArray before = Snapshot(session, tree);
    {
        // RemoveAgent clears A's speaker, as checked below. The step records that change with the
        // removal, so one undo restores both.
        DocumentSession::EditStep step(session, QStringLiteral("Remove Character"));
        ops.RemoveAgent(dana);
    }
    EXPECT_EQ(doc.nodules.Item(Id(a)).agentID, 0);
    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(Snapshot(session, tree), before);
    EXPECT_EQ(doc.nodules.Item(Id(a)).agentID, dana);
}

TEST_F(HistoryFixture, EditsOutsideAnyStepAreStillRecordedAndNamed) {
    const QString a = AddComment(kRoot, QStringLiteral("A"));
    const QString yes = AddResponse(a, QStringLiteral("Yes please"));
    const QString b = AddComment(yes, QStringLiteral("B"));
    const QString other = AddResponse(a, QStringLiteral("Other"));
    const QByteArray before = Snapshot(session, tree);
    // What a drop does, without a step of its own.
    ops.MoveNodeNodule(other, b);
    EXPECT_EQ(session.UndoText(), QStringLiteral("Undo Move 'B'"));
    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(Snapshot(session, tree), before);
}

// ---- Pasted branches ----------------------------------------------------------------------
// A branch added node after node is recorded as one entry; undo and redo must
// still give back the very document and tree, also when the step goes on editing
// in and around the pasted branch.

struct PastedBranch : HistoryFixture {
    // Keys of the built branch; target is the comment that pastes go below.
    QString top, yes, no, deep, target;
    NoQuestions questions;

    void SetUp() override {
        HistoryFixture::SetUp();
        // Top > Yes > Deep (with a tip), Top > No > shortcut to Deep, and a
        // response shortcut to Yes: shortcuts inside the branch and out of it.
        top = AddComment(kRoot, QStringLiteral("Top"));
        yes = AddResponse(top, QStringLiteral("Yes"));
        no = AddResponse(top, QStringLiteral("No"));
        deep = AddComment(yes, QStringLiteral("Deep"));
        AddResponse(deep, QStringLiteral("Deeper"));
        {
            DocumentSession::EditStep step(session, QStringLiteral("Add"));
            // A tip below Deep, in its own Add step.
            ops.AddNodeAside(deep, BuildPaletteKey(TypeLetter::Aside), 0, QStringLiteral("Tip"));
        }
        // Shortcut to Deep from No, outside the Yes branch.
        AddShortcut(no, deep);
        const QString maybe = AddResponse(top, QStringLiteral("Maybe"));
        target = AddComment(maybe, QStringLiteral("Target"));
        // This step is not scoped in a block, so it stays open until SetUp returns and covers only
        // the shortcut below.
        DocumentSession::EditStep step(session, QStringLiteral("Add"));
        // A response shortcut to Yes becomes Target's first child, so pasted branches come after
        // it.
        ops.AddNodeAlternativeShort(target, yes, 0, QString());
    }
    // Pastes the Top comment's Yes response below the target; its key.
    QString PasteYes(const QString& below) {
        // Copies the Yes branch as text and pastes it below. No step is opened here, since callers
        // do that. An empty key means the paste failed.
        const QString text = CopyObjectText(ops, yes);
        return PasteObject(ops, text, below, questions).pastedKey;
    }
};

// Each case starts from SetUp and must add exactly one undo entry, however many nested steps and
// edits it holds. It must then undo and redo to the same bytes twice in a row.
TEST_F(PastedBranch, UndoAndRedoGiveBackTheSameDocumentWhateverTheStepDidAroundThePaste) {
    struct Case {
        const char* name;
        std::function<void(PastedBranch&)> edit;
    };
    const std::vector<Case> cases = {
        {"a paste alone",
         [](PastedBranch& f) {
             DocumentSession::EditStep step(f.session, QStringLiteral("Paste"));
             ASSERT_FALSE(f.PasteYes(f.target).isEmpty());
         }},
        {"a paste in a nested step, then nodes added inside the pasted branch",
         [](PastedBranch& f) {
             // An inner Paste step inside Outer still makes only one entry.
             DocumentSession::EditStep outer(f.session, QStringLiteral("Outer"));
             QString pasted;
             {
                 DocumentSession::EditStep step(f.session, QStringLiteral("Paste"));
                 pasted = f.PasteYes(f.target);
             }
             ASSERT_FALSE(pasted.isEmpty());
             const Alternative& copy = f.doc.alternatives.Item(Id(pasted));
             // The pasted copy of Deep, reached through the pasted response's next comment.
             const QString deepCopy = Key(TypeLetter::Nodule, copy.toNodeID);
             f.ops.AddNodeAlternative(deepCopy, BuildPaletteKey(TypeLetter::Alternative), 0, QStringLiteral("Added"));
             f.ops.AddNodeAlternative(f.target, BuildPaletteKey(TypeLetter::Alternative), 0, QStringLiteral("Beside"));
         }},
        {"a paste, its last node removed and a node added in its place (taking its identifier) in one step",
         [](PastedBranch& f) {
             DocumentSession::EditStep outer(f.session, QStringLiteral("Outer"));
             const QString pasted = f.PasteYes(f.target);
             ASSERT_FALSE(pasted.isEmpty());
             const QString deepCopy = Key(TypeLetter::Nodule, f.doc.alternatives.Item(Id(pasted)).toNodeID);
             // The last child of the Deep copy is removed; the tip added next takes the same id,
             // as the assert checks.
             const QString last = f.tree.ChildKeys(deepCopy).constLast();
             f.session.RemoveObject(last);
             const QString added = f.ops.AddNodeAside(deepCopy, BuildPaletteKey(TypeLetter::Aside), 0, QStringLiteral("New tip"));
             ASSERT_EQ(Id(added), Id(last));
         }},
        {"a removal, a paste, a move into the pasted branch, an add after it and a second paste in one step",
         [](PastedBranch& f) {
             DocumentSession::EditStep outer(f.session, QStringLiteral("Outer"));
             // No goes first, along with the shortcut to Deep below it.
             f.session.RemoveObject(f.no);
             const QString moved = f.ops.AddNodeAlternative(f.top, BuildPaletteKey(TypeLetter::Alternative), 0,
                                                            QStringLiteral("Moved"));
             const QString pasted = f.PasteYes(f.target);
             ASSERT_FALSE(pasted.isEmpty());
             const QString deepCopy = Key(TypeLetter::Nodule, f.doc.alternatives.Item(Id(pasted)).toNodeID);
             // Moved in, then a node added after it: the order below the copy counts.
             f.ops.MoveNodeAlternative(deepCopy, moved);
             f.ops.AddNodeAlternative(deepCopy, BuildPaletteKey(TypeLetter::Alternative), 0, QStringLiteral("After"));
             // A second paste below the Deep copy, then typing into it, all within Outer.
             ASSERT_FALSE(f.PasteYes(deepCopy).isEmpty());
             f.Type(deepCopy, QStringLiteral("typed after"));
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        const QByteArray before = Snapshot(session, tree);
        const int steps = session.History().UndoCount();
        c.edit(*this);
        // Closes any step left open, as in the random test, before the snapshot is taken.
        session.CanUndo();
        const QByteArray after = Snapshot(session, tree);
        ASSERT_NE(after, before) << c.name;
        ASSERT_EQ(CheckConsistency(doc, tree), QStringList()) << c.name;
        EXPECT_EQ(session.History().UndoCount(), steps + 1) << c.name;
        // Two rounds check that a redone entry can be undone again to the same bytes.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(session.Undo()) << c.name;
            EXPECT_EQ(Snapshot(session, tree), before) << c.name << ", undo " << round;
            EXPECT_EQ(CheckConsistency(doc, tree), QStringList()) << c.name;
            ASSERT_TRUE(session.Redo()) << c.name;
            EXPECT_EQ(Snapshot(session, tree), after) << c.name << ", redo " << round;
            EXPECT_EQ(CheckConsistency(doc, tree), QStringList()) << c.name;
        }
        // The pasted objects are edited on as any others: their fields were kept.
        const QString pastedTop = tree.ChildKeys(target).constLast();
        ASSERT_FALSE(pastedTop.isEmpty()) << c.name;
        const QByteArray pasted = Snapshot(session, tree);
        // Removing the pasted branch and undoing that must give the snapshot back, which needs the
        // pasted objects' fields recorded.
        session.RemoveObject(pastedTop);
        ASSERT_TRUE(session.Undo()) << c.name;
        EXPECT_EQ(Snapshot(session, tree), pasted) << c.name;
    }
}

TEST_F(PastedBranch, APasteThatFailsHalfWayUndoesToTheDocumentBeforeItsStep) {
    // Without nesting, the failed paste is the whole step; nested, typing into Top comes first in
    // the same Outer step.
    for (bool nested : {false, true}) {
        SetUp();
        const QByteArray before = Snapshot(session, tree);
        {
            DocumentSession::EditStep outer(session, QStringLiteral("Outer"));
            if (nested) Type(top, QStringLiteral("typed first"));
            DocumentSession::EditStep step(session, QStringLiteral("Paste"));
            tree.addsBeforeFailure = 3;  // the response, its comment and that comment's response
            EXPECT_TRUE(PasteYes(target).isEmpty());
            // Reset before the steps close; left at 0, every later Add, including the paste below,
            // would fail.
            tree.addsBeforeFailure = -1;
        }
        session.CanUndo();
        const QByteArray after = Snapshot(session, tree);
        // The half-done paste leaves nothing behind: unnested, the document equals before, and
        // nested, only the typing remains as a change.
        EXPECT_EQ(after == before, !nested);
        EXPECT_EQ(CheckConsistency(doc, tree), QStringList());
        // An entry exists in both cases: undo reaches before, and redo returns to after.
        ASSERT_TRUE(session.Undo());
        EXPECT_EQ(Snapshot(session, tree), before) << "nested " << nested;
        ASSERT_TRUE(session.Redo());
        EXPECT_EQ(Snapshot(session, tree), after) << "nested " << nested;
        // A paste after the failed one records and replays as usual.
        QString pasted;
        {
            DocumentSession::EditStep step(session, QStringLiteral("Paste"));
            pasted = PasteYes(target);
        }
        ASSERT_FALSE(pasted.isEmpty());
        ASSERT_TRUE(session.Undo());
        // Undoing the later paste returns to the document after the failed step.
        EXPECT_EQ(Snapshot(session, tree), after);
        EXPECT_EQ(CheckConsistency(doc, tree), QStringList());
    }
}

TEST_F(HistoryFixture, EditsAfterALargePasteUndoOnThePastedObjectsAndOnThoseBeforeThem) {
    // More comments than one chunk of the history's copy of the fields holds.
    QString below = kRoot, top;
    {
        DocumentSession::EditStep step(session, QStringLiteral("Build"));
        for (int i = 0; i < 600; ++i) {
            const QString comment = ops.AddNodeNodule(below, BuildPaletteKey(TypeLetter::Nodule), 0, QString(), false);
            if (top.isEmpty()) top = comment;
            // below ends at the chain's last response, so the paste below goes to the bottom of
            // the chain.
            below = ops.AddNodeAlternative(comment, BuildPaletteKey(TypeLetter::Alternative), 0, QString());
        }
    }
    NoQuestions quiet;
    QString deepest;
    {
        DocumentSession::EditStep step(session, QStringLiteral("Paste"));
        deepest = PasteObject(ops, CopyObjectText(ops, top), below, quiet).pastedKey;
    }
    // Following first children leads to the bottom of the pasted chain; the parent of that node is
    // the last pasted comment.
    ASSERT_FALSE(deepest.isEmpty());
    while (!tree.ChildKeys(deepest).isEmpty()) deepest = tree.ChildKeys(deepest).constFirst();
    // One pasted comment and one from before the paste, each typed into after a pause, then undone
    // and redone.
    for (const QString& key : {tree.ParentKey(deepest), top}) {
        now += 5000;
        const QByteArray before = Snapshot(session, tree);
        Type(key, QStringLiteral("typed"));
        const QByteArray after = Snapshot(session, tree);
        ASSERT_NE(after, before);
        ASSERT_TRUE(session.Undo());
        EXPECT_EQ(Snapshot(session, tree), before) << key.toStdString();
        ASSERT_TRUE(session.Redo());
        EXPECT_EQ(Snapshot(session, tree), after) << key.toStdString();
    }
}

// A paste leaves the history's copy of the pasted objects' fields to be taken
// later, in parts between events or all at once by what comes next: edits of
// pasted and older objects, undo and redo give back the very documents whether
// none, some or all of that copy was taken before them.
TEST_F(HistoryFixture, APastesCopyOfFieldsTakenInPartsServesWhateverComesNext) {
    struct Order {
        const char* name;
        bool undoFirst;  // the paste undone and redone before the edits
    };
    for (const Order order : {Order{"edits first", false}, Order{"undo first", true}}) {
        for (const int parts : {0, 1, -1}) {  // -1: every part
            SCOPED_TRACE(std::string(order.name) + ", parts " + std::to_string(parts));
            SetUp();
            // More objects than one part of the copy takes (256).
            QString below = kRoot, top, oldComment;
            {
                DocumentSession::EditStep step(session, QStringLiteral("Build"));
                // 300 pairs: top ends as the first built comment and oldComment as the last.
                for (int i = 0; i < 300; ++i) {
                    const QString comment =
                        ops.AddNodeNodule(below, BuildPaletteKey(TypeLetter::Nodule), 0, QString(), false);
                    if (top.isEmpty()) top = comment;
                    oldComment = comment;
                    below = ops.AddNodeAlternative(comment, BuildPaletteKey(TypeLetter::Alternative), 0, QString());
                }
            }
            std::vector<QByteArray> states{Snapshot(session, tree)};
            int told = 0;
            // The callback counts how often the session reports preparation left; the paste should
            // report it exactly once.
            session.SetPreparationLeft([&told] { ++told; });
            NoQuestions quiet;
            QString pasted;
            {
                DocumentSession::EditStep step(session, QStringLiteral("Paste"));
                pasted = PasteObject(ops, CopyObjectText(ops, top), below, quiet).pastedKey;
            }
            session.SetPreparationLeft(nullptr);
            ASSERT_FALSE(pasted.isEmpty());
            EXPECT_EQ(told, 1);
            // Right after the paste, the copy is not yet complete.
            EXPECT_FALSE(session.NextEditPrepared());
            states.push_back(Snapshot(session, tree));
            // With parts at -1, parts are taken until PrepareNextEdit returns true, and only then
            // is the next edit prepared.
            int taken = 0;
            while ((parts < 0 || taken < parts) && !session.PrepareNextEdit(0)) ++taken;
            EXPECT_EQ(session.NextEditPrepared(), parts < 0);
            // In one of the two orders, the paste is undone and redone before any edits.
            if (order.undoFirst) {
                ASSERT_TRUE(session.Undo());
                EXPECT_EQ(Snapshot(session, tree), states[0]);
                ASSERT_TRUE(session.Redo());
                EXPECT_EQ(Snapshot(session, tree), states[1]);
            }
            // Typing into a pasted comment and an older one, then a pasted branch removed.
            const QString pastedResponse = tree.ChildKeys(pasted).constFirst();
            // Typing goes into a pasted comment and then the last built one, each after a pause.
            for (const QString& key : {pasted, oldComment}) {
                now += 5000;
                Type(key, QStringLiteral("typed"));
                states.push_back(Snapshot(session, tree));
            }
            session.RemoveObject(pastedResponse);
            states.push_back(Snapshot(session, tree));
            EXPECT_EQ(CheckConsistency(doc, tree), QStringList());
            // states holds the document before the paste, after it, after each of two typings, and
            // after the removal. Four undos walk back to states[0]; four redos walk forward to
            // states[4].
            for (size_t i = states.size() - 1; i-- > 0;) {
                ASSERT_TRUE(session.Undo());
                EXPECT_EQ(Snapshot(session, tree), states[i]) << "undo to " << i;
            }
            for (size_t i = 1; i < states.size(); ++i) {
                ASSERT_TRUE(session.Redo());
                EXPECT_EQ(Snapshot(session, tree), states[i]) << "redo to " << i;
            }
        }
    }
}

// 100 items are added. With the journal set, ids 1 to 80 are removed except multiples of 3, so 54
// removals are logged, each with the number it came with.
TEST(KeyedCollectionOrder, MembersPutBackAfterCompactionKeepTheirPlace) {
    // Enough removals that the holes are compacted away by a later add.
    struct Item {
        int objectID;
    };
    struct Log : MemberJournal {
        std::vector<std::pair<std::shared_ptr<void>, std::uint64_t>> removed;
        void MemberAdded(MemberOrder&, const std::shared_ptr<void>&, std::uint64_t) override {}
        void MemberRemoved(MemberOrder&, const std::shared_ptr<void>& o, std::uint64_t s) override { removed.push_back({o, s}); }
    } log;
    KeyedCollection<Item> items;
    for (int id = 1; id <= 100; ++id) items.Add(std::make_shared<Item>(Item{id}));
    items.SetJournal(&log);
    for (int id = 1; id <= 80; id += 1)
        if (id % 3 != 0) items.Remove(id);
    // The journal is off before 500 is added and removed, so only the 54 removals are logged.
    items.SetJournal(nullptr);
    items.Add(std::make_shared<Item>(Item{500}));  // compacts
    items.Remove(500);
    // Removals are restored newest first, each with its logged number. Afterwards the ids must
    // read 1 to 100 in order, and 42 must be found by id.
    for (auto it = log.removed.rbegin(); it != log.removed.rend(); ++it) items.RestoreMember(it->first, it->second);
    std::vector<int> expected;
    for (int id = 1; id <= 100; ++id) expected.push_back(id);
    EXPECT_EQ(items.Ids(), expected);
    EXPECT_EQ(items.Item(42).objectID, 42);
}

}  // namespace
}  // namespace talvero
