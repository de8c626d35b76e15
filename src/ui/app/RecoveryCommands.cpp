/*
 * Writes a recovery copy of the open document on a timer, and offers copies left from earlier
 * sessions. A tick is skipped while a modal dialog is open, and a write failure becomes status
 * text instead of propagating. OfferCopies asks Open, Discard or Later for each listed copy. The
 * first copy that opens is adopted by the recovery writer and ends the walk.
 */
#include "ui/app/RecoveryCommands.h"

#include "core/diag/TalveroError.h"
#include "core/file/DocumentLocation.h"
#include "ui/app/DocumentCommands.h"
#include "ui/diag/ErrorReport.h"
#include "ui/diag/UserPrompts.h"

#include <QApplication>
#include <QDir>
#include <QLocale>

namespace talvero {

namespace {
constexpr int kDefaultSeconds = 30;

QString OfferText(const RecoveryCopy& copy) {
    const QString lost =
        copy.originalPath.isEmpty()
            ? QStringLiteral("Talvero closed without saving a new conversation that had never been saved.")
            : QStringLiteral("Talvero closed without saving changes to \u201C%1\u201D (%2).")
                  .arg(SplitDocumentPath(copy.originalPath).name, QDir::toNativeSeparators(copy.originalPath));
    // The written time is shown in the user's locale, in its short format.
    return lost + QStringLiteral("\n\nA recovered copy was written %1. Open the recovered copy?")
                      .arg(QLocale().toString(copy.written, QLocale::ShortFormat));
}
}  // namespace

RecoveryCommands::RecoveryCommands(const PanelContext& context, DocumentCommands& documents, const QString& folder)
    : m_ctx(context), m_documents(documents), m_recovery(context.session, folder) {
    m_timer.setInterval(DefaultIntervalMs());
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Tick(); });
    m_timer.start();
}

int RecoveryCommands::DefaultIntervalMs() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("TALVERO_RECOVERY_SECONDS", &ok);
    // TALVERO_RECOVERY_SECONDS overrides the interval. If it is unset, not a number, zero or
    // negative, 30 seconds is used; "5" gives 5000 ms.
    return (ok && seconds > 0 ? seconds : kDefaultSeconds) * 1000;
}

void RecoveryCommands::Tick() {
    // A question open in the middle of a command may leave the document half
    // changed; the copy waits for the next tick.
    if (QApplication::activeModalWidget()) return;
    WriteNow();
}

void RecoveryCommands::WriteNow() {
    try {
        m_recovery.WriteIfChanged();
    } catch (const std::exception& e) {
        // A TalveroError gives its own description; any other exception falls back to what(), read
        // in the local 8-bit encoding.
        const auto* failure = dynamic_cast<const TalveroError*>(&e);
        m_ctx.window.SetStatusText(QStringLiteral("The recovery copy could not be written: ") +
                                   (failure ? failure->description() : QString::fromLocal8Bit(e.what())));
    }
}

bool RecoveryCommands::OfferCopies() {
    const RecoveryListing listing = m_recovery.Folder().List();
    // Listing problems are shown together in one message, and the copies that were found are still
    // offered.
    if (!listing.problems.isEmpty())
        ShowInfo(m_ctx.prompts, m_ctx.window.Window(), listing.problems.join(QStringLiteral("\n\n")));
    const QStringList buttons{QStringLiteral("Open Recovered Copy"), QStringLiteral("Discard"),
                              QStringLiteral("Later")};
    for (const RecoveryCopy& copy : listing.copies) {
        switch (AskThreeWay(m_ctx.prompts, m_ctx.window.Window(), OfferText(copy), buttons)) {
        case PromptAnswer::Yes:
            // A copy that does not open has already had its message shown; it stays in the folder
            // and the next copy is offered.
            if (m_documents.OpenRecoveredCopy(copy.copyPath, copy.originalPath)) {
                m_recovery.Adopt(copy);
                return true;
            }
            break;
        // Discard deletes the copy's file; Later and any other answer leave it for a later offer.
        case PromptAnswer::No: RecoveryFolder::Remove(copy.copyPath); break;
        default: break;  // later: the copy stays
        }
    }
    return false;
}

}  // namespace talvero
