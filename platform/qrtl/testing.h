// Test controls of the runtime library stand-in. Never included by the plug-in.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qobj/tGUID.h"
#include "qobj/tObject.h"
#include "qrtl/iPrimitiveSupervisor.h"
#include "qrtl/tSettingsSnapshot.h"
#include "qvelrk/eepromPart.h"

namespace nQRTL100::testing {

// While on, every string buffer of an identifier or environment id fails to allocate: the
// value's allocation-failed flag is set instead.
void failStringAllocations(bool on);

// ---- Driver access ------------------------------------------------------------------------

// Another machine knows the test's own machine by this name.
inline constexpr const char* kHomeMachineName = "qvelhome";
// The machine whose code runs now; "", "localhost" and "127.0.0.1" are the test's own. Driver
// handles answer "" as the host of the boards on it.
void setCurrentMachine(std::string machine);
std::string currentMachine();

// nQRTL120::tDriverProxy objects alive, clones included.
int64_t liveDriverHandles();
// Every nQRTL120::tDriverProxy destroyed, clones included, in order. A release whose record
// cannot be stored is counted by liveDriverHandles only.
struct tHandleReleaseRecord {
    uint64_t stamp = 0;
    nQOBJ100::tGUID device;
};
const std::vector<tHandleReleaseRecord>& driverHandleReleases();
// Made by tDriverBroker::createDriverClient and not yet destroyed.
int64_t liveDriverClients();

enum class tBrokerCall { kControl, kCreate, kDestroy };
struct tBrokerCallRecord {
    uint64_t stamp = 0;
    tBrokerCall call = tBrokerCall::kControl;
    nQOBJ100::tGUID device;
    std::string host;                           // controlDriver
    uint32_t code = 0;                          // controlDriver
    std::string className;                      // createDriverClient: the class asked for
    const nQOBJ100::tObject* client = nullptr;  // made or destroyed; compared, never used
    int32_t statusOnEntry = 0;
    int32_t statusOnExit = 0;
};
const std::vector<tBrokerCallRecord>& brokerCalls();
// The nth createDriverClient from now on (1 = the next) fails with the code.
void failNthDriverClientCreation(uint64_t n, int32_t code);

// Part of reset(): the current machine back home, the journals and scripts forgotten; clients
// left alive are forgotten too (the test that left them has failed).
void resetDriverAccess();

// ---- Runtimes -----------------------------------------------------------------------------

// An id that is not allocated or not a part of the runtime, an id added twice, a lifecycle
// operation in a state that does not allow it (reserve in 1, commit in 2, uncommit in 4,
// unreserve in 2; a scripted state other than these allows every operation).
constexpr int32_t kRuntimeMisused = -88332;
// A simulated part refuses a control: an unknown code, an input block of the wrong size, an
// address or length outside the part, an area it does not have, a board it cannot find.
constexpr int32_t kBadPrimitiveControl = -88333;

enum class tRuntimeCall {
    kCreateRuntime,
    kDestroyRuntime,
    kCreateChangeList,
    kDestroyChangeList,
    kAddPrimitive,
    kRemovePrimitive,
    kUpdatePrimitive,
    kClear,
    kGetPrimitiveSupervisor,
    kApplyChanges,
    kReserve,
    kCommit,
    kUncommit,
    kUnreserve,
    kControl,
    kGetState,
    kSynchronize,
    kAllocatePrimitiveID,
    kReleasePrimitiveID,
};
const char* runtimeCallName(tRuntimeCall call);

enum class tEEPROMBracket { kNone, kRead, kWrite };

// One call on a runtime, a change list or their factories, its arguments by value.
struct tRuntimeCallRecord {
    uint64_t stamp = 0;
    tRuntimeCall call = tRuntimeCall::kCreateRuntime;
    uint32_t runtime = 0;               // runtimes count from 1 in creation order; 0 for none
    uint32_t changeList = 0;            // the same for change lists
    std::string host;                   // createRuntime
    uint32_t primitiveID = 0xFFFFFFFF;  // argument, or the answer of allocatePrimitiveID
    uint32_t code = 0;                  // control
    std::vector<uint8_t> input;         // control: the input block up to its capacity
    uint32_t outputCapacity = 0;        // control
    std::vector<uint8_t> answer;        // control: the bytes written to the output
    tEEPROMBracket bracket = tEEPROMBracket::kNone;  // control: the part's bracket before it
    std::string supervisor;                          // addPrimitive
    uint32_t environmentKind = 0;                    // add, remove, update
    uint32_t environmentNumber = 0;
    std::string environmentHost;
    uint32_t linksModified = 0;
    tSettingsSnapshot settings;  // add and update: taken at the call
    uint32_t state = 0;          // getState: the answer; lifecycle operations: the state after
    int32_t statusOnEntry = 0;
    int32_t statusOnExit = 0;
};
const std::vector<tRuntimeCallRecord>& runtimeCalls();
// The calls of one kind, in order.
std::vector<tRuntimeCallRecord> runtimeCalls(tRuntimeCall call);
// The codes of the controls sent, in order.
std::vector<uint32_t> primitiveControlCodes();
void clearRuntimeCalls();

int64_t liveRuntimes();
int64_t liveChangeLists();

// The nth call of the kind from now on (1 = the next) fails with the error and changes nothing.
void failRuntimeCall(tRuntimeCall call, uint64_t nth, int32_t error);
// The nth control with the code from now on to the part with the id (any part by default)
// fails with the error.
inline constexpr uint32_t kAnyPrimitive = 0xFFFFFFFF;
void failPrimitiveControl(uint32_t code, uint64_t nth, int32_t error,
                          uint32_t primitiveID = kAnyPrimitive);
// Every control with the code answers these bytes (cut at the output's capacity); the
// control's other effects stay.
void scriptPrimitiveAnswer(uint32_t code, std::vector<uint8_t> answer);
// Every live runtime is in this state from now on (getState answers it).
void setRuntimeStates(uint32_t state);
// Parts under supervisor names that are not simulated are taken by a part that accepts every
// control and answers nothing, instead of failing with -88331.
void allowGenericSupervisors(bool on);

// Parts under this supervisor name are supervised by what the factory makes (owned by the
// runtime), before the broker's classes and the simulated parts are asked.
void overrideSupervisor(const std::string& supervisor,
                        std::function<std::unique_ptr<iPrimitiveSupervisor>()> factory);

// ---- The EEPROM primitive ("nQVELR100::tZORAEEPROMSupervisor", "...tDravikEEPROMSupervisor")

// The buffered image of the board's live EEPROM primitive; false when there is none.
bool eepromImage(const nQOBJ100::tGUID& device, nQVELRK::tEEPROMPart& image);
// Changes to an image that never reached the part: dropped by a reload at 260, or by the end
// of the primitive without 268.
struct tLostEEPROMWrite {
    nQOBJ100::tGUID device;
    bool byReload = false;  // else by the end of the primitive
};
std::vector<tLostEEPROMWrite> lostEEPROMWrites();
// What control 285 answers (0 until set).
void scriptEEPROMValue285(uint32_t value);

// ---- The calibration PWM ("nQVELR100::tCalPWMSupervisor") ---------------------------------

// The values of control 256 the board's calibration PWM parts received, in order.
std::vector<uint32_t> calPWMValues(const nQOBJ100::tGUID& device);

// ---- The reference-voltage controllers ("nQVELR100::tRefVoltageControllerSupervisor") ------

// Told apart by the primitive type name of their identifier ("AIRefVoltageController" or
// "AORefVoltageController").
enum class tRefVoltageController : uint32_t { kAI = 0, kAO = 1 };
// Controls 1, 4, 350, 352 and 354 as the board's controllers received them, in order.
struct tRefVoltageControl {
    uint64_t stamp = 0;
    tRefVoltageController controller = tRefVoltageController::kAI;
    uint32_t code = 0;
    // 354 only: its block {u32 address, u32 bank, u32 value, u32 trailing}.
    uint32_t address = 0;
    uint32_t bank = 0;
    uint32_t value = 0;
    uint32_t trailing = 0;
};
std::vector<tRefVoltageControl> refVoltageControls(const nQOBJ100::tGUID& device);
// The code last written (354) to one calibration DAC; false when none was written.
bool caldacCode(const nQOBJ100::tGUID& device, tRefVoltageController controller, uint32_t address,
                uint32_t bank, uint32_t& value);
// Loading switched off (350) and not on again (352) since.
bool caldacLoadingDisabled(const nQOBJ100::tGUID& device, tRefVoltageController controller);
// ---- The temperature-sensor primitive ("nQVELR100::tTemperatureSensorSupervisor") -------

// The reading (the second answer word of 256) of the board's part from now on; 0 until set.
void scriptTemperatureReading(const nQOBJ100::tGUID& device, uint32_t reading);

// Part of reset(): runtimes and change lists left alive are forgotten (the test that left them
// has failed), the journal, the scripts and the failures too, and what the simulated calibration
// parts received.
void resetRuntimes();

void reset();

}  // namespace nQRTL100::testing
