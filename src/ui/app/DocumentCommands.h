#pragma once

#include "ui/editors/PanelContext.h"

#include <QTimer>

class QMenu;
class QWidget;

namespace talvero {

// What the document commands ask of the main window.
class DocumentWindow {
public:
    virtual ~DocumentWindow() = default;
    // The frames and the toolbar's document buttons of an open or a closed document.
    virtual void ShowDocumentFrames(bool open) = 0;
    virtual void ShowBlankPanel() = 0;
    virtual void SetCaption(const QString& caption) = 0;
    // Selects the Conversation node (highlighted as a drop target when asked),
    // shows its panel and leaves no Character selected.
    virtual void ShowConversationNode(bool highlighted) = 0;
    // Set once a failure has been reported: the program is ending.
    virtual bool HasReportedError() const = 0;
};

// The File menu's document commands: New, Open, the recent documents, Close, Save
// and Save As, with the save questions that keep the author from losing work.
// The questions are asked only when the document changed since it was opened or
// saved.
class DocumentCommands {
public:
    DocumentCommands(const PanelContext& context, DocumentWindow& window);
    ~DocumentCommands();
    DocumentCommands(const DocumentCommands&) = delete;
    DocumentCommands& operator=(const DocumentCommands&) = delete;

    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileClose_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    // Opens the document at a path (a Recent entry, the command line), the way Open
    // does after its dialog.
    void OpenDocumentAt(const QString& path);
    // Opens a recovery copy as the unsaved work of the document it belongs to:
    // named and placed as that document (a never-saved one stays unnamed) and
    // marked changed, so the author's file is written only when the author saves.
    // A copy that does not read gets the damaged-file message and stays. Returns
    // whether it opened.
    bool OpenRecoveredCopy(const QString& copyPath, const QString& originalPath);
    // Fills the Recent menu: one entry per recent document, the latest first.
    void FillRecentMenu(QMenu& menu);

    // Empties the document after the save question. Returns false when the author
    // cancelled, or chose to save and then did not, so nothing was cleared.
    bool ClearFile(bool cancelAvail);
    // The question before the program ends. Returns true when the program must
    // stay open: the author cancelled, or chose to save and then cancelled the
    // file dialog.
    bool KeepOpenAfterExitQuestion();

    static const QString kCaptionSuffix;
    // The caption naming a conversation.
    static QString CaptionFor(const QString& conversationName);

private:
    template <class Work>
    void Handle(int procedureNumber, const char* procedureName, Work&& work);
    // The save question when the document changed. False when the author
    // cancelled, or chose to save and the document was not saved.
    bool AskToSave(const QString& text, bool cancelAvail);
    void OpenPath(const QString& path);
    void ShowOpenedDocument();
    // Where the file dialogs start: the open document's folder, else the folder
    // of the latest recent document.
    QString StartFolder() const;

    PanelContext m_ctx;
    DocumentWindow& m_window;
    // After opening, and shortly after an edit that left some (a large paste),
    // does what the next edit would otherwise wait for, a few milliseconds at a
    // time between events.
    QTimer m_prepareNextEdit;
};

}  // namespace talvero
