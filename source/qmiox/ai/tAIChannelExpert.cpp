/*
 * Builds one AI channel out of sub-experts that share a single attribute map, and answers
 * attribute and interface queries for it. Construction fills the map, runs the model's
 * initializers on it and then takes over some values of the task's first channel. Later queries
 * pass through _findOwn, which hides attributes the hardware or the measurement does not support,
 * and go on to the parent channel expert when nothing is found here. The wiring sub-expert and the
 * two protocol objects are created only when first asked for.
 */
#include "qmiox/ai/tAIChannelExpert.h"

#include <cstring>
#include <new>

#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/ai/channelFrontEnd.h"
#include "qmiox/ai/tAIDigitizerSubExpert.h"
#include "qmiox/tAIChannelExpertAttributeHash.h"
#include "qmiox/tModelAttributeInitializerTable.h"
#include "qmiox/tSpecialChannelInitializerTable.h"
#include "qsig/tSynchronousScanningMaster.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tAIChannelExpert, tScalingChannelExpert, nQMEX200::iInputProviderExpert)

namespace {

// The ids the wiring sub-expert answers.
constexpr nQATTR100::tAttributeID kWiringIDs[] = {8649, 8650, 8654, 8655, 8657,  8658,
                                                  8659, 8660, 8677, 8853, 10676, 10677};
// Answered only when the model has a bridge front end and the channel's measurement class is 1.
constexpr nQATTR100::tAttributeID kBridgeGroupIDs[] = {135, 148, 6124, 8661};
// Depends on the model's excitation record alone; the measurement class plays no part.
constexpr nQATTR100::tAttributeID kExcitationGroupIDs[] = {6132, 6133, 6134, 6139, 6140, 6275};
constexpr nQATTR100::tAttributeID kCutoffID = 6147;
constexpr nQATTR100::tAttributeID kResistanceConfigurationID = 6273;

constexpr uint32_t kResistanceClass = 0;
constexpr uint32_t kBridgeClass = 1;

template <std::size_t N>
bool isOneOf(nQATTR100::tAttributeID id, const nQATTR100::tAttributeID (&ids)[N]) {
    for (nQATTR100::tAttributeID listed : ids)
        if (listed == id) return true;
    return false;
}

// The AI sub-record's data path, or null.
const nQVELRLP100::tModelAIDataPathRecord* dataPathOf(const nQVELRLP100::tDeviceModelRecord* m) {
    return m != nullptr && m->analogInput != nullptr ? m->analogInput->dataPath : nullptr;
}

// Gives 0 when a link on the way to the ADC record is missing, so the constructor can call it
// before _construct has checked the model.
uint32_t adcResolutionOf(const nQVELRLP100::tDeviceModelRecord* model) {
    if (model == nullptr || model->analogInput == nullptr) return 0;
    const auto* frontEnd = model->analogInput->frontEnd;
    return frontEnd != nullptr && frontEnd->adc != nullptr ? frontEnd->adc->resolution : 0;
}

// The coerced value of the first channel (after its retrieval strategy) into this one's.
template <class tAttr>
void copyCoerced(tAttr& from, tAttr& to, nQSTAT100::tStatus2& status) {
    // The read can fail, so the status is tested before the value is used. An equal value is not
    // written again.
    const auto& value = from.getCoercedValue(status);
    if (status.code < 0) return;
    if (to.peekCoercedValue() != value) to.setCoercedValue(value, status);
}

// A model without routing or without an accessory name simply does not match, which keeps null
// away from strcmp. The comparison is case-sensitive.
bool hasAccessoryName(const nQVELRLP100::tDeviceModelRecord* model, const char* name) {
    if (model == nullptr || model->routing == nullptr || model->routing->accessoryName == nullptr)
        return false;
    return std::strcmp(model->routing->accessoryName, name) == 0;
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
      mDigitizer(digitizer),
      mRetriever(retriever) {
    // The resolution and the device flag are set before _construct, which hands the flag to the
    // terminal and interval sub-experts and needs the resolution for the justification factor.
    mADCResolution = adcResolutionOf(model);
    mDeviceFlag = deviceFlag;
    if (!mInit.begin(status, kSourceFile, kNotConstructedLine)) return;
    tInitializationScope scope(mInit, status);
    _construct(facade, physicalChannels, firstChannel, deviceIdentifier, status);
}

// The order matters: map first, then the sub-experts and own attributes that register in it, then
// the terminal lookup, the initializers and last the values of the first channel.
void tAIChannelExpert::_construct(nQEXP200::iTaskFacade& facade,
                                  const nQEXP200::tPhysicalChannelConfiguration& physicalChannels,
                                  tAIChannelExpert* firstChannel, const tName* deviceIdentifier,
                                  nQSTAT100::tStatus2& status) {
    // The string records a failed copy instead of throwing, so the name that the base class stored
    // has to be checked here.
    if (getChannelName().isAllocationFailed()) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile,
                            kNameCopyFailedLine);
        return;
    }
    // Later code relies on this check: _runInitializers dereferences the model and _findOwn reads
    // its analogInput without testing either again.
    if (mModel == nullptr || mModel->analogInput == nullptr || mModel->routing == nullptr) {
        nQVELR100::setCode(status, nQVELR100::kErrNullPointer);
        return;
    }
    if (deviceIdentifier != nullptr) {
        mDeviceIdentifier = *deviceIdentifier;
        if (mDeviceIdentifier.isAllocationFailed()) {
            nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
            return;
        }
    }
    mMap.initialize(tAIChannelExpertAttributeHash::getInstance(), &facade, status);
    // The sub-experts see the digitizer only through its change-handler interface.
    iCommittedAttributeChangeHandler* handler = mDigitizer.get();
    mTerminal.initialize(mMap, facade, mModel, physicalChannels, handler, getChannelName(),
                         mDeviceFlag, status);
    mCoupling.attach(mMap, mModel, status);
    mResistance.attach(mMap, mModel, status);
    mBridge.attach(mMap, facade, mModel, status);
    mFilter.attach(mMap, channelFrontEndOf(mModel), status);
    mExcitation.attach(mMap, facade, mModel, status);
    mInterval.attach(mMap, facade, mModel, handler, getChannelName(), mDeviceFlag, status);
    _registerOwnAttributes(status);
    // Has to precede _runInitializers, which picks the special initializer by the terminal record
    // found here.
    mTerminal.findPhysicalTerminalRecord(mTerminal.getPhysicalTerminalName(), status);
    _runInitializers(status);
    m6448.setDefault({}, status);
    // Comes after the initializers so that the first channel's values win over what the model set
    // up. The first channel itself is built with a null pointer here and keeps its own values.
    if (firstChannel != nullptr && status.isNotFatal())
        _copySharedTransferValues(*firstChannel, status);
    if (status.isNotFatal()) _setJustification();
}

tAIChannelExpert::~tAIChannelExpert() = default;

// The allocation checks come first because registerInOrder tests the status before each attribute:
// a fatal failure found by them keeps this whole group out of the map.
void tAIChannelExpert::_registerOwnAttributes(nQSTAT100::tStatus2& status) {
    m6432.checkAllocation(status);
    m6431.checkAllocation(status);
    m6438.checkAllocation(status);
    m6448.checkAllocation(status);
    m6436.checkAllocation(status);
    registerInOrder(mMap, status, {&m6432,  &m5984, &m6430, &m6431, &m6438, &m6271, &m7506, &m6385,
                                   &m9048,  &m6177, &m6283, &m8972, &m104,  &m6284, &m6392, &m6168,
                                   &m10681, &m80,   &m8922, &m6448, &m6436, &m8552, &m8586});
}

// The model's initializer runs before the special one, so for a special channel the later one has
// the last word on attributes both set. A model without a row, or with no entry for AI channels,
// skips the first step only.
void tAIChannelExpert::_runInitializers(nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    const tAttributeInitializerFunction* row = findModelAttributeInitializers(*mModel);
    if (row != nullptr && row[kAIChannel] != nullptr) row[kAIChannel](mMap, status);
    if (status.isFatal()) return;
    // Only a found descriptor names a special initializer; one that matches none runs none.
    const auto* descriptor = mTerminal.getPhysicalTerminalRecord();
    if (descriptor == nullptr) return;
    const tAttributeInitializerFunction special =
        findSpecialChannelAttributeInitializer(*descriptor);
    if (special != nullptr) special(mMap, status);
}

// Copies 6177, 6284 and 6283, which the channels on one front end must share. Once the status has
// failed, the remaining calls copy nothing.
void tAIChannelExpert::_copySharedTransferValues(tAIChannelExpert& first,
                                                 nQSTAT100::tStatus2& status) {
    copyCoerced(first.m6177, m6177, status);
    copyCoerced(first.m6284, m6284, status);
    copyCoerced(first.m6283, m6283, status);
}

void tAIChannelExpert::_setJustification() {
    const auto* dataPath = dataPathOf(mModel);
    if (dataPath == nullptr || dataPath->leftJustifiedFlag == 0) return;
    // Left-justified samples carry the unused low bits as zeros. An exponent outside 1 to 31
    // (a resolution at or above the sample width) has no such bits: no factor.
    const int64_t exponent = int64_t{dataPath->bytesPerSample} * 8 - int64_t{mADCResolution};
    // With 4-byte samples and a 24-bit resolution the exponent is 32 - 24 = 8 and the factor 256.
    // The upper bound also turns away a resolution of 0 with 4-byte samples, where the exponent
    // would be 32.
    if (exponent < 1 || exponent > 31) return;
    mJustificationFactor = static_cast<double>(uint64_t{1} << exponent);
    mJustificationActive = 1;
}

// Queries that name a channel go straight to the parent; the name is not compared with this
// channel's own.
nQEXP200::iAttribute* tAIChannelExpert::queryChannelAttributePtr(nQATTR100::tAttributeID id,
                                                                 const tName& channel,
                                                                 nQSTAT100::tStatus2& status) {
    if (!isReady(status) || getParentChannelExpert() == nullptr) return nullptr;
    return getParentChannelExpert()->queryChannelAttributePtr(id, channel, status);
}

// Null with a good status means that this channel does not offer the attribute, and the caller
// then asks the parent. The gates decide this even for attributes that are registered in the map.
nQEXP200::iAttribute* tAIChannelExpert::_findOwn(nQATTR100::tAttributeID id,
                                                 nQSTAT100::tStatus2& status) {
    const auto* frontEnd = channelFrontEndOf(mModel);
    // Returned directly from the member, without a map lookup or a condition.
    if (id == kTransferMechanismID) return &m6177;
    if (id == kFIFOThresholdID) {
        const auto* options = mModel->analogInput->options;
        return options != nullptr && options->customThresholdFlag != 0 ? &m8972 : nullptr;
    }
    if (id == kCutoffID)
        return mFilter.getCutoffCount() != 0 ? mMap.getAttributePtr(id, status) : nullptr;
    // The front end is tested first, so the measurement class, whose lookup can fail, is worked
    // out only on models that have a resistance record. The bridge group below follows the same
    // pattern.
    if (id == kResistanceConfigurationID) {
        if (frontEnd == nullptr || frontEnd->resistance == nullptr) return nullptr;
        const uint32_t measurementClass = mTerminal.getMeasurementClass(status);
        return measurementClass == kResistanceClass ? mMap.getAttributePtr(id, status) : nullptr;
    }
    if (isOneOf(id, kBridgeGroupIDs)) {
        if (frontEnd == nullptr || frontEnd->bridge == nullptr) return nullptr;
        const uint32_t measurementClass = mTerminal.getMeasurementClass(status);
        return measurementClass == kBridgeClass ? mMap.getAttributePtr(id, status) : nullptr;
    }
    if (isOneOf(id, kExcitationGroupIDs))
        return frontEnd != nullptr && frontEnd->excitation != nullptr
                   ? mMap.getAttributePtr(id, status)
                   : nullptr;
    if (isOneOf(id, kWiringIDs)) {
        // Builds the wiring names on first use. The status test after it guards mWiring, which is
        // still null when creation failed.
        ensureWiringSubExpert(status);
        return status.isNotFatal() ? mWiring->getAttributePtr(id, status) : nullptr;
    }
    return mMap.getAttributePtr(id, status);
}

nQEXP200::iAttribute* tAIChannelExpert::queryChannelAttributePtr(nQATTR100::tAttributeID id,
                                                                 nQSTAT100::tStatus2& status) {
    if (!isReady(status)) return nullptr;
    nQEXP200::iAttribute* found = _findOwn(id, status);
    // Separates a failed lookup from an attribute that is not offered: after a failure the parent
    // is not asked, and a pointer already found is dropped.
    if (status.isFatal()) return nullptr;
    if (found == nullptr && getParentChannelExpert() != nullptr)
        found = getParentChannelExpert()->queryChannelAttributePtr(id, status);
    return found;
}

void tAIChannelExpert::exportChannelAttributes(nQOBJ100::iObjectWriter& writer,
                                               nQSTAT100::tStatus2& status) const {
    if (!isReady(status)) return;
    // Goes to the map directly, so the conditions of _findOwn do not filter what is exported.
    mMap.exportAttributes(writer, status);
    if (getParentChannelExpert() != nullptr)
        getParentChannelExpert()->exportChannelAttributes(writer, status);
}

void tAIChannelExpert::ensureWiringSubExpert(nQSTAT100::tStatus2& status) {
    if (!isReady(status)) return;
    if (!mWiring) {
        std::unique_ptr<tAIWiringSubExpert> wiring;
        try {
            wiring = std::make_unique<tAIWiringSubExpert>();
        } catch (const std::bad_alloc&) {
            nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
            return;
        }
        wiring->attach(mMap, *getTaskFacade(), mModel, status);
        if (status.isFatal()) return;
        mWiring = std::move(wiring);
    }
    // Attached and built are separate states. If building the names fails, the sub-expert stays
    // attached, and the next call repeats only the steps from here on.
    if (mWiring->isBuilt()) return;
    uint32_t positive = tAITerminalSubExpert::kNoInput;
    uint32_t negative = tAITerminalSubExpert::kNoInput;
    uint32_t third = 0;
    mTerminal.getInputCodes(mTerminal.getPhysicalTerminalName(), positive, negative, third, status);
    // The results of these two calls are dropped; they matter for the status, so a channel whose
    // class or type code cannot be determined gets no terminal names.
    mTerminal.getMeasurementClass(status);
    mTerminal.getMeasurementTypeCode(status);
    if (status.isFatal()) return;
    if (hasAccessoryName(mModel, "KV-W410"))
        mWiring->buildBridgeModuleTerminalNames(positive, negative, status);
    else
        mWiring->buildTerminalNames(positive, negative, status);
    if (status.isNotFatal()) mWiring->markBuilt();
}

// Hands out the current expression on each call but writes count only on the first call after a
// change, setting it to 1 and clearing the mark. Callers must therefore give count a value
// beforehand. A channel flagged as having no input returns null without an error.
const nQMEX200::iInputExpression* tAIChannelExpert::getScaledInputExpression(
    uint32_t& count, nQSTAT100::tStatus2& status) {
    if (!isReady(status) || mNoInputFlag != 0) return nullptr;
    if (mExpressionChanged != 0) {
        count = 1;
        mExpressionChanged = 0;
    }
    return mCurrentExpression;
}

// Interfaces are told apart by the address of their class ID word, not by name. Both protocol
// objects are created on first request and kept, so repeated queries return the same object.
nQOBJ100::tObject* tAIChannelExpert::queryChannelExpertInterface(
    const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) {
    if (!isReady(status)) return nullptr;
    if (interfaceClass.getClassIDWord() == &nQMEX200::iInputProviderExpert::kClassIDWord)
        return static_cast<nQMEX200::iInputProviderExpert*>(this);
    try {
        if (interfaceClass.getClassIDWord() ==
            &nQSIG100::iSynchronousScanningProtocol::kClassIDWord) {
            if (!mScanningProtocol) {
                auto protocol = std::make_unique<nQSIG100::tSynchronousScanningProtocol>(status);
                // The protocol stays in a local until it has accepted the channel name. A failure
                // destroys it and leaves the member null, so a later query starts afresh.
                protocol->setChannelName(getChannelName().str(), status);
                if (status.code < 0) return nullptr;
                mScanningProtocol = std::move(protocol);
                // The terminal sub-expert receives a plain pointer; ownership stays with this
                // expert. The track-and-hold protocol below is not passed on in this way.
                mTerminal.setSynchronousScanningProtocol(mScanningProtocol.get());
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
    // Interfaces not matched above are left to the scaling base class.
    return tScalingChannelExpert::queryChannelExpertInterface(interfaceClass, status);
}

}  // namespace nQVELX100
