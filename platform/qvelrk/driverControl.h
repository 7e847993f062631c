// The kernel-side driver of the boards: numbered controls for one device, with packed
// little-endian input and output bytes.
#pragma once
#include <cstdint>
#include <string>

#include "qobj/tGUID.h"
#include "qvelrk/eepromPart.h"

namespace nQVELRK {

// Runs control `code` on the board with the device GUID. `in` holds `inSize` bytes, `out` has
// room for `outCapacity`; answers the number of bytes written to `out`. An unknown GUID or
// code, an input of the wrong size or an output too short for the answer is -88340, and a
// failed control changes nothing. Nothing happens with an error on entry.
uint32_t driverControl(const nQOBJ100::tGUID& device, uint32_t code, const uint8_t* in,
                       uint32_t inSize, uint8_t* out, uint32_t outCapacity, int32_t& status);

// What the runtime library learns of a board besides its controls (not for the plug-in):
// the machine that holds it ("" is the machine of the test) and the registered class name of
// its driver client. False for an unknown GUID.
bool findBoardMachine(const nQOBJ100::tGUID& device, std::string& machine);
bool findDriverClientClassName(const nQOBJ100::tGUID& device, std::string& className);
// The board's EEPROM part, for the EEPROM primitive; null for an unknown GUID.
tEEPROMPart* findEEPROMPart(const nQOBJ100::tGUID& device);

}  // namespace nQVELRK
