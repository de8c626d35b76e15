/*
 * Replaces every dialog of UserPrompts with queues and records what the window shows. Message
 * stores the message and pops the next queued answer. With the queue empty, it answers Ok to an
 * Ok-only message and otherwise gives the message's own default. The open and save dialogs record
 * their title, filter and start path, then pop a name; an empty queue returns an empty string, as
 * a cancelled dialog would. Addresses and the clipboard are only recorded. PopupMenu records
 * enabled and disabled entries and triggers the scripted choice once.
 */
#pragma once

#include "ui/diag/UserPrompts.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

#include <deque>
#include <vector>

namespace talvero::test {

// Answers every question from a script and records everything shown.
class ScriptedPrompts : public UserPrompts {
public:
    struct MenuShown {
        QStringList enabled;   // object names of the enabled actions
        QStringList disabled;  // object names of the disabled actions
    };

    // Kept in the order shown, so tests index by question or read the last one.
    std::vector<PromptMessage> messages;
    std::deque<PromptAnswer> answers;
    std::deque<QString> openNames;
    std::deque<QString> saveNames;
    // Open and save dialogs push into the same three vectors, so index i describes the i-th dialog
    // of either kind.
    std::vector<QString> fileDialogTitles;
    std::vector<QString> fileDialogFilters;
    std::vector<QString> fileDialogStarts;  // the folder or file each dialog started at
    // Recorded only; nothing is opened.
    std::vector<QString> openedAddresses;
    std::vector<MenuShown> menus;
    // The object name of the entry the author picks in the next pop-up menu; none
    // when empty.
    QString menuChoice;
    // ClipboardText returns it and the two setters change it.
    QString clipboard;

    PromptAnswer Message(QWidget*, const PromptMessage& message) override {
        messages.push_back(message);
        if (answers.empty()) return Default(message);
        const PromptAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    QString OpenFileName(QWidget*, const QString& title, const QString& filter, const QString& startPath) override {
        fileDialogTitles.push_back(title);
        fileDialogFilters.push_back(filter);
        fileDialogStarts.push_back(startPath);
        return Next(openNames);
    }
    QString SaveFileName(QWidget*, const QString& title, const QString& filter, const QString& startPath) override {
        fileDialogTitles.push_back(title);
        fileDialogFilters.push_back(filter);
        fileDialogStarts.push_back(startPath);
        return Next(saveNames);
    }
    void OpenAddress(const QString& address) override { openedAddresses.push_back(address); }
    QString ClipboardText() override { return clipboard; }
    void SetClipboardText(const QString& text) override { clipboard = text; }
    void ClearClipboard() override { clipboard.clear(); }
    void PopupMenu(QMenu& menu, const QPoint&) override {
        MenuShown shown;
        for (QAction* a : menu.actions()) {
            if (a->isSeparator()) continue;
            (a->isEnabled() ? shown.enabled : shown.disabled) << a->objectName();
        }
        menus.push_back(shown);
        const QString choice = menuChoice;
        // Cleared before any action runs, so a menu opened from the triggered action gets no
        // choice unless the test sets one again.
        menuChoice.clear();
        // A choice that is missing or disabled triggers nothing but is still used up.
        for (QAction* a : menu.actions())
            if (!choice.isEmpty() && a->objectName() == choice && a->isEnabled()) a->trigger();
    }

    // Precondition: at least one message; the tests assert that before calling.
    const PromptMessage& Last() const { return messages.back(); }
    QStringList Texts() const {
        QStringList texts;
        for (const PromptMessage& m : messages) texts << m.text;
        return texts;
    }

private:
    // For example, an Ok-only message gives Ok, and an OkCancel message whose default is Cancel
    // gives Cancel.
    static PromptAnswer Default(const PromptMessage& m) {
        return m.buttons == PromptButtons::Ok ? PromptAnswer::Ok : m.defaultAnswer;
    }
    static QString Next(std::deque<QString>& queue) {
        if (queue.empty()) return QString();
        QString s = queue.front();
        queue.pop_front();
        return s;
    }
};

}  // namespace talvero::test
