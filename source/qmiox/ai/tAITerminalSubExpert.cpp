/*
 * Turns the terminal settings of one analog input channel into the input codes a digitizer takes,
 * and applies a change of physical channel at commit. Initialize binds four attributes and keeps
 * the first physical channel name; the other operations do nothing until it has succeeded. Compile
 * coerces the terminal configuration and makes this object the committal strategy of the channel
 * name, so a changed name arrives in commitAttribute, which checks its device and passes the
 * channel on to changePhysicalChannel. That method gets the codes from the channel's descriptor,
 * hands them to the digitizer and only then stores the new name. Failures are reported through the
 * status argument, and std::bad_alloc is caught and turned into a status code.
 */
#include "qmiox/ai/tAITerminalSubExpert.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <utility>

#include "qexp/parseNameToComponents.h"
#include "qexp/tLocaleConsideringWideStringComparitor.h"
#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiorlp/tCalRanges.h"
#include "qmiox/ai/channelFrontEnd.h"
#include "qsig/tSynchronousScanningMaster.h"

namespace nQVELX100 {

// The position of a row is itself a result: getMeasurementTypeCode returns the index, so inserting
// or reordering rows changes the codes. The rows listed run from 0 to 32. A usage type can occur
// under two classes, as 10134 does in rows 0 and 14, so a search must match both columns.
constinit const tAIUsageTypeRow kAIUsageTypeTable[kAIUsageTypeRowCount] = {
    {10100, 10134}, {10100, 10351}, {10100, 10278}, {10100, 10300}, {10100, 10311}, {10100, 10301},
    {10100, 10302}, {10100, 10303}, {10100, 10322}, {10100, 10350}, {10100, 10323}, {10100, 10354},
    {10100, 10356}, {10100, 14835}, {10102, 10134}, {10102, 10322}, {10102, 14750}, {10131, 10125},
    {10131, 10179}, {10131, 10256}, {10131, 10359}, {10131, 10289}, {10131, 10267}, {10131, 10360},
    {10131, 10361}, {10132, 10062}, {10132, 10063}, {10132, 10064}, {10132, 10119}, {10132, 10268},
    {10132, 10269}, {10151, 10420}, {10153, 10421}};

namespace {

// Item kinds for error descriptions: the first goes with the endpoint device name, the second with
// a channel name, the third with an attribute ID.
constexpr uint32_t kItemDeviceIdentifier = 1;
constexpr uint32_t kItemName = 30;
constexpr uint32_t kItemAttributeID = 43;

constexpr int32_t kDifferential = 10106;
constexpr int32_t kPseudoDifferential = 12529;
constexpr int32_t kNonReferencedSingleEnded = 10078;
constexpr int32_t kReferencedSingleEnded = 10083;
// Used as a negative input code, in the same number space as the channel numbers of the
// descriptors.
constexpr uint32_t kAnalogGround = 257;
constexpr uint32_t kOrdinaryNegativeOffset = 8;

constexpr uint32_t kAIUsageClass = 10100;
// One past the last listed row of the table, so it can't be mistaken for a row found there.
constexpr uint32_t kNoMeasurementTypeCode = 33;
// Equal to the row index of usage type 10311, so a channel recognised by its name prefix gets the
// same code as one set to that type.
constexpr uint32_t kTemperatureSensorTypeCode = 4;

constexpr char16_t kTemperatureSensorPrefix[] = u"_cjtemp";

// The length test comes first because the comparison reads exactly that many characters of the
// text. What follows the prefix is ignored: "_cjtemp0" matches "_cjtemp".
bool hasPrefix(const std::u16string& text, const char16_t* prefix, std::size_t length) {
    if (text.size() < length) return false;
    return nQSTR100::tLocaleConsideringWideStringComparitor::compare(
               text.data(), text.data() + length, prefix, prefix + length) == 0;
}

// A missing record at any level counts as having no accessory, not as an error. The match is exact
// and case-sensitive.
bool isAccessory(const nQVELRLP100::tDeviceModelRecord* model, const char* name) {
    if (model == nullptr || model->routing == nullptr || model->routing->accessoryName == nullptr)
        return false;
    return std::strcmp(model->routing->accessoryName, name) == 0;
}

// Gives 0, 1, 2 or 4. Class 3 is left out because getMeasurementClass takes it from the channel
// name, not from the type.
uint32_t classOfMeasurementType(int32_t type) {
    switch (type) {
        case 10134:
            return 2;
        case 10278:
        case 10301:
        case 10302:
            return 0;
        case 10300:
        case 10323:
            return 1;
        default:
            return 4;
    }
}

// -200170 with the two text items in order. Throws std::bad_alloc.
void reportNotFound(uint32_t line, std::initializer_list<std::pair<uint32_t, std::u16string>> items,
                    nQSTAT100::tStatus2& status) {
    nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
    // Trouble while adding items is collected apart and merged after the main error is set, so it
    // can't get into the caller's status ahead of -200170.
    nQSTAT100::tStatus2 local;
    for (const auto& [kind, text] : items) addWStringReportItem(kind, text, description, local);
    nQVELR100::setError(status, tAITerminalSubExpert::kErrPhysicalChannelNotFound,
                        tAITerminalSubExpert::kSourceFile, line, &description);
    nQVELR100::mergeStatus(status, local);
}

}  // namespace

tAITerminalSubExpert::~tAITerminalSubExpert() = default;

void tAITerminalSubExpert::initialize(
    tMIOAttributeMap& map, nQEXP200::iTaskFacade& facade,
    const nQVELRLP100::tDeviceModelRecord* model,
    const nQEXP200::tPhysicalChannelConfiguration& physicalChannels,
    iCommittedAttributeChangeHandler* digitizer, const tName& channelName, uint32_t deviceFlag,
    nQSTAT100::tStatus2& status) {
    // A second call is turned away here, before any member is touched.
    if (!mInit.begin(status, kSourceFile, kSecondInitializeLine)) return;
    tInitializationScope scope(mInit, status);
    // Every operation reads the AI and routing records.
    if (model == nullptr || model->analogInput == nullptr || model->routing == nullptr) {
        nQVELR100::setCode(status, nQVELR100::kErrNullPointer);
        return;
    }
    mModel = model;
    // The facade and, further down, the channel name are kept by address, so both must outlive
    // this object. The name is read again when a changed channel is sent to the digitizer.
    mFacade = &facade;
    mDigitizer.reset(digitizer);

    // The two attributes that hold names are checked for a failed allocation before they are
    // registered. A fatal status stops the remaining registrations.
    map.registerAttribute(m4247, status);
    m8600.checkAllocation(status);
    if (status.isNotFatal()) map.registerAttribute(m8600, status);
    m6389.checkAllocation(status);
    if (status.isNotFatal()) map.registerAttribute(m6389, status);
    if (status.isNotFatal()) map.registerAttribute(m1685, status);
    if (status.isFatal()) return;

    const auto& names = physicalChannels.getPhysicalChannelNameVtrRef();
    // Only the first name counts. With an empty list the terminal name stays as it was
    // constructed.
    if (!names.empty()) mPhysicalTerminal = names.front();
    mChannelName = &channelName;
    mDeviceFlag = deviceFlag;
    // A name records a failed allocation in itself instead of throwing, so copies have to be
    // tested by hand here and below.
    if (mPhysicalTerminal.isAllocationFailed()) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return;
    }
    // Without an endpoint there is no device to put before the channel: the default is an empty
    // name and the endpoint device stays unset.
    if (!physicalChannels.isEndpoint()) {
        m6389.setDefault(tName(), status);
        return;
    }
    mEndpointDevice = physicalChannels.getEndpointDeviceIdentifierRef();
    // Device and channel are joined by a slash: "Dev1" and "ai0" give "Dev1/ai0". commitAttribute
    // splits a requested name back into these two parts.
    tName full = mEndpointDevice;
    full.append(u"/").append(mPhysicalTerminal);
    if (mEndpointDevice.isAllocationFailed() || full.isAllocationFailed()) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return;
    }
    m6389.setDefault(full, status);
}

const nQVELRLP100::tModelAIInputRecord* tAITerminalSubExpert::_frontEnd() const {
    return channelFrontEndOf(mModel);
}

// Zero stands both for a missing front end and for one that names no shared filter, so callers
// need a single test.
uint32_t tAITerminalSubExpert::_sharedFilterWord() const {
    const auto* frontEnd = _frontEnd();
    return frontEnd != nullptr ? frontEnd->sharedFilterWord : 0;
}

bool tAITerminalSubExpert::_forcesNoInput(nQSTAT100::tStatus2& status) const {
    return mScanningProtocol != nullptr && mScanningProtocol->forcesCode269(status);
}

// Compile and commit report the same error; the line passed in tells them apart.
void tAITerminalSubExpert::_reportUserSetPhysicalChannel(uint32_t line,
                                                         nQSTAT100::tStatus2& status) const {
    nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
    description.addPropertyIDItem(kItemAttributeID, kPhysicalChannelID);
    nQVELR100::setError(status, kErrPhysicalChannelChangeNotSupported, kSourceFile, line,
                        &description);
}

void tAITerminalSubExpert::compile(nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    // Only a differential setting requested by the user is coerced. A request of 10106 becomes
    // 12529 with the W420 and 10083 with the W430; with another accessory or none it stays as
    // requested.
    if (m4247.getState() == nQEXP200::iAttribute::kStateRequested &&
        m4247.getUserDesiredValue() == kDifferential) {
        // The accessory wires a differential request its own way.
        int32_t coerced = 0;
        if (isAccessory(mModel, "W420"))
            coerced = kPseudoDifferential;
        else if (isAccessory(mModel, "W430"))
            coerced = kReferencedSingleEnded;
        // Compile can run again, so the value is written only when it differs from the one already
        // coerced.
        if (coerced != 0 && m4247.peekCoercedValue() != coerced)
            m4247.setCoercedValue(static_cast<nQATTR100::tTerminalConfiguration>(coerced), status);
    }
    if (status.isFatal()) return;
    // From here on a commit of the physical channel calls commitAttribute. Without a digitizer
    // there is nothing to pass a change to, so no strategy is set.
    if (mDigitizer.get() != nullptr) m6389.setCommittalStrategy(this);
    if (mModel->analogInput->physicalChannelChangeFlag == 0 &&
        m6389.getState() == nQEXP200::iAttribute::kStateRequested)
        _reportUserSetPhysicalChannel(kUserSetPhysicalChannelAtCompileLine, status);
}

// The caller goes through the channels with one shared reference. The call with a non-zero
// firstChannel must come first, since it fills the reference; the later ones compare their own
// value with it and report both names, the reference first, when they differ.
void tAITerminalSubExpert::verifySharedTerminal(uint32_t firstChannel, tName& reference,
                                                nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    const tName& value = m8600.getCoercedValue(status);
    if (status.isFatal()) return;
    if (firstChannel != 0) {
        reference = value;
        if (reference.isAllocationFailed())
            nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return;
    }
    if (value == reference) return;
    try {
        nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
        description.addPropertyAndStringValue(kInternalChannelID, reference.str());
        description.addPropertyAndStringValue(kInternalChannelID, value.str());
        nQVELR100::setError(status, kErrSharedTerminalDiffers, kSourceFile, kSharedTerminalLine,
                            &description);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
}

// Returns true when the commit failed or the object isn't ready, and false when it went through.
// Attributes other than the physical channel pass without further work once the checks hold.
bool tAITerminalSubExpert::commitAttribute(nQEXP200::iAttribute& attribute,
                                           nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return true;
    // Compile makes the same test, but sees only requests made before it ran.
    if (mModel->analogInput->physicalChannelChangeFlag == 0 &&
        m6389.getState() == nQEXP200::iAttribute::kStateRequested) {
        _reportUserSetPhysicalChannel(kUserSetPhysicalChannelAtCommitLine, status);
        return true;
    }
    const bool refused = mFacade->isAttributeChangeRefused(status) != 0;
    if (status.isFatal()) return true;
    if (refused) {
        nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
        description.addPropertyIDItem(kItemAttributeID, attribute.getID());
        nQVELR100::setError(status, nQVELR100::kErrAttributeChangeRefused, kSourceFile,
                            kChangeRefusedLine, &description);
        return true;
    }
    if (attribute.getID() == kPhysicalChannelID) {
        try {
            std::u16string device;
            std::u16string channel;
            if (nQMAI100::parseNameToComponentsW(m6389.getUserDesiredValue().str(), device,
                                                 channel)) {
                const tName deviceName(std::move(device));
                const tName channelName(std::move(channel));
                if (checkDeviceName(deviceName, channelName, status))
                    changePhysicalChannel(channelName, status);
            }
        } catch (const std::bad_alloc&) {
            nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        }
    }
    return status.isFatal();
}

bool tAITerminalSubExpert::checkDeviceName(const tName& device, const tName& channel,
                                           nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return false;
    // A name given without a device is taken as a channel of the endpoint's own device.
    if (device.empty()) return true;
    // With endpoint "Dev1", a request for "Dev2/ai3" is refused, and the report carries "Dev2/ai3"
    // and then "Dev1".
    if (!(device == mEndpointDevice)) {
        try {
            std::u16string full = device.str();
            full.append(u"/").append(channel.str());
            reportNotFound(
                kOtherDeviceLine,
                {{kItemName, std::move(full)}, {kItemDeviceIdentifier, mEndpointDevice.str()}},
                status);
        } catch (const std::bad_alloc&) {
            nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        }
        return false;
    }
    // The device matches, but an error already in the status still stops the change.
    return status.isNotFatal();
}

void tAITerminalSubExpert::changePhysicalChannel(const tName& name, nQSTAT100::tStatus2& status) {
    if (!_ready(status) || name == mPhysicalTerminal) return;
    uint32_t positive = kNoInput;
    uint32_t negative = kNoInput;
    uint32_t third = 0;
    // getInputCodes returns without writing its outputs when the scanning protocol forces no
    // input, so the codes for that case must be in place before the call.
    if (_forcesNoInput(status)) {
        positive = kNoInputCode;
        negative = kNoInputCode;
    }
    getInputCodes(name, positive, negative, third, status);
    iCommittedAttributeChangeHandler* digitizer = mDigitizer.get();
    // With the device flag set the change is stored without a control.
    if (status.isNotFatal() && mDeviceFlag == 0 && digitizer != nullptr)
        digitizer->changeInputCodes(*mChannelName, positive, negative, status);
    if (status.isFatal()) return;
    // The name is copied aside and tested first, so a failed allocation leaves the stored terminal
    // name intact.
    tName copy(name);
    if (copy.isAllocationFailed()) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return;
    }
    mPhysicalTerminal = std::move(copy);
}

// Works in two stages: the descriptor and the terminal configuration give the codes, then a
// matching internal channel replaces both. On an early return the outputs keep the caller's
// values, so they must be set beforehand.
void tAITerminalSubExpert::getInputCodes(const tName& name, uint32_t& positive, uint32_t& negative,
                                         uint32_t& third, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    if (_forcesNoInput(status) || status.isFatal()) return;
    const auto* record = findPhysicalTerminalRecord(name, status);
    const int32_t configuration = m4247.getCoercedValue(status);
    if (record == nullptr || status.isFatal()) return;

    const uint32_t sharedFilter = _sharedFilterWord();
    positive = record->channelNumber;
    // A second channel number fixed in the descriptor wins over the terminal configuration.
    if (record->secondChannelNumber != kNoInput) {
        negative = record->secondChannelNumber;
    } else if (configuration == kNonReferencedSingleEnded) {
        // A missing third input stays kNoInput even when the ground flag is set; the flag replaces
        // only an existing one with ground.
        const uint32_t thirdIndex = static_cast<uint32_t>(record->thirdInput);
        negative = thirdIndex == kNoInput || mModel->routing->thirdInputGroundFlag == 0
                       ? thirdIndex
                       : kAnalogGround;
    } else if (configuration == kReferencedSingleEnded) {
        negative = kAnalogGround;
    } else if (configuration == kDifferential || configuration == kPseudoDifferential) {
        const auto* frontEnd = _frontEnd();
        // A front end that names a shared filter word keeps its own negative-input offset; one
        // that does not give it counts as the ordinary offset.
        const uint32_t offset = sharedFilter != 0 && frontEnd->negativeInputOffset != nullptr
                                    ? *frontEnd->negativeInputOffset
                                    : kOrdinaryNegativeOffset;
        // With the ordinary offset of 8, channel 2 is paired with input 10.
        negative = positive + offset;
    }
    // Must be taken before the internal channel replaces the positive code, since it is the number
    // of the physical channel that is wanted.
    third = sharedFilter != 0 ? 0 : positive;

    const tName& internal = m8600.getCoercedValue(status);
    if (status.isFatal()) return;
    const auto* entry = findInternalChannel(internal, status);
    // No entry means either that the physical codes stand or that the lookup has set an error; the
    // status tells which.
    if (entry == nullptr) return;
    positive = entry->positiveInput;
    negative = entry->negativeInput;
}

const nQVELRLP100::tModelInternalChannel* tAITerminalSubExpert::findInternalChannel(
    const tName& name, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return nullptr;
    const auto* frontEnd = _frontEnd();
    // A front end with a shared filter word or without an internal channel list gives null and no
    // error.
    if (_sharedFilterWord() != 0 || frontEnd == nullptr || frontEnd->gain == nullptr ||
        frontEnd->gain->internalChannels == nullptr)
        return nullptr;
    // The list ends with a null pointer. A name that isn't in it is an error, unlike a missing
    // list.
    for (auto* const* entry = frontEnd->gain->internalChannels; *entry != nullptr; ++entry) {
        const char16_t* entryName = (*entry)->name;
        const std::size_t length = std::char_traits<char16_t>::length(entryName);
        if (nQSTR100::tLocaleConsideringWideStringComparitor::compare(
                name.data(), name.data() + name.size(), entryName, entryName + length) != 0)
            continue;
        // An entry with neither input set is a valid match that redirects nothing, so the codes of
        // the physical terminal are kept.
        if ((*entry)->positiveInput == kNoInput && (*entry)->negativeInput == kNoInput)
            return nullptr;
        return *entry;
    }
    nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, kNoInternalChannelLine);
    return nullptr;
}

const nQVELRLP100::tModelAIChannelDescriptor* tAITerminalSubExpert::findPhysicalTerminalRecord(
    const tName& name, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return nullptr;
    if (name.isAllocationFailed()) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return nullptr;
    }
    // The last record found is kept, since the same terminal is looked up repeatedly. It is
    // compared by name, so a different channel leads to a new search, and it is replaced only by a
    // successful one.
    if (mRecord != nullptr && name.compare(mRecord->name) == 0) return mRecord;
    const auto* found = nQVELRLP100::findAIChannelDescriptor(*mModel->routing, name.str(), status);
    if (status.isFatal()) return nullptr;
    if (found == nullptr) {
        try {
            // The device comes first here, whereas checkDeviceName puts the name first; the items
            // are added in the order listed.
            reportNotFound(
                kNoDescriptorLine,
                {{kItemDeviceIdentifier, mEndpointDevice.str()}, {kItemName, name.str()}}, status);
        } catch (const std::bad_alloc&) {
            nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        }
        return nullptr;
    }
    // The AI lists hold AI descriptors only.
    mRecord = static_cast<const nQVELRLP100::tModelAIChannelDescriptor*>(found);
    return mRecord;
}

uint32_t tAITerminalSubExpert::getMeasurementClass(nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return 4;
    // The name prefix decides before the measurement type is looked at, so such a channel is class
    // 3 whatever type the user set.
    if (hasPrefix(mPhysicalTerminal.str(), kTemperatureSensorPrefix,
                  std::char_traits<char16_t>::length(kTemperatureSensorPrefix)))
        return 3;
    return classOfMeasurementType(m1685.getUserDesiredValue());
}

uint32_t tAITerminalSubExpert::getMeasurementTypeCode(nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return kNoMeasurementTypeCode;
    if (getMeasurementClass(status) == 3) return kTemperatureSensorTypeCode;
    const auto type = static_cast<uint32_t>(static_cast<int32_t>(m1685.getUserDesiredValue()));
    // The row index is the answer: type 10323 gives 10. A type listed only under another class,
    // such as 10125, isn't found and is reported as unknown.
    for (uint32_t row = 0; row < kAIUsageTypeRowCount; ++row)
        if (kAIUsageTypeTable[row].classCode == kAIUsageClass &&
            kAIUsageTypeTable[row].usageType == type)
            return row;
    nQVELR100::setError(status, kErrUnknownMeasurementType, kSourceFile,
                        kUnknownMeasurementTypeLine);
    return kNoMeasurementTypeCode;
}

// Compares the terminal configuration, internal channel and physical terminal of two ready
// experts. False is also returned on an error, so it proves a difference only while the status
// isn't fatal.
bool tAITerminalSubExpert::hasSameTerminal(tAITerminalSubExpert& other,
                                           nQSTAT100::tStatus2& status) {
    if (!_ready(status) || !other._ready(status)) return false;
    const int32_t configuration = m4247.getCoercedValue(status);
    const int32_t otherConfiguration = other.m4247.getCoercedValue(status);
    const tName& internal = m8600.getCoercedValue(status);
    const tName& otherInternal = other.m8600.getCoercedValue(status);
    if (status.isFatal()) return false;
    return configuration == otherConfiguration && internal == otherInternal &&
           mPhysicalTerminal == other.mPhysicalTerminal;
}

}  // namespace nQVELX100
