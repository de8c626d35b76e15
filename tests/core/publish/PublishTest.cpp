/*
 * Tests publishing a conversation into a web folder: turning the data file's name into a script
 * literal, filling the page template, and copying the player, components and chosen background
 * from a template folder. The literal tests parse each escaped name back with ParseLiteral, which
 * takes only characters allowed inside a script element. The fixture tests build a one-comment
 * document whose folder is a temporary directory and check the fixture's template folder once in
 * SetUp. They then call Publish and compare the output tree with Listing and file bytes with
 * ReadFile. A failing call must raise a TalveroError and leave no file behind.
 */
#include "core/publish/Publisher.h"

#include "TestConversation.h"
#include "core/diag/TalveroError.h"
#include "core/file/DocumentFile.h"
#include "publish/TemplateFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

using namespace talvero;
using talvero::test::TemplateFixture;
using talvero::test::TestConversation;

namespace {

// Reads a literal the way a script would, accepting only what may stand inside
// a script element: printable ASCII without quotes, "<" or a lone backslash.
std::optional<QString> ParseLiteral(const QString& literal) {
    // Both enclosing quotes must be present; a literal of one quote character fails the size
    // check, so it is never read as opened and closed at once.
    if (literal.size() < 2 || !literal.startsWith(QLatin1Char('\'')) || !literal.endsWith(QLatin1Char('\'')))
        return std::nullopt;
    QString text;
    for (qsizetype i = 1; i + 1 < literal.size(); ++i) {
        const char16_t c = literal[i].unicode();
        if (c < 0x20 || c > 0x7E || c == u'\'' || c == u'"' || c == u'<') return std::nullopt;
        if (c != u'\\') {
            text += QChar(c);
            continue;
        }
        bool ok = false;
        const uint unit = literal.mid(i + 2, 4).toUInt(&ok, 16);
        if (literal.mid(i + 1, 1) != QLatin1String("u") || i + 6 >= literal.size() || !ok) return std::nullopt;
        text += QChar(char16_t(unit));
        // Skips the "u" and three hex digits; the loop's ++i then moves past the fourth.
        i += 5;
    }
    return text;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as "<missing>" rather than as empty bytes, so it never
    // passes for an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file below a folder, relative and sorted.
QStringList Listing(const QString& folder) {
    QStringList files;
    // Hidden files are listed too, but only files, so a folder left behind with nothing in it does
    // not show.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

TEST(PublishLiteralTest, EveryFileNameBecomesAValidLiteralOfItself) {
    struct Case {
        QString name;
        const char* literal;  // nullptr: only the round trip is checked
    };
    const Case cases[] = {
        {QStringLiteral("Sales.cvx"), "'Sales.cvx'"},
        {QStringLiteral("O'Brien's call.cvx"), "'O\\u0027Brien\\u0027s call.cvx'"},
        {QStringLiteral("back\\slash.cvx"), "'back\\u005cslash.cvx'"},
        {QStringLiteral("</script><b>.cvx"), "'\\u003c/script\\u003e\\u003cb\\u003e.cvx'"},
        {QStringLiteral("say \"hi\" & go.cvx"), "'say \\u0022hi\\u0022 \\u0026 go.cvx'"},
        {QStringLiteral("Продажи.cvx"), "'\\u041f\\u0440\\u043e\\u0434\\u0430\\u0436\\u0438.cvx'"},
        {QStringLiteral("caf\u00e9.cvx"), "'caf\\u00e9.cvx'"},
        {QString::fromUtf8("line\u2028sep\ttab\nend.cvx"), nullptr},
        {QString::fromUtf8("smile \xF0\x9F\x98\x80.cvx"), "'smile \\ud83d\\ude00.cvx'"},
        {QString(), "''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString literal = JavaScriptStringLiteral(c.name);
        if (c.literal) EXPECT_EQ(literal.toStdString(), c.literal);
        const std::optional<QString> parsed = ParseLiteral(literal);
        // Stops the case when ParseLiteral rejects the output, for example because it holds a raw
        // quote, a "<" or a character outside printable ASCII.
        ASSERT_TRUE(parsed.has_value()) << literal.toStdString();
        EXPECT_EQ(*parsed, c.name);
    }
}

TEST(PublishLiteralTest, PageTemplateGetsTheNameAtEveryMarkerAndNothingElseChanges) {
    // Only the exact statement "var txtFile;" is a marker. It becomes "var txtFile = " plus the
    // literal with its semicolon dropped, while "var TXTFILE;" and "var txtFile ;" differ in case
    // or spacing and stay as they are.
    const QByteArray page = FillPageTemplate(TemplateFixture::PageTemplate(), QStringLiteral("O'Brien.cvx"));
    EXPECT_EQ(page,
              QByteArrayLiteral("<html><head><script>var txtFile = 'O\\u0027Brien.cvx'\nvar TXTFILE; var txtFile ;"
                                "</script></head>\n<body>caf\xE9 var txtFile = 'O\\u0027Brien.cvx'</body></html>\n"));
    // With no marker the template comes back byte for byte, including 0xFF, which is not valid
    // UTF-8.
    const QByteArray withoutMarker = "<html>var txtfile;\xFF</html>";
    EXPECT_EQ(FillPageTemplate(withoutMarker, QStringLiteral("Sales.cvx")), withoutMarker);
}

class PublishTest : public ::testing::Test {
protected:
    // Gives the document one comment with text, a folder ending in "/" and the name "Sales", so
    // output lands at paths like Folder() + "Sales.cvx". The template check must succeed, or every
    // test stops here.
    void SetUp() override {
        ASSERT_TRUE(m_out.isValid());
        c.New();
        const QString start = c.AddComment(TestConversation::Root(), QStringLiteral("Hello"));
        c.doc.nodules.Item(TestConversation::Id(start)).txtText = QStringLiteral("Hello there");
        c.doc.FilePath = Folder();
        c.doc.FileName = QStringLiteral("Sales");
        templates = CheckTemplates(fixture.ProgramFolder());
        ASSERT_TRUE(templates.templatesFound);
    }
    QString Folder() const { return m_out.path() + QLatin1Char('/'); }
    QString Out(const QString& name) const { return Folder() + name; }
    // Saves the document in the program folder, which lies outside the output folder so Listing
    // never sees it, and returns the bytes that a published data file must equal.
    QByteArray PublishedData() {
        const QString path = fixture.ProgramFolder() + QStringLiteral("expected.cvx");
        SaveFileTo(c.doc, true, path);
        return ReadFile(path);
    }
    // A failing publish raises with this message and leaves the folder empty.
    void ExpectRefused(const QString& message, const QString& folder = QString()) {
        try {
            Publish(c.doc, templates, folder);
            ADD_FAILURE() << "published";
        } catch (const TalveroError& e) {
            EXPECT_EQ(e.description().toStdString(), message.toStdString());
        }
        // An empty folder argument means the document's own folder, so that is the folder that
        // must stay empty.
        EXPECT_EQ(Listing(folder.isEmpty() ? Folder() : folder), QStringList());
    }

    TemplateFixture fixture;
    TestConversation c;
    TemplateCheckResult templates;
    QTemporaryDir m_out;
};

// Publishes into a folder with no earlier output. The page is written from Orvandel.html under the
// document's name, the data file and cvx.txt are added, and the whole tessera folder is copied,
// including notes.txt, which is not a component: 5 + 12 + 1 = 18 files.
TEST_F(PublishTest, FirstPublishWritesTheWholeLayout) {
    fixture.Write(QStringLiteral("tessera/extra/notes.txt"), "extra");
    const PublishResult r = Publish(c.doc, templates);

    QStringList expected = {QStringLiteral("Orvandel.swf"), QStringLiteral("Sales.cvx"), QStringLiteral("Sales.html"),
                            QStringLiteral("backgrounds/Background.swf"), QStringLiteral("cvx.txt"),
                            QStringLiteral("tessera/extra/notes.txt")};
    for (const QString& component : TemplateFixture::Components()) expected << QStringLiteral("tessera/%1.swf").arg(component);
    expected.sort();
    EXPECT_EQ(Listing(Folder()), expected);

    EXPECT_EQ(r.pagePath, Out(QStringLiteral("Sales.html")));
    EXPECT_EQ(r.dataPath, Out(QStringLiteral("Sales.cvx")));
    // writtenPaths holds one entry per file written, starting with the data file and ending with
    // the background.
    ASSERT_EQ(r.writtenPaths.size(), expected.size());
    EXPECT_EQ(r.writtenPaths.first(), r.dataPath);
    EXPECT_EQ(r.writtenPaths.last(), Out(QStringLiteral("backgrounds/Background.swf")));

    EXPECT_EQ(ReadFile(r.dataPath), PublishedData());
    EXPECT_TRUE(ReadFile(r.dataPath).startsWith("xmlText="));
    EXPECT_EQ(ReadFile(r.pagePath), FillPageTemplate(TemplateFixture::PageTemplate(), QStringLiteral("Sales.cvx")));
    EXPECT_TRUE(ReadFile(r.pagePath).contains("<script>var txtFile = 'Sales.cvx'\n"));
    EXPECT_EQ(ReadFile(Out(QStringLiteral("cvx.txt"))), QByteArray("&cvxFile=Sales.cvx"));
    EXPECT_EQ(ReadFile(Out(QStringLiteral("Orvandel.swf"))), QByteArray("player"));
    // Background.swf is a copy of the document's chosen background, which the content shows is the
    // fixture's Conference Room file.
    EXPECT_EQ(ReadFile(Out(QStringLiteral("backgrounds/Background.swf"))), QByteArray("background Conference Room"));
    for (const QString& component : TemplateFixture::Components())
        EXPECT_EQ(ReadFile(Out(QStringLiteral("tessera/%1.swf").arg(component))), "component " + component.toUtf8());
    EXPECT_EQ(ReadFile(Out(QStringLiteral("tessera/extra/notes.txt"))), QByteArray("extra"));
}

TEST_F(PublishTest, ATemplateFolderGivenRelativelyPublishesTheSameLayout) {
    const QString before = QDir::currentPath();
    // The current folder moves to the program folder so that "_ProjectTemplate/" resolves there.
    // It is restored before comparing, and output still goes to the document's absolute folder. No
    // extra template file exists here, so 17 files are expected.
    ASSERT_TRUE(QDir::setCurrent(fixture.ProgramFolder()));
    templates = CheckTemplateFolder(QStringLiteral("_ProjectTemplate/"));
    ASSERT_TRUE(templates.templatesFound);
    Publish(c.doc, templates);
    QDir::setCurrent(before);
    QStringList expected = {QStringLiteral("Orvandel.swf"), QStringLiteral("Sales.cvx"), QStringLiteral("Sales.html"),
                            QStringLiteral("backgrounds/Background.swf"), QStringLiteral("cvx.txt")};
    for (const QString& component : TemplateFixture::Components()) expected << QStringLiteral("tessera/%1.swf").arg(component);
    expected.sort();
    EXPECT_EQ(Listing(Folder()), expected);
}

TEST_F(PublishTest, RepublishRestoresOnlyMissingComponentsAndReplacesTheRest) {
    // After a first publish: Dialog.swf is deleted and Panel.swf edited in the output, the
    // template's player changes, a new tessera file appears, and the document gets another
    // background and name.
    Publish(c.doc, templates);
    QFile::remove(Out(QStringLiteral("tessera/Dialog.swf")));
    {
        QFile kept(Out(QStringLiteral("tessera/Panel.swf")));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("published earlier");
    }
    fixture.Write(QStringLiteral("Orvandel.swf"), "player 2");
    fixture.Write(QStringLiteral("tessera/extra.swf"), "not copied into an existing folder");
    c.doc.ConversationBackground = QStringLiteral("Living Room 2");
    c.doc.FileName = QStringLiteral("Sales 2");

    // Missing components are copied back one by one while present ones are kept. The new template
    // file is not copied because the tessera folder already exists. Player, background, cvx.txt,
    // page and data are rewritten under the new name.
    const PublishResult r = Publish(c.doc, templates);
    EXPECT_EQ(ReadFile(Out(QStringLiteral("tessera/Dialog.swf"))), QByteArray("component Dialog"));
    EXPECT_EQ(ReadFile(Out(QStringLiteral("tessera/Panel.swf"))), QByteArray("published earlier"));
    EXPECT_FALSE(QFile::exists(Out(QStringLiteral("tessera/extra.swf"))));
    EXPECT_EQ(ReadFile(Out(QStringLiteral("Orvandel.swf"))), QByteArray("player 2"));
    EXPECT_EQ(ReadFile(Out(QStringLiteral("backgrounds/Background.swf"))), QByteArray("background Living Room 2"));
    EXPECT_EQ(ReadFile(Out(QStringLiteral("cvx.txt"))), QByteArray("&cvxFile=Sales 2.cvx"));
    EXPECT_TRUE(ReadFile(Out(QStringLiteral("Sales 2.html"))).contains("var txtFile = 'Sales 2.cvx'"));
    // The earlier conversation's own files stay.
    EXPECT_TRUE(QFile::exists(Out(QStringLiteral("Sales.html"))));
    // Written order is data, page, player, each restored component, cvx.txt, background; Panel.swf
    // is absent because it was kept.
    const QStringList written = {Out(QStringLiteral("Sales 2.cvx")), Out(QStringLiteral("Sales 2.html")),
                                 Out(QStringLiteral("Orvandel.swf")), Out(QStringLiteral("tessera/Dialog.swf")),
                                 Out(QStringLiteral("cvx.txt")), Out(QStringLiteral("backgrounds/Background.swf"))};
    EXPECT_EQ(r.writtenPaths, written);
}

TEST_F(PublishTest, NamesWithQuotesAndOtherAlphabetsGiveAPageThatNamesTheirData) {
    // Each name is published in turn into the same folder. The page's literal must parse back to
    // the name plus ".cvx", while cvx.txt carries the name unescaped as UTF-8.
    for (const QString& name : {QStringLiteral("O'Brien's call"), QStringLiteral("Продажи"),
                                QStringLiteral("a \"b\" <b> &amp; c\\d")}) {
        SCOPED_TRACE(name.toStdString());
        c.doc.FileName = name;
        const PublishResult r = Publish(c.doc, templates);
        const QByteArray page = ReadFile(r.pagePath);
        const qsizetype at = page.indexOf("var txtFile = ");
        ASSERT_GE(at, 0);
        // 14 is the length of "var txtFile = "; the literal runs from there to the end of that
        // line.
        const QString literal = QString::fromLatin1(page.mid(at + 14, page.indexOf('\n', at) - at - 14));
        EXPECT_EQ(ParseLiteral(literal), std::optional<QString>(name + QStringLiteral(".cvx")));
        EXPECT_EQ(ReadFile(Out(QStringLiteral("cvx.txt"))), "&cvxFile=" + (name + QStringLiteral(".cvx")).toUtf8());
        EXPECT_EQ(ReadFile(r.dataPath), PublishedData());
    }
}

TEST_F(PublishTest, AGivenOutputFolderIsCreatedAndTheDocumentFolderLeftAlone) {
    const QString folder = Out(QStringLiteral("web/site"));
    // The nested folder web/site is created. All 17 files sit under it, since the document
    // folder's whole listing also counts only 17.
    const PublishResult r = Publish(c.doc, templates, folder);
    EXPECT_EQ(r.pagePath, folder + QStringLiteral("/Sales.html"));
    EXPECT_EQ(Listing(folder).size(), 17);
    EXPECT_EQ(Listing(Folder()).filter(QStringLiteral("web/site/")).size(), 17);
    EXPECT_EQ(Listing(Folder()).size(), 17);
}

TEST_F(PublishTest, RefusalsAndMissingTemplateFilesWriteNothing) {
    // A result marked as not found is refused before anything is touched, with the fixed message
    // for missing templates.
    TemplateCheckResult missing = templates;
    missing.templatesFound = false;
    try {
        Publish(c.doc, missing);
        ADD_FAILURE() << "published without templates";
    } catch (const TalveroError& e) {
        EXPECT_EQ(e.description(), kTemplatesMissingMessage);
    }
    EXPECT_EQ(Listing(Folder()), QStringList());

    // A relative name leading out of the backgrounds folder is refused because it is not one of
    // the checked background names. Farm is then set as a valid background so that its file can be
    // removed below.
    c.doc.ConversationBackground = QStringLiteral("../Orvandel");
    ExpectRefused(QStringLiteral("The background \"../Orvandel\" is not one of the player's backgrounds."));
    c.doc.ConversationBackground = QStringLiteral("Farm");

    c.doc.FileName.clear();
    ExpectRefused(QStringLiteral("You must save your conversation before you can publish!"));
    c.doc.FileName = QStringLiteral("Sales");

    // Template files removed after the check at start-up.
    for (const QString& removed : {QStringLiteral("backgrounds/Farm.swf"), QStringLiteral("tessera/Label.swf"),
                                   QStringLiteral("Orvandel.html"), QStringLiteral("Orvandel.swf")}) {
        SCOPED_TRACE(removed.toStdString());
        const QByteArray content = fixture.Read(removed);
        fixture.Remove(removed);
        try {
            Publish(c.doc, templates, Out(QStringLiteral("site")));
            ADD_FAILURE() << "published";
        } catch (const TalveroError& e) {
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("Cannot read the template file ") + fixture.Path(removed)))
                << e.description().toStdString();
        }
        EXPECT_EQ(Listing(Folder()), QStringList());
        fixture.Write(removed, content);
    }
}

TEST_F(PublishTest, AnUnwritableFolderFailsWithItsPath) {
    // A plain file named "file" makes file/site impossible to create as a folder. The error must
    // name that path, and the blocker stays the only entry.
    QFile blocker(Out(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        Publish(c.doc, templates, Out(QStringLiteral("file/site")));
        ADD_FAILURE() << "published";
    } catch (const TalveroError& e) {
        EXPECT_TRUE(e.description().contains(Out(QStringLiteral("file/site")))) << e.description().toStdString();
    }
    EXPECT_EQ(Listing(Folder()), QStringList{QStringLiteral("file")});
}

}  // namespace
