/*
 * Tests the recovery copies that a DocumentRecovery writes for a DocumentSession's unsaved work,
 * and the RecoveryFolder that reserves copy names, writes copies and lists them back with the
 * original each belongs to. The fixture ties one MemoryTree, one session and one DocumentRecovery
 * together below a temporary folder. Each test edits the session, calls WriteIfChanged, then
 * checks the files on disk through the byte helpers, or reopens them in a separate session. A
 * copy's origin is read from a sidecar record next to it, found through SidecarPath. Discard
 * removes the copy and its sidecar and clears CopyPath.
 */
#include "TestConversation.h"

#include "core/diag/TalveroError.h"
#include "core/editing/MemoryTree.h"
#include "core/file/DocumentFile.h"
#include "core/model/Keys.h"
#include "core/session/DocumentSession.h"
#include "core/session/RecoveryCopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace talvero {
namespace {

// Key of the conversation root; the first comment of a chain is hung below it.
const QString kRoot = BuildConversationKey(TypeLetter::Conversation, 0);

// A file that cannot be opened reads as an empty array, so comparing a removed file's bytes gives
// a plain mismatch instead of an error.
QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// A fatal assertion here only leaves this helper, so the calling test goes on after a failed open.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// Sets a file's modification time so tests can make a document older or newer than its copy;
// setFileTime needs the file to be open.
void SetModified(const QString& path, const QDateTime& when) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// A session over a memory tree with a recovery folder and a documents folder,
// both below one temporary folder whose name has non-ASCII letters.
struct RecoveryFixture : ::testing::Test {
    // The non-ASCII folder name makes every copy and sidecar path go through non-ASCII encoding;
    // QTemporaryDir replaces the trailing XXXXXX to make the name unique.
    QTemporaryDir temp{QDir::tempPath() + QStringLiteral("/Übung-ørsted-XXXXXX")};
    // Neither the recovery folder nor the documents folder exists yet; SetUp makes only the
    // documents folder.
    QString recoveryFolder = temp.filePath(QStringLiteral("recovery"));
    QString docs = temp.filePath(QStringLiteral("Stationsrunde"));
    MemoryTree tree;
    // Members are built in declaration order, so the tree exists before the session that uses it,
    // and the session before the recovery that watches it.
    DocumentSession session{tree};
    DocumentRecovery recovery{session, recoveryFolder};

    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        QDir().mkpath(docs);
    }
    QString Doc(const QString& name) const { return docs + QLatin1Char('/') + name; }
    // Adds a comment at the end of the chain of comments (below the conversation
    // when there is none yet).
    QString AddComment(const QString& name) { return AddCommentTo(session, name); }
    // Static so it can also add to a second session, as the adoption test does. The highest nodule
    // objectID is taken as the end of the chain: with no nodules, last stays 0 and the parent is
    // kRoot.
    static QString AddCommentTo(DocumentSession& s, const QString& name) {
        int last = 0;
        for (const Nodule& n : s.Document().nodules) last = std::max(last, n.objectID);
        const QString parent = last ? BuildConversationKey(TypeLetter::Nodule, last) : kRoot;
        return s.Ops().AddNodeNodule(parent, BuildPaletteKey(TypeLetter::Nodule), 0, name, false);
    }
    // A saved document with one comment, then an unsaved second comment.
    void SavedThenEdited(const QString& path) {
        // Afterwards the file on disk holds only "Saved", while the session holds both comments
        // and is modified.
        session.New();
        AddComment(QStringLiteral("Saved"));
        session.SaveAs(path);
        AddComment(QStringLiteral("Unsaved"));
    }
    // The comment names of a document read from a file.
    static QStringList CommentsIn(const QString& path) {
        // A separate tree and session, so reading a file leaves the fixture's session untouched.
        MemoryTree t;
        DocumentSession reader(t);
        reader.Open(path);
        QStringList names;
        for (const Nodule& n : reader.Document().nodules) names << n.txtName;
        return names;
    }
};

// The copy is named after the document with " (recovered)" and lives in the recovery folder. The
// document's path, its saved bytes and its modified state all stay as they were, and the copy
// reopens with both comments.
TEST_F(RecoveryFixture, CopyIsAnOrdinaryDocumentAndLeavesTheDocumentAsItWas) {
    const QString path = Doc(QStringLiteral("Visite–Gülşen.cvd"));
    SavedThenEdited(path);
    const QByteArray saved = Bytes(path);

    ASSERT_TRUE(recovery.WriteIfChanged());

    EXPECT_EQ(QFileInfo(recovery.CopyPath()).fileName(), QStringLiteral("Visite–Gülşen (recovered).cvd"));
    EXPECT_EQ(QFileInfo(recovery.CopyPath()).absolutePath(), QDir(recoveryFolder).absolutePath());
    // FileName is kept without the ".cvd" extension, so the joined path ends in the bare name.
    EXPECT_EQ(session.Document().FilePath + session.Document().FileName, docs + QStringLiteral("/Visite–Gülşen"));
    EXPECT_TRUE(session.IsModified());
    EXPECT_EQ(Bytes(path), saved);
    EXPECT_EQ(CommentsIn(recovery.CopyPath()), (QStringList{QStringLiteral("Saved"), QStringLiteral("Unsaved")}));

    // A new RecoveryFolder over the same path lists only what it finds on disk, so this checks
    // that the sidecar leads back to the original path.
    const RecoveryListing listing = RecoveryFolder(recoveryFolder).List();
    ASSERT_EQ(listing.copies.size(), 1u);
    EXPECT_EQ(listing.copies[0].originalPath, path);
    EXPECT_EQ(listing.copies[0].copyPath, recovery.CopyPath());
    EXPECT_TRUE(listing.problems.isEmpty());
}

TEST_F(RecoveryFixture, WritesOnlyWhileUnsavedAndOnlyWhenSomethingChanged) {
    session.New();
    // WriteIfChanged returns whether it wrote; a new document without edits gives false.
    EXPECT_FALSE(recovery.WriteIfChanged()) << "an untouched new document needs no copy";
    AddComment(QStringLiteral("One"));
    ASSERT_TRUE(recovery.WriteIfChanged());
    // A never-saved document's copy is named "Untitled".
    EXPECT_EQ(QFileInfo(recovery.CopyPath()).fileName(), QStringLiteral("Untitled (recovered).cvd"));
    EXPECT_FALSE(recovery.WriteIfChanged()) << "nothing changed since the last copy";
    AddComment(QStringLiteral("Two"));
    const QString copy = recovery.CopyPath();
    ASSERT_TRUE(recovery.WriteIfChanged());
    // A second write after a change goes to the same path as the first.
    EXPECT_EQ(recovery.CopyPath(), copy) << "the same copy is rewritten";
    EXPECT_EQ(CommentsIn(copy), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));

    recovery.Discard();
    EXPECT_FALSE(QFile::exists(copy));
    // Discard removes the sidecar record as well as the copy.
    EXPECT_FALSE(QFile::exists(RecoveryFolder::SidecarPath(copy)));
    EXPECT_TRUE(recovery.CopyPath().isEmpty());
}

// Once the document has a name, the next write moves to a copy named after it, and the "Untitled"
// copy and its sidecar are gone.
TEST_F(RecoveryFixture, SaveAsUnderANewNameMovesTheCopy) {
    session.New();
    AddComment(QStringLiteral("One"));
    ASSERT_TRUE(recovery.WriteIfChanged());
    const QString untitled = recovery.CopyPath();
    session.SaveAs(Doc(QStringLiteral("named")));
    AddComment(QStringLiteral("Two"));
    ASSERT_TRUE(recovery.WriteIfChanged());
    EXPECT_EQ(QFileInfo(recovery.CopyPath()).fileName(), QStringLiteral("named (recovered).cvd"));
    EXPECT_FALSE(QFile::exists(untitled));
    EXPECT_FALSE(QFile::exists(RecoveryFolder::SidecarPath(untitled)));
}

TEST_F(RecoveryFixture, CopiesOfSameNamedDocumentsAndEarlierCopiesNeverClash) {
    const RecoveryFolder folder(recoveryFolder);
    QDir().mkpath(Doc(QStringLiteral("a")));
    QDir().mkpath(Doc(QStringLiteral("b")));
    const QString a = Doc(QStringLiteral("a/notes.cvd")), b = Doc(QStringLiteral("b/notes.cvd"));
    // Each Reserve hands out a new name, even for the same original a, so a name given once is not
    // given again. The numbering starts at 2 for the second copy.
    const QString copyA = folder.Reserve(a), copyB = folder.Reserve(b), copyA2 = folder.Reserve(a);
    EXPECT_EQ(QFileInfo(copyA).fileName(), QStringLiteral("notes (recovered).cvd"));
    EXPECT_EQ(QFileInfo(copyB).fileName(), QStringLiteral("notes (recovered 2).cvd"));
    EXPECT_EQ(QFileInfo(copyA2).fileName(), QStringLiteral("notes (recovered 3).cvd"))
        << "a later session never overwrites a copy left for later";

    session.New();
    AddComment(QStringLiteral("x"));
    // The same document is written to all three paths; only the sidecar records tell which
    // original each belongs to.
    for (const QString& copy : {copyA, copyB, copyA2}) RecoveryFolder::Write(session.Document(), copy);
    std::map<QString, QString> originOf;
    // The listing is keyed by copy file name because the test does not rely on List's order.
    for (const RecoveryCopy& c : folder.List().copies) originOf[QFileInfo(c.copyPath).fileName()] = c.originalPath;
    EXPECT_EQ(originOf[QStringLiteral("notes (recovered).cvd")], a);
    EXPECT_EQ(originOf[QStringLiteral("notes (recovered 2).cvd")], b);
    EXPECT_EQ(originOf[QStringLiteral("notes (recovered 3).cvd")], a);
}

TEST_F(RecoveryFixture, NeverTakesTheAuthorsOwnFile) {
    // The author keeps a file of that very name in the recovery folder.
    QDir().mkpath(recoveryFolder);
    // A file of the exact name the copy would get, with no sidecar, so it belongs to no recovery.
    const QString own = recoveryFolder + QStringLiteral("/plan (recovered).cvd");
    WriteBytes(own, "the author's own");
    SavedThenEdited(Doc(QStringLiteral("plan.cvd")));

    ASSERT_TRUE(recovery.WriteIfChanged());
    EXPECT_EQ(QFileInfo(recovery.CopyPath()).fileName(), QStringLiteral("plan (recovered 2).cvd"));
    // The author's file keeps its bytes, and the copy moves on to the "2" name.
    EXPECT_EQ(Bytes(own), QByteArray("the author's own"));
}

TEST_F(RecoveryFixture, ListsCopiesNewerThanTheirDocumentsMissingOnesAndNeverSavedOnes) {
    const RecoveryFolder folder(recoveryFolder);
    session.New();
    AddComment(QStringLiteral("x"));
    // Every age is taken from one instant, so the 100-second copy and the 10- and 500-second
    // documents compare exactly.
    const QDateTime now = QDateTime::currentDateTime();
    struct Case {
        const char* name;
        bool documentExists;
        int documentAgeSeconds;  // the copy is 100 seconds old
        bool offered;
    };
    // A copy is offered when there is no document to compare with, or when the document is older
    // than the copy. Here 500 seconds is older than the 100-second copy, so it is offered. At 10
    // seconds the document is newer, so it is not.
    const Case cases[] = {
        {"", false, 0, true},              // never saved
        {"missing", false, 0, true},       // document gone
        {"older", true, 500, true},        // document saved before the copy
        {"overtaken", true, 10, false},    // document saved after the copy
    };
    QStringList expected;
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        // An empty case name gives a null original path, which stands for a document that was
        // never saved.
        const QString original = name.isEmpty() ? QString() : Doc(name + QStringLiteral(".cvd"));
        if (c.documentExists) {
            WriteBytes(original, "x");
            SetModified(original, now.addSecs(-c.documentAgeSeconds));
        }
        const QString copy = folder.Reserve(original);
        RecoveryFolder::Write(session.Document(), copy);
        // The time is set after Write, because writing the file would otherwise leave it with the
        // current time.
        SetModified(copy, now.addSecs(-100));
        // The never-saved case adds an empty path, which the offered list must contain too.
        if (c.offered) expected << original;
    }
    QStringList offered;
    for (const RecoveryCopy& c : folder.List().copies) offered << c.originalPath;
    // Both lists are sorted because List's order is not asserted.
    offered.sort();
    expected.sort();
    EXPECT_EQ(offered, expected);
}

// A copy whose sidecar is missing or unreadable is not offered. It is reported in problems by its
// file name with a reason and a pointer to "File > Open", and the file itself stays on disk.
TEST_F(RecoveryFixture, UnmatchedCopiesAreReportedAndKept) {
    const RecoveryFolder folder(recoveryFolder);
    session.New();
    AddComment(QStringLiteral("x"));
    struct Case {
        const char* sidecar;  // nullptr: none at all
        const char* why;
    };
    const Case cases[] = {
        {nullptr, "has no record"},
        {"", "damaged record"},
        {"garbage\n", "damaged record"},
        {"Talvero recovery copy\n", "damaged record"},                        // cut short
        {"Talvero recovery copy\norigin=/x/\xC3\x28.cvd\n", "damaged record"},  // not UTF-8
    };
    std::vector<QString> copies;
    for (const Case& c : cases) {
        // All copies reserve for the same original, so each case gets its own numbered file.
        const QString copy = folder.Reserve(Doc(QStringLiteral("doc.cvd")));
        RecoveryFolder::Write(session.Document(), copy);
        if (c.sidecar) WriteBytes(RecoveryFolder::SidecarPath(copy), c.sidecar);
        else QFile::remove(RecoveryFolder::SidecarPath(copy));
        copies.push_back(copy);
    }
    const RecoveryListing listing = folder.List();
    EXPECT_TRUE(listing.copies.empty());
    // Exactly one problem per case, none merged or dropped.
    ASSERT_EQ(listing.problems.size(), static_cast<qsizetype>(std::size(cases)));
    for (size_t i = 0; i < copies.size(); ++i) {
        // Wrapping the file name in curly quotation marks makes the search match the whole name as
        // the messages quote it. The last message that contains it is kept.
        const QString name = QStringLiteral("\u201C%1\u201D").arg(QFileInfo(copies[i]).fileName());
        QString message;
        for (const QString& m : listing.problems)
            if (m.contains(name)) message = m;
        ASSERT_FALSE(message.isEmpty()) << "no message names " << name.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(cases[i].why))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("File > Open"))) << message.toStdString();
        EXPECT_TRUE(QFile::exists(copies[i]));
    }
}

// The sidecar is left intact, so the copy is still listed. Only opening it shows the damage, as a
// DamagedFile error, and the failed open must not remove the file.
TEST_F(RecoveryFixture, DamagedCopyIsStillOfferedAndFailsToOpenWithoutBeingLost) {
    SavedThenEdited(Doc(QStringLiteral("cut.cvd")));
    ASSERT_TRUE(recovery.WriteIfChanged());
    const QString copy = recovery.CopyPath();
    const QByteArray whole = Bytes(copy);
    // Keeps the first half of the bytes, for example 500 of 1000.
    WriteBytes(copy, whole.left(whole.size() / 2));

    const RecoveryListing listing = RecoveryFolder(recoveryFolder).List();
    ASSERT_EQ(listing.copies.size(), 1u);
    MemoryTree t;
    DocumentSession reader(t);
    try {
        reader.Open(copy);
        FAIL() << "a damaged copy opened";
    } catch (const TalveroError& e) {
        EXPECT_EQ(e.number(), ErrorNumber::DamagedFile);
    }
    EXPECT_TRUE(QFile::exists(copy));
}

TEST_F(RecoveryFixture, AnAdoptedCopyIsRewrittenInPlaceAndRemovedWithTheChanges) {
    SavedThenEdited(Doc(QStringLiteral("ward-round.cvd")));
    ASSERT_TRUE(recovery.WriteIfChanged());
    // at(0) relies on the one copy written just above being the only one listed.
    const RecoveryCopy found = RecoveryFolder(recoveryFolder).List().copies.at(0);

    // A later run takes the copy over.
    MemoryTree t;
    DocumentSession later(t);
    DocumentRecovery laterRecovery(later, recoveryFolder);
    later.Open(found.copyPath);
    // FilePath carries the trailing slash and FileName no extension, the same split that the first
    // test checks.
    later.Document().FilePath = docs + QLatin1Char('/');
    later.Document().FileName = QStringLiteral("ward-round");
    // Marked changed so the later session counts as holding unsaved work, like the run that left
    // the copy.
    later.MarkChanged();
    laterRecovery.Adopt(found);
    // After Adopt, the copy already matches the document, so nothing is written until the next
    // edit.
    EXPECT_FALSE(laterRecovery.WriteIfChanged()) << "the copy already holds the document";
    AddCommentTo(later, QStringLiteral("More"));
    ASSERT_TRUE(laterRecovery.WriteIfChanged());
    // The adopted copy is rewritten at its own path, not at a newly reserved name.
    EXPECT_EQ(laterRecovery.CopyPath(), found.copyPath);
    EXPECT_TRUE(CommentsIn(found.copyPath).contains(QStringLiteral("More")));
    laterRecovery.Discard();
    EXPECT_FALSE(QFile::exists(found.copyPath));
}

TEST_F(RecoveryFixture, AFolderThatCannotBeMadeFailsClearlyAndLeavesTheDocumentAlone) {
    // A plain file at the recovery folder's path keeps the folder from being made.
    WriteBytes(recoveryFolder, "a file where the folder should be");
    session.New();
    AddComment(QStringLiteral("x"));
    try {
        recovery.WriteIfChanged();
        FAIL() << "no failure";
    } catch (const TalveroError& e) {
        // The error's description names the recovery folder, so the message says what could not be
        // made.
        EXPECT_TRUE(e.description().contains(QStringLiteral("recovery folder"))) << e.description().toStdString();
    }
    EXPECT_TRUE(session.IsModified());
    // A failed write leaves the session modified and records no copy path.
    EXPECT_TRUE(recovery.CopyPath().isEmpty());
}

}  // namespace
}  // namespace talvero
