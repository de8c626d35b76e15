#pragma once

#include <QString>
#include <QStringList>

namespace talvero {

class ConversationTree;

enum class WizardKind {
    SimulatedConversation = 0,
    QuizInteraction = 1,
};

// The largest counts the wizard's lists offer.
constexpr int kWizardMaxCharacters = 4;
constexpr int kWizardMaxQuestions = 10;
constexpr int kWizardMaxResponses = 5;

// "First" to "Tenth": the ordinal word of a place counted from 1 (empty outside 1 to 10).
QString WizardOrdinal(int place);

// What the author answered on the wizard's pages. The counts are the sizes of
// the lists, except the quiz's question count, of which only the first question
// has texts.
struct WizardAnswers {
    WizardKind kind = WizardKind::SimulatedConversation;
    // One per Character, in order (1 to 4). An empty name gets the default name.
    QStringList characterNames;
    // "yes" chosen for the introduction, and its text.
    bool introduction = false;
    QString introductionText;

    // Quiz Interaction.
    int questionCount = 1;      // 1 to 10
    QString questionText;       // the first question
    QStringList quizResponses;  // the first question's responses (1 to 5)
    QStringList quizFeedback;   // the feedback to each of them, as many

    // Simulated Conversation.
    QString openingComment;
    QStringList conversationResponses;  // 1 to 5
};

// Why the answers cannot be generated (a count outside its list, or feedback
// that does not match the responses); empty when they can.
QString WizardAnswersProblem(const WizardAnswers& answers);

// Builds the conversation or quiz that the answers describe, through the tree
// operations. It first empties the document, the tree and the Character list
// itself (the window asks the save question before, through its ClearFile), so
// the result depends on the answers alone. Then: the conversation's title
// placeholder, the Characters in order, the root node, the introduction and the
// structure of the kind. The Conversation node ends selected and drop-highlighted;
// showing its editor and the window's frames is the caller's.
//
// Answers with a problem (WizardAnswersProblem) raise TalveroError
// (ErrorNumber::InvalidArgument) before anything is changed.
// Returns the Conversation node's key.
QString GenerateFromWizard(ConversationTree& ops, const WizardAnswers& answers);

}  // namespace talvero
