// Settings of the remote child-device disabler's supervisor: the device whose children it
// disables and enables.
#pragma once

#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qobj/tGUID.h"

namespace nQVELR100 {

class tRemoteChildDeviceDisablerSettings
    : public tSettingsFrame<tRemoteChildDeviceDisablerSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tRemoteChildDeviceDisablerSettings";

    tRemoteChildDeviceDisablerSettings() = default;
    tRemoteChildDeviceDisablerSettings& operator=(const tRemoteChildDeviceDisablerSettings& other);
    ~tRemoteChildDeviceDisablerSettings() override;

    // The device GUID, then the base part.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    nQOBJ100::tGUID device;
};

}  // namespace nQVELR100
