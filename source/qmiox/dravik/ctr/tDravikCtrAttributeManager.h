// The attributes of a newer board's frequency-output task and the routes tied to them: the
// timing expert reads the timing part, the channel expert the channel part and the counter
// output route. The reference clock and its export exist only where the board has one.
#pragma once
#include <cstdint>
#include <memory>

#include "qexp/attributeEnumerations.h"
#include "qexp/iTaskFacade.h"
#include "qexp/tAttribute.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qmior/tInitializationState.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/deviceExpertSetUp.h"
#include "qmiox/dravik/ctr/tDravikCtrOutputRouteExpert.h"
#include "qmiox/iRouteSpecifierStrategyParamBlock.h"
#include "qmiox/tRefClkSubExpert.h"
#include "qmiox/tRouteExpert.h"
#include "qobj/tGUID.h"
#include "qrtx2/iPrimitiveSettingsManager.h"
#include "qstat/tStatus2.h"

namespace nQVELX100 {

class tDravikCtrAttributeManager {
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    static constexpr const char* kSourceFile = "tDravikCtrAttributeManager";
    static constexpr uint32_t kDeviceNameLine = 72;
    static constexpr uint32_t kDeviceNameKeptLine = 74;
    static constexpr uint32_t kInitializedTwiceLine = 60;

    static constexpr nQATTR100::tAttributeID kSampleTimingTypeID = 4935;
    static constexpr nQATTR100::tAttributeID kSampleModeID = 4864;
    static constexpr nQATTR100::tAttributeID kSamplesPerChannelID = 4880;
    static constexpr nQATTR100::tAttributeID kReferenceClockExportID = 8814;
    static constexpr nQATTR100::tAttributeID kChannelTypeID = 6271;
    static constexpr nQATTR100::tAttributeID kOutputTypeID = 6325;
    static constexpr nQATTR100::tAttributeID kChannelDescriptionID = 6438;
    static constexpr nQATTR100::tAttributeID kIdleStateID = 4464;
    static constexpr nQATTR100::tAttributeID kFrequencyUnitsID = 6357;
    static constexpr nQATTR100::tAttributeID kFrequencyID = 4472;
    static constexpr nQATTR100::tAttributeID kDutyCycleID = 4470;
    static constexpr nQATTR100::tAttributeID kInitialDelayID = 665;

    tDravikCtrAttributeManager() = default;
    ~tDravikCtrAttributeManager();
    tDravikCtrAttributeManager(const tDravikCtrAttributeManager&) = delete;
    tDravikCtrAttributeManager& operator=(const tDravikCtrAttributeManager&) = delete;

    // Once; owners are set only while the status is good, so after a failure the remaining
    // attributes keep none.
    void initialize(nQEXP200::iTaskFacade* taskFacade, nQRTX220::iPrimitiveSettingsManager* runtime,
                    const nQOBJ100::tGUID& device, const nQVELRLP100::tModelTimingRecord* timing,
                    nQSTAT100::tStatus2& status);

    // Timing part.
    nQEXP200::tAttributeEnum<nQATTR100::tSampleTimingType> mSampleTimingType{kSampleTimingTypeID};
    nQEXP200::tAttributeEnum<nQATTR100::tAcquisitionType> mSampleMode{kSampleModeID};
    nQEXP200::tAttribute<uint64_t> mSamplesPerChannel{kSamplesPerChannelID};
    // Channel part.
    nQEXP200::tAttributeEnum<nQATTR100::tChannelType> mChannelType{kChannelTypeID};
    nQEXP200::tAttributeEnum<nQATTR100::tUsageTypeCO> mOutputType{kOutputTypeID};
    nQEXP200::tAttribute<tName> mChannelDescription{kChannelDescriptionID};
    nQEXP200::tAttributeEnum<nQATTR100::tLevel> mIdleState{kIdleStateID};
    nQEXP200::tAttributeEnum<nQATTR100::tFrequencyUnits> mFrequencyUnits{kFrequencyUnitsID};
    nQEXP200::tAttribute<double> mFrequency{kFrequencyID};
    nQEXP200::tAttribute<double> mDutyCycle{kDutyCycleID};
    nQEXP200::tAttribute<double> mInitialDelay{kInitialDelayID};

    // Null where the timing record has no reference clock, or its creation failed.
    tRefClkSubExpert* getRefClkSubExpert() const { return mRefClk.get(); }
    tOutputRouteExpert* getReferenceClockExportRoute() const { return mRefClkExport.get(); }
    tDravikCtrOutputRouteExpert* getCounterOutputRoute() const { return mCounterOutput.get(); }
    nQEXP200::iTaskFacade* getTaskFacade() const { return mTaskFacade; }
    nQRTX220::iTerminalUtilities* getTerminalUtilities() const { return mTerminalUtilities.get(); }

  private:
    void _initialize(nQRTX220::iPrimitiveSettingsManager* runtime,
                     const nQVELRLP100::tModelTimingRecord* timing, nQSTAT100::tStatus2& status);

    tTerminalUtilitiesPtr mTerminalUtilities;
    nQEXP200::iTaskFacade* mTaskFacade = nullptr;  // the task owns this manager
    nQOBJ100::tGUID mDevice;  // a copy: the routes' parameter blocks live with them
    std::unique_ptr<tRTXRouteSpecifierStrategyParamBlock> mParameterBlock;
    std::unique_ptr<tRefClkSubExpert> mRefClk;
    std::unique_ptr<tOutputRouteExpert> mRefClkExport;
    std::unique_ptr<tDravikCtrOutputRouteExpert> mCounterOutput;
    tInitializationState mInit;
};

}  // namespace nQVELX100
