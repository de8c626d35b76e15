/*
 * Replaces the host's titled empty panels with the real panel classes, one Register call per panel
 * name. Because Register overwrites an entry of the same name, this must run after the host is
 * constructed. Blank is not registered here and keeps the host's bare widget.
 */
#include "ui/editors/EditorRegistry.h"

#include "ui/editors/EditorHost.h"
#include "ui/editors/ctlAgentEditor.h"
#include "ui/editors/ctlAltEditor.h"
#include "ui/editors/ctlAsideEditor.h"
#include "ui/editors/ctlConversEditor.h"
#include "ui/editors/ctlNodeEditor.h"
#include "ui/play/ctlPlayMode.h"

namespace talvero {

// The factories capture the context by reference, so the PanelContext passed in must outlive the
// host's factories. Each panel receives that context when LoadControl creates it.
void RegisterEditors(EditorHost& host, const PanelContext& context) {
    host.Register(EditorName::Node, [&context](QWidget* parent) { return new ctlNodeEditor(context, parent); });
    host.Register(EditorName::NodeShort, [&context](QWidget* parent) { return new ctlNodeShortEditor(context, parent); });
    host.Register(EditorName::Alt, [&context](QWidget* parent) { return new ctlAltEditor(context, parent); });
    host.Register(EditorName::AltShort, [&context](QWidget* parent) { return new ctlAltShortEditor(context, parent); });
    host.Register(EditorName::Convers, [&context](QWidget* parent) { return new ctlConversEditor(context, parent); });
    host.Register(EditorName::Agent, [&context](QWidget* parent) { return new ctlAgentEditor(context, parent); });
    host.Register(EditorName::Aside, [&context](QWidget* parent) { return new ctlAsideEditor(context, parent); });
    host.Register(EditorName::PlayMode, [&context](QWidget* parent) { return new ctlPlayMode(context, parent); });
    host.Register(EditorName::AsideShort, [&context](QWidget* parent) { return new ctlAsideShortEditor(context, parent); });
}

}  // namespace talvero
