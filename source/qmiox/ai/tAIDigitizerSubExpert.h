// The part of the AI device expert that owns a task's analog input channels: their order, the
// synchronous scanning master, the scanning front end's and the ADC's settings, and the
// changes a committed task's channels send to the scanning front end.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "cfgdb/cfgdbObjects.h"
#include "qexp/iChannelExpert.h"
#include "qexp/iTaskFacade.h"
#include "qexp/tPhysicalChannelConfiguration.h"
#include "qmior/ai/tAIADCSettings.h"
#include "qmior/ai/tAIScanningFrontEndSettings.h"
#include "qmiox/ai/iCommittedAttributeChangeHandler.h"
#include "qmiox/ai/tAIChannelCompileRecord.h"
#include "qmiox/ai/tAITimingExpert.h"
#include "qmiox/f64k.h"
#include "qmiox/tSettingsManager.h"
#include "qobj/tGUID.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
struct tModelAIFrontEndRecord;
}  // namespace nQVELRLP100
namespace nQSIG100 {
class tSynchronousScanningMaster;
class tSynchronousScanningProtocol;
}

namespace nQVELX100 {

class iAICalibrationDataRetriever;
class tAIChannelExpert;
struct tAnalogTriggerSource;

// What the digitizer's compile answers the device expert for the timing computation.
struct tAIDigitizerCompileFigures {
    uint32_t filterEnable = 0;
    uint32_t channelCount = 0;
    tAIScanFigures scan;
    uint32_t channelsPerGroup = 0;
};

// The convert period of the scanning front end in nanoseconds: the more-channel converter
// divisor over the model's timebase, rounded up and held to 32 bits.
uint32_t computeConvertPeriod(const nQVELRLP100::tDeviceModelRecord& model);

class tAIDigitizerSubExpert : public iCommittedAttributeChangeHandler {
  public:
    static constexpr const char* kSourceFile = "tAIDigitizerSubExpert";
    static constexpr uint32_t kNoPhysicalChannelLine = 120;
    static constexpr uint32_t kPhysicalChannelInUseLine = 131;
    static constexpr uint32_t kUnknownChannelLine = 301;
    static constexpr uint32_t kTriggerSourceLine = 593;
    static constexpr uint32_t kValidChannelNameLine = 610;
    static constexpr uint32_t kValidTerminalNameLine = 623;
    static constexpr uint32_t kTerminalReferenceLine = 818;
    static constexpr uint32_t kNoInputLine = 915;
    static constexpr uint32_t kExternalChannelLine = 928;

    static constexpr int32_t kErrPhysicalChannelInUse = -200072;
    static constexpr int32_t kErrUnknownChannel = -200486;
    static constexpr int32_t kErrTriggerSourceNotInTask = -200265;
    static constexpr int32_t kErrStartSourceNotFirst = -200131;
    static constexpr int32_t kErrReferenceSourceWithChannels = -200264;
    static constexpr int32_t kErrPauseSourceWithChannels = -200263;
    static constexpr int32_t kErrNoInput = -213705;
    static constexpr int32_t kErrExternalChannelWithOthers = -200710;
    static constexpr int32_t kErrTooManyChannels = -50175;
    static constexpr nQATTR100::tAttributeID kTerminalReferenceID = 8600;
    static constexpr uint32_t kDeviceFlagProperty = 0x58C00025;
    static constexpr nQATTR100::tAttributeID kAdvanceOutputTerminalID = 6381;
    static constexpr nQATTR100::tAttributeID kAdvancePulsePolarityID = 6382;
    static constexpr uint32_t kUnbufferedDMAMechanism = 10054;

    // The steps stop at the first error; what was built so far dies with the object.
    tAIDigitizerSubExpert(nQEXP200::iTaskFacade& facade, nCFGDB::IcfgdbObjectEZPtr device,
                          const nQVELRLP100::tDeviceModelRecord* model,
                          const tName* deviceIdentifier, nQSTAT100::tStatus2& status);
    tAIDigitizerSubExpert(const tAIDigitizerSubExpert&) = delete;
    tAIDigitizerSubExpert& operator=(const tAIDigitizerSubExpert&) = delete;
    ~tAIDigitizerSubExpert() override;

    // The new channel at the end of the list, or null. A physical channel that a listed
    // channel uses already is -200072.
    tAIChannelExpert* createChannelExpert(
        const tName& name, const nQEXP200::tPhysicalChannelConfiguration& physicalChannels,
        iAICalibrationDataRetriever* retriever, nQEXP200::iChannelExpert* linkedAccessoryChannel,
        nQSTAT100::tStatus2& status);
    // Deletes the first listed channel of that name; nothing when none has it.
    void removeChannelExpert(const tName& name, nQSTAT100::tStatus2& status);
    // Hands the scanning master one protocol entry per listed channel (null where a channel
    // has none), in list order.
    void analyzeChannels(nQSTAT100::tStatus2& status);
    // The raw bytes of one scan; each channel's sample size is stored into it.
    uint32_t getBytesPerScan(uint32_t buffered, uint32_t mechanism, nQSTAT100::tStatus2& status);
    // The transfer decision into every channel's 6177, 6284, 6283 and 8972.
    void storeTransferSettings(int32_t mechanism, uint32_t value6284, int32_t condition,
                               uint32_t value8972, nQSTAT100::tStatus2& status);
    // start, start + step, ... into the channels in list order; unknown from the first unknown
    // figure on.
    void setChannelTimeOffsets(const f64k& start, const f64k& step, nQSTAT100::tStatus2& status);
    // The channels into the scanning front end's entries, one per converter group in list
    // order, and the convert period; both settings committed. The shared values are reset for
    // the walk, except the 8972 flag and the values the device expert left. An analog trigger
    // source that names a channel puts that channel into the record; with no source attribute
    // at all the record pointer becomes null. The rate and the on-demand flag are not used.
    void compile(tAIDigitizerCompileFigures& figures, tAIChannelSharedValues& shared,
                 nQEXP200::tAttribute<tName>* startSource,
                 nQEXP200::tAttribute<tName>* referenceSource,
                 nQEXP200::tAttribute<tName>* pauseSource, tAnalogTriggerSource** triggerSource,
                 const f64k& sampleRate, uint32_t onDemand, nQSTAT100::tStatus2& status);
    // -200265 naming the first source (start, reference, pause) that no channel has; null
    // sources count as found.
    void verifyTriggerSourceChannels(nQEXP200::tAttribute<tName>* startSource,
                                     nQEXP200::tAttribute<tName>* referenceSource,
                                     nQEXP200::tAttribute<tName>* pauseSource,
                                     uint32_t channelCount, nQSTAT100::tStatus2& status);
    // The channel names in list order, then the model's dedicated trigger terminals.
    void collectValidTriggerSourceNames(std::vector<std::u16string>& names,
                                        nQSTAT100::tStatus2& status);
    // No model scans through an accessory protocol: every figure is 0.
    void getScanningTimingFigures(uint32_t channelCount, tAIScanFigures& figures,
                                  nQSTAT100::tStatus2& status);
    // One channel per converter on every model.
    uint32_t getChannelsPerConverter(nQSTAT100::tStatus2& status);

    // The position of the first listed channel of that name; unknown: -200486.
    uint32_t findChannelIndex(const tName& name, nQSTAT100::tStatus2& status);

    void changeInputRange(const tName& channel, const nQVELR100::tScaledRange& range,
                          nQSTAT100::tStatus2& status) override;
    void changeInputCodes(const tName& channel, uint32_t positiveCode, uint32_t negativeCode,
                          nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* getChannelAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                                 nQSTAT100::tStatus2& status) override;

    std::size_t getChannelCount() const { return mChannels.size(); }
    tAIChannelExpert* getChannel(std::size_t index) const {
        return index < mChannels.size() ? mChannels[index].get() : nullptr;
    }
    nQSIG100::tSynchronousScanningMaster* getSynchronousScanningMaster() const {
        return mScanningMaster.get();
    }
    uint32_t getDeviceFlag() const { return mDeviceFlag; }
    uint32_t getScanningFlag() const { return mScanningFlag; }
    const nQOBJ100::tGUID& getDevice() const { return mDevice; }
    tSettingsManager<nQVELR100::tAIScanningFrontEndSettings>& scanningFrontEnd() {
        return mScanningFrontEnd;
    }
    tSettingsManager<nQVELR100::tAIADCSettings>& adc() { return mADC; }

  private:
    // The first listed channel with the name, or the end.
    std::vector<std::unique_ptr<tAIChannelExpert>>::iterator _find(const tName& name);
    void _send(uint32_t code, nQRTL100::iControlParameterBlock& input, nQSTAT100::tStatus2& status);
    // -200265 or one of the scanning checks for the source attribute, with its items.
    void _reportTriggerSource(int32_t code, nQEXP200::tAttribute<tName>& source,
                              uint32_t channelCount, nQSTAT100::tStatus2& status);
    void _reportExternalChannel(const tName& terminal, uint32_t channelCount,
                                nQSTAT100::tStatus2& status);

    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
    const nQVELRLP100::tModelAIFrontEndRecord* mFrontEnd = nullptr;
    uint32_t mScanningFlag = 0;
    uint32_t mDeviceFlag = 0;
    std::vector<std::unique_ptr<tAIChannelExpert>> mChannels;
    std::unique_ptr<nQSIG100::tSynchronousScanningMaster> mScanningMaster;
    // Storage for the protocol list handed to the scanning master; empty between calls.
    std::vector<nQSIG100::tSynchronousScanningProtocol*> mProtocolList;
    tSettingsManager<nQVELR100::tAIScanningFrontEndSettings> mScanningFrontEnd;
    tSettingsManager<nQVELR100::tAIADCSettings> mADC;
    nQEXP200::iTaskFacade* mFacade = nullptr;  // the device expert's, which outlives this
    const tName* mDeviceIdentifier = nullptr;  // the device expert's
    nQOBJ100::tGUID mDevice;
};

}  // namespace nQVELX100
