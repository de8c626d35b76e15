#pragma once

#include <QString>

class QPoint;
class QWidget;

namespace talvero {

class AppSettings;
class DocumentSession;
class ErrorReportTarget;
class TreeWidgetAdapter;
class UserPrompts;

// The author's name preferences (1: an object's name follows its text).
struct NamePreferences {
    int NodeNameAsText = 1;
    int AltNameAsText = 1;
    int AsideNameAsText = 1;
};

enum class EditCommand { Cut, Copy, Paste };

// What a property panel or a dialog may ask of the window around it.
class WindowServices {
public:
    virtual ~WindowServices() = default;
    virtual QWidget* Window() = 0;
    virtual void SetStatusText(const QString& text) = 0;
    // Selects the node, brings it into view and shows its panel, as a left click would.
    virtual void ShowNodeEditor(const QString& key) = 0;
    // Shows the panel of the tree's selected node.
    virtual void ShowSelectedNodeEditor() = 0;
    // After an edit below the selected node (a paste): its panel shows what the
    // edit changed, in place when it can, else anew.
    virtual void RefreshSelectedNodeEditor() = 0;
    // What a click on a tree node does besides selecting it: no drop highlight,
    // nothing selected in the palette or the Character list.
    virtual void ClearOtherSelections() = 0;
    // The caption naming the open conversation.
    virtual void ShowConversationCaption() = 0;
    virtual void ShowOptions() = 0;
    virtual void ShowMakerPage() = 0;
    // The Edit menu over a panel's text field, and the keyboard's cut, copy and paste there.
    virtual void PopupFieldMenu(QWidget* field, const QPoint& globalPosition) = 0;
    virtual void RunEditCommand(EditCommand command) = 0;
    // The identifier of the Character selected in the list, or 0.
    virtual int SelectedCharacterID() const = 0;
    // The transcript window shows a play's transcript without blocking the window.
    virtual void ShowTranscript(const QString& transcript) = 0;
};

// Everything a panel or dialog is given: the open session, the tree that shows
// it, the one seam for questions, the failure report, the preferences, the
// folders of the program's pictures and the window's services.
struct PanelContext {
    DocumentSession& session;
    TreeWidgetAdapter& tree;
    UserPrompts& prompts;
    ErrorReportTarget& errors;
    NamePreferences& names;
    AppSettings& settings;
    QString iconsPath;   // ends with a separator
    QString imagesPath;  // ends with a separator
    WindowServices& window;
};

}  // namespace talvero
