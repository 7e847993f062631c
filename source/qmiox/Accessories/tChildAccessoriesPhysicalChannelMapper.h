// Which device experts serve a board's analog input channel: the board's own, a connection
// expert for a passive accessory cabled to the channel's connector, and an accessory device
// expert for each accessory with a CJC sensor.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cfgdb/cfgdbObjects.h"
#include "package/tClassFrame.h"
#include "qhwc/iParentPhysicalChannelMapper.h"
#include "qobj/tGUID.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELX100 {

class tChildAccessoriesPhysicalChannelMapper final
    : public virtual nQHWC100::iParentPhysicalChannelMapper {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tChildAccessoriesPhysicalChannelMapper";
    static constexpr const char* kSourceFile =
        "qmiox/Accessories/tChildAccessoriesPhysicalChannelMapper";
    static constexpr uint32_t kMappingLine = 71;
    static constexpr uint32_t kNamesListLine = 77;
    static constexpr uint32_t kNameCopyLine = 78;
    static constexpr uint32_t kClassNameLine = 83;
    static constexpr uint32_t kMappingListLine = 98;
    static constexpr uint32_t kOwnMappingLine = 128;
    static constexpr uint32_t kChannelNumberLine = 158;
    static constexpr uint32_t kNoTerminalLine = 185;

    static constexpr int32_t kErrPhysicalChannelNotFound = -200170;
    static constexpr uint32_t kBoardConnectorProperty = 0x58C00021;
    static constexpr uint32_t kChildList = 0xEEC00020;
    static constexpr uint32_t kAccessoryDeviceExpertProperty = 0x58C00015;
    // The store class {F217FAF1-4D84-3FD9-39E8-CF0AF3A0EE83} of the children of a connection
    // object that are passed over when deciding on an accessory device expert.
    static nQOBJ100::tGUID passedOverChildClass();
    static constexpr const char* kConnectionExpertClassName = "nQVELX100::tConnectionExpert";
    static constexpr const char* kAccessoryDeviceExpertClassName =
        "nQVELX100::tAccessoriesDeviceExpert";

    // The board's own mapping first, then at most one connection-expert mapping, then one
    // accessory-device-expert mapping per accessory with a CJC sensor that asks for one.
    void mapPhysicalChannel(nQHWC100::tQDCConfiguration& configuration,
                            const nQHWC100::tPhysicalChannelMapping& channel,
                            std::vector<nQHWC100::tPhysicalChannelMapping>& mappings,
                            nQSTAT100::tStatus2& status) override;
};

using tPhysicalChannelMappingList = std::vector<nQHWC100::tPhysicalChannelMapping>;

// What mapPhysicalChannel adds after the board's own mapping for an analog input channel of a
// board of the model (null: not known): the connection-expert and accessory-device-expert
// mappings of the accessories cabled to the channel's connector, and the connection expert of
// a board that looks its accessory up by name.
void addAccessoryMappings(nQHWC100::tQDCConfiguration& configuration,
                          const nQHWC100::tPhysicalChannelMapping& channel,
                          const nQVELRLP100::tDeviceModelRecord* model,
                          tPhysicalChannelMappingList& mappings, nQSTAT100::tStatus2& status);

// A mapping of the device to the class, with the channel's first physical channel name (none
// when it has none); a position below 1 appends it, another inserts it before that element
// (past the end: appended).
void addMapping(tPhysicalChannelMappingList& mappings, const nQOBJ100::tGUID& device,
                const nQHWC100::tPhysicalChannelMapping& channel, const char* className,
                int32_t position, nQSTAT100::tStatus2& status);

// True when the connector name is empty, or is exactly (UTF-16 units) "Connector <n>" of the
// board connector that the connection object of the GUID names. False with an error in the
// status.
bool isOnConnector(const std::u16string& connector, const nQOBJ100::tGUID& connection,
                   nCFGDB::IcfgdbStorage* storage, nQSTAT100::tStatus2& status);

}  // namespace nQVELX100
