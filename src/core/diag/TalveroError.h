#pragma once

#include <QString>
#include <exception>
#include <string>

namespace talvero {

// Error numbers raised by the core. The damaged-file number is the one the
// Open command lets pass quietly.
namespace ErrorNumber {
constexpr int InvalidArgument = 5;
constexpr int KeyNotFound = 9;
constexpr int BadValue = 13;
constexpr int DuplicateKey = 457;
constexpr int DamagedFile = -2147220504;  // application error base 0x80040000 + 1000
}  // namespace ErrorNumber

extern const char* const kDamagedFileMessage;

// The failure type that every core operation raises and every handler catches.
class TalveroError : public std::exception {
public:
    TalveroError(int number, QString description, QString source = QString());

    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& source() const { return m_source; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_number;
    QString m_description;
    QString m_source;
    std::string m_what;
};

[[noreturn]] void Fail(int number, const QString& description);

}  // namespace talvero
