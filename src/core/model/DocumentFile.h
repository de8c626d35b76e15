#pragma once

#include <QString>

class QXmlStreamWriter;

namespace talvero {

class ConversationDocument;
class ConversationTree;
struct Nodule;
struct Alternative;
struct NoduleShort;
struct AlternativeShort;
struct aside;
struct asideShort;

// Writes conversation objects as XML elements. Publish mode leaves out what the
// web player does not need (names of comments, responses and tips, the counters
// and the conversation identifier). Deep conversations are written without
// recursion.
class DocumentWriter {
public:
    DocumentWriter(const ConversationDocument& document, QXmlStreamWriter& xml, bool publish);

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
    void WriteText(const QString& name, const QString& value);
    void WriteNumber(const QString& name, int value);

    const ConversationDocument& m_doc;
    QXmlStreamWriter& m_xml;
    bool m_publish;
};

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

}  // namespace talvero
