// The expert of one analog input channel of a task. This build holds the channel's own
// attributes and what the digitizer reads and writes of it: the shared transfer attributes, the
// raw sample size, the no-input flag, the scanning protocols and the scan time offset. The
// sub-experts, the per-model initializers, verification and scaling come later.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "package/tClassFrame.h"
#include "qexp/attributeEnumerations.h"
#include "qexp/tAttribute.h"
#include "qexp/tPhysicalChannelConfiguration.h"
#include "qmiox/f64k.h"
#include "qmiox/tMIOAttributeMap.h"
#include "qmiox/tScalingChannelExpert.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}
namespace nQSIG100 {
class tSynchronousScanningProtocol;
class tTrackHoldProtocol;
}  // namespace nQSIG100

namespace nQVELX100 {

class iAICalibrationDataRetriever;
class tAIDigitizerSubExpert;

class tAIChannelExpert : public tScalingChannelExpert {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tAIChannelExpert";
    static constexpr const char* kSourceFile = "tAIChannelExpert";
    static constexpr uint32_t kNameCopyFailedLine = 139;

    static constexpr nQATTR100::tAttributeID kTransferMechanismID = 6177;
    static constexpr nQATTR100::tAttributeID kInputDataTransferConditionID = 6283;
    static constexpr nQATTR100::tAttributeID kFIFOThresholdID = 8972;
    static constexpr nQATTR100::tAttributeID k6284ID = 6284;
    static constexpr nQATTR100::tAttributeID kScanTimeID = 8552;

    // What the registered creator makes: nothing bound, every attribute unset.
    tAIChannelExpert();
    tAIChannelExpert(nQEXP200::iTaskFacade& facade, tAIDigitizerSubExpert* digitizer,
                     nQEXP200::iChannelExpert* parent, tAIChannelExpert* firstChannel,
                     const tName& name,
                     const nQEXP200::tPhysicalChannelConfiguration& physicalChannels,
                     const nQVELRLP100::tDeviceModelRecord* model,
                     iAICalibrationDataRetriever* retriever, uint32_t deviceFlag,
                     const tName* deviceIdentifier, nQSTAT100::tStatus2& status);
    ~tAIChannelExpert() override;

    // The framework's channel interface.
    nQEXP200::iAttribute* queryChannelAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                                   nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryChannelAttributePtr(nQATTR100::tAttributeID id,
                                                   nQSTAT100::tStatus2& status) override;
    void exportChannelAttributes(nQOBJ100::iObjectWriter& writer,
                                 nQSTAT100::tStatus2& status) const override;
    // The scanning protocols, made on the first request; else the scaling base's answer.
    nQOBJ100::tObject* queryChannelExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                                   nQSTAT100::tStatus2& status) override;

    // The scaling stages pass values through unchanged until the channel's scaling exists.
    double scaleRawToScaled(double value, uint32_t boundSelector, uint32_t mode, uint32_t* flags,
                            nQSTAT100::tStatus2& status) override;
    double scaleScaledToRaw(double value, uint32_t boundSelector, uint32_t mode, uint32_t* flags,
                            nQSTAT100::tStatus2& status) override;

    // The offset of this channel in the scan into attribute 8552; a track-and-hold protocol
    // that is active gives its own scan time instead.
    void setScanTimeOffset(const f64k& offset, nQSTAT100::tStatus2& status);

    // The protocol made by a query for it; null until then. Not handed over.
    nQSIG100::tSynchronousScanningProtocol* getSynchronousScanningProtocol() const {
        return mScanningProtocol.get();
    }
    uint32_t getRawSampleSize() const { return mRawSampleSize; }
    void setRawSampleSize(uint32_t bytes) { mRawSampleSize = bytes; }
    uint32_t getNoInputFlag() const { return mNoInputFlag; }
    void setNoInputFlag(uint32_t flag) { mNoInputFlag = flag; }
    uint32_t getDeviceFlag() const { return mDeviceFlag; }
    uint32_t getADCResolution() const { return mADCResolution; }
    double getJustificationFactor() const { return mJustificationFactor; }
    uint32_t getJustificationActive() const { return mJustificationActive; }
    iAICalibrationDataRetriever* getCalibrationDataRetriever() const { return mRetriever; }
    const nQVELRLP100::tDeviceModelRecord* getDeviceModelRecord() const { return mModel; }
    const tName& getPhysicalChannelName() const { return mPhysicalChannel; }
    tAIDigitizerSubExpert* getDigitizer() const { return mDigitizer; }
    const tName* getDeviceIdentifier() const { return mDeviceIdentifier; }

    nQEXP200::tAttributeEnum<nQATTR100::tDataTransferActiveTransferMode>& transferMechanism() {
        return m6177;
    }
    nQEXP200::tAttribute<uint32_t>& attribute6284() { return m6284; }
    nQEXP200::tAttributeEnum<nQATTR100::tInputDataTransferCondition>& transferCondition() {
        return m6283;
    }
    nQEXP200::tAttribute<uint32_t>& fifoThreshold() { return m8972; }
    nQEXP200::tAttribute<double>& scanTime() { return m8552; }

  private:
    void _registerOwnAttributes(nQSTAT100::tStatus2& status);
    void _copySharedTransferValues(tAIChannelExpert& first, nQSTAT100::tStatus2& status);

    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
    const tName* mDeviceIdentifier = nullptr;  // the digitizer's; kept, not read here
    tAIDigitizerSubExpert* mDigitizer = nullptr;
    tName mPhysicalChannel;
    tMIOAttributeMap mMap;

    nQEXP200::tAttribute<tName> m6432{6432};
    nQEXP200::tAttributeEnum<nQATTR100::tAutoZeroType> m5984{5984};
    nQEXP200::tAttribute<double> m6430{6430};
    nQEXP200::tAttribute<tName> m6431{6431};
    nQEXP200::tAttribute<tName> m6438{6438};
    nQEXP200::tAttributeEnum<nQATTR100::tChannelType> m6271{6271};
    nQEXP200::tAttributeEnum<nQATTR100::tCJCCapability> m7506{7506};
    nQEXP200::tAttribute<int32_t> m6385{6385};
    nQEXP200::tAttribute<uint32_t> m9048{9048};
    nQEXP200::tAttributeEnum<nQATTR100::tDataTransferActiveTransferMode> m6177{6177};
    nQEXP200::tAttributeEnum<nQATTR100::tInputDataTransferCondition> m6283{6283};
    nQEXP200::tAttribute<uint32_t> m8972{8972};
    nQEXP200::tAttribute<uint32_t> m104{104};
    nQEXP200::tAttribute<uint32_t> m6284{6284};
    nQEXP200::tAttribute<uint32_t> m6392{6392};
    nQEXP200::tAttribute<double> m6168{6168};
    nQEXP200::tAttributeEnum<nQATTR100::tAINativeUnits> m10681{10681};
    nQEXP200::tAttributeEnum<nQATTR100::tDataJustification> m80{80};
    nQEXP200::tAttribute<uint32_t> m8922{8922};
    nQEXP200::tAttribute<std::vector<double>> m6448{6448};
    nQEXP200::tAttribute<tName> m6436{6436};
    nQEXP200::tAttribute<double> m8552{8552};
    nQEXP200::tAttribute<uint32_t> m8586{8586};

    std::unique_ptr<nQSIG100::tSynchronousScanningProtocol> mScanningProtocol;
    std::unique_ptr<nQSIG100::tTrackHoldProtocol> mTrackHoldProtocol;
    uint32_t mRawSampleSize = 0;
    uint32_t mADCResolution = 0;
    double mJustificationFactor = 1.0;
    uint32_t mJustificationActive = 0;
    uint32_t mDeviceFlag = 0;
    uint32_t mNoInputFlag = 0;
    iAICalibrationDataRetriever* mRetriever = nullptr;  // the device expert's
};

}  // namespace nQVELX100
