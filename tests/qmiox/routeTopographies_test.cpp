/*
 * Checks that a route topography is decompressed for the first reference and freed with the last
 * one. The RouteTopography tests create each layout by class name and go through acquire, release
 * and clone on the object. The TopographyState tests drive tTopographySharedState directly, which
 * lets them make the decompressor or the opening of the lock fail. Both groups judge the outcome
 * by the recorded decompressor and lock calls, so one extra call inside a test changes the counts
 * it expects.
 */
#include "qmiox/routeTopographies.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "qhost/testing.h"
#include "qobj/tClass.h"
#include "qobj/testing.h"
#include "qrtx2/testing.h"
#include "support/tStandInFixture.h"

namespace nQVELRU_TEST {
namespace {

using nQRTX220::testing::decompressorCalls;
using nQRTX230::iReferenceCountingTopography;
using tSets = std::vector<std::string>;

struct tLayout {
    const char* name;
    uint32_t compressedSize;
    uint32_t decompressedSize;
    uint32_t wordCount;
    // Names expected in the terminal sets from slot 0 on; the slots after them hold a filler name.
    tSets firstSets;
    // Whether slot 30 names the start trigger. In this table true goes with 12 words and false
    // with 10.
    bool startTrigger;
};

// Has to stay in the namespace of tLayout, where googletest finds it by argument-dependent lookup;
// otherwise a failure message would show the bytes of the struct.
void PrintTo(const tLayout& layout, std::ostream* out) { *out << layout.name; }

// The order counts, because the names are compared slot by slot: CTR0 sits in slot 4 here but in
// slot 2 of kNewer. Both lists must stand above kLayouts, which copies them during static
// initialization.
const tSets kOlder = {"AI", "AO", "ATC", "CDIO", "CTR0", "CTR1", "TRIGBUS"};
const tSets kNewer = {"AI", "AO", "CTR0", "CTR1", "TRIGBUS"};

const tLayout kLayouts[] = {
    {"nPCIOstrel::tTopography", 4865, 19048, 10, kOlder, false},
    {"nPXIOstrel::tTopography", 4878, 19062, 12, kOlder, true},
    {"nDravikOstrelPCI37Pin::tTopography", 9800, 48120, 10, kNewer, false},
    {"nDravikOstrelPXI37Pin::tTopography", 9843, 48181, 12, kNewer, true},
    {"nPCIeDravikOstrel::tTopography", 9433, 47369, 10, kNewer, false},
    {"nPXIeDravikOstrel::tTopography", 9464, 47430, 12, kNewer, true},
};

// An instance made by name, the way the routing library makes it.
class tCreated {
  public:
    explicit tCreated(const char* name) {
        int32_t status = 0;
        mClass = nQOBJ100::tClass::forName(name, status);
        // Without a class there is no creation and mObject stays null. The status is dropped, so a
        // test has to check the pointer it gets.
        if (mClass != nullptr) mObject = mClass->newInstance(status);
    }
    ~tCreated() {
        int32_t status = 0;
        // The object goes back through the class that made it. A non-null mObject implies a
        // non-null mClass, so one check is enough.
        if (mObject != nullptr) mClass->deleteInstance(mObject, status);
    }
    iReferenceCountingTopography* get() const {
        return nQOBJ100::checkedCast<iReferenceCountingTopography>(mObject);
    }

  private:
    nQOBJ100::tClass* mClass = nullptr;
    nQOBJ100::tObject* mObject = nullptr;
};

class RouteTopography : public tStandInFixture, public ::testing::WithParamInterface<tLayout> {};

TEST_P(RouteTopography, DecompressesOnTheFirstAcquireAndFreesOnTheLastRelease) {
    const tLayout& layout = GetParam();
    tCreated created(layout.name);
    iReferenceCountingTopography* topography = created.get();
    ASSERT_NE(topography, nullptr);
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(topography->getTopographyInformation(), nullptr);

    topography->acquire(status);
    topography->acquire(status);
    ASSERT_EQ(status.code, 0);
    // A copy of the calls so far. It does not grow with later calls, which is why it is fetched
    // again after the last release.
    auto calls = decompressorCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].cleanup);
    EXPECT_EQ(calls[0].versionWord, 0x01004012u);
    EXPECT_EQ(calls[0].compressedSize, layout.compressedSize);
    EXPECT_EQ(calls[0].decompressedSize, layout.decompressedSize);
    EXPECT_EQ(calls[0].wordCount, layout.wordCount);
    const tSets& sets = calls[0].terminalSets;
    ASSERT_EQ(sets.size(), 32u);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        // With kNewer and a start trigger, slots 0 to 4 hold the five names, 5 to 29 the filler,
        // 30 RTXSTARTRIG and 31 the filler again.
        std::string expected = "RTXThisIsNotATerminalSet";
        if (i < layout.firstSets.size()) expected = layout.firstSets[i];
        if (i == 30 && layout.startTrigger) expected = "RTXSTARTRIG";
        EXPECT_EQ(sets[i], expected) << i;
    }
    ASSERT_NE(topography->getTopographyInformation(), nullptr);
    EXPECT_EQ(topography->getTopographyInformation()->serial, calls[0].information);

    // The count falls from 2 to 1: the information stays and the decompressor is not called. The
    // release after it reaches 0 and cleans up.
    topography->release(status);
    EXPECT_NE(topography->getTopographyInformation(), nullptr);
    EXPECT_EQ(decompressorCalls().size(), 1u);
    topography->release(status);
    ASSERT_EQ(status.code, 0);
    calls = decompressorCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[1].cleanup);
    EXPECT_EQ(calls[1].information, calls[0].information);
    EXPECT_EQ(topography->getTopographyInformation(), nullptr);

    // Every change of the count happened under the lock, taken without a time limit.
    int locks = 0;
    // The loop does not filter by object, so two acquires and two releases must account for all
    // locks taken in this test.
    for (const auto& call : nQHOST::testing::syncCalls()) {
        if (call.call != nQHOST::testing::tSyncCall::kLock) continue;
        EXPECT_EQ(call.value, 0xFFFFFFFFu);
        ++locks;
    }
    EXPECT_EQ(locks, 4);
}

TEST_P(RouteTopography, AClonesReferencesCountOnTheSameState) {
    tCreated created(GetParam().name);
    int32_t code = 0;
    // The copy is the class's own instance: deleted through the class, the broker's count
    // of live instances comes back to where it was (a copy made around the class drove it
    // below zero).
    const int64_t liveBefore = nQOBJ100::testing::liveInstances();
    nQOBJ100::iCloneable* copy = created.get()->clone(code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(nQOBJ100::testing::liveInstances(), liveBefore + 1);
    auto* clone = dynamic_cast<iReferenceCountingTopography*>(copy);
    ASSERT_NE(clone, nullptr);
    // Deletes the copy when the test ends. It is declared after created, so the copy goes first
    // and the original after it.
    struct tDeleteThroughClass {
        nQOBJ100::tObject* object;
        ~tDeleteThroughClass() {
            int32_t deletion = 0;
            object->getClass(deletion)->deleteInstance(object, deletion);
        }
    } deleteLater{static_cast<nQOBJ100::tObject*>(clone)};
    EXPECT_EQ(
        nQOBJ100::checkedCast<iReferenceCountingTopography>(static_cast<nQOBJ100::tObject*>(clone)),
        clone);
    nQSTAT100::tStatus2 status;
    created.get()->acquire(status);
    clone->acquire(status);
    EXPECT_EQ(clone->getTopographyInformation(), created.get()->getTopographyInformation());
    created.get()->release(status);
    clone->release(status);
    EXPECT_EQ(status.code, 0);
    // One decompression and one cleanup for both objects together; separate states would have made
    // four calls.
    EXPECT_EQ(decompressorCalls().size(), 2u);
    EXPECT_EQ(clone->getTopographyInformation(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, RouteTopography, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) {
                             // A googletest parameter name may hold only letters, digits and
                             // underscores, so the name is cut at its first colon:
                             // nPCIOstrel::tTopography gives nPCIOstrel. The parts before the
                             // colon must therefore differ between layouts.
                             std::string name = info.param.name;
                             return name.substr(0, name.find(':'));
                         });

class TopographyState : public tStandInFixture {
  protected:
    const nQVELX100::tTopographyData& data() const { return nPCIOstrel::tTopography::data(); }
};

TEST_F(TopographyState, AFailedDecompressionTakesNoReferenceAndTheNextAcquireTriesAgain) {
    nQVELX100::tTopographySharedState state(data());
    nQRTX220::testing::failNthDecompression(1, -88999);
    nQSTAT100::tStatus2 status;
    state.acquire(status);
    EXPECT_EQ(status.code, -88999);
    EXPECT_EQ(state.getReferenceCount(), 0u);
    EXPECT_EQ(state.getInformation(), nullptr);

    // A fresh status is needed, since acquire does nothing for a caller whose status already holds
    // an error.
    nQSTAT100::tStatus2 again;
    state.acquire(again);
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(state.getReferenceCount(), 1u);
    EXPECT_NE(state.getInformation(), nullptr);
    state.release(again);
    EXPECT_EQ(state.getReferenceCount(), 0u);
    // The lock was given back each time.
    for (const auto& object : nQHOST::testing::openSyncObjects()) EXPECT_EQ(object.depth, 0u);
}

TEST_F(TopographyState, AReleaseWithoutAReferenceChangesNothing) {
    nQVELX100::tTopographySharedState state(data());
    nQSTAT100::tStatus2 status;
    state.release(status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(state.getReferenceCount(), 0u);
    EXPECT_TRUE(decompressorCalls().empty());
    // The count stayed at 0 instead of running below it, so this acquire is an ordinary first one
    // and gives 1.
    state.acquire(status);
    EXPECT_EQ(state.getReferenceCount(), 1u);
    state.release(status);
}

TEST_F(TopographyState, ACallerWithAFailedStatusNeitherCountsNorDecompresses) {
    nQVELX100::tTopographySharedState state(data());
    nQSTAT100::tStatus2 failed;
    failed.code = -5;
    state.acquire(failed);
    EXPECT_EQ(failed.code, -5);
    EXPECT_EQ(state.getReferenceCount(), 0u);
    EXPECT_TRUE(decompressorCalls().empty());
}

TEST_F(TopographyState, ALockThatCouldNotBeOpenedIsNeverUsed) {
    // Must come before the state is built, because the constructor is what opens the lock.
    nQHOST::testing::failNthSyncOpen(1, -88777);
    nQVELX100::tTopographySharedState state(data());
    EXPECT_EQ(state.getLockStatus(), -88777);
    struct tCase {
        int32_t onEntry;
        int32_t onExit;
    } cases[] = {{0, -88777}, {5, -88777}, {-3, -3}};
    for (const auto& c : cases) {
        nQSTAT100::tStatus2 status;
        status.code = c.onEntry;
        state.acquire(status);
        EXPECT_EQ(status.code, c.onExit) << c.onEntry;
        state.release(status);
        EXPECT_EQ(status.code, c.onExit) << c.onEntry;
    }
    EXPECT_EQ(state.getReferenceCount(), 0u);
    EXPECT_TRUE(decompressorCalls().empty());
}

TEST_F(TopographyState, UnloadWithReferencesHeldFreesTheInformationAndClosesTheLock) {
    // Other sync objects may be open already, so the test compares against this number and not
    // against zero.
    const std::size_t openBefore = nQHOST::testing::openSyncObjects().size();
    {
        nQVELX100::tTopographySharedState state(data());
        EXPECT_EQ(nQHOST::testing::openSyncObjects().size(), openBefore + 1);
        nQSTAT100::tStatus2 status;
        state.acquire(status);
        state.acquire(status);
        EXPECT_EQ(nQRTX220::testing::liveTopographyInformation(), 1);
    }
    EXPECT_EQ(nQRTX220::testing::liveTopographyInformation(), 0);
    EXPECT_EQ(nQHOST::testing::openSyncObjects().size(), openBefore);
}

}  // namespace
}  // namespace nQVELRU_TEST
