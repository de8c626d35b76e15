#include "ui/app/CutSettling.h"

#include "core/session/DocumentSession.h"

#include <QCoreApplication>
#include <QEvent>

namespace talvero {

namespace {
// How often the reading back is looked at while the window waits for events.
constexpr int kPollMs = 5;

// Input that may start a command. Moving the pointer, hovering and scrolling
// do not: they go on while the copy is read back.
bool ActsOnTheDocument(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}
}  // namespace

CutSettling::CutSettling(DocumentSession& session) : m_session(session) {
    connect(&m_poll, &QTimer::timeout, this, [this] { Settle(false); });
}

CutSettling::~CutSettling() { Stop(); }

void CutSettling::Watch() {
    if (!m_session.CutCheckPending()) return;
    m_poll.start(kPollMs);
    // Installing it again only moves it to the front: it is called once.
    QCoreApplication::instance()->installEventFilter(this);
}

void CutSettling::Settle(bool wait) {
    if (m_session.SettleCut(wait) != DocumentSession::CutCheck::Pending) Stop();
}

void CutSettling::Stop() {
    m_poll.stop();
    QCoreApplication::instance()->removeEventFilter(this);
}

bool CutSettling::eventFilter(QObject*, QEvent* event) {
    if (!ActsOnTheDocument(event)) return false;
    if (!m_session.CutCheckPending()) {
        Stop();
        return false;
    }
    if (m_session.CutTextReadsBack()) {
        Settle(true);
        return false;
    }
    // Taking the cut back reloads the panels: not under an event on its way.
    m_poll.start(0);
    return true;
}

}  // namespace talvero
