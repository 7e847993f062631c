// qvelhost --self-calibrate: a calibration session on a simulated board through the plug-in's
// calibration manager, and what it changed on the board.
#pragma once
#include <string>

#include "host/host.h"

namespace nQVELHOST {

// Brings the board up, calibrates it and prints the steps, the coefficients written and the
// EEPROM areas changed; answers the exit code. Passwords are never printed.
int runSelfCalibration(const nHOST::tModule& module, const std::string& model);

}  // namespace nQVELHOST
