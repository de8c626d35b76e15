#pragma once

namespace talvero {

class EditorHost;
struct PanelContext;

// Makes every property panel known to the host by its name.
// The context must outlive the host.
void RegisterEditors(EditorHost& host, const PanelContext& context);

}  // namespace talvero
