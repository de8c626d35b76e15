/*
 * Tests CheckTemplates and CheckTemplateFolder against a TemplateFixture. A complete template
 * folder is found with its file lists in order, and each missing piece gives a two-line message
 * naming the first missing item in check order.
 */
#include "core/publish/TemplateCheck.h"

#include "publish/TemplateFixture.h"

#include <gtest/gtest.h>

using namespace talvero;
using talvero::test::TemplateFixture;

namespace {

// Every failure message ends with this line after a CRLF; only the first line varies with what is
// missing.
const QString kSecondLine = QStringLiteral("\r\npublish your conversations without the missing file(s).");

TEST(TemplateCheckTest, ACompleteFolderIsFoundWithItsFilesInOrder) {
    TemplateFixture t;
    const TemplateCheckResult r = CheckTemplates(t.ProgramFolder());
    EXPECT_TRUE(r.templatesFound);
    EXPECT_TRUE(r.message.isEmpty());
    // CheckTemplates is given the program folder and reports the _ProjectTemplate folder below it.
    EXPECT_EQ(r.templatePath, t.TemplatePath());
    // The 14 files are the page template, the player, and the 12 components in the order of
    // TemplateFixture::Components().
    ASSERT_EQ(r.templateFiles.size(), 14);
    EXPECT_EQ(r.templateFiles[0], QStringLiteral("Orvandel.html"));
    EXPECT_EQ(r.templateFiles[1], QStringLiteral("Orvandel.swf"));
    EXPECT_EQ(r.templateFiles[2], QStringLiteral("tessera/JSAdapter.swf"));
    EXPECT_EQ(r.templateFiles[13], QStringLiteral("tessera/Dialog.swf"));
    ASSERT_EQ(r.backgroundFiles.size(), 25);
    EXPECT_EQ(r.backgroundFiles[0], QStringLiteral("backgrounds/Autumn.swf"));
    EXPECT_EQ(r.backgroundFiles[24], QStringLiteral("backgrounds/Village.swf"));
    // The folder can also be named directly.
    EXPECT_TRUE(CheckTemplateFolder(t.TemplatePath()).templatesFound);
}

TEST(TemplateCheckTest, NamesTheFirstMissingItem) {
    struct Case {
        QStringList removed;
        const char* firstLine;
    };
    // Each case starts from a fresh fixture. Where two items are removed, the one tested first is
    // named: the tessera folder before the HTML template, and the player before the tessera files.
    const Case cases[] = {
        {{"tessera"}, "The Tessera Directory CAN NOT be found. You will not be able to"},
        // The folder is tested before the files listed ahead of it.
        {{"Orvandel.html", "tessera"}, "The Tessera Directory CAN NOT be found. You will not be able to"},
        {{"Orvandel.html"}, "The HTML Template CAN NOT be found. You will not be able to"},
        {{"Orvandel.swf"}, "The SWF Conversation Player CAN NOT be found. You will not be able to"},
        {{"Orvandel.swf", "tessera/JSAdapter.swf"}, "The SWF Conversation Player CAN NOT be found. You will not be able to"},
        {{"tessera/JSAdapter.swf"}, "One or More Tessera files CAN NOT be found. You will not be able to"},
        {{"tessera/Dialog.swf"}, "One or More Tessera files CAN NOT be found. You will not be able to"},
        {{"backgrounds"}, "The Backgrounds Directory CAN NOT be found. You will not be able to"},
        {{"backgrounds/Autumn.swf"}, "One or More Background files CAN NOT be found. You will not be able to"},
        {{"backgrounds/Conference Room 2.swf"}, "One or More Background files CAN NOT be found. You will not be able to"},
        {{"backgrounds/Village.swf"}, "One or More Background files CAN NOT be found. You will not be able to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed.join(QLatin1Char(',')).toStdString());
        TemplateFixture t;
        for (const QString& item : c.removed) t.Remove(item);
        const TemplateCheckResult r = CheckTemplates(t.ProgramFolder());
        EXPECT_FALSE(r.templatesFound);
        EXPECT_EQ(r.message.toStdString(), (QLatin1String(c.firstLine) + kSecondLine).toStdString());
    }
}

TEST(TemplateCheckTest, AMissingTemplateFolderNamesTheTesseraDirectory) {
    // With no program folder at all, the tessera folder check fails first, so its message is the
    // one given.
    const TemplateCheckResult r = CheckTemplates(QStringLiteral("/nonexistent-talvero-folder/"));
    EXPECT_FALSE(r.templatesFound);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("The Tessera Directory CAN NOT be found.")));
}

}  // namespace
