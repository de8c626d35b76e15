#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <map>

class QVBoxLayout;

namespace talvero {

// Holds the one property panel beside the tree. A panel is created anew for every
// selection, so it always shows the document's current state.
class EditorHost : public QWidget {
    Q_OBJECT
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;

    explicit EditorHost(QWidget* parent = nullptr);

    // Makes the factory the maker of the panel with the given name.
    void Register(const QString& name, Factory factory);
    // Replaces the panel by a new one of the given name. While keepPrevious is
    // set the old panel is not removed (the window is still loading).
    void LoadControl(const QString& name, bool keepPrevious = false);

    QString CurrentName() const { return m_currentName; }
    QWidget* Current() const { return m_current; }

    // The white filler below a panel, shown while the window is maximised.
    void SetFillerShown(bool shown);

private:
    QWidget* Create(const QString& name);

    std::map<QString, Factory> m_factories;
    QVBoxLayout* m_layout;
    QWidget* m_current = nullptr;
    QString m_currentName;
};

// Names of the panels.
namespace EditorName {
inline const QString Blank = QStringLiteral("ctlBlankEditor");
inline const QString Convers = QStringLiteral("ctlConversEditor");
inline const QString Node = QStringLiteral("ctlNodeEditor");
inline const QString NodeShort = QStringLiteral("ctlNodeShortEditor");
inline const QString Alt = QStringLiteral("ctlAltEditor");
inline const QString AltShort = QStringLiteral("ctlAltShortEditor");
inline const QString Aside = QStringLiteral("ctlAsideEditor");
inline const QString AsideShort = QStringLiteral("ctlAsideShortEditor");
inline const QString Agent = QStringLiteral("ctlAgentEditor");
inline const QString PlayMode = QStringLiteral("ctlPlayMode");
}  // namespace EditorName

// The panel of a tree node's type letter.
QString EditorNameForType(QChar typeLetter);

}  // namespace talvero
