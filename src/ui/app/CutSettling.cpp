#include "ui/app/CutSettling.h"

#include "core/session/DocumentSession.h"

#include <QCoreApplication>
#include <QEvent>

namespace talvero {

namespace {
// How often the reading back is looked at while the window waits for events.
constexpr int kPollMs = 5;

bool ActsOnTheDocument(const QEvent* event) {
    return event->isInputEvent() || event->type() == QEvent::Drop;
}
}  // namespace

CutSettling::CutSettling(DocumentSession& session) : m_session(session) {
    connect(&m_poll, &QTimer::timeout, this, [this] { Settle(false); });
}

CutSettling::~CutSettling() { Stop(); }

void CutSettling::Watch() {
    if (!m_session.CutCheckPending()) return;
    m_poll.start(kPollMs);
    if (!m_filtering) QCoreApplication::instance()->installEventFilter(this);
    m_filtering = true;
}

void CutSettling::Settle(bool wait) {
    if (m_session.SettleCut(wait) != DocumentSession::CutCheck::Pending) Stop();
}

void CutSettling::Stop() {
    m_poll.stop();
    if (m_filtering) QCoreApplication::instance()->removeEventFilter(this);
    m_filtering = false;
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
