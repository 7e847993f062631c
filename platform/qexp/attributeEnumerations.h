// The framework's attribute enumerations. Their values are the framework's bare numeric
// codes, so each is only a distinct 32-bit type; enumeration attributes are built on them.
#pragma once
#include <cstdint>

namespace nQATTR100 {

// Gives each attribute its own 32-bit type without naming any values, so numeric codes travel
// through typed interfaces and the compiler still tells one attribute from another. The fixed
// int32_t base makes every 32-bit code a valid value of each type, though no enumerators are
// declared. An integer needs a cast to become one of these types, while the way back to an integer
// is implicit. The macro at the end repeats the list, so code that needs something per type can be
// generated from one place.
enum tStrainGageBridgeType : int32_t {};
enum tBridgeConfiguration : int32_t {};
enum tShuntCalSelect : int32_t {};
enum tAutoZeroType : int32_t {};
enum tChannelType : int32_t {};
enum tCJCCapability : int32_t {};
enum tDataTransferActiveTransferMode : int32_t {};
// A separate type from tOutputDataTransferCondition, so templates and overloads can treat the
// input and output attributes differently even though both hold a plain int32_t.
enum tInputDataTransferCondition : int32_t {};
enum tAINativeUnits : int32_t {};
enum tDataJustification : int32_t {};
// The explicit base matters for the range: static_cast<tCoupling>(70000) keeps 70000 and -1 stays
// -1. Without it, an enumeration with no enumerators would have almost no valid values, and such
// casts would be undefined.
enum tCoupling : int32_t {};
enum tOverwriteMode : int32_t {};
enum tWaitMode : int32_t {};
enum tExcitationSource : int32_t {};
enum tExcitationVoltageOrCurrent : int32_t {};
enum tExcitationDCorAC : int32_t {};
enum tVoltageUnits : int32_t {};
enum tResolutionType : int32_t {};
enum tResistanceConfiguration : int32_t {};
enum tAcquisitionType : int32_t {};
enum tSampleTimingType : int32_t {};
enum tExportAction : int32_t {};
enum tSignal : int32_t {};
enum tTerminalConfiguration : int32_t {};
enum tUsageTypeAI : int32_t {};
enum tUsageTypeAO : int32_t {};
enum tCurrentUnits : int32_t {};
enum tOutputDataTransferCondition : int32_t {};
enum tSourceSelection : int32_t {};
enum tRegenerationMode : int32_t {};
enum tUsageTypeCO : int32_t {};
enum tLevel : int32_t {};
enum tFrequencyUnits : int32_t {};
enum tEdge : int32_t {};
enum tSlope : int32_t {};
// Not interchangeable with tWindowTriggerCondition2: assigning one to the other does not compile
// without a cast, which keeps the two attributes apart.
enum tWindowTriggerCondition1 : int32_t {};
enum tActiveLevel : int32_t {};
enum tWindowTriggerCondition2 : int32_t {};
// A type added here also needs an entry in the macro below, or code expanded from that list
// silently leaves it out. The macro passes unqualified names, so its user must expand it where
// nQATTR100 names are visible or add the qualifier in X.
enum tDigitalWidthUnits : int32_t {};

}  // namespace nQATTR100

// Applies a macro to every attribute enumeration, for code that must name all of them.
#define QEXP_FOR_EACH_ATTRIBUTE_ENUMERATION(X) \
    X(tStrainGageBridgeType)                   \
    X(tBridgeConfiguration)                    \
    X(tShuntCalSelect)                         \
    X(tAutoZeroType)                           \
    X(tChannelType)                            \
    X(tCJCCapability)                          \
    X(tDataTransferActiveTransferMode)         \
    X(tInputDataTransferCondition)             \
    X(tAINativeUnits)                          \
    X(tDataJustification)                      \
    X(tCoupling)                               \
    X(tOverwriteMode)                          \
    X(tWaitMode)                               \
    X(tExcitationSource)                       \
    X(tExcitationVoltageOrCurrent)             \
    X(tExcitationDCorAC)                       \
    X(tVoltageUnits)                           \
    X(tResolutionType)                         \
    X(tResistanceConfiguration)                \
    X(tAcquisitionType)                        \
    X(tSampleTimingType)                       \
    X(tExportAction)                           \
    X(tSignal)                                 \
    X(tTerminalConfiguration)                  \
    X(tUsageTypeAI)                            \
    X(tUsageTypeAO)                            \
    X(tCurrentUnits)                           \
    X(tOutputDataTransferCondition)            \
    X(tSourceSelection)                        \
    X(tRegenerationMode)                       \
    X(tUsageTypeCO)                            \
    X(tLevel)                                  \
    X(tFrequencyUnits)                         \
    X(tEdge)                                   \
    X(tSlope)                                  \
    X(tWindowTriggerCondition1)                \
    X(tActiveLevel)                            \
    X(tWindowTriggerCondition2)                \
    X(tDigitalWidthUnits)
