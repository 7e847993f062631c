// The driver controls the plug-in sends to the boards' kernel-side driver.
#pragma once
#include <cstdint>

namespace nQVELR100 {

enum tDriverControlCode : uint32_t {
    kDriverControlReset = 1,
    kDriverControlDisableDevice = 2,
    kDriverControlEnableDevice = 3,
    kDriverControlBeginCalibration = 5,
    kDriverControlEndCalibration = 6,
    kDriverControlInitializationDone = 8,
    kDriverControlDownloadImage = 10,
    kDriverControlGetProductID = 11,
    kDriverControlBeginEEPROMAccess = 12,
    kDriverControlEndEEPROMAccess = 13,
    kDriverControlInitializationFailed = 18,
    kDriverControlGetSimulated = 19,
    kDriverControlGetChildCount = 35,
    kDriverControlGetChildGUIDs = 36,
};

}  // namespace nQVELR100
