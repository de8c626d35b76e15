#include "core/file/DocumentFile.h"
#include "core/file/DocumentLocation.h"

#include "core/diag/TalveroError.h"
#include "core/editing/ConversationTree.h"
#include "core/editing/TreeIcons.h"
#include "core/model/Keys.h"
#include "core/file/DocumentBodyDevice.h"
#include "core/file/SimpleXmlReader.h"
#include "core/model/TextEncoding.h"

#include <QBuffer>
#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace talvero {

namespace {

// The palette key of a kind, made once: the reader names it for every object.
const QString& PaletteKey(QChar letter) {
    static const QString nodule = BuildPaletteKey(TypeLetter::Nodule);
    static const QString response = BuildPaletteKey(TypeLetter::Alternative);
    static const QString tip = BuildPaletteKey(TypeLetter::Aside);
    return letter == TypeLetter::Nodule ? nodule : letter == TypeLetter::Alternative ? response : tip;
}

// Gives the document's XML from its start, again on every call.
using XmlOpener = std::function<QIODevice&()>;

// An XML error in the text itself, as opposed to a document that parses but does
// not describe a conversation.
struct NotWellFormed {};

[[noreturn]] void Damaged(const QString& why) { Fail(ErrorNumber::BadValue, why); }

// What the reader steps through: the XML of a document as it is read, or the
// elements of a fragment read beforehand.
class ElementCursor {
public:
    virtual ~ElementCursor() = default;
    // Moves to the next start element of the current element (true) or past its
    // end (false).
    virtual bool NextElementOrEnd() = 0;
    virtual QStringView Name() const = 0;
    virtual QXmlStreamAttributes Attributes() const = 0;
    // The values of the current object element when they were read ahead.
    virtual const FragmentObjectValues* Prepared() const { return nullptr; }
    // Refuses anything but the end of the text after the root element.
    virtual void ExpectEndOfDocument() = 0;
};

class XmlCursor : public ElementCursor {
public:
    explicit XmlCursor(QIODevice& device) : m_xml(&device) {}
    explicit XmlCursor(const QString& text) : m_xml(text) {}
    QString ErrorString() const { return m_xml.errorString(); }

    // Text, comments and processing instructions are passed over.
    bool NextElementOrEnd() override {
        while (true) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement: return true;
            case QXmlStreamReader::EndElement:
            case QXmlStreamReader::EndDocument: return false;
            case QXmlStreamReader::DTD: Damaged(QStringLiteral("Document type declarations are not accepted."));
            case QXmlStreamReader::EntityReference: Damaged(QStringLiteral("Entity references are not accepted."));
            case QXmlStreamReader::Invalid: throw NotWellFormed{};
            default: break;
            }
        }
    }
    QStringView Name() const override { return m_xml.name(); }
    QXmlStreamAttributes Attributes() const override { return m_xml.attributes(); }
    void ExpectEndOfDocument() override {
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::Invalid) throw NotWellFormed{};
            if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::StartElement)
                Damaged(QStringLiteral("Unexpected content after the document."));
        }
    }

private:
    QXmlStreamReader m_xml;
};

// The program's own plain XML, read quickly; SimpleXmlReader::NotSimple when the
// text needs the full reader.
class SimpleXmlCursor : public ElementCursor {
public:
    explicit SimpleXmlCursor(QIODevice& device) : m_reader(device) {}

    bool NextElementOrEnd() override { return m_reader.Next() == SimpleXmlReader::StartElement; }
    QStringView Name() const override { return m_reader.Name(); }
    QXmlStreamAttributes Attributes() const override { return m_reader.Attributes(); }
    void ExpectEndOfDocument() override {
        if (m_reader.Next() != SimpleXmlReader::EndDocument) throw SimpleXmlReader::NotSimple{};
    }

private:
    SimpleXmlReader m_reader;
};

// Makes the cursor that reads a document's XML from its start.
using CursorMaker = std::function<std::unique_ptr<ElementCursor>(QIODevice&)>;

// Steps through elements read before; they come from well-formed XML, so each
// element's children follow it one level deeper.
class ElementListCursor : public ElementCursor {
public:
    explicit ElementListCursor(const FragmentElements& elements) : m_elements(elements) {}

    bool NextElementOrEnd() override {
        const size_t next = m_current + 1;
        if (next < m_elements.size() && m_elements[next].depth == m_depth + 1) {
            m_current = next;
            ++m_depth;
            return true;
        }
        --m_depth;
        return false;
    }
    QStringView Name() const override { return m_elements[m_current].name; }
    QXmlStreamAttributes Attributes() const override { return m_elements[m_current].attributes; }
    const FragmentObjectValues* Prepared() const override {
        const std::optional<FragmentObjectValues>& values = m_elements[m_current].values;
        return values ? &*values : nullptr;
    }
    void ExpectEndOfDocument() override {
        if (m_current + 1 < m_elements.size()) Damaged(QStringLiteral("Unexpected content after the document."));
    }

private:
    const FragmentElements& m_elements;
    size_t m_current = size_t(-1);  // before the first element
    int m_depth = 0;
};

// Reads a document element by element through the tree operations, so the tree
// fills while the file is read. The reader keeps its own stack of open elements
// instead of recursing, so very deep conversations read like flat ones. Objects
// are created with their stored identifiers; an identifier that is taken already
// gets a new one, and shortcuts that refer to the stored one are pointed at the
// new one once everything is read. Characters are read before the conversation
// whatever the order of their elements: a conversation stored first is passed
// over and read in a second pass over the XML.
class DocumentReader {
public:
    DocumentReader(ConversationTree& ops, ElementCursor& in, XmlOpener reopen = {}, CursorMaker cursorFor = {})
        : m_ops(ops),
          m_doc(ops.Document()),
          m_tree(ops.Tree()),
          m_in(&in),
          m_reopen(std::move(reopen)),
          m_cursorFor(std::move(cursorFor)) {}

    // Paste mode: the reader adds one fragment below a node of an open document.
    DocumentReader(ConversationTree& ops, ElementCursor& in, FragmentShortcutPolicy& policy, FragmentRead& read)
        : DocumentReader(ops, in) {
        m_policy = &policy;
        m_read = &read;
    }

    void ReadFragment(const QString& parentKey) {
        if (!NextElementOrEnd() || m_in->Name() != QLatin1String("conversation"))
            Damaged(QStringLiteral("The root element of the fragment is not a conversation."));
        if (!NextElementOrEnd()) Damaged(QStringLiteral("The fragment holds no object."));
        const auto name = m_in->Name();
        const QChar parentLetter = GetObjectTypeFromKey(parentKey);
        std::vector<Open> open;
        if (name == QLatin1String("nodule")) {
            open.push_back(ReadNodule(parentKey));
        } else if (name == QLatin1String("noduleShort") && parentLetter != TypeLetter::Conversation) {
            ReadNoduleShort(parentKey);
            Skip();
        } else if (name == QLatin1String("alternative") && parentLetter == TypeLetter::Nodule) {
            open.push_back(ReadAlternative(parentKey));
        } else if (name == QLatin1String("alternativeShort") && parentLetter == TypeLetter::Nodule) {
            ReadAlternativeShort(parentKey);
            Skip();
        } else if (name == QLatin1String("aside") && parentLetter == TypeLetter::Nodule) {
            ReadAside(parentKey);
            Skip();
        } else if (name == QLatin1String("asideShort") && parentLetter == TypeLetter::Nodule) {
            ReadAsideShort(parentKey);
            Skip();
        } else {
            Damaged(QStringLiteral("The fragment's object cannot go below ") + parentKey);
        }
        ReadBelow(std::move(open));
        if (NextElementOrEnd()) Damaged(QStringLiteral("The fragment holds more than one object."));
        ExpectEndOfDocument();
        PointShortcutsAtCopies();
    }

    void ReadDocument() {
        if (!NextElementOrEnd() || m_in->Name() != QLatin1String("document"))
            Damaged(QStringLiteral("The root element is not a document."));
        ReadCounters();
        bool haveAgents = false, haveConversation = false, conversationFirst = false;
        while (NextElementOrEnd()) {
            if (m_in->Name() == QLatin1String("agents") && !haveAgents) {
                haveAgents = true;
                ReadAgents();
            } else if (m_in->Name() == QLatin1String("conversation") && !haveConversation) {
                haveConversation = true;
                conversationFirst = !haveAgents;
                if (conversationFirst) Skip();
                else ReadConversation();
            } else {
                Skip();
            }
        }
        if (!haveAgents || !haveConversation) Damaged(QStringLiteral("The document lacks its agents or conversation."));
        ExpectEndOfDocument();
        if (conversationFirst) ReadConversationAgain();
        ApplyRemaps();
        m_ops.RefreshShortcutNodes();
    }

    // The values the reader takes from an object element of the kind of the
    // type letter; a value missing or not of its type refuses the document.
    static void ReadObjectValues(QChar letter, const QXmlStreamAttributes& attrs, FragmentObjectValues& v) {
        if (letter == TypeLetter::NoduleShort || letter == TypeLetter::AlternativeShort ||
            letter == TypeLetter::AsideShort) {
            v.targetID = RequiredInt(attrs, letter == TypeLetter::NoduleShort        ? "noduleID"
                                            : letter == TypeLetter::AlternativeShort ? "alternativeID"
                                                                                     : "asideID");
            v.objectID = RequiredInt(attrs, "objectID");
            return;
        }
        v.objectID = RequiredInt(attrs, "objectID");
        v.name = UnescapeText(Required(attrs, "txtName"));
        const bool spoken = letter != TypeLetter::Alternative;
        const QStringView agent = spoken ? RequiredView(attrs, "agentID") : QStringView();
        v.text = UnescapeText(Required(attrs, "txtText"));
        if (letter == TypeLetter::Nodule) {
            const QXmlStreamAttribute* endpoint = Find(attrs, QLatin1String("conclusion"));
            v.conclusion = endpoint && ToFlag(UnescapeText(endpoint->value().toString()));
        }
        if (spoken) v.agentID = ToInt(agent, "agentID");
    }

private:
    enum class Frame { Conversation, Nodule, Alternatives, AlternativesShorts, Alternative };
    // An element being read. The comment or response it stands for, and its
    // node's key, are looked up once for all the elements below it.
    struct Open {
        Frame frame;
        int id = 0;  // the comment or response the element stands for
        QString key;
        Nodule* comment = nullptr;
        Alternative* response = nullptr;
    };

    bool NextElementOrEnd() { return m_in->NextElementOrEnd(); }

    void Skip() {
        // Passes over an element we do not read, still refusing what we never accept.
        int depth = 1;
        while (depth > 0) {
            if (NextElementOrEnd()) ++depth;
            else --depth;
        }
    }

    void ExpectEndOfDocument() { m_in->ExpectEndOfDocument(); }

    // The first attribute of that name, in one pass (hasAttribute and value take two).
    static const QXmlStreamAttribute* Find(const QXmlStreamAttributes& attrs, QLatin1String name) {
        for (const QXmlStreamAttribute& a : attrs)
            if (a.qualifiedName() == name) return &a;
        return nullptr;
    }

    // The attribute's text, seen in place; numbers are read from it without a copy.
    static QStringView RequiredView(const QXmlStreamAttributes& attrs, const char* name) {
        const QLatin1String key(name);
        const QXmlStreamAttribute* found = Find(attrs, key);
        if (!found) Damaged(QStringLiteral("Missing attribute ") + key);
        return found->value();
    }

    static QString Required(const QXmlStreamAttributes& attrs, const char* name) {
        return RequiredView(attrs, name).toString();
    }

    static int ToInt(QStringView text, const char* name) {
        bool ok = false;
        // Numbers are mostly written bare: trimming is only worth a call when needed.
        const bool padded = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
        const int value = (padded ? text.trimmed() : text).toInt(&ok, 10);
        if (!ok) Damaged(QStringLiteral("Attribute %1 is not a number: %2").arg(QLatin1String(name), text));
        return value;
    }

    static int RequiredInt(const QXmlStreamAttributes& attrs, const char* name) {
        return ToInt(RequiredView(attrs, name), name);
    }

    static bool ToFlag(const QString& text) {
        const QString t = text.trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
        bool ok = false;
        const int number = t.toInt(&ok);
        if (!ok) Damaged(QStringLiteral("Not a flag: ") + text);
        return number != 0;
    }

    void ReadCounters() {
        const QXmlStreamAttributes attrs = m_in->Attributes();
        auto counter = [&](const char* name) {
            const QXmlStreamAttribute* found = Find(attrs, QLatin1String(name));
            return found ? ToInt(found->value(), name) : 0;
        };
        m_doc.characterIndex = counter("characterIndex");
        m_doc.noduleIndex = counter("noduleIndex");
        m_doc.alternativeIndex = counter("alternativeIndex");
        m_doc.asideIndex = counter("asideIndex");
        m_doc.objectiveIndex = counter("objectiveIndex");
    }

    // Characters are all read before any is added: one stored with 0 (which
    // means "no Character" in every reference) gets an identifier above those of
    // all stored Characters, so that none of them has to give up its own.
    void ReadAgents() {
        struct Stored {
            int id;
            QString name;
            int picture;
        };
        std::vector<Stored> agents;
        int spare = 0;
        while (NextElementOrEnd()) {
            const QXmlStreamAttributes attrs = m_in->Attributes();
            agents.push_back({RequiredInt(attrs, "objectID"), UnescapeText(Required(attrs, "txtName")),
                              RequiredInt(attrs, "characterID")});
            spare = std::max(spare, agents.back().id);
            Skip();
        }
        for (const Stored& a : agents) {
            const int requested = a.id != 0 ? a.id : spare < INT_MAX ? ++spare : 0;
            const bool sharedHeld = m_doc.Agents.Contains(requested);
            const int id = m_ops.AddNewAgentToList(a.name, requested, a.picture).objectID;
            if (id != a.id && a.id != 0 && !sharedHeld) m_agentMap[a.id] = id;
        }
    }

    // The second pass: the first conversation element below the root, now that
    // the Characters are known. The first pass found the XML well-formed.
    void ReadConversationAgain() {
        if (!m_reopen) Damaged(QStringLiteral("The conversation comes before the Characters."));
        const std::unique_ptr<ElementCursor> cursor = m_cursorFor(m_reopen());
        m_in = cursor.get();
        NextElementOrEnd();  // the root
        while (NextElementOrEnd()) {
            if (m_in->Name() == QLatin1String("conversation")) {
                ReadConversation();
                break;
            }
            Skip();
        }
        m_in = nullptr;
    }

    void ReadConversation() {
        const QXmlStreamAttributes attrs = m_in->Attributes();
        // The name is written as it is (not escaped), so it is read as it is.
        m_doc.ConversationName = Required(attrs, "conversationName");
        m_doc.ConversationIntro = UnescapeText(Required(attrs, "conversationIntro"));
        ReadBelow({Open{Frame::Conversation, 0, QString(), nullptr, nullptr}});
    }

    // Reads what lies below the open elements, down to the end of the first one.
    void ReadBelow(std::vector<Open> open) {
        bool haveRoot = false;
        while (!open.empty()) {
            if (!NextElementOrEnd()) {
                open.pop_back();
                continue;
            }
            // A copy: reading below may grow the stack.
            const Open at = open.back();
            const auto name = m_in->Name();
            switch (at.frame) {
            case Frame::Conversation:
                if (name == QLatin1String("nodule") && !haveRoot) {
                    haveRoot = true;
                    open.push_back(ReadNodule(BuildConversationKey(TypeLetter::Conversation, 0)));
                } else {
                    Skip();
                }
                break;
            case Frame::Nodule: {
                const Nodule& c = *at.comment;
                const QString& key = at.key;
                if (name == QLatin1String("nodule")) {
                    RequireNothingBelow(c);
                    open.push_back(ReadNodule(key));
                } else if (name == QLatin1String("noduleShort")) {
                    RequireNothingBelow(c);
                    ReadNoduleShort(key);
                    Skip();
                } else if (name == QLatin1String("alternatives")) {
                    RequireNoContinuation(c);
                    open.push_back({Frame::Alternatives, at.id, key, at.comment, nullptr});
                } else if (name == QLatin1String("alternativesShorts")) {
                    RequireNoContinuation(c);
                    open.push_back({Frame::AlternativesShorts, at.id, key, at.comment, nullptr});
                } else if (name == QLatin1String("aside")) {
                    RequireNoTip(c);
                    ReadAside(key);
                    Skip();
                } else if (name == QLatin1String("asideShort")) {
                    RequireNoTip(c);
                    ReadAsideShort(key);
                    Skip();
                } else {
                    Skip();
                }
                break;
            }
            case Frame::Alternatives:
                open.push_back(ReadAlternative(at.key));
                break;
            case Frame::AlternativesShorts:
                ReadAlternativeShort(at.key);
                Skip();
                break;
            case Frame::Alternative: {
                const Alternative& r = *at.response;
                const QString& key = at.key;
                const bool target = name == QLatin1String("nodule") || name == QLatin1String("noduleShort");
                if (target && (r.toNodeID != 0 || m_reservedTargets.count(at.id)))
                    Damaged(QStringLiteral("A response leads to two places."));
                if (name == QLatin1String("nodule")) {
                    open.push_back(ReadNodule(key));
                } else {
                    if (name == QLatin1String("noduleShort")) ReadNoduleShort(key);
                    Skip();
                }
                break;
            }
            }
        }
    }

    // The checks also count the places of shortcuts that a paste left out for now.
    void RequireNothingBelow(const Nodule& c) const {
        if (c.childType != TypeLetter::None || m_reservedBelow.count(c.objectID))
            Damaged(QStringLiteral("A comment is followed twice."));
    }
    void RequireNoContinuation(const Nodule& c) const {
        auto reserved = m_reservedBelow.find(c.objectID);
        if (c.childType == TypeLetter::Nodule || (reserved != m_reservedBelow.end() && reserved->second == TypeLetter::Nodule))
            Damaged(QStringLiteral("Responses after a continuation."));
    }
    void RequireNoTip(const Nodule& c) const {
        if (c.asideID != 0 || m_reservedTips.count(c.objectID)) Damaged(QStringLiteral("A comment has two tips."));
    }

    int Claimed(const QString& key, int stored, std::unordered_map<int, int>& map, bool sameKindHeld,
                IdMap<int> FragmentRead::*pasted) {
        const int id = GetIDFromKey(key);
        if (m_read) {
            if (m_read->topKey.isEmpty()) m_read->topKey = key;
            (m_read->*pasted)[stored] = id;
        } else if (id != stored && !sameKindHeld) {
            map[stored] = id;
        }
        return id;
    }

    // 0 always means "no Character", also when a Character was stored with 0
    // (that Character gets a fresh identifier of its own).
    int MapAgent(int stored) const {
        if (stored == 0) return 0;
        auto it = m_agentMap.find(stored);
        return it == m_agentMap.end() ? stored : it->second;
    }

    // The values of the object element at the cursor: read ahead with the
    // fragment, or read from its attributes now.
    const FragmentObjectValues& ObjectValues(QChar letter) {
        if (const FragmentObjectValues* ahead = m_in->Prepared()) return *ahead;
        ReadObjectValues(letter, m_in->Attributes(), m_values);
        return m_values;
    }

    // Each returns the element it read, open for what lies below it.
    Open ReadNodule(const QString& parentKey) {
        const FragmentObjectValues& v = ObjectValues(TypeLetter::Nodule);
        // A paste keeps no remaps: whether the identifier was held matters to loading only.
        const bool held = !m_read && m_doc.nodules.Contains(v.objectID);
        QString key = m_ops.AddNodeNodule(parentKey, PaletteKey(TypeLetter::Nodule), v.objectID, v.name, v.conclusion);
        const int id = Claimed(key, v.objectID, m_noduleMap, held, &FragmentRead::nodules);
        Nodule& c = m_doc.nodules.Item(id);
        c.agentID = MapAgent(v.agentID);
        c.txtText = v.text;
        return {Frame::Nodule, id, std::move(key), &c, nullptr};
    }

    Open ReadAlternative(const QString& commentKey) {
        const FragmentObjectValues& v = ObjectValues(TypeLetter::Alternative);
        const bool held = !m_read && m_doc.alternatives.Contains(v.objectID);
        QString key = m_ops.AddNodeAlternative(commentKey, PaletteKey(TypeLetter::Alternative), v.objectID, v.name);
        const int id = Claimed(key, v.objectID, m_alternativeMap, held, &FragmentRead::alternatives);
        Alternative& r = m_doc.alternatives.Item(id);
        r.txtText = v.text;
        return {Frame::Alternative, id, std::move(key), nullptr, &r};
    }

    // Paste mode: asks the policy about a shortcut. False when it is left out;
    // its place is then kept free.
    bool PasteShortcutNow(QChar letter, int stored, int target, const QString& parentKey) {
        if (!m_read) return true;
        const FragmentShortcutChoice choice = m_policy->Choose({letter, stored, target, parentKey});
        if (choice == FragmentShortcutChoice::LeaveOut) {
            const int parentId = GetIDFromKey(parentKey);
            if (letter == TypeLetter::AsideShort) m_reservedTips.insert(parentId);
            else if (letter == TypeLetter::AlternativeShort) m_reservedBelow.emplace(parentId, TypeLetter::Alternative);
            else if (GetObjectTypeFromKey(parentKey) == TypeLetter::Nodule) m_reservedBelow[parentId] = TypeLetter::Nodule;
            else m_reservedTargets.insert(parentId);
            return false;
        }
        m_shortcutChoice = choice;
        return true;
    }

    // Paste mode: the object the shortcut being read will refer to, when it is
    // there already (held before the paste, or its copy read before it); its
    // name is then final. Null otherwise, and always while loading.
    template <class Objects>
    auto* KnownTarget(const Objects& objects, IdMap<int> FragmentRead::*pasted, int target) const {
        using Object = std::remove_pointer_t<decltype(objects.Find(target))>;
        if (!m_read) return static_cast<Object*>(nullptr);
        if (m_shortcutChoice == FragmentShortcutChoice::Original) return objects.Find(target);
        const int* copy = (m_read->*pasted).Find(target);
        return copy ? objects.Find(*copy) : static_cast<Object*>(nullptr);
    }
    // The name that gives a shortcut's node its final text at once, else the placeholder.
    template <class Object>
    static QString ShortcutName(const Object* known) {
        return known ? kShortcutTextPrefix + known->txtName : kPlaceholderName;
    }

    // Paste mode: notes a shortcut just created, to point it at a pasted copy
    // later, and to give it its text then unless it has it.
    void PastedShortcut(const QString& key, int target, bool hasText) {
        if (!m_read) return;
        if (m_read->topKey.isEmpty()) m_read->topKey = key;
        if (!hasText) m_read->shortcutKeys.push_back(key);
        if (m_shortcutChoice == FragmentShortcutChoice::Copy) m_toCopies.push_back({key, target});
    }

    void ReadNoduleShort(const QString& parentKey) {
        const FragmentObjectValues& v = ObjectValues(TypeLetter::NoduleShort);
        const int target = v.targetID, stored = v.objectID;
        if (!PasteShortcutNow(TypeLetter::NoduleShort, stored, target, parentKey)) return;
        Nodule* known = KnownTarget(m_doc.nodules, &FragmentRead::nodules, target);
        const QString key = m_ops.AddNodeNoduleShort(parentKey, BuildConversationKey(TypeLetter::Nodule, target), stored,
                                                     ShortcutName(known), false, false);
        m_noduleShortsRead.push_back(GetIDFromKey(key));
        PastedShortcut(key, target, known != nullptr);
        // Nothing more comes below a target read before: whether it is an endpoint is settled.
        if (known) m_ops.ShowShortcutEndpoint(key, *known);
    }

    void ReadAlternativeShort(const QString& parentKey) {
        const FragmentObjectValues& v = ObjectValues(TypeLetter::AlternativeShort);
        const int target = v.targetID, stored = v.objectID;
        if (!PasteShortcutNow(TypeLetter::AlternativeShort, stored, target, parentKey)) return;
        const Alternative* known = KnownTarget(m_doc.alternatives, &FragmentRead::alternatives, target);
        const QString key = m_ops.AddNodeAlternativeShort(parentKey, BuildConversationKey(TypeLetter::Alternative, target),
                                                          stored, ShortcutName(known));
        m_alternativeShortsRead.push_back(GetIDFromKey(key));
        PastedShortcut(key, target, known != nullptr);
    }

    void ReadAside(const QString& commentKey) {
        const FragmentObjectValues& v = ObjectValues(TypeLetter::Aside);
        const bool held = !m_read && m_doc.Asides.Contains(v.objectID);
        const QString key = m_ops.AddNodeAside(commentKey, PaletteKey(TypeLetter::Aside), v.objectID, v.name);
        const int id = Claimed(key, v.objectID, m_asideMap, held, &FragmentRead::asides);
        aside& t = m_doc.Asides.Item(id);
        t.agentID = MapAgent(v.agentID);
        t.txtText = v.text;
    }

    void ReadAsideShort(const QString& commentKey) {
        const FragmentObjectValues& v = ObjectValues(TypeLetter::AsideShort);
        const int target = v.targetID, stored = v.objectID;
        if (!PasteShortcutNow(TypeLetter::AsideShort, stored, target, commentKey)) return;
        const aside* known = KnownTarget(m_doc.Asides, &FragmentRead::asides, target);
        const QString key = m_ops.AddNodeAsideShort(commentKey, BuildConversationKey(TypeLetter::Aside, target), stored,
                                                    ShortcutName(known));
        m_asideShortsRead.push_back(GetIDFromKey(key));
        PastedShortcut(key, target, known != nullptr);
    }

    // Paste mode: shortcuts that follow their pasted targets refer to the copies.
    void PointShortcutsAtCopies() {
        const FragmentRead& read = *m_read;
        auto copyOf = [](const IdMap<int>& map, int stored) {
            const int* copy = map.Find(stored);
            if (!copy) Damaged(QStringLiteral("A shortcut refers to an object that is not being pasted."));
            return *copy;
        };
        for (const auto& [key, target] : m_toCopies) {
            const QChar letter = GetObjectTypeFromKey(key);
            const int id = GetIDFromKey(key);
            if (letter == TypeLetter::NoduleShort)
                m_doc.noduleShorts.Retarget(m_doc.noduleShorts.Item(id), copyOf(read.nodules, target));
            else if (letter == TypeLetter::AlternativeShort)
                m_doc.alternativeShorts.Retarget(m_doc.alternativeShorts.Item(id), copyOf(read.alternatives, target));
            else
                m_doc.AsideShorts.Retarget(m_doc.AsideShorts.Item(id), copyOf(read.asides, target));
        }
    }

    // Points shortcuts whose target got a new identifier at that target.
    void ApplyRemaps() {
        if (!m_noduleMap.empty())
            for (int id : m_noduleShortsRead) {
                NoduleShort& s = m_doc.noduleShorts.Item(id);
                auto it = m_noduleMap.find(s.noduleID);
                if (it != m_noduleMap.end()) m_doc.noduleShorts.Retarget(s, it->second);
            }
        if (!m_alternativeMap.empty())
            for (int id : m_alternativeShortsRead) {
                AlternativeShort& s = m_doc.alternativeShorts.Item(id);
                auto it = m_alternativeMap.find(s.alternativeID);
                if (it == m_alternativeMap.end()) continue;
                m_doc.alternativeShorts.Retarget(s, it->second);
                m_doc.nodules.Item(s.parentID).alternativeShorts.Item(id).alternativeID = it->second;
            }
        if (!m_asideMap.empty())
            for (int id : m_asideShortsRead) {
                asideShort& s = m_doc.AsideShorts.Item(id);
                auto it = m_asideMap.find(s.asideID);
                if (it != m_asideMap.end()) m_doc.AsideShorts.Retarget(s, it->second);
            }
    }

    ConversationTree& m_ops;
    ConversationDocument& m_doc;
    KeyedTree& m_tree;
    ElementCursor* m_in;
    XmlOpener m_reopen;
    CursorMaker m_cursorFor;
    std::unordered_map<int, int> m_agentMap, m_noduleMap, m_alternativeMap, m_asideMap;
    std::vector<int> m_noduleShortsRead, m_alternativeShortsRead, m_asideShortsRead;

    // Paste mode only (both null while a document is loaded).
    FragmentShortcutPolicy* m_policy = nullptr;
    FragmentRead* m_read = nullptr;
    FragmentObjectValues m_values;  // of the element read last, when not read ahead
    FragmentShortcutChoice m_shortcutChoice = FragmentShortcutChoice::Original;  // of the shortcut being read
    std::vector<std::pair<QString, int>> m_toCopies;  // shortcut key, stored target
    // Places kept free for shortcuts that the paste left out: what will follow a
    // comment (Nodule or Alternative), responses that will lead on, comments that
    // will get a tip.
    std::unordered_map<int, QChar> m_reservedBelow;
    std::unordered_set<int> m_reservedTargets, m_reservedTips;
};


[[noreturn]] void RaiseDamaged() { throw TalveroError(ErrorNumber::DamagedFile, QString::fromLatin1(kDamagedFileMessage)); }

void ParseWith(ConversationTree& ops, const XmlOpener& openXml, const CursorMaker& cursorFor) {
    KeyedTreeBulkChange bulk(ops.Tree());
    ops.BuildConversation();
    const std::unique_ptr<ElementCursor> cursor = cursorFor(openXml());
    DocumentReader(ops, *cursor, openXml, cursorFor).ReadDocument();
}

// The program's own XML is read by the quick reader; a text it gives up on is
// read again from the start by the full XML reader, whose verdict stands.
void ParseInto(ConversationTree& ops, const XmlOpener& openXml) {
    try {
        ParseWith(ops, openXml, [](QIODevice& device) { return std::make_unique<SimpleXmlCursor>(device); });
        return;
    } catch (const SimpleXmlReader::NotSimple&) {
        ops.ClearConversation();
    }
    ParseWith(ops, openXml, [](QIODevice& device) { return std::make_unique<XmlCursor>(device); });
}

// Reads a document from an open device: a scrambled document file, decoded as it
// is read, or plain XML.
LoadResult LoadFromDevice(ConversationTree& ops, QIODevice& source, bool scrambled) {
    ops.ClearConversation();
    try {
        // About one object per 400 bytes of a document file: room for them all
        // up front spares the look-up tables many rounds of growing.
        const qint64 expected = std::min<qint64>(source.size() / 400, 10'000'000);
        ops.Document().Reserve(static_cast<int>(expected));
        ops.Tree().Reserve(static_cast<int>(expected));
        if (scrambled) {
            const qint64 size = source.size();
            const bool utf8 = DocumentBodyDevice::BodyIsUtf8(source, size);
            std::optional<DocumentBodyDevice> body;
            ParseInto(ops, [&]() -> QIODevice& {
                body.reset();
                body.emplace(source, size, utf8);
                body->open(QIODevice::ReadOnly);
                return *body;
            });
        } else {
            ParseInto(ops, [&]() -> QIODevice& {
                if (!source.seek(0)) Fail(ErrorNumber::BadValue, QStringLiteral("The document cannot be read again."));
                return source;
            });
        }
        return LoadResult::Loaded;
    } catch (const NotWellFormed&) {
        ops.ClearConversation();
        if (!scrambled) return LoadResult::NotParsed;
    } catch (const std::exception&) {
        ops.ClearConversation();
    }
    RaiseDamaged();
}

}  // namespace

LoadResult LoadFromBytes(ConversationTree& ops, const QByteArray& content, bool scrambled) {
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    return LoadFromDevice(ops, buffer, scrambled);
}

FragmentElements ReadFragmentElements(const QString& xml) {
    FragmentElements elements;
    if (ReadSimpleXmlElements(xml, elements)) return elements;
    XmlCursor cursor(xml);
    int depth = 0;
    try {
        while (true) {
            if (cursor.NextElementOrEnd()) {
                elements.push_back({cursor.Name().toString(), cursor.Attributes(), ++depth, std::nullopt});
            } else if (depth > 0) {
                --depth;
            } else {
                break;
            }
        }
    } catch (const NotWellFormed&) {
        Damaged(QStringLiteral("The fragment is not well-formed XML: ") + cursor.ErrorString());
    }
    if (elements.empty()) Damaged(QStringLiteral("The fragment has no root element."));
    return elements;
}

QChar ObjectLetterOfElement(QStringView element) {
    if (element == QLatin1String("nodule")) return TypeLetter::Nodule;
    if (element == QLatin1String("alternative")) return TypeLetter::Alternative;
    if (element == QLatin1String("aside")) return TypeLetter::Aside;
    if (element == QLatin1String("noduleShort")) return TypeLetter::NoduleShort;
    if (element == QLatin1String("alternativeShort")) return TypeLetter::AlternativeShort;
    if (element == QLatin1String("asideShort")) return TypeLetter::AsideShort;
    return TypeLetter::None;
}

void PrepareFragmentElements(FragmentElements& elements) {
    for (FragmentElement& e : elements) {
        const QChar letter = ObjectLetterOfElement(e.name);
        if (letter == TypeLetter::None) continue;
        FragmentObjectValues values;
        try {
            // The texts come unescaped from copies of the attribute values: strings of their own.
            DocumentReader::ReadObjectValues(letter, e.attributes, values);
        } catch (const std::exception&) {
            continue;  // the reader refuses it when it gets there
        }
        e.values = std::move(values);
    }
}

void ReadFragment(ConversationTree& ops, const FragmentElements& elements, const QString& parentKey,
                  FragmentShortcutPolicy& shortcuts, FragmentRead& read) {
    // Room for every object up front, in the tree too: nothing grows while the
    // branch is read.
    const QChar kinds[6] = {TypeLetter::Nodule,      TypeLetter::Alternative,      TypeLetter::Aside,
                            TypeLetter::NoduleShort, TypeLetter::AlternativeShort, TypeLetter::AsideShort};
    size_t count[6] = {};
    for (const FragmentElement& e : elements) {
        const QChar letter = ObjectLetterOfElement(e.name);
        for (int kind = 0; kind < 6; ++kind) count[kind] += letter == kinds[kind];
    }
    read.nodules.reserve(count[0]);
    read.alternatives.reserve(count[1]);
    read.asides.reserve(count[2]);
    ConversationDocument& doc = ops.Document();
    doc.nodules.Reserve(size_t(doc.nodules.Count()) + count[0]);
    doc.alternatives.Reserve(size_t(doc.alternatives.Count()) + count[1]);
    doc.Asides.Reserve(size_t(doc.Asides.Count()) + count[2]);
    doc.noduleShorts.Reserve(size_t(doc.noduleShorts.Count()) + count[3]);
    doc.alternativeShorts.Reserve(size_t(doc.alternativeShorts.Count()) + count[4]);
    doc.AsideShorts.Reserve(size_t(doc.AsideShorts.Count()) + count[5]);
    size_t nodes = 0;
    for (size_t n : count) nodes += n;
    doc.ReserveMoreIds(nodes);
    ops.Tree().Reserve(int(std::min<size_t>(nodes, INT_MAX)));
    ElementListCursor cursor(elements);
    DocumentReader(ops, cursor, shortcuts, read).ReadFragment(parentKey);
}

LoadResult LoadFile(ConversationTree& ops, const QString& path) {
    ops.ClearConversation();
    ConversationDocument& doc = ops.Document();
    const DocumentLocation location = SplitDocumentPath(path);
    const bool isXml = location.extension == QLatin1String(".xml");
    const bool isDocument = location.extension == QLatin1String(".cvd");

    // The file is read piece by piece as the reader asks for more.
    QFile file(path);
    const bool opened = (isXml || isDocument) && file.open(QIODevice::ReadOnly);
    if (isXml && !opened) return LoadResult::NotParsed;
    if (!opened) RaiseDamaged();

    const LoadResult result = LoadFromDevice(ops, file, isDocument);
    if (result == LoadResult::Loaded) {
        doc.FileName = location.name;
        doc.FilePath = location.folder;
    }
    return result;
}

}  // namespace talvero
