/*
 * Converts values through a chain of scalers, combining this scaler's two conversions with those
 * of its primary and secondary neighbours. The primary is looked up from the parent expert
 * upwards. The direction passed to scale decides which neighbour takes part and whether it works
 * before or after this one; a missing neighbour ends the chain.
 */
#include "qmiox/tChannelExpertScaler.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tChannelExpertScaler, nQEXP200::iChannelExpertScaler)

tChannelExpertScaler::tChannelExpertScaler(nQEXP200::iChannelExpert* parent,
                                           nQSTAT100::tStatus2& status) {
    if (status.isNotFatal()) bindPrimaryScaler(parent, status);
}

const tChannelExpertScaler::tLink tChannelExpertScaler::kPrimaryLink = {
    &tChannelExpertScaler::mPrimaryScaler, &tChannelExpertScaler::mPrimaryOurs,
    &tChannelExpertScaler::mBoundAsPrimaryBy};
const tChannelExpertScaler::tLink tChannelExpertScaler::kSecondaryLink = {
    &tChannelExpertScaler::mSecondaryScaler, &tChannelExpertScaler::mSecondaryOurs,
    &tChannelExpertScaler::mBoundAsSecondaryBy};

tChannelExpertScaler::~tChannelExpertScaler() {
    // Both links are dropped so that no other scaler of this class keeps a pointer to this one.
    dropTrackedLinks(*this, kPrimaryLink);
    dropTrackedLinks(*this, kSecondaryLink);
}

void tChannelExpertScaler::bindPrimaryScaler(nQEXP200::iChannelExpert* parent,
                                             nQSTAT100::tStatus2& status) {
    if (status.isFatal() || parent == nullptr) return;
    nQOBJ100::tObject* answer = parent->queryChannelExpertInterfaceChainToParent(
        nQEXP200::iChannelExpertScaler::getInterfaceClass(), status);
    // The query starts at the parent, not at this scaler, and takes the nearest scaler found there
    // or above.
    _link(nQOBJ100::checkedCast<nQEXP200::iChannelExpertScaler>(answer), kPrimaryLink);
}

void tChannelExpertScaler::_prepareOnce(nQSTAT100::tStatus2& status) {
    // Preparation waits for the first call of scale; later calls return here.
    if (mPrepared != 0) return;
    prepare(status);
    mPrepared = 1;
}

double tChannelExpertScaler::scale(double value, uint32_t boundSelector, uint32_t direction,
                                   uint32_t mode, uint32_t* flags, nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return value;
    _prepareOnce(status);
    double w = value;
    // Neighbours receive the same direction, so it holds along the chain. With B as A's secondary,
    // kStage1ThenDown runs A then B from raw to scaled, and kDownThenStage2 runs B then A from
    // scaled to raw, which is the reverse order.
    switch (direction) {
        case kStage1ThenDown:
            w = scaleRawToScaled(value, boundSelector, mode, flags, status);
            if (mSecondaryScaler != nullptr)
                w = mSecondaryScaler->scale(w, boundSelector, direction, mode, flags, status);
            return w;
        case kStage2ThenUp:
            w = scaleScaledToRaw(value, boundSelector, mode, flags, status);
            if (mPrimaryScaler != nullptr)
                w = mPrimaryScaler->scale(w, boundSelector, direction, mode, flags, status);
            return w;
        case kUpThenStage1:
            if (mPrimaryScaler != nullptr)
                w = mPrimaryScaler->scale(value, boundSelector, direction, mode, flags, status);
            return scaleRawToScaled(w, boundSelector, mode, flags, status);
        case kDownThenStage2:
            if (mSecondaryScaler != nullptr)
                w = mSecondaryScaler->scale(value, boundSelector, direction, mode, flags, status);
            return scaleScaledToRaw(w, boundSelector, mode, flags, status);
        default:
            // An unknown direction gives the input back unconverted.
            return value;
    }
}

}  // namespace nQVELX100
