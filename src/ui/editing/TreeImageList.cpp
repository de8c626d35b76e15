/*
 * Supplies the tree's icons by key and caches each after first use. Icon tries "<key>.ico" in the
 * icons folder and falls back to a drawn square whose colour comes from the key's prefix.
 * PictureFor hands out lasting Picture entries that fetch their icon through the list when
 * painted.
 */
#include "ui/editing/TreeImageList.h"

#include "core/editing/TreeIcons.h"

#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

namespace talvero {

TreeImageList::TreeImageList(const QString& iconsPath) : m_iconsPath(iconsPath) {}

QStringList TreeImageList::Keys() {
    return {TreeIcon::Conversation, TreeIcon::Nodule,  TreeIcon::NoduleConclusion, TreeIcon::NoduleShortCut,
            TreeIcon::NoduleConclusionShortCut, TreeIcon::NoduleInterruptShortCut, TreeIcon::Alternative,
            TreeIcon::AlternativeShortCut, TreeIcon::Aside, TreeIcon::AsideShortCut};
}

namespace {
QIcon Drawn(const QString& key) {
    QColor color(0x5a, 0x6b, 0x7d);
    // Keys beginning with nodule, alternative or aside each get their own colour; any other key
    // keeps the grey.
    if (key.startsWith(QLatin1String("nodule"))) color = QColor(0x2f, 0x6f, 0xb3);
    else if (key.startsWith(QLatin1String("alternative"))) color = QColor(0x3a, 0x9a, 0x4f);
    else if (key.startsWith(QLatin1String("aside"))) color = QColor(0xd0, 0x8a, 0x1e);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(color.darker(140));
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 3, 3);
    return QIcon(pixmap);
}
}  // namespace

QIcon TreeImageList::Icon(const QString& key) const {
    auto it = m_icons.constFind(key);
    if (it != m_icons.constEnd()) return *it;
    const QString file = m_iconsPath + key + QStringLiteral(".ico");
    QIcon icon;
    // With no icons folder no file is looked for. A file that loads as a null icon also falls back
    // to the drawn picture.
    if (!m_iconsPath.isEmpty() && QFileInfo::exists(file)) icon = QIcon(file);
    if (icon.isNull()) icon = Drawn(key);
    // Cached whichever way it was made, so the folder is checked only once per key.
    m_icons.insert(key, icon);
    return icon;
}

const TreeImageList::Picture& TreeImageList::PictureFor(const QString& key) const {
    for (const auto& picture : m_pictures)
        if (picture->key == key) return *picture;
    // Held through unique_ptr, so a returned reference stays valid as the vector grows.
    m_pictures.push_back(std::make_unique<const Picture>(Picture{key, this}));
    return *m_pictures.back();
}

}  // namespace talvero
