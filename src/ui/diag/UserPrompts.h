#pragma once

#include <QString>
#include <QStringList>

class QMenu;
class QPoint;
class QWidget;

namespace talvero {

enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

struct PromptMessage {
    QString title;
    QString text;
    PromptIcon icon = PromptIcon::None;
    PromptButtons buttons = PromptButtons::Ok;
    PromptAnswer defaultAnswer = PromptAnswer::Ok;
    // Texts of the buttons' own, in the order the buttons come (Yes, No, Cancel),
    // for questions whose answers the standard texts do not say; empty for those.
    QStringList buttonTexts;
};

// The one way the program asks or tells the user anything outside its own
// windows: message boxes, file dialogs, the browser and the system clipboard.
// Tests replace it with a scripted version that answers and records.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    virtual PromptAnswer Message(QWidget* parent, const PromptMessage& message) = 0;
    // Empty when the author cancels. The dialog starts at startPath: a folder, or
    // (Save) a file whose name is filled in; empty for the dialog's own choice.
    virtual QString OpenFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& startPath) = 0;
    virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& startPath) = 0;
    // Opens a web address or a file with the default application; failures are silent.
    virtual void OpenAddress(const QString& addressOrPath) = 0;
    virtual QString ClipboardText() = 0;
    virtual void SetClipboardText(const QString& text) = 0;
    virtual void ClearClipboard() = 0;
    // Pops a menu up at a screen position and returns when it closes.
    virtual void PopupMenu(QMenu& menu, const QPoint& globalPosition) = 0;
};

// The real prompts: Qt message boxes and file dialogs, the desktop's default
// applications and the system clipboard.
class QtUserPrompts : public UserPrompts {
public:
    PromptAnswer Message(QWidget* parent, const PromptMessage& message) override;
    QString OpenFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& startPath) override;
    QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& startPath) override;
    void OpenAddress(const QString& addressOrPath) override;
    QString ClipboardText() override;
    void SetClipboardText(const QString& text) override;
    void ClearClipboard() override;
    void PopupMenu(QMenu& menu, const QPoint& globalPosition) override;
};

// The questions and notices the program asks in the same form everywhere.
// "OK" or "Cancel", Cancel by default: true when the author chose OK.
bool ConfirmOkCancel(UserPrompts& prompts, QWidget* parent, const QString& title, const QString& text);
// "Yes", "No" and, when cancelAvail, "Cancel", Yes by default.
PromptAnswer AskYesNo(UserPrompts& prompts, QWidget* parent, const QString& title, const QString& text,
                      bool cancelAvail);
// A question of three answers under the program's title, with the buttons'
// texts given: Yes for the first (the default), No for the second and Cancel for
// the third, which is also the answer when the author closes the box.
PromptAnswer AskThreeWay(UserPrompts& prompts, QWidget* parent, const QString& text, const QStringList& buttonTexts);
// A notice with the error icon under the program's title.
void ShowErrorNotice(UserPrompts& prompts, QWidget* parent, const QString& text);
// A notice without an icon under the program's title.
void ShowPlainNotice(UserPrompts& prompts, QWidget* parent, const QString& text);

// Turns a filter written as "Description (*.ext)|*.ext" into Qt's form.
QString QtFileFilter(const QString& filter);

}  // namespace talvero
