#pragma once

#include <QString>
#include <QStringList>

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

    // The documents opened or saved last, the latest first, at most kRecentCount
    // (section "Recent", keys "File1" onwards).
    QStringList RecentDocuments() const;
    // Puts the document first, once.
    void AddRecentDocument(const QString& path);
    void RemoveRecentDocument(const QString& path);
    static constexpr int kRecentCount = 6;

    static const QString StartUp;
    static const QString Settings;
    static const QString Recent;

private:
    void WriteRecentDocuments(const QStringList& paths);

    std::unique_ptr<QSettings> m_settings;
};

}  // namespace talvero
