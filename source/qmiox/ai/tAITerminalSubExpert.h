// The part of an AI channel that knows which physical terminal it measures: the internal
// channel, terminal configuration, full physical channel name and measurement type attributes,
// the board's descriptor of the terminal, the input codes that reach the multiplexer, the
// measurement class, and a physical channel change on a committed task.
#pragma once
#include <cstdint>

#include "qexp/attributeEnumerations.h"
#include "qexp/iAttributeCommittalStrategy.h"
#include "qexp/iTaskFacade.h"
#include "qexp/tAttribute.h"
#include "qexp/tPhysicalChannelConfiguration.h"
#include "qmior/tInitializationState.h"
#include "qmior/tWatchedPtr.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/ai/iCommittedAttributeChangeHandler.h"
#include "qmiox/tMIOAttributeMap.h"

namespace nQSIG100 {
class tSynchronousScanningProtocol;
}

namespace nQVELX100 {

// One row per usage index of the channel descriptors: {class code, usage type}.
struct tAIUsageTypeRow {
    uint32_t classCode;
    uint32_t usageType;
};
inline constexpr uint32_t kAIUsageTypeRowCount = 33;
extern const tAIUsageTypeRow kAIUsageTypeTable[kAIUsageTypeRowCount];

class tAITerminalSubExpert : public nQEXP200::iAttributeCommittalStrategy {
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

    static constexpr const char* kSourceFile = "tAITerminalSubExpert";
    static constexpr uint32_t kSecondInitializeLine = 120;
    static constexpr uint32_t kNotInitializedLine = 125;
    static constexpr uint32_t kUserSetPhysicalChannelAtCompileLine = 164;
    static constexpr uint32_t kSharedTerminalLine = 203;
    static constexpr uint32_t kUserSetPhysicalChannelAtCommitLine = 222;
    static constexpr uint32_t kChangeRefusedLine = 231;
    static constexpr uint32_t kNoDescriptorLine = 317;
    static constexpr uint32_t kOtherDeviceLine = 463;
    static constexpr uint32_t kUnknownMeasurementTypeLine = 540;
    static constexpr uint32_t kNoInternalChannelLine = 596;

    static constexpr int32_t kErrPhysicalChannelChangeNotSupported = -200452;
    static constexpr int32_t kErrSharedTerminalDiffers = -200573;
    static constexpr int32_t kErrPhysicalChannelNotFound = -200170;
    static constexpr int32_t kErrUnknownMeasurementType = -223744;

    static constexpr nQATTR100::tAttributeID kInternalChannelID = 8600;
    static constexpr nQATTR100::tAttributeID kTerminalConfigurationID = 4247;
    static constexpr nQATTR100::tAttributeID kPhysicalChannelID = 6389;
    static constexpr nQATTR100::tAttributeID kMeasurementTypeID = 1685;

    static constexpr uint32_t kNoInput = 0xFFFFFFFF;
    static constexpr uint32_t kNoInputCode = 269;  // what a scanning protocol may force

    tAITerminalSubExpert() = default;
    tAITerminalSubExpert(const tAITerminalSubExpert&) = delete;
    tAITerminalSubExpert& operator=(const tAITerminalSubExpert&) = delete;
    ~tAITerminalSubExpert() override;

    // Registers 4247, 8600, 6389 and 1685 and takes the first physical channel name; the
    // channel name is the owning channel's, which outlives this part.
    void initialize(tMIOAttributeMap& map, nQEXP200::iTaskFacade& facade,
                    const nQVELRLP100::tDeviceModelRecord* model,
                    const nQEXP200::tPhysicalChannelConfiguration& physicalChannels,
                    iCommittedAttributeChangeHandler* digitizer, const tName& channelName,
                    uint32_t deviceFlag, nQSTAT100::tStatus2& status);

    void compile(nQSTAT100::tStatus2& status);
    // The first channel sets the reference; a later one must agree with it.
    void verifySharedTerminal(uint32_t firstChannel, tName& reference, nQSTAT100::tStatus2& status);
    // A physical channel change of a committed task; true when the status has failed.
    bool commitAttribute(nQEXP200::iAttribute& attribute, nQSTAT100::tStatus2& status) override;
    bool hasSameTerminal(tAITerminalSubExpert& other, nQSTAT100::tStatus2& status);

    const nQVELRLP100::tModelAIChannelDescriptor* findPhysicalTerminalRecord(
        const tName& name, nQSTAT100::tStatus2& status);
    uint32_t getMeasurementTypeCode(nQSTAT100::tStatus2& status);
    uint32_t getMeasurementClass(nQSTAT100::tStatus2& status);
    // Leaves the codes as the caller set them where the rules give none.
    void getInputCodes(const tName& name, uint32_t& positive, uint32_t& negative, uint32_t& third,
                       nQSTAT100::tStatus2& status);
    void changePhysicalChannel(const tName& name, nQSTAT100::tStatus2& status);
    bool checkDeviceName(const tName& device, const tName& channel, nQSTAT100::tStatus2& status);
    const nQVELRLP100::tModelInternalChannel* findInternalChannel(const tName& name,
                                                                  nQSTAT100::tStatus2& status);

    // The channel's protocol, owned by the channel, which outlives this part.
    void setSynchronousScanningProtocol(nQSIG100::tSynchronousScanningProtocol* protocol) {
        mScanningProtocol = protocol;
    }
    const tName& getPhysicalTerminalName() const { return mPhysicalTerminal; }
    const nQVELRLP100::tModelAIChannelDescriptor* getPhysicalTerminalRecord() const {
        return mRecord;
    }

    nQEXP200::tAttribute<tName>& internalChannel() { return m8600; }
    nQEXP200::tAttributeEnum<nQATTR100::tTerminalConfiguration>& terminalConfiguration() {
        return m4247;
    }
    nQEXP200::tAttribute<tName>& physicalChannel() { return m6389; }
    nQEXP200::tAttributeEnum<nQATTR100::tUsageTypeAI>& measurementType() { return m1685; }

  private:
    bool _ready(nQSTAT100::tStatus2& status) const {
        return mInit.check(status, kSourceFile, kNotInitializedLine);
    }
    bool _forcesNoInput(nQSTAT100::tStatus2& status) const;
    const nQVELRLP100::tModelAIInputRecord* _frontEnd() const;
    uint32_t _sharedFilterWord() const;
    void _reportUserSetPhysicalChannel(uint32_t line, nQSTAT100::tStatus2& status) const;

    tInitializationState mInit;
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
    nQEXP200::iTaskFacade* mFacade = nullptr;
    nQEXP200::tAttribute<tName> m8600{kInternalChannelID};
    nQEXP200::tAttributeEnum<nQATTR100::tTerminalConfiguration> m4247{kTerminalConfigurationID};
    nQEXP200::tAttribute<tName> m6389{kPhysicalChannelID};
    nQEXP200::tAttributeEnum<nQATTR100::tUsageTypeAI> m1685{kMeasurementTypeID};
    tName mPhysicalTerminal;
    const nQVELRLP100::tModelAIChannelDescriptor* mRecord = nullptr;  // static board data
    tWatchedPtr<iCommittedAttributeChangeHandler> mDigitizer;
    const tName* mChannelName = nullptr;
    uint32_t mDeviceFlag = 0;
    tName mEndpointDevice;
    nQSIG100::tSynchronousScanningProtocol* mScanningProtocol = nullptr;
};

}  // namespace nQVELX100
