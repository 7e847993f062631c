/*
 * Runs one self-calibration on a simulated board and prints what it did. The run brings the board
 * up, gets a calibration manager from its driver client, opens a session, calibrates, and closes
 * the session so that the results are either stored or dropped. A copy of the EEPROM taken before
 * the session is compared with its state afterwards, and the helpers turn the differing entries
 * into text. The manager is released through the broker that gave it, while the board that owns
 * the driver client still exists.
 */
#include "hostCalibration.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <set>

#include "cfgdb/testing.h"
#include "hostBoard.h"
#include "qexp/iCalibrationManager.h"
#include "qexp/iCalibrationManagerBroker.h"
#include "qvelrk/testing.h"

namespace nQVELHOST {
namespace {

using tBytes = std::vector<uint8_t>;
using tString = nQCAL100::iCalibrationManager::tString;

using namespace nCalibration;
// Seconds from 1904-01-01 to 1970-01-01.
constexpr int64_t kSeconds1904To1970 = 2082844800;

const char* areaName(uint32_t area) {
    if (area == kSelfArea) return "self-calibration";
    if (area == kExternalArea) return "external calibration";
    return "other";
}

// Two upper-case digits a byte, without separators: the bytes 0A FF give "0AFF". Empty input gives
// "(empty)", so a printed line never ends in nothing.
std::string hex(const tBytes& bytes) {
    std::string text;
    char part[4];
    for (uint8_t byte : bytes) {
        std::snprintf(part, sizeof part, "%02X", byte);
        text += part;
    }
    return text.empty() ? "(empty)" : text;
}

// Succeeds only when the byte count is exactly the size of T; otherwise value keeps what it had
// and the caller falls back to another form. The copy avoids reading T through a pointer that may
// not be aligned for it.
template <class T>
bool read(const tBytes& bytes, T& value) {
    if (bytes.size() != sizeof(T)) return false;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return true;
}

// Nine significant digits are enough to tell any two different singles apart.
std::string number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// A range key as its two ends: mantissa (i32), exponent (i16) and unit (u16) each.
std::string rangeText(const std::array<uint8_t, 16>& key) {
    double ends[2] = {};
    for (int e = 0; e < 2; ++e) {
        int32_t mantissa = 0;
        int16_t exponent = 0;
        std::memcpy(&mantissa, &key[8 * e], 4);
        std::memcpy(&exponent, &key[8 * e + 4], 2);
        // Each end takes 8 bytes of the key, and its unit, the last two, is left out of the text.
        // Mantissa 5 with exponent -1 gives 0.5; mantissas -10 and 10 with exponent 0 give
        // "-10..10".
        ends[e] = mantissa * std::pow(10.0, exponent);
    }
    return number(ends[0]) + ".." + number(ends[1]);
}

std::string dateText(int64_t secondsSince1904) {
    // Moves the count to the 1970 epoch that gmtime_r expects: 2082931200 becomes 86400, which is
    // 1970-01-02 00:00:00 UTC. A count that cannot be converted is printed as plain seconds since
    // 1904.
    const std::time_t seconds = static_cast<std::time_t>(secondsSince1904 - kSeconds1904To1970);
    std::tm parts{};
    if (gmtime_r(&seconds, &parts) == nullptr) return std::to_string(secondsSince1904) + " s";
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

// A little-endian unsigned integer of up to 8 bytes.
bool readInteger(const tBytes& bytes, uint64_t& value) {
    if (bytes.empty() || bytes.size() > 8) return false;
    value = 0;
    // The first byte is the lowest: 34 12 gives 0x1234, or 4660. Each byte is widened before the
    // shift, because shifts of up to 56 bits would not fit an int.
    for (std::size_t i = 0; i < bytes.size(); ++i) value |= uint64_t{bytes[i]} << (8 * i);
    return true;
}

// The newer boards keep temperature and reference as singles; the older ones keep the sensor's
// reading and the reference as integers.
std::string fieldText(uint32_t id, const tBytes& bytes, bool newer) {
    // This test has to stay first: further down, a value that fits no known form is printed as
    // hex, which would reveal the password.
    if (id == kPasswordField || id == kSecondPasswordField) return "(a password: not shown)";
    uint64_t integer = 0;
    float single = 0;
    if (id == kDateField && readInteger(bytes, integer))
        return "calibration date " + dateText(static_cast<int64_t>(integer));
    if (id == kTemperatureField || id == kReferenceValueField) {
        const std::string name = id == kTemperatureField ? "temperature" : "reference";
        if (newer && read(bytes, single)) return name + " " + number(single);
        if (!newer && readInteger(bytes, integer))
            return name + " reading " + std::to_string(integer);
    }
    return hex(bytes);
}

// What a session changed in the board's EEPROM, area by area.
void printChanges(const nQVELRK::tEEPROMPart& before, const nQVELRK::tEEPROMPart& after,
                  bool newer) {
    // Counts by area, kept apart for fields, coefficients and raw bytes, since an area may show up
    // in one of them and not in the others.
    std::map<uint32_t, uint32_t> changedFields, changedElements, changedBytes;
    std::printf("coefficients written:\n");
    std::size_t coefficients = 0;
    for (const auto& [key, bytes] : after.elements) {
        const auto found = before.elements.find(key);
        // Only new or different entries are listed. A coefficient rewritten with the same bytes
        // does not count as changed, and one present only in the earlier copy is not reported.
        if (found != before.elements.end() && found->second == bytes) continue;
        const auto& [area, element, group, channel, range, index] = key;
        ++changedElements[area];
        ++coefficients;
        float value = 0;
        std::printf("  area %u element %u group %u channel %u range %s index %u = %s\n", area,
                    element, group, channel, rangeText(range).c_str(), index,
                    read(bytes, value) ? number(value).c_str() : hex(bytes).c_str());
    }
    if (coefficients == 0) std::printf("  (none)\n");
    std::printf("fields written:\n");
    std::size_t fields = 0;
    for (const auto& [key, bytes] : after.fields) {
        const auto found = before.fields.find(key);
        if (found != before.fields.end() && found->second == bytes) continue;
        ++changedFields[key.first];
        ++fields;
        std::printf("  area %u field %u: %s\n", key.first, key.second,
                    fieldText(key.second, bytes, newer).c_str());
    }
    if (fields == 0) std::printf("  (none)\n");
    // Compares the raw image over each area's extent, stopping at the end of the later image. A
    // position beyond the end of the earlier image counts as changed.
    for (const auto& [area, extent] : after.areas)
        for (uint32_t i = extent.start; i < extent.start + extent.length && i < after.bytes.size();
             ++i)
            if (i >= before.bytes.size() || before.bytes[i] != after.bytes[i]) ++changedBytes[area];
    // The union of the three maps' areas, so each area is printed once, in ascending order.
    std::set<uint32_t> areas;
    for (const auto* changes : {&changedFields, &changedElements, &changedBytes})
        for (const auto& [area, count] : *changes) areas.insert(area);
    std::printf("EEPROM areas changed:%s\n", areas.empty() ? " none" : "");
    // Indexing a map here adds a zero for an area it lacks, which is harmless because the loop
    // walks the separate set.
    for (uint32_t area : areas)
        std::printf("  area %u (%s): %u coefficients, %u fields, %u bytes\n", area,
                    areaName(area), changedElements[area], changedFields[area],
                    changedBytes[area]);
}

}  // namespace

// Returns 0 when the results were stored, kExitUsage for an unknown model or an overlong password,
// and kExitFailed for the other failures. The model pointer refers into models, so that vector
// must stay unchanged until the end.
int runSelfCalibration(const nHOST::tModule& module, const std::string& modelName) {
    const std::vector<tModelRow> models = readModelTable(module);
    const tModelRow* model = findModel(models, modelName);
    if (model == nullptr) return kExitUsage;
    // Checked before any board is made: four characters pass, five end the run as a usage error.
    if (calibrationPassword().size() > kCalibrationPasswordMaxLength) {
        usageError("the calibration password (QVELHOST_CALIBRATION_PASSWORD) is longer than the " +
                   std::to_string(kCalibrationPasswordMaxLength) + " characters a board keeps");
        return kExitUsage;
    }
    tSimulatedBoard board(*model);
    if (!board.bringUp()) return kExitFailed;

    auto* broker = nQOBJ100::checkedCast<nQCAL100::iCalibrationManagerBroker>(board.driverClient());
    if (broker == nullptr) {
        usageError("the driver client offers no calibration manager");
        return kExitFailed;
    }
    nQSTAT100::tStatus2 status;
    nQCAL100::iCalibrationManager* manager = broker->getCalibrationManager(status);
    std::printf("calibration manager: %s, %s\n",
                manager != nullptr ? classNameOf(manager).c_str() : "none",
                statusLine(status).c_str());
    // A manager that comes with a fatal status is not used either. The broker's release is called
    // on this path too.
    if (manager == nullptr || status.isFatal()) {
        printReportItems(status);
        broker->releaseCalibrationManager();
        return kExitFailed;
    }
    // A copy, not a reference, so the session cannot alter it. It is taken after bring-up, which
    // keeps the factory contents and bring-up's own writes out of the reported changes.
    const nQVELRK::tEEPROMPart before = nQVELRK::testing::board(tSimulatedBoard::guid()).eeprom;
    const std::size_t controlsBefore = nQVELRK::testing::controls().size();

    int code = 0;
    // Reads the shared status at the moment of the call, so it must run before status is passed on
    // to another step. It sets the exit code without returning, and the reports below are still
    // printed.
    const auto failed = [&](const char* step) {
        std::printf("%s failed: %s\n", step, statusLine(status).c_str());
        printReportItems(status);
        code = kExitFailed;
    };
    // Filled in when the session opens and handed back on closing, whichever way the session ends.
    uint32_t token = 0;
    std::printf("step 1: open a calibration session\n");
    manager->openSession(tString(calibrationPassword()), token, status);
    if (status.isFatal()) {
        failed("opening the session");
    } else {
        std::printf("  session open, %s\n", statusLine(status).c_str());
        // The answer is only printed; the calibration is attempted either way, and its status
        // decides the result.
        const bool supported = manager->isSelfCalibrationSupported(status);
        std::printf("step 2: self-calibrate against the simulated board (%s)\n",
                    supported ? "supported" : "not supported");
        manager->selfCalibrate(status);
        if (status.isFatal()) {
            failed("self-calibration");
            // A separate status keeps the outcome of dropping the session apart from the
            // calibration failure already reported. The first argument of closeSession is 1 here
            // to drop the results and 0 below to store them.
            nQSTAT100::tStatus2 dropping;
            manager->closeSession(1, token, dropping);
            std::printf("  session closed, results dropped: %s\n", statusLine(dropping).c_str());
        } else {
            std::printf("  done, %s\n", statusLine(status).c_str());
            std::printf("step 3: close the session, storing the results\n");
            manager->closeSession(0, token, status);
            if (status.isFatal())
                failed("storing the results");
            else
                std::printf("  stored, %s\n", statusLine(status).c_str());
        }
    }
    // Asked only once the results are stored. Both queries share one status, so date and
    // temperature are printed together or not at all, and a failure here leaves the exit code at
    // 0.
    if (code == 0) {
        nQSTAT100::tStatus2 asked;
        const nQCAL100::tCalibrationDate date =
            manager->getCalibrationDate(nQCAL100::iCalibrationManager::kSelfCalibration, asked);
        const double celsius = manager->getCalibrationTemperature(
            nQCAL100::iCalibrationManager::kSelfCalibration, asked);
        if (asked.isNotFatal())
            std::printf("self-calibration: %s at %s degrees Celsius\n",
                        dateText(date.secondsSince1904).c_str(), number(celsius).c_str());
        else
            std::printf("self-calibration date and temperature: %s\n", statusLine(asked).c_str());
    }
    // The difference leaves out controls sent during bring-up, but includes those of the date and
    // temperature queries.
    std::printf("driver controls sent: %zu\n", nQVELRK::testing::controls().size() - controlsBefore);
    // Printed after a failed session as well, which shows whether it left anything behind in the
    // EEPROM.
    printChanges(before, nQVELRK::testing::board(tSimulatedBoard::guid()).eeprom, model->isNewer());
    const tBytes stored =
        nCFGDB::testing::committedBlobBytes(board.calibrationCapability(), kImageKey);
    if (!stored.empty())
        std::printf("store: calibration data of Dev1 committed, %zu bytes\n", stored.size());
    // Comes after the last use of manager and before board is destroyed on return.
    broker->releaseCalibrationManager();
    return code;
}

}  // namespace nQVELHOST
