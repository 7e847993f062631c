// Pointers that their target clears: any number to one target, either side dying first, in
// any order, and copies of both sides.
#include "qmior/tWatchedPtr.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>

namespace {

using nQVELX100::tWatchedPtr;
using nQVELX100::tWatchedTarget;

struct tTarget : tWatchedTarget {};

TEST(WatchedPtr, TheTargetClearsEveryPointerToIt) {
    auto target = std::make_unique<tTarget>();
    tWatchedPtr<tTarget> a(target.get());
    tWatchedPtr<tTarget> b(target.get());
    tWatchedPtr<tTarget> c = b;
    EXPECT_EQ(c.get(), target.get());
    target.reset();
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(b.get(), nullptr);
    EXPECT_EQ(c.get(), nullptr);
}

// Pointers leaving first (head, middle, tail of the target's list, or re-pointed elsewhere)
// leave the others watched; ASan reports any link left behind when the target goes.
TEST(WatchedPtr, PointersThatGoFirstUnlinkThemselves) {
    for (int leaving = 0; leaving < 3; ++leaving) {
        SCOPED_TRACE(leaving);
        tTarget other;
        auto target = std::make_unique<tTarget>();
        std::array<std::optional<tWatchedPtr<tTarget>>, 3> pointers;
        for (auto& p : pointers) p.emplace(target.get());
        pointers[leaving].reset();
        tWatchedPtr<tTarget> moved(target.get());
        moved.reset(&other);
        for (int i = 0; i < 3; ++i) {
            if (i == leaving) continue;
            EXPECT_EQ(pointers[i]->get(), target.get());
        }
        target.reset();
        for (int i = 0; i < 3; ++i) {
            if (i == leaving) continue;
            EXPECT_EQ(pointers[i]->get(), nullptr);
        }
        EXPECT_EQ(moved.get(), &other);
    }
}

TEST(WatchedPtr, ACopiedTargetIsWatchedByNoOne) {
    tTarget original;
    tWatchedPtr<tTarget> pointer(&original);
    {
        tTarget copy = original;
        copy = original;
    }
    EXPECT_EQ(pointer.get(), &original);
}

}  // namespace
