// The excitation attributes of an AI channel: source, value, scaling value, voltage or current,
// DC or AC, and the bridge-only check, over the front end's excitation capability.
#pragma once
#include <cstdint>

#include "qexp/attributeEnumerations.h"
#include "qexp/iTaskFacade.h"
#include "qexp/tAttribute.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tInitializationState.h"
#include "qmiox/tMIOAttributeMap.h"

namespace nQVELX100 {

class tAIExcitationSubExpert {
  public:
    static constexpr const char* kSourceFile = "tAIExcitationSubExpert";
    static constexpr uint32_t kSecondAttachLine = 40;

    tAIExcitationSubExpert() = default;
    tAIExcitationSubExpert(const tAIExcitationSubExpert&) = delete;
    tAIExcitationSubExpert& operator=(const tAIExcitationSubExpert&) = delete;
    virtual ~tAIExcitationSubExpert();

    // Registers 6132, 6133, 6275, 6134, 6139 and 6140, each while the status is good.
    void attach(tMIOAttributeMap& map, nQEXP200::iTaskFacade& facade,
                const nQVELRLP100::tDeviceModelRecord* model, nQSTAT100::tStatus2& status);

    // Null on every model of the table.
    const nQVELRLP100::tModelAIExcitationRecord* getCapability() const { return mCapability; }

  private:
    tInitializationState mInit;
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
    const nQVELRLP100::tModelAIExcitationRecord* mCapability = nullptr;
    nQEXP200::tAttributeEnum<nQATTR100::tExcitationSource> m6132{6132};
    nQEXP200::tAttribute<double> m6133{6133};
    nQEXP200::tAttribute<double> m6275{6275};
    nQEXP200::tAttributeEnum<nQATTR100::tExcitationVoltageOrCurrent> m6134{6134};
    nQEXP200::tAttributeEnum<nQATTR100::tExcitationDCorAC> m6139{6139};
    nQEXP200::tAttribute<uint32_t> m6140{6140};
};

}  // namespace nQVELX100
