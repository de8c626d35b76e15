#pragma once

#include <QObject>
#include <QTimer>

namespace talvero {

class DocumentSession;

// Settles a cut whose clipboard text is still being read back, before the author
// can act on the cut: as soon as the reading back ends, and at the latest before
// the next input reaches the window. A cut to be taken back is taken back from
// the event loop, never from inside the handling of an event; the input that met
// it meanwhile is dropped.
class CutSettling : public QObject {
public:
    explicit CutSettling(DocumentSession& session);
    ~CutSettling() override;

    // Starts watching the session's pending cut, if it has one.
    void Watch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Settle(bool wait);
    void Stop();

    DocumentSession& m_session;
    QTimer m_poll;
};

}  // namespace talvero
