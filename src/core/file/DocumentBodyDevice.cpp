/*
 * Streams a document file's body as UTF-8: the bytes between 8-byte markers at each end are read
 * in 256 KiB pieces, decoded by DecodeBase64Bytes and, unless the body was found to be UTF-8,
 * converted from Windows-1252. BodyIsUtf8 makes a separate first pass over the same pieces. Each
 * device seeks to the body itself, so a new device reads it from the start.
 */
#include "core/file/DocumentBodyDevice.h"

#include "core/diag/TalveroError.h"
#include "core/model/TextEncoding.h"

#include <cstring>

namespace talvero {

namespace {
// Raw body bytes per piece; a multiple of four keeps the base64 groups whole.
constexpr qint64 kRawPiece = 256 * 1024;
constexpr qint64 kMarker = 8;
}  // namespace

DocumentBodyDevice::DocumentBodyDevice(QIODevice& file, qint64 fileSize, bool utf8)
    : m_file(file), m_left(fileSize - 2 * kMarker), m_utf8(utf8) {
    // m_left is already set from fileSize, but a file this short throws here before m_left is ever
    // used.
    if (fileSize < 2 * kMarker) Fail(ErrorNumber::BadValue, QStringLiteral("The document file is too short."));
    if (!m_file.seek(kMarker)) Fail(ErrorNumber::BadValue, QStringLiteral("The document file cannot be read."));
}

bool DocumentBodyDevice::NextRawPiece(QIODevice& file, qint64& left, QByteArray& decoded) {
    if (left <= 0) return false;
    // The last piece may be shorter: a 300 KiB body gives one piece of 256 KiB, then one of 44
    // KiB.
    const qint64 want = std::min(left, kRawPiece);
    QByteArray raw(want, Qt::Uninitialized);
    if (file.read(raw.data(), want) != want) Fail(ErrorNumber::BadValue, QStringLiteral("The document file cannot be read."));
    left -= want;
    decoded = DecodeBase64Bytes(raw.constData(), want);
    return true;
}

bool DocumentBodyDevice::BodyIsUtf8(QIODevice& file, qint64 fileSize) {
    if (fileSize < 2 * kMarker) Fail(ErrorNumber::BadValue, QStringLiteral("The document file is too short."));
    if (!file.seek(kMarker)) Fail(ErrorNumber::BadValue, QStringLiteral("The document file cannot be read."));
    qint64 left = fileSize - 2 * kMarker;
    Utf8Detector detector;
    QByteArray decoded;
    while (NextRawPiece(file, left, decoded)) detector.Feed(decoded);
    return detector.IsUtf8();
}

void DocumentBodyDevice::DropXmlDeclaration(QByteArray& utf8) {
    static const QByteArray kBom("\xEF\xBB\xBF");
    // The byte-order mark is skipped for the check, and lies before the declaration, so it is
    // removed together with it.
    const qsizetype start = utf8.startsWith(kBom) ? kBom.size() : 0;
    const QByteArrayView rest = QByteArrayView(utf8).sliced(start);
    // "<?xml" followed by white space; "<?xml-stylesheet" and the like are not declarations.
    if (!rest.startsWith("<?xml") || rest.size() < 6 || !QChar::isSpace(static_cast<uchar>(rest[5]))) return;
    const qsizetype end = utf8.indexOf("?>", start);
    if (end < 0) return;  // not well-formed: the reader says so
    utf8.remove(0, end + 2);
}

qint64 DocumentBodyDevice::readData(char* data, qint64 maxSize) {
    qint64 copied = 0;
    while (copied < maxSize) {
        if (m_at >= m_piece.size()) {
            if (m_done) break;
            QByteArray decoded;
            if (!NextRawPiece(m_file, m_left, decoded)) {
                m_done = true;
                break;
            }
            m_piece = m_utf8 ? decoded : Windows1252ToUtf8(decoded);
            // Only the first piece can begin the document; later pieces pass through unchanged.
            if (!m_started) DropXmlDeclaration(m_piece);
            m_started = true;
            m_at = 0;
            continue;
        }
        const qint64 n = std::min<qint64>(maxSize - copied, m_piece.size() - m_at);
        std::memcpy(data + copied, m_piece.constData() + m_at, static_cast<size_t>(n));
        m_at += n;
        copied += n;
    }
    // A call that reaches the end after copying bytes returns their count; -1 comes only on the
    // next call.
    return copied == 0 && m_done ? -1 : copied;
}

}  // namespace talvero
