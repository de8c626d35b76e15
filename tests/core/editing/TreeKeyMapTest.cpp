#include "core/editing/TreeKeyMap.h"
#include "core/model/Keys.h"
#include "core/model/TypeLetters.h"

#include <gtest/gtest.h>

#include <climits>

namespace talvero {

// Keys kept as numbers and keys kept as text live side by side: none is taken
// for another, and each can be found, replaced and removed.
TEST(TreeKeyMap, EveryKindOfKeyIsItsOwn) {
    const QStringList keys = {
        BuildConversationKey(TypeLetter::Nodule, 1),
        BuildConversationKey(TypeLetter::Alternative, 1),  // same identifier, other letter
        BuildConversationKey(TypeLetter::Nodule, 0),
        BuildConversationKey(TypeLetter::Nodule, 99999999),
        BuildConversationKey(TypeLetter::Nodule, 100000000),  // nine digits: kept as text
        BuildConversationKey(TypeLetter::Nodule, -1),
        BuildConversationKey(TypeLetter::Nodule, INT_MIN),
        BuildConversationKey(TypeLetter::Aside, INT_MAX),
        BuildPaletteKey(TypeLetter::Nodule),
        QStringLiteral("CN0000000a"),
        QStringLiteral("XN00000001"),
        QStringLiteral("CN0000001"),
        QStringLiteral("CN\u0661\u0662345678"),  // digits of another script
        QStringLiteral(""),
    };
    TreeKeyMap<int> map;
    for (int i = 0; i < keys.size(); ++i) map[keys[i]] = i + 1;
    // A key kept as a number gives back exactly its text.
    for (const QString& key : keys) {
        quint64 packed = 0;
        if (TreeKeyMap<int>::Packed(key, packed)) EXPECT_EQ(TreeKeyMap<int>::Unpacked(packed), key);
    }
    ASSERT_EQ(map.size(), keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i].toStdString());
        EXPECT_TRUE(map.contains(keys[i]));
        EXPECT_EQ(map.value(keys[i]), i + 1);
    }
    EXPECT_FALSE(map.contains(BuildConversationKey(TypeLetter::Nodule, 2)));
    EXPECT_EQ(map.value(QStringLiteral("CN00000002")), 0);
    map[keys[0]] = 42;
    EXPECT_EQ(map.value(keys[0]), 42);
    EXPECT_EQ(map.size(), keys.size());
    for (int i = 0; i < keys.size(); ++i) EXPECT_TRUE(map.remove(keys[i]));
    EXPECT_TRUE(map.isEmpty());
    EXPECT_FALSE(map.remove(keys[0]));
}

}  // namespace talvero
