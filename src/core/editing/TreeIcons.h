#pragma once

#include <QString>

namespace talvero {

// Image keys of the tree icons.
namespace TreeIcon {
inline const QString Conversation = QStringLiteral("conversation");
inline const QString Nodule = QStringLiteral("nodule");
inline const QString NoduleConclusion = QStringLiteral("noduleConclusion");
inline const QString NoduleShortCut = QStringLiteral("noduleShortCut");
inline const QString NoduleConclusionShortCut = QStringLiteral("noduleConclusionShortCut");
inline const QString NoduleInterruptShortCut = QStringLiteral("noduleInterruptShortCut");
inline const QString Alternative = QStringLiteral("alternative");
inline const QString AlternativeShortCut = QStringLiteral("alternativeShortCut");
inline const QString Aside = QStringLiteral("aside");
inline const QString AsideShortCut = QStringLiteral("asideShortCut");
}  // namespace TreeIcon

inline const QString kConversationNodeText = QStringLiteral("Conversation");
inline const QString kShortcutTextPrefix = QStringLiteral("Shortcut to...");
// Name argument that makes a shortcut show kPlaceholderText until the shortcut
// fix-up runs, for shortcuts read before their target.
inline const QString kPlaceholderName = QStringLiteral("-1");
inline const QString kPlaceholderText = QStringLiteral("zVxTempName");

}  // namespace talvero
