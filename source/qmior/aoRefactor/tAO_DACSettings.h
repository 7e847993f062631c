// Settings of the analog output DACs of one task: one record per channel. The object keeps
// the worst result its check has found so far and replays it into every later operation.
#pragma once
#include <cstdint>
#include <vector>

#include "package/tClassFrame.h"
#include "qrtl/tGeneralIdentifier.h"
#include "qrtl/tPrimitiveSettings.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

// Not a tSettingsFrame: it has no copy assignment, and its clone runs the check and copies
// the members itself so that the kept status stays behind.
class tAO_DACSettings : public nQRTL100::tPrimitiveSettings {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tAO_DACSettings";
    static constexpr const char* kSourceFile = "qmior/aoRefactor/tAO_DACSettings";
    static constexpr uint32_t kLineListStorage = 170;
    static constexpr uint32_t kLineIdentifierStorage = 179;
    static constexpr uint32_t kLineReadStorage = 82;

    struct tChannelRecord {
        uint32_t dacIndex = 0;
        int32_t updateMode = 0;
        int32_t referenceKind = 1;
        int32_t attribute307Flag = 0;
        int32_t referenceCode = 0;
        int32_t offsetCode = 7;
        // (device GUID, "AODAC", DAC number)
        nQRTL100::tGeneralIdentifier identifier;
    };

    tAO_DACSettings() = default;
    tAO_DACSettings(const tAO_DACSettings&) = delete;
    tAO_DACSettings& operator=(const tAO_DACSettings&) = delete;
    ~tAO_DACSettings() override;

    // A new instance of the class cast to this class; -89000 when it is not one.
    static tAO_DACSettings* createByClass(const nQOBJ100::tClass& cls, int32_t& status);

    // Nothing with an error in the status; each runs the check first.
    void addChannel(const tChannelRecord& record, nQSTAT100::tStatus2& status);
    void clearChannels(nQSTAT100::tStatus2& status);
    // After a change: validates the storage of the records and keeps the result. Otherwise:
    // replays the kept result into the status.
    void checkStatus(nQSTAT100::tStatus2& status) const;

    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    // The record count, the records, the reserved word, then the base part.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    const nQSTAT100::tStatus2& getKeptStatus() const { return mKeptStatus; }

    // The AO device expert reaches these directly.
    std::vector<tChannelRecord> channels;
    // Set when the record list could not get storage; it stays set.
    bool channelsAllocationFailed = false;
    // Set by every change of the records, cleared by the check.
    mutable uint32_t checkFlag = 1;
    uint32_t reserved = 0;

  private:
    mutable nQSTAT100::tStatus2 mKeptStatus;
};

}  // namespace nQVELR100
