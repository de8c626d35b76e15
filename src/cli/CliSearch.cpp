/*
 * Runs the search command. It builds search criteria from the option values, opens the one named
 * document and prints each found object as its tree key, a blank and its listed name, one line per
 * object. Before searching, the --text value is put into the stored line-break form. The --types
 * option narrows the search to the kinds its letters name, and any other letter is reported as a
 * usage error for the search command.
 */
#include "CliSearch.h"

#include "CliDocument.h"
#include "core/search/ObjectSearch.h"

namespace talvero::cli {

namespace {

const QString kTypesOption = QStringLiteral("types");

// "Only Selected Objects" with the flags the letters name (either case).
SearchScope ScopeFromLetters(const QString& letters, const CommandSpec* search) {
    SearchScope scope;
    // Letters only switch kinds on, so a repeated letter just sets the same flag again.
    scope.allObjects = false;
    for (const QChar letter : letters) {
        switch (letter.toUpper().unicode()) {
        case u'N': scope.charComments = true; break;
        case u'O': scope.charCommentShorts = true; break;
        case u'L': scope.learnerResponses = true; break;
        case u'T': scope.learnerResponseShorts = true; break;
        default:
            throw UsageError{QStringLiteral("--types wants letters from N, O, L and T, not '%1'").arg(letters), search};
        }
    }
    return scope;
}

// Texts hold their line breaks as CR LF; a line break typed on the command
// line is a lone LF.
QString AsStoredText(QString text) {
    // Folding existing CR LF pairs to LF first keeps them from becoming CR CR LF in the next step;
    // for example "a\r\nb\nc" ends as "a\r\nb\r\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

}  // namespace

int RunSearch(const CommandArgs& args, CliOutput& io) {
    SearchCriteria criteria;
    criteria.name = args.values.value(QStringLiteral("name"));
    criteria.text = AsStoredText(args.values.value(QStringLiteral("text")));
    // Without --types the criteria keep their default scope.
    if (args.values.contains(kTypesOption)) criteria.scope = ScopeFromLetters(args.values.value(kTypesOption), args.command);

    CliDocument document;
    document.Open(args.files.at(0));
    const QVector<SearchResult> results = SearchObjects(document.Document(), criteria);
    if (results.isEmpty()) {
        io.Out(kNoResultsText + QLatin1Char('\n'));
        return kExitOk;
    }
    QString out;
    for (const SearchResult& r : results) {
        out += ResultKey(r);
        out += QLatin1Char(' ');
        out += r.listedName;
        out += QLatin1Char('\n');
    }
    io.Out(out);
    return kExitOk;
}

}  // namespace talvero::cli
