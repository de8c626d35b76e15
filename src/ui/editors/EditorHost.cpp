/*
 * Keeps a map from panel names to factories and swaps the single panel shown in a vertical layout.
 * The constructor registers a titled empty panel for each named kind and a bare widget for Blank.
 * A later Register with the same name overwrites that entry. LoadControl asks Create for a fresh
 * panel on every call and tags it with an object name and an editorName property.
 * EditorNameForType maps a tree node's type letter to a panel name.
 */
#include "ui/editors/EditorHost.h"

#include "core/model/TypeLetters.h"

#include <QLabel>
#include <QVBoxLayout>

namespace talvero {

namespace {
// A titled, still empty panel for object kinds whose editor is not built yet.
QWidget* TitledPanel(QWidget* parent, const QString& title) {
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    auto* label = new QLabel(title, panel);
    QFont font = label->font();
    font.setBold(true);
    // The title is a fifth larger than the label's default font.
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    layout->addWidget(label);
    layout->addStretch(1);
    return panel;
}
}  // namespace

QString EditorNameForType(QChar typeLetter) {
    if (typeLetter == TypeLetter::Conversation) return EditorName::Convers;
    if (typeLetter == TypeLetter::Nodule) return EditorName::Node;
    if (typeLetter == TypeLetter::NoduleShort) return EditorName::NodeShort;
    if (typeLetter == TypeLetter::Alternative) return EditorName::Alt;
    if (typeLetter == TypeLetter::AlternativeShort) return EditorName::AltShort;
    if (typeLetter == TypeLetter::Aside) return EditorName::Aside;
    if (typeLetter == TypeLetter::AsideShort) return EditorName::AsideShort;
    // Any other letter gives an empty name, and Create then makes a plain empty widget for it.
    return QString();
}

EditorHost::EditorHost(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    setAutoFillBackground(true);
    const std::pair<QString, QString> titled[] = {
        {EditorName::Convers, QStringLiteral("Conversation")},
        {EditorName::Node, QStringLiteral("Character Comment")},
        {EditorName::NodeShort, QStringLiteral("Character Comment Shortcut")},
        {EditorName::Alt, QStringLiteral("Learner Response")},
        {EditorName::AltShort, QStringLiteral("Learner Response Shortcut")},
        {EditorName::Aside, QStringLiteral("Coaching Tip")},
        {EditorName::AsideShort, QStringLiteral("Coaching Tip Shortcut")},
        {EditorName::Agent, QStringLiteral("Character")},
        {EditorName::PlayMode, QStringLiteral("Play Mode")},
    };
    for (const auto& [name, title] : titled)
        Register(name, [title = title](QWidget* p) { return TitledPanel(p, title); });
    Register(EditorName::Blank, [](QWidget* p) { return new QWidget(p); });
}

void EditorHost::Register(const QString& name, Factory factory) { m_factories[name] = std::move(factory); }

QWidget* EditorHost::Create(const QString& name) {
    auto it = m_factories.find(name);
    // An unregistered name still yields an empty panel, so m_current is never null after
    // LoadControl.
    QWidget* panel = it != m_factories.end() ? it->second(this) : new QWidget(this);
    panel->setObjectName(QStringLiteral("ctl"));
    panel->setProperty("editorName", name);
    return panel;
}

void EditorHost::LoadControl(const QString& name, bool keepPrevious) {
    QWidget* previous = m_current;
    // With keepPrevious the old panel stays in the layout below the new one, and m_current no
    // longer refers to it.
    if (previous && !keepPrevious) {
        m_layout->removeWidget(previous);
        previous->hide();
        // A panel may replace itself from inside its own handler: delete later.
        previous->deleteLater();
    }
    m_currentName = name;
    m_current = Create(name);
    m_layout->addWidget(m_current);
    m_current->show();
}

void EditorHost::SetFillerShown(bool shown) {
    QPalette pal = palette();
    // White while the filler shows; otherwise the parent's window colour, or the host's current
    // one when it has no parent.
    pal.setColor(QPalette::Window, shown ? QColor(Qt::white) : parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                                                               : pal.color(QPalette::Window));
    setPalette(pal);
}

}  // namespace talvero
