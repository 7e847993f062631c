// Test controls of the kernel-side driver stand-in. Never included by the plug-in.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qobj/tGUID.h"
#include "qvelrk/eepromPart.h"

namespace nQVELRK::testing {

// Every refusal of the driver: an unknown GUID or code, a wrong input size, an output too
// short for the answer, an unknown image kind, a bracket closed that is not open or opened
// twice, a closing token that is not the one handed out.
constexpr int32_t kBadDriverControl = -88340;

struct tBoard {
    uint32_t productID = 0;                   // control 11
    int32_t simulated = 0;                    // control 19
    std::string machine;                      // "", "localhost" or "127.0.0.1": the test's machine
    std::optional<int32_t> calibrationToken;  // older boards: control 5 answers it, 6 wants it
    uint32_t aiMemorySize = 0;                // control 10, kind 2, when given an output
    uint32_t aoMemorySize = 0;                // control 10, kind 5, when given an output
    std::vector<nQOBJ100::tGUID> children;    // controls 35 and 36, in this order
    std::string driverClientClassName;
    tEEPROMPart eeprom;  // for the EEPROM primitive
};

struct tImage {
    int32_t kind = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const tImage&) const = default;
};

enum class tBringUp { kPending, kDone, kFailed };

struct tBoardState {
    bool enabled = true;
    bool calibrationOpen = false;   // between 5 and 6
    int32_t calibrationToken = 0;   // the token 5 handed out
    bool eepromAccessOpen = false;  // between 12 and 13
    std::vector<tImage> images;     // downloaded, in order
    tBringUp bringUp = tBringUp::kPending;
    int32_t failureCode = 0;  // what control 18 reported
    uint32_t resets = 0;
};

// Adds or replaces a board; its state starts afresh.
void addBoard(const nQOBJ100::tGUID& device, tBoard board);
tBoard& board(const nQOBJ100::tGUID& device);             // must exist
const tBoardState& state(const nQOBJ100::tGUID& device);  // must exist

// One control as it reached the driver.
struct tControlRecord {
    uint64_t stamp = 0;
    nQOBJ100::tGUID device;
    uint32_t code = 0;
    std::vector<uint8_t> input;
    uint32_t outputCapacity = 0;
    std::vector<uint8_t> answer;  // the bytes written to the output
    int32_t statusOnEntry = 0;
    int32_t statusOnExit = 0;
};
const std::vector<tControlRecord>& controls();
std::vector<uint32_t> controlCodes();
void clearControls();

// The nth control `code` to `device` from now on (1 = the next) fails with `error`.
void failControl(const nQOBJ100::tGUID& device, uint32_t code, uint64_t nth, int32_t error);
// The answer of every control `code` to `device` becomes these bytes (shorter or longer than
// the usual answer); the control's other effects stay.
void scriptAnswer(const nQOBJ100::tGUID& device, uint32_t code, std::vector<uint8_t> answer);

// "<guid> 5/6" or "<guid> 12/13" for every bracket still open.
std::vector<std::string> openBrackets();

// Forgets boards, journal and scripts.
void reset();

}  // namespace nQVELRK::testing
