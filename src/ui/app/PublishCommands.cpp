/*
 * Puts gates in front of the core's publisher. The templates must have been found, the
 * conversation must have a file name (saving first when it has none), and from the menu the
 * conversation check must report no warnings. PublishFromMenu and FinishPublish both save through
 * DocumentCommands first. They open the page through the openPage hook only when Publish returns
 * true.
 */
#include "ui/app/PublishCommands.h"

#include "core/check/ConversationCheck.h"
#include "core/publish/Publisher.h"
#include "core/session/DocumentSession.h"
#include "ui/app/DocumentCommands.h"
#include "ui/diag/ErrorReport.h"
#include "ui/diag/UserPrompts.h"

namespace talvero {

PublishCommands::PublishCommands(const PanelContext& context, DocumentCommands& documents,
                                 TemplateCheckResult templates, Hooks hooks)
    : m_ctx(context), m_documents(documents), m_templates(std::move(templates)), m_hooks(std::move(hooks)) {}

QString PublishCommands::PagePath() const {
    const ConversationDocument& doc = m_ctx.session.Document();
    // FilePath and FileName are joined as they stand: "C:/Talks/" and "Intro" give
    // "C:/Talks/Intro.html".
    return doc.FilePath + doc.FileName + QStringLiteral(".html");
}

bool PublishCommands::Publish() {
    if (!m_templates.templatesFound) {
        ShowInfo(m_ctx.prompts, m_ctx.window.Window(), kTemplatesMissingMessage);
        return false;
    }
    const ConversationDocument& doc = m_ctx.session.Document();
    if (doc.FileName.isEmpty()) {
        if (!ConfirmOkCancel(m_ctx.prompts, m_ctx.window.Window(), QStringLiteral("Publish"),
                             QStringLiteral("You must save your conversation before you can publish.  Would you like to "
                                            "save now?")))
            return false;
        m_documents.mnuFileSave_Click();
        // doc refers to the session's document, so FileName is read again after the save; still
        // empty means the save did not name it.
        if (doc.FileName.isEmpty()) return false;
    }
    talvero::Publish(doc, m_templates);
    return true;
}

void PublishCommands::PublishFromMenu() {
    const CheckResult warnings = CheckConversation(m_ctx.session.Document());
    if (warnings.Total() > 0) {
        m_hooks.showWarnings(warnings);
        return;
    }
    // Saved before the check in Publish, so a still-unnamed document meets Publish's save question
    // as well.
    m_documents.mnuFileSave_Click();
    // Only a page that was written is opened.
    if (Publish()) m_hooks.openPage(PagePath());
}

void PublishCommands::FinishPublish() {
    m_documents.mnuFileSave_Click();
    // Unlike Publish, an unnamed document here gets an error notice with no second offer to save.
    if (m_ctx.session.Document().FileName.isEmpty()) {
        ShowErrorNotice(m_ctx.prompts, m_ctx.window.Window(),
                        QStringLiteral("You must save your conversation before you can publish!"));
        return;
    }
    if (Publish()) m_hooks.openPage(PagePath());
}

}  // namespace talvero
