// An analog output task end to end, on an older board with deep onboard memory and on a newer
// board: the expert made by its registered name and driven in the framework's calling order
// through commit, its lists run against the task's runtime, a rate changed on the committed
// task, a recompile on another path, uncommit and destruction, leaving no id and no object.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "qbuf/testing.h"
#include "qexp/iChannelExpert.h"
#include "qexp/iDeviceExpertAccessor.h"
#include "qexp/iTimingExpert.h"
#include "qmiox/ao/tAODeviceExpert.h"
#include "qmiox/aoRefactor/aoBoardFixture.h"
#include "qmiox/aoRefactor/tAORefactorDeviceExpert.h"
#include "qrtl/tControlOperation.h"
#include "support/modelNamed.h"
#include "support/tAITaskDriver.h"

namespace {

using nQVELRU_TEST::tName;
using nQVELRU_TEST::tTaskDriver;
using Op = nQRTL100::tControlOperation;
using tCall = nQRTX220::testing::tCall;

constexpr int32_t kContinuous = 10123;
constexpr int32_t kSampleClock = 10388;
constexpr uint32_t kMarkerBase = nQBUFX100::testing::kMarkerBase;

class AOTaskEndToEnd : public nQVELRU_TEST::tAOBoardFixture,
                       public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        tAOBoardFixture::SetUp();
        setUpBoard(nQVELRU_TEST::modelNamed(GetParam()).productId);
    }

    template <class T>
    static nQEXP200::tAttribute<T>& as(nQEXP200::iAttribute* attribute) {
        return nQVELRU_TEST::attributeAs<T>(attribute);
    }
    template <class T, class tAttr>
    int32_t set(tAttr& attribute, const T& value) {
        return nQVELRU_TEST::setAsUser<T>(mFacade, attribute, value);
    }
    // Runs a control list against the runtime as the framework would; the DMA expert's
    // markers stand for operations of its own and are not sent.
    int32_t run(const std::vector<Op>& list) {
        nQSTAT100::tStatus2 status;
        for (const Op& op : list)
            if (op.primitiveID < kMarkerBase) mFacade.executeControl(op, nullptr, nullptr, status);
        return status.code;
    }
    // Every operation of the lists that names one of the expert's own parts names one the
    // runtime holds; the timing expert's routes are parts of their own.
    void expectListsNameCommittedParts(const tTaskDriver::tControlLists& lists,
                                       const nQVELX100::tAORefactorDeviceExpert& e) {
        const std::set<uint32_t> own = {e.dac.primitiveID,
                                        e.immediateWriter.primitiveID,
                                        e.waitForNextSampleClock.primitiveID,
                                        e.interruptWriter.primitiveID,
                                        e.dmaWriter.primitiveID,
                                        e.userModeStream.primitiveID,
                                        e.kernelModeStream.primitiveID,
                                        e.getTimingExpert()->getTimingPrimitiveID()};
        for (const auto* list : {&lists.commit, &lists.start, &lists.stop, &lists.uncommit})
            for (const Op& op : *list)
                if (own.count(op.primitiveID) != 0) {
                    EXPECT_EQ(runtime().addedSettings().count(op.primitiveID), 1u)
                        << op.primitiveID << " code " << op.code;
                }
    }
    std::vector<uint32_t> ids(const std::vector<Op>& list) {
        std::vector<uint32_t> out;
        for (const Op& op : list) out.push_back(op.primitiveID);
        return out;
    }
};

INSTANTIATE_TEST_SUITE_P(Generations, AOTaskEndToEnd, ::testing::Values("PCI-Z850", "PCI-Z890"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_P(AOTaskEndToEnd, ATaskFromCreationToDestruction) {
    auto facade =
        nQVELRU_TEST::newByName<nQVELX100::tAODeviceExpert>(nQVELX100::tAODeviceExpert::kClassName);
    ASSERT_NE(facade, nullptr);
    tTaskDriver driver(*facade);
    ASSERT_EQ(driver.initialize(mFacade, device()), 0);
    ASSERT_EQ(driver.link(nullptr, {}), 0);
    nQEXP200::iChannelExpert* channels[] = {driver.createChannel({u"out0", {u"ao0"}}),
                                            driver.createChannel({u"out1", {u"ao1"}})};
    for (auto* channel : channels) ASSERT_NE(channel, nullptr);
    nQVELX100::tAORefactorDeviceExpert& expert = *facade->getImplementation();

    // A continuous, buffered task on the update clock at 10 kS/s.
    nQSTAT100::tStatus2 status;
    auto* timing = nQOBJ100::checkedCast<nQEXP200::iTimingExpert>(
        facade->queryExpertInterface(nQEXP200::iTimingExpert::getInterfaceClass(), status));
    ASSERT_NE(timing, nullptr);
    auto& rate = as<double>(timing->queryTimingAttributePtr(4932, status));
    ASSERT_EQ(
        set<int32_t>(as<int32_t>(timing->queryTimingAttributePtr(4935, status)), kSampleClock), 0);
    ASSERT_EQ(set<int32_t>(as<int32_t>(timing->queryTimingAttributePtr(4864, status)), kContinuous),
              0);
    ASSERT_EQ(set<double>(rate, 10000.0), 0);
    ASSERT_EQ(set<uint64_t>(as<uint64_t>(facade->queryDeviceAttributePtr(6253, status)), 4000u), 0);
    ASSERT_EQ(status.code, 0);

    ASSERT_EQ(driver.analyzeChannels(), 0);
    ASSERT_EQ(driver.analyzeTiming(), 0);
    ASSERT_EQ(driver.compile(), 0);
    const uint32_t dac = expert.dac.primitiveID;
    const uint32_t dmaWriter = expert.dmaWriter.primitiveID;
    const uint32_t timingID = expert.getTimingExpert()->getTimingPrimitiveID();
    EXPECT_EQ(expert.getTransferMechanism(), 10054u);
    std::set<std::string> supervisors;
    for (const auto& [id, added] : runtime().addedSettings()) supervisors.insert(added.supervisor);
    EXPECT_EQ(supervisors, (std::set<std::string>{expert.dac.supervisorClassName,
                                                  "nQVELR100::tAO_DMAWriterSupervisor",
                                                  "nQVELR100::tAOTimingSupervisor"}));

    // The lists: the DAC first to commit and last to uncommit, the DMA writer around the DMA
    // expert's own operations, the timing part in between.
    tTaskDriver::tControlLists lists;
    ASSERT_EQ(driver.controlLists(lists), 0);
    expectListsNameCommittedParts(lists, expert);
    ASSERT_GE(lists.commit.size(), 4u);
    EXPECT_EQ(lists.commit.front(), (Op{dac, 1}));
    EXPECT_EQ(lists.commit[lists.commit.size() - 2], (Op{dmaWriter, 1}));
    EXPECT_EQ(lists.commit.back().primitiveID, kMarkerBase + 0);
    EXPECT_NE(std::find(lists.commit.begin(), lists.commit.end(), Op{timingID, 1}),
              lists.commit.end());
    EXPECT_EQ(ids(lists.start),
              (std::vector<uint32_t>{timingID, dmaWriter, kMarkerBase + 1, dmaWriter, timingID}));
    EXPECT_EQ(ids(lists.stop),
              (std::vector<uint32_t>{timingID, dmaWriter, kMarkerBase + 2, dmaWriter, timingID}));
    EXPECT_EQ(lists.uncommit.back(), (Op{dac, 4}));
    EXPECT_EQ(lists.uncommit[1], (Op{dmaWriter, 4}));
    std::vector<nQMEX200::tTerminal> terminals;
    uint32_t provided = 0;
    ASSERT_EQ(driver.terminals(terminals, provided), 0);
    EXPECT_EQ(provided, 1u);
    ASSERT_EQ(terminals.size(), 1u);
    EXPECT_EQ(terminals[0].getPrimitiveID(), nQBUFX100::testing::kOutputMarkerTerminalID);

    // Committed and started; a rate written now reaches the timing part with one control.
    ASSERT_EQ(run(lists.commit), 0);
    ASSERT_EQ(run(lists.start), 0);
    mFacade.setCommitted(true);
    runtime().setControlOutput(timingID, 257, {1, 0, 0, 0});
    runtime().clearCalls();
    nQSTAT100::tStatus2 change;
    ASSERT_TRUE(rate._setUserDesiredValue(20000.0, change));
    ASSERT_EQ(driver.commitAttribute(rate), 0);
    std::vector<Op> controls;
    for (const auto& call : runtime().calls())
        if (call.call == tCall::kControl) controls.push_back({call.primitiveID, call.controlCode});
    EXPECT_EQ(controls, (std::vector<Op>{{timingID, 257}}));
    EXPECT_DOUBLE_EQ(rate.peekCoercedValue(), 20000.0);
    ASSERT_EQ(run(lists.stop), 0);
    ASSERT_EQ(run(lists.uncommit), 0);
    mFacade.setCommitted(false);

    // Recompiled with interrupts: the DMA writer and the DMA expert's transfer go; the streams
    // and the interrupt writer come, and the lists follow.
    for (auto* channel : channels)
        ASSERT_EQ(set<int32_t>(as<int32_t>(channel->queryChannelAttributePtr(308, status)), 10204),
                  0);
    runtime().clearCalls();
    ASSERT_EQ(driver.analyzeChannels(), 0);
    ASSERT_EQ(driver.compile(), 0);
    EXPECT_EQ(runtime().addedSettings().count(dmaWriter), 0u);
    EXPECT_EQ(nQBUFX100::testing::recordOf(expert.getDMAOutputExpert())->slots().back(), 46u);
    const uint32_t user = expert.userModeStream.primitiveID;
    const uint32_t kernel = expert.kernelModeStream.primitiveID;
    const uint32_t interrupt = expert.interruptWriter.primitiveID;
    for (uint32_t id : {dac, user, kernel, interrupt, timingID})
        EXPECT_EQ(runtime().addedSettings().count(id), 1u) << id;
    ASSERT_EQ(driver.controlLists(lists), 0);
    expectListsNameCommittedParts(lists, expert);
    EXPECT_EQ(ids(lists.start),
              (std::vector<uint32_t>{timingID, interrupt, user, kernel, interrupt, timingID}));
    EXPECT_EQ(ids(lists.uncommit).front(), user);
    ASSERT_EQ(driver.terminals(terminals, provided), 0);
    ASSERT_EQ(terminals.size(), 1u);
    EXPECT_EQ(terminals[0].getPrimitiveID(), user);
    EXPECT_EQ(terminals[0].getRawDataWidth(), 4u);
    ASSERT_EQ(run(lists.commit), 0);
    ASSERT_EQ(run(lists.uncommit), 0);

    // Channels go, then the expert with every id its parts reserved and every object it made,
    // the ids the timing routes' routing took at their compile among them.
    bool routesReserved = false;
    for (const auto* list : {&lists.commit, &lists.uncommit})
        for (const Op& op : *list)
            if (op.primitiveID != timingID && op.primitiveID < kMarkerBase &&
                runtime().addedSettings().count(op.primitiveID) == 0)
                routesReserved = true;
    EXPECT_TRUE(routesReserved);
    ASSERT_EQ(driver.disableChannel(u"out1"), 0);
    ASSERT_EQ(driver.disableChannel(u"out0"), 0);
    facade.reset();
    EXPECT_TRUE(runtime().reservedIDs().empty());
    EXPECT_EQ(nQBUFX100::testing::liveOutputExperts(), 0);
    for (const auto& step : driver.steps()) EXPECT_EQ(step.code, 0) << step.name;
}

}  // namespace
