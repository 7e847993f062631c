// The power-up device capabilities: the fields every board answers, the store failures of
// initialize, and the queries these boards do not offer.
#include "qmior/tPDXDeviceCapabilities.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cfgdb/testing.h"
#include "qexp/testing.h"
#include "qhost/testing.h"
#include "qhwc/tQDCConfiguration.h"
#include "qhwc/testing.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qobj/tClass.h"
#include "qpdx/testing.h"
#include "support/globalAllocationFailure.h"
#include "support/tStandInFixture.h"
#include "support/tTimingTestFixture.h"

namespace {

using nQVELRLP100::tDeviceModelRecord;

// An arbitrary fixed identity. addBoard files the device and its connection object under it, and
// getDeviceGUID has to hand the same value back.
const nQOBJ100::tGUID kDevice(0x0badcafe, 0x1111, 0x2222, {9, 8, 7, 6, 5, 4, 3, 2});

// Makes the object under test through its registered class and deletes it through that class
// again. Tests initialize it through the helper below, save the one that needs an error already
// held on entry.
class tCapabilitiesFixture : public nQVELRU_TEST::tStandInFixture {
  protected:
    void SetUp() override {
        nQVELRU_TEST::tStandInFixture::SetUp();
        int32_t code = 0;
        mClass = nQOBJ100::tClass::forName("nQVELR100::tPDXDeviceCapabilities", code);
        // The lookup has to stop SetUp when it fails, because newInstance is called through this
        // pointer next.
        ASSERT_NE(mClass, nullptr);
        mObject = mClass->newInstance(code);
        mCapabilities = nQOBJ100::checkedCast<nQVELR100::tPDXDeviceCapabilities>(mObject);
        ASSERT_NE(mCapabilities, nullptr);
    }
    void TearDown() override {
        int32_t code = 0;
        if (mObject != nullptr) mClass->deleteInstance(mObject, code);
        nQVELRU_TEST::tStandInFixture::TearDown();
    }

  public:
    // Stores a device with its product number, plus the connection object for the same GUID. The
    // id is returned so that a test can still make the device's storage or a property fail before
    // initialize reads it.
    nCFGDB::testing::tObjectID addBoard(uint32_t productId) {
        const auto device = nCFGDB::testing::addDevice(u"", kDevice, u"Dev1");
        nCFGDB::testing::setU32Property(device, nQHWC100::kProductNumberProperty, productId);
        nCFGDB::testing::addConnectionObject(u"", kDevice, device);
        return device;
    }
    // Runs initialize with a clean status and returns its code. An id of 0 stands for no device
    // and passes a null object. For a negative code it also checks that the status names the
    // source file that set it, so each failing case covers this without asking.
    int32_t initialize(nCFGDB::testing::tObjectID device) {
        nQSTAT100::tStatus2 status;
        nCFGDB::IcfgdbObjectEZPtr object(device != 0 ? nCFGDB::testing::objectFor(device)
                                                     : nullptr);
        // The reference to the device object moves into initialize, so the tests can expect none
        // to be held once it returns, whatever the result.
        mCapabilities->initialize(&mFacade, std::move(object), status);
        if (status.code < 0) {
            EXPECT_STRNE(status.getSourceFile(), "") << status.code;
        }
        return status.code;
    }

  protected:
    // Matters by address: the test compares it with the facade the base was given.
    nQEXP200::testing::tTaskFacade mFacade;
    nQOBJ100::tClass* mClass = nullptr;
    // Both pointers refer to one instance. This one is what deleteInstance takes back;
    // mCapabilities is the checked cast used for the calls.
    nQOBJ100::tObject* mObject = nullptr;
    nQVELR100::tPDXDeviceCapabilities* mCapabilities = nullptr;
};

// ---- every board -----------------------------------------------------------------------------

class PDXDeviceCapabilities : public tCapabilitiesFixture,
                              public ::testing::WithParamInterface<const tDeviceModelRecord*> {};

// Runs once for every record of kDeviceModelTable, so a board added to the table is checked
// against the expectations below without a new test.
TEST_P(PDXDeviceCapabilities, AnswersTheBoardsFields) {
    const tDeviceModelRecord& model = *GetParam();
    ASSERT_EQ(initialize(addBoard(model.productId)), 0);
    EXPECT_EQ(nQPDX000::testing::baseInitializeCalls(), 1u);
    EXPECT_EQ(nQPDX000::testing::lastTaskFacade(), &mFacade);
    // One configuration is opened to read the product number, and none may stay open after a
    // successful initialize.
    EXPECT_EQ(nQHWC100::testing::initialize2Calls(), 1u);
    EXPECT_EQ(nQHWC100::testing::openConfigurations(), 0);

    // This one board has the two flags the other way round: 1 and 0, where the others answer 0 and
    // 1.
    const bool z866 = std::string(model.modelName) == "PXIe-Z866";
    // The engine tag alone decides the counter width expected here: 32 bits for the Dravik tag, 24
    // for any other.
    const bool newer = model.engineTag == nQVELRLP100::kEngineTagDravik;
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(mCapabilities->getPowerupStatesFlag(status), z866 ? 1u : 0u);
    EXPECT_EQ(mCapabilities->getSecondPowerupFlag(status), z866 ? 0u : 1u);
    EXPECT_EQ(mCapabilities->getProductId(status), model.productId);
    EXPECT_EQ(mCapabilities->getCounterWidth(status), newer ? 32u : 24u);
    EXPECT_EQ(mCapabilities->getAuxiliaryValue(status), 900.0);
    EXPECT_EQ(mCapabilities->zeroQuery12(status), 0u);
    EXPECT_EQ(mCapabilities->oneQuery20(status), 1u);
    // One status went through all the queries above, so a code of 0 here shows that none of them
    // set an error.
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(mCapabilities->getDeviceGUID(status), kDevice);  // the base's, from the object
}

INSTANTIATE_TEST_SUITE_P(AllBoards, PDXDeviceCapabilities,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable),
                         nQVELRU_TEST::boardName);

// ---- the fields of synthetic records ---------------------------------------------------------

TEST(PowerupFields, FollowTheCapabilityValueTheCounterTerminalsAndTheAuxiliaryRecord) {
    struct tCase {
        uint32_t capability;
        uint32_t states;
        uint32_t second;
    };
    // Columns are capability, first flag, second flag. The first flag is 1 for 1, 2 and 3; the
    // second is 0 for 1 alone. So 1 gives 1 and 0, 2 gives 1 and 1, and 4 gives the same 0 and 1
    // as capability 0.
    const tCase cases[] = {{0, 0, 1}, {1, 1, 0}, {2, 1, 1}, {3, 1, 1}, {4, 0, 1}, {5, 0, 1}};
    const tDeviceModelRecord& base = *nQVELRLP100::kDeviceModelTable[0];
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.capability);
        // The table's records are shared and constant, so the port table and the model are copied
        // before the change. The model only points at dio, which therefore has to outlive the
        // read.
        nQVELRLP100::tModelDIOPortTable dio = *base.staticDIO;
        dio.powerUpStateCapability = c.capability;
        tDeviceModelRecord model = base;
        model.staticDIO = &dio;
        const auto fields = nQVELR100::readPowerupFields(model);
        EXPECT_EQ(fields.powerupStatesFlag, c.states);
        EXPECT_EQ(fields.secondPowerupFlag, c.second);
    }
    // A record without port table, counters or auxiliary record must be read without following the
    // null pointers. The flags then come out as for capability 0, and both the width and the
    // auxiliary value are zero.
    tDeviceModelRecord bare = base;
    bare.staticDIO = nullptr;
    nQVELRLP100::tModelRoutingRecord routing = *base.routing;
    routing.counters = nullptr;
    bare.routing = &routing;
    bare.auxiliary = nullptr;
    const auto fields = nQVELR100::readPowerupFields(bare);
    EXPECT_EQ(fields.powerupStatesFlag, 0u);
    EXPECT_EQ(fields.secondPowerupFlag, 1u);
    EXPECT_EQ(fields.counterWidth, 0u);
    EXPECT_EQ(fields.auxiliaryValue, 0.0);
}

// ---- initialize ------------------------------------------------------------------------------

class PDXInitialize : public tCapabilitiesFixture {};

TEST_F(PDXInitialize, StoreFailuresEndItAndLeaveNothingHeld) {
    struct tCase {
        const char* what;
        // Prepares the failure and returns the id of the device to initialize with; 0 means none.
        std::function<nCFGDB::testing::tObjectID(tCapabilitiesFixture&)> arrange;
        int32_t code;
    };
    const auto board = [](tCapabilitiesFixture& f) { return f.addBoard(0x5a20); };
    const tCase cases[] = {
        {"no device object", [](tCapabilitiesFixture&) { return nCFGDB::testing::tObjectID{0}; },
         -50004},
        {"storage not found",
         [&](tCapabilitiesFixture& f) {
             const auto d = board(f);
             // This result is translated to -50401, while the E_FAIL of the next case comes back
             // unchanged.
             nCFGDB::testing::failStorage(d, static_cast<HRESULT>(0x80040309u));
             return d;
         },
         -50401},
        {"storage failing",
         [&](tCapabilitiesFixture& f) {
             const auto d = board(f);
             nCFGDB::testing::failStorage(d, E_FAIL);
             return d;
         },
         E_FAIL},
        {"configuration not opened",
         [&](tCapabilitiesFixture& f) {
             // The failure is counted in calls and not tied to a device, so it can be set before
             // the board exists.
             nQHWC100::testing::failNthInitialize2(1, -88004);
             return board(f);
         },
         -88004},
        {"product number failing",
         [&](tCapabilitiesFixture& f) {
             const auto d = board(f);
             nCFGDB::testing::failU32Property(d, nQHWC100::kProductNumberProperty, E_FAIL);
             return d;
         },
         E_FAIL},
        {"base failing",
         [&](tCapabilitiesFixture& f) {
             nQPDX000::testing::failBaseInitialize(-88005);
             return board(f);
         },
         -88005},
        {"unknown product", [](tCapabilitiesFixture& f) { return f.addBoard(0x1234); }, -223747},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        EXPECT_EQ(initialize(c.arrange(*this)), c.code);
        EXPECT_EQ(nCFGDB::testing::heldReferences(), 0);
        EXPECT_EQ(nQHWC100::testing::openConfigurations(), 0);
        nQSTAT100::tStatus2 status;
        // A failed initialize leaves the object answering as if it had never run: 0, with -50004
        // in the status.
        EXPECT_EQ(mCapabilities->getProductId(status), 0u);
        EXPECT_EQ(status.code, -50004);
    }
}

TEST_F(PDXInitialize, RunsOnceAndNothingIsAnsweredBeforeIt) {
    nQSTAT100::tStatus2 before;
    EXPECT_EQ(mCapabilities->getCounterWidth(before), 0u);
    EXPECT_EQ(before.code, -50004);
    ASSERT_EQ(initialize(addBoard(0x5c60)), 0);
    // No device is passed, yet the answer is -50150 and not the -50004 of a missing object: the
    // check for an earlier initialize comes first. The values read the first time stay.
    EXPECT_EQ(initialize(0), -50150);
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(mCapabilities->getProductId(status), 0x5c60u);
    EXPECT_EQ(nQPDX000::testing::baseInitializeCalls(), 1u);
}

TEST_F(PDXInitialize, AnErrorOnEntryOnlyReleasesTheDeviceObject) {
    const auto device = addBoard(0x5a20);
    nQSTAT100::tStatus2 status;
    status.code = -1;
    mCapabilities->initialize(
        &mFacade, nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(device)), status);
    EXPECT_EQ(status.code, -1);
    EXPECT_EQ(nCFGDB::testing::heldReferences(), 0);
    EXPECT_EQ(nQPDX000::testing::baseInitializeCalls(), 0u);
    EXPECT_EQ(initialize(device), 0);  // still fresh
}

TEST_F(PDXInitialize, UnderFailingAllocationsEndsWithAnErrorOrWhole) {
    // The stand-ins' journals take some of the failures, so every n up to the bound is run.
    uint64_t failedRuns = 0;
    for (uint64_t n = 1; n <= 30; ++n) {
        SCOPED_TRACE(n);
        TearDown();
        SetUp();
        const auto device = addBoard(0x5c60);
        int32_t code = 0;
        {
            // Only initialize runs with the failing allocation. The scope ends before the
            // expectations and getters, whose own allocations must succeed.
            nQVELRU_TEST::tFailNthGlobalAllocation failing(n);
            code = initialize(device);
        }
        EXPECT_EQ(nCFGDB::testing::heldReferences(), 0);
        EXPECT_EQ(nQHWC100::testing::openConfigurations(), 0);
        nQSTAT100::tStatus2 status;
        // There is no middle result: either code is 0 and the fields are complete, or it is
        // negative. References and configurations are gone in both cases.
        if (code == 0) {
            EXPECT_EQ(mCapabilities->getPowerupStatesFlag(status), 1u);
            EXPECT_EQ(mCapabilities->getProductId(status), 0x5c60u);
        } else {
            ++failedRuns;
            EXPECT_LT(code, 0);
        }
    }
    SUCCEED() << failedRuns;
}

TEST(PDXCreation, WithoutPlatformStorageMakesNothing) {
    int32_t code = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName("nQVELR100::tPDXDeviceCapabilities", code);
    ASSERT_NE(cls, nullptr);
    // Set after forName, so that the failure meets the allocation of the instance and not the
    // lookup.
    nQHOST::testing::failNthAllocation(1);
    EXPECT_EQ(cls->newInstance(code), nullptr);
    nQHOST::testing::failNthAllocation(0);
    EXPECT_EQ(code, -50352);
}

// ---- queries these boards do not offer -------------------------------------------------------

TEST_F(PDXInitialize, UnsupportedQueriesAnswerTheirValuesUnderAnyStatus) {
    ASSERT_EQ(initialize(addBoard(0x5a20)), 0);
    // A clean status receives -50256, while an error already held, here -7, is kept. The returned
    // values are the same in both rounds.
    for (const int32_t entry : {0, -7}) {
        SCOPED_TRACE(entry);
        const int32_t expected = entry == 0 ? -50256 : entry;
        const auto fresh = [entry] {
            nQSTAT100::tStatus2 s;
            s.code = entry;
            return s;
        };
        // Each query gets its own status. With a shared one, the first query's -50256 would hide
        // whether the others set it.
        nQSTAT100::tStatus2 s13 = fresh(), s14 = fresh(), s15 = fresh(), s16 = fresh(),
                            s17 = fresh(), s18 = fresh();
        EXPECT_EQ(mCapabilities->unsupportedU32Query13(s13), 0u);
        EXPECT_EQ(mCapabilities->unsupportedU32Query14(s14), 0u);
        EXPECT_EQ(mCapabilities->unsupportedTextQuery15(s15), "");
        EXPECT_EQ(mCapabilities->unsupportedF64Query16(s16), 1e7);
        EXPECT_EQ(mCapabilities->unsupportedF64Query17(s17), 0.001);
        EXPECT_EQ(mCapabilities->unsupportedF64Query18(s18), 429.4967295);
        for (const auto* s : {&s13, &s14, &s15, &s16, &s17, &s18}) EXPECT_EQ(s->code, expected);
    }
}

}  // namespace
