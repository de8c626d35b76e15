/*
 * Tests the recovery copies the main window keeps of unsaved edits. Copies are written by a timer
 * or by WriteNow into a recovery folder under the data folder. They are removed on save or when
 * changes are given up, and kept on Cancel, after an error report, or when the program dies. At
 * start-up each copy is offered to open, discard or leave. Window builds frmMain with the intro
 * switched off and a WatchingPrompts user. LeftCopy and a real crash-driver process leave copies
 * that a second Window then finds. FreshDataFolder gives one table case a data folder of its own.
 */
#include "ScriptedPrompts.h"

#include "core/diag/TalveroError.h"
#include "core/editing/MemoryTree.h"
#include "core/model/Keys.h"
#include "core/session/DocumentSession.h"
#include "core/session/RecoveryCopies.h"
#include "ui/app/AppSettings.h"
#include "ui/app/RecoveryCommands.h"
#include "ui/app/frmIntro.h"
#include "ui/app/frmMain.h"
#include "ui/diag/ErrorReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace talvero;
using talvero::test::ScriptedPrompts;

namespace {

// Parent used when the document has no comments yet.
const QString kRootKey = BuildConversationKey(TypeLetter::Conversation, 0);

// An unreadable or missing file gives an empty array, so it compares equal only to empty contents.
QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Remembers, at each question, whether a file existed then.
struct WatchingPrompts : ScriptedPrompts {
    QString watched;
    std::vector<bool> existedAtQuestion;
    PromptAnswer Message(QWidget* parent, const PromptMessage& message) override {
        // Records before answering, so the flag reflects the file system at the moment the
        // question appears; with no watched path it is false.
        existedAtQuestion.push_back(!watched.isEmpty() && QFile::exists(watched));
        return ScriptedPrompts::Message(parent, message);
    }
};

// Takes the largest objectID as the last comment. For example, with ids 1 and 3 the new comment
// goes under the key built from 3; with no comments, or only id 0, it goes under the root.
void AddCommentAtEnd(ConversationTree& ops, const ConversationDocument& doc, const QString& name) {
    int last = 0;
    for (const Nodule& n : doc.nodules) last = std::max(last, n.objectID);
    const QString parent = last ? BuildConversationKey(TypeLetter::Nodule, last) : kRootKey;
    ops.AddNodeNodule(parent, BuildPaletteKey(TypeLetter::Nodule), 0, name, false);
}

// A main window over a scripted user, without the intro; the recovery folder is
// the test's own data folder.
struct Window {
    QTemporaryDir dir;
    WatchingPrompts prompts;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<frmMain> w;

    Window() {
        const QString settingsFile = dir.filePath(QStringLiteral("settings.ini"));
        QFile f(settingsFile);
        // The settings file is written before AppSettings reads it, so the window starts without
        // the intro.
        f.open(QIODevice::WriteOnly);
        f.write("[StartUp]\nSHOWINTRO=0\n");
        f.close();
        settings = std::make_unique<AppSettings>(settingsFile);
        // The temporary folder, with a trailing slash, is given to frmMain as its program folder.
        w = std::make_unique<frmMain>(prompts, *settings, dir.path() + QLatin1Char('/'));
        // Only what comes after the window is built counts (not the template notice).
        prompts.messages.clear();
        // Cleared with the messages, so index 0 is the first question asked by the test itself.
        prompts.existedAtQuestion.clear();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    DocumentRecovery& Recovery() { return w->Recovery().Current(); }
    QString Folder() { return Recovery().Folder().Folder(); }
    // Only files, sorted by name; an empty list means no copy and no sidecar.
    QStringList FilesInFolder() { return QDir(Folder()).entryList(QDir::Files, QDir::Name); }
    // Adds a comment below the last one (below the conversation when there is none).
    void AddComment(const QString& name) { AddCommentAtEnd(w->Ops(), w->Document(), name); }
    QStringList Comments() {
        QStringList names;
        for (const Nodule& n : w->Document().nodules) names << n.txtName;
        return names;
    }
    // A new conversation with an edit, its copy written.
    QString EditedWithCopy() {
        w->mnuFileNew_Click();
        AddComment(QStringLiteral("Unsaved"));
        // Writes at once instead of waiting for the timer, so the copy exists when the path is
        // returned.
        w->Recovery().WriteNow();
        return Recovery().CopyPath();
    }
};

// A data folder of its own for one case of a table, so the copies other cases
// leave are not offered.
struct FreshDataFolder {
    QTemporaryDir dir;
    // Read during member initialisation, before the constructor body changes the variable; the
    // destructor puts it back.
    QByteArray before = qgetenv("XDG_DATA_HOME");
    FreshDataFolder() { qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit()); }
    ~FreshDataFolder() { qputenv("XDG_DATA_HOME", before); }
};

// A saved document with one comment.
QString SavedDocument(const QString& path) {
    MemoryTree tree;
    DocumentSession session(tree);
    session.New();
    session.Ops().AddNodeNodule(kRootKey, BuildPaletteKey(TypeLetter::Nodule), 0, QStringLiteral("Saved"), false);
    session.SaveAs(path);
    return path;
}

TEST(Recovery, TheTimerCopiesAnEditAndSavingRemovesTheCopy) {
    Window t;
    // A 20 ms timer: the 100 ms waits below span several ticks, so a tick that wrote nothing is a
    // real result.
    t.w->Recovery().SetIntervalMs(20);
    t.w->mnuFileNew_Click();
    QTest::qWait(100);
    EXPECT_TRUE(t.FilesInFolder().isEmpty()) << "nothing to copy before an edit";

    t.AddComment(QStringLiteral("Typed"));
    // The copy may take a few ticks to appear; the wait gives up after 5 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.Recovery().CopyPath().isEmpty(); }, 5000));
    const QString copy = t.Recovery().CopyPath();
    EXPECT_EQ(QFileInfo(copy).fileName(), QStringLiteral("Untitled (recovered).cvd"));
    EXPECT_TRUE(t.w->Caption().contains(QLatin1Char('*'))) << "a copy does not save the document";
    EXPECT_TRUE(t.w->Document().FileName.isEmpty());

    t.prompts.saveNames.push_back(t.Path(QStringLiteral("saved.cvd")));
    t.w->mnuFileSave_Click();
    // Checked right after the save and again after more ticks, so the timer does not write the
    // copy back.
    EXPECT_TRUE(t.FilesInFolder().isEmpty());
    QTest::qWait(100);
    EXPECT_TRUE(t.FilesInFolder().isEmpty()) << "a saved document needs no copy";
}

// Each case edits a new conversation, writes its copy, then answers the save-changes question. No
// removes both the copy and its sidecar; Cancel keeps both.
TEST(Recovery, GivingChangesUpRemovesTheCopyAndCancellingKeepsIt) {
    struct Case {
        const char* name;
        std::function<void(frmMain&)> act;
        PromptAnswer answer;
        bool copyStays;
    };
    const Case cases[] = {
        {"File > Close, No", [](frmMain& w) { w.mnuFileClose_Click(); }, PromptAnswer::No, false},
        {"File > Close, Cancel", [](frmMain& w) { w.mnuFileClose_Click(); }, PromptAnswer::Cancel, true},
        {"File > New, No", [](frmMain& w) { w.mnuFileNew_Click(); }, PromptAnswer::No, false},
        {"closing the window, No", [](frmMain& w) { w.close(); }, PromptAnswer::No, false},
        {"closing the window, Cancel", [](frmMain& w) { w.close(); }, PromptAnswer::Cancel, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the window, so the window uses the fresh folder and is destroyed before
        // the old XDG_DATA_HOME returns.
        FreshDataFolder data;
        Window t;
        const QString copy = t.EditedWithCopy();
        ASSERT_TRUE(QFile::exists(copy));
        // Queued after EditedWithCopy, so it answers the question raised by act.
        t.prompts.answers.push_back(c.answer);
        c.act(*t.w);
        EXPECT_EQ(QFile::exists(copy), c.copyStays);
        EXPECT_EQ(QFile::exists(RecoveryFolder::SidecarPath(copy)), c.copyStays);
    }
}

TEST(Recovery, TheFailureReportHasTheCopyWrittenFirstAndItStays) {
    Window t;
    t.w->mnuFileNew_Click();
    t.AddComment(QStringLiteral("Before the failure"));
    // No copy exists yet, so any copy found at the report can only come from the failure handling.
    ASSERT_TRUE(t.Recovery().CopyPath().isEmpty());
    t.prompts.watched = t.Folder() + QStringLiteral("/Untitled (recovered).cvd");
    t.prompts.answers.push_back(PromptAnswer::Cancel);  // no Save As

    // Runs a handler that fails with BadValue. The error report is the only message, and its
    // queued Cancel declines a Save As.
    RunMainWindowHandler(t.w->Context().errors, 1, "Failing", [] { Fail(ErrorNumber::BadValue, "broken"); });

    ASSERT_EQ(t.prompts.existedAtQuestion.size(), 1u);
    EXPECT_TRUE(t.prompts.existedAtQuestion[0]) << "the copy exists when the report shows";
    EXPECT_TRUE(t.w->ErrorOccurred);
    ASSERT_TRUE(QFile::exists(t.prompts.watched)) << "closing after the report keeps the copy";
    // Reading the copy back in a separate session shows the edit made before the failure was kept.
    MemoryTree tree;
    DocumentSession reader(tree);
    reader.Open(t.prompts.watched);
    EXPECT_EQ(reader.Document().nodules.Count(), 1);
}

// Leaves a copy of an edited saved document, as a run that ended without saving does.
struct LeftCopy {
    QTemporaryDir docs;
    // Members initialise in declaration order: the temporary folder, then the saved document
    // inside it, then its bytes, and only then the constructor that edits it.
    QString original = SavedDocument(docs.filePath(QStringLiteral("ward-round.cvd")));
    QByteArray originalBytes = Bytes(original);
    QString copy;
    LeftCopy() {
        // The crashed window opens the saved document, adds one comment and writes its copy; copy
        // holds that path after the window is gone.
        Window crashed;
        crashed.w->Documents().OpenDocumentAt(original);
        crashed.AddComment(QStringLiteral("Recovered edit"));
        crashed.w->Recovery().WriteNow();
        copy = crashed.Recovery().CopyPath();
    }  // the window goes without closing
};

TEST(Recovery, StartUpOffersEachCopyToOpenDiscardOrLeave) {
    struct Case {
        PromptAnswer answer;
        bool opened, copyStays;
    };
    // Yes opens the copy and keeps it, No deletes it, Cancel leaves it for another start.
    const Case cases[] = {
        {PromptAnswer::Yes, true, true},     // open: the copy is the document's copy now
        {PromptAnswer::No, false, false},    // discard
        {PromptAnswer::Cancel, false, true}, // later
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // The fresh data folder is set up before LeftCopy, so the leaving window and the starting
        // window share one recovery folder.
        FreshDataFolder data;
        LeftCopy left;
        ASSERT_TRUE(QFile::exists(left.copy));
        Window t;
        t.prompts.answers.push_back(c.answer);
        t.w->ShowAtStartUp();
        ASSERT_EQ(t.prompts.messages.size(), 1u);
        const PromptMessage& offer = t.prompts.messages[0];
        // The offer names the document by its base name, in curly quotes.
        EXPECT_TRUE(offer.text.contains(QStringLiteral("\u201Cward-round\u201D"))) << offer.text.toStdString();
        EXPECT_EQ(offer.buttonTexts,
                  (QStringList{QStringLiteral("Open Recovered Copy"), QStringLiteral("Discard"), QStringLiteral("Later")}));
        EXPECT_EQ(t.w->FramesShown(), c.opened);
        EXPECT_EQ(QFile::exists(left.copy), c.copyStays);
        // Checked in every case: none of the three answers writes to the saved file.
        EXPECT_EQ(Bytes(left.original), left.originalBytes) << "the author's file is untouched";
    }
}

TEST(Recovery, AnOpenedCopyIsTheOriginalsUnsavedWorkUntilSaved) {
    LeftCopy left;
    Window t;
    t.prompts.answers.push_back(PromptAnswer::Yes);
    t.w->ShowAtStartUp();

    EXPECT_EQ(t.Comments(), (QStringList{QStringLiteral("Saved"), QStringLiteral("Recovered edit")}));
    // Rebuilding the full path from FilePath, FileName and the extension shows the document points
    // at the original file, not at the copy.
    EXPECT_EQ(t.w->Document().FilePath + t.w->Document().FileName + QStringLiteral(".cvd"), left.original);
    EXPECT_TRUE(t.w->Session().IsModified());
    EXPECT_TRUE(t.w->Caption().contains(QLatin1Char('*')));
    EXPECT_FALSE(t.w->Intro()->isVisible());

    // Further edits go to the same copy; saving writes the author's file and ends the copy.
    t.AddComment(QStringLiteral("After recovery"));
    t.w->Recovery().WriteNow();
    // A later write reuses the same copy file instead of starting a new one.
    EXPECT_EQ(t.Recovery().CopyPath(), left.copy);
    t.w->mnuFileSave_Click();
    EXPECT_TRUE(t.prompts.fileDialogTitles.empty()) << "Save writes the original without asking";
    EXPECT_FALSE(QFile::exists(left.copy));
    MemoryTree tree;
    DocumentSession reader(tree);
    reader.Open(left.original);
    // Three comments: Saved, Recovered edit and After recovery, so the save wrote the recovered
    // work to the original.
    EXPECT_EQ(reader.Document().nodules.Count(), 3);
}

TEST(Recovery, AnOpenedCopyOfANeverSavedDocumentAsksForANameOnSave) {
    {
        // Scoped, so the crashed window is destroyed, leaving its Untitled copy, before the next
        // window starts.
        Window crashed;
        crashed.EditedWithCopy();
    }
    Window t;
    t.prompts.answers.push_back(PromptAnswer::Yes);
    t.w->ShowAtStartUp();
    ASSERT_TRUE(t.w->FramesShown());
    EXPECT_TRUE(t.w->Document().FileName.isEmpty());
    t.prompts.saveNames.push_back(t.Path(QStringLiteral("named.cvd")));
    t.w->mnuFileSave_Click();
    // With no file name, Save opens exactly one file dialog; after the save the recovery folder is
    // empty.
    EXPECT_EQ(t.prompts.fileDialogTitles.size(), 1u);
    EXPECT_TRUE(QFile::exists(t.Path(QStringLiteral("named.cvd"))));
    EXPECT_TRUE(t.FilesInFolder().isEmpty());
}

TEST(Recovery, DamagedAndUnmatchedCopiesAreToldAndKeptWhileTheOthersAreOffered) {
    LeftCopy good;
    const QString folder = QFileInfo(good.copy).absolutePath();
    // A copy that does not read, newer than the good one so it is offered second.
    const QString damaged = folder + QStringLiteral("/cut (recovered).cvd");
    // The damaged copy gets a sidecar as well, so it is matched to its document and fails only
    // when read.
    QFile::copy(good.copy, damaged);
    QFile::copy(RecoveryFolder::SidecarPath(good.copy), RecoveryFolder::SidecarPath(damaged));
    {
        QFile f(damaged);
        f.open(QIODevice::ReadWrite);
        f.resize(f.size() / 2);
        // Sets the modification time 60 s ahead of the good copy; the file closes when the block
        // ends.
        f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    }
    // A copy whose record of its document is gone.
    const QString unmatched = folder + QStringLiteral("/lost (recovered).cvd");
    // Copied without a sidecar.
    QFile::copy(good.copy, unmatched);

    Window t;
    // The answers are consumed in order. Ok answers the notice about the unmatched copy. Cancel
    // leaves the good copy for later. Yes tries to open the damaged copy. Ok answers the error
    // that follows.
    t.prompts.answers = {PromptAnswer::Ok, PromptAnswer::Cancel, PromptAnswer::Yes, PromptAnswer::Ok};
    t.w->ShowAtStartUp();
    const QStringList texts = t.prompts.Texts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("lost (recovered).cvd"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].contains(QStringLiteral("ward-round")));  // later
    EXPECT_EQ(t.prompts.messages[3].icon, PromptIcon::Error) << "the damaged copy does not open";
    EXPECT_TRUE(texts[3].contains(QStringLiteral("stays in")));
    EXPECT_FALSE(t.w->FramesShown());
    // All three copies remain: told, left for later, or failed to open.
    for (const QString& path : {good.copy, damaged, unmatched}) EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}

// The real program killed after an edit: started again, it offers the copy and
// the edit is back.
TEST(Recovery, AKilledProgramsEditIsRecoveredAtTheNextStart) {
    QTemporaryDir run;
    // A saved document with one comment, which the driver process opens and edits.
    const QString document = SavedDocument(run.filePath(QStringLiteral("Übung.cvd")));
    const QString settingsFile = run.filePath(QStringLiteral("settings.ini"));
    QFile settingsOut(settingsFile);
    settingsOut.open(QIODevice::WriteOnly);
    settingsOut.write("[StartUp]\nSHOWINTRO=0\n");
    settingsOut.close();

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QProcess driver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The driver writes copies every second, runs without a display, and uses the same data folder
    // as the test.
    env.insert(QStringLiteral("TALVERO_RECOVERY_SECONDS"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), qEnvironmentVariable("XDG_DATA_HOME"));
    driver.setProcessEnvironment(env);
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver.start(QStringLiteral(TALVERO_CRASH_DRIVER),
                 {settingsFile, document, QStringLiteral("Edit before the crash")});
    ASSERT_TRUE(driver.waitForStarted(10000));

    // The driver runs under its own program name: its folder sits beside ours.
    const QString driverFolder =
        QFileInfo(folder).absolutePath() + QStringLiteral("/talvero_crash_driver/recovery");
    const QString copy = driverFolder + QStringLiteral("/Übung (recovered).cvd");
    // Waits up to 20 s for either the copy or the driver's end, whichever comes first.
    const bool written = QTest::qWaitFor([&] { return QFile::exists(copy) || driver.state() == QProcess::NotRunning; }, 20000);
    // If the driver already ended, the wait proves nothing and its exit code is reported.
    ASSERT_EQ(driver.state(), QProcess::Running) << "the driver ended with " << driver.exitCode();
    ASSERT_TRUE(written && QFile::exists(copy));
    ::kill(static_cast<pid_t>(driver.processId()), SIGKILL);
    // SIGKILL ends the driver at once, so no closing code runs and the copy is left as it was; Qt
    // reports that as a crash exit.
    ASSERT_TRUE(driver.waitForFinished(10000));
    EXPECT_EQ(driver.exitStatus(), QProcess::CrashExit);

    // The next start, here over the driver's folder.
    Window t;
    // The parent of the window's recovery folder must exist before the driver's folder can be
    // renamed into its place.
    QDir().mkpath(QFileInfo(t.Folder()).absolutePath());
    ASSERT_TRUE(QDir().rename(driverFolder, t.Folder()));
    t.prompts.answers.push_back(PromptAnswer::Yes);
    t.w->ShowAtStartUp();
    EXPECT_TRUE(t.Comments().contains(QStringLiteral("Edit before the crash")));
    // The recovered document points at the file the driver edited, and it still counts as
    // modified.
    EXPECT_EQ(t.w->Document().FilePath + t.w->Document().FileName + QStringLiteral(".cvd"), document);
    EXPECT_TRUE(t.w->Session().IsModified());
}

}  // namespace
