// A digital task on one board: the board's store object with its product id, the task's
// facade and runtime, and a device expert made by class name, with short ways to initialize it,
// set the channel type and create channels by their line names.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qdig/tDigDeviceExpert.h"
#include "qexp/testing.h"
#include "qhwc/tQDCConfiguration.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qstat/reportables.h"
#include "qstat/tIntrinsicTypeReportable.h"
#include "support/reportItemText.h"
#include "support/tStandInFixture.h"
#include "support/tTimingTestFixture.h"

namespace nQVELRU_TEST {

inline const nQOBJ100::tGUID kDigitalDevice(0x5eedf00d, 0x1234, 0x5678,
                                            {1, 3, 5, 7, 9, 11, 13, 15});

inline const nQVELRLP100::tDeviceModelRecord* modelNamed(const char* name) {
    // The comparison is case-sensitive and the first match in the table wins; an unknown name
    // gives null, which the caller has to check.
    for (const auto* model : nQVELRLP100::kDeviceModelTable)
        if (std::strcmp(model->modelName, name) == 0) return model;
    return nullptr;
}

inline bool hasDeviceItem(const nQSTAT100::tStatus2& status, const nQOBJ100::tGUID& device) {
    const auto* description = status.getDescription();
    if (description == nullptr) return false;
    // The cast gives null both for a missing item and for an item of another type, so either case
    // answers false rather than failing.
    auto* guid = dynamic_cast<const nQSTAT100::tGUIDReportable*>(description->findReportItem(1));
    return guid != nullptr && guid->getGUID() == device;
}

// The steps build on each other: addBoard sets the object that initialize hands to the expert, and
// makeExpert must have succeeded before initialize, setChannelType or createChannel, which use
// mExpert without a check.
class tDigitalTaskFixture : public tStandInFixture {
  protected:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

    void TearDown() override {
        // The expert goes first, while what the base fixture set up still stands. Left to the
        // member's own destructor, it would outlive the base TearDown.
        mExpert.reset();
        tStandInFixture::TearDown();
    }

    // The board's store object; product id 0 leaves the property out.
    void addBoard(uint32_t productId) {
        mDeviceObject = nCFGDB::testing::addDevice(u"", kDigitalDevice, u"Dev1");
        if (productId != 0)
            nCFGDB::testing::setU32Property(mDeviceObject, nQHWC100::kProductNumberProperty,
                                            productId);
    }
    bool makeExpert(const char* className) {
        // Replaces any earlier expert, and leaves mExpert null when false is returned.
        mExpert = createByName<nQDIGX100::tDigDeviceExpert>(className);
        return mExpert != nullptr;
    }
    int32_t initialize() {
        nQSTAT100::tStatus2 status;
        mExpert->initialize(
            mFacade, nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(mDeviceObject)), status);
        return status.code;
    }
    void setChannelType(int32_t type) {
        nQSTAT100::tStatus2 status;
        auto* attribute = dynamic_cast<nQEXP200::tAttribute<int32_t>*>(
            mExpert->queryDeviceAttributePtr(nQDIGX100::kChannelTypeAttributeID, status));
        // A fatal assertion returns from this helper only, before the null pointer is used; the
        // calling test carries on unless it checks for the failure itself.
        ASSERT_NE(attribute, nullptr);
        attribute->setUserDesiredValue(type, status);
        ASSERT_EQ(status.code, 0);
    }
    nQDIGX100::tDigChannelExpert* createChannel(const std::u16string& name,
                                                nQSTAT100::tStatus2& status) {
        // The configuration and the chain over it are locals that last only for this call.
        const nQEXP200::tPhysicalChannelConfiguration configuration({tName(name.c_str())});
        const nQEXP200::tPhysicalChannelConfigurationItr chain(&configuration);
        auto* channel = mExpert->createChannel(tName(name.c_str()), chain, status);
        // Null means either that no channel was made or that it is not a digital one; the status
        // helps tell these apart.
        return dynamic_cast<nQDIGX100::tDigChannelExpert*>(channel);
    }

    nQEXP200::testing::tRuntimeTaskFacade mFacade;
    nCFGDB::testing::tObjectID mDeviceObject = 0;
    // Declared after mFacade, so it is destroyed before the facade it was initialized with.
    std::unique_ptr<nQDIGX100::tDigDeviceExpert, tDeleteThroughClass> mExpert;
};

}  // namespace nQVELRU_TEST
