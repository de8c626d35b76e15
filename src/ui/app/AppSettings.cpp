/*
 * Stores the application's settings as text in an INI file through QSettings, each value addressed
 * as "section/key". Numbers are read back from their text, and the recent-documents list is kept
 * as numbered keys that are rewritten in full on every change.
 */
#include "ui/app/AppSettings.h"

#include "core/diag/TalveroError.h"

#include <QSettings>

namespace talvero {

const QString AppSettings::StartUp = QStringLiteral("StartUp");
const QString AppSettings::Settings = QStringLiteral("Settings");
const QString AppSettings::Recent = QStringLiteral("Recent");

namespace {
QString RecentKey(int number) { return QStringLiteral("File%1").arg(number); }
}  // namespace

// An empty path uses the per-user INI location for the organization and application name; any
// other path is opened as an INI file of its own.
AppSettings::AppSettings(const QString& filePath)
    : m_settings(filePath.isEmpty()
                     ? std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Talvero"),
                                                   QStringLiteral("Talvero"))
                     : std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

AppSettings::~AppSettings() = default;

QString AppSettings::Read(const QString& section, const QString& key, const QString& defaultValue) const {
    return m_settings->value(section + QLatin1Char('/') + key, defaultValue).toString();
}

int AppSettings::ReadNumber(const QString& section, const QString& key, int defaultValue) const {
    // The default goes through the same text path, so a missing key yields defaultValue.
    const QString text = Read(section, key, QString::number(defaultValue));
    bool ok = false;
    // The trimmed text must parse as a short: " 12 " gives 12, while "abc" or "40000" fails with
    // BadValue.
    const int value = text.trimmed().toShort(&ok);
    if (!ok) Fail(ErrorNumber::BadValue, QStringLiteral("Type mismatch: the setting %1 holds \"%2\".").arg(key, text));
    return value;
}

void AppSettings::Write(const QString& section, const QString& key, const QString& value) {
    m_settings->setValue(section + QLatin1Char('/') + key, value);
}

void AppSettings::Sync() { m_settings->sync(); }

QStringList AppSettings::RecentDocuments() const {
    QStringList paths;
    for (int number = 1; number <= kRecentCount; ++number) {
        const QString path = Read(Recent, RecentKey(number), QString());
        // Empty and repeated entries are skipped, so the list may be shorter than kRecentCount.
        if (!path.isEmpty() && !paths.contains(path)) paths << path;
    }
    return paths;
}

void AppSettings::WriteRecentDocuments(const QStringList& paths) {
    for (int number = 1; number <= kRecentCount; ++number) {
        // Keys past the list's end are removed, so a list of 4 leaves File5 and File6 absent; the
        // file is then synced.
        if (number <= paths.size()) Write(Recent, RecentKey(number), paths[number - 1]);
        else m_settings->remove(Recent + QLatin1Char('/') + RecentKey(number));
    }
    Sync();
}

void AppSettings::AddRecentDocument(const QString& path) {
    QStringList paths = RecentDocuments();
    // Removing first moves an entry already present to the front: [A, B, C] plus B gives [B, A,
    // C]; a seventh entry is cut off.
    paths.removeAll(path);
    paths.prepend(path);
    WriteRecentDocuments(paths.mid(0, kRecentCount));
}

void AppSettings::RemoveRecentDocument(const QString& path) {
    QStringList paths = RecentDocuments();
    // Writes only when the path was in the list.
    if (paths.removeAll(path) > 0) WriteRecentDocuments(paths);
}

}  // namespace talvero
