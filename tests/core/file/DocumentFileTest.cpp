#include "../TestConversation.h"
#include "core/editing/TreeIcons.h"
#include "core/file/DocumentFile.h"
#include "core/model/TextEncoding.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace talvero;
using talvero::test::TestConversation;

namespace {
int Id(const QString& key) { return TestConversation::Id(key); }

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A small conversation with every kind of object.
struct Sample : TestConversation {
    QString a, r1, r2, b, c, tipA, tipB, commentShortcut, responseShortcut, tipShortcut;
    Sample() {
        New();
        doc.ConversationName = QStringLiteral("Meeting & \"greeting\"");
        doc.ConversationIntro = QStringLiteral("Line one\r\nLine <two>");
        a = AddComment(Root(), QStringLiteral("Hello"));
        doc.nodules.Item(Id(a)).txtText = QStringLiteral("Hi, I'm €uro Ωmega 漢字 🙂");
        doc.nodules.Item(Id(a)).agentID = 1;
        r1 = AddResponse(a, QStringLiteral("Friendly"));
        r2 = AddResponse(a, QStringLiteral("Curt"));
        b = AddComment(r1);
        c = AddComment(b, QStringLiteral("Follow-up"));
        tipA = AddTip(a, QStringLiteral("Be kind"));
        tipB = AddTip(b, QStringLiteral("Listen"));
        doc.Asides.Item(Id(tipB)).txtText = QStringLiteral("a=b&c%d");
        commentShortcut = AddCommentShortcut(r2, c);
        responseShortcut = ops.AddNodeAlternativeShort(a, r1, 0, QString());
        tipShortcut = ops.AddNodeAsideShort(c, tipA, 0, QString());
    }
};

QString ReloadedTree(const QByteArray& content, TestConversation& into) {
    EXPECT_EQ(LoadFromBytes(into.ops, content, true), LoadResult::Loaded);
    QString lines;
    into.tree.Walk([&](const QString& key, int depth) {
        lines += QString(depth * 2, QLatin1Char(' ')) + key + QLatin1Char(' ') + into.tree.Image(key) + QLatin1Char(' ') +
                 into.tree.Text(key) + QLatin1Char('\n');
    });
    return lines;
}
}  // namespace

TEST(DocumentWriting, ExactXmlWithAttributesInTheirOrder) {
    Sample s;
    EXPECT_EQ(DocumentXml(s.doc, false, QStringLiteral("AbC123")),
              QStringLiteral(
                  "<document characterIndex=\"1\" noduleIndex=\"1\" alternativeIndex=\"0\" asideIndex=\"0\" objectiveIndex=\"0\">"
                  "<agents><agent objectID=\"1\" txtName=\"New Character 1\" characterID=\"0\"/></agents>"
                  "<conversation conversationName=\"Meeting &amp; &quot;greeting&quot;\" conversationIntro=\"Line onezVxCRLFLine &amp;lt;two&amp;gt;\" conversationID=\"AbC123\">"
                  "<nodule agentID=\"1\" asideID=\"7\" objectID=\"2\" txtText=\"Hi, I&amp;apos;m €uro Ωmega 漢字 🙂\" conclusion=\"False\" txtName=\"Hello\">"
                  "<alternatives>"
                  "<alternative objectID=\"3\" txtText=\"\" txtName=\"Friendly\">"
                  "<nodule agentID=\"0\" asideID=\"8\" objectID=\"5\" txtText=\"\" conclusion=\"False\" txtName=\"New Character Comment 1\">"
                  "<nodule agentID=\"0\" asideID=\"11\" objectID=\"6\" txtText=\"\" conclusion=\"False\" txtName=\"Follow-up\">"
                  "<asideShort asideID=\"7\" objectID=\"11\"/></nodule>"
                  "<aside agentID=\"0\" objectID=\"8\" txtText=\"a=b&amp;amp;c%d\" txtName=\"Listen\"/></nodule></alternative>"
                  "<alternative objectID=\"4\" txtText=\"\" txtName=\"Curt\"><noduleShort noduleID=\"6\" objectID=\"9\"/></alternative>"
                  "</alternatives>"
                  "<alternativesShorts><alternativeShort alternativeID=\"3\" objectID=\"10\"/></alternativesShorts>"
                  "<aside agentID=\"0\" objectID=\"7\" txtText=\"\" txtName=\"Be kind\"/></nodule></conversation></document>"));
}

TEST(DocumentWriting, PublishedDataLeavesOutNamesAndIdentifier) {
    Sample s;
    const QString xml = DocumentXml(s.doc, true, QStringLiteral("AbC123"));
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<publishDocument><agents><agent objectID=\"1\" txtName=\"New Character 1\"")));
    EXPECT_FALSE(xml.contains(QStringLiteral("conversationID")));
    EXPECT_EQ(xml.count(QStringLiteral("txtName")), 1);
}

TEST(DocumentWriting, FileIsOneLineOfAlphabetBetweenItsMarkers) {
    Sample s;
    const QByteArray content = DocumentFileContent(s.doc, false, QStringLiteral("AbC123"));
    ASSERT_TRUE(content.startsWith("xmlText=K"));  // every body starts with the encoding of "<"
    ASSERT_TRUE(content.endsWith("eof=true"));
    const QByteArray body = content.mid(8, content.size() - 16);
    for (char ch : body) ASSERT_NE(strchr(kDocumentAlphabet, ch), nullptr) << ch;
    EXPECT_EQ(content, DocumentFileContent(s.doc, false, QStringLiteral("AbC123")));  // same bytes every time
}

TEST(DocumentReading, RoundTripRebuildsTheSameTree) {
    Sample s;
    TestConversation back;
    const QString before = ReloadedTree(DocumentFileContent(s.doc, false, QStringLiteral("AbC123")), back);
    EXPECT_EQ(before,
              QStringLiteral("CC00000000 conversation Conversation\n"
                             "  CN00000002 nodule Hello\n"
                             "    CL00000003 alternative Friendly\n"
                             "      CN00000005 nodule New Character Comment 1\n"
                             "        CN00000006 noduleConclusion Follow-up\n"
                             "          CI00000011 asideShortCut Shortcut to...Be kind\n"
                             "        CS00000008 aside Listen\n"
                             "    CL00000004 alternative Curt\n"
                             "      CO00000009 noduleConclusionShortCut Shortcut to...Follow-up\n"
                             "    CT00000010 alternativeShortCut Shortcut to...Friendly\n"
                             "    CS00000007 aside Be kind\n"));
    EXPECT_EQ(back.doc.ConversationName, s.doc.ConversationName);
    EXPECT_EQ(back.doc.ConversationIntro, s.doc.ConversationIntro);
    EXPECT_EQ(back.doc.nodules.Item(2).txtText, s.doc.nodules.Item(2).txtText);
    EXPECT_EQ(back.doc.nodules.Item(2).agentID, 1);
    EXPECT_EQ(back.doc.Asides.Item(8).txtText, QStringLiteral("a=b&c%d"));
    // Each comment keeps its own tip.
    EXPECT_EQ(back.doc.nodules.Item(2).asideID, 7);
    EXPECT_EQ(back.doc.nodules.Item(5).asideID, 8);
    EXPECT_EQ(back.doc.nodules.Item(6).asideID, 11);
    EXPECT_EQ(back.doc.nodules.Item(6).asideType, TypeLetter::AsideShort);
    EXPECT_EQ(back.doc.nodules.Item(2).alternatives.Ids(), (std::vector<int>{3, 4}));
    EXPECT_EQ(back.doc.noduleIndex, 1);
    EXPECT_EQ(back.doc.characterIndex, 1);
    // Saving what was read gives the same file, apart from the endpoint the fix-up set.
    back.doc.nodules.Item(6).conclusion = false;
    EXPECT_EQ(DocumentFileContent(back.doc, false, QStringLiteral("AbC123")),
              DocumentFileContent(s.doc, false, QStringLiteral("AbC123")));
}

TEST(DocumentReading, OneCharacterAndNoComment) {
    TestConversation c;
    c.New();
    const QString xml = DocumentXml(c.doc, false, QStringLiteral("x"));
    EXPECT_TRUE(xml.contains(QStringLiteral("conversationID=\"x\"/>")));
    TestConversation back;
    ReloadedTree(DocumentFileContent(c.doc, false, QStringLiteral("x")), back);
    EXPECT_EQ(back.doc.Agents.Count(), 1);
    EXPECT_EQ(back.tree.Count(), 1);
}

TEST(DocumentReading, ShortcutBeforeItsTargetAndCountersFromTheStartTag) {
    const QByteArray xml =
        "<document characterIndex=\"4\" alternativeIndex=\"2\" asideIndex=\"7\" objectiveIndex=\"1\">"
        "<agents><agent objectID=\"1\" txtName=\"Ann\" characterID=\"3\"/></agents>"
        "<conversation conversationName=\"T\" conversationIntro=\"\">"
        "<nodule agentID=\"1\" asideID=\"0\" objectID=\"2\" txtText=\"Hi\" conclusion=\"False\" txtName=\"\">"
        "<alternatives>"
        "<alternative objectID=\"3\" txtText=\"\" txtName=\"a\"><noduleShort noduleID=\"6\" objectID=\"4\"/></alternative>"
        "<alternative objectID=\"5\" txtText=\"\" txtName=\"b\"><nodule agentID=\"0\" asideID=\"0\" objectID=\"6\" txtText=\"\" txtName=\"Bye\"/></alternative>"
        "</alternatives></nodule></conversation></document>";
    TestConversation c;
    ASSERT_EQ(LoadFromBytes(c.ops, xml, false), LoadResult::Loaded);
    EXPECT_EQ(c.doc.characterIndex, 4);
    EXPECT_EQ(c.doc.alternativeIndex, 2);
    EXPECT_EQ(c.doc.asideIndex, 7);
    EXPECT_EQ(c.doc.objectiveIndex, 1);
    // noduleIndex is missing (0); the empty stored name then takes the first default.
    EXPECT_EQ(c.doc.noduleIndex, 1);
    EXPECT_EQ(c.doc.nodules.Item(2).txtName, QStringLiteral("New Character Comment 1"));
    EXPECT_EQ(c.tree.Text(TestConversation::O(4)), QStringLiteral("Shortcut to...Bye"));
    EXPECT_TRUE(c.doc.nodules.Item(6).conclusion);
    EXPECT_EQ(c.tree.Image(TestConversation::N(6)), TreeIcon::NoduleConclusion);
    EXPECT_EQ(c.tree.Image(TestConversation::O(4)), TreeIcon::NoduleConclusionShortCut);
}

TEST(DocumentReading, SharedIdentifiersAcrossKindsStillRead) {
    // A response shortcut may share its identifier with another kind of object;
    // an object whose identifier is taken gets a new one and shortcuts follow it.
    const QByteArray xml =
        "<document><agents><agent objectID=\"1\" txtName=\"Ann\" characterID=\"0\"/></agents>"
        "<conversation conversationName=\"\" conversationIntro=\"\">"
        "<nodule agentID=\"1\" asideID=\"0\" objectID=\"2\" txtText=\"\" txtName=\"A\">"
        "<alternatives><alternative objectID=\"3\" txtText=\"\" txtName=\"r\">"
        "<nodule agentID=\"1\" asideID=\"0\" objectID=\"1\" txtText=\"\" txtName=\"B\">"
        "<noduleShort noduleID=\"1\" objectID=\"5\"/></nodule></alternative></alternatives>"
        "<alternativesShorts><alternativeShort alternativeID=\"3\" objectID=\"7\"/>"
        "<alternativeShort alternativeID=\"3\" objectID=\"7\"/></alternativesShorts>"
        "<aside agentID=\"0\" objectID=\"7\" txtText=\"\" txtName=\"tip\"/>"
        "</nodule></conversation></document>";
    TestConversation c;
    ASSERT_EQ(LoadFromBytes(c.ops, xml, false), LoadResult::Loaded);
    // Comment "B" asked for 1, held by the Character: it got a new identifier.
    const Nodule& b = c.doc.nodules.Item(c.doc.alternatives.Item(3).toNodeID);
    EXPECT_EQ(b.txtName, QStringLiteral("B"));
    EXPECT_NE(b.objectID, 1);
    // The comment shortcut inside it, stored as pointing at 1, now points at B.
    EXPECT_EQ(c.doc.noduleShorts.Item(b.toNodeID).noduleID, b.objectID);
    // The first response shortcut keeps 7, the second gets a new one, and the tip
    // read after them still gets 7.
    EXPECT_EQ(c.doc.alternativeShorts.Count(), 2);
    EXPECT_TRUE(c.doc.alternativeShorts.Contains(7));
    EXPECT_EQ(c.doc.nodules.Item(2).asideID, 7);
    EXPECT_EQ(c.doc.Asides.Item(7).txtName, QStringLiteral("tip"));
}

TEST(DocumentReading, DamagedDocumentsGiveTheDamagedFileError) {
    const QByteArray good =
        "<document><agents><agent objectID=\"1\" txtName=\"Ann\" characterID=\"0\"/></agents>"
        "<conversation conversationName=\"\" conversationIntro=\"\">"
        "<nodule agentID=\"1\" asideID=\"0\" objectID=\"2\" txtText=\"\" txtName=\"A\"/></conversation></document>";
    struct Case {
        const char* what;
        QByteArray from, to;
    };
    const Case cases[] = {
        {"missing element", "<agents><agent objectID=\"1\" txtName=\"Ann\" characterID=\"0\"/></agents>", ""},
        {"missing attribute", " txtText=\"\" txtName=\"A\"", " txtName=\"A\""},
        {"bad number", "objectID=\"2\"", "objectID=\"two\""},
        {"number too large", "objectID=\"2\"", "objectID=\"99999999999\""},
        {"wrong root", "<document>", "<publishDocument>"},
        {"shortcut without target", "txtName=\"A\"/>", "txtName=\"A\"><noduleShort noduleID=\"77\" objectID=\"3\"/></nodule>"},
        {"tip shortcut without tip", "txtName=\"A\"/>", "txtName=\"A\"><asideShort asideID=\"77\" objectID=\"3\"/></nodule>"},
        {"two continuations", "txtName=\"A\"/>",
         "txtName=\"A\"><noduleShort noduleID=\"2\" objectID=\"3\"/><noduleShort noduleID=\"2\" objectID=\"4\"/></nodule>"},
        {"entity declarations", "<document>",
         "<!DOCTYPE document [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><document>"},
        {"not well-formed", "</document>", "</documen>"},
        {"truncated", "</conversation></document>", "</conversation"},
    };
    for (const Case& k : cases) {
        QByteArray xml = good;
        xml.replace(k.from, k.to);
        ASSERT_NE(xml, good) << k.what;
        TestConversation c;
        c.New();
        c.doc.FileName = QStringLiteral("previous");
        try {
            LoadFromBytes(c.ops, WrapDocumentBody(QString::fromUtf8(xml)), true);
            ADD_FAILURE() << k.what << ": read without failure";
        } catch (const TalveroError& e) {
            EXPECT_EQ(e.number(), ErrorNumber::DamagedFile) << k.what;
            EXPECT_EQ(e.description(), QString::fromLatin1(kDamagedFileMessage)) << k.what;
        }
        // Nothing half-read stays behind.
        EXPECT_EQ(c.tree.Count(), 0) << k.what;
        EXPECT_EQ(c.doc.Agents.Count() + c.doc.nodules.Count() + c.doc.noduleShorts.Count(), 0) << k.what;
        EXPECT_TRUE(c.doc.FileName.isEmpty()) << k.what;
    }
    // The same text unscrambled in good order reads.
    TestConversation ok;
    EXPECT_EQ(LoadFromBytes(ok.ops, WrapDocumentBody(QString::fromUtf8(good)), true), LoadResult::Loaded);
}

TEST(DocumentFiles, SaveOpenAndTheNameRules) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    Sample s;
    s.doc.FilePath = folder;
    s.doc.FileName = QStringLiteral("talk");
    SaveFile(s.doc, false);
    const QByteArray saved = ReadAll(folder + QStringLiteral("talk.cvd"));
    ASSERT_TRUE(saved.startsWith("xmlText="));

    TestConversation back;
    ASSERT_EQ(LoadFile(back.ops, folder + QStringLiteral("talk.cvd")), LoadResult::Loaded);
    EXPECT_EQ(back.doc.FileName, QStringLiteral("talk"));
    EXPECT_EQ(back.doc.FilePath, folder);
    EXPECT_EQ(back.doc.nodules.Count(), s.doc.nodules.Count());

    // An upper-case extension is not a document.
    WriteAll(folder + QStringLiteral("upper.CVD"), saved);
    EXPECT_THROW(LoadFile(back.ops, folder + QStringLiteral("upper.CVD")), TalveroError);
    EXPECT_EQ(back.tree.Count(), 0);
    // A missing or too short document is damaged.
    WriteAll(folder + QStringLiteral("short.cvd"), "xmlText=eof=tru");
    for (const char* name : {"short.cvd", "missing.cvd"}) {
        try {
            LoadFile(back.ops, folder + QLatin1String(name));
            ADD_FAILURE() << name;
        } catch (const TalveroError& e) {
            EXPECT_EQ(e.number(), ErrorNumber::DamagedFile) << name;
        }
    }

    // Plain XML is read as it stands; saving it afterwards writes a .cvd beside it.
    WriteAll(folder + QStringLiteral("plain.xml"), DocumentXml(s.doc, false, QStringLiteral("AbC123")).toUtf8());
    ASSERT_EQ(LoadFile(back.ops, folder + QStringLiteral("plain.xml")), LoadResult::Loaded);
    EXPECT_EQ(back.doc.nodules.Count(), s.doc.nodules.Count());
    SaveFile(back.doc, false);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("plain.cvd")));

    // XML that does not parse is passed over quietly, with nothing open and no
    // file name left to save over.
    WriteAll(folder + QStringLiteral("broken.xml"), "<document><agents>");
    EXPECT_EQ(LoadFile(back.ops, folder + QStringLiteral("broken.xml")), LoadResult::NotParsed);
    EXPECT_EQ(LoadFile(back.ops, folder + QStringLiteral("absent.xml")), LoadResult::NotParsed);
    EXPECT_EQ(back.tree.Count(), 0);
    EXPECT_TRUE(back.doc.FileName.isEmpty());
}

TEST(DocumentFiles, FailedSaveLeavesThePreviousFile) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    Sample s;
    s.doc.FilePath = folder;
    s.doc.FileName = QStringLiteral("keep");
    SaveFile(s.doc, false);
    const QByteArray before = ReadAll(folder + QStringLiteral("keep.cvd"));
    // A document that cannot be written (its root comment is gone from the list).
    s.doc.RootNodeID = 999;
    EXPECT_THROW(SaveFile(s.doc, false), TalveroError);
    EXPECT_EQ(ReadAll(folder + QStringLiteral("keep.cvd")), before);
    // A folder that does not exist.
    s.doc.RootNodeID = Id(s.a);
    s.doc.FilePath = folder + QStringLiteral("no/such/folder/");
    EXPECT_THROW(SaveFile(s.doc, false), TalveroError);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("keep.cvd")});
}

TEST(DocumentFiles, ControlCharactersDoNotMakeAnUnreadableFile) {
    TestConversation c;
    c.New();
    const QString root = c.AddComment(c.Root(), QStringLiteral("Tab\there"));
    c.doc.nodules.Item(Id(root)).txtText = QStringLiteral("bell\a and nul") + QChar(0) + QStringLiteral(" end");
    TestConversation back;
    ReloadedTree(DocumentFileContent(c.doc, false, QStringLiteral("x")), back);
    EXPECT_EQ(back.doc.nodules.Item(Id(root)).txtName, QStringLiteral("Tab\there"));
    // Each character XML cannot hold becomes a blank, so the words stay apart.
    EXPECT_EQ(back.doc.nodules.Item(Id(root)).txtText, QStringLiteral("bell  and nul  end"));
}

TEST(DocumentReading, ConversationNameAndTextsReopenAsTheyWereSaved) {
    struct Row {
        QString typed, name, text;  // the text also goes through the text escaping
    };
    const Row rows[] = {
        {QStringLiteral("Q&amp;A session"), QStringLiteral("Q&amp;A session"), QStringLiteral("Q&amp;A session")},
        {QStringLiteral("Use &lt;b&gt; tags"), QStringLiteral("Use &lt;b&gt; tags"), QStringLiteral("Use <b> tags")},
        {QStringLiteral("a zVxLF b"), QStringLiteral("a zVxLF b"), QStringLiteral("a \r\n b")},
        {QStringLiteral("a & b < c > d ' \""), QStringLiteral("a & b < c > d ' \""), QStringLiteral("a & b < c > d ' \"")},
        {QStringLiteral("tab\tkept"), QStringLiteral("tab\tkept"), QStringLiteral("tab\tkept")},
        // Characters XML cannot hold become blanks.
        {QStringLiteral("a\vb"), QStringLiteral("a b"), QStringLiteral("a b")},
        {QStringLiteral("form\ffeed"), QStringLiteral("form feed"), QStringLiteral("form feed")},
        {QStringLiteral("nul") + QChar(0) + QStringLiteral("end"), QStringLiteral("nul end"), QStringLiteral("nul end")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed.toStdString());
        TestConversation c;
        c.New();
        c.doc.ConversationName = row.typed;
        c.doc.ConversationIntro = row.typed;
        const QString root = c.AddComment(c.Root(), row.typed);
        c.doc.nodules.Item(Id(root)).txtText = row.typed;
        c.doc.Agents.Item(1).txtName = row.typed;
        TestConversation back;
        ReloadedTree(DocumentFileContent(c.doc, false, QStringLiteral("x")), back);
        EXPECT_EQ(back.doc.ConversationName, row.name);
        EXPECT_EQ(back.doc.ConversationIntro, row.text);
        EXPECT_EQ(back.doc.nodules.Item(Id(root)).txtName, row.text);
        EXPECT_EQ(back.doc.nodules.Item(Id(root)).txtText, row.text);
        EXPECT_EQ(back.doc.Agents.Item(1).txtName, row.text);
    }
}

TEST(DocumentReading, DeclaredEncodingOfTheScrambledBodyIsIgnored) {
    for (const char* encoding : {"windows-1252", "UTF-16", "ISO-8859-1", "UTF-8"}) {
        SCOPED_TRACE(encoding);
        const QString xml =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>"
                           "<document><agents><agent objectID=\"1\" txtName=\"Ann\" characterID=\"0\"/></agents>"
                           "<conversation conversationName=\"Café €\" conversationIntro=\"\">"
                           "<nodule agentID=\"1\" asideID=\"0\" objectID=\"2\" txtText=\"Café €\" txtName=\"A\"/>"
                           "</conversation></document>")
                .arg(QLatin1String(encoding));
        TestConversation c;
        ASSERT_EQ(LoadFromBytes(c.ops, WrapDocumentBody(xml), true), LoadResult::Loaded);
        EXPECT_EQ(c.doc.ConversationName, QStringLiteral("Café €"));
        EXPECT_EQ(c.doc.nodules.Item(2).txtText, QStringLiteral("Café €"));
    }
}

namespace {
// Reads a document and saves it again: the XML of the reading.
QString ReadAndWrite(const QByteArray& content, bool scrambled, TestConversation& into) {
    EXPECT_EQ(LoadFromBytes(into.ops, content, scrambled), LoadResult::Loaded);
    return DocumentXml(into.doc, false, QStringLiteral("x"));
}
}  // namespace

TEST(DocumentReading, CharactersFirstAndZeroMeansNoCharacterAndIdentifiersStayPut) {
    const QByteArray agents =
        "<agents><agent objectID=\"1\" txtName=\"Ann\" characterID=\"0\"/><agent objectID=\"2\" txtName=\"Bob\" characterID=\"0\"/></agents>";
    struct Case {
        const char* what;
        QByteArray xml;
        QString commentSpeaker, tipSpeaker;  // empty: no Character
        int responseShortcutId;              // 0: none to check
    };
    const Case cases[] = {
        {"conversation before agents",
         "<document><conversation conversationName=\"\" conversationIntro=\"\">"
         "<nodule agentID=\"1\" asideID=\"3\" objectID=\"1\" txtText=\"\" txtName=\"A\">"
         "<aside agentID=\"2\" objectID=\"3\" txtText=\"\" txtName=\"T\"/></nodule></conversation>" + agents + "</document>",
         QStringLiteral("Ann"), QStringLiteral("Bob"), 0},
        {"a Character stored with 0",
         "<document><agents><agent objectID=\"0\" txtName=\"Zero\" characterID=\"0\"/>"
         "<agent objectID=\"1\" txtName=\"Ann\" characterID=\"0\"/></agents>"
         "<conversation conversationName=\"\" conversationIntro=\"\">"
         "<nodule agentID=\"0\" asideID=\"3\" objectID=\"2\" txtText=\"\" txtName=\"A\">"
         "<aside agentID=\"1\" objectID=\"3\" txtText=\"\" txtName=\"T\"/></nodule></conversation></document>",
         QString(), QStringLiteral("Ann"), 0},
        {"response shortcut before the response sharing its identifier",
         "<document>" + agents + "<conversation conversationName=\"\" conversationIntro=\"\">"
         "<nodule agentID=\"0\" asideID=\"0\" objectID=\"3\" txtText=\"\" txtName=\"A\">"
         "<alternativesShorts><alternativeShort alternativeID=\"4\" objectID=\"5\"/></alternativesShorts>"
         "<alternatives><alternative objectID=\"4\" txtText=\"\" txtName=\"r\"/><alternative objectID=\"5\" txtText=\"\" txtName=\"s\"/></alternatives>"
         "</nodule></conversation></document>",
         QString(), QString(), 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TestConversation first;
        const QString xml1 = ReadAndWrite(k.xml, false, first);
        auto speaker = [&](int agentID) {
            const Agent* a = first.doc.Agents.Find(agentID);
            return agentID == 0 ? QString() : a ? a->txtName : QStringLiteral("(no such Character)");
        };
        for (const Nodule& c : first.doc.nodules) {
            EXPECT_EQ(speaker(c.agentID), k.commentSpeaker);
            if (c.asideID != 0) EXPECT_EQ(speaker(first.doc.Asides.Item(c.asideID).agentID), k.tipSpeaker);
        }
        if (k.responseShortcutId != 0) EXPECT_TRUE(first.doc.alternativeShorts.Contains(k.responseShortcutId));
        // Save, open, save, open: the same XML and the same identifiers each time.
        TestConversation second, third;
        const QString xml2 = ReadAndWrite(WrapDocumentBody(xml1), true, second);
        const QString xml3 = ReadAndWrite(WrapDocumentBody(xml2), true, third);
        EXPECT_EQ(xml2, xml1);
        EXPECT_EQ(xml3, xml1);
    }
}
