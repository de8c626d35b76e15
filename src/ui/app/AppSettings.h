#pragma once

#include <QString>

#include <memory>

class QSettings;

namespace talvero {

// The per-user settings: application "Talvero", sections "StartUp" and
// "Settings", every value stored as text. Tests point it at a file of their own.
class AppSettings {
public:
    // The user's configuration folder, or the given file.
    explicit AppSettings(const QString& filePath = QString());
    ~AppSettings();

    QString Read(const QString& section, const QString& key, const QString& defaultValue) const;
    // Reads a whole number; fails (TalveroError) when the stored text is not one.
    int ReadNumber(const QString& section, const QString& key, int defaultValue) const;
    void Write(const QString& section, const QString& key, const QString& value);
    void Sync();

    static const QString StartUp;
    static const QString Settings;

private:
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace talvero
