// What an AI channel hands the digitizer's compile: the codes of its front end, and the values
// that the channels served by the device's one front end must share, with the first channel's
// as the reference.
#pragma once
#include <cstdint>

#include "qexp/tCaseInsensitiveBasicString.h"
#include "qmior/tScaledValue.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELX100 {

// The range of a channel that has none selected.
extern const nQVELR100::tScaledRange kZeroInputRange;  // {0 V, 0 V}

struct tAIChannelCompileRecord {
    uint32_t attribute104 = 0;
    const nQVELR100::tScaledRange* inputRange = nullptr;  // static board data
    uint32_t negativeInputCode = 0;
    uint32_t positiveInputCode = 0;
    uint32_t couplingCode = 0;  // left as it is for a bridge channel
    uint32_t filterEnable = 0;
    uint32_t filterCode = 0;  // left as it is when no cutoff applies
    uint32_t thirdInputCode = 0;
    uint32_t autoZeroCode = 0;
    uint32_t bridgeConfigurationCode = 0;
    uint32_t shuntValue = 0;
    uint32_t shuntFlag = 0;
    const nQVELRLP100::tAIExcitationRecord* excitation = nullptr;  // static board data
    uint32_t measurementTypeCode = 0;
    uint32_t resistanceConfiguration = 0;  // left as it is without a resistance front end
};

// One set for a walk over the task's channels: each requested flag is ORed over the channels
// checked, each reference is the first channel's value.
struct tAIChannelSharedValues {
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

    uint32_t firstChannel = 1;
    uint32_t transferMechanismRequested = 0;  // 6177
    uint32_t transferMechanism = 0;
    uint32_t attribute6284Requested = 0;
    uint32_t attribute6284 = 0;
    uint32_t filterEnableRequested = 0;  // 6146
    uint32_t filterEnable = 0;
    uint32_t transferConditionRequested = 0;  // 6283
    uint32_t transferCondition = 0;
    uint32_t fifoThresholdRequested = 0;  // 8972
    uint32_t fifoThreshold = 0;
    tName terminal;  // 8600
    const nQVELRLP100::tAIExcitationRecord* excitation = &nQVELRLP100::kInitialExcitationRecord;
};

}  // namespace nQVELX100
