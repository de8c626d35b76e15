#pragma once

namespace talvero {

class EditorHost;
class frmMain;

// Makes every property panel known to the host by its name.
void RegisterEditors(EditorHost& host, frmMain& main);

}  // namespace talvero
