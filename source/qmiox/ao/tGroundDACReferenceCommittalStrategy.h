// Applies a change of an AO channel's DAC-reference grounding (attribute 304) to a committed
// task: one control to the task's DAC part instead of a recommit.
#pragma once
#include <cstdint>

#include "qexp/iAttributeCommittalStrategy.h"
#include "qexp/iTaskFacade.h"
#include "qrtl/tControlOperation.h"

namespace nQVELX100 {

class tGroundDACReferenceCommittalStrategy : public nQEXP200::iAttributeCommittalStrategy {
  public:
    static constexpr const char* kSourceFile = "qmiox/ao/tGroundDACReferenceCommittalStrategy";
    static constexpr uint32_t kNotNowLine = 85;
    static constexpr uint32_t kGroundingRefusedLine = 115;
    static constexpr uint32_t kNotArmedLine = 70;

    static constexpr int32_t kErrChangeNotPossibleNow = -200971;
    static constexpr int32_t kErrGroundingNotAllowed = -200669;
    static constexpr uint32_t kGroundedID = 304;
    static constexpr uint32_t kGroundingAllowedID = 6192;

    tGroundDACReferenceCommittalStrategy() = default;
    ~tGroundDACReferenceCommittalStrategy() override = default;

    // What the device expert's initialize gives it; a control is owed from then on.
    void arm(nQEXP200::iTaskFacade& facade, uint32_t dacPrimitiveID, uint32_t groundingOnCode,
             uint32_t groundingOffCode);
    // The first channel's coerced 6192, at every compilation.
    void setGroundingAllowed(uint32_t allowed) { mGroundingAllowed = allowed; }

    // True when the status holds an error afterwards (the framework reads the status).
    bool commitAttribute(nQEXP200::iAttribute& attribute, nQSTAT100::tStatus2& status) override;

    uint32_t getDACPrimitiveID() const { return mDACPrimitiveID; }
    uint32_t getGroundingOnCode() const { return mGroundingOnCode; }
    uint32_t getGroundingOffCode() const { return mGroundingOffCode; }
    nQEXP200::iTaskFacade* getTaskFacade() const { return mFacade; }
    const nQRTL100::tControlOperation& getControlOperation() const { return mOperation; }
    uint32_t getGroundingAllowed() const { return mGroundingAllowed; }
    uint32_t getLastAppliedValue() const { return mLastApplied; }
    uint32_t getRequestedValue() const { return mRequested; }
    uint32_t getPendingFlag() const { return mPending; }

  private:
    uint32_t mDACPrimitiveID = 0xFFFFFFFF;
    uint32_t mGroundingOnCode = 0;
    uint32_t mGroundingOffCode = 0;
    nQEXP200::iTaskFacade* mFacade = nullptr;  // the framework's, which outlives its experts
    nQRTL100::tControlOperation mOperation{0xFFFFFFFF, 0};
    uint32_t mGroundingAllowed = 0;
    uint32_t mLastApplied = 0;
    uint32_t mRequested = 0;
    uint32_t mPending = 0;
};

}  // namespace nQVELX100
