// An analog input task end to end on a board of each generation: the expert made by its
// registered name and driven in the framework's calling order for a finite buffered task on
// interrupts, a continuous DMA task and an on-demand task; the committed settings, their
// links, the data terminal and the control lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "qbuf/testing.h"
#include "qexp/iChannelExpert.h"
#include "qexp/iTimingExpert.h"
#include "qmiox/ai/tAIDeviceExpert.h"
#include "qrtl/tControlOperation.h"
#include "support/modelNamed.h"
#include "support/tAITaskDriver.h"

namespace {

using nQVELRU_TEST::tTaskDriver;
using Op = nQRTL100::tControlOperation;

// Selects the path under test. The value decides which attributes get set, which tap the runtime
// must have received, and whether the control lists carry buffer markers.
enum class tTask { kFiniteInterrupts, kContinuousDMA, kOnDemand };

struct tEndToEndCase {
    const char* name;
    const char* board;
    tTask task;
};

// Joins the board fixture with the case parameter. The helpers here hide two recurring steps:
// turning an untyped attribute pointer into its typed form, and writing a value as a user would.
class AITaskEndToEnd : public nQVELRU_TEST::tAIBoardFixture,
                       public ::testing::WithParamInterface<tEndToEndCase> {
  protected:
    // The attribute queries return an untyped pointer, so the caller has to name the value type;
    // it must be the one that the attribute really holds.
    template <class T>
    static nQEXP200::tAttribute<T>& as(nQEXP200::iAttribute* attribute) {
        return nQVELRU_TEST::attributeAs<T>(attribute);
    }
    // The value type is named at the call and not deduced, so a literal such as 1000 is converted
    // to the attribute's own type first. The result is compared with 0, which means accepted.
    template <class T, class tAttr>
    int32_t set(tAttr& attribute, const T& value) {
        return nQVELRU_TEST::setAsUser<T>(mFacade, attribute, value);
    }
};

// Three tasks on two boards give six tests. The first member becomes the suffix of the test name,
// so it has to be unique and limited to letters and digits.
const tEndToEndCase kCases[] = {
    {"OlderFiniteInterrupts", "PCI-Z850", tTask::kFiniteInterrupts},
    {"OlderContinuousDMA", "PCI-Z850", tTask::kContinuousDMA},
    {"OlderOnDemand", "PCI-Z850", tTask::kOnDemand},
    {"NewerFiniteInterrupts", "PXIe-Z866", tTask::kFiniteInterrupts},
    {"NewerContinuousDMA", "PXIe-Z866", tTask::kContinuousDMA},
    {"NewerOnDemand", "PXIe-Z866", tTask::kOnDemand},
};

INSTANTIATE_TEST_SUITE_P(Generations, AITaskEndToEnd, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs the whole sequence once per case: initialize, link, make channels, set timing, analyze,
// compile, then read back what was produced. The checks after compile rely on each earlier step
// having succeeded, which is why the setup uses ASSERT and most later checks use EXPECT.
TEST_P(AITaskEndToEnd, CompilesToOneDataPathWithItsTerminalAndLists) {
    const auto& c = GetParam();
    setUpBoard(&nQVELRU_TEST::modelNamed(c.board));
    auto expert =
        nQVELRU_TEST::newByName<nQVELX100::tAIDeviceExpert>(nQVELX100::tAIDeviceExpert::kClassName);
    ASSERT_NE(expert, nullptr);
    tTaskDriver driver(*expert);
    ASSERT_EQ(driver.initialize(mFacade, device()), 0);
    ASSERT_EQ(driver.link(nullptr, {}), 0);
    // Two channels, so that a value said to be in every channel is checked on more than the first
    // one.
    nQEXP200::iChannelExpert* channels[] = {driver.createChannel({u"a", {u"ai0"}}),
                                            driver.createChannel({u"b", {u"ai1"}})};
    for (auto* channel : channels) ASSERT_NE(channel, nullptr);

    nQSTAT100::tStatus2 status;
    // The timing attributes are reached through the same device expert under another interface, so
    // what is set here belongs to the task just linked.
    auto* timing = nQOBJ100::checkedCast<nQEXP200::iTimingExpert>(
        expert->queryExpertInterface(nQEXP200::iTimingExpert::getInterfaceClass(), status));
    ASSERT_NE(timing, nullptr);
    auto timingAttribute = [&](nQATTR100::tAttributeID id) {
        return timing->queryTimingAttributePtr(id, status);
    };
    // An on-demand task sets this one attribute and no rate or count. Both buffered tasks also set
    // 10000.0 in 4932 and 1000 in 4880, and differ only in 4864.
    if (c.task == tTask::kOnDemand) {
        ASSERT_EQ(set<int32_t>(as<int32_t>(timingAttribute(4935)), 10390), 0);
    } else {
        ASSERT_EQ(set<int32_t>(as<int32_t>(timingAttribute(4935)), 10388), 0);
        ASSERT_EQ(set<double>(as<double>(timingAttribute(4932)), 10000.0), 0);
        const bool finite = c.task == tTask::kFiniteInterrupts;
        ASSERT_EQ(set<int32_t>(as<int32_t>(timingAttribute(4864)), finite ? 10178 : 10123), 0);
        ASSERT_EQ(set<uint64_t>(as<uint64_t>(timingAttribute(4880)), uint64_t{1000}), 0);
    }
    // Only this case sets 6177 as a user. The other two leave it alone, so the values checked for
    // them after compile, 10054 and 10264, are decided by the task itself.
    if (c.task == tTask::kFiniteInterrupts) {
        for (auto* channel : channels) {
            ASSERT_EQ(
                set<int32_t>(as<int32_t>(channel->queryChannelAttributePtr(6177, status)), 10204),
                0);
        }
    }
    // One status is shared by all the attribute queries above, so this single check covers them
    // together.
    ASSERT_EQ(status.code, 0);

    ASSERT_EQ(driver.analyzeChannels(), 0);
    ASSERT_EQ(driver.analyzeTiming(), 0);
    // Compile may end with a positive code, which is a warning and no failure; the steps before it
    // must return exactly 0.
    ASSERT_GE(driver.compile(), 0);

    // Every settings object went through the runtime's read-back on its add; the ones of the
    // path taken are there, the others are not.
    auto& e = *expert;
    const auto& added = mFacade.runtime().addedSettings();
    auto in = [&](uint32_t id) { return added.count(id) == 1; };
    EXPECT_TRUE(in(e.subsystem.primitiveID));
    EXPECT_TRUE(in(e.deviceFIFO.primitiveID));
    // Stays 0 unless the case knows which primitive must be behind the data terminal; the terminal
    // check further down skips the comparison for 0.
    uint32_t reader = 0;
    switch (c.task) {
        // This path needs three objects besides the subsystem and the device FIFO: the tap and
        // both streams. The two other taps must be missing, since a second tap would mean a second
        // data path.
        case tTask::kFiniteInterrupts:
            for (uint32_t id : {e.interruptTap.primitiveID, e.userModeStream.primitiveID,
                                e.kernelModeStream.primitiveID})
                EXPECT_TRUE(in(id)) << id;
            EXPECT_FALSE(in(e.dmaTap.primitiveID));
            EXPECT_FALSE(in(e.immediateTap.primitiveID));
            // The interrupt tap reads the device FIFO into the kernel-mode stream.
            EXPECT_EQ(e.interruptTap.settings.kernelBufferPrimitiveID, e.kernelModeStream.primitiveID);
            EXPECT_EQ(e.interruptTap.settings.fifoPrimitiveID, e.deviceFIFO.primitiveID);
            EXPECT_EQ(added.at(e.interruptTap.primitiveID).snapshot.className,
                      "nQVELR100::tAIInterruptTapSettings");
            // The size equals the 1000 set in 4880 although the task has two channels, so it is
            // not multiplied by the channel count.
            EXPECT_EQ(e.bufferSize().peekCoercedValue(), 1000u);
            reader = e.userModeStream.primitiveID;
            break;
        case tTask::kContinuousDMA:
            EXPECT_TRUE(in(e.dmaTap.primitiveID));
            EXPECT_FALSE(in(e.interruptTap.primitiveID));
            EXPECT_FALSE(in(e.immediateTap.primitiveID));
            EXPECT_EQ(e.dmaTap.settings.fifoPrimitiveID, e.deviceFIFO.primitiveID);
            EXPECT_EQ(added.at(e.dmaTap.primitiveID).snapshot.className,
                      "nQVELR100::tAIDMATapSettings");
            break;
        case tTask::kOnDemand:
            EXPECT_TRUE(in(e.immediateTap.primitiveID));
            EXPECT_FALSE(in(e.dmaTap.primitiveID));
            EXPECT_FALSE(in(e.interruptTap.primitiveID));
            EXPECT_EQ(added.at(e.immediateTap.primitiveID).snapshot.className,
                      "nQVELR100::tAIImmediateTapSettings");
            break;
    }
    EXPECT_EQ(added.at(e.subsystem.primitiveID).snapshot.className,
              "nQVELR100::tAISubsystemSettings");
    // The decided mechanism is in every channel.
    const int32_t mechanism = c.task == tTask::kFiniteInterrupts ? 10204
                              : c.task == tTask::kContinuousDMA  ? 10054
                                                                 : 10264;
    // Compares with the coerced value, which is set whether the mechanism came from the user, as
    // in the finite case, or was chosen while analyzing.
    for (auto* channel : channels)
        EXPECT_EQ(as<int32_t>(channel->queryChannelAttributePtr(6177, status)).peekCoercedValue(),
                  mechanism);

    std::vector<nQMEX200::tTerminal> terminals;
    uint32_t provided = 0;
    ASSERT_EQ(driver.terminals(terminals, provided), 0);
    if (c.task == tTask::kContinuousDMA) {
        EXPECT_TRUE(terminals.empty());  // the DMA expert's, which adds none here
    } else {
        // Two channels still share one terminal, because the data of the whole task leaves through
        // a single reader.
        ASSERT_EQ(terminals.size(), 1u);
        EXPECT_EQ(provided, 1u);
        if (reader != 0) {
            EXPECT_EQ(terminals[0].getPrimitiveID(), reader);
        }
        // Whatever primitive the terminal names must already have been added to the runtime;
        // otherwise a read would address settings that do not exist there.
        EXPECT_TRUE(in(terminals[0].getPrimitiveID()));
    }

    tTaskDriver::tControlLists lists;
    ASSERT_EQ(driver.controlLists(lists), 0);
    const uint32_t sub = e.subsystem.primitiveID;
    auto has = [](const std::vector<Op>& list, Op op) {
        return std::find(list.begin(), list.end(), op) != list.end();
    };
    // An entry matches only if both the primitive and the code agree. Presence is checked, not
    // position, so the order within a list is not covered here.
    EXPECT_TRUE(has(lists.commit, {sub, 1}));
    EXPECT_TRUE(has(lists.start, {sub, 4100}));
    EXPECT_TRUE(has(lists.stop, {sub, 3}));
    EXPECT_TRUE(has(lists.stop, {sub, 4101}));
    EXPECT_TRUE(has(lists.uncommit, {sub, 4}));
    const bool dma = c.task == tTask::kContinuousDMA;
    const uint32_t marker = nQBUFX100::testing::kMarkerBase;
    // Counts entries whose primitive is one of the four ids from the marker base on. A DMA task
    // must have exactly one in each list and the other tasks none. Which of the four ids stands in
    // which list is left open.
    auto markers = [&](const std::vector<Op>& list) {
        return std::count_if(list.begin(), list.end(),
                             [&](const Op& op) { return op.primitiveID >= marker && op.primitiveID < marker + 4; });
    };
    for (const auto* list : {&lists.commit, &lists.start, &lists.stop, &lists.uncommit})
        EXPECT_EQ(markers(*list), dma ? 1 : 0);
    // Every own entry names settings in the runtime.
    const std::set<uint32_t> own = {sub, e.userModeStream.primitiveID,
                                    e.userImmediateTap.primitiveID,
                                    e.userImmediateDMATap.primitiveID,
                                    e.waitForNextSampleClock.primitiveID};
    // Entries of other primitives are skipped. An own entry must name settings that were added:
    // if, for example, a list held an operation for a user-mode tap that this path never adds, the
    // id would be printed with its code.
    for (const auto* list : {&lists.commit, &lists.start, &lists.stop, &lists.uncommit})
        for (const Op& op : *list)
            if (own.count(op.primitiveID) != 0) {
                EXPECT_TRUE(in(op.primitiveID)) << op.primitiveID << " code " << op.code;
            }
}

}  // namespace
