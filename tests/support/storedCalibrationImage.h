// The newer boards' stored calibration blob, as the tests name it.
#pragma once
#include "qvelrk/storedCalibrationImage.h"

namespace nQVELRU_TEST {
using nQVELRK::testing::kTypicalGeometry;
using nQVELRK::testing::tStoredCalibrationImage;
using nQVELRK::testing::tStoredGeometry;
}  // namespace nQVELRU_TEST
