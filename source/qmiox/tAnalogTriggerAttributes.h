// The ten analog attributes of a trigger: source, slope or level condition, level,
// hysteresis and coupling of a level trigger, and the same five of a window trigger. The
// analog edge and analog level triggers hold them alike and differ only in the enumerations
// of the two conditions.
#pragma once
#include <cstdint>

#include "qexp/attributeEnumerations.h"
#include "qexp/tAttribute.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qmiox/iTriggerAttributeDescriptionSetter.h"
#include "qobj/iObjectStream.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQVELX100 {

struct tAnalogTriggerAttributeIDs {
    nQATTR100::tAttributeID source;
    nQATTR100::tAttributeID condition;  // the slope or the level condition
    nQATTR100::tAttributeID level;
    nQATTR100::tAttributeID hysteresis;
    nQATTR100::tAttributeID coupling;
    nQATTR100::tAttributeID windowSource;
    nQATTR100::tAttributeID windowCondition;
    nQATTR100::tAttributeID windowTop;
    nQATTR100::tAttributeID windowBottom;
    nQATTR100::tAttributeID windowCoupling;
};

template <class tConditionEnum, class tWindowConditionEnum>
class tAnalogTriggerAttributes {
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    using tDescription = iTriggerAttributeDescriptionSetter::tDescription;

    // Each attribute unset; -50352 when a source's strings cannot be had. The task facade
    // owns them all.
    tAnalogTriggerAttributes(nQOBJ100::tObject* taskFacade, const tAnalogTriggerAttributeIDs& ids,
                             nQSTAT100::tStatus2& status);
    tAnalogTriggerAttributes(const tAnalogTriggerAttributes&) = delete;
    tAnalogTriggerAttributes& operator=(const tAnalogTriggerAttributes&) = delete;

    // The first of the ten, in member order, with the id; null when none has it.
    nQEXP200::iAttribute* find(nQATTR100::tAttributeID id);
    // The user-desired values of the ten, in member order.
    void exportUserDesiredValues(nQOBJ100::iObjectWriter& writer, nQSTAT100::tStatus2& status);
    // Without analog trigger hardware every attribute must be at its default: -200214 naming
    // those that are not.
    void refuseWithoutHardware(nQSTAT100::tStatus2& status);

    // Items 43 and 83 of one attribute, its value read with a dropped status.
    static void describe(nQEXP200::tAttribute<tName>& attribute, tDescription& description);
    static void describe(nQEXP200::tAttribute<double>& attribute, tDescription& description);
    static void describe(nQEXP200::tAttribute<int32_t>& attribute, tDescription& description);

    nQEXP200::tAttribute<tName> source;
    nQEXP200::tAttributeEnum<tConditionEnum> condition;
    nQEXP200::tAttribute<double> level;
    nQEXP200::tAttribute<double> hysteresis;
    nQEXP200::tAttributeEnum<nQATTR100::tCoupling> coupling;
    nQEXP200::tAttribute<tName> windowSource;
    nQEXP200::tAttributeEnum<tWindowConditionEnum> windowCondition;
    nQEXP200::tAttribute<double> windowTop;
    nQEXP200::tAttribute<double> windowBottom;
    nQEXP200::tAttributeEnum<nQATTR100::tCoupling> windowCoupling;
};

using tAnalogEdgeTriggerAttributes =
    tAnalogTriggerAttributes<nQATTR100::tSlope, nQATTR100::tWindowTriggerCondition1>;
using tAnalogLevelTriggerAttributes =
    tAnalogTriggerAttributes<nQATTR100::tActiveLevel, nQATTR100::tWindowTriggerCondition2>;

extern template class tAnalogTriggerAttributes<nQATTR100::tSlope,
                                               nQATTR100::tWindowTriggerCondition1>;
extern template class tAnalogTriggerAttributes<nQATTR100::tActiveLevel,
                                               nQATTR100::tWindowTriggerCondition2>;

}  // namespace nQVELX100
