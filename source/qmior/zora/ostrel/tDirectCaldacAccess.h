// Direct access to a board's calibration DACs by device name: one DAC written, or their
// loading switched off and on, through a reference-voltage manager of the call's own.
#pragma once
#include <cstdint>

#include "qstat/tStatus2.h"

// Each takes a NUL-terminated device name and returns the status code: 0, a negative error or
// a positive warning. A null name is -50004.
extern "C" {
// kind 0 analog input, 1 analog output; caldac 0 to 3 selects address 0, 1, 6 or 7.
int32_t writeCaldac(const char* deviceName, uint32_t kind, uint32_t bank, uint32_t caldac,
                    uint32_t value);
// Off on the analog-input controller only.
int32_t disableCaldacLoading(const char* deviceName);
// On for both controllers; a failure while closing is not returned.
int32_t enableCaldacLoading(const char* deviceName);
}

namespace nQVELR100 {

struct tDirectCaldacAccess {
    static constexpr const char* kSourceFile = "qmior/zora/ostrel/tDirectCaldacAccess";
    static constexpr uint32_t kUnknownKindLine = 73;
    static constexpr uint32_t kUnknownCaldacLine = 100;
    static constexpr uint32_t kCallStorageLine = 152;
};

// The three functions with the status they return the code of.
namespace nDirectCaldacAccess {
void writeCaldac(const char* deviceName, uint32_t kind, uint32_t bank, uint32_t caldac,
                 uint32_t value, nQSTAT100::tStatus2& status);
void disableCaldacLoading(const char* deviceName, nQSTAT100::tStatus2& status);
void enableCaldacLoading(const char* deviceName, nQSTAT100::tStatus2& status);
}  // namespace nDirectCaldacAccess

}  // namespace nQVELR100
