#include "core/diag/TalveroError.h"
#include "core/editing/Clipboard.h"
#include "core/editing/ConsistencyCheck.h"
#include "core/editing/MemoryTree.h"
#include "core/editing/TreeIcons.h"
#include "core/file/DocumentFile.h"
#include "core/file/DocumentLocation.h"
#include "core/model/ConversationId.h"
#include "core/model/Keys.h"
#include "core/session/DocumentSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace talvero {
namespace {

QString Key(QChar letter, int id) { return BuildConversationKey(letter, id); }
QString N(int id) { return Key(TypeLetter::Nodule, id); }
QString L(int id) { return Key(TypeLetter::Alternative, id); }
int Id(const QString& key) { return GetIDFromKey(key); }
const QString kRoot = Key(TypeLetter::Conversation, 0);

// Records what the Character list is told.
struct ListViews : DocumentViews {
    std::vector<QString> events;
    void CharacterAdded(const Agent& a) override { events.push_back(QStringLiteral("added ") + a.txtName); }
    void CharacterRemoved(int id) override { events.push_back(QStringLiteral("removed %1").arg(id)); }
    void CharacterRenamed(const Agent& a) override { events.push_back(QStringLiteral("renamed ") + a.txtName); }
    void CharactersCleared() override { events.push_back(QStringLiteral("cleared")); }
    std::vector<bool> modifiedTold;
    void ModifiedChanged(bool modified) override { modifiedTold.push_back(modified); }
};

// A new conversation with a root comment, two responses and a comment of its own
// below the first response.
struct SessionFixture : ::testing::Test {
    MemoryTree tree;
    ListViews views;
    DocumentSession session{tree, &views};
    ConversationTree& ops = session.Ops();
    ConversationDocument& doc = session.Document();
    QString root, first, second, owned, elsewhere;

    void SetUp() override {
        session.New();
        root = ops.AddNodeNodule(kRoot, BuildPaletteKey(TypeLetter::Nodule), 0, QStringLiteral("Greeting"), false);
        first = ops.AddNodeAlternative(root, BuildPaletteKey(TypeLetter::Alternative), 0, QStringLiteral("Yes"));
        second = ops.AddNodeAlternative(root, BuildPaletteKey(TypeLetter::Alternative), 0, QStringLiteral("No"));
        owned = ops.AddNodeNodule(first, BuildPaletteKey(TypeLetter::Nodule), 0, QStringLiteral("Owned"), false);
        elsewhere = ops.AddNodeNodule(second, BuildPaletteKey(TypeLetter::Nodule), 0, QStringLiteral("Elsewhere"), false);
    }
    Alternative& Response(const QString& key) { return doc.alternatives.Item(Id(key)); }
    void ExpectConsistent() { EXPECT_EQ(CheckConsistency(doc, tree), QStringList()); }
    // Each node of the tree with its depth, text and picture, in tree order.
    QStringList TreeNodes() const {
        QStringList nodes;
        tree.Walk([&](const QString& key, int depth) {
            nodes << QStringLiteral("%1 %2 %3 %4").arg(depth).arg(key, tree.Text(key), tree.Image(key));
        });
        return nodes;
    }
};

TEST_F(SessionFixture, NewStartsWithTitleOneCharacterAndTheRoot) {
    MemoryTree fresh;
    ListViews freshViews;
    DocumentSession s(fresh, &freshViews);
    EXPECT_FALSE(s.HasConversation());
    EXPECT_EQ(s.New(), kRoot);
    EXPECT_TRUE(s.HasConversation());
    EXPECT_EQ(s.Document().ConversationName, QStringLiteral("<Conversation Title>"));
    ASSERT_EQ(s.Document().Agents.Count(), 1);
    EXPECT_EQ(freshViews.events, (std::vector<QString>{QStringLiteral("cleared"), QStringLiteral("added New Character 1")}));
    s.Clear();
    EXPECT_FALSE(s.HasConversation());
}

// The Delete key: every kind of node goes with everything below it; on the
// Conversation node the root comment goes.
TEST_F(SessionFixture, RemoveObjectByKindOfNode) {
    const QString tip = ops.AddNodeAside(root, BuildPaletteKey(TypeLetter::Aside), 0, QString());
    const QString tipShortcut = ops.AddNodeAsideShort(elsewhere, tip, 0, QString());
    const QString third = ops.AddNodeAlternative(root, BuildPaletteKey(TypeLetter::Alternative), 0, QString());
    const QString commentShortcut = ops.AddNodeNoduleShort(third, root, 0, QString(), false, false);
    struct Case {
        QString key;
        bool removed;
    };
    for (const Case& c : {Case{tipShortcut, true}, Case{commentShortcut, true}, Case{owned, true}, Case{second, true},
                          Case{L(999), false}, Case{QString(), false}}) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(session.RemoveObject(c.key).removed, c.removed);
        if (c.removed) EXPECT_FALSE(tree.Contains(c.key));
        ExpectConsistent();
    }
    EXPECT_TRUE(session.RemoveObject(kRoot).removed);
    EXPECT_FALSE(tree.Contains(root));
    EXPECT_TRUE(tree.Contains(kRoot));
    EXPECT_FALSE(session.RemoveObject(kRoot).removed);  // nothing below the Conversation any more
    ExpectConsistent();
}

// A Cut whose clipboard text would not paste again loses nothing: the document,
// its tree, its modified mark and its history end as they were, and the text
// never goes to the clipboard. Inside a larger step the cut is refused at once;
// alone it is taken back when it is settled, and the listener is told.
TEST_F(SessionFixture, ACutWhoseTextDoesNotReadBackRemovesNothing) {
    for (const bool insideAStep : {false, true}) {
        SCOPED_TRACE(insideAStep ? "inside a step" : "alone");
        SetUp();
        session.SetFragmentCheck([](const QString&) { return false; });
        QStringList readBack;
        session.SetCutReadBack([&](const QString& text) { readBack << text; });
        int takenBack = 0;
        session.SetCutTakenBack([&] { ++takenBack; });
        const bool modified = session.IsModified();
        const QString xml = DocumentXml(doc, false, ConversationID());
        const QStringList nodes = TreeNodes();
        const QString undoText = session.UndoText();
        tree.SetSelectedKey(first);
        if (insideAStep) {
            DocumentSession::EditStep step(session, QStringLiteral("Outer"));
            EXPECT_FALSE(session.Cut(first).removed);
            EXPECT_FALSE(session.CutCheckPending());
            EXPECT_EQ(takenBack, 0);
        } else {
            EXPECT_TRUE(session.Cut(first).removed);
            EXPECT_FALSE(tree.Contains(first));
            EXPECT_EQ(session.SettleCut(true), DocumentSession::CutCheck::TakenBack);
            EXPECT_EQ(takenBack, 1);
            EXPECT_EQ(session.SettleCut(true), DocumentSession::CutCheck::None);
        }
        EXPECT_TRUE(readBack.isEmpty());
        EXPECT_EQ(DocumentXml(doc, false, ConversationID()), xml);
        EXPECT_EQ(TreeNodes(), nodes);
        EXPECT_EQ(session.IsModified(), modified);
        EXPECT_EQ(tree.SelectedKey(), first);
        EXPECT_EQ(session.UndoText(), undoText);
        EXPECT_FALSE(session.CanRedo());
        ExpectConsistent();
    }
}

// The text a cut gives the listener, once read back, is the copy the branch
// gave before it went, however the cut was settled and whatever changed in the
// document meanwhile; a branch that a shortcut elsewhere kept is in it too.
// The next step finds the text told before it runs.
TEST_F(SessionFixture, ACutGivesTheCopyItsBranchGaveBeforeItWent) {
    struct Case {
        const char* what;
        std::function<void(SessionFixture&)> settle;
        bool branchAfter;  // the cut branch is back after the settling step
    };
    const std::vector<Case> cases = {
        {"settled", [](SessionFixture& f) { EXPECT_EQ(f.session.SettleCut(true), DocumentSession::CutCheck::ReadBack); }, false},
        {"undo", [](SessionFixture& f) { EXPECT_TRUE(f.session.Undo()); }, true},
        {"an edit", [](SessionFixture& f) { f.session.EditObject(TypeLetter::Conversation, 0, QStringLiteral("Rename"),
                                                                  [&] { f.doc.ConversationName = QStringLiteral("Renamed"); }); }, false},
        {"another cut", [](SessionFixture& f) { f.session.Cut(f.second); }, false},
        {"inside a larger step", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ops.AddNodeNoduleShort(elsewhere, owned, 0, QString(), false, false);
        Response(first).txtText = QStringLiteral("Says <b>&amp;</b> zVxLF \u00e9 ") + QChar(0xD83D) + QChar(0xDE00);
        const QString expected = CopyObjectText(ops, first);
        QStringList told;
        session.SetCutReadBack([&](const QString& text) {
            // Told before the step that settles the cut changes anything.
            EXPECT_FALSE(tree.Contains(first));
            told << text;
        });
        session.SetCutTakenBack([] { ADD_FAILURE() << "taken back"; });
        if (!c.settle) {
            DocumentSession::EditStep step(session, QStringLiteral("Outer"));
            EXPECT_TRUE(session.Cut(first).removed);
            EXPECT_EQ(told, QStringList{expected});
            continue;
        }
        ASSERT_TRUE(session.Cut(first).removed);
        ASSERT_TRUE(session.CutCheckPending());
        // The kept branch is still in the document: what is written into it now
        // changes nothing in the copy, which was taken before.
        doc.nodules.Item(Id(owned)).txtText = QStringLiteral("Written after the cut");
        c.settle(*this);
        EXPECT_EQ(told, QStringList{expected});
        EXPECT_EQ(tree.Contains(first), c.branchAfter);
        if (c.branchAfter) EXPECT_TRUE(session.CanRedo());
        ExpectConsistent();
        session.SetCutReadBack(nullptr);
        session.SetCutTakenBack(nullptr);
        session.SettleCut(true);
    }
}

// Whatever the author does next after a cut whose text did not read back, the cut
// is taken back first: the next edit, undo, redo, save, cut, opening and clearing
// all find the branch back, and none of them loses it.
TEST_F(SessionFixture, TheNextActionAfterARefusedCutFindsItTakenBack) {
    struct Case {
        const char* what;
        std::function<void(SessionFixture&)> act;
        bool branchAfter;  // whether the branch is still in the tree after the action
    };
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Kept.cvd"));
    const std::vector<Case> cases = {
        {"an edit", [](SessionFixture& f) { f.session.EditObject(TypeLetter::Conversation, 0, QStringLiteral("Rename"),
                                                                  [&] { f.doc.ConversationName = QStringLiteral("Renamed"); }); }, true},
        {"undo (takes the cut back and no more)", [](SessionFixture& f) { EXPECT_TRUE(f.session.Undo()); }, true},
        {"redo", [](SessionFixture& f) { EXPECT_FALSE(f.session.Redo()); }, true},
        {"save as", [path](SessionFixture& f) { f.session.SaveAs(path); }, true},
        {"another cut", [](SessionFixture& f) { f.session.Cut(f.second); }, true},
        {"clearing", [](SessionFixture& f) { f.session.Clear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        session.SetFragmentCheck([](const QString&) { return false; });
        int told = 0;
        session.SetCutTakenBack([&] { ++told; });
        // Something to undo before the cut: an undo must not reach it.
        session.EditObject(TypeLetter::Conversation, 0, QStringLiteral("Intro"),
                           [&] { doc.ConversationIntro = QStringLiteral("Before the cut"); });
        const QString xml = DocumentXml(doc, false, ConversationID());
        ASSERT_TRUE(session.Cut(first).removed);
        ASSERT_TRUE(session.CutCheckPending());
        c.act(*this);
        EXPECT_EQ(told, 1);
        EXPECT_EQ(tree.Contains(first), c.branchAfter);
        if (c.branchAfter) EXPECT_EQ(doc.ConversationIntro, QStringLiteral("Before the cut"));
        if (std::string(c.what) == "undo (takes the cut back and no more)" || std::string(c.what) == "redo")
            EXPECT_EQ(DocumentXml(doc, false, ConversationID()), xml);
        EXPECT_FALSE(session.CanRedo());
        if (c.branchAfter) ExpectConsistent();
        session.SetCutTakenBack(nullptr);
        session.SettleCut(true);
    }
    // The saved file holds the branch the refused cut had taken out.
    ConversationDocument reread;
    MemoryTree rereadTree;
    ConversationTree rereadOps(reread, rereadTree);
    ASSERT_EQ(LoadFile(rereadOps, path), LoadResult::Loaded);
    EXPECT_TRUE(rereadTree.Contains(first));
}

// Delete and Cut keep a branch that a shortcut elsewhere refers to, and say where
// it went: below the response, or the removed comment itself.
TEST_F(SessionFixture, RemovalAndCutReportTheBranchesTheyKeep) {
    const QString expected =
        QStringLiteral("Character Comment Owned was kept and moved under Character Comment Elsewhere, where a shortcut to it stood.");
    struct Case {
        const char* what;
        bool cut;
        QString (SessionFixture::*key);
    };
    for (const Case& c : {Case{"delete the response", false, &SessionFixture::first},
                          Case{"cut the response", true, &SessionFixture::first},
                          Case{"delete the comment", false, &SessionFixture::owned},
                          Case{"cut the comment", true, &SessionFixture::owned}}) {
        SCOPED_TRACE(c.what);
        SetUp();
        ops.AddNodeNoduleShort(elsewhere, owned, 0, QString(), false, false);
        const QString key = this->*c.key;
        const DocumentSession::RemovalReport report = c.cut ? session.Cut(key) : session.RemoveObject(key);
        EXPECT_TRUE(report.removed);
        ASSERT_EQ(report.rescued.size(), 1u);
        EXPECT_EQ(report.rescued[0].key, owned);
        EXPECT_EQ(report.rescued[0].parentKey, elsewhere);
        EXPECT_EQ(tree.ParentKey(owned), elsewhere);
        EXPECT_EQ(report.statusText, expected);
        ExpectConsistent();
    }
    // A tip kept at its shortcut's comment; a removal that keeps nothing says nothing.
    SetUp();
    const QString tip = ops.AddNodeAside(owned, BuildPaletteKey(TypeLetter::Aside), 0, QStringLiteral("Smile"));
    ops.AddNodeAsideShort(elsewhere, tip, 0, QString());
    const DocumentSession::RemovalReport report = session.RemoveObject(first);
    ASSERT_EQ(report.rescued.size(), 1u);
    EXPECT_EQ(report.rescued[0].key, tip);
    EXPECT_EQ(report.statusText,
              QStringLiteral("Coaching Tip Smile was kept and moved under Character Comment Elsewhere, where a shortcut to it stood."));
    EXPECT_EQ(session.RemoveObject(second).statusText, QString());
    ExpectConsistent();
}

TEST_F(SessionFixture, RemovalQuestionsNameWhatGoes) {
    const QString q = QStringLiteral("Remove?");
    const QString tip = ops.AddNodeAside(root, BuildPaletteKey(TypeLetter::Aside), 0, QStringLiteral("<b>Smile</b>"));
    const QString tipShortcut = ops.AddNodeAsideShort(elsewhere, tip, 0, QString());
    struct Case {
        QString key;
        QString question;
    };
    for (const Case& c : {Case{owned, QStringLiteral("Remove?\n\nCharacter Comment Owned")},
                          Case{first, QStringLiteral("Remove?\n\nLearner Response Yes")},
                          Case{tipShortcut, QStringLiteral("Remove?\n\nCoaching Tip Shortcut <b>Smile</b>")},
                          // The Conversation node removes its root comment.
                          Case{kRoot, QStringLiteral("Remove?\n\nCharacter Comment Greeting")}}) {
        EXPECT_EQ(session.RemovalQuestion(q, c.key), c.question) << c.key.toStdString();
    }
    session.RemoveObject(root);
    EXPECT_EQ(session.RemovalQuestion(q, kRoot), QStringLiteral("Remove?\n\nConversation <Conversation Title>"));
}

TEST_F(SessionFixture, EndpointMarksTheCommentAndItsShortcuts) {
    Nodule& comment = doc.nodules.Item(Id(owned));
    const QString toOwned = ops.AddNodeNoduleShort(elsewhere, owned, 0, QString(), false, false);
    session.SetEndpoint(comment, true);
    EXPECT_TRUE(comment.conclusion);
    EXPECT_EQ(tree.Image(owned), TreeIcon::NoduleConclusion);
    EXPECT_EQ(tree.Image(toOwned), TreeIcon::NoduleConclusionShortCut);
    session.SetEndpoint(comment, false);
    EXPECT_EQ(tree.Image(owned), TreeIcon::Nodule);
    EXPECT_EQ(tree.Image(toOwned), TreeIcon::NoduleShortCut);
    ExpectConsistent();
}

TEST_F(SessionFixture, RenamingACharacterTellsTheList) {
    Agent& character = *doc.Agents.begin();
    views.events.clear();
    session.RenameCharacter(character, QStringLiteral("Dana"));
    EXPECT_EQ(character.txtName, QStringLiteral("Dana"));
    EXPECT_EQ(views.events, std::vector<QString>{QStringLiteral("renamed Dana")});
}

// ---- A Learner Response's next comment -------------------------------------------

TEST_F(SessionFixture, ChoosingANextCommentForAResponseThatLeadsNowhere) {
    const QString third = ops.AddNodeAlternative(root, BuildPaletteKey(TypeLetter::Alternative), 0, QString());
    Alternative& response = Response(third);
    EXPECT_FALSE(DocumentSession::NextCommentIsOwned(response));
    const auto change = session.SetNextComment(response, Id(elsewhere));
    EXPECT_TRUE(change.changed);
    EXPECT_FALSE(change.chosenGone);
    ASSERT_TRUE(tree.Contains(change.shortcutKey));
    EXPECT_EQ(tree.ParentKey(change.shortcutKey), third);
    EXPECT_EQ(response.toNodeType, TypeLetter::NoduleShort);
    EXPECT_EQ(session.OwnShortcutOf(response), Id(change.shortcutKey));
    ExpectConsistent();
}

TEST_F(SessionFixture, ChoosingAnotherNextCommentReplacesTheShortcut) {
    Alternative& response = Response(second);
    session.RemoveObject(elsewhere);
    session.SetNextComment(response, Id(root));
    const auto change = session.SetNextComment(response, Id(owned));
    EXPECT_TRUE(change.changed);
    ASSERT_EQ(doc.noduleShorts.Count(), 1);  // the old shortcut went
    EXPECT_EQ(doc.noduleShorts.Item(Id(change.shortcutKey)).noduleID, Id(owned));
    ExpectConsistent();
}

TEST_F(SessionFixture, ChoosingAnotherNextCommentDeletesTheOwnComment) {
    Alternative& response = Response(first);
    EXPECT_TRUE(DocumentSession::NextCommentIsOwned(response));
    const auto change = session.SetNextComment(response, Id(elsewhere));
    EXPECT_TRUE(change.changed);
    EXPECT_FALSE(doc.nodules.Contains(Id(owned)));
    EXPECT_EQ(doc.noduleShorts.Item(Id(change.shortcutKey)).noduleID, Id(elsewhere));
    ExpectConsistent();
}

TEST_F(SessionFixture, AChosenCommentDeletedWithTheOwnOneLeavesNoNextComment) {
    const QString below = ops.AddNodeAlternative(owned, BuildPaletteKey(TypeLetter::Alternative), 0, QString());
    const QString deeper = ops.AddNodeNodule(below, BuildPaletteKey(TypeLetter::Nodule), 0, QString(), false);
    Alternative& response = Response(first);
    const auto change = session.SetNextComment(response, Id(deeper));
    EXPECT_TRUE(change.changed);
    EXPECT_TRUE(change.chosenGone);
    EXPECT_TRUE(change.shortcutKey.isEmpty());
    EXPECT_EQ(response.toNodeID, 0);
    ExpectConsistent();
}

TEST_F(SessionFixture, RemovingAndAddingTheNextComment) {
    Alternative& owning = Response(first);
    EXPECT_TRUE(session.RemoveNextComment(owning));
    EXPECT_FALSE(doc.nodules.Contains(Id(owned)));
    EXPECT_FALSE(session.RemoveNextComment(owning));  // leads nowhere now
    const QString added = session.AddNextComment(owning);
    EXPECT_EQ(tree.ParentKey(added), first);
    EXPECT_EQ(owning.toNodeID, Id(added));

    const QString third = ops.AddNodeAlternative(root, BuildPaletteKey(TypeLetter::Alternative), 0, QString());
    Alternative& linking = Response(third);
    const QString shortcut = session.SetNextComment(linking, Id(elsewhere)).shortcutKey;
    EXPECT_TRUE(session.RemoveNextComment(linking));
    EXPECT_FALSE(tree.Contains(shortcut));
    EXPECT_TRUE(doc.nodules.Contains(Id(elsewhere)));  // a shortcut's removal keeps its comment
    ExpectConsistent();
}

// ---- Saving ----------------------------------------------------------------------

TEST(DocumentLocation, SavePathsEndInTheDocumentExtension) {
    struct Case {
        const char* chosen;
        const char* written;
    };
    for (const Case& c : {Case{"/a/talk", "/a/talk.cvd"}, Case{"/a/talk.cvd", "/a/talk.cvd"},
                          Case{"/a/talk.CVD", "/a/talk.CVD.cvd"}, Case{"/a/talk.xml", "/a/talk.xml.cvd"}}) {
        EXPECT_EQ(DocumentSavePath(QString::fromLatin1(c.chosen)), QString::fromLatin1(c.written));
    }
    const DocumentLocation at = SplitDocumentPath(QStringLiteral("/home/dana/My talks/Q&A.cvd"));
    EXPECT_EQ(at.folder, QStringLiteral("/home/dana/My talks/"));
    EXPECT_EQ(at.name, QStringLiteral("Q&A"));
    EXPECT_EQ(at.extension, QStringLiteral(".cvd"));
}

TEST_F(SessionFixture, SaveAsNamesTheDocumentAndSaveWritesThereAgain) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(session.Save());  // no file yet: the caller asks for one
    session.SaveAs(dir.filePath(QStringLiteral("talk")));
    EXPECT_EQ(doc.FilePath, dir.path() + QLatin1Char('/'));
    EXPECT_EQ(doc.FileName, QStringLiteral("talk"));
    const QString path = dir.filePath(QStringLiteral("talk.cvd"));
    ASSERT_TRUE(QFile::exists(path));
    doc.nodules.Item(Id(root)).txtText = QStringLiteral("Hello");
    EXPECT_TRUE(session.Save());

    MemoryTree otherTree;
    DocumentSession other(otherTree);
    ASSERT_EQ(other.Open(path), LoadResult::Loaded);
    EXPECT_EQ(other.Document().nodules.Item(Id(root)).txtText, QStringLiteral("Hello"));
    EXPECT_EQ(other.Document().FileName, QStringLiteral("talk"));
}

TEST_F(SessionFixture, AFailedSaveAsKeepsTheDocumentsFile) {
    doc.FilePath = QStringLiteral("/old/");
    doc.FileName = QStringLiteral("kept");
    EXPECT_THROW(session.SaveAs(QStringLiteral("/no such folder/talk")), TalveroError);
    EXPECT_EQ(doc.FilePath, QStringLiteral("/old/"));
    EXPECT_EQ(doc.FileName, QStringLiteral("kept"));
}

// ---- Open replaces the document only once the file has been read -----------------

// The fixture saved as talk.cvd, with a third response that leads to the owned
// comment through a shortcut, so that identifiers and shortcut look-ups are
// exercised after the document is replaced.
struct OpenFixture : SessionFixture {
    QTemporaryDir dir;
    QString third, path, savedXml;

    void SetUp() override {
        SessionFixture::SetUp();
        third = ops.AddNodeAlternative(root, BuildPaletteKey(TypeLetter::Alternative), 0, QStringLiteral("Maybe"));
        session.SetNextComment(Response(third), Id(owned));
        ops.AddNewAgentToList(QStringLiteral("Dana"), 0, 0);
        doc.ConversationName = QStringLiteral("Sales talk");
        session.SaveAs(dir.filePath(QStringLiteral("talk")));
        path = dir.filePath(QStringLiteral("talk.cvd"));
        // The file as a fresh session reads it.
        MemoryTree otherTree;
        DocumentSession other(otherTree);
        other.Open(path);
        savedXml = DocumentXml(other.Document(), false, EnsureConversationID());
    }
    QString Xml() const { return DocumentXml(doc, false, EnsureConversationID()); }
    void Write(const QString& name, const QByteArray& content) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
};

TEST_F(OpenFixture, AFileThatDoesNotReadLeavesTheOpenDocumentAsItWas) {
    Write(QStringLiteral("damaged.cvd"), "xmlText=garbage!!eof=true");
    Write(QStringLiteral("broken.xml"), "<document><<agents>");
    // Half a good file: the reader gets well into it before it fails.
    QFile good(path);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray whole = good.readAll();
    Write(QStringLiteral("cut.cvd"), whole.left(whole.size() / 2) + "eof=true");
    ops.AddNodeAside(root, BuildPaletteKey(TypeLetter::Aside), 0, QStringLiteral("Unsaved tip"));
    const QString before = Xml();
    const int nodes = tree.Count();
    const QString token = doc.DocumentToken;

    struct Case {
        const char* file;
        bool raises;  // the damaged-file error; otherwise NotParsed
    };
    for (const Case& c : {Case{"damaged.cvd", true}, Case{"cut.cvd", true}, Case{"missing.cvd", true},
                          Case{"broken.xml", false}, Case{"missing.xml", false}}) {
        views.events.clear();
        views.modifiedTold.clear();
        const QString file = dir.filePath(QLatin1String(c.file));
        if (c.raises) {
            try {
                session.Open(file);
                ADD_FAILURE() << c.file << " opened";
            } catch (const TalveroError& e) {
                EXPECT_EQ(e.number(), ErrorNumber::DamagedFile) << c.file;
            }
        } else {
            EXPECT_EQ(session.Open(file), LoadResult::NotParsed) << c.file;
        }
        EXPECT_EQ(Xml(), before) << c.file;
        EXPECT_EQ(tree.Count(), nodes) << c.file;
        EXPECT_EQ(doc.FileName, QStringLiteral("talk")) << c.file;
        EXPECT_EQ(doc.DocumentToken, token) << c.file;
        EXPECT_TRUE(session.IsModified()) << c.file;
        EXPECT_TRUE(views.events.empty()) << c.file;
        EXPECT_TRUE(views.modifiedTold.empty()) << c.file;
        ExpectConsistent();
    }
}

TEST_F(OpenFixture, OpeningReplacesTheDocumentAndItsTreeWithTheFile) {
    // Change the open document, then open the saved file over it.
    session.RemoveObject(second);
    ops.AddNewAgentToList(QStringLiteral("Unsaved"), 0, 0);
    const QString token = doc.DocumentToken;
    views.events.clear();
    ASSERT_EQ(session.Open(path), LoadResult::Loaded);
    EXPECT_EQ(Xml(), savedXml);
    EXPECT_EQ(doc.FileName, QStringLiteral("talk"));
    EXPECT_EQ(doc.FilePath, dir.path() + QLatin1Char('/'));
    EXPECT_NE(doc.DocumentToken, token);
    EXPECT_FALSE(session.IsModified());
    EXPECT_FALSE(views.modifiedTold.back());
    ExpectConsistent();
    // The Character list is emptied and told the Characters of the file in their order.
    const std::vector<QString> told{QStringLiteral("cleared"), QStringLiteral("added New Character 1"),
                                    QStringLiteral("added Dana")};
    EXPECT_EQ(views.events, told);

    // The replaced document goes on working: new identifiers are free, and a
    // removal finds the shortcut that rescues the owned comment.
    const QString added = ops.AddNodeNodule(elsewhere, BuildPaletteKey(TypeLetter::Nodule), 0, QString(), false);
    EXPECT_EQ(doc.nodules.Count(), 4);
    session.RemoveObject(first);
    EXPECT_TRUE(doc.nodules.Contains(Id(owned)));
    EXPECT_EQ(tree.ParentKey(N(Id(owned))), third);
    EXPECT_TRUE(tree.Contains(added));
    ExpectConsistent();
}

// ---- Changed since opened or saved ------------------------------------------------

TEST_F(SessionFixture, EveryKindOfEditMarksTheDocumentChanged) {
    struct Case {
        const char* edit;
        std::function<void(SessionFixture&)> run;
    };
    QString tip;
    const Case cases[] = {
        {"add a node", [](SessionFixture& f) { f.ops.AddNodeAlternative(f.owned, BuildPaletteKey(TypeLetter::Alternative), 0, QString()); }},
        {"move a node", [&tip](SessionFixture& f) { f.ops.MoveNodeAside(f.owned, tip); }},
        {"remove a node", [](SessionFixture& f) { f.session.RemoveObject(f.second); }},
        {"rename a comment", [](SessionFixture& f) { f.ops.RenameNodule(f.doc.nodules.Item(Id(f.root)), QStringLiteral("Hi")); }},
        {"endpoint", [](SessionFixture& f) { f.session.SetEndpoint(f.doc.nodules.Item(Id(f.owned)), true); }},
        {"next comment", [](SessionFixture& f) { f.session.SetNextComment(f.Response(f.second), Id(f.owned)); }},
        {"add a Character", [](SessionFixture& f) { f.ops.AddNewAgentToList(QString(), 0, 0); }},
        {"remove a Character", [](SessionFixture& f) { f.ops.RemoveAgent(f.doc.Agents.First()->objectID); }},
        {"rename a Character", [](SessionFixture& f) { f.session.RenameCharacter(*f.doc.Agents.First(), QStringLiteral("Dana")); }},
        {"a field written by a panel", [](SessionFixture& f) { f.session.MarkChanged(); }},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SetUp();
        tip = ops.AddNodeAside(root, BuildPaletteKey(TypeLetter::Aside), 0, QString());
        session.SaveAs(dir.filePath(QStringLiteral("talk")));
        ASSERT_FALSE(session.IsModified()) << c.edit;
        views.modifiedTold.clear();
        c.run(*this);
        EXPECT_TRUE(session.IsModified()) << c.edit;
        EXPECT_TRUE(session.HasUnsavedChanges()) << c.edit;
        // Told once, when the answer changed.
        EXPECT_EQ(views.modifiedTold, std::vector<bool>{true}) << c.edit;
    }
    // Setting an endpoint mark the comment already has changes nothing.
    session.SaveAs(dir.filePath(QStringLiteral("talk")));
    session.SetEndpoint(doc.nodules.Item(Id(owned)), doc.nodules.Item(Id(owned)).conclusion);
    EXPECT_FALSE(session.IsModified());
}

TEST_F(SessionFixture, NewOpenSaveAndClearCountAsUnchanged) {
    QTemporaryDir dir;
    EXPECT_TRUE(session.IsModified());  // the fixture's nodes
    session.SaveAs(dir.filePath(QStringLiteral("talk")));
    EXPECT_FALSE(session.IsModified());
    EXPECT_EQ(views.modifiedTold.back(), false);
    doc.nodules.Item(Id(root)).txtText = QStringLiteral("Hello");
    session.MarkChanged();
    EXPECT_TRUE(session.Save());
    EXPECT_FALSE(session.IsModified());
    session.MarkChanged();
    ASSERT_EQ(session.Open(dir.filePath(QStringLiteral("talk.cvd"))), LoadResult::Loaded);
    EXPECT_FALSE(session.IsModified());
    session.MarkChanged();
    session.New();
    EXPECT_FALSE(session.IsModified());  // an untouched new conversation loses nothing
    EXPECT_FALSE(session.HasUnsavedChanges());
    session.MarkChanged();
    session.Clear();
    EXPECT_FALSE(session.IsModified());
    EXPECT_FALSE(session.HasUnsavedChanges());
}

// The fields of an opened document's objects undo back to what the file held:
// the history knows every object of the document it opened.
TEST_F(SessionFixture, FieldEditsOfAnOpenedDocumentUndoBackToTheFile) {
    ops.AddNodeAside(root, BuildPaletteKey(TypeLetter::Aside), 0, QStringLiteral("Tip"));
    QTemporaryDir dir;
    session.SaveAs(dir.filePath(QStringLiteral("talk")));
    ASSERT_EQ(session.Open(dir.filePath(QStringLiteral("talk.cvd"))), LoadResult::Loaded);
    auto xml = [&] { return DocumentXml(doc, false, QStringLiteral("FIXED1")); };
    const QString opened = xml();
    const int comment = doc.RootNodeID;
    const int response = doc.nodules.Item(comment).alternatives.Ids().front();
    const int tip = doc.nodules.Item(comment).asideID;
    Agent& character = *doc.Agents.begin();
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"comment", [&] { session.EditObject(TypeLetter::Nodule, comment, QStringLiteral("Text"),
                                             [&] { doc.nodules.Item(comment).txtText = QStringLiteral("changed"); }); }},
        {"response", [&] { session.EditObject(TypeLetter::Alternative, response, QStringLiteral("Text"),
                                              [&] { doc.alternatives.Item(response).txtName = QStringLiteral("changed"); }); }},
        {"tip", [&] { session.EditObject(TypeLetter::Aside, tip, QStringLiteral("Text"),
                                         [&] { doc.Asides.Item(tip).txtText = QStringLiteral("changed"); }); }},
        {"character", [&] { session.RenameCharacter(character, QStringLiteral("Zoe")); }},
    };
    for (const auto& [name, edit] : edits) {
        edit();
        const QString edited = xml();
        ASSERT_NE(edited, opened) << name;
        ASSERT_TRUE(session.Undo()) << name;
        EXPECT_EQ(xml(), opened) << name;
        ASSERT_TRUE(session.Redo()) << name;
        EXPECT_EQ(xml(), edited) << name;
        ASSERT_TRUE(session.Undo()) << name;
        session.EndTyping();
    }
}

TEST_F(SessionFixture, ACharacterIsUsedWhenACommentOrATipSpeaksAsIt) {
    const int character = doc.Agents.First()->objectID;
    EXPECT_FALSE(session.IsCharacterUsed(character));
    EXPECT_FALSE(session.IsCharacterUsed(0));
    const QString tip = ops.AddNodeAside(root, BuildPaletteKey(TypeLetter::Aside), 0, QString());
    doc.Asides.Item(Id(tip)).agentID = character;
    EXPECT_TRUE(session.IsCharacterUsed(character));
    doc.Asides.Item(Id(tip)).agentID = 0;
    doc.nodules.Item(Id(owned)).agentID = character;
    EXPECT_TRUE(session.IsCharacterUsed(character));
}

TEST_F(SessionFixture, ClosingFreesTheObjectsLaterWhileTheNextDocumentIsUsed) {
    // An edit leaves the history holding the objects too.
    Nodule& greeting = doc.nodules.Item(Id(root));
    session.EditObject(TypeLetter::Nodule, greeting.objectID, QStringLiteral("Text"),
                       [&] { greeting.txtText = QStringLiteral("Hello"); });
    const std::weak_ptr<Nodule> comment = doc.nodules.ItemPtr(Id(root));
    std::promise<void> gate;
    session.AfterFreeing([held = gate.get_future().share()] { held.wait(); });

    session.Clear();
    EXPECT_EQ(tree.Count(), 0);
    EXPECT_EQ(doc.nodules.Count() + doc.alternatives.Count() + doc.Agents.Count(), 0);
    EXPECT_EQ(doc.NextObjectID(), 1);
    EXPECT_FALSE(session.CanUndo());
    EXPECT_FALSE(session.IsModified());
    EXPECT_FALSE(comment.expired());

    // The next document is used while the last one is being freed.
    session.New();
    const QString added =
        ops.AddNodeNodule(kRoot, BuildPaletteKey(TypeLetter::Nodule), 0, QStringLiteral("Next"), false);
    EXPECT_TRUE(session.Undo());
    EXPECT_FALSE(tree.Contains(added));
    ExpectConsistent();

    gate.set_value();
    session.WaitForFreeing();
    EXPECT_TRUE(comment.expired());
}

TEST(DocumentSessionFreeing, TheSessionWaitsForTheFreeingWhenItGoes) {
    MemoryTree tree;
    std::weak_ptr<Nodule> comment;
    std::promise<void> gate;
    std::thread opener;
    {
        DocumentSession session(tree);
        session.New();
        const QString key =
            session.Ops().AddNodeNodule(kRoot, BuildPaletteKey(TypeLetter::Nodule), 0, QString(), false);
        comment = session.Document().nodules.ItemPtr(Id(key));
        session.AfterFreeing([held = gate.get_future().share()] { held.wait(); });
        session.Clear();
        opener = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            gate.set_value();
        });
    }
    EXPECT_TRUE(comment.expired());
    opener.join();
}

}  // namespace
}  // namespace talvero
