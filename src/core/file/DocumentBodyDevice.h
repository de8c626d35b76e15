#pragma once

#include <QIODevice>

namespace talvero {

// The XML of a document file, read piece by piece: the scrambled body between
// "xmlText=" and "eof=true" is decoded as it is read and handed out as UTF-8,
// so no copy of the whole document is ever held.
class DocumentBodyDevice : public QIODevice {
public:
    // file: the document file, open for reading; its body starts at byte 8 and
    // ends 8 bytes before the end. utf8: how the decoded bytes read (BodyIsUtf8).
    DocumentBodyDevice(QIODevice& file, qint64 fileSize, bool utf8);

    // Whether the decoded body of the file reads as UTF-8; one pass over it.
    static bool BodyIsUtf8(QIODevice& file, qint64 fileSize);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_piece.size() - m_at + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_done && m_at >= m_piece.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // Reads and decodes the next raw piece of the body; false at its end.
    static bool NextRawPiece(QIODevice& file, qint64& left, QByteArray& decoded);

    // The decoded body is text already: an XML declaration at its start that
    // names an encoding must not make the XML reader decode it a second time,
    // so it is left out of the first piece.
    static void DropXmlDeclaration(QByteArray& utf8);

    QIODevice& m_file;
    qint64 m_left;  // raw body bytes not read yet
    bool m_utf8;
    bool m_done = false;
    bool m_started = false;
    QByteArray m_piece;
    qsizetype m_at = 0;
};

}  // namespace talvero
