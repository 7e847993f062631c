// The digital library's plain device expert running a static task alone: the line names, the
// line tree, the immediate settings the runtime receives, the control lists, the
// initialize-once rule and allocation failures.
#include "qdig/tDigDeviceExpert.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qdig/testing.h"
#include "qexp/testing.h"
#include "qhost/testing.h"
#include "qobj/tClass.h"
#include "qrtl/tControlOperation.h"
#include "support/globalAllocationFailure.h"
#include "support/tDigitalTaskFixture.h"

namespace {

using nQDIGX100::tDigDeviceExpert;
using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

const nQOBJ100::tGUID& kDevice = nQVELRU_TEST::kDigitalDevice;

struct tLineNameCase {
    const char16_t* name;
    int32_t code;
    std::vector<std::u16string> lines;
};

TEST(DigLineNames, ExpandAsWritten) {
    const tLineNameCase cases[] = {
        {u"Dev1/port0/line0:3",
         0,
         {u"Dev1/port0/line0", u"Dev1/port0/line1", u"Dev1/port0/line2", u"Dev1/port0/line3"}},
        {u"port1/line2", 0, {u"port1/line2"}},
        {u"Dev1/port0/line5:4", 0, {u"Dev1/port0/line5", u"Dev1/port0/line4"}},
        {u"Dev2/Port1",
         0,
         {u"Dev2/port1/line0", u"Dev2/port1/line1", u"Dev2/port1/line2", u"Dev2/port1/line3",
          u"Dev2/port1/line4", u"Dev2/port1/line5", u"Dev2/port1/line6", u"Dev2/port1/line7"}},
        {u"Dev1/port0/line32", -50150, {}},
        {u"Dev1/port0/line", -50150, {}},
        {u"Dev1/ai0", -50150, {}},
        {u"Dev1/port0/line1:", -50150, {}},
        {u"Dev1/port0/line1:2x", -50150, {}},
    };
    for (const auto& c : cases) {
        nQSTAT100::tStatus2 status;
        std::vector<nQDIGX100::tLineName> lines;
        nQDIGX100::expandLineNames(c.name, lines, status);
        EXPECT_EQ(status.code, c.code) << std::string(c.name, c.name + 3);
        std::vector<std::u16string> names;
        for (const auto& line : lines) names.push_back(line.name);
        EXPECT_EQ(names, c.lines);
    }
}

class DigDeviceExpert : public nQVELRU_TEST::tDigitalTaskFixture {
  protected:
    void SetUp() override {
        nQVELRU_TEST::tDigitalTaskFixture::SetUp();
        addBoard(0);
        ASSERT_TRUE(makeExpert(tDigDeviceExpert::kClassName));
    }
    nQEXP200::iChannelExpert* createChannel(const char16_t* name, nQSTAT100::tStatus2& status) {
        return nQVELRU_TEST::tDigitalTaskFixture::createChannel(name, status);
    }
    std::vector<nQRTL100::tControlOperation> commitOperations() {
        struct tAdder : nQEXP200::iItemAdder<nQRTL100::tControlOperation> {
            void add(const nQRTL100::tControlOperation& op, nQSTAT100::tStatus2&) override {
                items.push_back(op);
            }
            std::vector<nQRTL100::tControlOperation> items;
        } adder;
        nQSTAT100::tStatus2 status;
        auto* provider =
            nQOBJ100::checkedCast<nQEXP200::iControlProviderExpert>(mExpert->queryExpertInterface(
                nQEXP200::iControlProviderExpert::getInterfaceClass(), status));
        EXPECT_NE(provider, nullptr);
        if (provider != nullptr) provider->addCommitOperations(adder, status);
        return adder.items;
    }
};

TEST_F(DigDeviceExpert, IsRegisteredByName) {
    int32_t code = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName("nQDIGX100::tDigDeviceExpert", code);
    ASSERT_NE(cls, nullptr);
    nQOBJ100::tObject* object = cls->newInstance(code);
    EXPECT_NE(nQOBJ100::checkedCast<nQEXP200::iDeviceExpert>(object), nullptr);
    cls->deleteInstance(object, code);
    EXPECT_EQ(code, 0);
}

TEST_F(DigDeviceExpert, StaticInputTaskAddsOneReaderPerPort) {
    ASSERT_EQ(initialize(), 0);
    nQSTAT100::tStatus2 status;
    createChannel(u"Dev1/port0/line0:3", status);
    createChannel(u"Dev1/port1/line2", status);
    ASSERT_EQ(status.code, 0);
    mExpert->compile(status);
    ASSERT_EQ(status.code, 0);

    const auto& subdevices = mExpert->getLineTree()->getSubdevices();
    ASSERT_EQ(subdevices.size(), 2u);
    EXPECT_EQ(subdevices[0]->getPortNumber(), 0u);
    EXPECT_EQ(subdevices[0]->getLineMask(), 0xFu);
    EXPECT_EQ(subdevices[0]->getLines()[3]->getName(), u"Dev1/port0/line3");
    EXPECT_EQ(subdevices[1]->getLineMask(), 0x4u);

    const auto& added = mFacade.runtime().addedSettings();
    ASSERT_EQ(added.size(), 2u);
    auto* builder =
        dynamic_cast<nQDIGX100::tImmedDigSettingsBuilder*>(mExpert->getImmedSettingsBuilder());
    ASSERT_NE(builder, nullptr);
    for (const auto& subdevice : subdevices) {
        const auto* settings = builder->findSettings(*subdevice);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->mode, nQDIGR110::kModeStaticRead);
        EXPECT_EQ(settings->identifier.getGUID(), kDevice);
        EXPECT_EQ(settings->identifier.getPrimitiveTypeName(), "DigitalPort");
        EXPECT_EQ(settings->identifier.getNumber(),
                  static_cast<int32_t>(subdevice->getPortNumber()));
        const uint32_t id = subdevice->getKernelModeImmediatePrimitiveID();
        ASSERT_EQ(added.count(id), 1u);
        EXPECT_EQ(added.at(id).supervisor, nQDIGR110::kImmedDigReaderSupName);
        EXPECT_EQ(added.at(id).environment.kind, 2u);
    }
    const std::vector<nQRTL100::tControlOperation> expected = {
        {subdevices[0]->getKernelModeImmediatePrimitiveID(), 1},
        {subdevices[1]->getKernelModeImmediatePrimitiveID(), 1}};
    EXPECT_EQ(commitOperations(), expected);

    // The library journalled what it was asked, in order.
    std::vector<std::string> requests;
    for (const auto& entry : nQDIGX100::testing::journal())
        if (entry.request.rfind("tDigDeviceExpert::", 0) == 0) requests.push_back(entry.request);
    EXPECT_EQ(requests, (std::vector<std::string>{
                            "tDigDeviceExpert::initialize", "tDigDeviceExpert::createChannel",
                            "tDigDeviceExpert::createChannel", "tDigDeviceExpert::compile"}));

    // A second compile updates what it added.
    mFacade.runtime().clearCalls();
    mExpert->compile(status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(mFacade.runtime().callKinds(),
              (std::vector<nQRTX220::testing::tCall>{nQRTX220::testing::tCall::kUpdate,
                                                     nQRTX220::testing::tCall::kUpdate}));
}

TEST_F(DigDeviceExpert, StaticOutputTaskWritesAndDisablingGivesThePortBack) {
    ASSERT_EQ(initialize(), 0);
    setChannelType(10153);
    nQSTAT100::tStatus2 status;
    auto* channel = createChannel(u"Dev1/port0/line1", status);
    ASSERT_NE(channel, nullptr);
    mExpert->compile(status);
    ASSERT_EQ(status.code, 0);
    ASSERT_EQ(mFacade.runtime().addedSettings().size(), 1u);
    EXPECT_EQ(mFacade.runtime().addedSettings().begin()->second.supervisor,
              nQDIGR110::kImmedDigWriterSupName);
    EXPECT_EQ(mExpert->getChannelGroup()->getDirection(), 1u);

    mExpert->disableChannel(tName(u"Dev1/port0/line1"), status);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(mFacade.runtime().addedSettings().empty());
    EXPECT_TRUE(mExpert->getLineTree()->getSubdevices().empty());
}

TEST_F(DigDeviceExpert, RefusesLinesTwiceAndMixedDirections) {
    ASSERT_EQ(initialize(), 0);
    nQSTAT100::tStatus2 status;
    createChannel(u"Dev1/port0/line0:1", status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(createChannel(u"Dev1/port0/line1", status), nullptr);
    EXPECT_EQ(status.code, -50150);
    EXPECT_EQ(mExpert->getLineTree()->getLineCount(), 2u);

    status = nQSTAT100::tStatus2();
    setChannelType(10153);
    createChannel(u"Dev1/port0/line4", status);
    mExpert->compile(status);
    EXPECT_EQ(status.code, -50150);
    EXPECT_TRUE(mFacade.runtime().addedSettings().empty());
}

TEST_F(DigDeviceExpert, InitializesOnceAndAnswersNothingBefore) {
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(createChannel(u"Dev1/port0/line0", status), nullptr);
    EXPECT_EQ(status.code, -50004);
    status = nQSTAT100::tStatus2();
    mExpert->compile(status);
    EXPECT_EQ(status.code, -50004);

    ASSERT_EQ(initialize(), 0);
    auto* tree = mExpert->getLineTree();
    EXPECT_EQ(initialize(), -50150);
    EXPECT_EQ(mExpert->getLineTree(), tree);
}

TEST_F(DigDeviceExpert, FailedCapabilitiesLeaveAnUnusableExpert) {
    nQDIGX100::testing::failCapabilitiesInitialize(-88888);
    EXPECT_EQ(initialize(), -88888);
    EXPECT_EQ(mExpert->getDeviceCapabilities(), nullptr);
    EXPECT_EQ(mExpert->getLineTree(), nullptr);
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(createChannel(u"Dev1/port0/line0", status), nullptr);
    EXPECT_EQ(status.code, -50004);
}

TEST_F(DigDeviceExpert, SurvivesEveryFailedAllocation) {
    for (uint64_t n = 1;; ++n) {
        ASSERT_TRUE(makeExpert(tDigDeviceExpert::kClassName));
        mFacade.runtime().clearCalls();
        nQSTAT100::tStatus2 status;
        const tName name(u"Dev1/port0/line0:2");
        const nQEXP200::tPhysicalChannelConfiguration configuration({name});
        const nQEXP200::tPhysicalChannelConfigurationItr chain(&configuration);
        nCFGDB::IcfgdbObjectEZPtr object(nCFGDB::testing::objectFor(mDeviceObject));
        {
            nQVELRU_TEST::tFailNthGlobalAllocation failing(n);
            mExpert->initialize(mFacade, std::move(object), status);
            mExpert->createChannel(name, chain, status);
            mExpert->compile(status);
        }
        if (status.code == 0) {
            EXPECT_EQ(mFacade.runtime().addedSettings().size(), 1u);
            EXPECT_EQ(mExpert->getLineTree()->getLineCount(), 3u);
            break;
        }
        EXPECT_LT(status.code, 0) << n;
        mExpert.reset();
        EXPECT_EQ(nQDIGX100::testing::liveObjects(), 0) << n;
        EXPECT_TRUE(mFacade.runtime().addedSettings().empty()) << n;
        ASSERT_LT(n, 500u);
    }
}

}  // namespace
