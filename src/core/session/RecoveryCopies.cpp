/*
 * Keeps recovery copies of documents in one folder, each copy beside a sidecar that names the
 * document path it came from; the sidecar is written first, and creating it claims the copy's
 * name. RecoveryFolder reserves names, writes, removes and lists copies, and offers only those
 * whose sidecar reads whole and which are not older than an existing document. DocumentRecovery
 * manages the open session's single copy. WriteIfChanged writes it when the session's change count
 * has moved since the last write, and reserves a new name when the document's path changed.
 * Discard deletes the copy, and Adopt takes over a listed copy as already current.
 */
#include "core/session/RecoveryCopies.h"

#include "core/diag/TalveroError.h"
#include "core/file/DocumentFile.h"
#include "core/file/DocumentLocation.h"
#include "core/model/ConversationDocument.h"
#include "core/session/DocumentSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace talvero {

namespace {

const QString kCopyExtension = QStringLiteral(".cvd");
const QString kSidecarExtension = QStringLiteral(".origin");
// The sidecar's first line; a sidecar without it was not written whole.
const QByteArray kSidecarHeader = QByteArrayLiteral("Talvero recovery copy");
const QByteArray kOriginField = QByteArrayLiteral("origin=");
// Keeps the copy's file name well under the usual 255-byte limit.
constexpr int kMaxBaseNameLength = 100;
// A record holds one path; anything longer is not one of ours.
constexpr qint64 kMaxSidecarSize = 64 * 1024;

// The why phrase completes the sentence after the file name, for example "has no record of the
// document it belongs to".
QString UnmatchedMessage(const QString& copyPath, const QString& why) {
    const QFileInfo copy(copyPath);
    return QStringLiteral("The recovery copy \u201C%1\u201D %2, so it is not offered. It stays in %3 and opens "
                          "with File > Open.")
        .arg(copy.fileName(), why, QDir::toNativeSeparators(copy.absolutePath()));
}

// The original path a sidecar names, or why it names none.
struct SidecarRead {
    bool ok = false;
    QString originalPath;
    QString why;
};

SidecarRead ReadSidecar(const QString& sidecarPath) {
    SidecarRead read;
    QFile file(sidecarPath);
    if (!file.exists()) {
        read.why = QStringLiteral("has no record of the document it belongs to");
        return read;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        read.why = QStringLiteral("has a record of its document that cannot be read");
        return read;
    }
    // At most kMaxSidecarSize bytes are read, and a longer file is cut there. A whole record
    // "header\norigin=path\n" splits into three parts, the last one empty.
    const QList<QByteArray> lines = file.read(kMaxSidecarSize).split('\n');
    // This is set before the checks, so each early return below reports damage.
    read.why = QStringLiteral("has a damaged record of the document it belongs to");
    if (lines.size() < 2 || lines[0] != kSidecarHeader || !lines[1].startsWith(kOriginField)) return read;
    // Invalid UTF-8 in the path sets hasError, and the record then counts as damaged.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The path is everything after the field name on the second line. It may be empty, since
    // Reserve writes an empty path for an untitled document.
    const QString origin = utf8.decode(lines[1].mid(kOriginField.size()));
    if (utf8.hasError()) return read;
    read.ok = true;
    read.originalPath = origin;
    return read;
}

}  // namespace

RecoveryFolder::RecoveryFolder(const QString& folder) : m_folder(QDir::cleanPath(folder)) {}

QString RecoveryFolder::OriginalPathOf(const ConversationDocument& document) {
    // An untitled document has no original path, and the empty string then reaches Reserve and the
    // sidecar.
    if (document.FileName.isEmpty()) return QString();
    return document.FilePath + document.FileName + kCopyExtension;
}

QString RecoveryFolder::SidecarPath(const QString& copyPath) { return copyPath + kSidecarExtension; }

QString RecoveryFolder::Reserve(const QString& originalPath) const {
    if (!QDir().mkpath(m_folder))
        Fail(ErrorNumber::BadValue, QStringLiteral("Cannot create the recovery folder %1.").arg(m_folder));
    // The copy is named after the document's name part, or Untitled, cut to kMaxBaseNameLength
    // characters. For example, the base Quest gives Quest (recovered).cvd, then Quest (recovered
    // 2).cvd, and so on.
    QString base = originalPath.isEmpty() ? QStringLiteral("Untitled") : SplitDocumentPath(originalPath).name;
    if (base.isEmpty()) base = QStringLiteral("Untitled");
    base = base.left(kMaxBaseNameLength);
    const QByteArray sidecar = kSidecarHeader + '\n' + kOriginField + originalPath.toUtf8() + '\n';
    // Numbers are tried until a name is free: its copy does not exist and its sidecar can be
    // created new.
    for (int number = 1;; ++number) {
        const QString suffix =
            number == 1 ? QStringLiteral(" (recovered)") : QStringLiteral(" (recovered %1)").arg(number);
        const QString copyPath = m_folder + QLatin1Char('/') + base + suffix + kCopyExtension;
        // Creating the sidecar exclusively claims the name, even against another
        // running copy of the program.
        if (QFileInfo::exists(copyPath)) continue;
        QFile file(SidecarPath(copyPath));
        // NewOnly fails when the sidecar already exists, so that name is taken and the next number
        // is tried. Any other failure is reported through Fail.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists()) continue;
            Fail(ErrorNumber::BadValue,
                 QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
        }
        // After a short write or a failed flush, the sidecar is removed before the error is
        // reported, so the name is freed.
        if (file.write(sidecar) != sidecar.size() || !file.flush()) {
            const QString error = file.errorString();
            file.remove();
            Fail(ErrorNumber::BadValue, QStringLiteral("Cannot write %1: %2").arg(file.fileName(), error));
        }
        return copyPath;
    }
}

void RecoveryFolder::Write(const ConversationDocument& document, const QString& copyPath) {
    SaveFileTo(document, false, copyPath);
}

void RecoveryFolder::Remove(const QString& copyPath) {
    // Either file may be missing, and failures to remove are ignored.
    QFile::remove(copyPath);
    QFile::remove(SidecarPath(copyPath));
}

RecoveryListing RecoveryFolder::List() const {
    RecoveryListing listing;
    const QDir dir(m_folder);
    const QFileInfoList copies =
        dir.entryInfoList({QStringLiteral("*") + kCopyExtension}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& copy : copies) {
        const SidecarRead sidecar = ReadSidecar(SidecarPath(copy.filePath()));
        // A copy whose sidecar is missing, unreadable or damaged is reported in problems instead
        // of being offered.
        if (!sidecar.ok) {
            listing.problems << UnmatchedMessage(copy.filePath(), sidecar.why);
            continue;
        }
        const QFileInfo original(sidecar.originalPath);
        // A copy older than its document was overtaken by a later save; one of the
        // same time (file times can be coarse) is offered rather than missed.
        const bool worthOffering = sidecar.originalPath.isEmpty() || !original.exists() ||
                                   copy.lastModified() >= original.lastModified();
        if (worthOffering) listing.copies.push_back({copy.filePath(), sidecar.originalPath, copy.lastModified()});
    }
    // Oldest first.
    std::stable_sort(listing.copies.begin(), listing.copies.end(),
                     [](const RecoveryCopy& a, const RecoveryCopy& b) { return a.written < b.written; });
    return listing;
}

// ---- The open document's copy -------------------------------------------------------

DocumentRecovery::DocumentRecovery(DocumentSession& session, const QString& folder)
    : m_session(session), m_folder(folder) {}

bool DocumentRecovery::WriteIfChanged() {
    if (!m_session.HasUnsavedChanges()) return false;
    // m_copiedAt holds the change count at the last write, so an equal count means the copy is
    // current.
    if (m_written && m_session.ChangeCount() == m_copiedAt) return false;
    const QString origin = RecoveryFolder::OriginalPathOf(m_session.Document());
    // previous is the copy written under a former origin, and it is removed only after the new
    // copy is written.
    const QString previous = m_copyOrigin != origin ? m_copyPath : QString();
    // A name is reserved on the first write, or when the document's origin changed since the last
    // one.
    if (m_copyPath.isEmpty() || !previous.isEmpty()) {
        m_copyPath = m_folder.Reserve(origin);
        m_copyOrigin = origin;
    }
    // The count is taken before the write and stored only once Write returns.
    const std::uint64_t changes = m_session.ChangeCount();
    RecoveryFolder::Write(m_session.Document(), m_copyPath);
    m_copiedAt = changes;
    m_written = true;
    // A copy made under the document's former name goes only once the new one is safe.
    if (!previous.isEmpty()) RecoveryFolder::Remove(previous);
    return true;
}

void DocumentRecovery::Discard() {
    if (!m_copyPath.isEmpty()) RecoveryFolder::Remove(m_copyPath);
    m_copyPath.clear();
    m_copyOrigin.clear();
    // Clearing m_written makes the next WriteIfChanged write regardless of m_copiedAt.
    m_written = false;
}

// Later writes overwrite the adopted copy, and a change of origin replaces it with a newly
// reserved one.
void DocumentRecovery::Adopt(const RecoveryCopy& copy) {
    m_copyPath = copy.copyPath;
    m_copyOrigin = copy.originalPath;
    // The copy holds the document as it is now.
    m_copiedAt = m_session.ChangeCount();
    m_written = true;
}

}  // namespace talvero
