// The hardware configuration stand-in over a storage: the reference it holds and the device
// identifiers it answers.
#include <gtest/gtest.h>

#include "cfgdb/testing.h"
#include "qhwc/tQDCConfiguration.h"
#include "qhwc/testing.h"
#include "support/tStandInFixture.h"

namespace {

const nQOBJ100::tGUID kDevice(0x77777777, 0x2222, 0x3333, {4, 4, 5, 5, 6, 6, 7, 7});

class HardwareConfiguration : public nQVELRU_TEST::tStandInFixture {};

TEST_F(HardwareConfiguration, OverAStorageItHoldsOneReferenceUntilFinalized) {
    const auto device = nCFGDB::testing::addDevice(u"", kDevice, u"Dev7");
    nCFGDB::IcfgdbStorage* storage = nullptr;
    ASSERT_EQ(nCFGDB::testing::objectFor(device)->getStorage(&storage), 0);
    nQSTAT100::tStatus2 status;
    {
        // The inner scope ends the configuration's life before the test does, so the counts after
        // it show what its destructor gave back.
        nQHWC100::tQDCConfiguration configuration;
        // Before it is initialized it knows no device.
        configuration.getDeviceConfiguration().getDeviceIdentifier(kDevice, status);
        EXPECT_LT(status.code, 0);
        status = nQSTAT100::tStatus2();
        // A fresh status goes in, so the failure provoked above cannot be mistaken for one of this
        // call.
        configuration.initialize2(storage, status);
        // getStorage gave the test a reference of its own. It is dropped only after initialize2
        // has taken another, so the storage stays alive throughout and the one reference counted
        // next is the configuration's.
        storage->Release();
        EXPECT_EQ(nCFGDB::testing::heldReferences(), 1);
        EXPECT_EQ(nQHWC100::testing::openConfigurations(), 1);
        nQHWC100::testing::setDeviceIdentifier(kDevice, u"Dev7");
        EXPECT_EQ(configuration.getDeviceConfiguration().getDeviceIdentifier(kDevice, status).str(),
                  u"Dev7");
        EXPECT_EQ(configuration.getDeviceConfiguration()
                      .getDeviceIdentifier(nQOBJ100::tGUID(), status)
                      .str(),
                  u"");
        // The zero GUID was never given an identifier, so the answer is an empty string together
        // with this error.
        EXPECT_EQ(status.code, -50004);
        // The query before initialization, the successful one and the one for the zero GUID:
        // failed queries count too.
        EXPECT_EQ(nQHWC100::testing::deviceIdentifierQueries().size(), 3u);
    }
    EXPECT_EQ(nCFGDB::testing::heldReferences(), 0);
    EXPECT_EQ(nQHWC100::testing::openConfigurations(), 0);
}

TEST_F(HardwareConfiguration, StorageAndGUIDReadsCanFail) {
    const auto device = nCFGDB::testing::addDevice(u"", kDevice, u"Dev7");
    constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);
    nCFGDB::testing::failStorage(device, kFail);
    nCFGDB::testing::failDeviceGUID(device, nCFGDB::kCfgdbNotFound);
    nCFGDB::IcfgdbStorage* storage = nullptr;
    nQOBJ100::tGUID guid;
    EXPECT_EQ(nCFGDB::testing::objectFor(device)->getStorage(&storage), kFail);
    // A failed getStorage leaves the pointer null, so there is no reference to release here.
    EXPECT_EQ(storage, nullptr);
    EXPECT_EQ(nCFGDB::testing::objectFor(device)->getDeviceGUID(&guid), nCFGDB::kCfgdbNotFound);
    nQHWC100::testing::failNthInitialize2(1, -7300);
    nQHWC100::tQDCConfiguration configuration;
    nQSTAT100::tStatus2 status;
    configuration.initialize2(nullptr, status);
    EXPECT_EQ(status.code, -7300);
    // The call made to fail is still counted.
    EXPECT_EQ(nQHWC100::testing::initialize2Calls(), 1u);
}

}  // namespace
