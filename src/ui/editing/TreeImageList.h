#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

namespace talvero {

// One picture per tree icon key, loaded from "<key>.ico" in the icons folder;
// a key whose file is missing gets a plain picture drawn here, never a failure.
class TreeImageList {
public:
    explicit TreeImageList(const QString& iconsPath = QString());
    QIcon Icon(const QString& key) const;
    static QStringList Keys();

private:
    QString m_iconsPath;
    mutable QHash<QString, QIcon> m_icons;
};

}  // namespace talvero
