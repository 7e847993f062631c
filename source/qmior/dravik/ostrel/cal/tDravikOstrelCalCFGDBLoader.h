// Copies a newer board's EEPROM calibration image into the hardware-configuration store, where
// the experts' calibration-data retrievers read it; also the store's configuration by host.
#pragma once
#include <cstdint>
#include <string>

#include "cfgdb/cfgdb.h"
#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"
#include "qobj/tGUID.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

// The hardware configuration (kind 64) of the host's store: the local one for null, "",
// "localhost" and "127.0.0.1" (compared whole and exactly). The first success in the process
// also asks once for the local configuration, which primes the store; that answer is released.
// A failing HRESULT of either call is the status code as it stands, and the answer is null.
// The caller releases what it gets. Nothing with an error in the status.
nCFGDB::IcfgdbConfiguration* getCfgdbConfigurationForHost(const char16_t* host,
                                                          nQSTAT100::tStatus2& status);
// For tests only: the process has not yet primed the store.
void resetCfgdbPrimingForTests();

class tDravikOstrelCalCFGDBLoader {
  public:
    static constexpr const char* kSourceFile =
        "qmior/dravik/ostrel/cal/tDravikOstrelCalCFGDBLoader";
    // Lines of the reports.
    static constexpr uint32_t kNoConfigurationLine = 84;
    static constexpr uint32_t kSizesLine = 128;
    static constexpr uint32_t kBufferLine = 136;
    static constexpr uint32_t kHostLine = 160;

    // The area's 16-byte header, whose place the blob keeps without reading it.
    static constexpr uint32_t kAreaHeaderSize = 16;

    // Writes the blob of the self-calibration area (14693) for the device into the store of the
    // host ("" for the local one) and commits it: the image (258 bytes of 259), then the
    // area's header place (zeros) and the area's words from its offset + 16 on. The storage must
    // be attached and open. Sizes that give no whole header, or more than 32 bits in all (or
    // an area offset that does), are -50150 before anything is allocated or written; store failures
    // as their HRESULT (0x80040309: -50401), no capability or blob -50303, none answered -50004.
    static void loadCalibrationData(const nQOBJ100::tGUID& device, const std::string& host,
                                    tMIOEEPROMRuntimeManager& storage, nQSTAT100::tStatus2& status);

    // EEPROM control 267 {address, 4, count}: the count words answered, copied in order to the
    // destination (count x 4 bytes, little-endian). Nothing is sent for 0 words.
    static void readEEPROMWords(tMIOEEPROMRuntimeManager& storage, uint8_t* destination,
                                uint32_t address, uint32_t count, nQSTAT100::tStatus2& status);
};

}  // namespace nQVELR100
