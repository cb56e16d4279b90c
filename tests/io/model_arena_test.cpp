#include <gtest/gtest.h>

#include <utility>

#include "core/ModelArena.h"

namespace {
// An element that knows how many of it are alive, and that is told apart
// from a moved-from one.
struct Counted {
    static inline int alive = 0;
    int value;

    explicit Counted(int value) : value(value) { ++alive; }
    Counted(Counted&& other) noexcept : value(std::exchange(other.value, -1)) { ++alive; }
    Counted& operator=(Counted&&) = delete;
    ~Counted() { --alive; }
};
}

// An array that grows many times (no room reserved) and one whose room is
// reserved keep their elements in order; every element is destroyed once,
// by clear, by a move assignment over it, or with the array.
TEST(ArenaArray, ElementsSurviveGrowthAndAreDestroyedOnce)
{
    ModelArena arena;
    {
        ArenaArray<Counted> grown;
        ArenaArray<Counted> reserved;
        reserved.reserve(arena, 300);
        for (int i = 0; i < 1000; ++i) {
            grown.push_back(arena, Counted(i));
            reserved.push_back(arena, Counted(-i));
        }
        ASSERT_EQ(grown.size(), 1000u);
        EXPECT_EQ(Counted::alive, 2000);
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(grown[i].value, i);
            ASSERT_EQ(reserved[i].value, -i);
        }

        reserved = std::move(grown);
        EXPECT_EQ(Counted::alive, 1000);
        EXPECT_TRUE(grown.empty());
        EXPECT_EQ(reserved.back().value, 999);

        ArenaArray<Counted> kept(std::move(reserved));
        kept.clear();
        EXPECT_EQ(Counted::alive, 0);
        kept.push_back(arena, Counted(7));
        EXPECT_EQ(Counted::alive, 1);
    }
    EXPECT_EQ(Counted::alive, 0);
}

// Handles own their objects: each ends when its handle does, in a model that
// nests arrays of handles in objects, as attributes nest in a Code attribute.
TEST(ArenaArray, HandlesEndTheirObjectsWhereverTheyAreHeld)
{
    struct Node {
        explicit Node(int value) : item(value) {}
        Counted item;
        ArenaArray<ArenaPtr<Node>> children;
    };
    ModelArena arena;
    {
        ArenaArray<ArenaPtr<Node>> roots;
        for (int i = 0; i < 50; ++i) {
            roots.push_back(arena, arena.make<Node>(i));
            for (int k = 0; k < 40; ++k)
                roots.back()->children.push_back(arena, arena.make<Node>(k));
        }
        EXPECT_EQ(Counted::alive, 50 * 41);
        EXPECT_EQ(roots[49]->children[39]->item.value, 39);
    }
    EXPECT_EQ(Counted::alive, 0);
}
