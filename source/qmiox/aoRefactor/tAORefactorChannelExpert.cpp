/*
 * Represents one analog output channel: it holds the channel's attributes, answers queries for
 * them, exports the user's values and converts between DAC codes and scaled values. The
 * constructor sets the order that the rest relies on: owners first, then the model's defaults,
 * then mInitialized, and last the values shared with the first channel. Attribute queries look in
 * this object before they go to the parent channel expert. Both scaling directions share _step,
 * which derives the size of one code from mDACRange and the model's resolution.
 */
#include "qmiox/aoRefactor/tAORefactorChannelExpert.h"

#include <cmath>
#include <new>
#include <string>

#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/copyCoercedValue.h"
#include "qmiox/tChannelExpertAttributeProvider.h"
#include "qmiox/tModelAttributeInitializerTable.h"

namespace nQVELX100 {

// The object for its own class and the scaling base's, the scaler part for the scaler's, then
// the scaler interface and the output-provider interface.
QVELRU_DEFINE_CLASS_FRAME(tAORefactorChannelExpert, tScalingChannelExpert,
                          nQMEX200::iOutputProviderExpert)

namespace {

using nQATTR100::tAttributeID;

// These three IDs are missing from _ownAttribute on purpose, because queryChannelAttributePtr
// serves them only under a condition.
constexpr tAttributeID kOffsetSourceID = 8787;
constexpr tAttributeID kOffsetTerminalID = 8788;
constexpr tAttributeID kOffsetValueID = 8789;

// A missing model and a model without analog output both come back as null, so callers need a
// single test.
const nQVELRLP100::tModelAORecord* aoRecordOf(const nQVELRLP100::tDeviceModelRecord* model) {
    return model != nullptr ? model->analogOutput : nullptr;
}

}  // namespace

tAORefactorChannelExpert::tAORefactorChannelExpert() = default;

// Failure shows only in status; the object exists even then. An early return leaves it without
// model defaults and without a stream flavor, so the creator has to check status before using it.
tAORefactorChannelExpert::tAORefactorChannelExpert(
    nQEXP200::iTaskFacade& facade, const nQVELRLP100::tDeviceModelRecord* model,
    const nQOBJ100::tGUID& device, nQEXP200::iChannelExpert* parent,
    tAORefactorChannelExpert* firstChannel, const tName& name,
    const nQEXP200::tPhysicalChannelConfiguration& physicalChannels, uint32_t dacIndex,
    iAOCalibrationDataRetriever* retriever, nQRTX220::iTerminalUtilities* terminalUtilities,
    const tName& deviceName, nQSTAT100::tStatus2& status)
    : tScalingChannelExpert(name, facade, parent, status),
      mModel(model),
      mDevice(device),
      mTerminalUtilities(terminalUtilities),
      mDACIndex(dacIndex),
      mRetriever(retriever) {
    mDACRecord.dacIndex = dacIndex;
    // A configuration without names is refused rather than read past its end.
    const auto& names = physicalChannels.getPhysicalChannelNameVtrRef();
    if (names.empty()) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSourceFile,
                            kNoPhysicalChannelLine);
        return;
    }
    // Only the first name of the configuration is used; further names are ignored here.
    mPhysicalChannel = names.front();
    // The string type records a failed copy in a flag, which has to be asked for after the
    // assignment.
    if (mPhysicalChannel.isAllocationFailed())
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile,
                            kNameCopyFailedLine);
    // The attributes belong to the task.
    nQEXP200::tAttributeBase* const attributes[] = {
        &m6202, &m307,  &m6190, &m6189, &m6286, &m6271, &m4360, &m4484, &m4486,
        &m4487, &m4361, &m308,  &m6204, &m6287, &m6192, &m304,  &m8786, &m306,
        &m6194, &m8788, &m8787, &m8789, &m6449, &m6438, &m6389, &m6187, &m6188};
    for (nQEXP200::tAttributeBase* attribute : attributes)
        if (status.code >= 0) attribute->setOwner(&facade);
    // Errors from the base constructor or the name copy end here, before the model's initializers
    // touch an attribute.
    if (status.code < 0) return;
    // Every model with analog output has a row.
    if (const tAttributeInitializerFunction* row =
            model != nullptr ? findModelAttributeInitializers(*model) : nullptr;
        row != nullptr && row[kAOChannel] != nullptr) {
        tChannelExpertAttributeProvider provider(*this);
        row[kAOChannel](provider, status);
    }
    // Set only after the model's row has run. Until then queryChannelAttributePtr hands out the
    // offset attributes for any model, so the row can give them defaults; with the flag set
    // earlier, models with at most one offset would be answered with null.
    mInitialized = 1;
    m6449.setDefault({}, status);
    if (status.code >= 0) {
        // Device GUID, primitive type name and DAC index together make up the identifier, so
        // channels of one device differ in the number alone.
        mDACRecord.identifier.setGUID(mDevice);
        mDACRecord.identifier.setPrimitiveTypeName(kDACPrimitiveTypeName, status);
        mDACRecord.identifier.setNumber(static_cast<int32_t>(dacIndex));
    }
    // The qualified name, device/channel; a name that cannot be had is the code alone.
    try {
        // A device name of Dev1 and a physical channel ao0 give Dev1/ao0.
        std::u16string qualified = deviceName.str();
        qualified += u'/';
        qualified += mPhysicalChannel.str();
        const tName value(std::move(qualified));
        m6389.setDefault(value, status);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
    // The catch above does not see a failure that a string only flags, so the source name and the
    // stored copy are both asked. An error already in status is left as it is.
    if (status.code >= 0 &&
        (deviceName.isAllocationFailed() || m6389.peekCoercedValue().isAllocationFailed()))
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    mFlavor.reset(nQMEX200::tStreamFlavorFactory::createOutputStreamFlavor(status));
    // The values all channels of the device share start as the first channel's.
    if (firstChannel != nullptr) {
        // These copies must follow the model's row, whose defaults would otherwise replace them.
        // Without a firstChannel the model's defaults stand.
        copyCoercedValue(firstChannel->m308, m308, status);
        copyCoercedValue(firstChannel->m6204, m6204, status);
        copyCoercedValue(firstChannel->m6287, m6287, status);
        copyCoercedValue(firstChannel->m6192, m6192, status);
        copyCoercedValue(firstChannel->m6202, m6202, status);
    }
}

// Only the flavor is owned and freed; the terminal utilities and the retriever are borrowed, so
// their pointers are just cleared.
tAORefactorChannelExpert::~tAORefactorChannelExpert() {
    mFlavor.reset();
    mTerminalUtilities = nullptr;
    mRetriever = nullptr;
}

// Null means that the ID is not served here and lets the query go on. A new attribute member needs
// a case here as well as an entry in the constructor's owner list.
nQEXP200::iAttribute* tAORefactorChannelExpert::_ownAttribute(tAttributeID id) {
    switch (id) {
        case 304:
            return &m304;
        case 306:
            return &m306;
        case 307:
            return &m307;
        case 308:
            return &m308;
        case 4360:
            return &m4360;
        case 4361:
            return &m4361;
        case 4484:
            return &m4484;
        case 4486:
            return &m4486;
        case 4487:
            return &m4487;
        case 6187:
            return &m6187;
        case 6188:
            return &m6188;
        case 6189:
            return &m6189;
        case 6190:
            return &m6190;
        case 6192:
            return &m6192;
        case 6194:
            return &m6194;
        case 6202:
            return &m6202;
        case 6204:
            return &m6204;
        case 6271:
            return &m6271;
        case 6286:
            return &m6286;
        case 6287:
            return &m6287;
        case 6389:
            return &m6389;
        case 6438:
            return &m6438;
        case 6449:
            return &m6449;
        case 8786:
            return &m8786;
        default:
            return nullptr;
    }
}

nQEXP200::iAttribute* tAORefactorChannelExpert::queryChannelAttributePtr(
    tAttributeID id, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    if (nQEXP200::iAttribute* own = _ownAttribute(id)) return own;
    if (id == kOffsetSourceID || id == kOffsetTerminalID || id == kOffsetValueID) {
        // Served while the model's defaults go in, and later only where there is a choice of
        // offsets; never passed on.
        const auto* ao = aoRecordOf(mModel);
        // After construction a model with one offset value, or none, gets null here, while one
        // with two gets the attribute. The null comes without an error, so callers must test the
        // pointer as well as the status.
        if (mInitialized != 0 && (ao == nullptr || ao->offsetCount <= 1)) return nullptr;
        if (id == kOffsetSourceID) return &m8787;
        if (id == kOffsetTerminalID) return &m8788;
        return &m8789;
    }
    // An ID unknown here is left to the parent; with no parent the answer is null and status stays
    // unchanged.
    nQEXP200::iChannelExpert* parent = getParentChannelExpert();
    return parent != nullptr ? parent->queryChannelAttributePtr(id, status) : nullptr;
}

// The form that also takes a channel name serves no attribute: it returns null for any ID and
// leaves status alone.
nQEXP200::iAttribute* tAORefactorChannelExpert::queryChannelAttributePtr(tAttributeID, const tName&,
                                                                         nQSTAT100::tStatus2&) {
    return nullptr;
}

void tAORefactorChannelExpert::exportChannelAttributes(nQOBJ100::iObjectWriter& writer,
                                                       nQSTAT100::tStatus2& status) const {
    // The array fixes the order of writing. 6449, 6389 and 6188 are left out, so a value a user
    // sets on them is not exported. The loop stops at the first error, which can leave the writer
    // with part of the list.
    const nQEXP200::iAttribute* const order[] = {&m6202, &m307,  &m6190, &m6189, &m6286, &m6271,
                                                 &m4360, &m4484, &m4486, &m4487, &m4361, &m308,
                                                 &m6204, &m6287, &m8786, &m306,  &m6194, &m6192,
                                                 &m8788, &m8787, &m8789, &m304,  &m6438, &m6187};
    for (const nQEXP200::iAttribute* attribute : order) {
        if (status.code < 0) return;
        attribute->exportUserDesiredValue(writer, status);
    }
}

nQOBJ100::tObject* tAORefactorChannelExpert::queryChannelExpertInterface(
    const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    // Answered here and not by the base class, which handles the other interfaces. The cast picks
    // the output-provider part of this object before it is converted to tObject.
    if (interfaceClass.isSameClass(nQMEX200::iOutputProviderExpert::getInterfaceClass()))
        return static_cast<nQMEX200::iOutputProviderExpert*>(this);
    return tScalingChannelExpert::queryChannelExpertInterface(interfaceClass, status);
}

const nQMEX200::iOutputExpression* tAORefactorChannelExpert::getScaledOutputExpression(
    uint32_t& count, nQSTAT100::tStatus2&) {
    // The result is an array of one that lives inside this object: the caller must not free it or
    // use it after the channel expert is gone.
    count = 1;
    return &mLimitVerifying;
}

double tAORefactorChannelExpert::_step(nQSTAT100::tStatus2& status) const {
    const auto* ao = aoRecordOf(mModel);
    const uint32_t bits = ao != nullptr ? ao->resolution : 0;
    nQSTAT100::tStatus2 own;
    // If status already holds an error, the width is read with a fresh status, so the step is
    // still computed and the first error is kept.
    const double width = mDACRange.getWidth(status.code < 0 ? own : status);
    // One code is the width divided by 2^bits: a range from -10 to 10 at 16 bits gives 20 / 65536
    // = 0.00030517578125. Without an AO record bits is 0 and the step is the whole width.
    return width / std::ldexp(1.0, static_cast<int>(bits));
}

double tAORefactorChannelExpert::scaleRawToScaled(double value, uint32_t, uint32_t, uint32_t*,
                                                  nQSTAT100::tStatus2& status) {
    verify(status);
    const double step = _step(status);
    // With that step, code 16384 becomes 5.0. The product is returned even when verify has
    // reported an error, so the result counts only with a good status.
    const double scaled = value * step;
    addChannelNameToStatus(status);
    return scaled;
}

double tAORefactorChannelExpert::scaleScaledToRaw(double value, uint32_t, uint32_t, uint32_t*,
                                                  nQSTAT100::tStatus2& status) {
    verify(status);
    const double step = _step(status);
    double raw = 0.0;
    // A range of zero width gives a step of 0.0; it is reported as an error with a raw value of
    // 0.0 instead of being divided by.
    if (step == 0.0)
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, kZeroStepLine);
    else
        raw = value / step;
    // Comes after the zero-step error so that this error is already in status when the call runs.
    // The quotient is neither rounded nor clamped: 5.0 gives 16384.0 in the example range, and a
    // value between two codes keeps its fraction.
    addChannelNameToStatus(status);
    return raw;
}

}  // namespace nQVELX100
