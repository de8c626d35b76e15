/*
 * Turns a JSON answers file into a new saved document. The answers are read and checked field by
 * field, and each failure raises a BadValue error prefixed with "wizard answers: ". A fresh
 * in-memory session then generates the conversation or quiz from them and saves it to the output
 * path. All reading and checking finish before generation starts, so a bad answer stops the
 * command before anything is saved.
 */
#include "CliWizard.h"

#include "core/diag/TalveroError.h"
#include "core/editing/MemoryTree.h"
#include "core/file/DocumentFile.h"
#include "core/model/ConversationId.h"
#include "core/session/DocumentSession.h"
#include "core/wizard/WizardGeneration.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace talvero::cli {

namespace {

[[noreturn]] void Bad(const QString& what) { Fail(ErrorNumber::BadValue, QStringLiteral("wizard answers: ") + what); }

QString Text(const QJsonObject& o, const QString& name) {
    const QJsonValue v = o.value(name);
    // A missing answer gives a null text, while a present answer of any other JSON type is
    // refused.
    if (v.isUndefined()) return QString();
    if (!v.isString()) Bad(QStringLiteral("\"%1\" must be a text").arg(name));
    return v.toString();
}

QStringList Texts(const QJsonObject& o, const QString& name) {
    const QJsonValue v = o.value(name);
    if (v.isUndefined()) return {};
    if (!v.isArray()) Bad(QStringLiteral("\"%1\" must be a list of texts").arg(name));
    QStringList texts;
    for (const QJsonValue& item : v.toArray()) {
        if (!item.isString()) Bad(QStringLiteral("\"%1\" must be a list of texts").arg(name));
        texts << item.toString();
    }
    return texts;
}

WizardAnswers ReadAnswers(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) Bad(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        Bad(QStringLiteral("not JSON at offset %1: %2").arg(error.offset).arg(error.errorString()));
    if (!json.isObject()) Bad(QStringLiteral("the file must hold one JSON object"));
    const QJsonObject o = json.object();

    const QString kind = Text(o, QStringLiteral("kind"));
    // The kind decides which keys are allowed and which fields are filled. A missing kind reads as
    // an empty text and fails the check below.
    const bool quiz = kind == QLatin1String("Quiz Interaction");
    if (!quiz && kind != QLatin1String("Simulated Conversation"))
        Bad(QStringLiteral("\"kind\" must be \"Simulated Conversation\" or \"Quiz Interaction\""));
    const QStringList allowed =
        quiz ? QStringList{"kind", "characters", "introduction", "questions", "question", "responses", "feedback"}
             : QStringList{"kind", "characters", "introduction", "opening", "responses"};
    // Any key outside the kind's list is refused, so a conversation-only answer such as "opening"
    // in a quiz file is reported rather than silently ignored.
    for (const QString& key : o.keys())
        if (!allowed.contains(key)) Bad(QStringLiteral("unknown answer \"%1\" for a %2").arg(key, kind));

    WizardAnswers a;
    a.kind = quiz ? WizardKind::QuizInteraction : WizardKind::SimulatedConversation;
    a.characterNames = Texts(o, QStringLiteral("characters"));
    // Presence alone turns the introduction on, so "introduction": "" asks for an introduction
    // with an empty text.
    a.introduction = o.contains(QStringLiteral("introduction"));
    a.introductionText = Text(o, QStringLiteral("introduction"));
    if (quiz) {
        const QJsonValue questions = o.value(QStringLiteral("questions"));
        // Whole-number check: 3 passes, while 2.5 fails because toInt gives 0 for it. A missing
        // "questions" is not a double and fails too. The range is left to WizardAnswersProblem.
        if (!questions.isDouble() || questions.toDouble() != double(questions.toInt()))
            Bad(QStringLiteral("\"questions\" must be a whole number"));
        a.questionCount = questions.toInt();
        a.questionText = Text(o, QStringLiteral("question"));
        a.quizResponses = Texts(o, QStringLiteral("responses"));
        a.quizFeedback = Texts(o, QStringLiteral("feedback"));
    } else {
        a.openingComment = Text(o, QStringLiteral("opening"));
        a.conversationResponses = Texts(o, QStringLiteral("responses"));
    }
    // Rules across fields are left to WizardAnswersProblem; any text it returns becomes the error.
    const QString problem = WizardAnswersProblem(a);
    if (!problem.isEmpty()) Bad(problem);
    return a;
}

}  // namespace

int RunWizard(const CommandArgs& args, CliOutput&) {
    const WizardAnswers answers = ReadAnswers(args.files.at(0));
    MemoryTree tree;
    DocumentSession session(tree);
    GenerateFromWizard(session.Ops(), answers);
    EnsureConversationID();
    // Saving is the last step, so a throw from any earlier step leaves the output unwritten.
    SaveFileTo(session.Document(), false, args.output);
    return kExitOk;
}

}  // namespace talvero::cli
