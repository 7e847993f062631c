// Where bring-up leaves a board's data in the hardware-configuration store: the calibration
// capability's blob, read back by the experts' calibration-data retrievers, and the AI and AO
// sample-memory sizes, read back by the device experts.
#pragma once
#include <cstdint>
#include <vector>

#include "cfgdb/cfgdbObjects.h"
#include "qmior/cfgdbHeld.h"
#include "qobj/tGUID.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

// A GUID spelled out, so that it is a constant without any code run at load.
struct tGUIDConstant {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];

    nQOBJ100::tGUID guid() const {
        const uint8_t(&tail)[8] = data4;
        return nQOBJ100::tGUID(data1, data2, data3, tail);
    }
};

// {d516205e-2fe4-3803-115b-8bef28875d96}
inline constexpr tGUIDConstant kCalibrationCapabilityCLSID = {
    0xd516205e, 0x2fe4, 0x3803, {0x11, 0x5b, 0x8b, 0xef, 0x28, 0x87, 0x5d, 0x96}};
inline constexpr uint32_t kCalibrationImagePropertyKey = 0xE2C00014;
inline constexpr uint32_t kAIMemorySizePropertyKey = 0x58C003E8;
inline constexpr uint32_t kAOMemorySizePropertyKey = 0x58C003E9;

// The store calls of bring-up. A failing store answer is its HRESULT as the status code
// (0x80040309: -50401); each does nothing with an error in the status.
struct tCalibrationStore {
    static constexpr const char* kSourceFile = "qmior/calibrationStore";
    // Lines of the reports.
    static constexpr uint32_t kDeviceObjectLine = 22;
    static constexpr uint32_t kNoCapabilityLine = 38;
    static constexpr uint32_t kNullCapabilityLine = 42;
    static constexpr uint32_t kBlobLine = 50;
    static constexpr uint32_t kReplaceLine = 62;
    static constexpr uint32_t kCommitLine = 70;
    static constexpr uint32_t kPropertyLine = 78;
};

// The device's object; none answered: -50004.
tCfgdbHeld<nCFGDB::IcfgdbObject> getStoreDeviceObject(nCFGDB::IcfgdbConfiguration& configuration,
                                                      const nQOBJ100::tGUID& device,
                                                      nQSTAT100::tStatus2& status);
// The blob of the device's calibration capability: no capability, or none answered for the
// blob, -50303; a null capability -50004.
tCfgdbHeld<nCFGDB::IcfgdbBlob> getCalibrationBlob(nCFGDB::IcfgdbObject& device,
                                                  nQSTAT100::tStatus2& status);
void replaceStoredBytes(nCFGDB::IcfgdbBlob& blob, const std::vector<uint8_t>& bytes,
                        nQSTAT100::tStatus2& status);
void setStoredU32(nCFGDB::IcfgdbObject& object, uint32_t key, uint32_t value,
                  nQSTAT100::tStatus2& status);
void commitStore(nCFGDB::IcfgdbConfiguration& configuration, nQSTAT100::tStatus2& status);

}  // namespace nQVELR100
