// Between the runtime of runtime.cpp and the parts it hosts; not seen by the plug-in.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qobj/tObject.h"
#include "qrtl/tSettingsSnapshot.h"
#include "qrtl/testing.h"
#include "qstat/tStatus2.h"

namespace nQRTL100::detail {

// The stand-in codes of the runtime.
constexpr int32_t kUnknownSupervisor = -88331;
constexpr int32_t kRuntimeMisused = testing::kRuntimeMisused;
constexpr int32_t kBadPrimitiveControl = testing::kBadPrimitiveControl;

void fail(nQSTAT100::tStatus2& status, int32_t code);

// One part of a runtime, made for the supervisor class name it was added under. It receives
// the settings as the runtime read them back, and its answers as bytes.
class tHostedPart : public nQOBJ100::tObject {
  public:
    virtual void initialize(const tSettingsSnapshot& settings, nQSTAT100::tStatus2& status) = 0;
    virtual void applySettings(const tSettingsSnapshot& /*settings*/,
                               nQSTAT100::tStatus2& /*status*/) {}
    virtual void prepare(nQSTAT100::tStatus2& /*status*/) {}
    virtual void reserve(nQSTAT100::tStatus2& /*status*/) {}
    virtual void commit(nQSTAT100::tStatus2& /*status*/) {}
    virtual void uncommit(nQSTAT100::tStatus2& /*status*/) {}
    virtual void unreserve(nQSTAT100::tStatus2& /*status*/) {}
    // The part ends with its runtime or its removal.
    virtual void finalize() {}
    // The answer may be longer than the caller's output; the runtime cuts it.
    virtual void control(uint32_t code, const std::vector<uint8_t>& input, uint32_t outputCapacity,
                         std::vector<uint8_t>& answer, nQSTAT100::tStatus2& status) = 0;
    // What the journal notes of the part before each control.
    virtual testing::tEEPROMBracket bracket() const { return testing::tEEPROMBracket::kNone; }
};

// A part for a supervisor made by a test's override or by the broker; null when neither has
// the name (a registered class that is no supervisor is -88331 too). While its code runs, the
// current machine is the runtime's host ("" for this machine).
std::unique_ptr<tHostedPart> makeSupervisorPart(const std::string& supervisor,
                                                const std::string& host,
                                                nQSTAT100::tStatus2& status);
// The simulated parts by supervisor class name; null for a name that is not simulated.
std::unique_ptr<tHostedPart> makeSimulatedPart(const std::string& supervisor);
// A part that accepts every control and answers nothing.
std::unique_ptr<tHostedPart> makeRecordingPart();

// Test state of the supervisor overrides and of the EEPROM primitives, reset with the runtimes.
void resetSupervisorOverrides();
void resetEEPROMPrimitives();

}  // namespace nQRTL100::detail
