/*
 * Simulates the boards' driver in memory, keyed by the 16 GUID bytes. A control is journaled,
 * checked against an armed failure, run on a copy of the board's state, and given a scripted
 * answer if there is one. Only when the answer fits the caller's output does the copy replace the
 * real state, so a refused control leaves the board as it was. The testing functions add boards,
 * arm failures, script answers and inspect the result. All of them share one driver object, which
 * reset empties.
 */
#include <algorithm>
#include <array>
#include <map>
#include <new>
#include <utility>

#include "qhost/sequence.h"
#include "qobj/tRecordingObjectWriter.h"
#include "qvelrk/driverControl.h"
#include "qvelrk/testing.h"

namespace nQVELRK {

namespace {

using testing::kBadDriverControl;
using testing::tBoard;
using testing::tBoardState;

// Control codes as the plug-in sends them.
enum : uint32_t {
    kReset = 1,
    kDisable = 2,
    kEnable = 3,
    kBeginCalibration = 5,
    kEndCalibration = 6,
    kInitializationDone = 8,
    kDownloadImage = 10,
    kGetProductID = 11,
    kBeginEEPROMAccess = 12,
    kEndEEPROMAccess = 13,
    kInitializationFailed = 18,
    kGetSimulated = 19,
    kGetChildCount = 35,
    kGetChildGUIDs = 36,
};

// The board is what the test configures; the state is what controls have done to it since it was
// added.
struct tEntry {
    tBoard board;
    tBoardState state;
};

// Counts down by one for each control with its key and fires when it reaches 0. With countdown 3
// two calls pass, the third fails, and the entry then rests at 0, which means not armed.
struct tFailure {
    uint64_t countdown = 0;
    int32_t error = 0;
};

using tKey = std::pair<std::array<uint8_t, 16>, uint32_t>;

struct tDriver {
    std::map<std::array<uint8_t, 16>, tEntry> boards;
    std::vector<testing::tControlRecord> journal;
    std::map<tKey, tFailure> failures;
    std::map<tKey, std::vector<uint8_t>> answers;
};

tDriver& driver() {
    static tDriver instance;
    return instance;
}

void putU32(std::vector<uint8_t>& bytes, uint32_t value) {
    // Lowest byte first: 1000, which is 0x3E8, becomes E8 03 00 00.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t getU32(const uint8_t* bytes) {
    // The top byte is cast before shifting, as a value of 0x80 or more would otherwise be shifted
    // into the sign bit of an int.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool isLocalName(const std::string& machine) {
    return machine.empty() || machine == "localhost" || machine == "127.0.0.1";
}

// Works out the answer and the state after the control; false when the driver refuses it.
// `outCapacity` is the room the caller gave for the answer.
bool run(const tBoard& board, tBoardState& state, uint32_t code, const uint8_t* in, uint32_t inSize,
         uint32_t outCapacity, std::vector<uint8_t>& answer) {
    const auto noInput = [&] { return inSize == 0; };
    switch (code) {
        case kReset:
            if (!noInput()) return false;
            ++state.resets;
            return true;
        case kDisable:
        case kEnable:
            if (!noInput()) return false;
            // Both controls share this code, and repeating either one is accepted.
            state.enabled = code == kEnable;
            return true;
        case kBeginCalibration:
            // Calibration does not nest: a second begin is refused until the end control has
            // closed the first.
            if (!noInput() || state.calibrationOpen) return false;
            state.calibrationOpen = true;
            // The token is saved in the state, since the end control compares with this saved
            // value. Only a board that has a token answers one; otherwise the answer is empty.
            state.calibrationToken = board.calibrationToken.value_or(0);
            if (board.calibrationToken)
                putU32(answer, static_cast<uint32_t>(*board.calibrationToken));
            return true;
        case kEndCalibration:
            if (!state.calibrationOpen) return false;
            // A board with a token wants it back as exactly four bytes: if begin answered 07 00 00
            // 00, end must send the same. A board without one accepts only an empty input.
            if (board.calibrationToken) {
                if (inSize != 4 || static_cast<int32_t>(getU32(in)) != state.calibrationToken)
                    return false;
            } else if (!noInput()) {
                return false;
            }
            state.calibrationOpen = false;
            return true;
        case kInitializationDone:
            if (!noInput()) return false;
            state.bringUp = testing::tBringUp::kDone;
            return true;
        case kDownloadImage: {
            // The input is a kind word, a length word and then the image, so 100 image bytes make
            // an input of 108 with length 100. The size test comes first because it guards both
            // the read at offset 4 and the subtraction, which would wrap below 8.
            if (inSize < 8 || getU32(in + 4) != inSize - 8) return false;
            const auto kind = static_cast<int32_t>(getU32(in));
            if (kind < 1 || kind > 5) return false;
            // Only the image itself is kept, without its two leading words, and repeated downloads
            // add up in order.
            state.images.push_back({kind, std::vector<uint8_t>(in + 8, in + inSize)});
            // The memory size goes only into an output the caller gave: a download without
            // one (the re-download at enable) answers nothing.
            if (outCapacity == 0) return true;
            // Kinds other than 2 and 5 answer nothing, even when the caller gave an output.
            if (kind == 2) putU32(answer, board.aiMemorySize);
            if (kind == 5) putU32(answer, board.aoMemorySize);
            return true;
        }
        case kGetProductID:
            if (!noInput()) return false;
            putU32(answer, board.productID);
            return true;
        case kBeginEEPROMAccess:
            if (!noInput() || state.eepromAccessOpen) return false;
            state.eepromAccessOpen = true;
            return true;
        case kEndEEPROMAccess:
            // An end without a matching begin is refused, so accepted begins and ends strictly
            // alternate.
            if (!noInput() || !state.eepromAccessOpen) return false;
            state.eepromAccessOpen = false;
            return true;
        case kInitializationFailed:
            if (inSize != 4) return false;
            state.bringUp = testing::tBringUp::kFailed;
            // The input is the initialization error, kept as a signed number so that negative
            // codes survive.
            state.failureCode = static_cast<int32_t>(getU32(in));
            return true;
        case kGetSimulated:
            if (!noInput()) return false;
            putU32(answer, static_cast<uint32_t>(board.simulated));
            return true;
        case kGetChildCount:
            if (!noInput()) return false;
            putU32(answer, static_cast<uint32_t>(board.children.size()));
            return true;
        case kGetChildGUIDs: {
            if (!noInput()) return false;
            // Back to back in the external form that tGUID::readExternal reads.
            nQOBJ100::tRecordingObjectWriter writer;
            // This is a status and not a byte count; a negative value after the writes makes the
            // control fail.
            int32_t written = 0;
            for (const auto& child : board.children) child.writeExternal(writer, written);
            answer = writer.bytes();
            return written >= 0;
        }
        default:
            return false;
    }
}

}  // namespace

uint32_t driverControl(const nQOBJ100::tGUID& device, uint32_t code, const uint8_t* in,
                       uint32_t inSize, uint8_t* out, uint32_t outCapacity, int32_t& status) {
    tDriver& d = driver();
    try {
        // The record is made before any check, so the journal also shows refused controls and
        // calls that came in with an error. The reference stays good because nothing else is added
        // to the journal during the call.
        d.journal.emplace_back();
        testing::tControlRecord& record = d.journal.back();
        record.stamp = nQHOST::nextSequenceStamp();
        record.device = device;
        record.code = code;
        if (in != nullptr) record.input.assign(in, in + inSize);
        record.outputCapacity = out != nullptr ? outCapacity : 0;
        record.statusOnEntry = status;
        record.statusOnExit = status;
        // The incoming error is left in status for the caller; the record already shows it on
        // entry and exit.
        if (status < 0) return 0;
        // A null pointer counts as no bytes whatever size came with it, so run neither reads
        // through a null input nor sees room in a missing output.
        if (in == nullptr) inSize = 0;
        if (out == nullptr) outCapacity = 0;

        // Puts the error in both the caller's status and the journal record. It answers 0u so that
        // its result has the function's unsigned type.
        const auto fail = [&](int32_t error) {
            status = error;
            record.statusOnExit = error;
            return 0u;
        };
        auto found = d.boards.find(device.bytes());
        if (found == d.boards.end()) return fail(kBadDriverControl);
        const tKey key{device.bytes(), code};
        auto failure = d.failures.find(key);
        // The test for 0 must come before the decrement, or an entry that is used up would wrap
        // round and start counting again. Calls that run would refuse count too, but calls for an
        // unknown board do not get this far.
        if (failure != d.failures.end() && failure->second.countdown != 0 &&
            --failure->second.countdown == 0)
            return fail(failure->second.error);

        // run changes this copy as it goes, so any return before the final move discards its
        // changes.
        tBoardState next = found->second.state;
        std::vector<uint8_t> answer;
        if (!run(found->second.board, next, code, in, inSize, outCapacity, answer))
            return fail(kBadDriverControl);
        auto scripted = d.answers.find(key);
        // A script replaces only the bytes: the control must still be accepted by run, and its
        // effect on the state still applies. A scripted answer may be empty.
        if (scripted != d.answers.end()) answer = scripted->second;
        // Checked before anything is written, so an answer that is too long is refused as a whole
        // and never cut.
        if (answer.size() > outCapacity) return fail(kBadDriverControl);

        for (size_t i = 0; i < answer.size(); ++i) out[i] = answer[i];
        record.answer = answer;
        // Comes after the answer is copied to the journal, which may throw, so a storage failure
        // there leaves the board's state unchanged.
        found->second.state = std::move(next);
        return static_cast<uint32_t>(answer.size());
    } catch (const std::bad_alloc&) {
        status = -50352;
        return 0;
    }
}

bool findBoardMachine(const nQOBJ100::tGUID& device, std::string& machine) {
    auto found = driver().boards.find(device.bytes());
    if (found == driver().boards.end()) return false;
    try {
        // The local names all become "", so callers have a single spelling for the local machine
        // to test for.
        machine = isLocalName(found->second.board.machine) ? "" : found->second.board.machine;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool findDriverClientClassName(const nQOBJ100::tGUID& device, std::string& className) {
    auto found = driver().boards.find(device.bytes());
    if (found == driver().boards.end()) return false;
    try {
        className = found->second.board.driverClientClassName;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

tEEPROMPart* findEEPROMPart(const nQOBJ100::tGUID& device) {
    auto found = driver().boards.find(device.bytes());
    // Points into the map entry itself, so writes through it change the board. Adding other boards
    // does not move it, but reset makes it invalid.
    return found == driver().boards.end() ? nullptr : &found->second.board.eeprom;
}

namespace testing {

void addBoard(const nQOBJ100::tGUID& device, tBoard board) {
    // Adding a GUID that is already there replaces its board and starts its state afresh; failures
    // and answers set for that GUID stay.
    driver().boards[device.bytes()] = tEntry{std::move(board), tBoardState{}};
}

// Gives the live board for a test to change between controls. An unknown GUID throws
// std::out_of_range, here and in state().
tBoard& board(const nQOBJ100::tGUID& device) { return driver().boards.at(device.bytes()).board; }

const tBoardState& state(const nQOBJ100::tGUID& device) {
    return driver().boards.at(device.bytes()).state;
}

const std::vector<tControlRecord>& controls() { return driver().journal; }

std::vector<uint32_t> controlCodes() {
    std::vector<uint32_t> codes;
    for (const auto& record : driver().journal) codes.push_back(record.code);
    return codes;
}

// Empties the journal alone; board states, armed failures and scripted answers carry on.
void clearControls() { driver().journal.clear(); }

void failControl(const nQOBJ100::tGUID& device, uint32_t code, uint64_t nth, int32_t error) {
    // An nth of 1 fails the next such control and 0 disarms it. Arming again replaces the earlier
    // entry and restarts its count.
    driver().failures[{device.bytes(), code}] = tFailure{nth, error};
}

void scriptAnswer(const nQOBJ100::tGUID& device, uint32_t code, std::vector<uint8_t> answer) {
    // The answer is not used up: it serves every later control with this code on this board until
    // it is replaced or reset.
    driver().answers[{device.bytes(), code}] = std::move(answer);
}

std::vector<std::string> openBrackets() {
    std::vector<std::string> open;
    // Lists what was begun and not ended, in the order of the GUID bytes. The suffix names the
    // begin and end codes, so a board left in calibration shows as its GUID followed by " 5/6";
    // one with both open appears twice.
    for (const auto& [bytes, entry] : driver().boards) {
        uint8_t raw[16];
        std::copy(bytes.begin(), bytes.end(), raw);
        std::string name;
        nQOBJ100::tGUID(raw).toString(name);
        if (entry.state.calibrationOpen) open.push_back(name + " 5/6");
        if (entry.state.eepromAccessOpen) open.push_back(name + " 12/13");
    }
    return open;
}

void reset() {
    tDriver& d = driver();
    d.boards.clear();
    d.journal.clear();
    d.failures.clear();
    d.answers.clear();
}

}  // namespace testing

}  // namespace nQVELRK
