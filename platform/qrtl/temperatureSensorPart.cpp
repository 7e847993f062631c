// The simulated temperature-sensor part: control 256 {u32 1} answers {0, the reading the test
// scripted for the part's board}.
#include <algorithm>
#include <utility>

#include "qrtl/hostedPart.h"

namespace nQRTL100::detail {

namespace {

constexpr uint32_t kReadControl = 256;
constexpr uint32_t kReadRequest = 1;

using tReadings = std::vector<std::pair<nQOBJ100::tGUID, uint32_t>>;

// Built at the first call, so the list is usable even from another file's static initialisation.
// All sensor parts share it.
tReadings& readings() {
    static tReadings instance;
    return instance;
}

// Linear search by GUID; end() means that no reading was scripted for the board.
tReadings::iterator findReading(const nQOBJ100::tGUID& device) {
    return std::find_if(readings().begin(), readings().end(),
                        [&](const auto& entry) { return entry.first == device; });
}

void putU32(std::vector<uint8_t>& out, uint32_t value) {
    // Lowest byte first: 0x01020304 is appended as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

class tTemperatureSensorPart final : public tHostedPart {
  public:
    void initialize(const tSettingsSnapshot& settings, nQSTAT100::tStatus2& status) override {
        // The settings stream opens with the identifier, whose GUID names the board.
        if (settings.bytes.size() < 16) return fail(status, kBadPrimitiveControl);
        // Exactly the first 16 bytes are taken; whatever follows in the settings is ignored.
        uint8_t raw[16];
        std::copy(settings.bytes.begin(), settings.bytes.begin() + 16, raw);
        mDevice = nQOBJ100::tGUID(raw);
    }

    void control(uint32_t code, const std::vector<uint8_t>& input, uint32_t /*outputCapacity*/,
                 std::vector<uint8_t>& answer, nQSTAT100::tStatus2& status) override {
        const std::vector<uint8_t> request = {kReadRequest, 0, 0, 0};
        // The whole block is compared, so a request of the right value but with a fifth byte is
        // refused, and the answer is left untouched.
        if (code != kReadControl || input != request) return fail(status, kBadPrimitiveControl);
        // Looked up at each control, not at initialize, so a reading scripted later still reaches
        // an existing part.
        const auto found = findReading(mDevice);
        answer.clear();
        putU32(answer, 0);
        // A scripted reading of 25 gives the eight bytes 0 0 0 0 25 0 0 0; an unscripted board
        // reads 0.
        putU32(answer, found == readings().end() ? 0 : found->second);
    }

  private:
    nQOBJ100::tGUID mDevice;
};

}  // namespace

namespace {

std::unique_ptr<tHostedPart> makeTemperatureSensorPart(const std::string& supervisor) {
    if (supervisor != "nQVELR100::tTemperatureSensorSupervisor") return nullptr;
    return std::make_unique<tTemperatureSensorPart>();
}

// The comma expression runs the registration during static initialisation; the variable exists
// only to hold its result.
const bool gAdded = (addSimulatedPartMaker(&makeTemperatureSensorPart), true);

}  // namespace

void resetTemperatureSensorParts() { readings().clear(); }

}  // namespace nQRTL100::detail

namespace nQRTL100::testing {

// Replaces an existing entry, which keeps one reading per board.
void scriptTemperatureReading(const nQOBJ100::tGUID& device, uint32_t reading) {
    const auto found = detail::findReading(device);
    if (found != detail::readings().end())
        found->second = reading;
    else
        detail::readings().emplace_back(device, reading);
}

}  // namespace nQRTL100::testing
