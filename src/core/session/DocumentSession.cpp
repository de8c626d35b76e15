#include "core/session/DocumentSession.h"

#include "core/editing/Clipboard.h"
#include "core/editing/MemoryTree.h"
#include "core/editing/DropRules.h"
#include "core/file/DocumentLocation.h"
#include "core/file/XmlRecording.h"
#include "core/model/ConversationId.h"
#include "core/model/Keys.h"
#include "core/editing/TreeIcons.h"

#include <QDateTime>

#include <future>
#include <memory>

namespace talvero {

DocumentSession::DocumentSession(KeyedTree& tree, DocumentViews* views)
    : m_tree(tree),
      m_markingTree(tree, *this),
      m_views(*this, views),
      m_ops(m_doc, m_markingTree, &m_views),
      m_history(m_doc, tree),
      m_clock([] { return QDateTime::currentMSecsSinceEpoch(); }),
      m_fragmentCheck(FragmentReadsBack) {}

bool DocumentSession::HasConversation() const { return m_doc.Agents.Count() >= 1 && m_tree.Count() >= 1; }

// ---- Changed since opened or saved -------------------------------------------------

void DocumentSession::MarkChanged() {
    ++m_changes;
    m_history.Changed();
    FollowModified();
}

void DocumentSession::MarkUnchanged() {
    m_history.Settle();
    // Typing after a save is a change of its own.
    m_history.EndCoalescing();
    m_savedAt = m_history.State();
    FollowModified();
}

void DocumentSession::FollowModified() {
    if (m_toldModified != IsModified()) TellModified();
    if (m_views.target) m_views.target->HistoryChanged();
}

// ---- Undo and redo -----------------------------------------------------------------

DocumentSession::EditStep::EditStep(DocumentSession& session, const QString& label, const QString& coalesceKey)
    : m_session(session) {
    if (!m_session.m_history.ExplicitStepOpen()) m_session.SettleCut(true);
    m_session.m_history.Begin(label, coalesceKey, coalesceKey.isEmpty() ? 0 : m_session.m_clock());
}

DocumentSession::EditStep::~EditStep() {
    EditHistory& history = m_session.m_history;
    history.End();
    m_session.FollowModified();
    if (!history.StepOpen() && !history.ShadowPrepared() && m_session.m_preparationLeft) m_session.m_preparationLeft();
}

void DocumentSession::EditObject(QChar letter, int id, const QString& label, const std::function<void()>& write) {
    EditStep step(*this, label);
    if (letter != TypeLetter::Conversation) m_history.Touch(letter, id);
    write();
    MarkChanged();
}

void DocumentSession::TypeInto(QChar letter, int id, const QString& field, const std::function<void()>& write) {
    EditStep step(*this, QStringLiteral("Typing"),
                  QStringLiteral("%1%2 %3").arg(letter).arg(id).arg(field));
    if (letter != TypeLetter::Conversation) m_history.Touch(letter, id);
    write();
    MarkChanged();
}

QString DocumentSession::UndoText() {
    const QString label = m_history.UndoLabel();
    return label.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + label;
}

QString DocumentSession::RedoText() {
    const QString label = m_history.RedoLabel();
    return label.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + label;
}

bool DocumentSession::Undo() {
    // A cut taken back is the step the author asked to undo.
    if (SettleCut(true) == CutCheck::TakenBack) return true;
    return Replay(true);
}

bool DocumentSession::Redo() {
    SettleCut(true);
    return Replay(false);
}

bool DocumentSession::CutTextReadsBack() { return !m_pendingCut || m_pendingCut->made.get().readsBack; }

DocumentSession::CutCheck DocumentSession::SettleCut(bool wait) {
    if (!m_pendingCut) return CutCheck::None;
    if (!wait && m_pendingCut->made.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return CutCheck::Pending;
    const std::unique_ptr<PendingCut> cut = std::move(m_pendingCut);
    const CutText& made = cut->made.get();
    if (made.readsBack) {
        if (m_cutReadBack) m_cutReadBack(made.text);
        return CutCheck::ReadBack;
    }
    // Every other step settles first, so the cut is still the last one; should
    // anything else have changed the document, the cut stays for Undo to take
    // back.
    if (m_history.State() == cut->after && Replay(true)) m_history.ForgetRedo();
    FollowModified();
    if (m_cutTakenBack) m_cutTakenBack();
    return CutCheck::TakenBack;
}

bool DocumentSession::Replay(bool undo) {
    const EditHistory::Replayed replayed = undo ? m_history.Undo() : m_history.Redo();
    if (!replayed.done) return false;
    if (!m_history.ShadowPrepared() && m_preparationLeft) m_preparationLeft();
    ++m_changes;
    if (!replayed.selectedKey.isEmpty() && m_tree.Contains(replayed.selectedKey))
        m_tree.SetSelectedKey(replayed.selectedKey);
    else if (replayed.characters && replayed.selectedKey.isEmpty())
        // A Character step made with no node selected: the Character list, not
        // the tree, holds what it changed.
        m_tree.SetSelectedKey(QString());
    if (DocumentViews* views = m_views.target) {
        struct Restoring {
            bool& on;
            explicit Restoring(bool& flag) : on(flag) { on = true; }
            ~Restoring() { on = false; }
        } restoring(m_restoring);
        if (replayed.characters) {
            views->CharactersCleared();
            for (const Agent& character : m_doc.Agents) views->CharacterAdded(character);
        }
        views->DocumentRestored();
    }
    FollowModified();
    return true;
}

void DocumentSession::TellModified() {
    m_toldModified = IsModified();
    if (m_views.target) m_views.target->ModifiedChanged(IsModified());
}

void DocumentSession::MarkingTree::Add(const QString& parentKey, const QString& key, const QString& text,
                                       const QString& image) {
    m_tree.Add(parentKey, key, text, image);
    m_session.m_history.TreeAdded(key, parentKey, text, image);
    m_session.MarkChanged();
}
void DocumentSession::MarkingTree::Insert(const QString& parentKey, int index, const QString& key,
                                          const QString& text, const QString& image) {
    m_tree.Insert(parentKey, index, key, text, image);
    m_session.m_history.TreeAdded(key, parentKey, text, image, m_tree.ChildIndex(key));
    m_session.MarkChanged();
}
void DocumentSession::MarkingTree::Remove(const QString& key) {
    m_session.m_history.TreeRemoving(key);
    m_tree.Remove(key);
    m_session.MarkChanged();
}
void DocumentSession::MarkingTree::Clear() {
    m_session.m_history.TreeCleared();
    m_tree.Clear();
    m_session.MarkChanged();
}
void DocumentSession::MarkingTree::SetText(const QString& key, const QString& text) {
    m_session.m_history.TreeTextChanging(key, text);
    m_tree.SetText(key, text);
    m_session.MarkChanged();
}
void DocumentSession::MarkingTree::SetImage(const QString& key, const QString& image) {
    m_session.m_history.TreeImageChanging(key, image);
    m_tree.SetImage(key, image);
    m_session.MarkChanged();
}
void DocumentSession::MarkingTree::SetParent(const QString& key, const QString& newParentKey) {
    m_session.m_history.TreeMoving(key);
    m_tree.SetParent(key, newParentKey);
    m_session.m_history.TreeMoved(key);
    m_session.MarkChanged();
}
void DocumentSession::MarkingTree::Move(const QString& key, const QString& newParentKey, int index) {
    m_session.m_history.TreeMoving(key);
    m_tree.Move(key, newParentKey, index);
    m_session.m_history.TreeMoved(key);
    m_session.MarkChanged();
}

void DocumentSession::MarkingViews::ShowBlankEditor() {
    if (target) target->ShowBlankEditor();
}
void DocumentSession::MarkingViews::CharacterAdded(const Agent& agent) {
    m_session.MarkChanged();
    if (target) target->CharacterAdded(agent);
}
void DocumentSession::MarkingViews::CharacterRemoved(int id) {
    m_session.MarkChanged();
    if (target) target->CharacterRemoved(id);
}
void DocumentSession::MarkingViews::CharacterRenamed(const Agent& agent) {
    m_session.m_history.Touch(EditHistory::kCharacterLetter, agent.objectID);
    m_session.MarkChanged();
    if (target) target->CharacterRenamed(agent);
}
void DocumentSession::MarkingViews::CharactersCleared() {
    m_session.MarkChanged();
    if (target) target->CharactersCleared();
}

// ---- The document's life --------------------------------------------------------

void DocumentSession::Clear() {
    SettleCut(true);
    // The panels let go of the objects they show before the objects go.
    m_views.ShowBlankEditor();
    auto objects = std::make_shared<ConversationDocument>();
    const bool any = m_doc.MoveObjectsTo(*objects);
    m_ops.ClearConversation();
    std::shared_ptr<void> history = m_history.ResetHandingOver();
    if (any) m_release.Release(std::make_pair(std::move(objects), std::move(history)));
    MarkUnchanged();
}

QString DocumentSession::New() {
    Clear();
    m_doc.ConversationName = QStringLiteral("<Conversation Title>");
    m_ops.AddNewAgentToList(QString(), 0, 0);
    const QString root = m_ops.BuildConversation();
    // A conversation nobody has touched loses nothing when closed.
    m_history.Reset();
    MarkUnchanged();
    return root;
}

LoadResult DocumentSession::Open(const QString& path) {
    // A document closed just before is freed first: reading while it is freed
    // would only slow both down, and hold both in memory.
    m_release.Wait();
    // Read into a document and tree of its own, so that a file that does not read
    // leaves the open document as it was. The tree read is then copied into the
    // session's tree: far cheaper than reading the file a second time.
    ConversationDocument read;
    read.ConversationBackground = m_doc.ConversationBackground;  // not part of the file
    auto readTree = std::make_unique<MemoryTree>();
    {
        ConversationTree readOps(read, *readTree);
        const LoadResult result = LoadFile(readOps, path);
        if (result != LoadResult::Loaded) return result;
    }
    Clear();
    m_doc.Swap(read);
    {
        KeyedTreeBulkChange bulk(m_tree);
        m_tree.Reserve(readTree->Count());
        readTree->CopyTo(m_tree);
    }
    // The tree read is no longer needed: freed beside, like a closed document.
    m_release.Release(std::move(readTree));
    if (m_views.target)
        for (const Agent& character : m_doc.Agents) m_views.target->CharacterAdded(character);
    // The objects came in whole, unseen by the history: it starts from them, so
    // that the first edit of each one knows what to put back.
    m_history.Reset();
    MarkUnchanged();
    return LoadResult::Loaded;
}

bool DocumentSession::Save() {
    SettleCut(true);
    if (m_doc.FileName.isEmpty()) return false;
    EnsureConversationID();
    SaveFile(m_doc, false);
    MarkUnchanged();
    return true;
}

void DocumentSession::SaveAs(const QString& chosenPath) {
    SettleCut(true);
    const QString path = DocumentSavePath(chosenPath);
    EnsureConversationID();
    // Write first, so a failed save leaves the document's file as it was.
    SaveFileTo(m_doc, false, path);
    const DocumentLocation location = SplitDocumentPath(path);
    m_doc.FilePath = location.folder;
    m_doc.FileName = location.name;
    MarkUnchanged();
}

// ---- Edits ------------------------------------------------------------------------

QString DocumentSession::RemovedObjectKey(const QString& key) const {
    if (GetObjectTypeFromKey(key) != TypeLetter::Conversation) return key;
    const Nodule* root = m_doc.nodules.Find(m_doc.RootNodeID);
    if (m_doc.RootNodeID == 0 || !root || root->parentType != TypeLetter::Conversation) return key;
    return BuildConversationKey(TypeLetter::Nodule, m_doc.RootNodeID);
}

QString DocumentSession::NamedLabel(const QString& verb, const QString& key) const {
    if (!m_tree.Contains(key)) return verb;
    return verb + QStringLiteral(" '") + m_tree.Text(key) + QLatin1Char('\'');
}

QString DocumentSession::NextNewName(QChar letter) const { return m_doc.UpcomingName(letter); }

DocumentSession::RemovalReport DocumentSession::RemoveObject(const QString& key) {
    EditStep step(*this, NamedLabel(QStringLiteral("Delete"), RemovedObjectKey(key)));
    RemovalReport report;
    report.removed = talvero::RemoveObject(m_ops, RemovedObjectKey(key), &report.rescued);
    report.statusText = RescuedText(report.rescued);
    return report;
}

// The clipboard text is read back as a paste would read it, so that nothing is
// lost that could not be pasted again. Making the text and reading it back cost
// several times the walk over the branch, so only the walk, which records what
// the text will say, runs before the removal; the rest runs on another thread
// while the branch is removed and the author goes on. A text that does not read
// back takes the cut back when the cut is settled.
DocumentSession::RemovalReport DocumentSession::Cut(const QString& key) {
    SettleCut(true);
    RemovalReport report;
    std::unique_ptr<XmlRecording> copy = RecordObjectCopy(m_ops, key);
    if (!copy) return report;
    std::future<CutText> made =
        std::async(std::launch::async, [check = m_fragmentCheck, copy = std::move(copy)]() mutable -> CutText {
            CutText result;
            try {
                result.text = ObjectCopyText(*copy);
                // Freed here: whoever settles the cut would otherwise free it.
                copy.reset();
                result.readsBack = check(result.text);
            } catch (...) {
                result.readsBack = false;
            }
            return result;
        });
    // Cutting the conversation root only copies it; a cut inside a larger step
    // could not be taken back alone, so it waits for the reading back first.
    const bool takenBackAlone =
        GetObjectTypeFromKey(key) != TypeLetter::Conversation && !m_history.ExplicitStepOpen();
    std::shared_future<CutText> text = made.share();
    if (!takenBackAlone && !text.get().readsBack) return report;
    const std::uint64_t before = m_history.State();
    {
        EditStep step(*this, NamedLabel(QStringLiteral("Cut"), key));
        report.removed = talvero::RemoveObject(m_ops, key, &report.rescued);
    }
    if (takenBackAlone && m_history.State() != before) {
        m_pendingCut.reset(new PendingCut{std::move(text), m_history.State()});
    } else {
        if (!text.get().readsBack) return RemovalReport{};
        if (m_cutReadBack) m_cutReadBack(text.get().text);
    }
    report.statusText = RescuedText(report.rescued);
    return report;
}

QString DocumentSession::RemovalQuestion(const QString& fixedQuestion, const QString& key) const {
    const QString object = TargetDescription(m_ops, RemovedObjectKey(key));
    return object.isEmpty() ? fixedQuestion : fixedQuestion + QStringLiteral("\n\n") + object;
}

QString DocumentSession::RescuedText(const std::vector<RescuedBranch>& rescued) const {
    QStringList sentences;
    for (const RescuedBranch& r : rescued)
        sentences << TargetDescription(m_ops, r.key) + QStringLiteral(" was kept and moved under ") +
                         TargetDescription(m_ops, r.parentKey) + QStringLiteral(", where a shortcut to it stood.");
    return sentences.join(QLatin1Char(' '));
}

void DocumentSession::SetEndpoint(Nodule& comment, bool endpoint) {
    if (comment.conclusion == endpoint) return;
    EditStep step(*this, NamedLabel(QStringLiteral("Endpoint"), ConversationTree::NoduleKey(comment.objectID)));
    m_history.Touch(TypeLetter::Nodule, comment.objectID);
    comment.conclusion = endpoint;
    m_markingTree.SetImage(BuildConversationKey(TypeLetter::Nodule, comment.objectID),
                    endpoint ? TreeIcon::NoduleConclusion : TreeIcon::Nodule);
    m_ops.UpdateNoduleShortIcons(comment);
}

void DocumentSession::RenameCharacter(Agent& character, const QString& name) {
    TypeInto(EditHistory::kCharacterLetter, character.objectID, QStringLiteral("name"),
             [&] { m_ops.RenameAgent(character, name); });
}

bool DocumentSession::IsCharacterUsed(int characterId) const {
    if (characterId == 0) return false;
    for (const Nodule& comment : m_doc.nodules)
        if (comment.agentID == characterId) return true;
    for (const aside& tip : m_doc.Asides)
        if (tip.agentID == characterId) return true;
    return false;
}

bool DocumentSession::NextCommentIsOwned(const Alternative& response) {
    return response.toNodeType == TypeLetter::Nodule && response.toNodeID != 0;
}

int DocumentSession::OwnShortcutOf(const Alternative& response) const {
    // The response's node holds at most one child, so its own shortcut is that child.
    const QString responseKey = BuildConversationKey(TypeLetter::Alternative, response.objectID);
    if (!m_tree.Contains(responseKey)) return 0;
    for (const QString& child : m_tree.ChildKeys(responseKey))
        if (GetObjectTypeFromKey(child) == TypeLetter::NoduleShort) return GetIDFromKey(child);
    return 0;
}

DocumentSession::NextCommentChange DocumentSession::SetNextComment(Alternative& response, int commentId) {
    NextCommentChange change;
    if (commentId == response.toNodeID) return change;
    EditStep step(*this, NamedLabel(QStringLiteral("Next Comment of"), BuildConversationKey(TypeLetter::Alternative, response.objectID)));
    const QString responseKey = BuildConversationKey(TypeLetter::Alternative, response.objectID);
    if (response.toNodeID != 0) {
        if (response.toNodeType == TypeLetter::NoduleShort) {
            const int own = OwnShortcutOf(response);
            if (own == 0) return change;
            m_ops.RemoveNodeNoduleShort(BuildConversationKey(TypeLetter::NoduleShort, own));
        } else {
            m_ops.RemoveNodeNodule(BuildConversationKey(TypeLetter::Nodule, response.toNodeID));
        }
        change.changed = true;
    }
    // The chosen comment may have gone with the deleted one.
    if (!m_doc.nodules.Contains(commentId)) {
        change.chosenGone = change.changed;
        return change;
    }
    change.shortcutKey = m_ops.AddNodeNoduleShort(responseKey, BuildConversationKey(TypeLetter::Nodule, commentId), 0,
                                                  QString(), false, false);
    change.changed = true;
    return change;
}

bool DocumentSession::RemoveNextComment(Alternative& response) {
    EditStep step(*this, NamedLabel(QStringLiteral("Remove Next Comment of"), BuildConversationKey(TypeLetter::Alternative, response.objectID)));
    if (NextCommentIsOwned(response)) {
        m_ops.RemoveNodeNodule(BuildConversationKey(TypeLetter::Nodule, response.toNodeID));
        return true;
    }
    if (response.toNodeType != TypeLetter::NoduleShort) return false;
    const int own = OwnShortcutOf(response);
    if (own == 0) return false;
    m_ops.RemoveNodeNoduleShort(BuildConversationKey(TypeLetter::NoduleShort, own));
    return true;
}

QString DocumentSession::AddNextComment(Alternative& response) {
    EditStep step(*this, NamedLabel(QStringLiteral("Add Next Comment to"), BuildConversationKey(TypeLetter::Alternative, response.objectID)));
    return m_ops.AddNodeNodule(BuildConversationKey(TypeLetter::Alternative, response.objectID),
                               BuildPaletteKey(TypeLetter::Nodule), 0, QString(), false);
}

}  // namespace talvero
