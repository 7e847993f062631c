// The simulated parts of the on-board calibration hardware: the calibration PWM and the two
// reference-voltage (calibration DAC) controllers. Each finds its board through the GUID that
// opens its settings stream; what they receive is kept per board and outlives the runtimes.
#include <algorithm>
#include <array>
#include <map>
#include <new>
#include <tuple>

#include "qhost/sequence.h"
#include "qrtl/hostedPart.h"
#include "qvelrk/driverControl.h"

namespace nQRTL100::detail {

namespace {

using nQSTAT100::tStatus2;
using testing::tRefVoltageController;

constexpr const char* kCalPWMSupervisor = "nQVELR100::tCalPWMSupervisor";
constexpr const char* kRefVoltageSupervisor = "nQVELR100::tRefVoltageControllerSupervisor";

// What the parts of one board have received. The two journals keep each accepted control in order
// of arrival, while caldacCodes and loadingDisabled keep only the latest state.
struct tBoardRecord {
    std::vector<uint32_t> pwmValues;
    std::vector<testing::tRefVoltageControl> refVoltageControls;
    std::map<std::tuple<tRefVoltageController, uint32_t, uint32_t>, uint32_t> caldacCodes;
    // Indexed by the controller's enumerator value, which must therefore be 0 or 1.
    bool loadingDisabled[2] = {false, false};
};

using tBoardKey = std::array<uint8_t, 16>;

// Shared by the parts, which write, and the test queries, which read. Created on first use, so it
// does not depend on the order in which files are initialized.
std::map<tBoardKey, tBoardRecord>& boardRecords() {
    static std::map<tBoardKey, tBoardRecord> instance;
    return instance;
}

// Reads a little-endian word: bytes 4, 1, 0, 0 give 4 + 256 = 260. The caller must have checked
// that four bytes exist from the offset. The top byte is widened to unsigned before the shift, as
// a value of 128 or more would otherwise reach the sign bit of an int.
uint32_t wordAt(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// The board named by the identifier that opens the settings stream; false for none.
bool boardOf(const tSettingsSnapshot& settings, nQOBJ100::tGUID& device) {
    if (settings.bytes.size() < 16) return false;
    uint8_t raw[16];
    std::copy_n(settings.bytes.begin(), 16, raw);
    device = nQOBJ100::tGUID(raw);
    std::string machine;
    // The machine's name is not used; the lookup serves only to tell whether the board exists. The
    // device is already set even when the answer is false.
    return nQVELRK::findBoardMachine(device, machine);
}

// The identifier's primitive type name, after its GUID.
bool typeNameOf(const tSettingsSnapshot& settings, std::string& name) {
    const auto& bytes = settings.bytes;
    // 16 bytes of GUID and 4 of length come before the first character.
    if (bytes.size() < 20) return false;
    const uint32_t length = wordAt(bytes, 16);
    // Subtracts instead of adding 20 to the length, so a huge length cannot wrap round. With 24
    // bytes in all, a length of 4 passes and 5 is refused.
    if (bytes.size() - 20 < length) return false;
    name.assign(bytes.begin() + 20, bytes.begin() + 20 + length);
    return true;
}

// A record that cannot be kept is dropped: the journal of the runtime still has the control.
template <class tChange>
void record(const nQOBJ100::tGUID& device, tChange change) {
    try {
        // The first control for a board creates its record.
        change(boardRecords()[device.bytes()]);
    } catch (const std::bad_alloc&) {
    }
}

// Keeps the values sent to the calibration PWM of one board, found at initialize and used as the
// key of each later record.
class tCalPWMPart final : public tHostedPart {
  public:
    void initialize(const tSettingsSnapshot& settings, tStatus2& status) override {
        if (!boardOf(settings, mDevice)) fail(status, kBadPrimitiveControl);
    }
    // 256 {u32 value}, no answer.
    void control(uint32_t code, const std::vector<uint8_t>& input, uint32_t, std::vector<uint8_t>&,
                 tStatus2& status) override {
        // Refused controls leave no trace in the board's record.
        if (code != 256 || input.size() != 4) return fail(status, kBadPrimitiveControl);
        const uint32_t value = wordAt(input, 0);
        record(mDevice, [&](tBoardRecord& r) { r.pwmValues.push_back(value); });
    }

  private:
    nQOBJ100::tGUID mDevice;
};

// Serves both reference-voltage controllers. The type name in the settings decides at initialize
// which one this part is, and the choice goes with each control it records.
class tRefVoltagePart final : public tHostedPart {
  public:
    void initialize(const tSettingsSnapshot& settings, tStatus2& status) override {
        std::string type;
        if (!boardOf(settings, mDevice) || !typeNameOf(settings, type))
            return fail(status, kBadPrimitiveControl);
        // The name must match exactly, including case; any other name fails the initialize.
        if (type == "AIRefVoltageController")
            mController = tRefVoltageController::kAI;
        else if (type == "AORefVoltageController")
            mController = tRefVoltageController::kAO;
        else
            fail(status, kBadPrimitiveControl);
    }
    // 1, 4, 350 and 352 without blocks; 354 {u32 address, u32 bank, u32 value, 4 bytes}.
    void control(uint32_t code, const std::vector<uint8_t>& input, uint32_t, std::vector<uint8_t>&,
                 tStatus2& status) override {
        testing::tRefVoltageControl control;
        // Stamped on arrival, before the checks, so a refused control uses up a stamp as well.
        control.stamp = nQHOST::nextSequenceStamp();
        control.controller = mController;
        control.code = code;
        switch (code) {
            case 1:
            case 4:
            case 350:
            case 352:
                // These codes carry no data, so an input with even one byte is refused.
                if (!input.empty()) return fail(status, kBadPrimitiveControl);
                break;
            case 354:
                // Four words of 4 bytes, at offsets 0, 4, 8 and 12; the exact size is what allows
                // the reads below without further checks.
                if (input.size() != 16) return fail(status, kBadPrimitiveControl);
                control.address = wordAt(input, 0);
                control.bank = wordAt(input, 4);
                control.value = wordAt(input, 8);
                control.trailing = wordAt(input, 12);
                break;
            default:
                return fail(status, kBadPrimitiveControl);
        }
        // Reached only by accepted controls. The journal gets each of them, and then the state
        // that the code changes is updated.
        record(mDevice, [&](tBoardRecord& r) {
            r.refVoltageControls.push_back(control);
            const auto side = static_cast<size_t>(mController);
            // 350 and 352 switch the flag of this part's own controller only; the other controller
            // on the same board keeps its own.
            if (code == 350) r.loadingDisabled[side] = true;
            if (code == 352) r.loadingDisabled[side] = false;
            // Stored whatever the loading flag says. Writing 10 and then 20 to the same address
            // and bank leaves 20 here, while the journal holds both.
            if (code == 354)
                r.caldacCodes[{mController, control.address, control.bank}] = control.value;
        });
    }

  private:
    nQOBJ100::tGUID mDevice;
    tRefVoltageController mController = tRefVoltageController::kAI;
};

}  // namespace

// Answers null for a supervisor that is not one of these two; names are compared exactly.
std::unique_ptr<tHostedPart> makeCalibrationPart(const std::string& supervisor) {
    if (supervisor == kCalPWMSupervisor) return std::make_unique<tCalPWMPart>();
    if (supervisor == kRefVoltageSupervisor) return std::make_unique<tRefVoltagePart>();
    return nullptr;
}

// Parts that are still alive keep their device, so their next control starts a fresh record.
void resetCalibrationParts() { boardRecords().clear(); }

}  // namespace nQRTL100::detail

namespace nQRTL100::testing {

namespace {
// Looks up with find, not with the index operator, so that asking about a board does not create a
// record for it. The pointer holds until the records are reset.
const detail::tBoardRecord* findRecord(const nQOBJ100::tGUID& device) {
    auto found = detail::boardRecords().find(device.bytes());
    return found == detail::boardRecords().end() ? nullptr : &found->second;
}
}  // namespace

// A copy, oldest value first; empty for a board that has received nothing.
std::vector<uint32_t> calPWMValues(const nQOBJ100::tGUID& device) {
    const auto* r = findRecord(device);
    return r == nullptr ? std::vector<uint32_t>{} : r->pwmValues;
}

std::vector<tRefVoltageControl> refVoltageControls(const nQOBJ100::tGUID& device) {
    const auto* r = findRecord(device);
    return r == nullptr ? std::vector<tRefVoltageControl>{} : r->refVoltageControls;
}

// Answers the last value written to that address and bank by that controller. On false the
// caller's value is left untouched, so 0 as a written value can be told from nothing written.
bool caldacCode(const nQOBJ100::tGUID& device, tRefVoltageController controller, uint32_t address,
                uint32_t bank, uint32_t& value) {
    const auto* r = findRecord(device);
    if (r == nullptr) return false;
    auto found = r->caldacCodes.find({controller, address, bank});
    if (found == r->caldacCodes.end()) return false;
    value = found->second;
    return true;
}

// False also for a board without a record, as loading counts as enabled until a 350 arrives.
bool caldacLoadingDisabled(const nQOBJ100::tGUID& device, tRefVoltageController controller) {
    const auto* r = findRecord(device);
    return r != nullptr && r->loadingDisabled[static_cast<size_t>(controller)];
}

}  // namespace nQRTL100::testing
