/*
 * Tests File > Publish on a main window whose user is scripted. Each case builds a PublishWindow:
 * a template fixture (kept or emptied), a temporary documents folder holding its own settings.ini,
 * and a new conversation with one comment under the root. The comment is either filled in or left
 * bare. Scripted save names answer the Save dialog. The recorded messages and opened addresses
 * then show what the author would have seen and which page was opened.
 */
#include "ScriptedPrompts.h"

#include "core/model/Keys.h"
#include "core/publish/Publisher.h"
#include "core/publish/TemplateFixture.h"
#include "ui/app/AppSettings.h"
#include "ui/app/frmMain.h"
#include "ui/check/frmLog.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace talvero;
using talvero::test::ScriptedPrompts;
using talvero::test::TemplateFixture;

namespace {

// Parent key passed to AddNodeNodule for the single comment each window adds.
const QString kRootKey = QStringLiteral("CC00000000");

// A window over a program folder with a complete template, or without one, and a
// conversation of one endpoint comment (no warnings) or an incomplete one.
struct PublishWindow {
    TemplateFixture templates;
    QTemporaryDir documents;
    ScriptedPrompts prompts;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<frmMain> w;

    explicit PublishWindow(bool withTemplates, bool complete = true) {
        // The fixture is emptied before frmMain receives its program folder, so the window never
        // sees templates when withTemplates is false.
        if (!withTemplates) templates.Remove(QString());
        settings = std::make_unique<AppSettings>(documents.filePath(QStringLiteral("settings.ini")));
        w = std::make_unique<frmMain>(prompts, *settings, templates.ProgramFolder());
        w->mnuFileNew_Click();
        // AddNodeNodule returns the new comment's key, and GetIDFromKey turns it into the id that
        // finds the Nodule in the document.
        const QString root = w->Ops().AddNodeNodule(kRootKey, BuildPaletteKey(TypeLetter::Nodule), 0, QString(), true);
        Nodule& comment = w->Document().nodules.Item(GetIDFromKey(root));
        if (complete) {
            comment.txtText = QStringLiteral("Welcome");
            // Gives the comment text and the first agent of the new document; without both, the
            // comment stays incomplete.
            comment.agentID = w->Document().Agents.begin()->objectID;
        }
        // Drops the messages raised while building the window and the new conversation, so each
        // test sees only what the publish command shows.
        prompts.messages.clear();
    }
    QString Path(const QString& name) const { return documents.filePath(name); }
};

}  // namespace

// With a complete comment and templates, the single scripted name answers the Save dialog, the
// files are written beside it, and exactly one address is opened: the page.
TEST(PublishCommands, PublishSavesWritesThePageAndOpensIt) {
    PublishWindow t(true);
    t.prompts.saveNames = {t.Path(QStringLiteral("Sales"))};
    t.w->mnuFilePublish_Click();
    EXPECT_FALSE(t.w->ErrorOccurred);
    for (const char* file : {"Sales.cvd", "Sales.cvx", "Sales.html", "Orvandel.swf", "cvx.txt", "tessera/Dialog.swf",
                             "backgrounds/Background.swf"})
        EXPECT_TRUE(QFile::exists(t.Path(QString::fromLatin1(file)))) << file;
    ASSERT_EQ(t.prompts.openedAddresses.size(), 1u);
    EXPECT_EQ(t.prompts.openedAddresses.back(), t.Path(QStringLiteral("Sales.html")));
}

// An incomplete comment stops the publish at the log with nothing written; the log's publish
// button then writes the files and opens the page.
TEST(PublishCommands, WarningsShowTheLogAndWriteNothingUntilFinishPublish) {
    PublishWindow t(true, false);
    t.prompts.saveNames = {t.Path(QStringLiteral("Draft"))};
    t.w->mnuFilePublish_Click();
    EXPECT_TRUE(t.w->Log()->isVisible());
    EXPECT_FALSE(QFile::exists(t.Path(QStringLiteral("Draft.cvd"))));
    EXPECT_TRUE(t.prompts.openedAddresses.empty());

    t.w->Log()->cmdPublish->click();
    EXPECT_TRUE(QFile::exists(t.Path(QStringLiteral("Draft.cvx"))));
    ASSERT_EQ(t.prompts.openedAddresses.size(), 1u);
    EXPECT_EQ(t.prompts.openedAddresses.back(), t.Path(QStringLiteral("Draft.html")));
}

// No save name is queued, so SaveFileName returns an empty string and the publish ends with an
// error message and no page.
TEST(PublishCommands, FinishPublishWithoutSavingPublishesNothing) {
    PublishWindow t(true, false);
    t.w->Log()->cmdPublish->click();  // the Save dialog is cancelled
    ASSERT_FALSE(t.prompts.messages.empty());
    EXPECT_EQ(t.prompts.Last().text, QStringLiteral("You must save your conversation before you can publish!"));
    EXPECT_EQ(t.prompts.Last().icon, PromptIcon::Error);
    EXPECT_TRUE(t.prompts.openedAddresses.empty());
}

TEST(PublishCommands, MissingTemplatesRefuseToPublish) {
    PublishWindow t(false);
    t.prompts.saveNames = {t.Path(QStringLiteral("Sales"))};
    t.w->mnuFilePublish_Click();
    ASSERT_FALSE(t.prompts.messages.empty());
    EXPECT_EQ(t.prompts.Last().text, kTemplatesMissingMessage);
    EXPECT_FALSE(QFile::exists(t.Path(QStringLiteral("Sales.cvx"))));
    EXPECT_TRUE(t.prompts.openedAddresses.empty());
}

// No save name is queued and the one scripted answer is Cancel, so the document keeps no file name
// and nothing is opened.
TEST(PublishCommands, ANeverSavedConversationAsksBeforePublishing) {
    PublishWindow t(true);
    // The Save dialog of the menu's own save is cancelled; then the question, answered Cancel.
    t.prompts.answers = {PromptAnswer::Cancel};
    t.w->mnuFilePublish_Click();
    ASSERT_FALSE(t.prompts.messages.empty());
    EXPECT_EQ(t.prompts.Last().title, QStringLiteral("Publish"));
    EXPECT_EQ(t.prompts.Last().text,
              QStringLiteral("You must save your conversation before you can publish.  Would you like to save now?"));
    EXPECT_EQ(t.prompts.Last().buttons, PromptButtons::OkCancel);
    EXPECT_EQ(t.prompts.Last().defaultAnswer, PromptAnswer::Cancel);
    EXPECT_TRUE(t.prompts.openedAddresses.empty());
    EXPECT_TRUE(t.w->Document().FileName.isEmpty());
}
