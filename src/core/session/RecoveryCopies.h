#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace talvero {

class ConversationDocument;
class DocumentSession;

// A recovery copy found in the recovery folder.
struct RecoveryCopy {
    QString copyPath;      // the copy: an ordinary document
    QString originalPath;  // the document it belongs to; empty for a never-saved one
    QDateTime written;     // when the copy was last written
};

// What the recovery folder holds that the author should hear about.
struct RecoveryListing {
    // Copies newer than their documents, of documents that are missing, or of
    // never-saved documents; the oldest first.
    std::vector<RecoveryCopy> copies;
    // One message for each copy that cannot be matched to its document; such a
    // copy stays where it is.
    QStringList problems;
};

// The folder of recovery copies. Each copy is an ordinary ".cvd" document named
// after its document ("ward-round (recovered).cvd", "Untitled (recovered).cvd",
// "ward-round (recovered 2).cvd" when that name is taken), with a sidecar file
// beside it ("<copy>.origin") naming the document it belongs to.
class RecoveryFolder {
public:
    explicit RecoveryFolder(const QString& folder);
    const QString& Folder() const { return m_folder; }

    // The path a document's changes are saved to; empty for a never-saved one.
    static QString OriginalPathOf(const ConversationDocument& document);

    // Claims a free copy name for the document at originalPath (empty when never
    // saved) by creating its sidecar, and returns the copy's path. A name in use
    // by any copy, sidecar or other file is never taken.
    QString Reserve(const QString& originalPath) const;
    // Writes the document to the copy, atomically: a failure leaves the previous
    // copy intact. The document itself is not touched.
    static void Write(const ConversationDocument& document, const QString& copyPath);
    // Removes the copy and its sidecar.
    static void Remove(const QString& copyPath);

    // The copies worth offering at start-up, and the copies that cannot be matched.
    RecoveryListing List() const;

    static QString SidecarPath(const QString& copyPath);

private:
    QString m_folder;  // ends without a separator
};

// Keeps the recovery copy of the session's document: written when asked and
// something changed since the last copy, removed when the changes are saved or
// given up. A copy is reserved anew for each document, so an older copy in the
// folder (say, one the author chose to decide about later) is never overwritten.
class DocumentRecovery {
public:
    DocumentRecovery(DocumentSession& session, const QString& folder);

    // Writes the copy when the document has unsaved changes that the copy does
    // not hold yet. Returns whether it wrote. Write failures raise TalveroError.
    bool WriteIfChanged();
    // Removes the document's copy, if it has one.
    void Discard();
    // The recovered copy the author opened becomes the document's copy: it is
    // rewritten on the next change and removed when the document is saved.
    void Adopt(const RecoveryCopy& copy);
    // The document's copy; empty while it has none.
    const QString& CopyPath() const { return m_copyPath; }
    const RecoveryFolder& Folder() const { return m_folder; }

private:
    DocumentSession& m_session;
    RecoveryFolder m_folder;
    QString m_copyPath;
    QString m_copyOrigin;  // the document path the copy was reserved for
    std::uint64_t m_copiedAt = 0;
    bool m_written = false;
};

}  // namespace talvero
