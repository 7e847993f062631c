// The expert of one analog output channel: its 27 attributes with the model's defaults and
// ranges, their export, the channel's output scaling objects and its DAC record, and the
// conversion between raw codes and volts for the framework's scaler.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "package/tClassFrame.h"
#include "qexp/attributeEnumerations.h"
#include "qexp/iAttributeProvider.h"
#include "qexp/iOutputProviderExpert.h"
#include "qexp/outputExpressions.h"
#include "qexp/streamFlavors.h"
#include "qexp/tAttribute.h"
#include "qexp/tPhysicalChannelConfiguration.h"
#include "qmior/aoRefactor/tAO_DACSettings.h"
#include "qmiox/f64kInterval.h"
#include "qmiox/factoryDeleters.h"
#include "qmiox/tScalingChannelExpert.h"
#include "qmiox/terminalNames.h"
#include "qobj/tGUID.h"
#include "qrtx2/iTerminalUtilities.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELX100 {

class iAOCalibrationDataRetriever;

class tAORefactorChannelExpert : public tScalingChannelExpert,
                                 public virtual nQEXP200::iAttributeProvider,
                                 public virtual nQMEX200::iOutputProviderExpert {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tAORefactorChannelExpert";
    static constexpr const char* kSourceFile = "qmiox/aoRefactor/tAORefactorChannelExpert";
    static constexpr uint32_t kNameCopyFailedLine = 121;
    static constexpr uint32_t kNoPhysicalChannelLine = 119;
    static constexpr uint32_t kZeroStepLine = 402;

    static constexpr const char* kDACPrimitiveTypeName = "AODAC";

    // What the registered creator makes: no names, no links, every attribute unset.
    // What the verification chose for the DAC.
    struct tSelection {
        uint32_t bipolar = 1;  // the DAC range is symmetric about the offset
        uint32_t externalReference = 0;
        uint32_t referenceCode = 0;
        uint32_t offsetCode = 7;
        uint32_t externalOffset = 0;
        uint32_t rangeGiven = 0;  // the user fixed the DAC range
    };

    tAORefactorChannelExpert();
    tAORefactorChannelExpert(nQEXP200::iTaskFacade& facade,
                             const nQVELRLP100::tDeviceModelRecord* model,
                             const nQOBJ100::tGUID& device, nQEXP200::iChannelExpert* parent,
                             tAORefactorChannelExpert* firstChannel, const tName& name,
                             const nQEXP200::tPhysicalChannelConfiguration& physicalChannels,
                             uint32_t dacIndex, iAOCalibrationDataRetriever* retriever,
                             nQRTX220::iTerminalUtilities* terminalUtilities,
                             const tName& deviceName, nQSTAT100::tStatus2& status);
    ~tAORefactorChannelExpert() override;

    // The channel's own attributes; the offset attributes only where the model has more than
    // one offset; anything else from the parent channel.
    nQEXP200::iAttribute* queryChannelAttributePtr(nQATTR100::tAttributeID id,
                                                   nQSTAT100::tStatus2& status) override;
    // Null for every id.
    nQEXP200::iAttribute* queryChannelAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                                   nQSTAT100::tStatus2& status) override;
    // The user-desired values of 24 attributes (not 6449, 6389, 6188).
    void exportChannelAttributes(nQOBJ100::iObjectWriter& writer,
                                 nQSTAT100::tStatus2& status) const override;
    // The output-provider part for its class; else the scaling base's answer.
    nQOBJ100::tObject* queryChannelExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                                   nQSTAT100::tStatus2& status) override;

    // iAttributeProvider: the two channel queries.
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override {
        return queryChannelAttributePtr(id, status);
    }
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                          nQSTAT100::tStatus2& status) override {
        return queryChannelAttributePtr(id, channel, status);
    }

    // The head of the output chain, always one.
    const nQMEX200::iOutputExpression* getScaledOutputExpression(
        uint32_t& count, nQSTAT100::tStatus2& status) override;

    // Raw codes times the DAC step and back; no offset is added or removed. A zero step is
    // -50150 and 0 (over an error held, only 0).
    double scaleRawToScaled(double value, uint32_t boundSelector, uint32_t mode, uint32_t* flags,
                            nQSTAT100::tStatus2& status) override;
    double scaleScaledToRaw(double value, uint32_t boundSelector, uint32_t mode, uint32_t* flags,
                            nQSTAT100::tStatus2& status) override;

    // Chooses the DAC range, reference and offset for the requested output limits and checks
    // the transfer flag 6287; repeats the selection only when one of its attributes changed.
    void verify(nQSTAT100::tStatus2& status);
    // The DAC settings entry for the writer, filled from the last verification.
    const nQVELR100::tAO_DACSettings::tChannelRecord& getDACRecord(uint32_t mode,
                                                                   nQSTAT100::tStatus2& status);
    // Builds the chain from volts to DAC codes and its limits, and publishes 6449.
    void configureOutputScaling(uint32_t writerPrimitiveID, uint32_t byteOffset,
                                nQSTAT100::tStatus2& status);

    // The DAC codes of internal reference and offset values; 7 for a value without one.
    uint32_t getReferenceCode(double value, nQSTAT100::tStatus2& status) const;
    uint32_t getOffsetCode(double value, nQSTAT100::tStatus2& status) const;

    // External sources: kind 0 is the reference, kind 1 the offset.
    void resolveExternalReferenceSource(nQSTAT100::tStatus2& status);
    void resolveExternalOffsetSource(nQSTAT100::tStatus2& status);
    uint32_t getExternalReferenceTerminalCode(const tCIString& name, nQSTAT100::tStatus2& status);
    uint32_t getExternalOffsetTerminalCode(const tCIString& name, nQSTAT100::tStatus2& status);
    uint32_t getTerminalCode(const char* name, uint32_t kind, nQSTAT100::tStatus2& status) const;
    bool isExternalTerminal(const tCIString& name, uint32_t kind,
                            nQSTAT100::tStatus2& status) const;
    std::vector<tCIString> listExternalTerminals(uint32_t kind, nQSTAT100::tStatus2& status);
    tCIString qualifyTerminalName(const nQOBJ100::tGUID& device, const std::string& narrowName,
                                  const tCIString& wideName, nQSTAT100::tStatus2& status);

    // What the device expert and the verification read and write.
    uint32_t getDACIndex() const { return mDACIndex; }
    const tName& getPhysicalChannelName() const { return mPhysicalChannel; }
    const nQOBJ100::tGUID& getDevice() const { return mDevice; }
    const nQVELRLP100::tDeviceModelRecord* getDeviceModelRecord() const { return mModel; }
    iAOCalibrationDataRetriever* getCalibrationDataRetriever() const { return mRetriever; }
    nQRTX220::iTerminalUtilities* getTerminalUtilities() const { return mTerminalUtilities; }
    nQMEX200::iStreamFlavor* getOutputStreamFlavor() const { return mFlavor.get(); }
    uint32_t getInitializedFlag() const { return mInitialized; }
    const nQVELR100::tAO_DACSettings::tChannelRecord& getDACRecord() const { return mDACRecord; }
    const f64kInterval& getDACRange() const { return mDACRange; }
    const f64kInterval& getOutputRange() const { return mOutputRange; }
    const tSelection& getSelection() const { return mSelection; }
    // The verification's choice of the DAC range, offset included.
    void setDACRange(const f64kInterval& range) { mDACRange = range; }
    const std::vector<double>& getCalibrationCoefficients() const { return mCoefficients; }
    const nQMEX200::tOutputPolynomialScaleExpression& getPolynomial() const { return mPolynomial; }
    const nQMEX200::tOutputLinearScaleExpression& getGainStage() const { return mGainStage; }
    const nQMEX200::tOutputLinearScaleExpression& getCalibrationStage() const {
        return mCalibrationStage;
    }
    const nQMEX200::tOutputDataSpecification& getDataSpecification() const {
        return mDataSpecification;
    }
    const nQMEX200::tOutputLimitVerifyingExpression& getLimitVerifying() const {
        return mLimitVerifying;
    }

    nQEXP200::tAttribute<uint32_t>& attribute6202() { return m6202; }
    nQEXP200::tAttribute<uint32_t>& attribute307() { return m307; }
    nQEXP200::tAttributeEnum<nQATTR100::tDataTransferActiveTransferMode>& transferMechanism() {
        return m308;
    }
    nQEXP200::tAttributeEnum<nQATTR100::tOutputDataTransferCondition>& transferCondition() {
        return m6204;
    }
    nQEXP200::tAttribute<uint32_t>& attribute6287() { return m6287; }
    nQEXP200::tAttribute<uint32_t>& groundingAllowed() { return m6192; }
    nQEXP200::tAttribute<uint32_t>& groundReference() { return m304; }
    nQEXP200::tAttribute<std::vector<double>>& scalingCoefficients() { return m6449; }
    nQEXP200::tAttribute<tName>& qualifiedName() { return m6389; }

  private:
    // One external source's attributes, code and report lines.
    struct tExternalSource;

    nQEXP200::iAttribute* _ownAttribute(nQATTR100::tAttributeID id);
    void resolveUserRange(nQSTAT100::tStatus2& status);
    bool resolveReferenceValue(double& r, nQSTAT100::tStatus2& status);
    bool resolveOffsetValue(double& o, nQSTAT100::tStatus2& status);
    void selectDACRangeReferenceOffset(nQSTAT100::tStatus2& status);
    void _resolveExternalSource(const tExternalSource& source, nQSTAT100::tStatus2& status);
    uint32_t _externalTerminalCode(const tExternalSource& source, const tCIString& name,
                                   nQSTAT100::tStatus2& status);
    double _step(nQSTAT100::tStatus2& status) const;

    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
    tName mPhysicalChannel;
    nQOBJ100::tGUID mDevice;
    nQRTX220::iTerminalUtilities* mTerminalUtilities = nullptr;  // the device expert's

    // Declared in the table's order; destroyed in reverse.
    nQEXP200::tAttribute<uint32_t> m6202{6202};
    nQEXP200::tAttribute<uint32_t> m307{307};
    nQEXP200::tAttribute<double> m6190{6190};
    nQEXP200::tAttribute<double> m6189{6189};
    nQEXP200::tAttributeEnum<nQATTR100::tTerminalConfiguration> m6286{6286};
    nQEXP200::tAttributeEnum<nQATTR100::tChannelType> m6271{6271};
    nQEXP200::tAttributeEnum<nQATTR100::tUsageTypeAO> m4360{4360};
    nQEXP200::tAttributeEnum<nQATTR100::tVoltageUnits> m4484{4484};
    nQEXP200::tAttribute<double> m4486{4486};
    nQEXP200::tAttribute<double> m4487{4487};
    nQEXP200::tAttributeEnum<nQATTR100::tCurrentUnits> m4361{4361};
    nQEXP200::tAttributeEnum<nQATTR100::tDataTransferActiveTransferMode> m308{308};
    nQEXP200::tAttributeEnum<nQATTR100::tOutputDataTransferCondition> m6204{6204};
    nQEXP200::tAttribute<uint32_t> m6287{6287};
    nQEXP200::tAttribute<uint32_t> m6192{6192};
    nQEXP200::tAttribute<uint32_t> m304{304};
    nQEXP200::tAttribute<tName> m8786{8786};
    nQEXP200::tAttributeEnum<nQATTR100::tSourceSelection> m306{306};
    nQEXP200::tAttribute<double> m6194{6194};
    nQEXP200::tAttribute<tName> m8788{8788};
    nQEXP200::tAttributeEnum<nQATTR100::tSourceSelection> m8787{8787};
    nQEXP200::tAttribute<double> m8789{8789};
    nQEXP200::tAttribute<std::vector<double>> m6449{6449};
    nQEXP200::tAttribute<tName> m6438{6438};
    nQEXP200::tAttribute<tName> m6389{6389};
    nQEXP200::tAttributeEnum<nQATTR100::tResolutionType> m6187{6187};
    nQEXP200::tAttribute<double> m6188{6188};

    nQMEX200::tOutputLinearScaleExpression mGainStage;
    nQMEX200::tOutputDataSpecification mDataSpecification;
    nQMEX200::tOutputLimitVerifyingExpression mLimitVerifying;
    nQMEX200::tOutputLinearScaleExpression mCalibrationStage;
    f64kInterval mOutputRange;
    f64kInterval mDACRange;
    tSelection mSelection;
    uint32_t mDACIndex = 0;
    iAOCalibrationDataRetriever* mRetriever = nullptr;  // the device expert's
    uint32_t mInitialized = 0;
    std::vector<double> mCoefficients;
    nQMEX200::tOutputPolynomialScaleExpression mPolynomial;
    nQVELR100::tAO_DACSettings::tChannelRecord mDACRecord;
    std::unique_ptr<nQMEX200::iStreamFlavor, tFactoryStreamFlavorDeleter> mFlavor;
};

}  // namespace nQVELX100
