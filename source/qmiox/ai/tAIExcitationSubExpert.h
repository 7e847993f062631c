// The excitation attributes of an AI channel: source, value, scaling value, voltage or current,
// DC or AC, and the bridge-only check. Over the front end's excitation capability it chooses the
// excitation, hands the input range its excitation scaling and checks that channels sharing one
// excitation agree.
#pragma once
#include <cstdint>
#include <set>

#include "qexp/attributeEnumerations.h"
#include "qexp/iTaskFacade.h"
#include "qexp/tAttribute.h"
#include "qmior/tInitializationState.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tMIOAttributeMap.h"

namespace nQVELX100 {

class tAIExcitationSubExpert {
  public:
    using tRecord = nQVELRLP100::tAIExcitationRecord;
    // Ordered by record identity.
    using tRecordSet = std::set<const tRecord*>;

    static constexpr const char* kSourceFile = "tAIExcitationSubExpert";
    static constexpr uint32_t kSecondAttachLine = 40;
    static constexpr uint32_t kUnknownKindLine = 142;
    static constexpr uint32_t kBridgeCheckLine = 279;
    static constexpr uint32_t kSharedExcitationLine = 345;
    static constexpr uint32_t kUnknownSourceKindLine = 429;
    static constexpr uint32_t kSourceNotAvailableLine = 440;
    static constexpr uint32_t kUnknownUnitLine = 465;
    static constexpr uint32_t kKindNotAvailableLine = 480;
    static constexpr uint32_t kValueNotAvailableLine = 511;

    static constexpr int32_t kErrBridgeCheckOff = -201127;
    static constexpr int32_t kErrSharedExcitationDiffers = -200257;
    static constexpr int32_t kErrNotAvailable = -200077;
    static constexpr uint32_t kSharedExcitationHeader = 86;
    static constexpr uint32_t kItemAttribute = 166;

    static constexpr nQATTR100::tAttributeID kSourceID = 6132;
    static constexpr nQATTR100::tAttributeID kValueID = 6133;
    static constexpr nQATTR100::tAttributeID kScalingValueID = 6275;
    static constexpr nQATTR100::tAttributeID kVoltageOrCurrentID = 6134;
    static constexpr nQATTR100::tAttributeID kDCOrACID = 6139;
    static constexpr nQATTR100::tAttributeID kBridgeCheckID = 6140;

    static constexpr int32_t kSourceExternal = 10167;
    static constexpr int32_t kSourceInternal = 10200;
    static constexpr int32_t kSourceNone = 10230;
    static constexpr int32_t kVoltage = 10322;
    static constexpr int32_t kCurrent = 10134;

    tAIExcitationSubExpert() = default;
    tAIExcitationSubExpert(const tAIExcitationSubExpert&) = delete;
    tAIExcitationSubExpert& operator=(const tAIExcitationSubExpert&) = delete;
    virtual ~tAIExcitationSubExpert();

    // Registers 6132, 6133, 6275, 6134, 6139 and 6140, each while the status is good.
    void attach(tMIOAttributeMap& map, nQEXP200::iTaskFacade& facade,
                const nQVELRLP100::tDeviceModelRecord* model, nQSTAT100::tStatus2& status);

    // Chooses the excitation unless 6132, 6133, 6275, 6139 and 6140 are all verified. The
    // three outs are the input range's excitation scaling; after a failure they keep what was
    // written before it and nothing is marked verified.
    void selectExcitation(uint32_t measurementClass, uint32_t& scaling, double& divisor,
                          double& multiplier,
                          const nQVELRLP100::tModelAIChannelDescriptor* physicalTerminal,
                          uint32_t measurementTypeCode, nQSTAT100::tStatus2& status);
    // The first channel, or any channel of a front end whose channels may differ, sets the
    // reference; a later one must have chosen the same record.
    void verifySharedExcitation(uint32_t firstChannel, const tRecord*& reference,
                                nQSTAT100::tStatus2& status);
    // The records the capability offers for the terminal and measurement type.
    void collectAvailableExcitations(tRecordSet& available,
                                     const nQVELRLP100::tModelAIChannelDescriptor* physicalTerminal,
                                     uint32_t measurementTypeCode, nQSTAT100::tStatus2& status);

    // Null on every model of the table.
    const nQVELRLP100::tModelAIExcitationRecord* getCapability() const { return mCapability; }
    const tRecord* getChosenRecord() const { return mChosen; }

    nQEXP200::tAttribute<int32_t>& source() { return m6132; }
    nQEXP200::tAttribute<double>& value() { return m6133; }
    nQEXP200::tAttribute<double>& scalingValue() { return m6275; }
    nQEXP200::tAttribute<int32_t>& voltageOrCurrent() { return m6134; }
    nQEXP200::tAttribute<int32_t>& dcOrAC() { return m6139; }
    nQEXP200::tAttribute<uint32_t>& bridgeCheck() { return m6140; }

  private:
    bool _allVerified() const;
    void _reportSourceNotAvailable(const tRecordSet& available, nQSTAT100::tStatus2& status);
    void _reportKindNotAvailable(const tRecordSet& available, nQSTAT100::tStatus2& status);
    void _reportValueNotAvailable(const tRecordSet& available, uint32_t unit,
                                  nQSTAT100::tStatus2& status);

    tInitializationState mInit;
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
    const nQVELRLP100::tModelAIExcitationRecord* mCapability = nullptr;
    nQEXP200::tAttributeEnum<nQATTR100::tExcitationSource> m6132{kSourceID};
    nQEXP200::tAttribute<double> m6133{kValueID};
    nQEXP200::tAttribute<double> m6275{kScalingValueID};
    nQEXP200::tAttributeEnum<nQATTR100::tExcitationVoltageOrCurrent> m6134{kVoltageOrCurrentID};
    nQEXP200::tAttributeEnum<nQATTR100::tExcitationDCorAC> m6139{kDCOrACID};
    nQEXP200::tAttribute<uint32_t> m6140{kBridgeCheckID};
    const tRecord* mChosen = &nQVELRLP100::kInitialExcitationRecord;  // static data
};

}  // namespace nQVELX100
