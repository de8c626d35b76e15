/*
 * Drives the Qt prompt implementation against live QMessageBox windows. Each case arms a
 * zero-delay timer before calling the blocking prompt, so the timer's lambda runs inside the box's
 * modal loop. The lambda inspects the active modal widget and then closes it with a button or
 * reject, which lets the call return. A flag or a list captured by the lambda shows afterwards
 * that the inspection ran.
 */
#include "ui/diag/UserPrompts.h"
#include "ui/editors/ctlAltEditor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

using namespace talvero;

// Message boxes show their text as it is: as plain text, each line that carries
// its own break whole on one line, and wide enough for their title.
TEST(QtUserPrompts, MessageBoxesShowEveryLineWholeAndTheirTitle) {
    struct Case {
        QString title;
        QString text;
    };
    const Case cases[] = {
        {QStringLiteral("Delete Character Comment"), ctlAltEditor::kChangeQuestion},
        {QStringLiteral("Save Current Conversation"), QStringLiteral("Do you want to save before you exit?")},
        {QStringLiteral("Delete Confirmation"), QStringLiteral("Remove?\n\nCharacter Comment <b>BOLD</b> <font color=red>red</font>")},
    };
    // Each case asks with Ok and Cancel and a Cancel default, and the lambda clicks Cancel, so the
    // call must return Cancel.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        bool inspected = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            EXPECT_EQ(label->text(), c.text);
            const QFontMetrics metrics(label->font());
            // Splitting on CRLF or LF measures each line the text breaks itself against the
            // label's inner width, so any line the label had to wrap fails.
            for (const QString& line : c.text.split(QRegularExpression(QStringLiteral("\\r\\n|\\n"))))
                EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width()) << line.toStdString();
            QFont bold = box->font();
            bold.setBold(true);
            // The box must be at least 100 pixels wider than its title measured in the bold form
            // of the box's font.
            EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(c.title) + 100);
            inspected = true;
            box->button(QMessageBox::Cancel)->click();
        });
        QtUserPrompts prompts;
        PromptMessage message;
        message.title = c.title;
        message.text = c.text;
        message.buttons = PromptButtons::OkCancel;
        message.defaultAnswer = PromptAnswer::Cancel;
        EXPECT_EQ(prompts.Message(nullptr, message), PromptAnswer::Cancel);
        EXPECT_TRUE(inspected);
    }
}

// A three-way question shows the buttons' own texts, each giving its answer, and
// closing the box is the third answer.
TEST(QtUserPrompts, ThreeWayQuestionsShowTheirOwnButtonTexts) {
    const QStringList texts{QStringLiteral("Open It"), QStringLiteral("Throw It Away"), QStringLiteral("Not Now")};
    struct Case {
        int clicked;  // index into texts; -1 closes the box
        PromptAnswer answer;
    };
    // Clicking the first, second or third text maps to Yes, No or Cancel; index -1 rejects the
    // box, which must also give Cancel.
    const Case cases[] = {{0, PromptAnswer::Yes}, {1, PromptAnswer::No}, {2, PromptAnswer::Cancel}, {-1, PromptAnswer::Cancel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicked);
        QStringList shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* b : box->buttons()) shown << b->text();
            // In every case the first text must be the default button.
            EXPECT_EQ(box->defaultButton()->text(), texts[0]);
            if (c.clicked < 0) {
                box->reject();
                return;
            }
            for (QAbstractButton* b : box->buttons())
                if (b->text() == texts[c.clicked]) b->click();
        });
        QtUserPrompts prompts;
        EXPECT_EQ(AskThreeWay(prompts, nullptr, QStringLiteral("Which?"), texts), c.answer);
        // Sorting both lists compares the set of button texts whatever order the box lays them out
        // in.
        shown.sort();
        QStringList expected = texts;
        expected.sort();
        EXPECT_EQ(shown, expected);
    }
}
