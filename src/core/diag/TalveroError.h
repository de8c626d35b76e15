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

// True for application error numbers, hexadecimal 80040001 to 8004FFFE.
bool IsApplicationErrorNumber(int number);

// Raises an application error to the caller. While an earlier raise is still on
// its way up, the error being handled (when given) is raised again unchanged.
[[noreturn]] void RaiseError(int number, int moduleBase, const QString& moduleName, int procedureNumber,
                             const QString& procedureName, int lineNumber, const QString& description,
                             bool setSource, const TalveroError* current = nullptr);

[[noreturn]] void RaiseUserError(int number, const QString& description);

// Marks a raised error as handled without the program ending (File > Open).
void ClearRaising();
bool IsRaising();

}  // namespace talvero
