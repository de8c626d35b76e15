#include "editors/EditorRegistry.h"

#include "editors/EditorHost.h"
#include "editors/ctlNodeEditor.h"

namespace talvero {

void RegisterEditors(EditorHost& host, frmMain& main) {
    host.Register(EditorName::Node, [&main](QWidget* parent) { return new ctlNodeEditor(main, parent); });
    host.Register(EditorName::NodeShort, [&main](QWidget* parent) { return new ctlNodeShortEditor(main, parent); });
}

}  // namespace talvero
