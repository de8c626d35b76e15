// Runs the built talvero-cli as a separate process against committed documents
// and against documents built here with the core API.

#include "core/diag/TalveroError.h"
#include "core/editing/ConversationTree.h"
#include "core/editing/MemoryTree.h"
#include "core/model/ConversationDocument.h"
#include "core/model/ConversationId.h"
#include "core/file/DocumentFile.h"
#include "core/model/Keys.h"
#include "core/model/TextEncoding.h"
#include "core/model/TypeLetters.h"
#include "publish/TemplateFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <functional>
#include <vector>

using namespace talvero;

namespace {

const std::string kDamaged = std::string(kDamagedFileMessage) + '\n';

// QProcess wants an application object; the test runner provides no main of ours.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!QCoreApplication::instance()) m_app = new QCoreApplication(m_argc, m_argv);
    }
    void TearDown() override {
        delete m_app;
        m_app = nullptr;
    }

private:
    int m_argc = 1;
    char m_name[16] = "talvero_cli";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication* m_app = nullptr;
};
[[maybe_unused]] ::testing::Environment* const g_qt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

CliRun RunCli(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TALVERO_CLI_PATH), args);
    CliRun run;
    if (!p.waitForStarted(-1)) {
        ADD_FAILURE() << "talvero-cli did not start: " << p.errorString().toStdString();
        return run;
    }
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit) ADD_FAILURE() << "talvero-cli crashed, args: " << args.join(' ').toStdString();
    run.exitCode = p.exitCode();
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

QProcessEnvironment CLocale() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    return env;
}

QString Fixture(const char* name) {
    return QStringLiteral(TALVERO_FIXTURES_DIR "/documents/") + QLatin1String(name);
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return f.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The decode command ends the XML text with one line end.
QByteArray WithoutLineEnd(const QByteArray& out) {
    EXPECT_TRUE(out.endsWith('\n'));
    return out.endsWith('\n') ? out.chopped(1) : out;
}

QString ConversationIdOf(const QByteArray& xml) {
    static const QRegularExpression re(QStringLiteral("conversationID=\"([^\"]*)\""));
    const auto m = re.match(QString::fromUtf8(xml));
    return m.hasMatch() ? m.captured(1) : QString();
}

QByteArray WithConversationId(const QByteArray& xml, const QString& id) {
    QString text = QString::fromUtf8(xml);
    text.replace(QRegularExpression(QStringLiteral("conversationID=\"[^\"]*\"")),
                 QStringLiteral("conversationID=\"%1\"").arg(id));
    return text.toUtf8();
}

// Elements, attributes (in order, with their parsed values) and non-blank text,
// one entry each: two XML texts are equivalent when these lists are equal.
// With anyConversationId, the conversation identifier's value is left out.
QStringList CanonicalXml(const QByteArray& xml, bool anyConversationId = false) {
    QStringList items;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            QString item = QLatin1Char('<') + r.name().toString();
            for (const QXmlStreamAttribute& a : r.attributes()) {
                const bool hide = anyConversationId && a.name() == QLatin1String("conversationID");
                item += QStringLiteral(" %1=\"%2\"").arg(a.name().toString(), hide ? QStringLiteral("*") : a.value().toString());
            }
            items << item + QLatin1Char('>');
            break;
        }
        case QXmlStreamReader::EndElement: items << QStringLiteral("</%1>").arg(r.name().toString()); break;
        case QXmlStreamReader::Characters:
            if (!r.isWhitespace()) items << r.text().toString();
            break;
        case QXmlStreamReader::DTD: items << QStringLiteral("<!DOCTYPE>"); break;
        default: break;
        }
    }
    if (r.hasError()) items << QStringLiteral("ERROR: ") + r.errorString();
    return items;
}

bool OnlyAlphabet(const QByteArray& body) {
    const QByteArray alphabet(kDocumentAlphabet, 64);
    for (char c : body)
        if (!alphabet.contains(c)) return false;
    return true;
}

// The tree of the committed sample document, as both its .xml and its .cvd form show it.
const char kWardRoundTree[] =
    "CC00000000 [conversation] Conversation\n"
    "  CN00000003 [nodule] Greeting\n"
    "    CL00000005 [alternative] Not great\n"
    "      CO00000011 [noduleConclusionShortCut] Shortcut to...Wrap up\n"
    "    CL00000004 [alternative] Fine & you\n"
    "      CN00000008 [nodule] Glad to hear\n"
    "        CL00000013 [alternative] Thanks\n"
    "          CN00000009 [noduleConclusion] Wrap up\n"
    "            CI00000010 [asideShortCut] Shortcut to...Open questions\n"
    "        CT00000012 [alternativeShortCut] Shortcut to...Not great\n"
    "    CS00000006 [aside] Open questions\n";

// A document put together through the tree operations, as the editor would.
struct BuiltDocument {
    ConversationDocument doc;
    MemoryTree tree;
    ConversationTree ops{doc, tree};

    BuiltDocument() { ops.BuildConversation(); }

    void Save(const QString& path, const QString& conversationId = QStringLiteral("T3stID")) {
        SetConversationID(conversationId);
        SaveFileTo(doc, false, path);
    }
};

const QString kRootKey = QStringLiteral("CC00000000");
const QString kCommentPalette = QStringLiteral("PN");
const QString kResponsePalette = QStringLiteral("PL");
const QString kTipPalette = QStringLiteral("PS");

class CliTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // The names in the temporary folder, sorted, one text.
    std::string Listing() const {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)
            .join(QLatin1Char(' '))
            .toStdString();
    }

    QTemporaryDir m_dir;
};

// ---------------------------------------------------------------------------
// Help and usage

TEST_F(CliTest, HelpListsEveryCommandOnStandardOutput) {
    for (const char* arg : {"--help", "-h", "help"}) {
        SCOPED_TRACE(arg);
        const CliRun run = RunCli({QLatin1String(arg)});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        for (const char* command :
             {"decode FILE.cvd", "encode IN -o OUT.cvd", "tree FILE", "play FILE [--from KEY] [--choose LIST]",
              "check FILE", "search FILE [--name TEXT] [--text TEXT] [--types LETTERS]",
              "wizard ANSWERS.json -o OUT.cvd", "publish FILE.cvd [-o FOLDER] [--force] [--templates FOLDER]",
              "help"})
            EXPECT_TRUE(run.out.contains(command)) << command << " missing from:\n" << run.out.toStdString();
    }
}

TEST_F(CliTest, CommandHelpPrintsItsUsageLine) {
    const CliRun run = RunCli({QStringLiteral("encode"), QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.toStdString(), "usage: talvero-cli encode IN -o OUT.cvd\n");
    EXPECT_TRUE(run.err.isEmpty());
}

TEST_F(CliTest, WrongCommandLinesExitWithUsageAndWriteNothing) {
    const QString in = Fixture("ward-round.xml");
    const QString out = Path(QStringLiteral("out.cvd"));
    const std::vector<QStringList> cases = {
        {},
        {QStringLiteral("frobnicate")},
        {QStringLiteral("Decode"), Fixture("ward-round.cvd")},
        {QStringLiteral("decode")},
        {QStringLiteral("decode"), Fixture("ward-round.cvd"), Fixture("ward-round.cvd")},
        {QStringLiteral("tree")},
        {QStringLiteral("tree"), QStringLiteral("--bogus"), in},
        {QStringLiteral("tree"), in, QStringLiteral("-o"), out},
        {QStringLiteral("encode"), in},
        {QStringLiteral("encode"), in, QStringLiteral("-o")},
        {QStringLiteral("encode"), QStringLiteral("-o"), out},
        {QStringLiteral("encode"), in, in, QStringLiteral("-o"), out},
        {QStringLiteral("encode"), in, QStringLiteral("-o"), out, QStringLiteral("-o"), out},
        {QStringLiteral("encode"), in, QStringLiteral("-o"), QString()},
        {QStringLiteral("encode"), QString(), QStringLiteral("-o"), out},
        {QStringLiteral("play")},
        {QStringLiteral("play"), in, QStringLiteral("--choose")},
        {QStringLiteral("play"), in, QStringLiteral("--choose"), QStringLiteral("one")},
        {QStringLiteral("play"), in, QStringLiteral("--choose"), QStringLiteral("1,,2")},
        {QStringLiteral("play"), in, QStringLiteral("--choose=1"), QStringLiteral("--choose=2")},
        {QStringLiteral("play"), in, QStringLiteral("--from"), QString()},
        {QStringLiteral("play"), in, QStringLiteral("-o"), out},
        {QStringLiteral("tree"), in, QStringLiteral("--from"), QStringLiteral("CN00000003")},
        {QStringLiteral("check")},
        {QStringLiteral("check"), in, in},
        {QStringLiteral("check"), in, QStringLiteral("--name"), QStringLiteral("Wrap")},
        {QStringLiteral("search")},
        {QStringLiteral("search"), in, QStringLiteral("--name")},
        {QStringLiteral("search"), in, QStringLiteral("--types"), QStringLiteral("X")},
        {QStringLiteral("search"), in, QStringLiteral("--types=NS")},
        {QStringLiteral("search"), in, QStringLiteral("--text=a"), QStringLiteral("--text=b")},
        {QStringLiteral("wizard"), in},
        {QStringLiteral("publish")},
        {QStringLiteral("publish"), in, QStringLiteral("--force"), QStringLiteral("--force")},
        {QStringLiteral("publish"), in, QStringLiteral("--force=yes")},
        {QStringLiteral("publish"), in, QStringLiteral("-o")},
        {QStringLiteral("publish"), in, QStringLiteral("--templates")},
        {QStringLiteral("check"), in, QStringLiteral("--force")},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains("\nusage: talvero-cli")) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith("talvero-cli: ")) << run.err.toStdString();
        EXPECT_EQ(Listing(), "");
    }
}

// ---------------------------------------------------------------------------
// tree

TEST_F(CliTest, TreeOfTheSampleDocumentIsExact) {
    for (const char* name : {"ward-round.xml", "ward-round.cvd"}) {
        SCOPED_TRACE(name);
        const CliRun run = RunCli({QStringLiteral("tree"), Fixture(name)});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), std::string(kWardRoundTree));
    }
}

TEST_F(CliTest, TreeKeepsEachNodeOnOneLineAndWritesUtf8InAnyLocale) {
    BuiltDocument b;
    b.ops.AddNewAgentToList(QStringLiteral("Dr. Ward"), 0, 3);
    const QString comment = b.ops.AddNodeNodule(kRootKey, kCommentPalette, 0, QStringLiteral("Line one\r\nLine two"), false);
    const QString lf = b.ops.AddNodeAlternative(comment, kResponsePalette, 0, QStringLiteral("Lone\nLF"));
    const QString cr = b.ops.AddNodeAlternative(comment, kResponsePalette, 0, QStringLiteral("Lone\rCR"));
    const QString next = b.ops.AddNodeNodule(lf, kCommentPalette, 0, QString(), false);
    b.ops.AddNodeNoduleShort(cr, next, 0, QString(), false, false);
    b.ops.AddNodeAside(comment, kTipPalette, 0, QStringLiteral("Привет 😀 – «tip»"));
    const QString saved = Path(QStringLiteral("built.cvd"));
    ASSERT_NO_THROW(b.Save(saved));

    // The comment with nothing below it that a shortcut leads to reads back as an endpoint.
    const QByteArray expected =
        "CC00000000 [conversation] Conversation\n"
        "  CN00000002 [nodule] Line one Line two\n"
        "    CL00000003 [alternative] Lone LF\n"
        "      CN00000005 [noduleConclusion] New Character Comment 1\n"
        "    CL00000004 [alternative] Lone CR\n"
        "      CO00000006 [noduleConclusionShortCut] Shortcut to...New Character Comment 1\n"
        "    CS00000007 [aside] \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xF0\x9F\x98\x80 \xE2\x80\x93 "
        "\xC2\xABtip\xC2\xBB\n";
    for (const bool cLocale : {false, true}) {
        SCOPED_TRACE(cLocale ? "C locale" : "inherited locale");
        const CliRun run = RunCli({QStringLiteral("tree"), saved},
                                  cLocale ? CLocale() : QProcessEnvironment::systemEnvironment());
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), expected.toStdString());
    }
}

TEST_F(CliTest, TreeOfAConversationWithoutCommentsIsTheRootAlone) {
    BuiltDocument b;
    b.ops.AddNewAgentToList(QString(), 0, 1);
    const QString saved = Path(QStringLiteral("empty.cvd"));
    ASSERT_NO_THROW(b.Save(saved));
    const CliRun run = RunCli({QStringLiteral("tree"), saved});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.toStdString(), "CC00000000 [conversation] Conversation\n");
}

TEST_F(CliTest, TreeIndentsADeepChainOfComments) {
    constexpr int kDepth = 400;
    BuiltDocument b;
    QString parent = kRootKey;
    for (int i = 0; i < kDepth; ++i) parent = b.ops.AddNodeNodule(parent, kCommentPalette, 0, QString(), false);
    const QString saved = Path(QStringLiteral("deep.cvd"));
    ASSERT_NO_THROW(b.Save(saved));

    const CliRun run = RunCli({QStringLiteral("tree"), saved});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QByteArray> lines = run.out.split('\n');
    ASSERT_EQ(lines.size(), kDepth + 2);  // root, the chain, and the empty piece after the last line end
    EXPECT_TRUE(lines.last().isEmpty());
    for (int depth = 1; depth <= kDepth; ++depth) {
        const QByteArray expected = QByteArray(2 * depth, ' ') + BuildConversationKey(TypeLetter::Nodule, depth).toLatin1() +
                                    " [nodule] New Character Comment " + QByteArray::number(depth);
        ASSERT_EQ(lines.at(depth).toStdString(), expected.toStdString()) << "depth " << depth;
    }
}

TEST_F(CliTest, FileNamesNeedNotBeAscii) {
    const QString copy = Path(QStringLiteral("Gespräch über €.cvd"));
    ASSERT_TRUE(QFile::copy(Fixture("ward-round.cvd"), copy));
    const CliRun run = RunCli({QStringLiteral("tree"), copy}, CLocale());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), std::string(kWardRoundTree));
}

// ---------------------------------------------------------------------------
// decode and encode

TEST_F(CliTest, DecodePrintsTheDocumentXmlExactly) {
    const QString cvd = Fixture("ward-round.cvd");
    const CliRun run = RunCli({QStringLiteral("decode"), cvd}, CLocale());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    const QByteArray xml = WithoutLineEnd(run.out);

    // The committed document was saved from the committed XML file.
    EXPECT_EQ(CanonicalXml(xml), CanonicalXml(ReadBytes(Fixture("ward-round.xml"))));
    // The file keeps a character name in its 8-bit form; it comes out as UTF-8.
    EXPECT_TRUE(xml.contains("txtName=\"Zo\xC3\xAB Lee\"")) << xml.toStdString();
    // Nothing is lost: wrapping the printed text again gives the file back byte for byte.
    EXPECT_EQ(WrapDocumentBody(QString::fromUtf8(xml)).toStdString(), ReadBytes(cvd).toStdString());
}

TEST_F(CliTest, EncodeWritesAWrappedDocumentEquivalentToItsXml) {
    const QString out = Path(QStringLiteral("ward-round.cvd"));
    const CliRun run = RunCli({QStringLiteral("encode"), Fixture("ward-round.xml"), QStringLiteral("-o"), out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.isEmpty());

    const QByteArray file = ReadBytes(out);
    ASSERT_GT(file.size(), 16);
    EXPECT_TRUE(file.startsWith("xmlText="));
    EXPECT_TRUE(file.endsWith("eof=true"));
    EXPECT_TRUE(OnlyAlphabet(file.mid(8, file.size() - 16)));

    const CliRun decoded = RunCli({QStringLiteral("decode"), out});
    ASSERT_EQ(decoded.exitCode, 0);
    const QByteArray xml = WithoutLineEnd(decoded.out);
    EXPECT_EQ(CanonicalXml(xml, true), CanonicalXml(ReadBytes(Fixture("ward-round.xml")), true));
    // A fresh identifier of this run, not the one the input carried.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-Za-z]{6}$")).match(ConversationIdOf(xml)).hasMatch())
        << ConversationIdOf(xml).toStdString();
}

TEST_F(CliTest, EncodeDecodeEncodeGivesTheSameBytes) {
    const QString first = Path(QStringLiteral("first.cvd"));
    ASSERT_EQ(RunCli({QStringLiteral("encode"), Fixture("ward-round.xml"), QStringLiteral("-o"), first}).exitCode, 0);
    const QByteArray firstXml = WithoutLineEnd(RunCli({QStringLiteral("decode"), first}).out);
    const QString firstId = ConversationIdOf(firstXml);
    ASSERT_FALSE(firstId.isEmpty());

    // Through plain XML and back, and from a document straight to a document.
    const QString asXml = Path(QStringLiteral("first.xml"));
    WriteBytes(asXml, RunCli({QStringLiteral("decode"), first}).out);
    const QString viaXml = Path(QStringLiteral("via-xml.cvd"));
    const QString viaCvd = Path(QStringLiteral("via-cvd.cvd"));
    ASSERT_EQ(RunCli({QStringLiteral("encode"), asXml, QStringLiteral("-o"), viaXml}).exitCode, 0);
    ASSERT_EQ(RunCli({QStringLiteral("encode"), first, QStringLiteral("--output"), viaCvd}).exitCode, 0);

    // Each run draws its own identifier; with it set back the files are identical.
    const QByteArray firstFile = ReadBytes(first);
    for (const QString& again : {viaXml, viaCvd}) {
        SCOPED_TRACE(again.toStdString());
        const QByteArray xml = WithoutLineEnd(RunCli({QStringLiteral("decode"), again}).out);
        EXPECT_EQ(WithConversationId(xml, firstId).toStdString(), firstXml.toStdString());
        EXPECT_EQ(WrapDocumentBody(QString::fromUtf8(WithConversationId(xml, firstId))).toStdString(), firstFile.toStdString());
        EXPECT_EQ(RunCli({QStringLiteral("tree"), again}).out.toStdString(), std::string(kWardRoundTree));
    }
}

TEST_F(CliTest, EncodeOfASavedDocumentChangesOnlyTheConversationId) {
    BuiltDocument b;
    b.doc.ConversationName = QStringLiteral("Café & <friends>");
    b.doc.ConversationIntro = QStringLiteral("Two\r\nlines");
    b.ops.AddNewAgentToList(QStringLiteral("Zoë \"Z\" O'Neil"), 0, 4);
    // One object of every kind, a loop back to the root comment included.
    const QString comment = b.ops.AddNodeNodule(kRootKey, kCommentPalette, 0, QString(), false);
    b.doc.nodules.Item(GetIDFromKey(comment)).txtText = QStringLiteral("a=b&c%d <x>");
    const QString back = b.ops.AddNodeAlternative(comment, kResponsePalette, 0, QString());
    const QString on = b.ops.AddNodeAlternative(comment, kResponsePalette, 0, QString());
    b.ops.AddNodeNoduleShort(back, comment, 0, QString(), false, false);
    const QString tip = b.ops.AddNodeAside(comment, kTipPalette, 0, QString());
    const QString next = b.ops.AddNodeNodule(on, kCommentPalette, 0, QString(), false);
    b.ops.AddNodeAlternativeShort(next, back, 0, QString());
    b.ops.AddNodeAsideShort(next, tip, 0, QString());
    const QString saved = Path(QStringLiteral("saved.cvd"));
    ASSERT_NO_THROW(b.Save(saved, QStringLiteral("Orig01")));

    const QString out = Path(QStringLiteral("again.cvd"));
    const CliRun run = RunCli({QStringLiteral("encode"), saved, QStringLiteral("-o"), out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray xml = WithoutLineEnd(RunCli({QStringLiteral("decode"), out}).out);
    EXPECT_NE(ConversationIdOf(xml), QStringLiteral("Orig01"));
    EXPECT_EQ(WrapDocumentBody(QString::fromUtf8(WithConversationId(xml, QStringLiteral("Orig01")))).toStdString(),
              ReadBytes(saved).toStdString());
}

TEST_F(CliTest, EncodeReplacesAnExistingOutput) {
    const QString out = Path(QStringLiteral("out.cvd"));
    WriteBytes(out, "old content that is not a document");
    ASSERT_EQ(RunCli({QStringLiteral("encode"), Fixture("ward-round.cvd"), QStringLiteral("-o"), out}).exitCode, 0);
    EXPECT_EQ(RunCli({QStringLiteral("tree"), out}).out.toStdString(), std::string(kWardRoundTree));
}

TEST_F(CliTest, EncodeIntoAMissingFolderFailsWithoutWriting) {
    const QString out = Path(QStringLiteral("no-such-folder/out.cvd"));
    const CliRun run = RunCli({QStringLiteral("encode"), Fixture("ward-round.xml"), QStringLiteral("-o"), out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_FALSE(run.err.isEmpty());
    EXPECT_NE(run.err.toStdString(), kDamaged);  // the input was fine
    EXPECT_EQ(Listing(), "");
}

// ---------------------------------------------------------------------------
// Files that will not load

TEST_F(CliTest, DecodeRefusesFilesThatAreNotDocuments) {
    WriteBytes(Path(QStringLiteral("empty.cvd")), QByteArray());
    WriteBytes(Path(QStringLiteral("fifteen.cvd")), "xmlText=eof=tru");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.cvd")));
    for (const QString& in : {Path(QStringLiteral("missing.cvd")), Path(QStringLiteral("empty.cvd")),
                              Path(QStringLiteral("fifteen.cvd")), Fixture("truncated.cvd"), Path(QStringLiteral("folder.cvd"))}) {
        SCOPED_TRACE(in.toStdString());
        const CliRun run = RunCli({QStringLiteral("decode"), in});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_EQ(run.err.toStdString(), kDamaged);
    }
    // Exactly the two wrappers is a document with an empty text.
    WriteBytes(Path(QStringLiteral("sixteen.cvd")), "xmlText=eof=true");
    const CliRun run = RunCli({QStringLiteral("decode"), Path(QStringLiteral("sixteen.cvd"))});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.toStdString(), "\n");
}

// ---------------------------------------------------------------------------
// play

const char kWardRoundOpening[] =
    "[introduction]\n"
    "Meet the patient.\n"
    "Be kind.\n"
    "\n"
    "Dr. Ward: Good morning.\n"
    "How are you today?\n"
    "\n";

TEST_F(CliTest, PlayTheSampleDocument) {
    const std::string opening = kWardRoundOpening;
    const std::string glad = "Zoë Lee: Glad to hear it.\n\n";
    const std::string choices = "[choose]\n1. Thanks.\n2. Not great.\n";
    const std::string wrapUp = "[conclusion]\nDr. Ward: See you tomorrow.\nTake care.\n";
    struct Case {
        QStringList options;
        std::string out;
    };
    const std::vector<Case> cases = {
        {{}, opening + "[choose]\n1. Not great.\n2. Fine & you?\n"},
        {{QStringLiteral("--choose"), QStringLiteral("1")}, opening + "You: Not great.\n\n" + wrapUp},
        {{QStringLiteral("--choose"), QStringLiteral("2")}, opening + "You: Fine & you?\n\n" + glad + choices},
        // Through the Response Shortcut, then the Comment Shortcut, to the endpoint.
        {{QStringLiteral("--choose=2, 2")}, opening + "You: Fine & you?\n\n" + glad + "You: Not great.\n\n" + wrapUp},
        {{QStringLiteral("--choose"), QString()}, opening + "[choose]\n1. Not great.\n2. Fine & you?\n"},
        // Started elsewhere: the comment of the node, without the introduction.
        {{QStringLiteral("--from"), QStringLiteral("CN00000008")}, glad + choices},
        {{QStringLiteral("--from=CL00000013"), QStringLiteral("--choose"), QStringLiteral("1")},
         glad + "You: Thanks.\n\n" + wrapUp},
        {{QStringLiteral("--from"), QStringLiteral("CT00000012")}, glad + choices},
        {{QStringLiteral("--from"), QStringLiteral("CI00000010")}, wrapUp},
        {{QStringLiteral("--from"), QStringLiteral("CO00000011")}, wrapUp},
        // The root comment, by any of its nodes, starts with the introduction.
        {{QStringLiteral("--from"), QStringLiteral("CS00000006")}, opening + "[choose]\n1. Not great.\n2. Fine & you?\n"},
        {{QStringLiteral("--from"), QStringLiteral("CC00000000")}, opening + "[choose]\n1. Not great.\n2. Fine & you?\n"},
    };
    for (const char* file : {"ward-round.cvd", "ward-round.xml"}) {
        for (const Case& c : cases) {
            QStringList args{QStringLiteral("play"), Fixture(file)};
            args += c.options;
            SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
            const CliRun run = RunCli(args, CLocale());
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
            EXPECT_EQ(run.out.toStdString(), c.out);
        }
    }
}

// Root "Hi" (no Character): "Go" -> "On" which continues into "Last", whose
// response "Two\r\nlines" leads nowhere; "Round" -> "A", which continues into
// "B", which continues back into "A" through a Comment Shortcut.
struct PlayDocument : BuiltDocument {
    PlayDocument() {
        ops.AddNewAgentToList(QStringLiteral("Sam"), 0, 0);
        const QString root = Comment(kRootKey, "Hi", 0);
        const QString go = Response(root, "Go");
        const QString round = Response(root, "Round");
        const QString on = Comment(go, "On");
        const QString last = Comment(on, "Last");
        Response(last, "Two\r\nlines");
        const QString a = Comment(round, "A");
        const QString b = Comment(a, "B");
        ops.AddNodeNoduleShort(b, a, 0, QString(), false, false);
    }
    QString Comment(const QString& parent, const char* text, int agentID = 1) {
        const QString key = ops.AddNodeNodule(parent, kCommentPalette, 0, QString(), false);
        Nodule& c = doc.nodules.Item(GetIDFromKey(key));
        c.txtText = QLatin1String(text);
        c.agentID = agentID;
        return key;
    }
    QString Response(const QString& comment, const char* text) {
        const QString key = ops.AddNodeAlternative(comment, kResponsePalette, 0, QString());
        doc.alternatives.Item(GetIDFromKey(key)).txtText = QLatin1String(text);
        return key;
    }
};

TEST_F(CliTest, PlayFollowsContinuationsButNotAroundALoop) {
    PlayDocument d;
    const QString saved = Path(QStringLiteral("play.cvd"));
    ASSERT_NO_THROW(d.Save(saved));
    const std::string hi = "<No Character selected!>: Hi\n\n";
    struct Case {
        QString choices;
        std::string out;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("1"), hi + "You: Go\n\nSam: On\n\nSam: Last\n\n[choose]\n1. Two\nlines\n"},
        {QStringLiteral("1,1"),
         hi + "You: Go\n\nSam: On\n\nSam: Last\n\nYou: Two\nlines\n\n<End of Conversation: No Character Comment exists!>\n\n[end]\n"},
        // Around the loop once, then one comment per "Continue...".
        {QStringLiteral("2"), hi + "You: Round\n\nSam: A\n\nSam: B\n\nSam: A\n\n[choose]\n1. Continue...\n"},
        {QStringLiteral("2,1"), hi + "You: Round\n\nSam: A\n\nSam: B\n\nSam: A\n\nSam: B\n\n[choose]\n1. Continue...\n"},
        {QStringLiteral("2,1,1"),
         hi + "You: Round\n\nSam: A\n\nSam: B\n\nSam: A\n\nSam: B\n\nSam: A\n\n[choose]\n1. Continue...\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choices.toStdString());
        const CliRun run = RunCli({QStringLiteral("play"), saved, QStringLiteral("--choose"), c.choices});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), c.out);
    }
}

TEST_F(CliTest, PlayWithoutARootCommentEndsAtOnce) {
    BuiltDocument b;
    b.ops.AddNewAgentToList(QString(), 0, 1);
    const QString saved = Path(QStringLiteral("empty.cvd"));
    ASSERT_NO_THROW(b.Save(saved));
    const CliRun run = RunCli({QStringLiteral("play"), saved});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.toStdString(), "<End of Conversation: No Character Comment exists!>\n\n[end]\n");
}

TEST_F(CliTest, PlayRefusesAPositionOrNodeThatIsNotThere) {
    struct Case {
        QStringList options;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{QStringLiteral("--choose"), QStringLiteral("3")}, "no response 3 here\n"},
        {{QStringLiteral("--choose"), QStringLiteral("0")}, "no response 0 here\n"},
        {{QStringLiteral("--choose"), QStringLiteral("-1")}, "no response -1 here\n"},
        {{QStringLiteral("--choose"), QStringLiteral("2,3")}, "no response 3 here\n"},
        // Nothing is offered at a conclusion.
        {{QStringLiteral("--choose"), QStringLiteral("1,1")}, "no response 1 here\n"},
        {{QStringLiteral("--from"), QStringLiteral("CN00000099")}, "no node CN00000099 here\n"},
    };
    for (const Case& c : cases) {
        QStringList args{QStringLiteral("play"), Fixture("ward-round.cvd")};
        args += c.options;
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_EQ(run.err.toStdString(), c.err);
    }
}

// ---------------------------------------------------------------------------
// check

TEST_F(CliTest, CheckOfACompleteConversationPrintsThreeZeroCaptions) {
    for (const char* name : {"ward-round.xml", "ward-round.cvd"}) {
        SCOPED_TRACE(name);
        const CliRun run = RunCli({QStringLiteral("check"), Fixture(name)});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(),
                  "0 Character Comment Warnings\n0 Learner Response Warnings\n0 Coaching Tip Warnings\n");
    }
}

TEST_F(CliTest, CheckListsEveryWarningAndExitsWithThree) {
    BuiltDocument b;
    b.ops.AddNewAgentToList(QStringLiteral("Zoë"), 0, 1);
    const QString start = b.ops.AddNodeNodule(kRootKey, kCommentPalette, 0, QStringLiteral("Start"), false);
    const QString go = b.ops.AddNodeAlternative(start, kResponsePalette, 0, QStringLiteral("Go"));
    const QString stop = b.ops.AddNodeAlternative(start, kResponsePalette, 0, QString(50, QChar(u'é')));
    const QString tip = b.ops.AddNodeAside(start, kTipPalette, 0, QStringLiteral("Hint\r\nhere"));
    b.doc.alternatives.Item(GetIDFromKey(stop)).txtText = QStringLiteral("Stop");
    b.doc.Asides.Item(GetIDFromKey(tip)).txtText = QStringLiteral("Listen");
    const QString saved = Path(QStringLiteral("warnings.cvd"));
    ASSERT_NO_THROW(b.Save(saved));

    // Names keep one line and leave as UTF-8 whatever the locale.
    const CliRun run = RunCli({QStringLiteral("check"), saved}, CLocale());
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    const QString expected = QStringLiteral(
                                 "2 Character Comment Warnings\n"
                                 "%1 Start...Missing Text\n"
                                 "%1 Start...Missing Assigned Character\n"
                                 "3 Learner Response Warnings\n"
                                 "%2 Go...Missing Text\n"
                                 "%2 Go...Missing Next Character Comment\n"
                                 "%3 %4...Missing Next Character Comment\n"
                                 "1 Coaching Tip Warnings\n"
                                 "%5 Hint here...Missing Assigned Character\n")
                                 .arg(start, go, stop, QString(40, QChar(u'é')), tip);
    EXPECT_EQ(QString::fromUtf8(run.out), expected);
}

// ---------------------------------------------------------------------------
// search

TEST_F(CliTest, SearchListsFoundObjectsOrSaysNoResults) {
    struct Case {
        QStringList options;
        std::string out;
    };
    const std::string none = "No Results Found\n";
    const std::vector<Case> cases = {
        {{QStringLiteral("--name"), QStringLiteral("Wrap")}, "CN00000009 Wrap up\nCO00000011 Wrap up\n"},
        {{QStringLiteral("--name"), QStringLiteral("wrap")}, none},
        {{QStringLiteral("--text"), QStringLiteral("a")},
         "CN00000003 Greeting\nCN00000008 Glad to hear\nCN00000009 Wrap up\nCO00000011 Wrap up\n"
         "CL00000005 Not great\nCL00000013 Thanks\nCT00000012 Not great\n"},
        {{QStringLiteral("--text"), QStringLiteral("a"), QStringLiteral("--types"), QStringLiteral("LT")},
         "CL00000005 Not great\nCL00000013 Thanks\nCT00000012 Not great\n"},
        {{QStringLiteral("--name=Wrap"), QStringLiteral("--text=Thanks"), QStringLiteral("--types=ol")},
         "CO00000011 Wrap up\nCL00000013 Thanks\n"},
        {{QStringLiteral("--name"), QStringLiteral("Wrap"), QStringLiteral("--types=")}, none},
        // A line break typed on the command line finds the stored one.
        {{QStringLiteral("--text"), QStringLiteral("morning.\nHow")}, "CN00000003 Greeting\n"},
        // Coaching Tips are never searched.
        {{QStringLiteral("--name"), QStringLiteral("Open questions")}, none},
        {{}, none},
    };
    for (const Case& c : cases) {
        QStringList args{QStringLiteral("search"), Fixture("ward-round.cvd")};
        args += c.options;
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), c.out);
    }
}

// How one damaged input is put into the temporary folder.
struct DamagedCase {
    const char* label;
    const char* fileName;
    std::function<QByteArray()> content;  // null: the case makes no file (or makes a folder)
    bool folder = false;
};

QByteArray FixtureBytes(const char* name) { return ReadBytes(Fixture(name)); }

// The sample document's XML with one piece replaced; fails the test when the
// piece is not there, so that a case cannot silently test a good document.
QByteArray EditedSample(const char* from, const char* to) {
    QByteArray xml = FixtureBytes("ward-round.xml");
    if (!xml.contains(from)) ADD_FAILURE() << "sample lacks " << from;
    return xml.replace(from, to);
}

QByteArray Wrapped(const QByteArray& xml) { return WrapDocumentBody(QString::fromUtf8(xml)); }

const QByteArray kDoctypeWithEntity =
    "<!DOCTYPE document [<!ENTITY name \"Dr. Ward\">]>\n";

std::vector<DamagedCase> DamagedCases() {
    return {
        {"TruncatedDocument", "truncated.cvd", [] { return FixtureBytes("truncated.cvd"); }},
        {"EmptyDocument", "empty.cvd", [] { return QByteArray(); }},
        {"OnlyTheWrappers", "wrappers.cvd", [] { return QByteArray("xmlText=eof=true"); }},
        {"GarbageBody", "garbage.cvd", [] { return FixtureBytes("garbage-body.cvd"); }},
        {"PlainXmlInADocumentFile", "plain.cvd", [] { return FixtureBytes("ward-round.xml"); }},
        {"EntityExpansionInDocument", "entities.cvd", [] { return Wrapped(FixtureBytes("entity-expansion.xml")); }},
        {"EntityExpansionInXml", "entities.xml", [] { return FixtureBytes("entity-expansion.xml"); }},
        {"UnusedEntityDeclaration", "declared.cvd",
         [] { return Wrapped(kDoctypeWithEntity + FixtureBytes("ward-round.xml")); }},
        {"EntityReferenceInName", "entity-name.cvd",
         [] { return Wrapped(kDoctypeWithEntity + EditedSample("txtName=\"Dr. Ward\"", "txtName=\"&name;\"")); }},
        {"UndeclaredEntity", "undeclared.xml", [] { return EditedSample("txtName=\"Greeting\"", "txtName=\"&nope;\""); }},
        {"PublishedDataAsXml", "published.xml", [] { return FixtureBytes("publish-root.xml"); }},
        {"PublishedDataAsDocument", "published.cvd", [] { return Wrapped(FixtureBytes("publish-root.xml")); }},
        {"CommentShortcutWithoutTarget", "no-target.xml", [] { return FixtureBytes("missing-shortcut-target.xml"); }},
        {"CommentShortcutWithoutTargetInDocument", "no-target.cvd",
         [] { return Wrapped(FixtureBytes("missing-shortcut-target.xml")); }},
        {"ResponseShortcutWithoutTarget", "no-response.xml",
         [] { return EditedSample("alternativeID=\"5\"", "alternativeID=\"50\""); }},
        {"TipShortcutWithoutTarget", "no-tip.xml", [] { return EditedSample("asideID=\"6\" objectID=\"10\"", "asideID=\"60\" objectID=\"10\""); }},
        {"MissingIdentifier", "no-id.xml", [] { return EditedSample(" objectID=\"8\"", ""); }},
        {"IdentifierNotANumber", "nan-id.cvd", [] { return Wrapped(EditedSample("objectID=\"8\"", "objectID=\"eight\"")); }},
        {"CounterNotANumber", "nan-counter.xml", [] { return EditedSample("noduleIndex=\"3\"", "noduleIndex=\"three\""); }},
        {"MissingConversation", "no-conversation.xml",
         [] { return QByteArray("<document><agents><agent objectID=\"1\" txtName=\"A\" characterID=\"1\"/></agents></document>"); }},
        {"SecondRootElement", "two-roots.cvd", [] { return Wrapped(FixtureBytes("ward-round.xml") + "<document/>"); }},
        {"XmlNotWellFormed", "cut.xml", [] { return FixtureBytes("ward-round.xml").left(700); }},
        {"EmptyXml", "empty.xml", [] { return QByteArray(); }},
        {"UpperCaseDocumentExtension", "ward-round.CVD", [] { return FixtureBytes("ward-round.cvd"); }},
        {"MixedCaseXmlExtension", "ward-round.Xml", [] { return FixtureBytes("ward-round.xml"); }},
        {"UnknownExtension", "ward-round.txt", [] { return FixtureBytes("ward-round.xml"); }},
        {"NoExtension", "cvd", [] { return FixtureBytes("ward-round.cvd"); }},
        {"MissingDocument", "missing.cvd", nullptr},
        {"MissingXml", "missing.xml", nullptr},
        {"FolderNamedLikeADocument", "folder.cvd", nullptr, true},
        {"FolderNamedLikeXml", "folder.xml", nullptr, true},
    };
}

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.label << " (" << c.fileName << ")"; }

class CliDamagedTest : public CliTest, public ::testing::WithParamInterface<DamagedCase> {
protected:
    QString MakeInput() {
        const DamagedCase& c = GetParam();
        const QString path = Path(QLatin1String(c.fileName));
        if (c.folder) EXPECT_TRUE(QDir(m_dir.path()).mkdir(QLatin1String(c.fileName)));
        if (c.content) WriteBytes(path, c.content());
        return path;
    }
};

TEST_P(CliDamagedTest, EncodeReportsTheDamagedFileAndLeavesTheOutputAlone) {
    const QString in = MakeInput();
    const std::string before = Listing();

    // No output file appears ...
    const QString absent = Path(QStringLiteral("out.cvd"));
    CliRun run = RunCli({QStringLiteral("encode"), in, QStringLiteral("-o"), absent});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_EQ(run.err.toStdString(), kDamaged);
    EXPECT_EQ(Listing(), before);

    // ... and an existing one keeps its content.
    const QString present = Path(QStringLiteral("existing.cvd"));
    const QByteArray old = FixtureBytes("ward-round.cvd");
    WriteBytes(present, old);
    run = RunCli({QStringLiteral("encode"), in, QStringLiteral("-o"), present});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.toStdString(), kDamaged);
    EXPECT_TRUE(ReadBytes(present) == old);
    EXPECT_FALSE(QFileInfo::exists(absent));
}

TEST_P(CliDamagedTest, TreeReportsTheDamagedFile) {
    const QString in = MakeInput();
    const CliRun run = RunCli({QStringLiteral("tree"), in});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_EQ(run.err.toStdString(), kDamaged);
}

TEST_P(CliDamagedTest, PlayReportsTheDamagedFile) {
    const QString in = MakeInput();
    const CliRun run = RunCli({QStringLiteral("play"), in, QStringLiteral("--choose"), QStringLiteral("1")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_EQ(run.err.toStdString(), kDamaged);
}

TEST_P(CliDamagedTest, CheckAndSearchReportTheDamagedFile) {
    const QString in = MakeInput();
    for (const QStringList& args : {QStringList{QStringLiteral("check"), in},
                                    QStringList{QStringLiteral("search"), in, QStringLiteral("--name"), QStringLiteral("a")}}) {
        SCOPED_TRACE(args.first().toStdString());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_EQ(run.err.toStdString(), kDamaged);
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, CliDamagedTest, ::testing::ValuesIn(DamagedCases()),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.label); });

}  // namespace

// ---------------------------------------------------------------------------
// wizard

TEST_F(CliTest, WizardWritesTheGeneratedQuiz) {
    const QString answers = Path(QStringLiteral("answers.json"));
    WriteBytes(answers, R"({"kind": "Quiz Interaction", "characters": ["Host", ""], "introduction": "Hello",
                           "questions": 2, "question": "Pick one", "responses": ["A", "B"],
                           "feedback": ["Yes", "No"]})");
    const QString out = Path(QStringLiteral("quiz.cvd"));
    const CliRun run = RunCli({QStringLiteral("wizard"), answers, QStringLiteral("-o"), out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.isEmpty());

    const CliRun tree = RunCli({QStringLiteral("tree"), out});
    ASSERT_EQ(tree.exitCode, 0) << tree.err.toStdString();
    EXPECT_EQ(tree.out.toStdString(),
              "CC00000000 [conversation] Conversation\n"
              "  CN00000003 [nodule] Pick one\n"
              "    CL00000004 [alternative] A\n"
              "      CN00000005 [nodule] Yes\n"
              "        CL00000006 [alternative] Next question please.\n"
              "          CN00000010 [nodule] Question 2\n"
              "            CL00000012 [alternative] Response 1\n"
              "              CN00000013 [noduleConclusion] Feedback for Response 1\n"
              "            CL00000014 [alternative] Response 2\n"
              "              CN00000015 [noduleConclusion] Feedback for Response 2\n"
              "    CL00000007 [alternative] B\n"
              "      CN00000008 [nodule] No\n"
              "        CL00000009 [alternative] Next question please.\n"
              "          CO00000011 [noduleShortCut] Shortcut to...Question 2\n");
    const QByteArray xml = RunCli({QStringLiteral("decode"), out}).out;
    EXPECT_TRUE(xml.contains(R"(<agent objectID="2" txtName="New Character 2")")) << xml.toStdString();
    EXPECT_TRUE(xml.contains(R"(conversationName="&lt;Conversation Title&gt;" conversationIntro="Hello")"))
        << xml.toStdString();
}

TEST_F(CliTest, WizardRefusesAnswersThatDoNotFitAndWritesNothing) {
    const char* const cases[] = {
        "not json",
        "[]",
        R"({"kind": "Debate", "characters": ["A"], "opening": "Hi", "responses": ["R"]})",
        R"({"kind": "Simulated Conversation", "characters": ["A"], "opening": "Hi", "responses": ["R"], "feedback": []})",
        R"({"kind": "Simulated Conversation", "characters": ["A"], "opening": "Hi", "responses": [1]})",
        R"({"kind": "Simulated Conversation", "characters": [], "opening": "Hi", "responses": ["R"]})",
        R"({"kind": "Simulated Conversation", "characters": ["A"], "opening": "Hi", "responses": ["1","2","3","4","5","6"]})",
        R"({"kind": "Quiz Interaction", "characters": ["A"], "questions": 11, "question": "Q", "responses": ["R"], "feedback": ["F"]})",
        R"({"kind": "Quiz Interaction", "characters": ["A"], "questions": 1.5, "question": "Q", "responses": ["R"], "feedback": ["F"]})",
        R"({"kind": "Quiz Interaction", "characters": ["A"], "questions": 2, "question": "Q", "responses": ["R", "S"], "feedback": ["F"]})",
    };
    const QString answers = Path(QStringLiteral("answers.json"));
    const QString out = Path(QStringLiteral("out.cvd"));
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        WriteBytes(answers, json);
        const CliRun run = RunCli({QStringLiteral("wizard"), answers, QStringLiteral("-o"), out});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith("wizard answers: ")) << run.err.toStdString();
        EXPECT_EQ(Listing(), "answers.json");
    }
    const CliRun missing = RunCli({QStringLiteral("wizard"), Path(QStringLiteral("none.json")), QStringLiteral("-o"), out});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.startsWith("wizard answers: cannot read")) << missing.err.toStdString();
}

// ---------------------------------------------------------------------------
// publish

class CliPublishTest : public CliTest {
protected:
    QStringList Publish(const QString& document, const QStringList& options = {}) const {
        return QStringList{QStringLiteral("publish"), document, QStringLiteral("--templates"), templates.TemplatePath()} +
               options;
    }
    // A saved conversation with one incomplete comment.
    QString SaveWithWarnings() {
        BuiltDocument b;
        b.ops.AddNewAgentToList(QStringLiteral("Ann"), 0, 1);
        b.ops.AddNodeNodule(kRootKey, kCommentPalette, 0, QStringLiteral("Start"), false);
        const QString saved = Path(QStringLiteral("warnings.cvd"));
        b.Save(saved);
        return saved;
    }

    talvero::test::TemplateFixture templates;
};

TEST_F(CliPublishTest, WritesTheLayoutBesideTheDocumentAndListsIt) {
    const QString document = Path(QStringLiteral("Продажи O'Brien.cvd"));
    ASSERT_TRUE(QFile::copy(Fixture("ward-round.cvd"), document));
    const CliRun run = RunCli(Publish(document), CLocale());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_EQ(Listing(), "Orvandel.swf backgrounds cvx.txt tessera Продажи O'Brien.cvd Продажи O'Brien.cvx "
                         "Продажи O'Brien.html");
    const QStringList written = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(written.size(), 17) << run.out.toStdString();
    EXPECT_EQ(written.first(), Path(QStringLiteral("Продажи O'Brien.cvx")));
    EXPECT_EQ(written.at(1), Path(QStringLiteral("Продажи O'Brien.html")));
    EXPECT_EQ(QDir(Path(QStringLiteral("tessera"))).entryList(QDir::Files).size(), 12);

    QFile page(Path(QStringLiteral("Продажи O'Brien.html")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll().contains(
        "var txtFile = '\\u041f\\u0440\\u043e\\u0434\\u0430\\u0436\\u0438 O\\u0027Brien.cvx'"));
    QFile parameters(Path(QStringLiteral("cvx.txt")));
    ASSERT_TRUE(parameters.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(parameters.readAll()), QStringLiteral("&cvxFile=Продажи O'Brien.cvx"));
}

TEST_F(CliPublishTest, WarningsArePrintedAsCheckDoesAndNothingIsWrittenUnlessForced) {
    const QString saved = SaveWithWarnings();
    const QString site = Path(QStringLiteral("site"));
    const CliRun check = RunCli({QStringLiteral("check"), saved});
    ASSERT_EQ(check.exitCode, 3);

    const CliRun refused = RunCli(Publish(saved, {QStringLiteral("-o"), site}));
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_EQ(refused.out, check.out);
    EXPECT_TRUE(refused.err.contains("nothing was published")) << refused.err.toStdString();
    EXPECT_EQ(Listing(), "warnings.cvd");

    const CliRun forced = RunCli(Publish(saved, {QStringLiteral("--force"), QStringLiteral("-o"), site}));
    EXPECT_EQ(forced.exitCode, 0);
    EXPECT_TRUE(forced.err.isEmpty()) << forced.err.toStdString();
    EXPECT_EQ(Listing(), "site warnings.cvd");
    EXPECT_TRUE(QFile::exists(site + QStringLiteral("/warnings.html")));
    EXPECT_TRUE(QFile::exists(site + QStringLiteral("/backgrounds/Background.swf")));
}

TEST_F(CliPublishTest, AnIncompleteTemplateFolderIsNamedAndNothingIsWritten) {
    const QString document = Path(QStringLiteral("ward.cvd"));
    ASSERT_TRUE(QFile::copy(Fixture("ward-round.cvd"), document));
    templates.Remove(QStringLiteral("tessera/Dialog.swf"));
    const CliRun run = RunCli(Publish(document));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_EQ(run.err.toStdString(),
              ("talvero-cli: the template folder " + templates.TemplatePath() +
               " is incomplete:\nOne or More Tessera files CAN NOT be found. You will not be able to\n"
               "publish your conversations without the missing file(s).\n")
                  .toStdString());
    EXPECT_EQ(Listing(), "ward.cvd");
}
