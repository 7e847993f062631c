// Where an AI channel's signals are wired: connector pins and terminal names. The channel
// makes one on the first wiring query and has it build its names once. This build keeps the
// naming the channel chose and answers no attribute yet.
#pragma once
#include <cstdint>

#include "qexp/iAttribute.h"
#include "qexp/iTaskFacade.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tInitializationState.h"
#include "qmiox/tMIOAttributeMap.h"

namespace nQVELX100 {

class tAIWiringSubExpert {
  public:
    static constexpr const char* kSourceFile = "tAIWiringSubExpert";
    static constexpr uint32_t kSecondAttachLine = 40;
    static constexpr uint32_t kNotAttachedLine = 45;

    enum class tNaming { kNone, kOrdinary, kBridgeModule };

    tAIWiringSubExpert() = default;
    tAIWiringSubExpert(const tAIWiringSubExpert&) = delete;
    tAIWiringSubExpert& operator=(const tAIWiringSubExpert&) = delete;
    virtual ~tAIWiringSubExpert();

    // The channel map is the owning channel's, which outlives this part.
    void attach(tMIOAttributeMap& channelMap, nQEXP200::iTaskFacade& facade,
                const nQVELRLP100::tDeviceModelRecord* model, nQSTAT100::tStatus2& status);
    // Null: the wiring attributes are not served yet.
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id, nQSTAT100::tStatus2& status);
    void buildTerminalNames(uint32_t positiveCode, uint32_t negativeCode,
                            nQSTAT100::tStatus2& status);
    void buildBridgeModuleTerminalNames(uint32_t positiveCode, uint32_t negativeCode,
                                        nQSTAT100::tStatus2& status);

    bool isBuilt() const { return mBuilt != 0; }
    void markBuilt() { mBuilt = 1; }
    tNaming getNaming() const { return mNaming; }
    uint32_t getBuiltPositiveCode() const { return mPositiveCode; }
    uint32_t getBuiltNegativeCode() const { return mNegativeCode; }

  private:
    bool _ready(nQSTAT100::tStatus2& status) const {
        return mInit.check(status, kSourceFile, kNotAttachedLine);
    }
    void _build(tNaming naming, uint32_t positiveCode, uint32_t negativeCode,
                nQSTAT100::tStatus2& status);

    tInitializationState mInit;
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
    tMIOAttributeMap* mChannelMap = nullptr;
    tNaming mNaming = tNaming::kNone;
    uint32_t mPositiveCode = 0;
    uint32_t mNegativeCode = 0;
    uint32_t mBuilt = 0;
};

}  // namespace nQVELX100
