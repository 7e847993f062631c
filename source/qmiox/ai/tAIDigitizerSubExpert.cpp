/*
 * Keeps a task's analog input channels in creation order and derives from that order the scan
 * size, the time offsets, the protocol list and the channel indexes. The constructor prepares the
 * scanning master and the settings of the scanning front end and the ADC; channels are added
 * afterwards, each holding a pointer back to this object. A channel's list position is also its
 * index in the front end's record, so a change to a committed task looks up the position, sends a
 * control through the task facade and then updates the local record. Failures travel in the status
 * argument, which callers must test.
 */
#include "qmiox/ai/tAIDigitizerSubExpert.h"

#include <new>

#include "qmior/getCfgdbU32Property.h"
#include "qmior/primitiveTypeNames.h"
#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/ai/tAIChannelExpert.h"
#include "qrtl/iControlParameterBlock.h"
#include "qrtl/tControlOperation.h"
#include "qrtx2/iPrimitiveSettingsManager.h"
#include "qsig/tSynchronousScanningMaster.h"

namespace nQVELX100 {

namespace {

using nQVELR100::tPrimitiveType;
using tScanningFrontEnd = nQVELR100::tAIScanningFrontEndSettings;

constexpr uint32_t kItemChannelName = 0;
constexpr uint32_t kItemNewChannelName = 31;
constexpr uint32_t kItemPhysicalChannel = 108;

// The advance, sync and track-and-hold pins of the scanning master's modes 0, 1 and 2.
struct tModePins {
    const char16_t* advance;
    const char16_t* sync;
    const char16_t* trackAndHold;
};
// The row number is the mode number that the constructor passes on, so the rows must not be
// reordered. Mode 2 takes its advance pin from mode 0 and its other two pins from mode 1.
constexpr tModePins kModePins[3] = {
    {u"AIHoldComplete", u"PFI7", u"PFI7"},
    {u"_kondPxiTrig0", u"_kondPxiTrig1", u"_kondPxiTrig1"},
    {u"AIHoldComplete", u"_kondPxiTrig1", u"_kondPxiTrig1"},
};

// The member pointer picks which class name to read, so one null-checked walk serves both settings
// managers. A missing table or name gives an empty string, and callers never receive null.
const char* supervisorAt(const nQVELRLP100::tDeviceModelRecord* model,
                         const char* nQVELRLP100::tModelAIClassTable::*entry) {
    if (model == nullptr || model->analogInput == nullptr || model->analogInput->classes == nullptr)
        return "";
    const char* name = model->analogInput->classes->*entry;
    return name != nullptr ? name : "";
}

}  // namespace

// If the status has already failed on entry, only the initializer list takes effect. After a later
// failure the scanning master may still be null, which analyzeChannels allows for.
tAIDigitizerSubExpert::tAIDigitizerSubExpert(nQEXP200::iTaskFacade& facade,
                                             nCFGDB::IcfgdbObjectEZPtr device,
                                             const nQVELRLP100::tDeviceModelRecord* model,
                                             const tName* deviceIdentifier,
                                             nQSTAT100::tStatus2& status)
    : mModel(model), mFacade(&facade), mDeviceIdentifier(deviceIdentifier) {
    if (status.code < 0) return;
    if (model != nullptr && model->analogInput != nullptr) {
        // A model without a front end or converter record is no error here: mScanningFlag just
        // keeps its 0.
        mFrontEnd = model->analogInput->frontEnd;
        if (mFrontEnd != nullptr && mFrontEnd->adc != nullptr)
            mScanningFlag = mFrontEnd->adc->scanningFlag;
    }
    if (!device) {
        nQVELR100::setCode(status, nQVELR100::kErrNullPointer);
        return;
    }
    const HRESULT read = device->getDeviceGUID(&mDevice);
    if (FAILED(read)) {
        setCfgdbFailure(status, read, kSourceFile, 0);
        return;
    }
    // Any nonzero property value is stored as 1. The flag is handed to each new channel and also
    // decides the sample size in getBytesPerScan.
    if (getCfgdbU32Property(device, kDeviceFlagProperty, status) != 0) mDeviceFlag = 1;
    if (status.code < 0) return;

    try {
        mScanningMaster = std::make_unique<nQSIG100::tSynchronousScanningMaster>();
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return;
    }
    mScanningMaster->setDeviceGUID(mDevice, status);
    mScanningMaster->setAdvanceOutputTerminalAttributeID(kAdvanceOutputTerminalID, status);
    mScanningMaster->setPulsePolarityAttributeID(kAdvancePulsePolarityID, status);
    // The test at the top of the loop ends it after a failed mode. A failure in mode 2 has no
    // further round to catch it, which is why the status is tested again after the loop.
    for (uint32_t mode = 0; mode < 3; ++mode) {
        if (status.code < 0) return;
        try {
            mScanningMaster->setCommunicationModePins(mode, kModePins[mode].advance,
                                                      kModePins[mode].sync,
                                                      kModePins[mode].trackAndHold, status);
        } catch (const std::bad_alloc&) {
            nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        }
    }
    if (status.code < 0) return;

    // The facade object must also implement the primitive settings manager. The checked cast goes
    // through the common object base and yields null if it does not, which becomes kErrWrongClass.
    auto* runtime = nQOBJ100::checkedCast<nQRTX220::iPrimitiveSettingsManager>(
        static_cast<nQOBJ100::tObject*>(mFacade));
    if (runtime == nullptr) {
        nQVELR100::setCode(status, nQVELR100::kErrWrongClass);
        return;
    }
    // Both settings managers share this environment. Their identifiers differ only in the
    // primitive type name, and the ADC is not touched unless the front end was initialized without
    // error.
    const nQRTL100::tEnvironmentID environment(2, 0, status);
    {
        const nQRTL100::tGeneralIdentifier identifier(
            mDevice, nQVELR100::getPrimitiveTypeName(tPrimitiveType::kAIScanningFrontEnd), 0,
            status);
        mScanningFrontEnd.initialize(
            *runtime, environment, identifier,
            supervisorAt(model, &nQVELRLP100::tModelAIClassTable::scanningFrontEndSupervisor),
            status);
    }
    if (status.code < 0) return;
    const nQRTL100::tGeneralIdentifier identifier(
        mDevice, nQVELR100::getPrimitiveTypeName(tPrimitiveType::kAIADC), 0, status);
    mADC.initialize(*runtime, environment, identifier,
                    supervisorAt(model, &nQVELRLP100::tModelAIClassTable::adcSupervisor), status);
}

// The order has to be spelled out because mScanningMaster is declared after mChannels, so default
// member destruction would delete the master first. Popping from the back also deletes the front
// channel last, whose pointer createChannelExpert gave to channels built after it.
tAIDigitizerSubExpert::~tAIDigitizerSubExpert() {
    // Channels first: they may still refer to the master's protocols.
    while (!mChannels.empty()) mChannels.pop_back();
    mScanningMaster.reset();
}

std::vector<std::unique_ptr<tAIChannelExpert>>::iterator tAIDigitizerSubExpert::_find(
    const tName& name) {
    for (auto it = mChannels.begin(); it != mChannels.end(); ++it)
        if ((*it)->getChannelName() == name) return it;
    return mChannels.end();
}

// Validates before it builds: the name must have been allocated, there must be a physical channel,
// and that physical channel must not be listed already. Channel names are not compared, and
// lookups by name reach the first match.
tAIChannelExpert* tAIDigitizerSubExpert::createChannelExpert(
    const tName& name, const nQEXP200::tPhysicalChannelConfiguration& physicalChannels,
    iAICalibrationDataRetriever* retriever, nQEXP200::iChannelExpert* linkedAccessoryChannel,
    nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    if (name.isAllocationFailed()) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return nullptr;
    }
    const auto& names = physicalChannels.getPhysicalChannelNameVtrRef();
    if (names.empty()) {
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile,
                            kNoPhysicalChannelLine);
        return nullptr;
    }
    // Only the first physical channel name of the configuration takes part in the duplicate check.
    const tName& physicalChannel = names.front();
    for (const auto& listed : mChannels) {
        if (!(listed->getPhysicalChannelName() == physicalChannel)) continue;
        nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
        // Trouble while filling in the description goes to a separate status, which is merged only
        // after the main error has been set.
        nQSTAT100::tStatus2 local;
        addWStringReportItem(kItemChannelName, listed->getChannelName().str(), description, local);
        addWStringReportItem(kItemNewChannelName, name.str(), description, local);
        addWStringReportItem(kItemPhysicalChannel, physicalChannel.str(), description, local);
        description.addGUIDItem(mDevice);
        nQVELR100::setError(status, kErrPhysicalChannelInUse, kSourceFile,
                            kPhysicalChannelInUseLine, &description);
        nQVELR100::mergeStatus(status, local);
        return nullptr;
    }
    std::unique_ptr<tAIChannelExpert> expert;
    try {
        // Null for the first channel of the task; later ones receive the channel at the front of
        // the list.
        tAIChannelExpert* first = mChannels.empty() ? nullptr : mChannels.front().get();
        expert = std::make_unique<tAIChannelExpert>(*mFacade, this, linkedAccessoryChannel, first,
                                                    name, physicalChannels, mModel, retriever,
                                                    mDeviceFlag, mDeviceIdentifier, status);
        if (status.code < 0) return nullptr;
        // The empty slot is made while the expert still has its own owner. If growing the list
        // throws, the expert is deleted and the list is unchanged; once the slot exists, moving
        // the pointer in cannot throw.
        mChannels.push_back(nullptr);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return nullptr;
    }
    mChannels.back() = std::move(expert);
    tAIChannelExpert* created = mChannels.back().get();
    // Linked last, when the list already owns the channel, so the accessory channel is not given a
    // pointer to an expert that a failed insertion would delete.
    if (linkedAccessoryChannel != nullptr)
        linkedAccessoryChannel->setChildChannelExpert(*created, status);
    return created;
}

// Channels behind the removed one move down a place, so their indexes change: with four channels,
// removing index 1 turns index 2 into 1. Pointers to the remaining experts stay valid because the
// list holds them by unique_ptr.
void tAIDigitizerSubExpert::removeChannelExpert(const tName& name, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    const auto found = _find(name);
    if (found != mChannels.end()) mChannels.erase(found);
}

void tAIDigitizerSubExpert::analyzeChannels(nQSTAT100::tStatus2& status) {
    if (status.code < 0 || !mScanningMaster) return;
    // The list's storage is kept from round to round.
    auto& protocols = mProtocolList;
    protocols.clear();
    try {
        // Reserving the full count here keeps the push_back calls below from allocating, so they
        // need no try block of their own.
        protocols.reserve(mChannels.size());
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return;
    }
    for (const auto& channel : mChannels)
        protocols.push_back(channel->getSynchronousScanningProtocol());
    mScanningMaster->setScanningProtocolPtrVtr(protocols, status);
    // Dropping the pointers at once means the member list holds none to a protocol whose channel
    // is deleted later.
    protocols.clear();
}

// A channel without input counts 0 bytes. With 2 bytes per sample and three channels, one of them
// without input, the total is 4. The option's sample width is used only for unbuffered DMA with
// mDeviceFlag at 0. An early return leaves the stored sample sizes unchanged.
uint32_t tAIDigitizerSubExpert::getBytesPerScan(uint32_t buffered, uint32_t mechanism,
                                                nQSTAT100::tStatus2& status) {
    if (status.code < 0 || mModel == nullptr || mModel->analogInput == nullptr) return 0;
    const auto* dataPath = mModel->analogInput->dataPath;
    const auto* options = mModel->analogInput->options;
    uint32_t total = 0;
    for (const auto& channel : mChannels) {
        uint32_t size = 0;
        if (channel->getNoInputFlag() == 0) {
            if (mDeviceFlag != 0 || buffered != 0 || mechanism != kUnbufferedDMAMechanism)
                size = dataPath != nullptr ? dataPath->bytesPerSample : 0;
            else
                size = options != nullptr ? options->unbufferedDMASampleWidth : 0;
        }
        channel->setRawSampleSize(size);
        total += size;  // modulo 2^32
    }
    return total;
}

void tAIDigitizerSubExpert::storeTransferSettings(int32_t mechanism, uint32_t value6284,
                                                  int32_t condition, uint32_t value8972,
                                                  nQSTAT100::tStatus2& status) {
    for (const auto& channel : mChannels) {
        if (status.code < 0) return;
        // Attributes that already hold the value are not set again. The lambda tests the status
        // itself, so a failed set also skips the channel's remaining attributes, while the loop's
        // test skips the remaining channels.
        auto setIfDifferent = [&status](auto& attribute, const auto& value) {
            if (status.code < 0 || attribute.peekCoercedValue() == value) return;
            attribute.setCoercedValue(value, status);
        };
        setIfDifferent(channel->transferMechanism(), mechanism);
        setIfDifferent(channel->attribute6284(), value6284);
        setIfDifferent(channel->transferCondition(), condition);
        setIfDifferent(channel->fifoThreshold(), value8972);
    }
}

// Each channel gets the offset before the step is added. Start 10 and step 4 give 10, 14 and 18;
// start 10 with an unknown step gives 10 to the first channel and unknown to the others.
void tAIDigitizerSubExpert::setChannelTimeOffsets(const f64k& start, const f64k& step,
                                                  nQSTAT100::tStatus2& status) {
    f64k offset = start;
    for (const auto& channel : mChannels) {
        if (status.code < 0) return;
        channel->setScanTimeOffset(offset, status);
        if (offset.isKnown() && step.isKnown())
            offset = offset.value + step.value;
        else
            offset = f64k();
    }
}

// A return of 0 is either the first channel or a failure, so callers must look at the status
// before they use the index.
uint32_t tAIDigitizerSubExpert::findChannelIndex(const tName& name, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0;
    const auto found = _find(name);
    if (found != mChannels.end()) return static_cast<uint32_t>(found - mChannels.begin());
    nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
    nQSTAT100::tStatus2 local;
    addWStringReportItem(kItemChannelName, name.str(), description, local);
    nQVELR100::setError(status, kErrUnknownChannel, kSourceFile, kUnknownChannelLine, &description);
    nQVELR100::mergeStatus(status, local);
    return 0;
}

// Builds the output block that the control call takes, but does not read the reply. Creating a
// block can throw bad_alloc, so callers keep this call inside their try block.
void tAIDigitizerSubExpert::_send(uint32_t code, nQRTL100::iControlParameterBlock& input,
                                  nQSTAT100::tStatus2& status) {
    nQRTL100::tFixedSizeControlParameterBlock output(tScanningFrontEnd::kChangeOutputSize);
    const nQRTL100::tControlOperation operation{mScanningFrontEnd.primitiveID, code};
    mFacade->executeControl(operation, &input, &output, status);
}

// The control goes out first and the local record follows only on success, so a refused range does
// not show up in the settings.
void tAIDigitizerSubExpert::changeInputRange(const tName& channel,
                                             const nQVELR100::tScaledRange& range,
                                             nQSTAT100::tStatus2& status) {
    const uint32_t index = findChannelIndex(channel, status);
    if (status.code < 0) return;
    try {
        nQRTL100::tFixedSizeControlParameterBlock input(tScanningFrontEnd::kRangeChangeInputSize);
        tScanningFrontEnd::writeRangeChangeBlock(input, index, range, status);
        if (status.code < 0) return;
        _send(tScanningFrontEnd::kRangeChangeControl, input, status);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
    // Also catches the failures from the try block. An index beyond the record's channels means
    // there is no local entry to update; the control has been sent by then.
    if (status.code < 0 || index >= mScanningFrontEnd.settings.getNumberOfChannels()) return;
    mScanningFrontEnd.settings.getChannel(index, status)->inputRange = range;
}

// Takes the same path as changeInputRange, with both input codes in a single control, so the two
// lines change together.
void tAIDigitizerSubExpert::changeInputCodes(const tName& channel, uint32_t positiveCode,
                                             uint32_t negativeCode, nQSTAT100::tStatus2& status) {
    const uint32_t index = findChannelIndex(channel, status);
    if (status.code < 0) return;
    try {
        nQRTL100::tFixedSizeControlParameterBlock input(
            tScanningFrontEnd::kInputLineChangeInputSize);
        tScanningFrontEnd::writeInputLineChangeBlock(input, index,
                                                     static_cast<int32_t>(positiveCode),
                                                     static_cast<int32_t>(negativeCode), status);
        if (status.code < 0) return;
        _send(tScanningFrontEnd::kInputLineChangeControl, input, status);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
    if (status.code < 0 || index >= mScanningFrontEnd.settings.getNumberOfChannels()) return;
    auto* record = mScanningFrontEnd.settings.getChannel(index, status);
    // The block and the record hold signed values, so the codes are converted the same way for
    // both; 0xFFFFFFFF is stored as -1.
    record->positiveInput = static_cast<int32_t>(positiveCode);
    record->negativeInput = static_cast<int32_t>(negativeCode);
}

// Unlike findChannelIndex, an unknown channel is no error here: the result is null and the status
// stays as it was. An incoming failure is not tested either but passed on to the channel.
nQEXP200::iAttribute* tAIDigitizerSubExpert::getChannelAttributePtr(nQATTR100::tAttributeID id,
                                                                    const tName& channel,
                                                                    nQSTAT100::tStatus2& status) {
    const auto found = _find(channel);
    if (found == mChannels.end()) return nullptr;
    return (*found)->queryChannelAttributePtr(id, status);
}

}  // namespace nQVELX100
