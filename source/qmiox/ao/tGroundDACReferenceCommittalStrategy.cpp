/*
 * Turns a grounding request into one control operation on a task that is already committed. The
 * arm method supplies the facade, the primitive ID and the two codes and must run before
 * commitAttribute, which otherwise reports a null pointer; setGroundingAllowed decides whether a
 * non-zero request is accepted. mLastApplied and mPending carry over between commits, so an
 * unchanged value is not sent again unless a control is still owed.
 */
#include "qmiox/ao/tGroundDACReferenceCommittalStrategy.h"

#include "qexp/tAttribute.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"

namespace nQVELX100 {

void tGroundDACReferenceCommittalStrategy::arm(nQEXP200::iTaskFacade& facade,
                                               uint32_t dacPrimitiveID, uint32_t groundingOnCode,
                                               uint32_t groundingOffCode) {
    mDACPrimitiveID = dacPrimitiveID;
    mGroundingOnCode = groundingOnCode;
    mGroundingOffCode = groundingOffCode;
    mFacade = &facade;
    mLastApplied = 0;
    // With mLastApplied at 0, a first request of 0 would look unchanged; this flag makes its
    // control go out all the same.
    mPending = 1;
}

bool tGroundDACReferenceCommittalStrategy::commitAttribute(nQEXP200::iAttribute& attribute,
                                                           nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    if (mFacade == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSourceFile, kNotArmedLine);
        return false;
    }
    const uint32_t committed = mFacade->isTaskCommitted(status);
    if (status.code < 0) return false;
    if (committed == 0) {
        nQVELR100::setError(status, kErrChangeNotPossibleNow, kSourceFile, kNotNowLine);
        return false;
    }
    auto* grounded = nQOBJ100::checkedCast<nQEXP200::tAttribute<uint32_t>>(
        static_cast<nQOBJ100::tObject*>(&attribute));
    // Another attribute is passed over without an error of its own.
    if (grounded == nullptr || grounded->getID() != kGroundedID) return false;
    const uint32_t requested = grounded->getCoercedValue(status);
    if (status.code < 0) return false;
    mRequested = requested;

    if (mGroundingAllowed == 0) {
        if (mRequested != 0) {
            nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
            description.addPropertyAndEnumValue(kGroundedID, 1);
            description.addPropertyAndEnumValue(kGroundingAllowedID, 0);
            nQVELR100::setError(status, kErrGroundingNotAllowed, kSourceFile, kGroundingRefusedLine,
                                &description);
        }
        return false;
    }
    // Suppose 1 was applied and the control for a following 0 fails: mLastApplied stays 1 and
    // mPending becomes 1. A return to 1 then equals mLastApplied, yet the on code is sent again
    // because of the flag.
    if (mRequested != mLastApplied || mPending != 0) {
        mOperation.primitiveID = mDACPrimitiveID;
        mOperation.code = mRequested != 0 ? mGroundingOnCode : mGroundingOffCode;
        mFacade->executeControl(mOperation, nullptr, nullptr, status);
        // A control that did not get through stays owed, whatever the next value is.
        if (status.code < 0) {
            mPending = 1;
        } else {
            mPending = 0;
            mLastApplied = mRequested;
        }
    }
    return status.code < 0;
}

}  // namespace nQVELX100
