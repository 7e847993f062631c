// Test controls of the object broker stand-in. Never included by the plug-in.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "qobj/tBytesObjectReader.h"
#include "qobj/tObjectStreamTape.h"
#include "qobj/tRecordingObjectWriter.h"

namespace nQOBJ100 {
// Tape values print as their tape line in test failures.
inline void PrintTo(const tStreamValue& value, std::ostream* out) {
    std::string line = printTape({value});
    if (!line.empty()) line.pop_back();
    *out << line;
}
}  // namespace nQOBJ100

namespace nQOBJ100::testing {

// Codes of the stand-ins, one table for all of them.
constexpr int32_t kUnknownClassName = -88310;
constexpr int32_t kDuplicateClassName = -88311;
constexpr int32_t kStreamEnded = -88320;          // tBytesObjectReader: past the end of input
constexpr int32_t kStreamWidthMismatch = -88321;  // tBytesObjectReader: read of another width
constexpr int32_t kReadBackMismatch = -88330;
constexpr int32_t kUnknownSupervisor = -88331;
constexpr int32_t kRuntimeMisused = -88332;         // qrtl: ids, lifecycle order
constexpr int32_t kBadPrimitiveControl = -88333;    // qrtl: a simulated part refuses a control
constexpr int32_t kAIChainNotRunning = -88334;      // qexp: an AI stream read while not started
constexpr int32_t kMalformedStream = -88335;        // a stream no writer of the class makes
constexpr int32_t kUnknownTerminalDevice = -88336;  // qrtx2: a device not in the device table
constexpr int32_t kSyncTimedOut = -88337;           // qhost: a limited wait on a held lock
constexpr int32_t kSyncMisused = -88338;            // qhost: unlock not held, bad close
constexpr int32_t kRoutingMisused = -88339;         // qrtx2: specifier or decompressor misused
constexpr int32_t kBadDriverControl = -88340;
constexpr int32_t kUnknownDriverClient = -88341;  // qrtl: a driver client the broker did not make
constexpr int32_t kValueNotInRange = -88345;
constexpr int32_t kAttributeStreamMismatch = -88346;
constexpr int32_t kValueTypeMismatch = -88347;  // qexp: a value assigned one of another type
constexpr int32_t kEEPROMWriteOutsideBracket = -88350;

// Names registered by name, in registration order.
std::vector<std::string> registeredNames();
uint64_t createdCount(const std::string& name);
uint64_t deletedCount(const std::string& name);
// Instances created through newInstance and not yet deleted through deleteInstance.
int64_t liveInstances();
void reset();

}  // namespace nQOBJ100::testing
