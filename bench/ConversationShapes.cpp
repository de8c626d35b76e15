/*
 * Builds small conversation shapes through ConversationTree with fixed names, and two pieces of
 * file or clipboard text. The helpers at the top wrap the tree operations with identifier 0 and
 * default flags. Start clears the document and gives the root comment a first response, on which
 * BuildLoop and BuildWideRescue grow their chains. The last two builders work on a local document
 * of their own, so the one in ops is left alone.
 */
#include "ConversationShapes.h"

#include "core/editing/Clipboard.h"
#include "core/editing/ConversationTree.h"
#include "core/editing/MemoryTree.h"
#include "core/file/DocumentFile.h"
#include "core/model/ConversationId.h"
#include "core/model/Keys.h"
#include "core/model/TextEncoding.h"

#include <QRegularExpression>

#include <climits>
#include <vector>

namespace talvero {

namespace {

// Palette keys for a new comment and a new response, built once when the program starts.
const QString kComment = BuildPaletteKey(TypeLetter::Nodule);
const QString kResponse = BuildPaletteKey(TypeLetter::Alternative);

QString AddComment(ConversationTree& ops, const QString& parent, const QString& name) {
    return ops.AddNodeNodule(parent, kComment, 0, name, false);
}

QString AddResponse(ConversationTree& ops, const QString& comment, const QString& name) {
    return ops.AddNodeAlternative(comment, kResponse, 0, name);
}

QString AddShortcut(ConversationTree& ops, const QString& parent, const QString& target) {
    return ops.AddNodeNoduleShort(parent, target, 0, QString(), false, false);
}

// The root comment with a first response; returns that response's key.
QString Start(ConversationTree& ops) {
    ops.ClearConversation();
    const QString root = AddComment(ops, ops.BuildConversation(), QStringLiteral("Welcome"));
    return AddResponse(ops, root, QStringLiteral("Begin"));
}

// Each level adds one comment, two responses and one shortcut; returns the first level's comment,
// or an empty key for zero levels.
QString BuildLoop(ConversationTree& ops, int levels, bool backToFirst) {
    QString place = Start(ops);
    QString first;
    for (int i = 1; i <= levels; ++i) {
        const QString c = AddComment(ops, place, QStringLiteral("Level %1").arg(i));
        if (first.isEmpty()) first = c;
        place = AddResponse(ops, c, QStringLiteral("Go on"));
        // The shortcut points to the level's own comment or to the first one; at level 1 both are
        // the same.
        AddShortcut(ops, AddResponse(ops, c, QStringLiteral("Try again")), backToFirst ? first : c);
    }
    return first;
}

}  // namespace

QString BuildTryAgainLoop(ConversationTree& ops, int levels) { return BuildLoop(ops, levels, false); }

QString BuildBackToFirst(ConversationTree& ops, int levels) { return BuildLoop(ops, levels, true); }

QString BuildWideRescue(ConversationTree& ops, int branches) {
    const QString begin = Start(ops);
    const QString top = AddComment(ops, begin, QStringLiteral("Many ways"));
    std::vector<QString> targets;
    targets.reserve(branches);
    for (int j = 1; j <= branches; ++j)
        targets.push_back(AddComment(ops, AddResponse(ops, top, QStringLiteral("Way %1").arg(j)),
                                     QStringLiteral("Way %1 goes on").arg(j)));
    // A second branch from the root comment, beside "Begin"; level j of its chain jumps to the
    // comment of branch j, so each target is referred to once.
    const QString root = ConversationTree::NoduleKey(ops.Document().RootNodeID);
    QString place = AddResponse(ops, root, QStringLiteral("Elsewhere"));
    for (int j = 1; j <= branches; ++j) {
        const QString c = AddComment(ops, place, QStringLiteral("Detour %1").arg(j));
        place = AddResponse(ops, c, QStringLiteral("Go on"));
        AddShortcut(ops, AddResponse(ops, c, QStringLiteral("Jump")), targets[j - 1]);
    }
    return top;
}

void BuildDeepChain(ConversationTree& ops, int depth) {
    ops.ClearConversation();
    QString place = ops.BuildConversation();
    // place starts at the conversation itself; each comment goes directly under the one before,
    // with no responses between.
    for (int i = 1; i <= depth; ++i) place = AddComment(ops, place, QStringLiteral("Step %1").arg(i));
}

QByteArray IdentifierCollisionDocument(int objects) {
    // Written from a document whose Characters hold identifiers above those of
    // the comments, then renumbered so that each Character takes the identifier
    // of one comment: reading gives every comment a new identifier.
    ConversationDocument doc;
    MemoryTree tree;
    ConversationTree ops(doc, tree);
    const int comments = objects / 2;
    QString place = ops.BuildConversation();
    // Comments take identifiers 1 to comments; Characters take INT_MAX and comments+1 onward.
    for (int i = 1; i <= comments; ++i) place = ops.AddNodeNodule(place, kComment, i, QString(), false);
    ops.AddNewAgentToList(QStringLiteral("Holder of the largest identifier"), INT_MAX, 1);
    for (int i = 1; i < objects - comments; ++i) ops.AddNewAgentToList(QString(), comments + i, 1);
    QString xml = DocumentXml(doc, false, ConversationID());
    const qsizetype agentsEnd = xml.indexOf(QLatin1String("</agents>"));
    static const QRegularExpression id(QStringLiteral("objectID=\"(\\d+)\""));
    QString renumbered;
    qsizetype at = 0;
    for (auto it = id.globalMatch(QStringView(xml).left(agentsEnd)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int stored = m.captured(1).toInt();
        renumbered += QStringView(xml).mid(at, m.capturedStart() - at);
        // Every identifier before the closing agents tag drops by comments, except INT_MAX. With
        // objects 10: comments 1 to 5, Characters 6 to 9 become 1 to 4.
        renumbered += QStringLiteral("objectID=\"%1\"").arg(stored == INT_MAX ? stored : stored - comments);
        at = m.capturedEnd();
    }
    renumbered += QStringView(xml).mid(at);
    return WrapDocumentBody(renumbered);
}

QString ForeignResponseShortcutFragment(int shortcuts) {
    ConversationDocument doc;
    MemoryTree tree;
    ConversationTree ops(doc, tree);
    const QString comment = AddComment(ops, ops.BuildConversation(), QStringLiteral("Pick one"));
    std::vector<QString> responses;
    for (int j = 1; j <= shortcuts; ++j) responses.push_back(AddResponse(ops, comment, QStringLiteral("Answer %1").arg(j)));
    // Each response is offered again by a response shortcut under the same comment.
    for (const QString& r : responses) ops.AddNodeAlternativeShort(comment, r, 0, QString());
    const QString thisRun = ConversationID();
    // The identifier is changed only around the copy and set back, so the copied text carries a
    // different identifier while the rest of the process keeps its own.
    SetConversationID(QStringLiteral("0ther1"));
    const QString text = CopyObjectText(ops, comment);
    SetConversationID(thisRun);
    return text;
}

}  // namespace talvero
