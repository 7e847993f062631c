// The expert layer's vocabulary of terminal names, and the operations that interpret a
// terminal or channel name a user gives (Dev1/ai0, PFI0, /Dev1/PFI0).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "qexp/tCaseInsensitiveBasicString.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tValueWithTolerance.h"
#include "qobj/tGUID.h"
#include "qrtx2/iTerminalUtilities.h"
#include "qstat/tStatus2.h"

namespace nQVELX100 {

using tCIString = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

// Entries of kTerminalNames, in table order.
enum tTerminalName : uint32_t {
    kTerminal100kHzTimebase,
    kTerminal20MHzTimebase,
    kTerminal80MHzTimebase,
    kTerminalDash,
    kTerminalEmpty,  // the name that means no terminal
    kTerminalHigh,
    kTerminalLow,
    kTerminalMasterTimebase,
    kTerminalMasterTimebaseDiv200,
    kTerminalSoftware,
    kTerminal10MHzRefClock,
    kTerminalNone,
    kTerminalPXI_Clk10,
    kTerminalRefClock,
    kTerminalRefClockRate,
    kTerminal20MHzRefClock,
    kTerminalFrequencyOutput,
    kTerminalAIHoldComplete,
    kTerminalAIConvertClock,
    kTerminalAIConvertClockTimebase,
    kTerminalAIReadClock,
    kTerminalAIReadClockTimebase,
    kTerminalAIHoldCompleteEvent,
    kTerminalAIPauseTrigger,
    kTerminalAIReferenceTrigger,
    kTerminalAISafeStartTrigger,
    kTerminalAISampleClock,
    kTerminalAISampleClockTimebase,
    kTerminalAISampleEnd,
    kTerminalAISampleStop,
    kTerminalAISampleStart,
    kTerminalAISamplePulse,
    kTerminalAIScanInProgress,
    kTerminalSharedSampleClockTimebase,
    kTerminalAIStartTrigger,
    kTerminalSyncPulse,
    kTerminalDelayedSyncPulse,
    kTerminalExternalChannel,
    kTerminalCJTemp,
    kTerminalAIGndVsAIGnd,
    kTerminalKondPxiTrig0,
    kTerminalKondPxiTrig1,
    kTerminalPFI7,
    kTerminalAOPauseTrigger,
    kTerminalAOSampleClock,
    kTerminalAOSampleClockTimebase,
    kTerminalAOStartTrigger,
    kTerminalDISampleClock,
    kTerminalChangeDetectionEvent,
    kTerminalDOSampleClock,
    kTerminalAnalogComparisonEvent,
    kTerminalPFI0,
    kTerminalPFI0InputLockOut,
    kTerminalPFI0OutputLockOut,
    kTerminalAPFI0,
    kTerminalAPFI1,
};

inline constexpr std::size_t kTerminalNameCount = 56;
using tTerminalNameTable = tCIString* [kTerminalNameCount];

// The texts of the vocabulary, in table order.
extern const char16_t* const kTerminalNameTexts[kTerminalNameCount];

// Built when the library loads, freed when it unloads; read-only in between. An entry whose
// string could not be allocated is null.
extern tTerminalNameTable kTerminalNames;

// Allocates the strings in table order; an entry that cannot be allocated stays null.
void createTerminalNames(tTerminalNameTable& names);
// Frees them in reverse order and nulls the entries.
void destroyTerminalNames(tTerminalNameTable& names);

// The entry of the vocabulary; the empty name for an entry that could not be built, so that a
// caller never reads through a null entry.
const tCIString& terminalName(tTerminalName which);

// A name split at its first "/".
struct tTerminalNameParts {
    tCIString terminal;               // after the first "/", or the whole name
    std::optional<tCIString> device;  // before the first "/"; absent without one
};

// Null with an error in the status, or with -50352 when the pair cannot be allocated; a part
// whose copy failed carries its allocation-failed flag.
std::unique_ptr<tTerminalNameParts> splitTerminalName(tCIString name, nQSTAT100::tStatus2& status);

// Whether the terminal part names one of the model's physical channels; the device part is not
// looked at.
bool isDeviceChannelName(const tTerminalNameParts& parts,
                         const nQVELRLP100::tDeviceModelRecord& model, nQSTAT100::tStatus2& status);

// Whether a name qualified with a device lies on `device`; true for a name without a device.
bool isTerminalOnDevice(const tTerminalNameParts& parts, nQOBJ100::tGUID device,
                        nQRTX220::iTerminalUtilities& utilities, nQSTAT100::tStatus2& status);

// The terminal part qualified with `device`, without the leading "/" (Dev1/PFI0); empty with an
// error in the status.
tCIString getQualifiedTerminalName(const tTerminalNameParts& parts, nQOBJ100::tGUID device,
                                   nQRTX220::iTerminalUtilities& utilities,
                                   nQSTAT100::tStatus2& status);

// True when x differs from the reference by at least the tolerance; a NaN x is beyond any
// reference.
bool isBeyondTolerance(double x, const tValueWithTolerance& reference);

}  // namespace nQVELX100

namespace nQVELR100 {
class tStaticObjectList;
}
