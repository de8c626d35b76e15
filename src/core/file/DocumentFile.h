#pragma once

#include "core/model/IdMap.h"

#include <QChar>
#include <QString>
#include <QXmlStreamAttributes>

#include <optional>
#include <vector>


namespace talvero {

class ConversationDocument;
class ConversationTree;
class XmlTextWriter;
class XmlRecording;
struct Nodule;
struct Alternative;
struct NoduleShort;
struct AlternativeShort;
struct aside;
struct asideShort;

// An attribute value as XML can hold it: each character that an XML document
// cannot hold at all (control characters other than tab, line feed and carriage
// return, unpaired surrogates, U+FFFE and U+FFFF) becomes a blank, so that every
// saved file and clipboard fragment reads again and the words stay apart.
QString XmlSafeText(const QString& value);

// Writes conversation objects as XML elements. Publish mode leaves out what the
// web player does not need (names of comments, responses and tips, the counters
// and the conversation identifier). Deep conversations are written without
// recursion. Out is an XmlTextWriter, or an XmlRecording that keeps the calls
// for writing them later.
template <class Out>
class BasicDocumentWriter {
public:
    BasicDocumentWriter(const ConversationDocument& document, Out& xml, bool publish);

    // The whole document: root element, agents and conversation.
    void WriteDocument(const QString& conversationID);
    void WriteAgents();
    void WriteConversation(const QString& conversationID);
    // A comment with everything below it.
    void WriteNodule(const Nodule& comment);
    // A response with everything it leads to.
    void WriteAlternative(const Alternative& response);
    void WriteNoduleShort(const NoduleShort& shortcut);
    void WriteAlternativeShort(const AlternativeShort& shortcut);
    void WriteAside(const aside& tip);
    void WriteAsideShort(const asideShort& shortcut);

private:
    void WriteText(QLatin1String name, const QString& value);
    void WriteNumber(QLatin1String name, int value);

    const ConversationDocument& m_doc;
    Out& m_xml;
    bool m_publish;
};
using DocumentWriter = BasicDocumentWriter<XmlTextWriter>;

// The XML text of the open document (document or publish mode).
QString DocumentXml(const ConversationDocument& document, bool publish, const QString& conversationID);

// The file content: "xmlText=", the scrambled XML and "eof=true".
QByteArray DocumentFileContent(const ConversationDocument& document, bool publish, const QString& conversationID);

// Writes the document to FilePath + FileName + ".cvd" (".cvx" when publishing).
// The file is replaced atomically: any failure leaves the previous file intact.
void SaveFile(const ConversationDocument& document, bool publish);
void SaveFileTo(const ConversationDocument& document, bool publish, const QString& path);

enum class LoadResult {
    Loaded,
    // A plain ".xml" file that was missing or not well-formed: the document is
    // left cleared and nothing is reported.
    NotParsed,
};

// Clears the open document and reads the file into it through the tree
// operations. A file that cannot be read leaves the document cleared and raises
// ErrorNumber::DamagedFile with the damaged-file message.
LoadResult LoadFile(ConversationTree& tree, const QString& path);

// Reads an in-memory document text (".cvd" content when scrambled is true, else
// XML) into a cleared document; same failures as LoadFile.
LoadResult LoadFromBytes(ConversationTree& tree, const QByteArray& content, bool scrambled);

// Paste mode of the reader: one object element of a clipboard fragment is added,
// with everything below it, under a node of the open document.

// A shortcut of a fragment, as the reader meets it.
struct FragmentShortcut {
    QChar letter;       // TypeLetter::NoduleShort, AlternativeShort or AsideShort
    int storedId = 0;   // its identifier in the fragment
    int targetId = 0;   // the identifier, in the fragment, of the object it refers to
    QString parentKey;  // the tree key of the comment or response it goes under
};

enum class FragmentShortcutChoice {
    // Created at once, referring to the object that holds the stored target
    // identifier in the open document.
    Original,
    // Created at once, referring to the copy of the target pasted from the same
    // fragment (the fragment must hold the target).
    Copy,
    // Not created; its place stays free for the caller to fill later.
    LeaveOut,
};

// Decides what happens to each shortcut of a fragment being pasted.
class FragmentShortcutPolicy {
public:
    virtual ~FragmentShortcutPolicy() = default;
    virtual FragmentShortcutChoice Choose(const FragmentShortcut& shortcut) = 0;
};

// What reading a fragment has added so far.
struct FragmentRead {
    // The key of the pasted object, set as soon as it exists; empty when the
    // pasted object is a shortcut that was left out.
    QString topKey;
    // Identifier in the fragment -> identifier used, for the pasted comments,
    // responses and tips.
    IdMap<int> nodules, alternatives, asides;
    // The keys of the shortcuts created whose texts are still placeholders: those
    // read before their target. The others show their final text and endpoint
    // mark at once.
    std::vector<QString> shortcutKeys;
};

// What the reader takes from an object element of a fragment, read ahead of a
// paste: identifiers as numbers, the name and text unescaped.
struct FragmentObjectValues {
    int objectID = 0;
    int agentID = 0;   // comments and tips
    int targetID = 0;  // shortcuts: the object referred to
    QString name, text;
    bool conclusion = false;
};

// The elements of a clipboard fragment, read from its XML text once so that the
// paste and the checks before it need not read the text again.
struct FragmentElement {
    QString name;
    QXmlStreamAttributes attributes;
    int depth = 0;  // 1 for the root element
    // Object elements whose values read well, once PrepareFragmentElements ran;
    // the reader reads the attributes of the others (and refuses them as before).
    std::optional<FragmentObjectValues> values;
};
using FragmentElements = std::vector<FragmentElement>;

// The elements of a fragment's XML text, in document order. Raises TalveroError
// (ErrorNumber::BadValue) when the text is not well-formed, holds a document type
// declaration or an entity reference, or has no root element.
FragmentElements ReadFragmentElements(const QString& xml);

// The type letter of an object element's name ("nodule", "alternativeShort", ...);
// None for any other element.
QChar ObjectLetterOfElement(QStringView element);

// Reads ahead the values of every object element, as ReadFragment would read
// them, so that a paste only takes them over. Their texts are strings of their
// own: they never keep the fragment's whole text alive, and every paste of the
// fragment shares them. Costs what reading them costs: worth it where the
// fragment is decoded ahead, off the paste's path.
void PrepareFragmentElements(FragmentElements& elements);

// Reads the object element below the root element ("conversation") of a clipboard
// fragment and adds it, with everything below it, under parentKey through the
// tree operations (a comment or a comment shortcut under the conversation root, a
// comment or a response; anything else under a comment). Every object asks for
// its stored identifier (kept when free); names and texts are unescaped;
// characters and endpoint flags are taken over unchanged. The node texts of
// shortcuts read before their target are left as placeholders for the shortcut
// fix-up, which is the caller's (`read.shortcutKeys`).
//
// A fragment that does not describe a valid piece of conversation raises
// TalveroError (ErrorNumber::BadValue). What was added before the failure stays
// in the document: `read` tells the caller what to take away.
void ReadFragment(ConversationTree& tree, const FragmentElements& elements, const QString& parentKey,
                  FragmentShortcutPolicy& shortcuts, FragmentRead& read);

}  // namespace talvero
