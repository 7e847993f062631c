// Settings of the analog input scanning front end, identified as (device GUID,
// "AIScanningFrontEnd", 0): the scan list, one entry per converter group of channels, with the
// set-up of the channel the group starts with.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "package/tClassFrame.h"
#include "qmior/tScaledValue.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/iControlParameterBlock.h"
#include "qrtl/tGeneralIdentifier.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

class tAIScanningFrontEndSettings : public tSettingsFrame<tAIScanningFrontEndSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tAIScanningFrontEndSettings";
    static constexpr const char* kSourceFile = "qmior/ai/tAIScanningFrontEndSettings";
    static constexpr uint32_t kAddChannelLine = 191;

    // One scan-list entry: 22 words and a list, written in declaration order.
    struct tChannelEntry {
        uint32_t lastEntry = 0;  // 1 on the last entry of the scan list
        uint32_t reserved = 0;
        uint32_t channelSetting = 0;  // the channel's attribute 104
        tScaledRange inputRange{{0, 0, 1}, {0, 0, 1}};
        int32_t negativeInput = 0;
        int32_t positiveInput = 0;
        int32_t couplingCode = 0;  // 1 for coupling 10045, 0 for 10050
        uint32_t channelIndex = 0;
        uint32_t filterIndex = 0;  // 0 filter off, else 1 + the index of the cutoff
        uint32_t channelKindCode = 0;
        uint32_t reserved2 = 0;
        int32_t bridgeConfigurationCode = 0;
        uint32_t bridgeValue = 0;
        uint32_t bridgeFlag = 0;
        int32_t excitationKind = 0;
        tScaledValue excitationValue{0, 0, 1};
        int32_t measurementKind = 0;
        int32_t resistanceSetting = 0;
        std::vector<uint32_t> extraValues;
    };

    // Controls the device's digitizer sends to the front end while a task is committed, each
    // with a 4-byte output block that the library does not read.
    static constexpr uint32_t kRangeChangeControl = 4103;
    static constexpr uint32_t kRangeChangeInputSize = 20;
    static constexpr uint32_t kInputLineChangeControl = 4104;
    static constexpr uint32_t kInputLineChangeInputSize = 12;
    static constexpr uint32_t kChangeOutputSize = 4;
    // {u32 entry index; the range: minimum mantissa i32, exponent i16, unit i16, then the
    // maximum the same way}
    static void writeRangeChangeBlock(nQRTL100::iControlParameterBlock& block, uint32_t entryIndex,
                                      const tScaledRange& range, nQSTAT100::tStatus2& status);
    // {u32 entry index; u32 new positive input; u32 new negative input}
    static void writeInputLineChangeBlock(nQRTL100::iControlParameterBlock& block,
                                          uint32_t entryIndex, int32_t positiveInput,
                                          int32_t negativeInput, nQSTAT100::tStatus2& status);

    tAIScanningFrontEndSettings() = default;
    // Deep copy. Throws std::bad_alloc, leaving the object as it was, when the entries cannot
    // be copied; clone reports that as -50352.
    tAIScanningFrontEndSettings& operator=(const tAIScanningFrontEndSettings& other);
    ~tAIScanningFrontEndSettings() override;

    // Appends a copy of the entry: -50352 at line 191 when the list cannot grow, -50352 without
    // a line when the entry's own storage cannot be had. Nothing is appended then.
    void addChannel(const tChannelEntry& entry, nQSTAT100::tStatus2& status);
    void clearChannels(nQSTAT100::tStatus2& status);
    // The entry at the index, or null; an index at or beyond the number of entries is -50150.
    tChannelEntry* getChannel(uint32_t index, nQSTAT100::tStatus2& status);
    uint32_t getNumberOfChannels() const { return static_cast<uint32_t>(mInUse); }

    // The number of entries, each entry, intervalNanoseconds, the identifier, the list,
    // linkedPrimitiveID, then the base part.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    uint32_t intervalNanoseconds = 0;
    nQRTL100::tGeneralIdentifier identifier;
    std::vector<uint32_t> values;
    uint32_t linkedPrimitiveID = kNoPrimitiveID;

  private:
    // The first mInUse entries are the list; those after it are kept to be reused.
    std::vector<std::unique_ptr<tChannelEntry>> mChannels;
    std::size_t mInUse = 0;
};

}  // namespace nQVELR100
