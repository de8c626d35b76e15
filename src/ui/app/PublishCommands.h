#pragma once

#include "core/publish/TemplateCheck.h"
#include "ui/editors/PanelContext.h"

#include <functional>

namespace talvero {

class DocumentCommands;
struct CheckResult;

// File > Publish and the warnings log's "Finish Publish": the check, the save and
// the template gates in front of the core's publisher, then the page in the browser.
// Failures of the files reach the calling command's failure report.
class PublishCommands {
public:
    struct Hooks {
        std::function<void(const CheckResult&)> showWarnings;  // the log, not blocking
        std::function<void(const QString&)> openPage;          // the browser
    };
    PublishCommands(const PanelContext& context, DocumentCommands& documents, TemplateCheckResult templates,
                    Hooks hooks);

    // File > Publish: with warnings the log shows them and nothing is written;
    // otherwise save, publish and open the page.
    void PublishFromMenu();
    // "Finish Publish": save, publish and open the page without a new check.
    void FinishPublish();
    // Publishes the open conversation after the template and save gates. False
    // when nothing was published.
    bool Publish();

    const TemplateCheckResult& Templates() const { return m_templates; }

private:
    QString PagePath() const;

    PanelContext m_ctx;
    DocumentCommands& m_documents;
    TemplateCheckResult m_templates;
    Hooks m_hooks;
};

}  // namespace talvero
