/*
 * Implements scriptable links and lookups for testing how a channel chain is walked. Lookups,
 * attribute queries, interface queries and scaling stages share one pattern: a status that is
 * already fatal ends the call early, then a scripted nonzero code is placed in the status, and
 * only then comes the normal answer. Links given the same log write to it in call order, which
 * shows the path a request took through the chain.
 */
#include "support/tChannelChain.h"

namespace nQVELRU_TEST {

// The cast to the channel interface matters because it is a second base, whose subobject may lie
// at a different address from this; other IDs go to the first base.
void* tChannelTaskFacade::___CPPKRLDynamicCast(const void* classID) {
    if (classID == &nQEXP200::iChannelTaskFacade::kClassIDWord)
        return static_cast<nQEXP200::iChannelTaskFacade*>(this);
    return nQEXP200::testing::tTaskFacade::___CPPKRLDynamicCast(classID);
}

const void* tChannelTaskFacade::_getClassIDWord() const {
    return &nQEXP200::iTaskFacade::kClassIDWord;
}

nQEXP200::iChannelExpert* tChannelTaskFacade::getChannelExpertPtr(const tName& channel,
                                                                  nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    // Recorded after the fatal check but before the scripted error, so lookups() includes lookups
    // that were made to fail.
    mLookups.push_back(channel);
    if (mLookupError != 0) {
        status._allocateImplementationObject(mLookupError, "qexp", "tChannelTaskFacade", 0,
                                             nullptr);
        return nullptr;
    }
    // The first channel added under a name wins; an unknown name gives null without an error.
    for (const auto& [name, head] : mChannels)
        if (name == channel) return head;
    return nullptr;
}

nQEXP200::iAttribute* tAttributeTable::find(nQATTR100::tAttributeID id) const {
    const auto it = mAttributes.find(id);
    return it == mAttributes.end() ? nullptr : it->second;
}

nQEXP200::iAttribute* tAttributeTable::query(nQATTR100::tAttributeID id,
                                             nQSTAT100::tStatus2& status) const {
    if (status.isFatal()) return nullptr;
    if (mError != 0) {
        status._allocateImplementationObject(mError, "qexp", "tAttributeTable", 0, nullptr);
        return nullptr;
    }
    return find(id);
}

nQOBJ100::tObject* tLinkChannelExpert::queryChannelExpertInterface(
    const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) {
    // Logged before the fatal check, so a query arriving with a fatal status still shows in the
    // log.
    if (mLog != nullptr) mLog->push_back(mLabel + ":query");
    if (status.isFatal()) return nullptr;
    if (mQueryError != 0) {
        status._allocateImplementationObject(mQueryError, "qexp", "tLinkChannelExpert", 0, nullptr);
        return nullptr;
    }
    for (const auto& [cls, object] : mAnswers)
        if (cls->isSameClass(interfaceClass)) return object;
    return nullptr;
}

double tLinearScalingChannelExpert::_stage(const char* which, double value, double result,
                                           uint32_t boundSelector, uint32_t mode, uint32_t* flags,
                                           nQSTAT100::tStatus2& status) {
    if (mLog != nullptr)
        mLog->push_back(mLabel + ":" + which + " bound " + std::to_string(boundSelector) +
                        " mode " + std::to_string(mode) +
                        (flags != nullptr ? " flags" : " no flags"));
    // On failure the input comes back unscaled and the flags are not written.
    if (status.isFatal()) return value;
    if (mStageError != 0) {
        status._allocateImplementationObject(mStageError, "qexp", "tLinearScalingChannelExpert", 0,
                                             nullptr);
        return value;
    }
    if (mWritesFlags && flags != nullptr) *flags = mFlagsValue;
    return result;
}

double tLinearScalingChannelExpert::scaleRawToScaled(double value, uint32_t boundSelector,
                                                     uint32_t mode, uint32_t* flags,
                                                     nQSTAT100::tStatus2& status) {
    // With gain 2 and offset 1, raw 3 becomes 7, and scaleScaledToRaw turns 7 back into (7 - 1) /
    // 2 = 3.
    return _stage("toScaled", value, mGain * value + mOffset, boundSelector, mode, flags, status);
}

double tLinearScalingChannelExpert::scaleScaledToRaw(double value, uint32_t boundSelector,
                                                     uint32_t mode, uint32_t* flags,
                                                     nQSTAT100::tStatus2& status) {
    // The division happens before _stage checks the status, so the gain should not be zero.
    return _stage("toRaw", value, (value - mOffset) / mGain, boundSelector, mode, flags, status);
}

void tLinearScalingChannelExpert::prepare(nQSTAT100::tStatus2& status) {
    // Counted and logged before the base class runs, whatever status came in.
    ++mPrepareCount;
    if (mLog != nullptr) mLog->push_back(mLabel + ":prepare");
    tScalingChannelExpert::prepare(status);
}

void linkChannels(nQEXP200::iChannelExpert& parent, nQVELX100::tChannelExpert& child,
                  nQEXP200::iTaskFacade& facade, const tName& name) {
    // The child learns its parent first, then the parent receives the child under the same status.
    // That status is not returned, so a test must check the links themselves.
    nQSTAT100::tStatus2 status;
    child.initialize(name, facade, &parent, status);
    parent.setChildChannelExpert(child, status);
}

}  // namespace nQVELRU_TEST
