// The runtime's check of a settings object handed to it: write it, recreate an object of its
// registered class by name, read the bytes into that, write it again and compare. Shared by
// every stand-in runtime that accepts settings.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qobj/tObjectStreamTape.h"
#include "qobj/tRecordingObjectWriter.h"
#include "qrtl/iPrimitiveSettings.h"
#include "qstat/tStatus2.h"

namespace nQRTL100 {

constexpr int32_t kReadBackMismatch = -88330;

struct tSettingsSnapshot {
    std::string className;
    uint32_t primitiveID = 0xFFFFFFFF;
    nQOBJ100::tTape tape;
    std::vector<uint8_t> bytes;
};

// Fills the snapshot taken at the call; false with the failure in the status (component
// "qrtl"): an unregistered class, a failed write or read, a read that leaves bytes over, or a
// second write that differs (-88330).
bool takeCheckedSnapshot(iPrimitiveSettings& settings, tSettingsSnapshot& snapshot,
                         nQSTAT100::tStatus2& status);
// The same snapshot from one write into `writer` (cleared first), without the read-back check;
// the snapshot's storage is reused.
bool takeSnapshot(iPrimitiveSettings& settings, nQOBJ100::tRecordingObjectWriter& writer,
                  tSettingsSnapshot& snapshot, nQSTAT100::tStatus2& status);

}  // namespace nQRTL100
