// The coupling of an AI channel (attribute 100). Its code for the compile record comes with the
// channel's verification.
#pragma once
#include "qexp/attributeEnumerations.h"
#include "qexp/tAttribute.h"
#include "qmior/tInitializationState.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tMIOAttributeMap.h"

namespace nQVELX100 {

class tAICouplingSubExpert {
  public:
    static constexpr const char* kSourceFile = "tAICouplingSubExpert";
    static constexpr uint32_t kSecondAttachLine = 40;
    static constexpr uint32_t kUnknownCouplingLine = 87;
    static constexpr nQATTR100::tAttributeID kCouplingID = 100;

    tAICouplingSubExpert() = default;
    tAICouplingSubExpert(const tAICouplingSubExpert&) = delete;
    tAICouplingSubExpert& operator=(const tAICouplingSubExpert&) = delete;
    virtual ~tAICouplingSubExpert();

    void attach(tMIOAttributeMap& map, const nQVELRLP100::tDeviceModelRecord* model,
                nQSTAT100::tStatus2& status);

    // 10045 (AC) -> 1, 10050 (DC) -> 0; any other coupling -50150, the code left as it was.
    void computeCouplingCode(uint32_t& code, nQSTAT100::tStatus2& status);

    nQEXP200::tAttributeEnum<nQATTR100::tCoupling>& coupling() { return m100; }

  private:
    tInitializationState mInit;
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
    nQEXP200::tAttributeEnum<nQATTR100::tCoupling> m100{kCouplingID};
};

}  // namespace nQVELX100
