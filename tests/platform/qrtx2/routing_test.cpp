// The routing library stand-in: the terminal utilities' name rules, the specifiers' id life
// cycle and the decompressor's guard against misuse.
#include <gtest/gtest.h>

#include <string>

#include "qrtx2/testing.h"
#include "support/tStandInFixture.h"

namespace nQVELRU_TEST {
namespace {

using namespace nQRTX220::testing;

// The GUIDs differ only in their first number. kUnknown is never added as a device, so lookups by
// it have to fail.
const nQOBJ100::tGUID kDev1(1, 2, 3, {1, 1, 1, 1, 1, 1, 1, 1});
const nQOBJ100::tGUID kDev2(2, 2, 3, {1, 1, 1, 1, 1, 1, 1, 1});
const nQOBJ100::tGUID kUnknown(3, 2, 3, {1, 1, 1, 1, 1, 1, 1, 1});

class RoutingStandIn : public tStandInFixture {
  protected:
    // Both devices are known to each test, but the alias is given to kDev1 alone, which the
    // sameness test relies on.
    void SetUp() override {
        tStandInFixture::SetUp();
        addDevice(kDev1, u"Dev1");
        addDevice(kDev2, u"Dev2");
        addTerminalAlias(kDev1, u"RTSI0", u"PXI_Trig0");
    }
    tScriptedTerminalUtilities mUtilities;
    nQSTAT100::tStatus2 mStatus;
};

TEST_F(RoutingStandIn, NamesQualifyWithTheirDevice) {
    // A bare name gets the given device in front. A name that already starts with a device keeps
    // it, even when another one is passed, and an empty name stays empty. An unknown device is an
    // error.
    struct tCase {
        const char16_t* name;
        const nQOBJ100::tGUID* device;
        const char16_t* qualified;
        int32_t code;
    } cases[] = {
        {u"PFI0", &kDev1, u"/Dev1/PFI0", 0},
        {u"/Dev2/PFI0", &kDev1, u"/Dev2/PFI0", 0},
        {u"", &kDev1, u"", 0},
        {u"PFI0", &kUnknown, u"unchanged", kUnknownTerminalDevice},
    };
    for (const auto& c : cases) {
        nQSTAT100::tStatus2 status;
        // Preset so that the failing case can show that the output is not written on an error.
        std::u16string qualified = u"unchanged";
        mUtilities.qualifyTerminalName(c.name, *c.device, qualified, status);
        EXPECT_EQ(qualified, c.qualified);
        EXPECT_EQ(status.code, c.code);
    }
    std::u16string narrowQualified;
    mUtilities.qualifyNarrowTerminalName(kDev2, "PFI1", narrowQualified, mStatus);
    EXPECT_EQ(narrowQualified, u"/Dev2/PFI1");
}

TEST_F(RoutingStandIn, ResolutionFindsTheDeviceOfAQualifiedName) {
    nQOBJ100::tGUID device;
    std::string local;
    // The device part is matched without regard to case, so "dev2" finds Dev2, and it overrides
    // the default device kDev1.
    mUtilities.resolveTerminalDevice(u"/dev2/PFI0", kDev1, device, local, mStatus);
    EXPECT_EQ(device, kDev2);
    EXPECT_EQ(local, "PFI0");
    // A bare name belongs to the default device that is passed in.
    mUtilities.resolveTerminalDevice(u"PFI3", kDev1, device, local, mStatus);
    EXPECT_EQ(device, kDev1);
    EXPECT_EQ(local, "PFI3");
    EXPECT_EQ(mStatus.code, 0);
    // Dev9 was never added. Afterwards device reads kDev1, which is both the earlier result and
    // the default passed in.
    mUtilities.resolveTerminalDevice(u"/Dev9/PFI0", kDev1, device, local, mStatus);
    EXPECT_EQ(mStatus.code, kUnknownTerminalDevice);
    EXPECT_EQ(device, kDev1);
}

TEST_F(RoutingStandIn, SamenessStripsTheDefaultDeviceFoldsCaseAndAppliesAliases) {
    // Both names are reduced before they are compared. For "/Dev1/RTSI0" and "pxi_trig0" the
    // default device Dev1 is dropped, the alias turns RTSI0 into PXI_Trig0, and case is ignored,
    // so they are the same. "/Dev2/PFI0" keeps its device and differs from the bare PFI0 of Dev1.
    struct tCase {
        const char16_t* a;
        const char16_t* b;
        uint32_t same;
    } cases[] = {
        {u"PFI0", u"/Dev1/pfi0", 1},       {u"/Dev2/PFI0", u"PFI0", 0}, {u"RTSI0", u"PXI_Trig0", 1},
        {u"/Dev1/RTSI0", u"pxi_trig0", 1}, {u"PFI0", u"PFI1", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mUtilities.isSameTerminal(c.a, c.b, kDev1, mStatus), c.same)
            << std::string(c.a, c.a + std::char_traits<char16_t>::length(c.a));
    // The aliases belong to their device.
    EXPECT_EQ(mUtilities.isSameTerminal(u"RTSI0", u"PXI_Trig0", kDev2, mStatus), 0u);
    EXPECT_EQ(mStatus.code, 0);
}

TEST_F(RoutingStandIn, ACompiledRouteHoldsOneIdUntilItIsReleased) {
    tRecordingSettingsManager runtime;
    nQRTX220::tRouteSpecifier route;
    // Before the first compile the route holds no id, so there is nothing to control.
    EXPECT_EQ(route.expectsControlOperations(mStatus), 0u);
    route.initialize(runtime, mStatus);
    route.setSource(u"PFI0", mStatus);
    route.setDestination(u"PFI1", mStatus);
    route.compile(mStatus);
    // Compiling again keeps the id from the first compile: one id is reserved although the compile
    // count below is 2.
    route.compile(mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(runtime.reservedIDs().size(), 1u);
    EXPECT_EQ(route.expectsControlOperations(mStatus), 1u);
    // The first number is the reserved id, the second the control code: 1 for commit and 4 for
    // uncommit.
    EXPECT_EQ(route.getCommitControlOperation(mStatus), (nQRTL100::tControlOperation{1, 1}));
    EXPECT_EQ(route.getUncommitControlOperation(mStatus), (nQRTL100::tControlOperation{1, 4}));
    EXPECT_EQ(tSpecifierAccess::compileCount(route), 2u);
    route.release(mStatus);
    EXPECT_TRUE(runtime.reservedIDs().empty());
    EXPECT_EQ(route.expectsControlOperations(mStatus), 0u);
    // The id went back with the release, so asking for an operation is now misuse; only the status
    // matters here.
    route.getCommitControlOperation(mStatus);
    EXPECT_EQ(mStatus.code, kRoutingMisused);
}

TEST_F(RoutingStandIn, AnInjectedFailureChangesNothing) {
    tRecordingSettingsManager runtime;
    nQRTX230::tTerminalOperationSpecifier operation;
    operation.initialize(runtime, mStatus);
    operation.setTerminal(u"PFI0", mStatus);
    // Fails the first compile of a terminal operation with -5; the initialize and setTerminal
    // calls pass.
    failSpecifierCall(tSpecifierKind::kTerminalOperation, tSpecifierCall::kCompile, 1, -5);
    operation.compile(mStatus);
    EXPECT_EQ(mStatus.code, -5);
    EXPECT_EQ(tSpecifierAccess::compileCount(operation), 0u);
    EXPECT_TRUE(runtime.reservedIDs().empty());
    const auto calls =
        specifierCalls(tSpecifierKind::kTerminalOperation, tSpecifierAccess::serial(operation));
    // The journal holds initialize, setTerminal and compile, so index 2 is the failed compile: it
    // is recorded even though it reserved no id and did not count.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].statusOnExit, -5);
}

TEST_F(RoutingStandIn, TheDecompressorTakesBackOnlyWhatItHandedOut) {
    const uint8_t bytes[4] = {1, 2, 3, 4};
    // The list of terminal sets ends with a null pointer; only "AI" is taken from it.
    const char* const sets[] = {"AI", nullptr};
    void* context = nullptr;
    nQRTX210::tTopographyInformation* information = nQRTX230::tDecompressor::decompressTopography(
        7, 100, bytes, 4, nullptr, 0, sets, context, mStatus);
    ASSERT_NE(information, nullptr);
    EXPECT_EQ(information->compressed.size(), 4u);
    EXPECT_EQ(information->terminalSets, std::vector<std::string>{"AI"});

    void* otherContext = nullptr;
    // Made while the first result is still held, and without a list of sets. The refusal hands out
    // no context, so there is nothing to clean up for it.
    nQRTX230::tDecompressor::decompressTopography(7, 100, bytes, 4, nullptr, 0, nullptr,
                                                  otherContext, mStatus);
    EXPECT_EQ(mStatus.code, kRoutingMisused);
    EXPECT_EQ(otherContext, nullptr);

    nQSTAT100::tStatus2 cleanup;
    // Any address that is not the context handed out will do; this one is never read through by
    // the test.
    void* wrong = &otherContext;
    nQRTX230::tDecompressor::cleanupTopographyDecompression(information, wrong, cleanup);
    EXPECT_EQ(cleanup.code, kRoutingMisused);
    EXPECT_EQ(liveTopographyInformation(), 1);
    // mStatus still holds the error of the refused decompression, and the cleanup has to work all
    // the same. It also sets both of the caller's pointers to null.
    nQRTX230::tDecompressor::cleanupTopographyDecompression(information, context, mStatus);
    EXPECT_EQ(information, nullptr);
    EXPECT_EQ(context, nullptr);
    EXPECT_EQ(liveTopographyInformation(), 0);
}

TEST_F(RoutingStandIn, TheFactoryCountsWhatItMade) {
    nQRTX220::iTerminalUtilities* made =
        nQRTX220::tTerminalUtilitiesFactory::createTerminalUtilities(0, u"", mStatus);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(liveTerminalUtilities(), 1);
    // The count starts here, not at the creation above, so 1 means the next call.
    failNthTerminalUtilitiesCreation(1, -6);
    EXPECT_EQ(nQRTX220::tTerminalUtilitiesFactory::createTerminalUtilities(1, u"host", mStatus),
              nullptr);
    EXPECT_EQ(mStatus.code, -6);
    // The -6 is still in mStatus; destroying goes ahead despite it.
    nQRTX220::tTerminalUtilitiesFactory::destroyTerminalUtilities(made, mStatus);
    EXPECT_EQ(liveTerminalUtilities(), 0);
    // The failed creation is in the journal too, with the host it was asked for.
    ASSERT_EQ(factoryCalls().size(), 2u);
    EXPECT_EQ(factoryCalls()[1].host, u"host");
}

}  // namespace
}  // namespace nQVELRU_TEST
