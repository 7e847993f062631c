// Settings of the remoting calibration manager's supervisor: the board (product id and device
// GUID) and the registered class of the calibration manager to make for it on its machine.
#pragma once
#include <cstdint>
#include <string>

#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qobj/tGUID.h"

namespace nQVELR100 {

class tRemotingCalibrationManagerSettings
    : public tSettingsFrame<tRemotingCalibrationManagerSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tRemotingCalibrationManagerSettings";

    tRemotingCalibrationManagerSettings() = default;
    // Throws std::bad_alloc, leaving the object as it was, when the class name cannot be copied.
    tRemotingCalibrationManagerSettings& operator=(
        const tRemotingCalibrationManagerSettings& other);
    ~tRemotingCalibrationManagerSettings() override;

    // The product id, the device GUID, the class name, then the base part. A class name whose
    // storage cannot be had while reading is -50352.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    uint32_t productID = 0;
    nQOBJ100::tGUID device;
    std::string calibrationManagerClassName;
};

}  // namespace nQVELR100
