#include "ui/diag/UserPrompts.h"
#include "ui/editors/ctlAltEditor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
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
            for (const QString& line : c.text.split(QRegularExpression(QStringLiteral("\\r\\n|\\n"))))
                EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width()) << line.toStdString();
            QFont bold = box->font();
            bold.setBold(true);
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
