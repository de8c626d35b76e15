#include "core/diag/TalveroError.h"
#include "core/editing/MemoryTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace talvero;

namespace {
// A chain a0 - a1 - ... - a9 with a fan f0..f4 below a2 and a lone node x at the top level.
struct Chain {
    MemoryTree tree;
    Chain() {
        tree.Add(QString(), QStringLiteral("a0"), QString(), QString());
        for (int i = 1; i < 10; ++i) tree.Add(QStringLiteral("a%1").arg(i - 1), QStringLiteral("a%1").arg(i), QString(), QString());
        for (int i = 0; i < 5; ++i) tree.Add(QStringLiteral("a2"), QStringLiteral("f%1").arg(i), QString(), QString());
        tree.Add(QString(), QStringLiteral("x"), QString(), QString());
    }
};
}  // namespace

TEST(MemoryTree, MovesAreRefusedExactlyBelowTheMovedNode) {
    // The check climbs from the new parent and walks the moved branch in turns:
    // each case ends on a different side first.
    const struct {
        const char* node;
        const char* newParent;
        bool refused;
    } cases[] = {
        {"a2", "a2", true},  {"a0", "a9", true},  {"a8", "a9", true},  {"a2", "f4", true},
        {"a9", "a0", false}, {"f3", "a9", false}, {"a3", "f0", false}, {"x", "a9", false},
        {"a5", "x", false},  {"a1", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " below " + c.newParent);
        Chain t;
        const QString node = QLatin1String(c.node), parent = QLatin1String(c.newParent);
        const QString oldParent = t.tree.ParentKey(node);
        if (c.refused) {
            EXPECT_THROW(t.tree.SetParent(node, parent), TalveroError);
            EXPECT_EQ(t.tree.ParentKey(node), oldParent);
        } else {
            t.tree.SetParent(node, parent);
            EXPECT_EQ(t.tree.ParentKey(node), parent);
            EXPECT_EQ(t.tree.ChildKeys(parent).last(), node);
        }
        EXPECT_EQ(t.tree.Count(), 16);
    }
}

TEST(MemoryTree, NodesGoBackToTheirPlace) {
    // Insert and Move put the node at the given place among the new parent's
    // children; a place past the end means last.
    const QString fan = QStringLiteral("a2");
    const struct {
        int index;
        const char* expected;
    } cases[] = {{0, "n,a3,f0,f1,f2,f3,f4"}, {3, "a3,f0,f1,n,f2,f3,f4"}, {6, "a3,f0,f1,f2,f3,f4,n"}, {99, "a3,f0,f1,f2,f3,f4,n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Chain inserted;
        inserted.tree.Insert(fan, c.index, QStringLiteral("n"), QString(), QString());
        EXPECT_EQ(inserted.tree.ChildKeys(fan).join(','), QLatin1String(c.expected));
        EXPECT_EQ(inserted.tree.ChildIndex(QStringLiteral("n")), inserted.tree.ChildKeys(fan).indexOf(QStringLiteral("n")));

        Chain moved;  // x, with a child of its own, moves below a2
        moved.tree.Add(QStringLiteral("x"), QStringLiteral("y"), QString(), QString());
        moved.tree.Move(QStringLiteral("x"), fan, c.index);
        EXPECT_EQ(moved.tree.ChildKeys(fan).join(','), QString::fromLatin1(c.expected).replace('n', 'x'));
        EXPECT_EQ(moved.tree.ParentKey(QStringLiteral("y")), QStringLiteral("x"));
    }
    Chain same;  // a move within the same parent
    same.tree.Move(QStringLiteral("f4"), fan, 1);
    EXPECT_EQ(same.tree.ChildKeys(fan).join(','), QStringLiteral("a3,f4,f0,f1,f2,f3"));
}

TEST(MemoryTree, EveryKeyStaysFoundThroughManyAddsAndRemovals) {
    // Removed keys leave no gap that hides a key stored after them, and keys
    // come back after their removal; a duplicate is refused without harm. Few
    // nodes at a time keep the index small, so that runs of keys often wrap
    // around its end.
    auto key = [](int i) { return QStringLiteral("CN%1").arg(i, 8, 10, QLatin1Char('0')); };
    for (const size_t most : {6, 40, 300}) {
        MemoryTree tree;
        std::vector<QString> held;
        std::mt19937 rng(3);
        for (int round = 0; round < 6000; ++round) {
            const QString k = key(int(rng() % 5000));
            const auto at = std::find(held.begin(), held.end(), k);
            if (at != held.end()) {
                EXPECT_THROW(tree.Add(QString(), k, QString(), QString()), TalveroError);
            } else if (held.size() < most) {
                tree.Add(QString(), k, QStringLiteral("text ") + k, QString());
                held.push_back(k);
            } else {
                const size_t gone = rng() % held.size();
                tree.Remove(held[gone]);
                held.erase(held.begin() + long(gone));
                ASSERT_FALSE(tree.Contains(k));
            }
            ASSERT_EQ(tree.Count(), int(held.size()));
            for (const QString& h : held) ASSERT_EQ(tree.Text(h), QStringLiteral("text ") + h) << round;
        }
    }
}
