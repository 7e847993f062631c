// The hardware configuration over the configuration store: a machine's devices, their product
// numbers and their capability objects.
#pragma once
#include <cstdint>

#include "cfgdb/cfgdb.h"
#include "cfgdb/cfgdbObjects.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qobj/tGUID.h"
#include "qstat/tStatus2.h"

namespace nQHWC100 {

// The store's property of a device that holds its product number.
inline constexpr uint32_t kProductNumberProperty = 0x58C00010;

class tQDCConfiguration;

class tDeviceConfiguration {
  public:
    // The product number of the device; 0 with a failure of the store in the status (its
    // HRESULT as the code). Nothing with an error in the status.
    uint32_t getProductNumber(const nQOBJ100::tGUID& device, nQSTAT100::tStatus2& status);
    // The GUID of the device users know by the name ("Dev1"; ASCII letters in any case); an
    // unknown name fails with the store's code for it and leaves the GUID alone.
    void getDeviceGuidByDeviceIdentifier(
        const nQSTR100::tCaseInsensitiveBasicString<char16_t>& identifier, nQOBJ100::tGUID& device,
        nQSTAT100::tStatus2& status);

  private:
    friend class tQDCConfiguration;
    nCFGDB::IcfgdbConfiguration* mStore = nullptr;
};

class tQDCConfiguration {
  public:
    tQDCConfiguration() = default;
    ~tQDCConfiguration();
    tQDCConfiguration(const tQDCConfiguration&) = delete;
    tQDCConfiguration& operator=(const tQDCConfiguration&) = delete;

    // Opens the hardware configuration of the host (null: this machine).
    void initialize(const char16_t* hostOrNull, uint32_t flags, nQSTAT100::tStatus2& status);
    // Gives the configuration back; also done by the destructor.
    void finalize(nQSTAT100::tStatus2& status);
    // Keeps the configuration up to date with later changes of the store.
    void enableCFGDBChangeDetection(nQSTAT100::tStatus2& status);

    tDeviceConfiguration& getDeviceConfiguration() { return mDevices; }

    // The first capability of the device that belongs to the class: false when there is none;
    // true with the capability, which carries a reference for the caller (null when the store
    // answered none).
    bool getCapabilityByCLSID(nCFGDB::IcfgdbObject& device, const nQOBJ100::tGUID& classID,
                              nCFGDB::IcfgdbObject*& capability, nQSTAT100::tStatus2& status);

  private:
    tDeviceConfiguration mDevices;
};

}  // namespace nQHWC100
