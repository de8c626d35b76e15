#pragma once

#include "core/session/RecoveryCopies.h"
#include "ui/editors/PanelContext.h"

#include <QTimer>

namespace talvero {

class DocumentCommands;

// The window's side of recovery copies: a timer writes the open document's copy
// while it has unsaved changes, the failure report has it written at once, the
// copy goes once the changes are saved or given up, and at start-up the author
// hears of the copies an earlier run left and decides about each.
class RecoveryCommands {
public:
    // The recovery folder is created when the first copy is written.
    RecoveryCommands(const PanelContext& context, DocumentCommands& documents, const QString& folder);

    // How often the timer looks for changes to copy: 30 seconds, or the number
    // of seconds in TALVERO_RECOVERY_SECONDS.
    static int DefaultIntervalMs();
    void SetIntervalMs(int milliseconds) { m_timer.setInterval(milliseconds); }
    const QTimer& Timer() const { return m_timer; }
    // The open document's copy.
    DocumentRecovery& Current() { return m_recovery; }

    // Writes the copy now when something changed since the last one. Never
    // throws: a failed write is told in the status bar and tried again later.
    void WriteNow();
    // The document's unsaved changes were saved or given up: its copy goes.
    void DocumentSettled() { m_recovery.Discard(); }
    // Offers, one at a time, the copies an earlier run left: open, discard or
    // decide later. Stops once one is opened (one document is open at a time);
    // the rest stay for the next start. Returns whether one was opened.
    bool OfferCopies();

private:
    void Tick();

    PanelContext m_ctx;
    DocumentCommands& m_documents;
    DocumentRecovery m_recovery;
    QTimer m_timer;
};

}  // namespace talvero
