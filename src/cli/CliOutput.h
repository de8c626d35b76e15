#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace talvero::cli {

// Where a command writes. Text always leaves as UTF-8, whatever the locale says.
class CliOutput {
public:
    CliOutput(std::FILE* out, std::FILE* err) : m_out(out), m_err(err) {}

    void Out(const QByteArray& bytes);
    void Out(const QString& text) { Out(text.toUtf8()); }
    // One line on standard error, with its line end.
    void ErrLine(const QString& text);

    // Flushes both streams; false when standard output could not be written.
    bool Finish();

private:
    std::FILE* m_out;
    std::FILE* m_err;
    bool m_outFailed = false;
};

}  // namespace talvero::cli
