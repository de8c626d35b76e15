/*
 * Checks the fuzz contract for opening documents. OpenChecked loads bytes into a fresh
 * FuzzDocument and requires one of two outcomes: the damaged-file error (or, for plain XML only, a
 * parse failure) with nothing left behind, or a consistent document. In the second case it hands
 * off to RequireReopensToSameXml, which saves, reloads in both forms and compares the XML. Before
 * comparing, Forgiving strips out whatever the switched-off KnownFaultChecks flags excuse. Any
 * breach goes through Violation, which aborts.
 */
#include "FuzzContract.h"

#include "core/diag/TalveroError.h"
#include "core/editing/ConsistencyCheck.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace talvero::fuzz {

namespace {

// TALVERO_FUZZ_STRICT: "1" or "all" turns every check on; otherwise a comma list
// of check names turns those on.
KnownFaultChecks ChecksFromEnvironment() {
    KnownFaultChecks checks;
    const QString strict = qEnvironmentVariable("TALVERO_FUZZ_STRICT");
    const bool all = strict == QLatin1String("1") || strict == QLatin1String("all");
    const QStringList names = strict.split(QLatin1Char(','));
    // With "all", every name matches; otherwise only exact entries in the comma list match, so
    // "cut-paste, identifiers" with a space leaves the second check off.
    auto on = [&](const char* name) { return all || names.contains(QLatin1String(name)); };
    // The |= lets the environment only turn a check on, never off a check the struct defaults to
    // true.
    checks.identifiersSurviveReopen |= on("identifiers");
    checks.conversationNameSurvivesReopen |= on("conversation-name");
    checks.cutThenPasteRestores |= on("cut-paste");
    checks.typedEscapesSurviveReopen |= on("typed-escapes");
    checks.controlCharactersKept |= on("control-characters");
    return checks;
}

// The kind of object an identifier attribute names, by the element holding it.
QString IdentifierKind(QStringView element, QStringView attribute) {
    if (attribute == QLatin1String("agentID")) return QStringLiteral("agent");
    if (attribute == QLatin1String("noduleID")) return QStringLiteral("nodule");
    if (attribute == QLatin1String("alternativeID")) return QStringLiteral("alternative");
    if (attribute == QLatin1String("asideID")) return QStringLiteral("aside");
    if (attribute == QLatin1String("objectID")) return element.toString();
    return QString();
}

// The XML with what a switched-off check forgives taken out: identifiers
// renumbered in order of first appearance, each kind of object apart (so objects
// of two kinds may trade a shared identifier), the conversation name blanked.
QString Forgiving(const QString& xmlText) {
    const KnownFaultChecks& checks = Checks();
    // With both checks on, nothing is forgiven, so the text is returned untouched.
    if (checks.identifiersSurviveReopen && checks.conversationNameSurvivesReopen) return xmlText;
    std::map<std::pair<QString, QString>, int> ids;  // (kind, stored identifier) -> number
    std::map<QString, int> counts;                   // kind -> identifiers numbered
    QXmlStreamReader in(xmlText);
    QString out;
    QXmlStreamWriter writer(&out);
    // Only elements and attributes are rewritten; text and other tokens are dropped on both sides
    // of the comparison alike.
    while (!in.atEnd()) {
        in.readNext();
        if (in.isEndElement()) writer.writeEndElement();
        if (!in.isStartElement()) continue;
        const QString element = in.name().toString();
        writer.writeStartElement(element);
        const QXmlStreamAttributes attributes = in.attributes();
        for (const QXmlStreamAttribute& a : attributes) {
            const QString name = a.name().toString();
            QString value = a.value().toString();
            const QString kind = IdentifierKind(element, name);
            if (!checks.conversationNameSurvivesReopen && name == QLatin1String("conversationName")) value.clear();
            // An identifier of "0" is kept as it stands rather than renumbered.
            if (!checks.identifiersSurviveReopen && !kind.isEmpty() && value != QLatin1String("0")) {
                // emplace keeps the existing number for a repeat, so agentID values "7", "3", "7"
                // become "1", "2", "1". counts[kind] starts at 0 for a new kind.
                const auto found = ids.emplace(std::make_pair(kind, value), counts[kind] + 1);
                if (found.second) ++counts[kind];
                value = QString::number(found.first->second);
            }
            writer.writeAttribute(name, value);
        }
    }
    return out;
}

// Where two texts part, with a little of each around it.
QString FirstDifference(const QString& a, const QString& b) {
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    // Starts the excerpt 80 characters before the split. At i = 100 it shows characters 20 to 219
    // of each text; near the start it is clamped to 0.
    const qsizetype from = std::max<qsizetype>(0, i - 80);
    return QStringLiteral("at %1:\n  first:  %2\n  second: %3").arg(i).arg(a.mid(from, 200), b.mid(from, 200));
}

}  // namespace

const KnownFaultChecks& Checks() {
    // The function-local static reads the environment once, on the first call, and every later
    // call returns that same object.
    static const KnownFaultChecks checks = ChecksFromEnvironment();
    return checks;
}

void Violation(const char* what, const QString& detail) {
    // The detail is cut to 4000 characters. stderr is flushed because abort does not flush
    // streams.
    std::fprintf(stderr, "\n*** Contract violated: %s\n%s\n", what, qPrintable(detail.left(4000)));
    std::fflush(stderr);
    std::abort();
}

QString TextOf(const uint8_t* data, size_t size) {
    // Bytes that are not valid UTF-8 become replacement characters rather than failing.
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

QString SavedXml(const ConversationDocument& doc) { return DocumentXml(doc, false, kFuzzRunId); }

void RequireConsistent(const FuzzDocument& d, const char* when) {
    const QStringList problems = CheckConsistency(d.doc, d.tree);
    // Every problem found is joined into the violation's detail, one per line.
    Require(problems.isEmpty(), when, problems.join(QLatin1Char('\n')));
}

void RequireEmpty(const FuzzDocument& d, const char* when) {
    const ConversationDocument& doc = d.doc;
    // Every store, the tree included, must be empty; the saved XML is printed to show what was
    // left.
    Require(d.tree.Count() == 0 && doc.Agents.Count() == 0 && doc.nodules.Count() == 0 &&
                doc.alternatives.Count() == 0 && doc.noduleShorts.Count() == 0 &&
                doc.alternativeShorts.Count() == 0 && doc.Asides.Count() == 0 && doc.AsideShorts.Count() == 0,
            when, SavedXml(doc));
}

bool OpenChecked(const QByteArray& content, bool scrambled) {
    FuzzDocument d;
    LoadResult result;
    try {
        result = LoadFromBytes(d.ops, content, scrambled);
    } catch (const TalveroError& e) {
        // A TalveroError escaping a load must be the damaged-file error, with exactly its fixed
        // message.
        Require(e.number() == ErrorNumber::DamagedFile, "a document that does not read gives the damaged-file error",
                e.description());
        Require(e.description() == QString::fromLatin1(kDamagedFileMessage), "the damaged-file message",
                e.description());
        RequireEmpty(d, "a document that does not read leaves nothing behind");
        return false;
    }
    if (result == LoadResult::NotParsed) {
        // A scrambled document file that fails must throw, not just report NotParsed.
        Require(!scrambled, "only plain XML may end without the damaged-file error");
        RequireEmpty(d, "XML that does not parse leaves nothing behind");
        return false;
    }
    RequireConsistent(d, "an opened document is consistent");
    // The result is discarded; only the absence of an exception is checked.
    DocumentXml(d.doc, true, kFuzzRunId);  // publishing what opened must not fail either
    // Only documents that opened reach the round trip.
    RequireReopensToSameXml(d);
    return true;
}

void RequireReopensToSameXml(const FuzzDocument& d) {
    const QString saved = SavedXml(d.doc);
    for (const bool scrambled : {false, true}) {
        // The first pass reloads the XML text as plain input; the second reloads the scrambled
        // document-file content of the same document.
        const QByteArray content = scrambled ? DocumentFileContent(d.doc, false, kFuzzRunId) : saved.toUtf8();
        FuzzDocument again;
        try {
            // A load that returns anything but Loaded, or that throws, counts as a failed reopen.
            Require(LoadFromBytes(again.ops, content, scrambled) == LoadResult::Loaded,
                    "a saved document reopens", saved);
        } catch (const TalveroError& e) {
            Violation("a saved document reopens", e.description() + QLatin1Char('\n') + saved);
        }
        RequireConsistent(again, "a reopened document is consistent");
        // Both sides go through Forgiving, so the comparison ignores only what the switched-off
        // checks excuse.
        const QString reopened = Forgiving(SavedXml(again.doc));
        const QString expected = Forgiving(saved);
        // The expected text is passed first, so "first" in the report is the original save and
        // "second" the reopened one.
        if (reopened != expected)
            Violation("a saved document reopens to the same XML", FirstDifference(expected, reopened));
    }
}

}  // namespace talvero::fuzz
