// The hardware configuration over the configuration store: a machine's devices, their product
// numbers and their capability objects.
#pragma once
#include <cstdint>
#include <vector>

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
    // The name users know the device by ("Dev1"); empty with a failure in the status. Nothing
    // with an error in the status.
    nQSTR100::tCaseInsensitiveBasicString<char16_t> getDeviceIdentifier(
        const nQOBJ100::tGUID& device, nQSTAT100::tStatus2& status);
    // The GUID of the device users know by the name; an unknown name fails with the store's
    // code for it and leaves the GUID alone. Nothing with an error in the status.
    void getDeviceGuidByDeviceIdentifier(
        const nQSTR100::tCaseInsensitiveBasicString<char16_t>& identifier, nQOBJ100::tGUID& device,
        nQSTAT100::tStatus2& status);

    // The accessories cabled to the device and, at the same index, the connection object
    // (known to the storage by GUID) that cables each to it. Both lists are replaced; they are
    // left alone on failure. Nothing with an error in the status (accessories.cpp).
    void getConnectedAccessoriesForDevice(const nQOBJ100::tGUID& device,
                                          std::vector<nQOBJ100::tGUID>& accessories,
                                          std::vector<nQOBJ100::tGUID>& connections,
                                          nQSTAT100::tStatus2& status);

    // ---- ports and physical channels of a device (ports.cpp) ----
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    // The lines a port or a range of lines ("port0", "port0/line0:3") stands for, in order;
    // a name the device does not expand answers itself. The list is left alone on failure.
    void expandPortPhysicalChannel(const nQOBJ100::tGUID& device, const tName& channel,
                                   std::vector<tName>& lines, nQSTAT100::tStatus2& status);
    // The number of lines of the port; 0 with a failure in the status for a name that is no
    // port of the device.
    uint32_t getNumLinesInPort(const nQOBJ100::tGUID& device, const tName& port,
                               nQSTAT100::tStatus2& status);
    // The device's physical channels ("Dev1/port0") of any of the usage types, with their
    // types, in the device's order. The lists are left alone on failure.
    void getFilteredDevicePhysicalChannelsFromUsageType(const tName& deviceName,
                                                        const std::vector<uint32_t>& usageTypes,
                                                        uint32_t flags, std::vector<tName>& names,
                                                        std::vector<uint32_t>& types,
                                                        nQSTAT100::tStatus2& status);

  private:
    friend class tQDCConfiguration;
    nCFGDB::IcfgdbConfiguration* mStore = nullptr;
    nCFGDB::IcfgdbStorage* mStorage = nullptr;  // one reference, after initialize2
};

class tQDCConfiguration {
  public:
    tQDCConfiguration() = default;
    ~tQDCConfiguration();
    tQDCConfiguration(const tQDCConfiguration&) = delete;
    tQDCConfiguration& operator=(const tQDCConfiguration&) = delete;

    // Opens the hardware configuration of the host (null: this machine).
    void initialize(const char16_t* hostOrNull, uint32_t flags, nQSTAT100::tStatus2& status);
    // Opens the hardware configuration over a storage the caller has; a reference of its own
    // is kept until finalize.
    void initialize2(nCFGDB::IcfgdbStorage* storage, nQSTAT100::tStatus2& status);
    // Gives the configuration back; also done by the destructor.
    void finalize(nQSTAT100::tStatus2& status);
    // Keeps the configuration up to date with later changes of the store.
    void enableCFGDBChangeDetection(nQSTAT100::tStatus2& status);

    tDeviceConfiguration& getDeviceConfiguration() { return mDevices; }
    // The storage the configuration was opened over (initialize2), with a reference for the
    // caller; null when it was opened over a host, whose storage this stand-in does not reach,
    // and with an error in the status (accessories.cpp).
    nCFGDB::IcfgdbStorage* getStorage(nQSTAT100::tStatus2& status);

    // The first capability of the device that belongs to the class: false when there is none;
    // true with the capability, which carries a reference for the caller (null when the store
    // answered none).
    bool getCapabilityByCLSID(nCFGDB::IcfgdbObject& device, const nQOBJ100::tGUID& classID,
                              nCFGDB::IcfgdbObject*& capability, nQSTAT100::tStatus2& status);

  private:
    tDeviceConfiguration mDevices;
};

}  // namespace nQHWC100
