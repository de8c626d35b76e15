/*
 * Implements the prompts interface with Qt widgets. It covers message boxes built from a
 * PromptMessage, file dialogs whose filters are converted from a pipe-separated list, and opening
 * a path or address. It also covers clipboard access and popup menus. Message maps the icon,
 * button set, optional button texts and default answer onto a QMessageBox, widens its text label
 * to fit, and maps the pressed button back to a PromptAnswer. The free helper functions below fill
 * a PromptMessage for common questions and notices and pass it to any UserPrompts.
 */
#include "ui/diag/UserPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QUrl>

namespace talvero {

namespace {
// Covers every PromptAnswer. The return after the switch is reached only by a value outside those
// four.
QMessageBox::StandardButton ToButton(PromptAnswer answer) {
    switch (answer) {
    case PromptAnswer::Ok: return QMessageBox::Ok;
    case PromptAnswer::Cancel: return QMessageBox::Cancel;
    case PromptAnswer::Yes: return QMessageBox::Yes;
    case PromptAnswer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// A closed box with Yes/No answers No; every other button set answers Cancel.
PromptAnswer FromButton(int button, PromptButtons buttons) {
    switch (button) {
    case QMessageBox::Ok: return PromptAnswer::Ok;
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Cancel: return PromptAnswer::Cancel;
    default:
        // Closed by Escape or the title bar: the safe answer of the button set.
        return buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
    }
}
}  // namespace

namespace {
// Room a window manager's title bar takes beside the title: icon and buttons.
constexpr int kTitleBarExtra = 160;

// A message box sizes itself to a fixed width and wraps every longer line there,
// which breaks lines that carry their own breaks raggedly, and sets no width for
// its title. Its text label is therefore given the width of the longest line and
// of the title, as far as the screen allows; only a line wider than that wraps.
void FitMessageBoxText(QMessageBox& box, const QString& text) {
    // Looks up the box's internal text label by its object name. If it is not found, the box keeps
    // its own sizing.
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label) return;
    const QFontMetrics metrics(label->font());
    int widest = 0;
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    // Splitting on all three break styles measures CR LF text, such as the error report, line by
    // line.
    for (const QString& line : text.split(lineBreak)) widest = std::max(widest, metrics.horizontalAdvance(line));
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int title = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarExtra;
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    // Caps the width at four fifths of the available screen width, or 1000 pixels with no screen.
    // On a 1920-pixel-wide screen that is 1536.
    const int limit = screen ? screen->availableGeometry().width() * 4 / 5 : 1000;
    // For example, a widest line of 300 gives 308. A title of 100 gives 100 + 160 = 260. The
    // larger is 308, which is under 1536, so the label is 308 wide.
    label->setMinimumWidth(std::min(std::max(widest + 8, title), limit));
}
}  // namespace

PromptAnswer QtUserPrompts::Message(QWidget* parent, const PromptMessage& message) {
    QMessageBox box(parent);
    box.setWindowTitle(message.title);
    // Messages carry names the author typed: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(message.text);
    switch (message.icon) {
    case PromptIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case PromptIcon::Information: box.setIcon(QMessageBox::Information); break;
    case PromptIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case PromptIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case PromptIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (message.buttons) {
    case PromptButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case PromptButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case PromptButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case PromptButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // Custom texts relabel Yes, No and Cancel in that order. Texts past the third are ignored, and
    // missing ones leave the standard labels. With Yes/No there is no Cancel button, so a third
    // text finds no button and is skipped.
    const PromptAnswer order[] = {PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::Cancel};
    if (message.buttons == PromptButtons::YesNoCancel || message.buttons == PromptButtons::YesNo)
        for (qsizetype i = 0; i < message.buttonTexts.size() && i < 3; ++i)
            if (QAbstractButton* button = box.button(ToButton(order[i]))) button->setText(message.buttonTexts[i]);
    box.setDefaultButton(ToButton(message.defaultAnswer));
    FitMessageBoxText(box, message.text);
    // exec's result is mapped using the button set, so a box closed without a button gets that
    // set's safe answer.
    return FromButton(box.exec(), message.buttons);
}

// Pairs the label|pattern parts. For example, "Docs|*.cvd|All Files (*.*)|*.*" becomes "Docs
// (*.cvd);;All Files (*.*)". An odd last part without a pattern is dropped.
QString QtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& label = parts[i];
        // "Files (*.cvd)" already names its pattern; otherwise add it.
        filters << (label.contains(parts[i + 1]) ? label : label + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

QString QtUserPrompts::OpenFileName(QWidget* parent, const QString& title, const QString& filter,
                                   const QString& startPath) {
    return QFileDialog::getOpenFileName(parent, title, startPath, QtFileFilter(filter));
}

QString QtUserPrompts::SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                   const QString& startPath) {
    return QFileDialog::getSaveFileName(parent, title, startPath, QtFileFilter(filter));
}

void QtUserPrompts::OpenAddress(const QString& addressOrPath) {
    // A path to an existing file opens as a local file URL. Anything else is parsed as an address.
    const QUrl url = QFileInfo::exists(addressOrPath) ? QUrl::fromLocalFile(addressOrPath) : QUrl(addressOrPath);
    QDesktopServices::openUrl(url);
}

QString QtUserPrompts::ClipboardText() { return QApplication::clipboard()->text(); }
void QtUserPrompts::SetClipboardText(const QString& text) { QApplication::clipboard()->setText(text); }
void QtUserPrompts::ClearClipboard() { QApplication::clipboard()->clear(); }
void QtUserPrompts::PopupMenu(QMenu& menu, const QPoint& globalPosition) { menu.exec(globalPosition); }

// Cancel is the default button, so pressing Enter declines. Only OK returns true.
bool ConfirmOkCancel(UserPrompts& prompts, QWidget* parent, const QString& title, const QString& text) {
    PromptMessage question;
    question.title = title;
    question.text = text;
    question.buttons = PromptButtons::OkCancel;
    question.defaultAnswer = PromptAnswer::Cancel;
    return prompts.Message(parent, question) == PromptAnswer::Ok;
}

// Yes is the default. With cancelAvail the answer can also be Cancel, and closing the box gives
// Cancel; without it, closing gives No.
PromptAnswer AskYesNo(UserPrompts& prompts, QWidget* parent, const QString& title, const QString& text,
                      bool cancelAvail) {
    PromptMessage question;
    question.title = title;
    question.text = text;
    question.buttons = cancelAvail ? PromptButtons::YesNoCancel : PromptButtons::YesNo;
    question.defaultAnswer = PromptAnswer::Yes;
    return prompts.Message(parent, question);
}

// Up to three texts relabel Yes, No and Cancel, and Yes is the default.
PromptAnswer AskThreeWay(UserPrompts& prompts, QWidget* parent, const QString& text, const QStringList& buttonTexts) {
    PromptMessage question;
    question.title = QStringLiteral("Talvero");
    question.text = text;
    question.icon = PromptIcon::Question;
    question.buttons = PromptButtons::YesNoCancel;
    question.defaultAnswer = PromptAnswer::Yes;
    question.buttonTexts = buttonTexts;
    return prompts.Message(parent, question);
}

// Only the title, text and error icon are set; the buttons and default answer are the
// PromptMessage defaults.
void ShowErrorNotice(UserPrompts& prompts, QWidget* parent, const QString& text) {
    PromptMessage message;
    message.title = QStringLiteral("Talvero");
    message.text = text;
    message.icon = PromptIcon::Error;
    prompts.Message(parent, message);
}

// Sets only the title and text, so the icon and buttons are the PromptMessage defaults.
void ShowPlainNotice(UserPrompts& prompts, QWidget* parent, const QString& text) {
    PromptMessage message;
    message.title = QStringLiteral("Talvero");
    message.text = text;
    prompts.Message(parent, message);
}

}  // namespace talvero
