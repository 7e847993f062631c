// Programming of the analog input timing controller for a committed task, identified as
// (device GUID, "AITimingController", 0).
#pragma once
#include <cstdint>
#include <vector>

#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

// Most fields are known to the runtime's supervisor by their place on the stream alone and are
// named fieldN after it. What the sample-level timing expert puts in some of them: field3 the
// clock mode (3), field13 0, field26 the start delay, field27 the sample divisor, field28 1
// when field29 is above 1, field29 the channels per scan-list entry, field35 the sample mode
// (1 or 2), field42 and field43 the flags of attributes 10910 and 10911.
class tAITimingControllerSettings : public tSettingsFrame<tAITimingControllerSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tAITimingControllerSettings";
    static constexpr const char* kSourceFile = "qmior/ai/tAITimingControllerSettings";
    static constexpr uint32_t kWriteLine = 169;
    static constexpr uint32_t kReadLine = 311;

    tAITimingControllerSettings() = default;
    // Throws std::bad_alloc, leaving the object as it was, when the list cannot be copied.
    tAITimingControllerSettings& operator=(const tAITimingControllerSettings& other);
    ~tAITimingControllerSettings() override;

    // The fields in declaration order (the list as its count and elements), then the base part.
    // A list whose storage cannot be had while reading is -50352.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    uint64_t readerProcessID = 0;  // 1
    uint32_t field2 = 0;
    int32_t field3 = 0;
    uint32_t untimedFlag = 0;  // 4
    uint32_t field5 = 0;
    int32_t field6 = 0;
    int32_t field7 = 0;
    int32_t field8 = -1;
    int32_t field9 = 0;
    uint32_t field10 = 0;
    uint32_t field11 = 0;
    uint32_t field12 = 0;
    uint32_t field13 = 1;
    int32_t field14 = 0;
    int32_t field15 = -1;
    int32_t field16 = -1;
    int32_t field17 = -1;
    int32_t field18 = 0;
    int32_t field19 = -1;
    int32_t field20 = -1;
    int32_t field21 = -1;
    int32_t field22 = 0;
    int32_t field23 = -1;
    int32_t field24 = 0;
    int32_t field25 = -1;
    uint32_t field26 = 0;
    uint32_t field27 = 0;
    int32_t field28 = 0;
    uint32_t field29 = 1;
    uint32_t field30 = 0;
    int32_t field31 = 0;
    int32_t field32 = -1;
    int32_t field33 = -1;
    int32_t field34 = -1;
    int32_t field35 = 1;
    int32_t field36 = 0;
    int32_t field37 = -1;
    int32_t field38 = -1;
    int32_t field39 = -1;
    uint32_t preTriggerCount = 0;   // 40
    uint32_t postTriggerCount = 0;  // 41
    uint32_t field42 = 0;
    uint32_t field43 = 0;
    uint32_t field44 = 0;
    uint32_t field45 = 0;
    uint32_t linkedPrimitiveID = kNoPrimitiveID;  // 46
    uint32_t linkKindCode = 0;                    // 47
    uint32_t timeoutCode = 0;                     // 48, see convertToTimeoutCode
    nQRTL100::tGeneralIdentifier identifier;      // 49
    std::vector<uint32_t> values;                 // 50
    uint32_t field51 = 0xFFFFFFFF;
    uint64_t field52 = 0;
};

// The timeout word of field 48 for a timeout in seconds: whole milliseconds with bit 31 set.
// The word has 30 bits for the milliseconds; a longer timeout (from about 12.4 days on) is
// held at the longest it can carry instead of wrapping round to a short one. Negative and
// undefined timeouts give 0 ms.
uint32_t convertToTimeoutCode(double timeoutInSeconds);

}  // namespace nQVELR100
