#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

#include <memory>
#include <vector>

namespace talvero {

// One picture per tree icon key, loaded from "<key>.ico" in the icons folder;
// a key whose file is missing gets a plain picture drawn here, never a failure.
class TreeImageList {
public:
    // A picture key and the list it is drawn from, kept once for all the nodes
    // that show it, so that a node holds one pointer for its picture.
    struct Picture {
        QString key;
        const TreeImageList* list;
        QIcon Icon() const { return list->Icon(key); }
    };

    explicit TreeImageList(const QString& iconsPath = QString());
    QIcon Icon(const QString& key) const;
    // The entry for a key, made when first asked for; it lasts as long as the list.
    const Picture& PictureFor(const QString& key) const;
    static QStringList Keys();

private:
    QString m_iconsPath;
    mutable QHash<QString, QIcon> m_icons;
    // A handful: found by a look along them, which costs less than hashing the key
    // for every node added.
    mutable std::vector<std::unique_ptr<const Picture>> m_pictures;
};

}  // namespace talvero
