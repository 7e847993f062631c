/*
 * Merges the records of several test doubles into one ordered list of short text lines. Each add
 * function turns the events of one source into lines paired with the event's stamp;
 * calibrationTimeline then sorts all of them by stamp and drops the stamps. Stamps from different
 * sources are compared directly, so they have to come from one common count. The first word of a
 * line doubles as the key by which linesOf filters, so changing it affects the tests that select
 * by it.
 */
#include "support/calibrationTimeline.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "qhost/testing.h"
#include "qrtl/testing.h"

namespace nQVELRU_TEST {

namespace {

namespace R = nQRTL100::testing;
using tStamped = std::pair<uint64_t, std::string>;

// Reads four bytes in the host's byte order, at any alignment. If fewer than four are left the
// answer is 0, so a short input shows up as a zero in the line and is not read past its end.
uint32_t word(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Takes 16 bytes: the minimum, then the maximum, each as a 4-byte mantissa, a 2-byte exponent and
// a 2-byte unit. Copying field by field keeps this independent of any padding in the structure.
nQVELR100::tScaledRange rangeAt(const std::vector<uint8_t>& bytes, size_t at) {
    nQVELR100::tScaledRange range{};
    if (at + 16 <= bytes.size()) {
        std::memcpy(&range.minimum.mantissa, bytes.data() + at, 4);
        std::memcpy(&range.minimum.exponent, bytes.data() + at + 4, 2);
        std::memcpy(&range.minimum.unit, bytes.data() + at + 6, 2);
        std::memcpy(&range.maximum.mantissa, bytes.data() + at + 8, 4);
        std::memcpy(&range.maximum.exponent, bytes.data() + at + 12, 2);
        std::memcpy(&range.maximum.unit, bytes.data() + at + 14, 2);
    }
    return range;
}

// Only the reference voltage controls are selected by device; the runtime's control calls are
// taken for whatever device they were made.
void addRuntimeLines(const nQOBJ100::tGUID& device, std::vector<tStamped>& lines) {
    for (const auto& control : R::runtimeCalls(R::tRuntimeCall::kControl)) {
        // Code 273 has words at 0, 4 and 8, a range at 12 to 27 and its code byte at 36, hence the
        // minimum of 37 bytes. Code 277 has a signed value at 8 and 9, low byte first: 0x19 0x04
        // reads as 1049, and 0xFF 0xFF as -1.
        const auto& in = control.input;
        std::string line;
        // 256 with a value is the calibration PWM's; the EEPROM's 256 has no input.
        if (control.code == 256 && in.size() == 4)
            line = "pwm " + std::to_string(word(in, 0));
        else if (control.code == 255)
            line = "area " + std::to_string(word(in, 0));
        else if (control.code == 273 && in.size() >= 37)
            line = "coef " + std::to_string(word(in, 0)) + " " + std::to_string(word(in, 4)) + " " +
                   std::to_string(word(in, 8)) + " " + rangeText(rangeAt(in, 12)) + " " +
                   std::to_string(in[36]);
        else if (control.code == 277 && in.size() >= 10)
            line = "field " + std::to_string(word(in, 0)) + " = " +
                   std::to_string(static_cast<int16_t>(in[8] | (in[9] << 8)));
        else if (control.code == 278)
            line = "field " + std::to_string(word(in, 0)) + " read";
        // A control that matched no branch, by its code or its input size, has no text and is left
        // out.
        if (!line.empty()) lines.emplace_back(control.stamp, line);
    }
    for (const auto& control : R::refVoltageControls(device)) {
        // Every controller other than kAI is shown as ao.
        const char* side = control.controller == R::tRefVoltageController::kAI ? "ai" : "ao";
        if (control.code == 354)
            lines.emplace_back(control.stamp, std::string("caldac ") + side + " " +
                                                  std::to_string(control.address) + " " +
                                                  std::to_string(control.bank) + " " +
                                                  std::to_string(control.value));
        else if (control.code == 350 || control.code == 352)
            lines.emplace_back(control.stamp, std::string("loading ") + side +
                                                  (control.code == 352 ? " on" : " off"));
    }
}

// Adds up the sleeps of one settle into a single line, stamped with the first of them so that it
// sorts where the wait began. Sleeps of 30, 20 and 0 give "wait 50".
void addWaits(std::vector<tStamped>& lines) {
    uint64_t total = 0;
    uint64_t first = 0;
    bool open = false;
    for (const auto& sleep : nQHOST::testing::sleeps()) {
        if (!open) first = sleep.stamp;
        open = true;
        total += sleep.amount;
        // Every settle ends with the sleep below the sleeper's resolution.
        if (sleep.amount == 0) {
            lines.emplace_back(first, "wait " + std::to_string(total));
            total = 0;
            open = false;
        }
    }
    // Sleeps that no zero sleep has closed still get their line, so an unfinished settle stays
    // visible.
    if (open) lines.emplace_back(first, "wait " + std::to_string(total));
}

void addAILines(const tJournalingAIRuntimeManager& ai, std::vector<tStamped>& lines) {
    for (const auto& event : ai.journal()) {
        const auto& c = event.configuration;
        std::string line;
        switch (event.kind) {
            case tAIEvent::kOpen:
                line = "ai open";
                break;
            case tAIEvent::kClose:
                line = "ai close";
                break;
            case tAIEvent::kAcquire:
                line = "acquire";
                break;
            case tAIEvent::kConvert:
                line = "convert";
                break;
            case tAIEvent::kConfigure: {
                const std::string codes =
                    std::to_string(c.source) + "/" + std::to_string(c.configuration) + " ";
                // A multi-channel configuration is shown with setting3 after an m, a single one
                // with its first channel. at throws if the channel list is empty, where an index
                // would read out of bounds.
                if (c.multiChannel)
                    line = "reads " + codes + "m" + std::to_string(c.setting3) + " " +
                           rangeText(c.range);
                else
                    line = "read " + codes + "ch" + std::to_string(c.channels.at(0)) + " " +
                           rangeText(c.range);
                break;
            }
        }
        // Runs for every event, unlike the check in addRuntimeLines, so a new event kind without a
        // case above would put an empty line into the timeline.
        lines.emplace_back(event.stamp, line);
    }
}

void addAOLines(const tRecordingAORuntimeManager& ao, std::vector<tStamped>& lines) {
    for (const auto& event : ao.journal()) {
        std::string line;
        // Kinds other than configure and write all end up as "ao close". A written code is shown
        // as signed 16 bits, so 0xFFFF appears as -1.
        if (event.kind == tAOEvent::kConfigure)
            line = "ao configure " + std::to_string(event.channel) + " " +
                   std::to_string(event.field3);
        else if (event.kind == tAOEvent::kWrite)
            line = "ao write " + std::to_string(event.channel) + " " +
                   std::to_string(static_cast<int16_t>(event.code));
        else
            line = "ao close";
        lines.emplace_back(event.stamp, line);
    }
}

}  // namespace

// Only the maximum is looked at, so ranges that differ just in their minimum give the same text. A
// mantissa of 500 with exponent -3 gives "500mV"; exponents other than -3 and 0 are written out,
// as in "5e-1V".
std::string rangeText(const nQVELR100::tScaledRange& range) {
    const auto& m = range.maximum;
    if (m.exponent == -3) return std::to_string(m.mantissa) + "mV";
    if (m.exponent == 0) return std::to_string(m.mantissa) + "V";
    return std::to_string(m.mantissa) + "e" + std::to_string(m.exponent) + "V";
}

// A null manager means that its events are left out.
tTimeline calibrationTimeline(const nQOBJ100::tGUID& device, const tJournalingAIRuntimeManager* ai,
                              const tRecordingAORuntimeManager* ao) {
    std::vector<tStamped> lines;
    addRuntimeLines(device, lines);
    addWaits(lines);
    if (ai != nullptr) addAILines(*ai, lines);
    if (ao != nullptr) addAOLines(*ao, lines);
    // Only the stamps are compared, and the sort is stable: lines with equal stamps keep the order
    // in which they were added above, and are not sorted by their text.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const tStamped& a, const tStamped& b) { return a.first < b.first; });
    tTimeline out;
    out.reserve(lines.size());
    for (auto& line : lines) out.push_back(std::move(line.second));
    return out;
}

tTimeline linesOf(const tTimeline& timeline, std::initializer_list<std::string_view> kinds) {
    tTimeline out;
    for (const auto& line : timeline) {
        // For a line without a space, such as "convert", find gives npos and substr takes the
        // whole line. Whole words are compared, so "read" does not select "reads", and a kind with
        // a space in it matches nothing.
        const std::string_view first = std::string_view(line).substr(0, line.find(' '));
        for (auto kind : kinds)
            if (first == kind) {
                out.push_back(line);
                // Stops at the first match, so a kind given twice does not copy the line twice.
                break;
            }
    }
    return out;
}

}  // namespace nQVELRU_TEST
