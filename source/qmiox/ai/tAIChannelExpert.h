// The expert of one analog input channel of a task: its own attributes and those of its
// terminal, coupling, resistance, bridge, filter, excitation and input-range sub-experts in one
// map, the per-model and per-descriptor defaults, the attributes shared with the first channel,
// the wiring sub-expert made on demand, the scanning protocols, and what the digitizer reads
// and writes of it. Verification and scaling are built on this.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "package/tClassFrame.h"
#include "qexp/attributeEnumerations.h"
#include "qexp/iInputProviderExpert.h"
#include "qexp/inputExpressions.h"
#include "qexp/tAttribute.h"
#include "qexp/tPhysicalChannelConfiguration.h"
#include "qmior/tInitializationState.h"
#include "qmior/tWatchedPtr.h"
#include "qmiox/ai/tAIBridgeSubExpert.h"
#include "qmiox/ai/tAIChannelCompileRecord.h"
#include "qmiox/ai/tAICouplingSubExpert.h"
#include "qmiox/ai/tAIExcitationSubExpert.h"
#include "qmiox/ai/tAIFilterSubExpert.h"
#include "qmiox/ai/tAIIntervalSubExpert.h"
#include "qmiox/ai/tAIResistanceSubExpert.h"
#include "qmiox/ai/tAITerminalSubExpert.h"
#include "qmiox/ai/tAIWiringSubExpert.h"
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

class tAIChannelExpert : public tScalingChannelExpert,
                         public virtual nQMEX200::iInputProviderExpert {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tAIChannelExpert";
    static constexpr const char* kSourceFile = "tAIChannelExpert";
    static constexpr uint32_t kNameCopyFailedLine = 139;
    static constexpr uint32_t kNotConstructedLine = 145;
    static constexpr uint32_t kTransferMechanismConflictLine = 683;
    static constexpr uint32_t k6284ConflictLine = 695;
    static constexpr uint32_t kTransferConditionConflictLine = 711;
    static constexpr uint32_t kFIFOThresholdAboveDepthLine = 753;
    static constexpr uint32_t kFIFOThresholdConflictLine = 758;
    static constexpr uint32_t kOutsideScaledRangeLine = 474;
    static constexpr uint32_t kPiecewiseSegmentLine = 1222;
    static constexpr uint32_t kPiecewiseSegmentsLine = 1227;
    static constexpr uint32_t kPiecewiseBreakpointsLine = 1232;
    static constexpr uint32_t kPiecewiseStageLine = 1237;
    static constexpr uint32_t kCurrentScaledCoefficientsLine = 1255;
    static constexpr uint32_t kCoefficientsLine = 1260;
    // The auto-zero rules live in tAIChannelExpertInline.cpp, which reports under its name.
    static constexpr const char* kAutoZeroSourceFile = "tAIChannelExpertInline";
    static constexpr uint32_t kAutoZeroListLine = 33;
    static constexpr uint32_t kAutoZeroInternalTerminalLine = 36;
    static constexpr uint32_t kAutoZeroUnknownLine = 64;

    static constexpr int32_t kErrChannelsDisagree = -200106;
    static constexpr int32_t kErrValueNotAllowed = -200077;
    static constexpr int32_t kErrUnknownTerminalConfiguration = -223744;

    static constexpr nQATTR100::tAttributeID kTransferMechanismID = 6177;
    static constexpr nQATTR100::tAttributeID kInputDataTransferConditionID = 6283;
    static constexpr nQATTR100::tAttributeID kFIFOThresholdID = 8972;
    static constexpr nQATTR100::tAttributeID k6284ID = 6284;
    static constexpr nQATTR100::tAttributeID kScanTimeID = 8552;
    static constexpr nQATTR100::tAttributeID kAutoZeroID = 5984;
    static constexpr nQATTR100::tAttributeID kActiveID = 8586;

    // What the registered creator makes: nothing bound, every attribute unset, every operation
    // refused with -50004.
    tAIChannelExpert();
    tAIChannelExpert(nQEXP200::iTaskFacade& facade, tAIDigitizerSubExpert* digitizer,
                     nQEXP200::iChannelExpert* parent, tAIChannelExpert* firstChannel,
                     const tName& name,
                     const nQEXP200::tPhysicalChannelConfiguration& physicalChannels,
                     const nQVELRLP100::tDeviceModelRecord* model,
                     iAICalibrationDataRetriever* retriever, uint32_t deviceFlag,
                     const tName* deviceIdentifier, nQSTAT100::tStatus2& status);
    ~tAIChannelExpert() override;

    // False (-50004) unless the full constructor succeeded.
    bool isReady(nQSTAT100::tStatus2& status) const {
        return mInit.check(status, kSourceFile, kNotConstructedLine);
    }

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

    // The head of the input expression chain; count becomes 1 when it changed since the last
    // call. Null for a channel without input.
    const nQMEX200::iInputExpression* getScaledInputExpression(
        uint32_t& count, nQSTAT100::tStatus2& status) override;

    // The channel's front-end codes into the record, after the shared values are checked
    // against the first channel's. The outs may be null; the input-expression out is the
    // scaler the chain below this channel offers. Every error names the channel.
    void compileChannel(tAIChannelCompileRecord& record, tAIChannelSharedValues& shared,
                        nQEXP200::iChannelExpertScaler** inputExpression,
                        f64kInterval* scaledInterval, uint32_t* thirdCode, uint32_t* couplingValue,
                        const nQVELR100::tScaledRange** range, nQSTAT100::tStatus2& status);
    // An inactive channel (8586 = 0) or one scanned by its accessory takes no part.
    void verifySharedAttributes(tAIChannelSharedValues& shared, nQSTAT100::tStatus2& status);
    // 2, 0 or 1 from 5984; the internal terminals take no auto-zero.
    uint32_t getAutoZeroCode(nQSTAT100::tStatus2& status);
    bool canShareFrontEnd(tAIChannelExpert& other, nQSTAT100::tStatus2& status);

    // Brings excitation and input range up to date and marks the expression for a rebuild
    // where they changed; any out may be null.
    void prepareScaling(const nQVELR100::tScaledRange** range, double* gain, double* offset,
                        nQEXP200::iChannelExpertScaler** childScaler, f64kInterval* scaledInterval,
                        nQSTAT100::tStatus2& status);
    // Rebuilds the input expression where it changed; the offset moves on by the channel's
    // raw sample size unless an error stops it first.
    void buildInputExpression(uint32_t scanSize, uint32_t& byteOffset, nQSTAT100::tStatus2& status);

    // Creates, attaches and builds the wiring sub-expert once, before any wiring query.
    void ensureWiringSubExpert(nQSTAT100::tStatus2& status);

    // Raw codes and volts through the selected range's nominal gain and offset. The mode is the
    // clip flag: a value outside the scaled range is clipped to it with the flag, refused
    // (-200077) without; the bound selector and flags are not used.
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
    const tName& getPhysicalChannelName() const { return mTerminal.getPhysicalTerminalName(); }
    const tName& getDeviceIdentifier() const { return mDeviceIdentifier; }
    tAIDigitizerSubExpert* getDigitizer() const { return mDigitizer.get(); }

    tAITerminalSubExpert& terminal() { return mTerminal; }
    tAICouplingSubExpert& coupling() { return mCoupling; }
    tAIResistanceSubExpert& resistance() { return mResistance; }
    tAIBridgeSubExpert& bridge() { return mBridge; }
    tAIFilterSubExpert& filter() { return mFilter; }
    tAIExcitationSubExpert& excitation() { return mExcitation; }
    tAIIntervalSubExpert& interval() { return mInterval; }
    // Null until the first wiring query.
    tAIWiringSubExpert* wiring() const { return mWiring.get(); }
    tMIOAttributeMap& attributeMap() { return mMap; }
    nQMEX200::tInputPolynomialScaleExpression& polynomialStage() { return mPolynomialStage; }
    nQMEX200::tInputPieceWisePolynomialScaleExpression& piecewiseStage() { return mPiecewiseStage; }
    nQMEX200::tInputLinearScaleExpression& linearStage() { return mLinearStage; }
    nQMEX200::tInputDataSpecification& dataSpecification() { return mDataSpecification; }
    std::vector<double>& scalingCoefficients() { return mScalingCoefficients; }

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
    // -200106 naming the attribute and its coerced value, as an enumeration value or as a
    // number where it is negative.
    void _reportConflict(nQEXP200::tAttribute<int32_t>& attribute, uint32_t line,
                         nQSTAT100::tStatus2& status);
    void _reportConflict(nQEXP200::tAttribute<uint32_t>& attribute, uint32_t line,
                         nQSTAT100::tStatus2& status);
    bool _isScannedByAccessory(nQSTAT100::tStatus2& status) const;
    // What the terminal sub-expert says of the channel's terminal; the record only while the
    // status is good.
    struct tTerminalFacts {
        uint32_t measurementClass = 4;
        const nQVELRLP100::tModelAIChannelDescriptor* record = nullptr;  // static board data
        uint32_t measurementTypeCode = 33;
    };
    tTerminalFacts _terminalFacts(nQSTAT100::tStatus2& status);
    // The excitation choice into the input range's excitation scaling.
    void _selectExcitation(const tTerminalFacts& facts, nQSTAT100::tStatus2& status);
    // A result outside the interval: with the flag the lower end when that lies above it, else
    // the upper end; without the flag -200077.
    double _clipToScaledRange(double result, uint32_t clip, const f64kInterval& interval,
                              nQSTAT100::tStatus2& status) const;
    // The piecewise stage from the coefficients; false (-50150) for a resolution it cannot use.
    bool _setPiecewiseStage(nQSTAT100::tStatus2& status);
    void _setCoefficientsAttribute(nQSTAT100::tStatus2& status);
    void _construct(nQEXP200::iTaskFacade& facade,
                    const nQEXP200::tPhysicalChannelConfiguration& physicalChannels,
                    tAIChannelExpert* firstChannel, const tName* deviceIdentifier,
                    nQSTAT100::tStatus2& status);
    void _registerOwnAttributes(nQSTAT100::tStatus2& status);
    void _runInitializers(nQSTAT100::tStatus2& status);
    void _copySharedTransferValues(tAIChannelExpert& first, nQSTAT100::tStatus2& status);
    void _setJustification();
    // The routing of one id: the attribute, or null for the parent to answer.
    nQEXP200::iAttribute* _findOwn(nQATTR100::tAttributeID id, nQSTAT100::tStatus2& status);

    tInitializationState mInit;
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
    tName mDeviceIdentifier;  // a copy of the digitizer's; kept, not read here
    tWatchedPtr<tAIDigitizerSubExpert> mDigitizer;
    tAITerminalSubExpert mTerminal;
    tAICouplingSubExpert mCoupling;
    tAIResistanceSubExpert mResistance;
    tAIBridgeSubExpert mBridge;
    tAIFilterSubExpert mFilter;
    tAIExcitationSubExpert mExcitation;
    tAIIntervalSubExpert mInterval;
    std::unique_ptr<tAIWiringSubExpert> mWiring;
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
    nQMEX200::tInputPolynomialScaleExpression mPolynomialStage;
    nQMEX200::tInputPieceWisePolynomialScaleExpression mPiecewiseStage;
    nQMEX200::tInputLinearScaleExpression mLinearStage;
    const nQMEX200::iInputExpression* mCurrentExpression = nullptr;  // one of the stages above
    nQMEX200::tInputDataSpecification mDataSpecification;
    uint32_t mExpressionChanged = 1;
    uint32_t mRawSampleSize = 0;
    uint32_t mADCResolution = 0;
    double mJustificationFactor = 1.0;
    uint32_t mJustificationActive = 0;
    uint32_t mDeviceFlag = 0;
    std::vector<double> mScalingCoefficients;
    uint32_t mNoInputFlag = 0;
    iAICalibrationDataRetriever* mRetriever = nullptr;  // the device expert's
};

}  // namespace nQVELX100
