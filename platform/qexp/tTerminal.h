// A data terminal of a task: where the task's data stream meets a runtime part, and what the
// stream looks like there.
#pragma once
#include <cstdint>

#include "qrtl/tEnvironmentID.h"

namespace nQMEX200 {

class iStreamFlavor;

class tTerminal {
  public:
    static constexpr uint32_t kNoPrimitiveID = 0xFFFFFFFF;

    const nQRTL100::tEnvironmentID& getEnvironment() const { return mEnvironment; }
    void setEnvironment(const nQRTL100::tEnvironmentID& environment) { mEnvironment = environment; }
    uint32_t getRawDataWidth() const { return mRawDataWidth; }
    void setRawDataWidth(uint32_t width) { mRawDataWidth = width; }
    uint32_t getPrimitiveID() const { return mPrimitiveID; }
    void setPrimitiveID(uint32_t id) { mPrimitiveID = id; }
    // Not owned.
    iStreamFlavor* getStreamFlavor() const { return mStreamFlavor; }
    void setStreamFlavor(iStreamFlavor* flavor) { mStreamFlavor = flavor; }
    uint32_t getMaskingEnabled() const { return mMaskingEnabled; }
    void setMaskingEnabled(uint32_t enabled) { mMaskingEnabled = enabled; }

  private:
    nQRTL100::tEnvironmentID mEnvironment;
    uint32_t mRawDataWidth = 0;
    uint32_t mPrimitiveID = kNoPrimitiveID;
    iStreamFlavor* mStreamFlavor = nullptr;
    uint32_t mMaskingEnabled = 0;
};

}  // namespace nQMEX200
