#include "core/editing/NameFromText.h"

#include <gtest/gtest.h>

using namespace talvero;

TEST(NameFromText, FirstCharactersWithLineBreaksAsBlanks) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x99\x82");  // two UTF-16 units
    struct Case {
        QString text;
        QString name;
    };
    const Case cases[] = {
        {QStringLiteral("Hello\r\nthere\rand\nyou"), QStringLiteral("Hello there and you")},
        {QString(300, QLatin1Char('a')), QString(255, QLatin1Char('a'))},
        // The 255 units are counted before line breaks are replaced.
        {QString(253, QLatin1Char('a')) + QStringLiteral("\r\nbc"), QString(253, QLatin1Char('a')) + QStringLiteral(" ")},
        // A character of two units is never split.
        {QString(254, QLatin1Char('a')) + emoji + QStringLiteral("z"), QString(254, QLatin1Char('a'))},
        {QString(253, QLatin1Char('a')) + emoji + QStringLiteral("z"), QString(253, QLatin1Char('a')) + emoji},
        {QString(), QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(NameFromText(c.text), c.name) << c.text.left(20).toStdString();
}
