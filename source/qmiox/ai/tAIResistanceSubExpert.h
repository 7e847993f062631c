// The resistance configuration of an AI channel (attribute 6273), checked against the front
// end's resistance record with the channel's verification.
#pragma once
#include "qexp/attributeEnumerations.h"
#include "qexp/tAttribute.h"
#include "qmior/tInitializationState.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tMIOAttributeMap.h"

namespace nQVELX100 {

class tAIResistanceSubExpert {
  public:
    static constexpr const char* kSourceFile = "tAIResistanceSubExpert";
    static constexpr uint32_t kSecondAttachLine = 40;
    static constexpr uint32_t kUnknownMeasurementTypeLine = 81;
    static constexpr uint32_t kNotInListLine = 104;
    static constexpr int32_t kErrNotInList = -200077;
    static constexpr nQATTR100::tAttributeID kResistanceConfigurationID = 6273;

    tAIResistanceSubExpert() = default;
    tAIResistanceSubExpert(const tAIResistanceSubExpert&) = delete;
    tAIResistanceSubExpert& operator=(const tAIResistanceSubExpert&) = delete;
    virtual ~tAIResistanceSubExpert();

    void attach(tMIOAttributeMap& map, const nQVELRLP100::tDeviceModelRecord* model,
                nQSTAT100::tStatus2& status);

    // The requested 6273 when the front end's list for the measurement type (10278 or 10301)
    // holds it; else -200077 with the list as the valid values.
    void verifyResistanceConfiguration(uint32_t& configuration, int32_t measurementType,
                                       nQSTAT100::tStatus2& status);

    nQEXP200::tAttributeEnum<nQATTR100::tResistanceConfiguration>& resistanceConfiguration() {
        return m6273;
    }

  private:
    tInitializationState mInit;
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
    nQEXP200::tAttributeEnum<nQATTR100::tResistanceConfiguration> m6273{kResistanceConfigurationID};
};

}  // namespace nQVELX100
