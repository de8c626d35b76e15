/*
 * Checks the wizard's answers and turns them into a new document through the tree operations.
 * GenerateFromWizard validates first with WizardAnswersProblem, so nothing is cleared when a count
 * is out of range, then empties the document and adds the Characters, the root node and the
 * introduction before handing the structure to a Generator. The Generator adds every comment and
 * response with an empty name through ConversationTree, then either sets its text, from which the
 * name is cut, or gives it a placeholder name. Only the first quiz question carries the author's
 * texts; later questions repeat its shape with numbered placeholders.
 */
#include "core/wizard/WizardGeneration.h"

#include "core/diag/TalveroError.h"
#include "core/editing/ConversationTree.h"
#include "core/editing/NameFromText.h"
#include "core/model/Keys.h"
#include "core/model/TypeLetters.h"

#include <vector>

namespace talvero {
namespace {

const QString kNextQuestion = QStringLiteral("Next question please.");

// Returns empty when 1 <= count <= most; otherwise the message, e.g. what "Characters", count 0,
// most 4 gives "The number of Characters must be 1 to 4, not 0."
QString CountProblem(const QString& what, int count, int most) {
    if (count >= 1 && count <= most) return QString();
    return QStringLiteral("The number of %1 must be 1 to %2, not %3.").arg(what).arg(most).arg(count);
}

// Builds one structure; every object is added with an empty name, so the default
// name counters advance as for any new object, and renamed afterwards.
class Generator {
public:
    explicit Generator(ConversationTree& ops) : m_ops(ops), m_tree(ops.Tree()) {}

    // Adds a comment under parentKey, passing endpoint on as its endpoint flag, and returns its
    // key; scroll brings the new node into view in the tree.
    QString Comment(const QString& parentKey, bool endpoint, bool scroll) {
        const QString key =
            m_ops.AddNodeNodule(parentKey, BuildPaletteKey(TypeLetter::Nodule), 0, QString(), endpoint);
        if (scroll) m_tree.EnsureVisible(key);
        return key;
    }
    QString Response(const QString& commentKey, bool scroll) {
        const QString key =
            m_ops.AddNodeAlternative(commentKey, BuildPaletteKey(TypeLetter::Alternative), 0, QString());
        if (scroll) m_tree.EnsureVisible(key);
        return key;
    }
    // A shortcut to a comment that has nothing flagged (no generated comment is an
    // interrupt, and the targets here are questions, never endpoints).
    void Shortcut(const QString& parentKey, const QString& targetKey) {
        m_tree.EnsureVisible(m_ops.AddNodeNoduleShort(parentKey, targetKey, 0, QString(), false, false));
    }

    // The object's text, and its name cut from the text; an empty text keeps the
    // default name rather than leaving a nameless node.
    void SetCommentText(const QString& key, const QString& text) {
        // The object is found by the identifier inside its key, so the key must belong to an
        // object already added.
        Nodule& c = m_ops.Document().nodules.Item(GetIDFromKey(key));
        c.txtText = text;
        if (!text.isEmpty()) m_ops.RenameNodule(c, LeftWhole(text, 255));
    }
    void SetResponseText(const QString& key, const QString& text) {
        Alternative& r = m_ops.Document().alternatives.Item(GetIDFromKey(key));
        r.txtText = text;
        if (!text.isEmpty()) m_ops.RenameAlternative(r, LeftWhole(text, 255));
    }
    // A placeholder name, with no text.
    void NameComment(const QString& key, const QString& name) {
        m_ops.RenameNodule(m_ops.Document().nodules.Item(GetIDFromKey(key)), name);
    }
    void NameResponse(const QString& key, const QString& name) {
        m_ops.RenameAlternative(m_ops.Document().alternatives.Item(GetIDFromKey(key)), name);
    }

    // Builds questionCount questions with the same number of responses, each response followed by
    // a feedback comment. With 2 questions and 3 responses: question 1 gets three responses and
    // three feedbacks, each feedback a "Next question please." response; question 2 hangs under
    // the first of those, and the other two get shortcuts to it, so every path reaches it. Only
    // the last question's feedbacks are added as endpoints.
    void Quiz(const QString& rootKey, const WizardAnswers& a) {
        const int questions = a.questionCount;
        const int responses = int(a.quizResponses.size());
        // The "Next question please." responses of the question before, one per response.
        std::vector<QString> nextPlease;
        for (int q = 1; q <= questions; ++q) {
            const bool last = q == questions;
            QString question;
            if (q == 1) {
                question = Comment(rootKey, false, true);
                SetCommentText(question, a.questionText);
            } else {
                // The next question's real parent is the first "Next question please." of the
                // question before; the others point at it by shortcut.
                question = Comment(nextPlease.front(), false, true);
                NameComment(question, QStringLiteral("Question %1").arg(q));
                for (size_t r = 1; r < nextPlease.size(); ++r) Shortcut(nextPlease[r], question);
            }
            // Cleared only after the shortcuts are made, so this question's own feedbacks fill the
            // list for the next one.
            nextPlease.clear();
            for (int r = 1; r <= responses; ++r) {
                // Only the first question's responses and feedbacks are scrolled into view; later
                // questions scroll only to the question itself.
                const QString response = Response(question, q == 1);
                if (q == 1)
                    SetResponseText(response, a.quizResponses.at(r - 1));
                else
                    NameResponse(response, QStringLiteral("Response %1").arg(r));
                const QString feedback = Comment(response, last, q == 1);
                if (q == 1)
                    SetCommentText(feedback, a.quizFeedback.at(r - 1));
                else
                    NameComment(feedback, QStringLiteral("Feedback for Response %1").arg(r));
                // The last question's feedbacks get no further response, so nextPlease ends empty.
                if (!last) {
                    const QString please = Response(feedback, false);
                    SetResponseText(please, kNextQuestion);
                    nextPlease.push_back(please);
                }
            }
        }
    }

    // One opening comment under the root, and under each of its responses a placeholder comment
    // named "Next Comment 1", "Next Comment 2" and so on.
    void Conversation(const QString& rootKey, const WizardAnswers& a) {
        const QString opening = Comment(rootKey, false, true);
        SetCommentText(opening, a.openingComment);
        for (int r = 1; r <= int(a.conversationResponses.size()); ++r) {
            const QString response = Response(opening, true);
            SetResponseText(response, a.conversationResponses.at(r - 1));
            NameComment(Comment(response, false, true), QStringLiteral("Next Comment %1").arg(r));
        }
    }

private:
    ConversationTree& m_ops;
    KeyedTree& m_tree;
};

}  // namespace

// Place 3 gives "Third"; 0 or 11 gives an empty string.
QString WizardOrdinal(int place) {
    static const char* const kWords[] = {"First", "Second",  "Third",  "Fourth", "Fifth",
                                         "Sixth", "Seventh", "Eighth", "Ninth",  "Tenth"};
    if (place < 1 || place > 10) return QString();
    return QString::fromLatin1(kWords[place - 1]);
}

// Checks in a fixed order and returns only the first problem found: the Character count, then for
// a quiz the question count, the response count and finally whether the feedback count equals the
// response count. The question count is checked as a number, not as a list size.
QString WizardAnswersProblem(const WizardAnswers& a) {
    QString problem = CountProblem(QStringLiteral("Characters"), int(a.characterNames.size()), kWizardMaxCharacters);
    if (!problem.isEmpty()) return problem;
    switch (a.kind) {
    case WizardKind::QuizInteraction:
        problem = CountProblem(QStringLiteral("Questions"), a.questionCount, kWizardMaxQuestions);
        if (problem.isEmpty())
            problem = CountProblem(QStringLiteral("Learner Responses"), int(a.quizResponses.size()), kWizardMaxResponses);
        if (problem.isEmpty() && a.quizFeedback.size() != a.quizResponses.size())
            problem = QStringLiteral("Each of the %1 Learner Responses needs its feedback, but %2 were given.")
                          .arg(a.quizResponses.size())
                          .arg(a.quizFeedback.size());
        return problem;
    case WizardKind::SimulatedConversation:
        return CountProblem(QStringLiteral("Learner Responses"), int(a.conversationResponses.size()),
                            kWizardMaxResponses);
    }
    // Reached only for a kind value outside the enumeration.
    return QStringLiteral("Unknown kind of conversation.");
}

QString GenerateFromWizard(ConversationTree& ops, const WizardAnswers& a) {
    const QString problem = WizardAnswersProblem(a);
    // Fail raises before ClearConversation, so bad answers leave the document as it was.
    if (!problem.isEmpty()) Fail(ErrorNumber::InvalidArgument, problem);

    ops.ClearConversation();
    ConversationDocument& doc = ops.Document();
    doc.ConversationName = QStringLiteral("<Conversation Title>");
    for (const QString& name : a.characterNames) {
        ops.AddNewAgentToList(name, 0, 0);
        // A default name has raised the counter already; a given name takes its
        // place too, so Characters added later go on from the count.
        if (!name.isEmpty()) ++doc.characterIndex;
    }
    const QString rootKey = ops.BuildConversation();
    // The introduction's text is kept only when "yes" was chosen; otherwise the intro is emptied
    // even if text was typed.
    doc.ConversationIntro = a.introduction ? a.introductionText : QString();

    Generator generate(ops);
    if (a.kind == WizardKind::QuizInteraction)
        generate.Quiz(rootKey, a);
    else
        generate.Conversation(rootKey, a);

    // Selection and drop highlight end on the root whichever structure was built.
    KeyedTree& tree = ops.Tree();
    tree.SetSelectedKey(rootKey);
    tree.SetDropHighlightKey(rootKey);
    return rootKey;
}

}  // namespace talvero
