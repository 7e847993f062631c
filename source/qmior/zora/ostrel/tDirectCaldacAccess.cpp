/*
 * Gives C callers one-shot operations on a board's calibration DACs by device name. An exported
 * function calls its namesake in nDirectCaldacAccess through codeOf, which turns the status into a
 * return code. The namesake hands a step to runOnDevice, which resolves the name, opens a manager,
 * runs the step and closes the manager. The manager is local to the call, so one call shares no
 * manager with the next.
 */
#include "qmior/zora/ostrel/tDirectCaldacAccess.h"

#include <iterator>
#include <new>

#include "qmior/cal/managers/tRefVoltageManager.h"
#include "qmior/eeprom/manufacturingEEPROMAccess.h"
#include "qmior/exportedCallCode.h"
#include "qmior/status.h"

namespace nQVELR100::nDirectCaldacAccess {

namespace {

using A = tDirectCaldacAccess;

constexpr int32_t kErrNotImplemented = -50003;
// The addresses caldac 0 to 3 select.
constexpr uint32_t kCaldacAddresses[] = {0, 1, 6, 7};
// kind 0 (analog input) and 1 (analog output) as write modes.
constexpr uint32_t kModes[] = {1, 2};

enum class tClosing { kMerged, kDropped };

// The frame of every function: the device found by name, a reference-voltage manager on this
// machine opened for it, the function's step, then the manager closed under a cleared status
// that is merged or dropped.
template <class tStep>
void runOnDevice(const char* deviceName, tClosing closing, nQSTAT100::tStatus2& status,
                 tStep step) {
    tResolvedDevice resolved;
    resolveDeviceByName(deviceName, resolved, status);
    if (status.code < 0) return;
    // Reached only with a resolved device, so a failed lookup makes no manager.
    tRefVoltageManager manager(std::string(), resolved.device, resolved.model, status);
    manager.open(status);
    // The step runs even if the open failed, so it has to cope with a status already in error; the
    // close below follows in both cases.
    step(manager, status);
    // The close gets a fresh status, so an error from the open or the step is not passed into it.
    nQSTAT100::tStatus2 closed;
    manager.close(closed);
    if (closing == tClosing::kMerged) mergeStatus(status, closed);
}

}  // namespace

void writeCaldac(const char* deviceName, uint32_t kind, uint32_t bank, uint32_t caldac,
                 uint32_t value, nQSTAT100::tStatus2& status) {
    runOnDevice(deviceName, tClosing::kMerged, status,
                [&](tRefVoltageManager& manager, nQSTAT100::tStatus2& s) {
                    if (kind >= std::size(kModes))
                        setError(s, kErrNotImplemented, A::kSourceFile, A::kUnknownKindLine);
                    if (caldac >= std::size(kCaldacAddresses))
                        setError(s, kErrNotImplemented, A::kSourceFile, A::kUnknownCaldacLine);
                    // One exit covers a failed open and either index out of range, which keeps
                    // both table lookups below in bounds. Kind 1 with caldac 2 selects mode 2 and
                    // address 6.
                    if (s.code < 0) return;
                    manager.setWriteParameters(kCaldacAddresses[caldac], s, kModes[kind], bank);
                    manager.writeCaldac(value, s);
                });
}

void disableCaldacLoading(const char* deviceName, nQSTAT100::tStatus2& status) {
    runOnDevice(deviceName, tClosing::kMerged, status,
                [](tRefVoltageManager& manager, nQSTAT100::tStatus2& s) {
                    manager.disableLoadingFirst(s);
                });
}

void enableCaldacLoading(const char* deviceName, nQSTAT100::tStatus2& status) {
    runOnDevice(
        deviceName, tClosing::kDropped, status,
        [](tRefVoltageManager& manager, nQSTAT100::tStatus2& s) { manager.enableLoading(s); });
}

}  // namespace nQVELR100::nDirectCaldacAccess

namespace D = nQVELR100::nDirectCaldacAccess;

namespace {
// Being noexcept, this ends the process if an exception leaves exportedCallCode, instead of
// letting it cross the C boundary.
template <class tCall>
int32_t codeOf(tCall call) noexcept {
    return nQVELR100::exportedCallCode(nQVELR100::tDirectCaldacAccess::kSourceFile,
                                       nQVELR100::tDirectCaldacAccess::kCallStorageLine, call);
}
}  // namespace

extern "C" int32_t writeCaldac(const char* deviceName, uint32_t kind, uint32_t bank,
                               uint32_t caldac, uint32_t value) {
    // The D qualifier is needed: a plain writeCaldac here would name the exported function itself.
    return codeOf([&](nQSTAT100::tStatus2& status) {
        D::writeCaldac(deviceName, kind, bank, caldac, value, status);
    });
}

extern "C" int32_t disableCaldacLoading(const char* deviceName) {
    return codeOf(
        [&](nQSTAT100::tStatus2& status) { D::disableCaldacLoading(deviceName, status); });
}

extern "C" int32_t enableCaldacLoading(const char* deviceName) {
    return codeOf([&](nQSTAT100::tStatus2& status) { D::enableCaldacLoading(deviceName, status); });
}
