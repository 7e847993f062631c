// Static digital tasks on every board through the expert its lines name: the line tree, the
// immediate settings as the runtime received them, the output-line check, the tristate range
// and the capabilities' failures.
#include <gtest/gtest.h>

#include <string>

#include "qdig/testing.h"
#include "qhost/testing.h"
#include "qmiox/dio/tMIODigDeviceCapabilities.h"
#include "qmiox/dio/tMIODigDeviceExpert.h"
#include "qmiox/dio/tNonTristatingDigChannelExpert.h"
#include "qmiox/dio/tNonTristatingDigDeviceExpert.h"
#include "qobj/testing.h"
#include "support/globalAllocationFailure.h"
#include "support/tDigitalTaskFixture.h"

namespace {

using nQVELRLP100::tDeviceModelRecord;
using nQVELRLP100::tModelLineDescriptor;
using nQVELRU_TEST::kDigitalDevice;

// The board's first digital line, and the expert a task on it runs under: the one the line
// names, and the static expert for lines of the correlated expert (which adds the clocked
// road on top of it).
struct tBoardLine {
    // Stays null when the board has no digital line, which the test asserts against before using
    // it.
    const tModelLineDescriptor* line = nullptr;
    std::string expert;
};

// Walks the null-terminated routing list and stops at the first entry whose lineFlag is 1. The
// flag has to be tested before the cast, since the downcast to tModelLineDescriptor is unchecked
// and the list also holds entries of other kinds.
tBoardLine firstLine(const tDeviceModelRecord& model) {
    for (auto* entry = model.routing->portsAndLines; *entry != nullptr; ++entry) {
        if ((*entry)->lineFlag != 1) continue;
        tBoardLine found{static_cast<const tModelLineDescriptor*>(*entry), (*entry)->deviceExpert};
        // Only this one expert name is replaced; any other name is used as the routing record
        // gives it.
        if (found.expert == "nQVELX100::tCDIODeviceExpert")
            found.expert = nQVELX100::tMIODigDeviceExpert::kClassName;
        return found;
    }
    return {};
}

// The usage list ends with the value 33 instead of a count, so 33 itself can never be found. For a
// list of 31, 33 a query for 31 returns true and a query for 30 returns false after one step.
bool listsUsage(const tModelLineDescriptor& line, int32_t usage) {
    for (const int32_t* each = line.usageTypes; *each != 33; ++each)
        if (*each == usage) return true;
    return false;
}

class StaticDIOOnEveryBoard : public nQVELRU_TEST::tDigitalTaskFixture,
                              public ::testing::WithParamInterface<const tDeviceModelRecord*> {};

TEST_P(StaticDIOOnEveryBoard, RunsAStaticTaskOnItsFirstLine) {
    const tDeviceModelRecord& model = *GetParam();
    const tBoardLine board = firstLine(model);
    ASSERT_NE(board.line, nullptr);
    // The order is fixed: the board has to exist before the expert is initialized on it, and the
    // channel type has to be set before the channel is created and compiled.
    addBoard(model.productId);
    ASSERT_TRUE(makeExpert(board.expert.c_str())) << board.expert;
    ASSERT_EQ(initialize(), 0);
    // The direction comes from the line itself: one that lists usage 31 runs as input with the
    // channel type left at its default, and one that does not is switched to output. The expected
    // supervisor and mode below follow from this flag.
    const bool output = !listsUsage(*board.line, 31);
    if (output) setChannelType(10153);

    const std::u16string name = u"Dev1/" + std::u16string(board.line->name);
    nQSTAT100::tStatus2 status;
    nQDIGX100::tDigChannelExpert* channel = createChannel(name, status);
    ASSERT_NE(channel, nullptr);
    mExpert->compile(status);
    ASSERT_EQ(status.code, 0);

    const nQDIGX100::tLineTree& tree = *mExpert->getLineTree();
    ASSERT_EQ(tree.getSubdevices().size(), 1u);
    const nQDIGX100::tSubdeviceNode& port = *tree.getSubdevices().front();
    EXPECT_EQ(port.getPortNumber(), board.line->hardwarePort);
    EXPECT_EQ(port.getLineMask(), 1u << board.line->lineNumber);
    EXPECT_EQ(port.getLines().front()->getName(), name);

    // The supervisor the board's port table names, or the library's own when it names none.
    std::string supervisor = model.staticDIO->ports[board.line->hardwarePort]->supervisor;
    // The choice depends on the expert's class, not on whether the table's name is empty. For the
    // library's own expert the name read from the table is replaced by the writer or reader
    // supervisor according to direction.
    const bool plain = board.expert == nQDIGX100::tDigDeviceExpert::kClassName;
    if (plain)
        supervisor = output ? nQDIGR110::kImmedDigWriterSupName : nQDIGR110::kImmedDigReaderSupName;
    // The settings are keyed by the subdevice's immediate primitive ID. The size is asserted first
    // because begin() on an empty map could not be dereferenced.
    const auto& added = mFacade.runtime().addedSettings();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added.begin()->first, port.getKernelModeImmediatePrimitiveID());
    EXPECT_EQ(added.begin()->second.supervisor, supervisor);
    // The expert hands out a more general builder type, so the cast also checks that the static
    // road built the immediate digital kind. The settings are then looked up by the same port node
    // the tree returned.
    auto* builder =
        dynamic_cast<nQDIGX100::tImmedDigSettingsBuilder*>(mExpert->getImmedSettingsBuilder());
    ASSERT_NE(builder, nullptr);
    const nQDIGR110::tImmedDigSettings* settings = builder->findSettings(port);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->identifier.getGUID(), kDigitalDevice);
    EXPECT_EQ(settings->identifier.getNumber(), static_cast<int32_t>(board.line->hardwarePort));
    EXPECT_EQ(settings->mode, output ? nQDIGR110::kModeStaticWrite : nQDIGR110::kModeStaticRead);

    // Only the non-tristating expert's lines refuse to tristate.
    const bool nonTristating = board.expert == nQVELX100::tNonTristatingDigDeviceExpert::kClassName;
    EXPECT_EQ(channel->getTristateAttribute().getDefaultValue(), nonTristating ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Boards, StaticDIOOnEveryBoard,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable), [](const auto& info) {
                             // gtest accepts only letters, digits and underscores in parameter
                             // names, so PCI-Z890 becomes PCI_Z890. Two models that differed only
                             // in a dash and an underscore would clash.
                             std::string name = info.param->modelName;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

class PCIZ890Lines : public nQVELRU_TEST::tDigitalTaskFixture {
  protected:
    void SetUp() override {
        nQVELRU_TEST::tDigitalTaskFixture::SetUp();
        addBoard(nQVELRU_TEST::modelNamed("PCI-Z890")->productId);
    }
    // The saved status is a member and would otherwise be destroyed only after the base teardown
    // has run, so whatever it holds is released here first.
    void TearDown() override {
        mLastStatus = nQSTAT100::tStatus2();
        nQVELRU_TEST::tDigitalTaskFixture::TearDown();
    }
    // Runs the whole road from making the expert to compile and returns the final code. One status
    // passes through createChannel and compile, so an error from creation is still there at the
    // end. The checks are EXPECT because a fatal assertion cannot be used in a function that
    // returns a value; the status is kept so that tests can read its items.
    int32_t compileTask(const char* expert, int32_t type, const std::u16string& lines) {
        EXPECT_TRUE(makeExpert(expert));
        EXPECT_EQ(initialize(), 0);
        setChannelType(type);
        nQSTAT100::tStatus2 status;
        createChannel(lines, status);
        mExpert->compile(status);
        mLastStatus = status;
        return status.code;
    }
    nQSTAT100::tStatus2 mLastStatus;
};

// Three lines are requested and all of them are input only, but item 30 names just line2, the
// first. The source file check shows that the error was raised by the board expert and not by the
// library below it.
TEST_F(PCIZ890Lines, OutputOnInputOnlyLinesFailsNamingTheFirst) {
    EXPECT_EQ(compileTask(nQVELX100::tMIODigDeviceExpert::kClassName, 10153, u"Dev1/port0/line2:4"),
              -200012);
    EXPECT_TRUE(nQVELRU_TEST::hasDeviceItem(mLastStatus, kDigitalDevice));
    EXPECT_EQ(nQVELRU_TEST::textItem(mLastStatus, 30), u"Dev1/port0/line2");
    EXPECT_STREQ(mLastStatus.getSourceFile(), nQVELX100::tMIODigDeviceExpert::kSourceFile);
}

TEST_F(PCIZ890Lines, InputOnTheSameLinesPasses) {
    EXPECT_EQ(compileTask(nQVELX100::tMIODigDeviceExpert::kClassName, 10151, u"Dev1/port0/line0:5"),
              0);
}

TEST_F(PCIZ890Lines, OutputPortAllowsOnlyUntristatedLines) {
    EXPECT_EQ(compileTask(nQVELX100::tNonTristatingDigDeviceExpert::kClassName, 10153,
                          u"Dev1/port1/line0:3"),
              0);
    // Each channel must be of the non-tristating class, and its tristate value must read 0 at
    // every stage: default, desired and coerced. State 0 is expected because the test never sets
    // the attribute.
    for (nQDIGX100::tDigChannelExpert* channel : mExpert->getChannelExperts()) {
        EXPECT_NE(nQOBJ100::checkedCast<nQVELX100::tNonTristatingDigChannelExpert>(
                      static_cast<nQOBJ100::tObject*>(channel)),
                  nullptr);
        auto& tristate = channel->getTristateAttribute();
        EXPECT_EQ(tristate.getState(), 0);
        EXPECT_EQ(tristate.getDefaultValue(), 0u);
        EXPECT_EQ(tristate.getUserDesiredValue(), 0u);
        EXPECT_EQ(tristate.peekCoercedValue(), 0u);
        // Compares addresses, not contents: all channels share the one static range, whose single
        // permitted value 0 is checked after the loop.
        EXPECT_EQ(tristate.getRangeDescription(),
                  &nQVELX100::tNonTristatingDigChannelExpert::sTristateRange);
        ASSERT_NE(tristate.getRange(), nullptr);
    }
    EXPECT_EQ(nQVELX100::tNonTristatingDigChannelExpert::sTristateRange.count, 1u);
    EXPECT_EQ(nQVELX100::tNonTristatingDigChannelExpert::sTristateRange.values[0], 0u);
}

TEST_F(PCIZ890Lines, ALineThePortDoesNotHaveIsRefusedNamingIt) {
    // Port 1 has four lines.
    for (const char* expert : {nQVELX100::tMIODigDeviceExpert::kClassName,
                               nQVELX100::tNonTristatingDigDeviceExpert::kClassName}) {
        SCOPED_TRACE(expert);
        // Clears what the previous round recorded, so that the empty settings check at the end
        // speaks for this expert alone.
        mFacade.runtime().clearCalls();
        EXPECT_EQ(compileTask(expert, 10153, u"Dev1/port1/line6"), -50150);
        EXPECT_STREQ(mLastStatus.getComponent(), "qdig");
        EXPECT_EQ(nQVELRU_TEST::textItem(mLastStatus, 30), u"Dev1/port1/line6");
        EXPECT_TRUE(nQVELRU_TEST::hasDeviceItem(mLastStatus, kDigitalDevice));
        EXPECT_TRUE(mExpert->getChannelExperts().empty());
        EXPECT_TRUE(mFacade.runtime().addedSettings().empty());
    }
}

// Naming the port without lines expands to the lines it has: four lines give bits 0 to 3, so the
// mask is 0xF.
TEST_F(PCIZ890Lines, AWholePortIsTheLinesItHas) {
    EXPECT_EQ(
        compileTask(nQVELX100::tNonTristatingDigDeviceExpert::kClassName, 10153, u"Dev1/port1"), 0);
    const auto& ports = mExpert->getLineTree()->getSubdevices();
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports.front()->getLineMask(), 0xFu);
}

// Capabilities that take every line as written, so that a line the routing record does not
// list reaches the output-line check.
class tAnyLineCapabilities : public nQVELX100::tMIODigDeviceCapabilities {
  public:
    // The base call is still made for its effect on port and line, which are passed by reference;
    // only its verdict is dropped.
    bool resolveLine(uint32_t& port, uint32_t& line) const override {
        tMIODigDeviceCapabilities::resolveLine(port, line);
        return true;
    }
};
class tAnyLineExpert : public nQVELX100::tMIODigDeviceExpert {
  protected:
    // This hook is the only difference from the real expert, so the output-line check under test
    // is the one in the base class.
    nQDIGX100::tDigDeviceCapabilities* _createDeviceCapabilities(nQSTAT100::tStatus2&) override {
        return new tAnyLineCapabilities;
    }
};

// Uses the same port1/line6 that is refused with -50150 above. With that refusal out of the way,
// the output check meets a line it has no descriptor for and has to let it pass. The expert is
// built directly, not by class name, because its class exists only in this test.
TEST_F(PCIZ890Lines, TheOutputCheckPassesALineWithoutDescriptor) {
    tAnyLineExpert expert;
    nQSTAT100::tStatus2 status;
    expert.initialize(mFacade, nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(mDeviceObject)),
                      status);
    auto* type = dynamic_cast<nQEXP200::tAttribute<int32_t>*>(
        expert.queryDeviceAttributePtr(nQDIGX100::kChannelTypeAttributeID, status));
    ASSERT_NE(type, nullptr);
    type->setUserDesiredValue(10153, status);
    const tName name(u"Dev1/port1/line6");
    const nQEXP200::tPhysicalChannelConfiguration configuration({name});
    // The iterator takes the address of the configuration, so the configuration has to stay alive
    // while the chain is in use.
    const nQEXP200::tPhysicalChannelConfigurationItr chain(&configuration);
    EXPECT_NE(expert.createChannel(name, chain, status), nullptr);
    expert.compile(status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(expert.getLineTree()->getLineCount(), 1u);
}

TEST_F(PCIZ890Lines, CapabilitiesNameEachPortsSupervisor) {
    nQVELX100::tMIODigDeviceCapabilities capabilities;
    nQSTAT100::tStatus2 status;
    // Before initialize the call reports -50004 along with the empty name. The status is then
    // replaced by a new one, so that this expected error does not carry into initialize.
    EXPECT_EQ(capabilities.getSubdeviceSupervisorName(1, status), "");
    EXPECT_EQ(status.code, -50004);
    status = nQSTAT100::tStatus2();
    capabilities.initialize(nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(mDeviceObject)),
                            status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(capabilities.getSubdeviceSupervisorName(1, status),
              "nQVELR100::tDravik37PinDigSupervisor");
    EXPECT_EQ(capabilities.getSubdeviceSupervisorName(0, status),
              "nQVELR100::tDravik37PinDigSupervisor");
    // Past the port table's end nothing is read.
    EXPECT_EQ(capabilities.getSubdeviceSupervisorName(2, status), "");
    EXPECT_EQ(status.code, 0);
}

// Repeats the whole task with the first allocation failing, then the second and so on, once for
// the platform allocator and once for global new. Each failed round must report a negative code
// and leave no live object. The first round that succeeds has outlasted every allocation on the
// road and ends the inner loop.
TEST_F(PCIZ890Lines, StaticExpertsSurviveEveryFailedAllocation) {
    for (const bool platform : {true, false}) {
        for (uint64_t n = 1;; ++n) {
            mFacade.runtime().clearCalls();
            nQSTAT100::tStatus2 status;
            // The name, configuration and chain are built before a failure is armed, so n counts
            // only allocations made by the expert's own road.
            const tName name(u"Dev1/port1/line0:1");
            const nQEXP200::tPhysicalChannelConfiguration configuration({name});
            const nQEXP200::tPhysicalChannelConfigurationItr chain(&configuration);
            {
                if (platform) nQHOST::testing::failNthAllocation(n);
                // Only one allocator is armed per pass: during the platform pass the global one
                // gets 0. The inner block ends its lifetime before the checks below, which may
                // allocate themselves.
                nQVELRU_TEST::tFailNthGlobalAllocation failing(platform ? 0 : n);
                if (makeExpert(nQVELX100::tNonTristatingDigDeviceExpert::kClassName)) {
                    mExpert->initialize(
                        mFacade,
                        nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(mDeviceObject)),
                        status);
                    auto* type = dynamic_cast<nQEXP200::tAttribute<int32_t>*>(
                        mExpert->queryDeviceAttributePtr(6271, status));
                    // The attribute is null when an earlier step failed, so the setting is
                    // skipped. The later calls still run with the failed status and must cope with
                    // it.
                    if (type != nullptr) type->setUserDesiredValue(10153, status);
                    mExpert->createChannel(name, chain, status);
                    mExpert->compile(status);
                } else {
                    // makeExpert reports no status of its own, so a failure there is entered by
                    // hand to reach the failure branch below.
                    status.code = -50352;
                }
                nQHOST::testing::failNthAllocation(0);
            }
            if (status.code == 0) {
                EXPECT_EQ(mFacade.runtime().addedSettings().size(), 1u);
                EXPECT_EQ(mExpert->getChannelExperts().size(), 1u);
                mExpert.reset();
                break;
            }
            EXPECT_LT(status.code, 0) << n;
            // The expert has to go before the counts are read, since the objects it still owns
            // would be counted as live.
            mExpert.reset();
            EXPECT_EQ(nQDIGX100::testing::liveObjects(), 0) << n;
            EXPECT_EQ(nQOBJ100::testing::liveInstances(), 0) << n;
            // Stops the test if no round ever succeeds, as the inner loop has no other bound.
            ASSERT_LT(n, 1000u);
        }
    }
}

class MIODigCapabilities : public nQVELRU_TEST::tDigitalTaskFixture {};

TEST_F(MIODigCapabilities, InitializeFailures) {
    // The first and third cases have the same product ID and differ only in the object, so -50004
    // comes from the empty pointer and is reported ahead of the product ID's own error.
    struct tCase {
        uint32_t productId;
        bool object;
        int32_t code;
    } cases[] = {{0, true, -50401}, {0x1234, true, -223747}, {0, false, -50004}};
    for (const auto& c : cases) {
        // The base fixture is restarted in each round so that every case sees just its own board.
        // The calls name tStandInFixture explicitly, which bypasses any override in the digital
        // fixture.
        nQVELRU_TEST::tStandInFixture::TearDown();
        nQVELRU_TEST::tStandInFixture::SetUp();
        addBoard(c.productId);
        nQVELX100::tMIODigDeviceCapabilities capabilities;
        nQSTAT100::tStatus2 status;
        capabilities.initialize(
            c.object ? nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(mDeviceObject))
                     : nCFGDB::IcfgdbObjectEZPtr(),
            status);
        EXPECT_EQ(status.code, c.code) << c.productId;
        // After a failure the record must stay null, so a caller can't pick up a half-initialized
        // model.
        EXPECT_EQ(capabilities.getDeviceModelRecord(), nullptr);
    }
}

}  // namespace

namespace {

class PXIeZ866Lines : public nQVELRU_TEST::tDigitalTaskFixture {};

// The tree numbers lines as the routing record does: port 2 is the upper half of hardware
// port 1, so ports 1 and 2 share one subdevice.
TEST_F(PXIeZ866Lines, PortsSplittingAHardwarePortShareItsSubdevice) {
    addBoard(nQVELRU_TEST::modelNamed("PXIe-Z866")->productId);
    ASSERT_TRUE(makeExpert(nQVELX100::tMIODigDeviceExpert::kClassName));
    ASSERT_EQ(initialize(), 0);
    setChannelType(10153);
    nQSTAT100::tStatus2 status;
    // The upper port is created first, so sharing the subdevice does not depend on creating the
    // ports in ascending order.
    createChannel(u"Dev1/port2/line0:1", status);
    createChannel(u"Dev1/port1/line3", status);
    mExpert->compile(status);
    ASSERT_EQ(status.code, 0);
    const auto& subdevices = mExpert->getLineTree()->getSubdevices();
    ASSERT_EQ(subdevices.size(), 1u);
    EXPECT_EQ(subdevices[0]->getPortNumber(), 1u);
    EXPECT_EQ(subdevices[0]->getLineMask(), (1u << 8) | (1u << 9) | (1u << 3));
    EXPECT_EQ(subdevices[0]->findLine(8)->getName(), u"Dev1/port2/line0");
    // One shared subdevice means one settings entry, although two ports were named.
    ASSERT_EQ(mFacade.runtime().addedSettings().size(), 1u);
    EXPECT_EQ(mFacade.runtime().addedSettings().begin()->second.supervisor,
              "nQVELR100::tDravikPFIDigSupervisor");
}

}  // namespace
