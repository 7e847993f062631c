// What analog output tests stand on: the boards with analog output, Dev1 of one of them in the
// configuration store and the hardware configuration, the framework's task facade with its
// runtime.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qexp/iDeviceExpert.h"
#include "qexp/iDeviceExpertAccessor.h"
#include "qexp/tPhysicalChannelConfiguration.h"
#include "qexp/testing.h"
#include "qhwc/capabilities.h"
#include "qhwc/testing.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qobj/tClass.h"
#include "qrtx2/testing.h"
#include "support/storedCalibrationImage.h"
#include "support/tAITaskDriver.h"
#include "support/tRecordingParentExpert.h"
#include "support/tStandInFixture.h"

namespace nQVELRU_TEST {

using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

inline const nQOBJ100::tGUID kAODev1(0x41414141, 0x2222, 0x3333, {4, 4, 5, 5, 6, 6, 7, 8});

inline std::vector<const nQVELRLP100::tDeviceModelRecord*> boardsWithAnalogOutput(bool with) {
    std::vector<const nQVELRLP100::tDeviceModelRecord*> boards;
    for (const auto* model : nQVELRLP100::kDeviceModelTable)
        if ((model->analogOutput != nullptr) == with) boards.push_back(model);
    return boards;
}

inline std::string aoBoardName(
    const ::testing::TestParamInfo<const nQVELRLP100::tDeviceModelRecord*>& info) {
    std::string name;
    for (const char* c = info.param->modelName; *c != 0; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// A physical channel configuration and its iterator, kept together.
struct tPhysicalChannels {
    explicit tPhysicalChannels(std::vector<tName> names) : configuration(std::move(names)) {}
    tPhysicalChannels(std::vector<tName> names,
                      const nQEXP200::tPhysicalChannelConfigurationItr& up)
        : configuration(std::move(names)), parent(up), where(&configuration, &parent) {}
    nQEXP200::tPhysicalChannelConfiguration configuration;
    nQEXP200::tPhysicalChannelConfigurationItr parent;
    nQEXP200::tPhysicalChannelConfigurationItr where{&configuration};
};

// Dev1 of one board model.
class tAOBoardFixture : public tStandInFixture {
  protected:
    static constexpr uint32_t kAOMemoryBytes = 1u << 20;
    static constexpr float kAOGain = 3277.0f;
    // The typical geometry with a DAC part for each of the four channels a board may have.
    static constexpr tStoredGeometry kFourDACGeometry = {{4, 1, 4, 4, 2, 4, 4, 1, 2, 1, 2, 4}};

    void setUpBoard(uint32_t productID, const std::u16string& deviceName = u"Dev1") {
        mDeviceObject = nCFGDB::testing::addDevice(u"", kAODev1, deviceName);
        nCFGDB::testing::setU32Property(mDeviceObject, 0x58C00010, productID);
        nCFGDB::testing::setU32Property(mDeviceObject, 0x58C00025, 0);
        nCFGDB::testing::setU32Property(mDeviceObject, 0x58C003E9, kAOMemoryBytes);
        // The newer boards' retriever reads its calibration from the store: offsets 0 and
        // gains within their limits, so that scaling a channel warns of nothing.
        const auto capability =
            nCFGDB::testing::addCapability(mDeviceObject, nQHWC100::calibrationCapabilityClassID());
        tStoredCalibrationImage calibration(kFourDACGeometry);
        for (uint32_t dac = 0; dac < 4; ++dac) calibration.setAORangeTerm(dac, 1, kAOGain);
        nCFGDB::testing::setBlob(capability, 0xE2C00014, calibration.blob());
        nQHWC100::testing::setDeviceIdentifier(kAODev1, deviceName);
        nQRTX220::testing::addDevice(kAODev1, deviceName);
    }
    nCFGDB::IcfgdbObjectEZPtr device() const {
        return nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(mDeviceObject));
    }
    nQRTX220::testing::tRecordingSettingsManager& runtime() { return mFacade.runtime(); }

    nCFGDB::testing::tObjectID mDeviceObject = 0;
    nQEXP200::testing::tRuntimeTaskFacade mFacade;
    nQSTAT100::tStatus2 mStatus;
};

}  // namespace nQVELRU_TEST
