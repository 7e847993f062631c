// A device's answers to the framework's device attribute queries: computed on demand from the
// board's model record, from the device's hardware configuration for a few per-port answers
// and, for the newer generation's counters, from the counter-chip library's reflector.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "package/tClassFrame.h"
#include "qexp/iDeviceAttributes.h"
#include "qexp/iValue.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qhwc/tQDCConfiguration.h"
#include "qkelpr/tAttributeReflector.h"
#include "qmior/tBrokeredPtr.h"
#include "qmior/tInitializationState.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qobj/tGUID.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

class tAttributeReflector : public nQDEV100::iDeviceAttributes {
    QVELRU_CLASS_FRAME()
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    static constexpr const char* kSourceFile = "source/qmior/tAttributeReflector";
    static constexpr int32_t kErrNotAnswered = -200197;
    static constexpr int32_t kErrNoCandidateRanges = -50002;

    tAttributeReflector();
    ~tAttributeReflector() override;
    tAttributeReflector(const tAttributeReflector&) = delete;
    tAttributeReflector& operator=(const tAttributeReflector&) = delete;

    // Opens the hardware configuration of the device's host (narrow; empty when local) and, on
    // the newer generation, makes the counter-chip reflector. Runs once; a second call is
    // refused with -50150. A counter-chip reflector that cannot be made is -50150 too, after
    // which the reflector still answers all but the newer generation's counter ids.
    void initialize(const std::string& hostName, nQOBJ100::tGUID device,
                    const nQVELRLP100::tDeviceModelRecord* model, nQSTAT100::tStatus2& status);

    // Before initialize -200197 (no model record); after a failed one -50004.
    void getAttribute(uint32_t& id, const tName& qualifier, nQVAL100::iValue& value,
                      nQSTAT100::tStatus2& status) override;

    // The per-usage test of the digital group: usage index 31 digital input, 32 output.
    static constexpr uint32_t kDigitalInputUsage = 31;
    static constexpr uint32_t kDigitalOutputUsage = 32;

  protected:
    // The group answerers, in dispatch order. Each returns at once when `answered` is set, and
    // sets it when it answers.
    void _getAIAttribute(uint32_t id, const tName& qualifier, nQVAL100::iValue& value,
                         bool& answered, nQSTAT100::tStatus2& status);
    void _getAOAttribute(uint32_t id, const tName& qualifier, nQVAL100::iValue& value,
                         bool& answered, nQSTAT100::tStatus2& status);
    void _getDigitalAttribute(uint32_t id, const tName& qualifier, nQVAL100::iValue& value,
                              bool& answered, nQSTAT100::tStatus2& status);
    void _getCounterAttribute(uint32_t id, const tName& qualifier, nQVAL100::iValue& value,
                              bool& answered, nQSTAT100::tStatus2& status);

    // The digital group's per-port questions.
    void _getDigitalPortIndex(uint32_t usage, const tName& channel, uint32_t& index,
                              nQSTAT100::tStatus2& status) const;
    bool _isClockedPortChannel(uint32_t usage, const tName& channel, nQSTAT100::tStatus2& status);
    bool _hasClockedPortForUsage(uint32_t usage, nQSTAT100::tStatus2& status) const;
    uint32_t _getPortLineCount(uint32_t usage, const tName& port, nQSTAT100::tStatus2& status);

  private:
    void _open(const std::string& hostName, const nQOBJ100::tGUID& device,
               const nQVELRLP100::tDeviceModelRecord* model, bool& withoutCounterChip,
               nQSTAT100::tStatus2& status);
    // True when the id is one of the reflector's own; then it has been answered or reported.
    bool _getOwnAttribute(uint32_t id, nQVAL100::iValue& value, nQSTAT100::tStatus2& status);

    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;  // constant table data
    nQVELX100::tBrokeredPtr<nQKELPR100::tAttributeReflector> mCounterChip;
    nQHWC100::tQDCConfiguration mHardware;
    nQOBJ100::tGUID mDevice;
    nQVELX100::tInitializationState mInit;
};

}  // namespace nQVELR100
