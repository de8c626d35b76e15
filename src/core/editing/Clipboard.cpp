#include "core/editing/Clipboard.h"

#include "core/editing/ConversationTree.h"
#include "core/editing/MemoryTree.h"
#include "core/editing/NameFromText.h"
#include "core/editing/TreeIcons.h"
#include "core/model/ConversationId.h"
#include "core/file/DocumentFile.h"
#include "core/file/XmlRecording.h"
#include "core/file/XmlTextWriter.h"
#include "core/model/Keys.h"
#include "core/model/TextEncoding.h"
#include "core/session/BackgroundRelease.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace talvero {

namespace {

const QLatin1String kNodule("nodule");
const QLatin1String kNoduleShort("noduleShort");
const QLatin1String kAlternative("alternative");
const QLatin1String kAlternativeShort("alternativeShort");
const QLatin1String kAside("aside");
const QLatin1String kAsideShort("asideShort");

// The kind of object a shortcut of the given letter refers to.
QChar TargetLetterOf(QChar shortcutLetter) {
    if (shortcutLetter == TypeLetter::NoduleShort) return TypeLetter::Nodule;
    if (shortcutLetter == TypeLetter::AlternativeShort) return TypeLetter::Alternative;
    return TypeLetter::Aside;
}

QString TypeNameOfLetter(QChar letter) { return ClipboardTypeName(ClipboardElementOf(letter)); }

// The attribute of a fragment's root that names the document it was copied from.
const QLatin1String kDocumentTokenAttribute("documentToken");

// A name in a status text: its first 40 characters and "..." when it is longer.
QString ShortName(const QString& name) {
    if (name.size() <= 40) return name;
    return LeftWhole(name, 40) + QStringLiteral("...");
}

// ---- Decoding ----------------------------------------------------------------

// Everything a paste needs to know about a fragment before it changes anything.
// Both lists are sorted, without repeats.
struct FragmentIndex {
    using Entry = std::pair<QChar, int>;
    std::vector<Entry> objects;          // comments, responses, tips: (type letter, identifier)
    std::vector<Entry> shortcutTargets;  // (target type letter, identifier)

    bool HoldsObject(const Entry& object) const {
        return std::binary_search(objects.begin(), objects.end(), object);
    }
    void Sort() {
        for (std::vector<Entry>* list : {&objects, &shortcutTargets}) {
            std::sort(list->begin(), list->end());
            list->erase(std::unique(list->begin(), list->end()), list->end());
        }
    }
};

struct Unreadable {};

class ElementCheck {
public:
    // Holds its own copy, so it may be given a temporary.
    explicit ElementCheck(QXmlStreamAttributes attrs) : m_attrs(std::move(attrs)) {}

    void Require(const char* name) const {
        if (!m_attrs.hasAttribute(QLatin1String(name))) throw Unreadable{};
    }
    QString Text(const char* name) const {
        const QLatin1String key(name);
        if (!m_attrs.hasAttribute(key)) throw Unreadable{};
        return m_attrs.value(key).toString();
    }
    int Number(const char* name) const {
        const QLatin1String key(name);
        if (!m_attrs.hasAttribute(key)) throw Unreadable{};
        bool ok = false;
        const int value = m_attrs.value(key).trimmed().toInt(&ok, 10);
        if (!ok) throw Unreadable{};
        return value;
    }

private:
    QXmlStreamAttributes m_attrs;
};

// Checks the attributes of one element of an object fragment and notes what the
// paste needs from it.
void IndexElement(QStringView element, const QXmlStreamAttributes& attrs, FragmentIndex& index) {
    const ElementCheck check(attrs);
    const QChar letter = ObjectLetterOfElement(element);
    if (letter == TypeLetter::Nodule || letter == TypeLetter::Aside || letter == TypeLetter::Alternative) {
        const int id = check.Number("objectID");
        if (letter != TypeLetter::Alternative) check.Number("agentID");
        check.Require("txtName");
        check.Require("txtText");
        index.objects.emplace_back(letter, id);
    } else if (letter != TypeLetter::None) {
        check.Number("objectID");
        const char* target = letter == TypeLetter::NoduleShort        ? "noduleID"
                             : letter == TypeLetter::AlternativeShort ? "alternativeID"
                                                                      : "asideID";
        const int targetId = check.Number(target);
        index.shortcutTargets.emplace_back(TargetLetterOf(letter), targetId);
    }
}

// An object fragment decoded once: what it says about itself, what a paste needs
// to know before it changes anything, and its elements for the reader.
struct DecodedFragment {
    ClipboardContent content;
    FragmentIndex index;
    FragmentElements elements;
};

void IndexObjectFragment(DecodedFragment& fragment) {
    ClipboardContent& content = fragment.content;
    const FragmentElements& elements = fragment.elements;
    if (elements.front().name != QLatin1String("conversation")) throw Unreadable{};
    const QXmlStreamAttributes& rootAttrs = elements.front().attributes;
    content.conversationID = ElementCheck(rootAttrs).Text("conversationID");
    content.documentToken = rootAttrs.value(kDocumentTokenAttribute).toString();
    bool haveObject = false;
    for (size_t i = 1; i < elements.size(); ++i) {
        const FragmentElement& e = elements[i];
        if (e.depth < 2) throw Unreadable{};  // a second root element
        if (e.depth == 2) {
            if (haveObject || ObjectLetterOfElement(e.name) == TypeLetter::None) throw Unreadable{};
            haveObject = true;
            content.element = e.name;
            const ElementCheck check(e.attributes);
            content.objectID = check.Number("objectID");
            if (e.attributes.hasAttribute(QLatin1String("txtName")))
                content.name = UnescapeText(e.attributes.value(QLatin1String("txtName")).toString());
        }
        IndexElement(e.name, e.attributes, fragment.index);
    }
    if (!haveObject) throw Unreadable{};
    fragment.index.Sort();
}

void ParseCharacter(const QString& xmlText, ClipboardContent& content) {
    const FragmentElements elements = ReadFragmentElements(xmlText);
    if (elements.size() != 1 || elements.front().name != QLatin1String("agent")) throw Unreadable{};
    const ElementCheck check(elements.front().attributes);
    content.element = QStringLiteral("agent");
    content.objectID = check.Number("objectID");
    content.name = UnescapeText(check.Text("txtName"));
    content.characterID = check.Number("characterID");
}

// Decodes clipboard text; the XML text is kept in the content only when asked for.
std::shared_ptr<DecodedFragment> DecodeNow(const QString& text, bool keepXml) {
    auto decoded = std::make_shared<DecodedFragment>();
    ClipboardContent& content = decoded->content;
    if (text.startsWith(kObjectClipboardMarker)) content.kind = ClipboardContentKind::Object;
    else if (text.startsWith(kCharacterClipboardMarker)) content.kind = ClipboardContentKind::Character;
    else return decoded;
    try {
        // The scrambled body consists of alphabet characters only, which EscapeText
        // leaves alone; unescaping it would break bodies that happen to spell a
        // line break token.
        content.xml = DecryptBase64Text(QStringView(text).mid(kObjectClipboardMarker.size()));
        if (content.kind == ClipboardContentKind::Object) {
            decoded->elements = ReadFragmentElements(content.xml);
            IndexObjectFragment(*decoded);
            PrepareFragmentElements(decoded->elements);
        } else {
            ParseCharacter(content.xml, content);
        }
        if (!keepXml) content.xml.clear();
    } catch (...) {
        // Whatever went wrong, the text is not ours to paste.
        const ClipboardContentKind kind = content.kind;
        *decoded = DecodedFragment{};
        decoded->content.kind = kind;
        decoded->content.unreadable = true;
    }
    return decoded;
}

// Frees large fragments and the scratch documents they were read back into on
// a thread of its own, so that a Cut does not wait for it. Decoding may run on
// several threads at once.
struct Releases {
    std::mutex mutex;
    BackgroundRelease thread;
};

Releases& TheReleases() {
    static Releases releases;
    return releases;
}

template <class T>
void ReleaseLater(T&& contents) {
    Releases& releases = TheReleases();
    const std::lock_guard<std::mutex> lock(releases.mutex);
    releases.thread.Release(std::forward<T>(contents));
}

// The last text decoded for a paste, and what it gave: a Cut reads its own text
// back off the main thread, and the paste that usually follows is spared a
// second reading; its objects' values are read ahead with it.
std::shared_ptr<const DecodedFragment> Decode(const QString& text) {
    static std::mutex mutex;
    static QString lastText;
    static std::shared_ptr<const DecodedFragment> last;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (last && lastText.size() == text.size() && (lastText.constData() == text.constData() || lastText == text)) {
            // The same text made anew (a branch cut again): its holders compare it at once next time.
            lastText = text;
            return last;
        }
    }
    std::shared_ptr<const DecodedFragment> decoded = DecodeNow(text, false);
    std::shared_ptr<const DecodedFragment> previous;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        lastText = text;  // the clipboard's own text, which its holders free
        previous = std::exchange(last, decoded);
    }
    if (previous) ReleaseLater(std::move(previous));
    return decoded;
}

// ---- Pasting -----------------------------------------------------------------


// What a paste may change outside the objects it adds: the root comment's
// identifier, the default-name counters, and the endpoint flags and icons of the
// comment it attaches below and of the comments its comment shortcuts may refer
// to, with their shortcuts' nodes (the attach rule, the shortcut fix-up). Taken
// before a paste, so that a failed paste can put them back once its objects are
// removed; it costs what the fragment names, not the size of the document.
class PasteSnapshot {
public:
    PasteSnapshot(const ConversationTree& ops, const QString& targetKey, const FragmentIndex& index) {
        const ConversationDocument& doc = ops.Document();
        m_rootNodeID = doc.RootNodeID;
        m_counters = {doc.characterIndex, doc.noduleIndex, doc.alternativeIndex, doc.asideIndex, doc.objectiveIndex};
        if (GetObjectTypeFromKey(targetKey) == TypeLetter::Nodule) Keep(ops, GetIDFromKey(targetKey));
        for (const auto& [letter, id] : index.shortcutTargets)
            if (letter == TypeLetter::Nodule) Keep(ops, id);
    }

    void Restore(ConversationTree& ops) const {
        ConversationDocument& doc = ops.Document();
        KeyedTree& tree = ops.Tree();
        doc.RootNodeID = m_rootNodeID;
        std::tie(doc.characterIndex, doc.noduleIndex, doc.alternativeIndex, doc.asideIndex, doc.objectiveIndex) =
            m_counters;
        for (const Comment& c : m_comments) {
            Nodule* n = doc.nodules.Find(c.id);
            if (!n) continue;
            n->conclusion = c.conclusion;
            tree.SetImage(ConversationTree::NoduleKey(c.id), c.icon);
        }
        for (const Node& s : m_shortcuts) {
            if (!tree.Contains(s.key)) continue;
            tree.SetText(s.key, s.text);
            tree.SetImage(s.key, s.icon);
        }
    }

private:
    void Keep(const ConversationTree& ops, int commentId) {
        const ConversationDocument& doc = ops.Document();
        const KeyedTree& tree = ops.Tree();
        const Nodule* c = doc.nodules.Find(commentId);
        if (!c || !m_kept.insert(commentId).second) return;
        m_comments.push_back({commentId, c->conclusion, tree.Image(ConversationTree::NoduleKey(commentId))});
        for (int id : doc.noduleShorts.IdsTargeting(commentId)) {
            const QString key = BuildConversationKey(TypeLetter::NoduleShort, id);
            m_shortcuts.push_back({key, tree.Text(key), tree.Image(key)});
        }
    }

    struct Comment {
        int id;
        bool conclusion;
        QString icon;
    };
    struct Node {
        QString key, text, icon;
    };
    int m_rootNodeID = 0;
    std::tuple<int, int, int, int, int> m_counters;
    std::set<int> m_kept;
    std::vector<Comment> m_comments;
    std::vector<Node> m_shortcuts;
};

struct LeftOut {
    QString text;
    MessageIcon icon;
};

// Decides for each shortcut of the fragment. A fragment copied from the open
// document keeps its shortcuts on the objects their identifiers name. Otherwise
// (another run, or another document of this run) those identifiers say nothing
// about the open document: a shortcut follows its target's pasted copy. A
// shortcut whose target is neither held (same document) nor pasted along is
// left out with a message.
class ShortcutRules : public FragmentShortcutPolicy {
public:
    ShortcutRules(const ConversationDocument& doc, const FragmentIndex& index, bool sameDocument)
        : m_index(index), m_sameDocument(sameDocument) {
        if (!sameDocument) return;
        // In the index's order: sorted.
        for (const auto& [letter, id] : index.shortcutTargets) {
            const bool held = letter == TypeLetter::Nodule        ? doc.nodules.Contains(id)
                              : letter == TypeLetter::Alternative ? doc.alternatives.Contains(id)
                                                                  : doc.Asides.Contains(id);
            if (held) m_heldBefore.emplace_back(letter, id);
        }
    }

    FragmentShortcutChoice Choose(const FragmentShortcut& s) override {
        const std::pair<QChar, int> target{TargetLetterOf(s.letter), s.targetId};
        if (m_sameDocument && std::binary_search(m_heldBefore.begin(), m_heldBefore.end(), target))
            return FragmentShortcutChoice::Original;
        if (m_index.HoldsObject(target)) return FragmentShortcutChoice::Copy;
        leftOut.push_back({QStringLiteral("You can Not paste ") + QStringLiteral("a ") + TypeNameOfLetter(s.letter) +
                               QStringLiteral(" from another Project unless the associated objects are also being pasted."),
                           s.letter == TypeLetter::AlternativeShort ? MessageIcon::Information : MessageIcon::Error});
        return FragmentShortcutChoice::LeaveOut;
    }

    std::vector<LeftOut> leftOut;

private:
    const FragmentIndex& m_index;
    bool m_sameDocument;
    std::vector<std::pair<QChar, int>> m_heldBefore;
};

struct Placement {
    PasteOutcome outcome = PasteOutcome::NotApplicable;
    QString statusText;
};

Placement Place(const ConversationTree& ops, const ClipboardContent& content, const QString& targetKey) {
    const ConversationDocument& doc = ops.Document();
    const KeyedTree& tree = ops.Tree();
    const QString& element = content.element;
    const QString typeName = ClipboardTypeName(element);
    const bool comment = element == kNodule || element == kNoduleShort;
    const bool response = element == kAlternative || element == kAlternativeShort;
    const QChar letter = GetObjectTypeFromKey(targetKey);
    const QString pasted = QStringLiteral("You have pasted under ");
    const QString cannot = QStringLiteral("You can Not paste ");
    const QString occupied = QStringLiteral(" because there is already a ") + TypeNameOfLetter(TypeLetter::Nodule) +
                             QStringLiteral(" there");
    auto accepted = [](QString text) { return Placement{PasteOutcome::Pasted, std::move(text)}; };
    auto refused = [](QString text) { return Placement{PasteOutcome::Refused, std::move(text)}; };

    if (letter == TypeLetter::Conversation) {
        const QString where = kConversationNodeText;
        if (element == kNodule && tree.ChildCount(targetKey) == 0)
            return accepted(pasted + where + QLatin1Char(' ') + doc.ConversationName);
        if (element == kNodule) return refused(cannot + content.name + QStringLiteral(" under the ") + where + occupied);
        return refused(cannot + QStringLiteral("a ") + typeName + QStringLiteral(" under the ") + where);
    }
    if (letter == TypeLetter::Nodule) {
        const Nodule* c = doc.nodules.Find(GetIDFromKey(targetKey));
        if (!c) return {};
        bool ok = false;
        if (comment) ok = c->childType != TypeLetter::Alternative && c->toNodeID == 0;
        else if (response) ok = c->childType != TypeLetter::Nodule;
        else ok = c->asideID == 0;
        const QString where = TypeNameOfLetter(TypeLetter::Nodule);
        if (ok) return accepted(pasted + where + QLatin1Char(' ') + ShortName(tree.Text(targetKey)));
        return refused(cannot + typeName + QStringLiteral(" under the ") + where);
    }
    if (letter == TypeLetter::Alternative) {
        const QString where = TypeNameOfLetter(TypeLetter::Alternative);
        if (comment && tree.ChildCount(targetKey) == 0)
            return accepted(pasted + where + QLatin1Char(' ') + ShortName(tree.Text(targetKey)));
        if (comment) return refused(cannot + content.name + QStringLiteral(" under the ") + where + occupied);
        return refused(cannot + QStringLiteral("a ") + typeName + QStringLiteral(" under a ") + where);
    }
    if (letter == TypeLetter::NoduleShort || letter == TypeLetter::AlternativeShort || letter == TypeLetter::Aside)
        return refused(cannot + QStringLiteral("a ") + typeName + QStringLiteral(" under a ") + TypeNameOfLetter(letter));
    if (letter == TypeLetter::AsideShort) return refused(QString());
    return {};
}

// Whether the fragment was copied from the open document in this run, so that
// its identifiers name the document's own objects.
bool IsFromOpenDocument(const ConversationDocument& doc, const ClipboardContent& content) {
    return content.conversationID == ConversationID() && content.documentToken == doc.DocumentToken;
}

PasteResult CannotPaste() {
    PasteResult result;
    result.outcome = PasteOutcome::Unreadable;
    result.setsStatus = true;
    result.statusText = kCannotPasteText;
    return result;
}

}  // namespace

// The fragment is pasted into a scratch document below a node that takes its
// kind, as a fragment of another document (shortcuts whose targets stay behind
// are left out).
bool FragmentReadsBack(const QString& text) {
    const std::shared_ptr<const DecodedFragment> decoded = Decode(text);
    const ClipboardContent& content = decoded->content;
    if (content.unreadable || content.kind != ClipboardContentKind::Object) return false;
    struct Scratch {
        ConversationDocument doc;
        MemoryTree tree;
    };
    auto held = std::make_unique<Scratch>();
    const int elements = int(decoded->elements.size());
    held->doc.Reserve(elements);
    held->tree.Reserve(elements + 2);
    FragmentRead read;
    bool readsBack = true;
    {
        ConversationTree scratch(held->doc, held->tree);
        QString parentKey = scratch.BuildConversation();
        if (content.element != kNodule)
            parentKey = scratch.AddNodeNodule(parentKey, BuildPaletteKey(TypeLetter::Nodule), 0, QString(), false);
        ShortcutRules rules(held->doc, decoded->index, false);
        try {
            ReadFragment(scratch, decoded->elements, parentKey, rules, read);
            scratch.RefreshShortcutNodes(read.shortcutKeys);
        } catch (const std::exception&) {
            readsBack = false;
        }
    }
    ReleaseLater(std::make_pair(std::move(held), std::move(read)));
    return readsBack;
}

QString ClipboardTypeName(const QString& element) {
    const QChar letter = ObjectLetterOfElement(element);
    if (letter == TypeLetter::Nodule) return QStringLiteral("Character Comment");
    if (letter == TypeLetter::NoduleShort) return QStringLiteral("Character Comment Shortcut");
    if (letter == TypeLetter::Alternative) return QStringLiteral("Learner Response");
    if (letter == TypeLetter::AlternativeShort) return QStringLiteral("Learner Response Shortcut");
    if (letter == TypeLetter::Aside) return QStringLiteral("Coaching Tip");
    if (letter == TypeLetter::AsideShort) return QStringLiteral("Coaching Tip Shortcut");
    return QString();
}

QString ClipboardElementOf(QChar typeLetter) {
    if (typeLetter == TypeLetter::Conversation || typeLetter == TypeLetter::Nodule) return kNodule;
    if (typeLetter == TypeLetter::NoduleShort) return kNoduleShort;
    if (typeLetter == TypeLetter::Alternative) return kAlternative;
    if (typeLetter == TypeLetter::AlternativeShort) return kAlternativeShort;
    if (typeLetter == TypeLetter::Aside) return kAside;
    if (typeLetter == TypeLetter::AsideShort) return kAsideShort;
    return QString();
}

namespace {
// Writes the fragment of the object of a tree node with everything below it,
// into XML text or a recording of it; false when the key names no object.
template <class Out>
bool WriteObjectFragment(const ConversationTree& ops, const QString& selectedKey, Out& out) {
    const ConversationDocument& doc = ops.Document();
    const KeyedTree& tree = ops.Tree();
    if (selectedKey.isEmpty() || !tree.Contains(selectedKey)) return false;
    const QChar letter = GetObjectTypeFromKey(selectedKey);
    const int id = letter == TypeLetter::Conversation ? doc.RootNodeID : GetIDFromKey(selectedKey);

    BasicDocumentWriter<Out> writer(doc, out, false);
    out.StartElement(QLatin1String("conversation"));
    out.Attribute(QLatin1String("conversationID"), XmlSafeText(ConversationID()));
    out.Attribute(kDocumentTokenAttribute, doc.DocumentToken);
    if (letter == TypeLetter::Conversation || letter == TypeLetter::Nodule) {
        const Nodule* c = doc.nodules.Find(id);
        if (!c || (letter == TypeLetter::Conversation && c->parentType != TypeLetter::Conversation)) return false;
        writer.WriteNodule(*c);
    } else if (letter == TypeLetter::NoduleShort) {
        const NoduleShort* s = doc.noduleShorts.Find(id);
        if (!s) return false;
        writer.WriteNoduleShort(*s);
    } else if (letter == TypeLetter::Alternative) {
        const Alternative* r = doc.alternatives.Find(id);
        if (!r) return false;
        writer.WriteAlternative(*r);
    } else if (letter == TypeLetter::AlternativeShort) {
        const AlternativeShort* s = doc.alternativeShorts.Find(id);
        if (!s) return false;
        writer.WriteAlternativeShort(*s);
    } else if (letter == TypeLetter::Aside) {
        const aside* t = doc.Asides.Find(id);
        if (!t) return false;
        writer.WriteAside(*t);
    } else if (letter == TypeLetter::AsideShort) {
        const asideShort* s = doc.AsideShorts.Find(id);
        if (!s) return false;
        writer.WriteAsideShort(*s);
    } else {
        return false;
    }
    out.EndElement();
    return true;
}
}  // namespace

QString CopyObjectText(const ConversationTree& ops, const QString& selectedKey) {
    QString xml;
    XmlTextWriter out(xml);
    if (!WriteObjectFragment(ops, selectedKey, out)) return QString();
    return PrefixedEncryptBase64(kObjectClipboardMarker, xml);
}

std::unique_ptr<XmlRecording> RecordObjectCopy(const ConversationTree& ops, const QString& selectedKey) {
    auto recording = std::make_unique<XmlRecording>();
    if (!WriteObjectFragment(ops, selectedKey, *recording)) return nullptr;
    return recording;
}

QString ObjectCopyText(const XmlRecording& copy) {
    QString xml;
    XmlTextWriter out(xml);
    copy.ReplayInto(out);
    return PrefixedEncryptBase64(kObjectClipboardMarker, xml);
}

QString CopyCharacterText(const Agent& character) {
    QString xml;
    XmlTextWriter out(xml);
    out.StartElement(QLatin1String("agent"));
    out.Attribute(QLatin1String("objectID"), character.objectID);
    out.EscapedTextAttribute(QLatin1String("txtName"), character.txtName);
    out.Attribute(QLatin1String("characterID"), character.characterID);
    out.EndElement();
    return PrefixedEncryptBase64(kCharacterClipboardMarker, xml);
}

bool RemoveObject(ConversationTree& ops, const QString& key, std::vector<RescuedBranch>* rescued) {
    if (key.isEmpty() || !ops.Tree().Contains(key)) return false;
    const QChar letter = GetObjectTypeFromKey(key);
    std::vector<RescuedBranch> kept;
    if (letter == TypeLetter::Nodule) kept = ops.RemoveNodeNodule(key);
    else if (letter == TypeLetter::NoduleShort) kept = ops.RemoveNodeNoduleShort(key);
    else if (letter == TypeLetter::Alternative) kept = ops.RemoveNodeAlternative(key);
    else if (letter == TypeLetter::AlternativeShort) kept = ops.RemoveNodeAlternativeShort(key);
    else if (letter == TypeLetter::Aside) kept = ops.RemoveNodeAside(key);
    else if (letter == TypeLetter::AsideShort) kept = ops.RemoveNodeAsideShort(key);
    else return false;
    if (rescued) rescued->insert(rescued->end(), kept.begin(), kept.end());
    return true;
}

QString CutObject(ConversationTree& ops, const QString& key, std::vector<RescuedBranch>* rescued) {
    const QString text = CopyObjectText(ops, key);
    if (text.isEmpty() || !FragmentReadsBack(text)) return QString();
    RemoveObject(ops, key, rescued);
    return text;
}

QString CutCharacter(ConversationTree& ops, int characterId) {
    const QString text = CopyCharacterText(ops.Document().Agents.Item(characterId));
    if (DecodeNow(text, false)->content.unreadable) return QString();
    ops.RemoveAgent(characterId);
    return text;
}

ClipboardContent DecodeClipboardText(const QString& text) { return DecodeNow(text, true)->content; }

QString NameFromClipboard(const QString& text) {
    const std::shared_ptr<const DecodedFragment> decoded = Decode(text);
    const ClipboardContent& content = decoded->content;
    if (content.kind == ClipboardContentKind::Text || content.unreadable) return QString();
    return content.name.isNull() ? QStringLiteral("") : content.name;
}

PasteResult PasteObject(ConversationTree& ops, const QString& clipboardText, const QString& targetKey,
                        PasteQuestions& ui) {
    if (!clipboardText.startsWith(kObjectClipboardMarker) || targetKey.isEmpty() || !ops.Tree().Contains(targetKey))
        return {};
    const std::shared_ptr<const DecodedFragment> decoded = Decode(clipboardText);
    const ClipboardContent& content = decoded->content;
    const FragmentIndex& index = decoded->index;
    if (content.unreadable) return CannotPaste();

    const Placement placement = Place(ops, content, targetKey);
    PasteResult result;
    result.outcome = placement.outcome;
    result.statusText = placement.statusText;
    result.setsStatus = placement.outcome != PasteOutcome::NotApplicable;
    if (placement.outcome != PasteOutcome::Pasted) return result;

    const PasteSnapshot before(ops, targetKey, index);
    ShortcutRules rules(ops.Document(), index, IsFromOpenDocument(ops.Document(), content));
    FragmentRead read;
    {
        KeyedTreeBulkChange bulk(ops.Tree());
        try {
            ReadFragment(ops, decoded->elements, targetKey, rules, read);
            ops.RefreshShortcutNodes(read.shortcutKeys);
        } catch (const std::exception&) {
            // Nothing half-pasted stays behind.
            if (!read.topKey.isEmpty()) RemoveObject(ops, read.topKey);
            before.Restore(ops);
            return CannotPaste();
        }
    }
    for (const LeftOut& message : rules.leftOut) ui.ShowMessage(message.text, message.icon);
    result.pastedKey = read.topKey;
    return result;
}

PasteResult PasteCharacter(ConversationTree& ops, const QString& clipboardText) {
    if (!clipboardText.startsWith(kCharacterClipboardMarker)) return {};
    const ClipboardContent content = DecodeNow(clipboardText, false)->content;
    if (content.unreadable) return CannotPaste();
    PasteResult result;
    result.outcome = PasteOutcome::Pasted;
    result.characterId = ops.AddNewAgentToList(content.name, content.objectID, content.characterID).objectID;
    return result;
}

}  // namespace talvero
