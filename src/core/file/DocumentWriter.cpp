/*
 * Serializes a ConversationDocument to XML, either into a QString or into a file through a
 * scrambling writer. BasicDocumentWriter walks the document in a fixed order: the root element,
 * then agents, then the conversation, whose nodule tree is written from RootNodeID with an
 * explicit stack of steps instead of recursion. The publish flag drops the index counters, the
 * conversation ID and the txtName of nodules, alternatives and asides. SaveFileTo first scans the
 * same texts to choose the encoding. It then streams the XML through a QIODevice adapter into the
 * scrambled writer and commits the QSaveFile only at the end.
 */
#include "core/file/DocumentFile.h"

#include "core/diag/TalveroError.h"
#include "core/model/ConversationDocument.h"
#include "core/model/ConversationId.h"
#include "core/model/TextEncoding.h"
#include "core/file/XmlRecording.h"
#include "core/file/XmlTextWriter.h"

#include <QSaveFile>


#include <vector>

namespace talvero {

// Replaces each UTF-16 unit that XML 1.0 does not allow with a space, so the length is unchanged.
// These are control units below 0x20 other than tab, LF and CR, U+FFFE, U+FFFF, and unpaired
// surrogates; for example "a\x01b" becomes "a b".
QString XmlSafeText(const QString& value) {
    const QChar* data = value.constData();
    const qsizetype n = value.size();
    // Surrogates are judged by their neighbours in the original data: a high surrogate needs a low
    // one after it, and a low surrogate needs a high one before it.
    auto bad = [&](qsizetype i) {
        const char16_t c = data[i].unicode();
        if (c < 0x20) return c != 0x09 && c != 0x0A && c != 0x0D;
        if (c == 0xFFFE || c == 0xFFFF) return true;
        if (QChar::isHighSurrogate(c)) return i + 1 >= n || !QChar::isLowSurrogate(data[i + 1].unicode());
        if (QChar::isLowSurrogate(c)) return i == 0 || !QChar::isHighSurrogate(data[i - 1].unicode());
        return false;
    };
    // The first pass stops at the first bad unit, and i is kept so the second pass starts there
    // rather than at zero.
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t c = data[i].unicode();
        if ((c >= 0x20 && c < 0xD800) || !bad(i)) continue;  // most characters end at the first test
        break;
    }
    // When no unit is bad, the input string is returned as it is.
    if (i == n) return value;
    // bad() still reads the original data, so a unit replaced earlier does not change how the
    // following unit is judged.
    QString clean = value;
    for (; i < n; ++i)
        if (bad(i)) clean[i] = QLatin1Char(' ');
    return clean;
}

namespace {
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");
}  // namespace

// The writer keeps references to the document and the output, so both must outlive it.
template <class Out>
BasicDocumentWriter<Out>::BasicDocumentWriter(const ConversationDocument& document, Out& xml, bool publish)
    : m_doc(document), m_xml(xml), m_publish(publish) {}

template <class Out>
void BasicDocumentWriter<Out>::WriteText(QLatin1String name, const QString& value) {
    m_xml.EscapedTextAttribute(name, value);
}

template <class Out>
void BasicDocumentWriter<Out>::WriteNumber(QLatin1String name, int value) {
    m_xml.Attribute(name, value);
}

// The root element's name and attributes depend on publish; only the editable form carries the
// five index counters.
template <class Out>
void BasicDocumentWriter<Out>::WriteDocument(const QString& conversationID) {
    if (m_publish) {
        m_xml.StartElement(QLatin1String("publishDocument"));
    } else {
        m_xml.StartElement(QLatin1String("document"));
        WriteNumber(QLatin1String("characterIndex"), m_doc.characterIndex);
        WriteNumber(QLatin1String("noduleIndex"), m_doc.noduleIndex);
        WriteNumber(QLatin1String("alternativeIndex"), m_doc.alternativeIndex);
        WriteNumber(QLatin1String("asideIndex"), m_doc.asideIndex);
        WriteNumber(QLatin1String("objectiveIndex"), m_doc.objectiveIndex);
    }
    WriteAgents();
    WriteConversation(conversationID);
    // Closes whichever root element was opened above.
    m_xml.EndElement();
}

template <class Out>
void BasicDocumentWriter<Out>::WriteAgents() {
    m_xml.StartElement(QLatin1String("agents"));
    // Each agent is one element with three attributes, and its txtName is written in both modes.
    for (const Agent& a : m_doc.Agents) {
        m_xml.StartElement(QLatin1String("agent"));
        WriteNumber(QLatin1String("objectID"), a.objectID);
        WriteText(QLatin1String("txtName"), a.txtName);
        WriteNumber(QLatin1String("characterID"), a.characterID);
        m_xml.EndElement();
    }
    m_xml.EndElement();
}

template <class Out>
void BasicDocumentWriter<Out>::WriteConversation(const QString& conversationID) {
    m_xml.StartElement(QLatin1String("conversation"));
    // The name is cleaned with XmlSafeText before the plain Attribute call, while the intro goes
    // through WriteText.
    m_xml.Attribute(QLatin1String("conversationName"), XmlSafeText(m_doc.ConversationName));
    WriteText(QLatin1String("conversationIntro"), m_doc.ConversationIntro);
    if (!m_publish) m_xml.Attribute(QLatin1String("conversationID"), XmlSafeText(conversationID));
    // The tree is written, and RootNodeID looked up, only when there is at least one nodule,
    // alternative or nodule short. An empty document gives a conversation element with attributes
    // only.
    if (m_doc.nodules.Count() + m_doc.alternatives.Count() + m_doc.noduleShorts.Count() > 0)
        WriteNodule(m_doc.nodules.Item(m_doc.RootNodeID));
    m_xml.EndElement();
}

namespace {
// One pending piece of output while a comment's subtree is written. It points
// at its object, so that each object is looked up once at most.
struct WriteStep {
    // Start opens a grouping element named by the object pointer, and End closes whatever element
    // is open at that point.
    enum Kind { OpenNodule, CloseNodule, OpenAlternative, NoduleShortLeaf, AlternativeShortLeaf, Start, End } kind;
    const void* object;  // the Nodule, Alternative, NoduleShort or AlternativeShort; for Start its name
};
}  // namespace

template <class Out>
void BasicDocumentWriter<Out>::WriteNodule(const Nodule& comment) {
    // The traversal is depth-first with steps used as a stack. A step's children are gathered in
    // document order, then pushed reversed so the first child is popped first. For example, a
    // nodule with alternatives A and B gathers [Start, A, B, End, CloseNodule]; the output is then
    // the wrapper, A's subtree, B's subtree, the wrapper's close, and the nodule's close.
    std::vector<WriteStep> steps{{WriteStep::OpenNodule, &comment}};
    std::vector<WriteStep> children;
    auto pushReversed = [&]() {
        steps.insert(steps.end(), children.rbegin(), children.rend());
        children.clear();
    };
    // A toNodeID of 0 means there is no target, and type letters other than Nodule and NoduleShort
    // add nothing.
    auto pushTarget = [&](int toNodeID, QChar toNodeType) {
        if (toNodeID == 0) return;
        if (toNodeType == TypeLetter::Nodule)
            children.push_back({WriteStep::OpenNodule, &m_doc.nodules.Item(toNodeID)});
        else if (toNodeType == TypeLetter::NoduleShort)
            children.push_back({WriteStep::NoduleShortLeaf, &m_doc.noduleShorts.Item(toNodeID)});
    };
    while (!steps.empty()) {
        // The step is copied before pop_back, since popping ends the life of the element it refers
        // to.
        const WriteStep step = steps.back();
        steps.pop_back();
        switch (step.kind) {
        case WriteStep::OpenNodule: {
            const Nodule& c = *static_cast<const Nodule*>(step.object);
            m_xml.StartElement(QLatin1String("nodule"));
            WriteNumber(QLatin1String("agentID"), c.agentID);
            WriteNumber(QLatin1String("asideID"), c.asideID);
            WriteNumber(QLatin1String("objectID"), c.objectID);
            WriteText(QLatin1String("txtText"), c.txtText);
            WriteText(QLatin1String("conclusion"), c.conclusion ? kTrue : kFalse);
            if (!m_publish) WriteText(QLatin1String("txtName"), c.txtName);
            // childType selects a single kind of child. Each wrapper element, "alternatives" or
            // "alternativesShorts", appears only when its list is non-empty.
            if (c.childType == TypeLetter::Alternative) {
                if (!c.alternatives.IsEmpty()) {
                    children.push_back({WriteStep::Start, "alternatives"});
                    for (const Alternative& r : c.alternatives) children.push_back({WriteStep::OpenAlternative, &r});
                    children.push_back({WriteStep::End, nullptr});
                }
                if (!c.alternativeShorts.IsEmpty()) {
                    children.push_back({WriteStep::Start, "alternativesShorts"});
                    for (const AlternativeShort& s : c.alternativeShorts)
                        children.push_back({WriteStep::AlternativeShortLeaf, &s});
                    children.push_back({WriteStep::End, nullptr});
                }
            } else if (c.childType == TypeLetter::Nodule) {
                pushTarget(c.toNodeID, c.toNodeType);
            }
            // CloseNodule is gathered last, so it is popped only after the whole child subtree is
            // written. The nodule's aside therefore comes after its children and just before its
            // end tag.
            children.push_back({WriteStep::CloseNodule, &c});
            pushReversed();
            break;
        }
        case WriteStep::CloseNodule: {
            // The tip written here is always this comment's own.
            const Nodule& c = *static_cast<const Nodule*>(step.object);
            // An asideID of 0 means there is no aside, and any asideType other than Aside is read
            // as an aside short.
            if (c.asideID != 0) {
                if (c.asideType == TypeLetter::Aside) WriteAside(m_doc.Asides.Item(c.asideID));
                else WriteAsideShort(m_doc.AsideShorts.Item(c.asideID));
            }
            m_xml.EndElement();
            break;
        }
        case WriteStep::OpenAlternative: {
            const Alternative& r = *static_cast<const Alternative*>(step.object);
            m_xml.StartElement(QLatin1String("alternative"));
            WriteNumber(QLatin1String("objectID"), r.objectID);
            WriteText(QLatin1String("txtText"), r.txtText);
            if (!m_publish) WriteText(QLatin1String("txtName"), r.txtName);
            // The target is gathered before End, so the target's subtree is nested inside this
            // alternative element.
            pushTarget(r.toNodeID, r.toNodeType);
            children.push_back({WriteStep::End, nullptr});
            pushReversed();
            break;
        }
        case WriteStep::NoduleShortLeaf:
            WriteNoduleShort(*static_cast<const NoduleShort*>(step.object));
            break;
        case WriteStep::AlternativeShortLeaf:
            WriteAlternativeShort(*static_cast<const AlternativeShort*>(step.object));
            break;
        case WriteStep::Start:
            // Start objects are the string literals pushed above, so the pointer stays valid for
            // the whole program.
            m_xml.StartElement(QLatin1String(static_cast<const char*>(step.object)));
            break;
        case WriteStep::End:
            m_xml.EndElement();
            break;
        }
    }
}

// Follows its target by calling WriteNodule or WriteNoduleShort directly.
template <class Out>
void BasicDocumentWriter<Out>::WriteAlternative(const Alternative& response) {
    // A response is written like a comment's subtree, one level down.
    m_xml.StartElement(QLatin1String("alternative"));
    WriteNumber(QLatin1String("objectID"), response.objectID);
    WriteText(QLatin1String("txtText"), response.txtText);
    if (!m_publish) WriteText(QLatin1String("txtName"), response.txtName);
    if (response.toNodeID != 0) {
        if (response.toNodeType == TypeLetter::Nodule) WriteNodule(m_doc.nodules.Item(response.toNodeID));
        else if (response.toNodeType == TypeLetter::NoduleShort)
            WriteNoduleShort(m_doc.noduleShorts.Item(response.toNodeID));
    }
    m_xml.EndElement();
}

template <class Out>
void BasicDocumentWriter<Out>::WriteNoduleShort(const NoduleShort& shortcut) {
    // A shortcut element carries only IDs and no text.
    m_xml.StartElement(QLatin1String("noduleShort"));
    WriteNumber(QLatin1String("noduleID"), shortcut.noduleID);
    WriteNumber(QLatin1String("objectID"), shortcut.objectID);
    m_xml.EndElement();
}

template <class Out>
void BasicDocumentWriter<Out>::WriteAlternativeShort(const AlternativeShort& shortcut) {
    m_xml.StartElement(QLatin1String("alternativeShort"));
    WriteNumber(QLatin1String("alternativeID"), shortcut.alternativeID);
    WriteNumber(QLatin1String("objectID"), shortcut.objectID);
    m_xml.EndElement();
}

template <class Out>
void BasicDocumentWriter<Out>::WriteAside(const aside& tip) {
    m_xml.StartElement(QLatin1String("aside"));
    WriteNumber(QLatin1String("agentID"), tip.agentID);
    WriteNumber(QLatin1String("objectID"), tip.objectID);
    WriteText(QLatin1String("txtText"), tip.txtText);
    if (!m_publish) WriteText(QLatin1String("txtName"), tip.txtName);
    m_xml.EndElement();
}

template <class Out>
void BasicDocumentWriter<Out>::WriteAsideShort(const asideShort& shortcut) {
    m_xml.StartElement(QLatin1String("asideShort"));
    WriteNumber(QLatin1String("asideID"), shortcut.asideID);
    WriteNumber(QLatin1String("objectID"), shortcut.objectID);
    m_xml.EndElement();
}

// Explicit instantiations, because the member templates are defined only in this source file.
template class BasicDocumentWriter<XmlTextWriter>;
template class BasicDocumentWriter<XmlRecording>;

QString DocumentXml(const ConversationDocument& document, bool publish, const QString& conversationID) {
    QString text;
    // The reserve is a size guess of 256 characters plus 160 per nodule and alternative. For
    // example, 10 nodules and 5 alternatives reserve 2656 characters, and the text still grows
    // past that if needed.
    text.reserve(256 + 160 * (document.nodules.Count() + document.alternatives.Count()));
    XmlTextWriter xml(text);
    DocumentWriter(document, xml, publish).WriteDocument(conversationID);
    return text;
}

QByteArray DocumentFileContent(const ConversationDocument& document, bool publish, const QString& conversationID) {
    return WrapDocumentBody(DocumentXml(document, publish, conversationID));
}

namespace {
// Hands the UTF-8 that the XML writer produces to the scrambling file writer.
class ScrambledBodyDevice : public QIODevice {
public:
    explicit ScrambledBodyDevice(ScrambledDocumentWriter& writer) : m_writer(writer) {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Every chunk goes straight to WriteUtf8, and the whole length is always reported as written.
    qint64 writeData(const char* data, qint64 length) override {
        m_writer.WriteUtf8(data, length);
        return length;
    }

private:
    ScrambledDocumentWriter& m_writer;
};

// Whether the document's XML is stored as UTF-8: decided from the texts the
// writers put into it, before anything is written.
bool DocumentNeedsUtf8(const ConversationDocument& doc, bool publish, const QString& conversationID) {
    // This scan must cover the same texts the writer emits in each mode, or the encoding choice
    // would ignore characters that end up in the file.
    TextCodingChooser chooser;
    auto add = [&chooser](const QString& text) {
        // Only characters beyond ASCII decide, and XmlSafeText keeps ASCII text as it is.
        char16_t any = 0;
        // ORing every unit gives a value of at least 0x80 only when some unit is at least 0x80.
        // For example, "ab" ORs to 0x63 and is skipped, while a text containing U+00E9 is added.
        for (const QChar c : text) any |= c.unicode();
        if (any >= 0x80) chooser.Add(XmlSafeText(text));
    };
    for (const Agent& a : doc.Agents) add(a.txtName);
    add(doc.ConversationName);
    add(doc.ConversationIntro);
    if (!publish) add(conversationID);
    for (const Nodule& c : doc.nodules) {
        add(c.txtText);
        if (!publish) add(c.txtName);
    }
    for (const Alternative& r : doc.alternatives) {
        add(r.txtText);
        if (!publish) add(r.txtName);
    }
    for (const aside& t : doc.Asides) {
        add(t.txtText);
        if (!publish) add(t.txtName);
    }
    return chooser.UseUtf8();
}
}  // namespace

void SaveFileTo(const ConversationDocument& document, bool publish, const QString& path) {
    // The file is written piece by piece into a temporary file that replaces the
    // old one only when everything was written, so a failure leaves it intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        Fail(ErrorNumber::BadValue, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    // One ID is generated and used both for the encoding choice and for the output, so the two
    // agree.
    const QString id = ConversationID();
    // The encoding is fixed when the scrambled writer is constructed, which is why the scan runs
    // before any XML is written.
    ScrambledDocumentWriter scrambled(file, DocumentNeedsUtf8(document, publish, id));
    ScrambledBodyDevice body(scrambled);
    // The adapter must be open before XmlTextWriter can write to it.
    body.open(QIODevice::WriteOnly);
    XmlTextWriter xml(body);
    DocumentWriter(document, xml, publish).WriteDocument(id);
    // The XML writer is finished and checked for errors first, then the scrambled writer, and only
    // then is the file committed.
    xml.Finish();
    if (xml.HasError()) Fail(ErrorNumber::BadValue, QStringLiteral("Cannot write %1.").arg(path));
    scrambled.Finish();
    if (!file.commit())
        Fail(ErrorNumber::BadValue, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

void SaveFile(const ConversationDocument& document, bool publish) {
    // The extension follows the mode: .cvx for published files and .cvd for editable ones. No
    // separator is inserted, so FilePath must end with its own.
    const QString extension = publish ? QStringLiteral(".cvx") : QStringLiteral(".cvd");
    SaveFileTo(document, publish, document.FilePath + document.FileName + extension);
}

}  // namespace talvero
