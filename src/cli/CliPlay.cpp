#include "CliPlay.h"

#include "CliDocument.h"
#include "core/play/PlayEngine.h"

#include <QSet>
#include <QVector>

namespace talvero::cli {

namespace {

// Texts keep their line breaks as CR LF; the tool writes LF.
QString WithLf(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QVector<int> ParseChoices(const QString& list, const CommandSpec* play) {
    QVector<int> choices;
    if (list.isEmpty()) return choices;
    for (const QString& item : list.split(QLatin1Char(','))) {
        bool isNumber = false;
        const int position = item.trimmed().toInt(&isNumber);
        if (!isNumber)
            throw UsageError{QStringLiteral("--choose wants response positions such as 2,1,3, not '%1'").arg(list), play};
        choices.append(position);
    }
    return choices;
}

// Says "Continue..." while the comment shown continues into another one, but
// never twice from the same comment between two responses: a loop of comments
// continuing into each other stops and waits for a choice.
class Follower {
public:
    explicit Follower(PlayEngine& engine) : m_engine(engine) {}

    void Follow() {
        while (m_engine.Screen() == PlayScreen::Comment && m_engine.ContinuationMode()) {
            const int id = m_engine.Current()->objectID;
            if (m_reached.contains(id)) return;
            m_reached.insert(id);
            m_engine.Choose(0);
        }
    }
    // A choice from the list; false when that position is not offered.
    bool Choose(int position) {
        if (m_engine.Screen() != PlayScreen::Comment) return false;
        const bool saysResponse = !m_engine.ContinuationMode();
        if (!m_engine.Choose(position - 1)) return false;
        if (saysResponse) m_reached.clear();
        Follow();
        return true;
    }

private:
    PlayEngine& m_engine;
    QSet<int> m_reached;  // comments continued from since the last response said
};

// Where play stopped: the offered responses, the conclusion or the end.
QString StopParagraph(const PlayEngine& engine) {
    switch (engine.Screen()) {
    case PlayScreen::Comment: {
        QString text = QStringLiteral("[choose]");
        int position = 0;
        for (const PlayEntry& entry : engine.Entries())
            text += QStringLiteral("\n%1. ").arg(++position) + WithLf(entry.text);
        return text;
    }
    case PlayScreen::Conclusion: return QStringLiteral("[conclusion]\n") + WithLf(engine.DialogText());
    default: return QStringLiteral("[end]");
    }
}

}  // namespace

int RunPlay(const CommandArgs& args, CliOutput& io) {
    const CommandSpec* play = args.command;
    const bool hasFrom = args.values.contains(QStringLiteral("from"));
    const QString from = args.values.value(QStringLiteral("from")).trimmed().toUpper();
    if (hasFrom && from.isEmpty()) throw UsageError{QStringLiteral("--from needs a node key"), play};
    const QVector<int> choices = ParseChoices(args.values.value(QStringLiteral("choose")), play);

    CliDocument document;
    document.Open(args.files.at(0));
    if (!from.isEmpty() && !document.Tree().Contains(from)) {
        io.ErrLine(QStringLiteral("no node %1 here").arg(from));
        return kExitUsage;
    }

    PlayEngine engine(document.Document());
    engine.Start(from);
    QStringList paragraphs;
    if (engine.Screen() == PlayScreen::Introduction) {
        paragraphs << QStringLiteral("[introduction]\n") + WithLf(engine.DialogText());
        engine.StartAfterIntroduction();
    }
    Follower follower(engine);
    follower.Follow();
    for (int position : choices) {
        if (!follower.Choose(position)) {
            io.ErrLine(QStringLiteral("no response %1 here").arg(position));
            return kExitUsage;
        }
    }

    if (engine.Screen() == PlayScreen::Nothing)
        paragraphs << engine.CommentText();
    else if (!engine.Transcript().isEmpty())
        paragraphs << WithLf(engine.Transcript());
    paragraphs << StopParagraph(engine);
    io.Out(paragraphs.join(QStringLiteral("\n\n")) + QLatin1Char('\n'));
    return kExitOk;
}

}  // namespace talvero::cli
