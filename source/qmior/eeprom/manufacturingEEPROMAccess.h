// Direct EEPROM access by device name for manufacturing, and the byte operations on an open
// storage that these functions and the older generation's bring-up and calibration share.
#pragma once
#include <cstdint>

#include "qhwc/tQDCConfiguration.h"
#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"
#include "qobj/tGUID.h"
#include "qstat/tStatus2.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

// Each takes a NUL-terminated device name and returns the status code: 0, a negative error or
// a positive warning. A null name, value or buffer (with a count above 0) is -50004.
extern "C" {
int32_t readEEPROM(const char* deviceName, uint32_t address, uint8_t* value);
int32_t readEEPROM_MultiByte(const char* deviceName, uint32_t address, uint8_t* buffer,
                             uint32_t count);
int32_t writeEEPROM(const char* deviceName, uint32_t address, uint8_t value);
int32_t writeEEPROM_MultiByte(const char* deviceName, uint32_t address, const uint8_t* data,
                              uint32_t count);
int32_t setEEPROM(const char* deviceName, uint32_t address, const uint8_t* value);
}

namespace nQVELR100 {

struct tManufacturingEEPROMAccess {
    static constexpr const char* kSourceFile = "qmior/eeprom/manufacturingEEPROMAccess";
    // -200152, a model without an EEPROM record, by function.
    static constexpr uint32_t kWriteEEPROMNoEEPROMLine = 58;
    static constexpr uint32_t kWriteEEPROMMultiByteNoEEPROMLine = 104;
    static constexpr uint32_t kReadEEPROMMultiByteNoEEPROMLine = 161;
    static constexpr uint32_t kSetEEPROMNoEEPROMLine = 211;
    // Lines of the other reports.
    static constexpr uint32_t kNullArgumentLine = 24;
    static constexpr uint32_t kConfigurationStorageLine = 246;
    static constexpr uint32_t kUnknownProductLine = 268;
    static constexpr uint32_t kNotAStorageLine = 297;
    static constexpr uint32_t kStorageFailedLine = 301;
    static constexpr uint32_t kCallStorageLine = 352;
};

constexpr int32_t kErrNoEEPROM = -200152;

// A device found by name: steps shared with the calibration-DAC functions.
struct tResolvedDevice {
    nQOBJ100::tGUID device;
    uint32_t productNumber = 0;
    const nQVELRLP100::tDeviceModelRecord* model = nullptr;  // table data
};
// The name widened in the system's code page, the device's GUID and product number from the
// shared hardware configuration, and its model (-223747 when no model has it).
void resolveDeviceByName(const char* deviceName, tResolvedDevice& resolved,
                         nQSTAT100::tStatus2& status);

// The process-wide hardware configuration, created on first use under a lock; a creation that
// fails leaves none, so a later call tries again.
nQHWC100::tQDCConfiguration* getSharedHardwareConfiguration(nQSTAT100::tStatus2& status);
// For tests only: ends the shared configuration, so the next use creates it again.
void releaseSharedHardwareConfigurationForTests();

// The five functions with the status they return the code of.
namespace nManufacturingEEPROMAccess {
void readEEPROM(const char* deviceName, uint32_t address, uint8_t* value,
                nQSTAT100::tStatus2& status);
void readEEPROM_MultiByte(const char* deviceName, uint32_t address, uint8_t* buffer, uint32_t count,
                          nQSTAT100::tStatus2& status);
void writeEEPROM(const char* deviceName, uint32_t address, uint8_t value,
                 nQSTAT100::tStatus2& status);
void writeEEPROM_MultiByte(const char* deviceName, uint32_t address, const uint8_t* data,
                           uint32_t count, nQSTAT100::tStatus2& status);
void setEEPROM(const char* deviceName, uint32_t address, const uint8_t* value,
               nQSTAT100::tStatus2& status);
}  // namespace nManufacturingEEPROMAccess

// 263 {u32 address, u32 1, u8 value}.
void writeEEPROMByte(tMIOEEPROMRuntimeManager& storage, uint32_t address, uint8_t value,
                     nQSTAT100::tStatus2& status);
// 264 {u32 address, u32 1, u8 value}: the primitive's image only, until 268.
void setEEPROMByte(tMIOEEPROMRuntimeManager& storage, uint32_t address, uint8_t value,
                   nQSTAT100::tStatus2& status);
// 267 {u32 address, u32 1, u32 count} -> count bytes, copied also after a failed control.
void readEEPROMBytes(tMIOEEPROMRuntimeManager& storage, uint8_t* destination, uint32_t address,
                     uint32_t count, nQSTAT100::tStatus2& status);

}  // namespace nQVELR100
