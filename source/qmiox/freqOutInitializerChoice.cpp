/*
 * Chooses frequency-output initializer functions by inspecting a board's model record. It only
 * returns function pointers and calls none of them, and a missing sub-record leads to a default
 * choice, not an error.
 */
#include "qmiox/freqOutInitializerChoice.h"

namespace nQVELX100 {
namespace {

using nQVELRLP100::tDeviceModelRecord;
using nQVELRLP100::tModelDIOPortRecord;

// Whether ports 0 and 1 of the static digital I/O table exist and have these line counts.
bool hasPortLayout(const tDeviceModelRecord& record, uint32_t firstLines, uint32_t secondLines) {
    if (record.staticDIO == nullptr || record.staticDIO->ports == nullptr) return false;
    const tModelDIOPortRecord* first = record.staticDIO->ports[0];
    if (first == nullptr) return false;
    // The second entry is read only once the first proved non-null, so a table that starts with
    // null is not read further.
    const tModelDIOPortRecord* second = record.staticDIO->ports[1];
    return second != nullptr && first->lineCount == firstLines && second->lineCount == secondLines;
}

}  // namespace

tAttributeInitializerFunction findFREQOUTChannelAttributeInitializer(
    const tDeviceModelRecord& record) {
    // Both counts must match: 6 and 8 lines fit neither test and end at the PFI14 default.
    if (hasPortLayout(record, 6, 4)) return initFREQOUTChannelAttributesPFI8;
    if (hasPortLayout(record, 2, 8)) return initFREQOUTChannelAttributesPFI5;
    return initFREQOUTChannelAttributesPFI14;
}

tAttributeInitializerFunction findFREQOUTDeviceAttributeInitializer(
    const tDeviceModelRecord& record) {
    if (record.timing != nullptr && record.timing->referenceClockFlag != 0)
        return initFREQOUTDeviceAttributesWithRefClock;
    return initFREQOUTDeviceAttributes;
}

}  // namespace nQVELX100
