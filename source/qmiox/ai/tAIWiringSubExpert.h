// Where an AI channel's signals are wired: the connector pins of its inputs and excitation, the
// connector name, and the terminal names of the bridge input module. The channel makes one on
// the first wiring query and has it build its names once from the channel's input codes.
#pragma once
#include <cstdint>

#include "qexp/iAttribute.h"
#include "qexp/iTaskFacade.h"
#include "qexp/tAttribute.h"
#include "qmior/tInitializationState.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tMIOAttributeMap.h"

namespace nQVELX100 {

class tAIWiringSubExpert {
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    using tTextAttribute = nQEXP200::tAttribute<tName>;

    static constexpr const char* kSourceFile = "tAIWiringSubExpert";
    static constexpr uint32_t kSecondAttachLine = 40;
    static constexpr uint32_t kNotAttachedLine = 45;

    // The channel attributes the builders read.
    static constexpr nQATTR100::tAttributeID kResistanceConfigurationID = 6273;
    static constexpr nQATTR100::tAttributeID kExcitationVoltageOrCurrentID = 6134;
    static constexpr nQATTR100::tAttributeID kBridgeConfigurationID = 135;
    static constexpr nQATTR100::tAttributeID kExcitationSourceID = 6132;

    // The negative code of a channel measured against the analog ground.
    static constexpr uint32_t kGroundCode = 257;
    // Terminal index offsets of a channel's two excitation pins.
    static constexpr uint32_t kFirstExcitationOffset = 400;
    static constexpr uint32_t kSecondExcitationOffset = 408;
    // The terminal index of the pin that no channel owns.
    static constexpr int32_t kSharedPinIndex = -1;

    tAIWiringSubExpert() = default;
    tAIWiringSubExpert(const tAIWiringSubExpert&) = delete;
    tAIWiringSubExpert& operator=(const tAIWiringSubExpert&) = delete;
    virtual ~tAIWiringSubExpert();

    // Registers the twelve attributes in its own map, owned by the facade, with empty
    // defaults. The channel map is the owning channel's, which outlives this part.
    void attach(tMIOAttributeMap& channelMap, nQEXP200::iTaskFacade& facade,
                const nQVELRLP100::tDeviceModelRecord* model, nQSTAT100::tStatus2& status);
    // One of the twelve; 8677 only where the front end has a bridge capability with flag 0,
    // 10676 and 10677 never.
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id, nQSTAT100::tStatus2& status);
    // The board's pins of the channel's inputs, excitation and shared pin.
    void buildTerminalNames(uint32_t positiveCode, uint32_t negativeCode,
                            nQSTAT100::tStatus2& status);
    // The bridge input module's terminal names ("CH%d/...").
    void buildBridgeModuleTerminalNames(uint32_t positiveCode, uint32_t negativeCode,
                                        nQSTAT100::tStatus2& status);

    bool isBuilt() const { return mBuilt != 0; }
    void markBuilt() { mBuilt = 1; }

    // The registered attribute of one of the twelve ids, also those getAttributePtr withholds;
    // null for any other id and before attach.
    tTextAttribute* findOwn(nQATTR100::tAttributeID id);

  private:
    bool _ready(nQSTAT100::tStatus2& status) const {
        return mInit.check(status, kSourceFile, kNotAttachedLine);
    }
    // The pin entry of a terminal index, or null (also without a pin list).
    const nQVELRLP100::tModelTerminalEntry* _pinEntry(int32_t terminalIndex) const;
    // The channel's i32 attribute of the id; null when the map has none of that type.
    nQEXP200::tAttribute<int32_t>* _channelAttribute(nQATTR100::tAttributeID id,
                                                     nQSTAT100::tStatus2& status) const;
    bool _hasAccessoryName(const char* name) const;

    tInitializationState mInit;
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
    tMIOAttributeMap* mChannelMap = nullptr;
    tMIOAttributeMap mMap;
    tTextAttribute m8649{8649};
    tTextAttribute m8654{8654};
    tTextAttribute m8655{8655};
    tTextAttribute m8853{8853};
    tTextAttribute m8650{8650};
    const nQVELRLP100::tModelTerminalEntryRange* mPins = nullptr;  // the routing record's
    tTextAttribute m8659{8659};
    tTextAttribute m10676{10676};
    tTextAttribute m8660{8660};
    tTextAttribute m10677{10677};
    tTextAttribute m8677{8677};
    tTextAttribute m8657{8657};
    tTextAttribute m8658{8658};
    uint32_t mBuilt = 0;
};

}  // namespace nQVELX100
