#include "qmiox/ai/tAIChannelExpert.h"

#include <new>

#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tAIChannelExpertAttributeHash.h"
#include "qsig/tSynchronousScanningMaster.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tAIChannelExpert, tScalingChannelExpert)

namespace {

// The AI sub-record's data path, or null.
const nQVELRLP100::tModelAIDataPathRecord* dataPathOf(const nQVELRLP100::tDeviceModelRecord* m) {
    return m != nullptr && m->analogInput != nullptr ? m->analogInput->dataPath : nullptr;
}

uint32_t adcResolutionOf(const nQVELRLP100::tDeviceModelRecord* model) {
    if (model == nullptr || model->analogInput == nullptr) return 0;
    const auto* frontEnd = model->analogInput->frontEnd;
    return frontEnd != nullptr && frontEnd->adc != nullptr ? frontEnd->adc->resolution : 0;
}

// The coerced value of the first channel (after its retrieval strategy) into this one's.
template <class tAttr>
void copyCoerced(tAttr& from, tAttr& to, nQSTAT100::tStatus2& status) {
    const auto& value = from.getCoercedValue(status);
    if (status.code < 0) return;
    if (to.peekCoercedValue() != value) to.setCoercedValue(value, status);
}

}  // namespace

tAIChannelExpert::tAIChannelExpert() = default;

tAIChannelExpert::tAIChannelExpert(nQEXP200::iTaskFacade& facade, tAIDigitizerSubExpert* digitizer,
                                   nQEXP200::iChannelExpert* parent, tAIChannelExpert* firstChannel,
                                   const tName& name,
                                   const nQEXP200::tPhysicalChannelConfiguration& physicalChannels,
                                   const nQVELRLP100::tDeviceModelRecord* model,
                                   iAICalibrationDataRetriever* retriever, uint32_t deviceFlag,
                                   const tName* deviceIdentifier, nQSTAT100::tStatus2& status)
    : tScalingChannelExpert(name, facade, parent, status),
      mModel(model),
      mDeviceIdentifier(deviceIdentifier),
      mDigitizer(digitizer),
      mRetriever(retriever) {
    mADCResolution = adcResolutionOf(model);
    mDeviceFlag = deviceFlag;
    if (status.code < 0) return;
    if (getChannelName().isAllocationFailed()) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile,
                            kNameCopyFailedLine);
        return;
    }
    const auto& names = physicalChannels.getPhysicalChannelNameVtrRef();
    if (!names.empty()) mPhysicalChannel = names.front();
    if (mPhysicalChannel.isAllocationFailed()) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return;
    }
    mMap.initialize(tAIChannelExpertAttributeHash::getInstance(), &facade, status);
    _registerOwnAttributes(status);
    if (status.code < 0) return;
    m6448.setDefault({}, status);
    if (firstChannel != nullptr) _copySharedTransferValues(*firstChannel, status);
    const auto* dataPath = dataPathOf(model);
    if (dataPath != nullptr && dataPath->leftJustifiedFlag != 0) {
        const uint32_t exponent = (dataPath->bytesPerSample * 8 - mADCResolution) % 32;
        mJustificationFactor = static_cast<double>(uint64_t{1} << exponent);
        mJustificationActive = 1;
    }
}

tAIChannelExpert::~tAIChannelExpert() = default;

void tAIChannelExpert::_registerOwnAttributes(nQSTAT100::tStatus2& status) {
    nQEXP200::tAttributeBase* const attributes[] = {&m6432, &m5984, &m6430, &m6431, &m6438,  &m6271,
                                                    &m7506, &m6385, &m9048, &m6177, &m6283,  &m8972,
                                                    &m104,  &m6284, &m6392, &m6168, &m10681, &m80,
                                                    &m8922, &m6448, &m6436, &m8552, &m8586};
    m6432.checkAllocation(status);
    m6431.checkAllocation(status);
    m6438.checkAllocation(status);
    m6448.checkAllocation(status);
    m6436.checkAllocation(status);
    for (nQEXP200::tAttributeBase* attribute : attributes) {
        if (status.code < 0) return;
        mMap.registerAttribute(*attribute, status);
    }
}

void tAIChannelExpert::_copySharedTransferValues(tAIChannelExpert& first,
                                                 nQSTAT100::tStatus2& status) {
    copyCoerced(first.m6177, m6177, status);
    copyCoerced(first.m6284, m6284, status);
    copyCoerced(first.m6283, m6283, status);
}

nQEXP200::iAttribute* tAIChannelExpert::queryChannelAttributePtr(nQATTR100::tAttributeID id,
                                                                 const tName& channel,
                                                                 nQSTAT100::tStatus2& status) {
    if (status.code < 0 || getParentChannelExpert() == nullptr) return nullptr;
    return getParentChannelExpert()->queryChannelAttributePtr(id, channel, status);
}

nQEXP200::iAttribute* tAIChannelExpert::queryChannelAttributePtr(nQATTR100::tAttributeID id,
                                                                 nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    nQEXP200::iAttribute* found = nullptr;
    if (id == kTransferMechanismID) {
        found = &m6177;
    } else if (id == kFIFOThresholdID) {
        const auto* options = mModel != nullptr && mModel->analogInput != nullptr
                                  ? mModel->analogInput->options
                                  : nullptr;
        if (options != nullptr && options->customThresholdFlag != 0) found = &m8972;
    } else {
        found = mMap.getAttributePtr(id, status);
    }
    if (found == nullptr && getParentChannelExpert() != nullptr)
        found = getParentChannelExpert()->queryChannelAttributePtr(id, status);
    return found;
}

void tAIChannelExpert::exportChannelAttributes(nQOBJ100::iObjectWriter& writer,
                                               nQSTAT100::tStatus2& status) const {
    mMap.exportAttributes(writer, status);
    if (getParentChannelExpert() != nullptr)
        getParentChannelExpert()->exportChannelAttributes(writer, status);
}

nQOBJ100::tObject* tAIChannelExpert::queryChannelExpertInterface(
    const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    try {
        if (interfaceClass.getClassIDWord() ==
            &nQSIG100::iSynchronousScanningProtocol::kClassIDWord) {
            if (!mScanningProtocol) {
                auto protocol = std::make_unique<nQSIG100::tSynchronousScanningProtocol>(status);
                protocol->setChannelName(getChannelName().str(), status);
                if (status.code < 0) return nullptr;
                mScanningProtocol = std::move(protocol);
            }
            return mScanningProtocol.get();
        }
        if (interfaceClass.getClassIDWord() == &nQSIG100::iTrackHoldProtocol::kClassIDWord) {
            if (!mTrackHoldProtocol) {
                auto protocol = std::make_unique<nQSIG100::tTrackHoldProtocol>(status);
                if (status.code < 0) return nullptr;
                mTrackHoldProtocol = std::move(protocol);
            }
            return mTrackHoldProtocol.get();
        }
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return nullptr;
    }
    return tScalingChannelExpert::queryChannelExpertInterface(interfaceClass, status);
}

double tAIChannelExpert::scaleRawToScaled(double value, uint32_t, uint32_t, uint32_t*,
                                          nQSTAT100::tStatus2&) {
    return value;
}

double tAIChannelExpert::scaleScaledToRaw(double value, uint32_t, uint32_t, uint32_t*,
                                          nQSTAT100::tStatus2&) {
    return value;
}

void tAIChannelExpert::setScanTimeOffset(const f64k& offset, nQSTAT100::tStatus2& status) {
    f64k value = offset;
    if (!value.isKnown() && status.code >= 0) value = 0.0;
    if (mTrackHoldProtocol && status.code >= 0 && mTrackHoldProtocol->isActive(status))
        value = mTrackHoldProtocol->getScanTime(status);
    const double seconds = value.getValue(status);
    if (status.code < 0) return;
    if (m8552.getState() == nQEXP200::iAttribute::kStateUserSet &&
        m8552.getUserDesiredValue() == seconds && m8552.getCommittalStrategy() == nullptr)
        return;
    m8552.setUserDesiredValue(seconds, status);
}

}  // namespace nQVELX100
