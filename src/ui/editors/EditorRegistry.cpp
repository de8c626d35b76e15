#include "ui/editors/EditorRegistry.h"

#include "ui/editors/EditorHost.h"
#include "ui/editors/ctlAgentEditor.h"
#include "ui/editors/ctlAltEditor.h"
#include "ui/editors/ctlAsideEditor.h"
#include "ui/editors/ctlConversEditor.h"
#include "ui/editors/ctlNodeEditor.h"

namespace talvero {

void RegisterEditors(EditorHost& host, frmMain& main) {
    host.Register(EditorName::Node, [&main](QWidget* parent) { return new ctlNodeEditor(main, parent); });
    host.Register(EditorName::NodeShort, [&main](QWidget* parent) { return new ctlNodeShortEditor(main, parent); });
    host.Register(EditorName::Alt, [&main](QWidget* parent) { return new ctlAltEditor(main, parent); });
    host.Register(EditorName::AltShort, [&main](QWidget* parent) { return new ctlAltShortEditor(main, parent); });
    host.Register(EditorName::Convers, [&main](QWidget* parent) { return new ctlConversEditor(main, parent); });
    host.Register(EditorName::Agent, [&main](QWidget* parent) { return new ctlAgentEditor(main, parent); });
    host.Register(EditorName::Aside, [&main](QWidget* parent) { return new ctlAsideEditor(main, parent); });
    host.Register(EditorName::AsideShort, [&main](QWidget* parent) { return new ctlAsideShortEditor(main, parent); });
}

}  // namespace talvero
