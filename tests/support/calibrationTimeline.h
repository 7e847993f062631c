// What an older board's calibration hardware and runtimes saw, merged in order into one line
// per event, so that tests compare sequences of PWM values, caldac writes, settle waits,
// readings, output codes and EEPROM writes:
//   "pwm 200", "caldac ai 6 1 128" (address, bank, code), "loading ai on", "wait 50",
//   "read 261/257 ch0 10V", "reads 257/257 m1 10V", "acquire", "convert",
//   "ao configure 0 1", "ao write 0 1995", "coef 0 1 2 10V 130" (id, group, channel, range,
//   code), "area 14693", "field 14689 = 1049", "field 14689 read".
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "qmior/tScaledValue.h"
#include "qobj/tGUID.h"
#include "support/tJournalingAIRuntimeManager.h"

namespace nQVELRU_TEST {

using tTimeline = std::vector<std::string>;

tTimeline calibrationTimeline(const nQOBJ100::tGUID& device, const tJournalingAIRuntimeManager* ai,
                              const tRecordingAORuntimeManager* ao);
// The lines whose first word is one of the kinds.
tTimeline linesOf(const tTimeline& timeline, std::initializer_list<std::string_view> kinds);
// "10V", "500mV": the range's maximum.
std::string rangeText(const nQVELR100::tScaledRange& range);

}  // namespace nQVELRU_TEST
