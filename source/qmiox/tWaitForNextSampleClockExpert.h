// Waits for the next sample clock of a running task by a control to the runtime part that
// serves the task's waits; the timeout goes with the control only when it changed.
#pragma once
#include <cstdint>
#include <memory>

#include "package/tClassFrame.h"
#include "qexp/iWaitForNextSampleClockExpert.h"
#include "qrtl/tControlOperation.h"
#include "qrtx2/iPrimitiveSettingsManager.h"

namespace nQVELX100 {

class tWaitForNextSampleClockExpert : public nQEXP200::iWaitForNextSampleClockExpert {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tWaitForNextSampleClockExpert";
    static constexpr const char* kSourceFile = "tWaitForNextSampleClockExpert";
    // A wait without a runtime or without its control operations (no initialize, or one
    // whose allocation failed).
    static constexpr uint32_t kNotInitializedLine = 74;

    static constexpr uint32_t kWaitWithPreviousTimeout = 400;
    static constexpr uint32_t kWaitWithNewTimeout = 401;
    static constexpr double kNoTimeoutSent = -10.0;
    // Status codes with all these bits set, as they are or negated, raise the code flag.
    static constexpr uint32_t kCodeFlagMask = 0x33380;

    tWaitForNextSampleClockExpert();
    ~tWaitForNextSampleClockExpert() override;

    // Binds the expert to the part and the runtime; the control operations are made anew
    // also on a failed status, their fields written only on a good one.
    void initialize(uint32_t primitiveID, nQRTX220::iPrimitiveSettingsManager* runtime,
                    nQSTAT100::tStatus2& status);

    void waitForNextSampleClock(double timeoutSeconds, uint32_t* codeFlag,
                                nQSTAT100::tStatus2& status) override;

    double getLastTimeout() const { return mLastTimeout; }

  private:
    uint32_t mPrimitiveID = 0;
    nQRTX220::iPrimitiveSettingsManager* mRuntime = nullptr;
    std::unique_ptr<nQRTL100::tControlOperation> mWaitWithPreviousTimeout;
    std::unique_ptr<nQRTL100::tControlOperation> mWaitWithNewTimeout;
    double mLastTimeout = kNoTimeoutSent;
    // Set by an initialize that ended on a good status: operations made on a failed one carry
    // no part and are never sent.
    bool mReady = false;
};

// 1 when the code, or its negation, has every bit of the mask set; computed without signed
// overflow for the most negative code.
uint32_t waitCodeFlag(int32_t code);

}  // namespace nQVELX100
