#include "CliDocument.h"

#include "core/diag/TalveroError.h"
#include "core/file/DocumentFile.h"

namespace talvero::cli {

void CliDocument::Open(const QString& path) {
    // The editor opens a broken ".xml" quietly into an empty document; here there
    // is nobody to look at the empty document, so it is reported like any other
    // file that will not load.
    if (m_session.Open(path) == LoadResult::NotParsed)
        throw TalveroError(ErrorNumber::DamagedFile, QString::fromLatin1(kDamagedFileMessage));
}

}  // namespace talvero::cli
