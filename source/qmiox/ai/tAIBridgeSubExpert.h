// The bridge attributes of an AI channel: bridge type and configuration, shunt calibration and
// the nominal bridge resistance, over the front end's bridge capability; and the bridge codes
// of the channel's compile record.
#pragma once
#include "qexp/attributeEnumerations.h"
#include "qexp/iTaskFacade.h"
#include "qexp/tAttribute.h"
#include "qmior/tInitializationState.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tMIOAttributeMap.h"

namespace nQVELX100 {

class tAIBridgeSubExpert {
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

    static constexpr const char* kSourceFile = "tAIBridgeSubExpert";
    static constexpr uint32_t kSecondAttachLine = 40;
    static constexpr uint32_t kBothRequestedGroundedLine = 114;
    static constexpr uint32_t kBothRequestedExternalLine = 132;
    static constexpr uint32_t kUnknownCouplingLine = 148;
    static constexpr int32_t kErrContradictingRequests = -201125;
    static constexpr int32_t kErrUnknownCoupling = -50003;
    static constexpr uint32_t kNoBridge = 4;

    tAIBridgeSubExpert() = default;
    tAIBridgeSubExpert(const tAIBridgeSubExpert&) = delete;
    tAIBridgeSubExpert& operator=(const tAIBridgeSubExpert&) = delete;
    virtual ~tAIBridgeSubExpert();

    // Registers 2434, 135, 148, 8661 and 6124, each while the status is good.
    void attach(tMIOAttributeMap& map, nQEXP200::iTaskFacade& facade,
                const nQVELRLP100::tDeviceModelRecord* model, nQSTAT100::tStatus2& status);

    // 10182 -> 0, 10187 -> 1, 10228 -> 3, 10270 -> 2, any other -> 4.
    static uint32_t configurationCodeOf(int32_t bridgeConfiguration);

    // Without a capability (4, 0, 0). Else the shunt from 148, the code from 135 and the shunt
    // flag from the coupling and the internal channel, which it may coerce to agree.
    void computeBridgeCodes(uint32_t& code, uint32_t& shunt, uint32_t& flag,
                            nQEXP200::tAttribute<tName>& internalChannel,
                            nQEXP200::tAttribute<int32_t>& coupling, nQSTAT100::tStatus2& status);

    // Null on every model of the table.
    const nQVELRLP100::tModelAIBridgeRecord* getCapability() const { return mCapability; }
    nQEXP200::tAttributeEnum<nQATTR100::tBridgeConfiguration>& bridgeConfiguration() {
        return m135;
    }

  private:
    tInitializationState mInit;
    const nQVELRLP100::tModelAIBridgeRecord* mCapability = nullptr;
    nQEXP200::tAttributeEnum<nQATTR100::tStrainGageBridgeType> m2434{2434};
    nQEXP200::tAttributeEnum<nQATTR100::tBridgeConfiguration> m135{135};
    nQEXP200::tAttribute<uint32_t> m148{148};
    nQEXP200::tAttributeEnum<nQATTR100::tShuntCalSelect> m8661{8661};
    nQEXP200::tAttribute<double> m6124{6124};
};

}  // namespace nQVELX100
