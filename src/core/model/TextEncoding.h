#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringView>

namespace talvero {

// Text transforms between the object model and the outside world: XML
// attribute escaping, web-form body protection, single-line names and the
// scrambled base64 that wraps a saved document. All functions are pure.

// The 64 characters of the scrambled base64, in digit order (0 to 63).
extern const char kDocumentAlphabet[];

// Makes a free text safe and single-line for an XML attribute.
QString EscapeText(const QString& text);
// Undoes EscapeText. Every line break token comes back as CR LF, and entity
// texts or token words that were part of the original text come back decoded.
QString UnescapeText(const QString& text);
// Hides "&", "=" and "%" (the web form field separators). No inverse.
QString CheckFlashText(const QString& text);
// Turns CR LF, a lone CR and a lone LF into one blank each.
QString RemoveLineBreaks(const QString& text);

// The alphabet character of a six-bit value; empty outside 0 to 63.
QString EncodeBase64Digit(int value);
// The digit value of a single alphabet character (case-sensitive); -1 for the
// empty text, a character outside the alphabet or a text of several characters.
int DecodeBase64Digit(const QString& ch);

// Scrambled base64 of a text (see EncodeTextBytes for the byte form of the text).
QString encryptBase64(const QString& text);
// Inverse of encryptBase64. Never rejects its input: characters outside the
// alphabet count as -1. With fileFlag the text is a whole document file: its
// first and last eight characters are dropped unexamined; a text shorter than
// 16 characters then fails with ErrorNumber::BadValue.
QString decryptBase64(const QString& text, bool fileFlag);

// prefix + encryptBase64(text), built in one piece. A scrambled text holds no
// character that EscapeText changes.
QString PrefixedEncryptBase64(QStringView prefix, const QString& text);
// decryptBase64(body.toString(), false), read straight from the characters
// (any character outside the alphabet counts as -1).
QString DecryptBase64Text(QStringView body);

// Byte form of a text: one Windows-1252 byte per character when every character
// is representable in Windows-1252 (the five bytes that code page leaves
// undefined stand for U+0081, U+008D, U+008F, U+0090 and U+009D). Otherwise,
// or when those bytes would themselves read as multi-byte UTF-8, the whole
// text is written as UTF-8, so that DecodeTextBytes gives back the text exactly.
QByteArray EncodeTextBytes(const QString& text);
// Reads bytes as UTF-8 when they are valid UTF-8 holding at least one
// multi-byte sequence, otherwise as Windows-1252.
QString DecodeTextBytes(const QByteArray& bytes);
// Same decision as DecodeTextBytes, but yields UTF-8 bytes (the input itself
// when it is already read as UTF-8 or is plain ASCII).
QByteArray DecodeTextBytesToUtf8(const QByteArray& bytes);

// Decides, piece by piece, how a byte stream reads by the rule of
// DecodeTextBytes: as UTF-8 when it is valid UTF-8 holding a multi-byte
// sequence, otherwise as Windows-1252.
class Utf8Detector {
public:
    void Feed(const QByteArray& bytes);
    // After the last piece.
    bool IsUtf8() const { return m_valid && m_multiByte && m_carry.isEmpty(); }

private:
    QByteArray m_carry;  // an incomplete sequence at the end of the last piece
    bool m_valid = true;
    bool m_multiByte = false;
};

// Decides, text by text, how a document made of these texts is stored: true when
// EncodeTextBytes would write the whole document as UTF-8. Text outside the
// added texts must be ASCII.
class TextCodingChooser {
public:
    void Add(const QString& text);
    bool UseUtf8() const { return m_needsUtf8 || (m_nonAscii && m_allReadAsUtf8); }

private:
    bool m_needsUtf8 = false;      // some character has no Windows-1252 byte
    bool m_nonAscii = false;       // some character is not ASCII
    bool m_allReadAsUtf8 = true;   // every text's Windows-1252 bytes are valid UTF-8
};

// Writes a document file piece by piece: "xmlText=", the scrambled body of the
// UTF-8 XML handed to it (stored as UTF-8 or as Windows-1252 as chosen), and
// "eof=true" at Finish. The bytes equal WrapDocumentBody of the same XML when
// the choice is the one TextCodingChooser makes for it.
class ScrambledDocumentWriter {
public:
    ScrambledDocumentWriter(QIODevice& out, bool utf8);
    void WriteUtf8(const char* data, qsizetype length);
    void Finish();

private:
    void PutBytes(const unsigned char* bytes, qsizetype length);
    void Flush();

    QIODevice& m_out;
    bool m_utf8;
    QByteArray m_utf8Carry;    // an incomplete UTF-8 sequence (Windows-1252 output)
    unsigned char m_group[3];  // bytes waiting for a whole base64 group
    int m_grouped = 0;
    QByteArray m_buffer;       // encoded text waiting to be written
};

// Windows-1252 bytes as UTF-8, whatever they look like.
QByteArray Windows1252ToUtf8(const QByteArray& bytes);

// Scrambled base64 of raw bytes, as ASCII alphabet characters. No filler.
QByteArray EncodeBase64Bytes(const QByteArray& bytes);
// Lenient inverse of EncodeBase64Bytes over raw alphabet bytes: a byte outside
// the alphabet counts as -1, and each output byte of a group is written only
// when the digit it ends with is valid.
QByteArray DecodeBase64Bytes(const char* data, qsizetype length);

// Whole document file content for an XML text: "xmlText=" + scrambled body + "eof=true".
QByteArray WrapDocumentBody(const QString& xmlText);
// XML text of a document file as UTF-8 bytes. The first and last eight bytes
// are dropped unexamined; content shorter than 16 bytes fails with
// ErrorNumber::BadValue.
QByteArray UnwrapDocumentToUtf8(const QByteArray& fileContent);

}  // namespace talvero
