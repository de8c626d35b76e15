/*
 * Writes command output as raw bytes and remembers any short write to standard output. Finish then
 * reports the failure once at the end, rather than each Out call stopping the command.
 */
#include "CliOutput.h"

namespace talvero::cli {

void CliOutput::Out(const QByteArray& bytes) {
    if (bytes.isEmpty()) return;
    if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), m_out) != static_cast<size_t>(bytes.size()))
        m_outFailed = true;
}

void CliOutput::ErrLine(const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), m_err);
    std::fflush(m_err);
}

bool CliOutput::Finish() {
    if (std::fflush(m_out) != 0 || std::ferror(m_out)) m_outFailed = true;
    std::fflush(m_err);
    return !m_outFailed;
}

}  // namespace talvero::cli
