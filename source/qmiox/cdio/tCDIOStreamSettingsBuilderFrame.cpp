/*
 * Holds what the clocked stream builders share: binding to a task and its device, range and
 * divisor checks on node values, and upkeep of the data terminal. _bind has to succeed first,
 * because the other non-static helpers rely on pointers or the error source kept in this object.
 * The checks report through the status argument, so callers look there as well as at the result.
 */
#include "qmiox/cdio/tCDIOStreamSettingsBuilderFrame.h"

#include "qbuf/tDMAConfigParamBlock.h"
#include "qdig/iDigControlProviderExpert.h"
#include "qdig/tLineTree.h"
#include "qmior/reportItems.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiox/deviceExpertSetUp.h"

namespace nQVELX100 {

// Returns true when the tree and capabilities are of the expected classes, the device has a record
// and the task runtime was found. On failure some pointers are already set, but mNode is not.
bool tCDIOStreamSettingsBuilderFrame::_bind(nQEXP200::iTaskFacade& facade,
                                            nQDIGX100::iDigControlProviderExpert& controlProvider,
                                            nQDIGX100::tDigDeviceCapabilities& capabilities,
                                            nQDIGX100::tLineTree& tree,
                                            nQDIGX100::tChannelGroup& group,
                                            nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    mFacade = &facade;
    mControlProvider = &controlProvider;
    mTree = &tree;
    // Going through tObject lets checkedCast test the real class at run time; a null result is
    // reported below as a wrong class.
    auto* node = nQOBJ100::checkedCast<tCDIODeviceNode>(
        static_cast<nQOBJ100::tObject*>(tree.getDeviceNodeRef()));
    mCapabilities = nQOBJ100::checkedCast<tCDIODeviceCapabilities>(
        static_cast<nQOBJ100::tObject*>(&capabilities));
    if (node == nullptr || mCapabilities == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrWrongClass, mSource, __LINE__);
        return false;
    }
    // Checked once here, so that later code can read the record without testing for null.
    if (mCapabilities->getCDIORecord() == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, mSource, __LINE__);
        return false;
    }
    mGroup = &group;
    mUserSide = nQRTL100::tEnvironmentID(nQRTL100::tEnvironmentID::kUserKind, 0, status);
    mKernelSide = nQRTL100::tEnvironmentID(nQRTL100::tEnvironmentID::kKernelKind, 0, status);
    mRuntime = findTaskRuntime(facade, status);
    // Clears the runtime so that a failed lookup leaves no pointer behind.
    if (status.code < 0) {
        mRuntime = nullptr;
        return false;
    }
    // Set last, after every check has passed, so a failed call does not install a new node.
    mNode.reset(node);
    return true;
}

// self is passed in because this frame is not itself a control provider; the derived builder hands
// over its own object.
void tCDIOStreamSettingsBuilderFrame::_registerLists(nQEXP200::iControlProviderExpert& self,
                                                     nQSTAT100::tStatus2& status) {
    mControlProvider->registerControlProvider(self, 1, 1, status);
}

// Narrows a 64-bit count and still returns the low half on overflow: 0x100000001 sets the error
// and yields 1. Callers must look at the status before relying on the result.
uint32_t tCDIOStreamSettingsBuilderFrame::_low32Checked(uint64_t value, uint32_t line,
                                                        nQSTAT100::tStatus2& status) const {
    if (value > 0xFFFFFFFFu) nQVELR100::setError(status, kErrValueTooLarge, mSource, line);
    return static_cast<uint32_t>(value & 0xFFFFFFFFu);
}

bool tCDIOStreamSettingsBuilderFrame::_checkInterval(uint64_t interval, uint64_t bufferSize,
                                                     uint32_t propertyID, uint32_t line,
                                                     nQSTAT100::tStatus2& status) const {
    // Testing for 0 first also prevents a division by zero. A buffer size of 0 passes with any
    // interval, since its remainder is 0.
    if (interval == 0 || bufferSize % interval == 0) return true;
    // The report names the property and carries both numbers, so the user can see which interval
    // failed against which buffer size.
    nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
    description.addPropertyIDItem(166, propertyID);
    addU64ReportItem(description, 36, interval, status);
    addU64ReportItem(description, 84, bufferSize, status);
    nQVELR100::setError(status, kErrIntervalNotDivisor, mSource, line, &description);
    return false;
}

void tCDIOStreamSettingsBuilderFrame::_fillConfigBlock(nQBUFD100::tDMAConfigParamBlock& block,
                                                       uint32_t sampleSize) {
    block.setU32Attribute(2, sampleSize);
    block.setU32Attribute(3, 4);
    block.setU32Attribute(0, sampleSize);
}

// Maps the node's wait mode to the expert's code. Zero is kept for modes without a match, and
// callers take it as a sign to set nothing.
uint32_t tCDIOStreamSettingsBuilderFrame::_waitBehavior(uint32_t waitMode) {
    switch (waitMode) {
        case 12524: return 4;
        case 12525: return 2;
        case 12547: return 3;
        default: return 0;
    }
}

// Writes to the terminal when one of the four values differs or a change is already pending, so
// compiling again with the same values leaves it untouched.
void tCDIOStreamSettingsBuilderFrame::_updateDataTerminal(
    const nQRTL100::tEnvironmentID& environment, uint32_t width, uint32_t primitiveID,
    nQMEX200::iStreamFlavor* flavor) {
    // The flag is sticky: this method raises it but never lowers it, and while it is raised the
    // comparison is skipped and the values are written anyway.
    if (mTerminalChanged == 0) {
        const bool same = mDataTerminal.getEnvironment() == environment &&
                          mDataTerminal.getRawDataWidth() == width &&
                          mDataTerminal.getPrimitiveID() == primitiveID &&
                          mDataTerminal.getStreamFlavor() == flavor;
        if (!same) mTerminalChanged = 1;
    }
    if (mTerminalChanged == 0) return;
    mDataTerminal.setEnvironment(environment);
    mDataTerminal.setRawDataWidth(width);
    mDataTerminal.setPrimitiveID(primitiveID);
    mDataTerminal.setStreamFlavor(flavor);
}

}  // namespace nQVELX100
