/*
 * Decides which experts a physical channel is mapped to once accessories are connected to its
 * board. mapPhysicalChannel first adds the channel's own mapping, then, for a name containing
 * "ai", looks up the board's model record and hands over to addAccessoryMappings. That function
 * walks the connected accessories, skips those on another connector than the channel's, and adds a
 * connection expert, an accessory device expert or both, as the accessory's record asks. The order
 * of the list matters: the connection expert is inserted at index 1, while accessory device
 * experts go to the end. All steps share one status, and after an error no further mapping is
 * added.
 */
#include "qmiox/Accessories/tChildAccessoriesPhysicalChannelMapper.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "qmior/decimalText.h"
#include "qmior/getCfgdbU32Property.h"
#include "qmior/nString.h"
#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/Accessories/accessoryTable.h"
#include "qmiox/getCfgdbObjects.h"
#include "qmiox/stringUtilities.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tChildAccessoriesPhysicalChannelMapper,
                          nQHWC100::iParentPhysicalChannelMapper)

namespace {

using nQHWC100::tPhysicalChannelMapping;
using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
using tSelf = tChildAccessoriesPhysicalChannelMapper;

constexpr uint32_t kChannelNameItem = 30;

void fail(nQSTAT100::tStatus2& status, int32_t code, uint32_t line) {
    nQVELR100::setError(status, code, tSelf::kSourceFile, line);
}

// Gives the storage's reference back on every path.
struct tStorageRelease {
    // A unique_ptr does not call its deleter for null, so a missing storage needs no test here.
    void operator()(nCFGDB::IcfgdbStorage* storage) const { storage->Release(); }
};
using tStoragePtr = std::unique_ptr<nCFGDB::IcfgdbStorage, tStorageRelease>;

// The connection object the storage knows by the GUID: -50004 without storage or object.
nCFGDB::IcfgdbObjectEZPtr connectionObject(nCFGDB::IcfgdbStorage* storage,
                                           const nQOBJ100::tGUID& connection,
                                           nQSTAT100::tStatus2& status) {
    if (status.code < 0) return {};
    if (storage == nullptr) {
        fail(status, nQVELR100::kErrNullPointer, __LINE__);
        return {};
    }
    nCFGDB::IcfgdbObject* found = nullptr;
    const HRESULT result = storage->getConnectionObject(connection, &found);
    // The pointer is wrapped before the result is examined, so an object handed out together with
    // a failure code is still given back.
    auto held = nCFGDB::IcfgdbObjectEZPtr::attach(found);
    if (FAILED(result)) {
        setCfgdbFailure(status, result, tSelf::kSourceFile, __LINE__);
        return {};
    }
    // A call that succeeds without delivering an object counts as an error too, so an empty return
    // always comes with a failed status.
    if (!held) fail(status, nQVELR100::kErrNullPointer, __LINE__);
    return held;
}

// Whether an accessory with a CJC sensor gets an accessory device expert: the first child of its
// connection object that is not of the passed-over class decides by 0x58C00015; with no such
// child it gets one.
bool wantsAccessoryDeviceExpert(nCFGDB::IcfgdbStorage* storage, const nQOBJ100::tGUID& connection,
                                nQSTAT100::tStatus2& status) {
    const auto object = connectionObject(storage, connection, status);
    std::vector<nCFGDB::IcfgdbObjectEZPtr> children;
    getCfgdbChildObjects(object.get(), tSelf::kChildList, children, status);
    const nQOBJ100::tGUID passedOver = tSelf::passedOverChildClass();
    // Only the first child that is not passed over is asked. With two passed-over children
    // followed by one whose property is 0, the answer is false, whatever children come after it.
    for (const auto& child : children) {
        // After an earlier error the class test is skipped and control falls to the return below,
        // which then gives false.
        if (status.code >= 0) {
            if (!child) {
                fail(status, nQVELR100::kErrNullPointer, __LINE__);
            } else {
                uint32_t member = 0;
                const HRESULT result = child->isMemberOfClass(1, passedOver, &member);
                if (FAILED(result))
                    setCfgdbFailure(status, result, tSelf::kSourceFile, __LINE__);
                else if (member != 0)
                    continue;
            }
        }
        // Answers 0 once the status has failed.
        return getCfgdbU32Property(child, tSelf::kAccessoryDeviceExpertProperty, status) != 0;
    }
    // Reached when the list is empty or all its children were passed over. An error that left no
    // children, such as a missing connection object, must not count as a yes.
    return status.code >= 0;
}

// The connector of the channel's number in the board's AI terminal pin list; empty without
// a pin list.
std::u16string channelConnector(const tName& channel, const nQVELRLP100::tDeviceModelRecord* model,
                                nQSTAT100::tStatus2& status) {
    if (status.code < 0) return {};
    // Drops the two letters in front of the number: "ai17" leaves "17", which is looked up as
    // terminal index 17.
    const tName digits = channel.substr(2);
    if (digits.isAllocationFailed()) {
        fail(status, nQVELR100::kErrAllocationFailed, tSelf::kChannelNumberLine);
        return {};
    }
    std::string narrow;
    narrowString(digits.str(), narrow, status);
    if (status.code < 0) return {};
    const int32_t number = nQVELR100::nQGLORN_1_0::parseInteger(narrow.c_str());
    const auto* routing = model != nullptr ? model->routing : nullptr;
    const auto* pins = routing != nullptr ? routing->terminalEntries : nullptr;
    // Not an error: the empty text makes isOnConnector accept every connector, so boards without a
    // pin list still get their accessories mapped.
    if (pins == nullptr || pins->begin == nullptr) return {};
    const auto* entry = std::find_if(pins->begin, pins->end, [number](const auto& each) {
        return each.terminalIndex == number;
    });
    // A pin list that lacks the channel is an error, unlike a missing list, and it ends the
    // mapping of accessories for this channel.
    if (entry == pins->end) {
        nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
        // The description is built with a status of its own, which is merged only after the
        // channel error has been set together with the description.
        nQSTAT100::tStatus2 local;
        addWStringReportItem(kChannelNameItem, channel.str(), description, local);
        nQVELR100::setError(status, tSelf::kErrPhysicalChannelNotFound, tSelf::kSourceFile,
                            tSelf::kNoTerminalLine, &description);
        nQVELR100::mergeStatus(status, local);
        return {};
    }
    // An entry without a connector name gives the empty text as well, so such a channel matches
    // any connector.
    return entry->connectorName != nullptr ? entry->connectorName : u"";
}

}  // namespace

nQOBJ100::tGUID tChildAccessoriesPhysicalChannelMapper::passedOverChildClass() {
    return nQOBJ100::tGUID(0xF217FAF1, 0x4D84, 0x3FD9,
                           {0x39, 0xE8, 0xCF, 0x0A, 0xF3, 0xA0, 0xEE, 0x83});
}

// Copies only the first name of the channel into the new mapping. A position below 1 appends; any
// other is an index from the start of the list, cut to its size. With [own, A], position 1 gives
// [own, new, A] and position 5 gives [own, A, new].
void addMapping(tPhysicalChannelMappingList& mappings, const nQOBJ100::tGUID& device,
                const tPhysicalChannelMapping& channel, const char* className, int32_t position,
                nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // Moved on before each step that allocates, so the one handler below can report which of them
    // failed. A new step needs its own value here.
    uint32_t line = tSelf::kMappingLine;
    try {
        tPhysicalChannelMapping mapping;
        mapping.device = device;
        const auto& names = channel.physicalChannelNames;
        if (!names.empty() && !names.front().empty()) {
            line = tSelf::kNameCopyLine;
            tName name(names.front());
            // A failed name copy only sets a flag, so it is turned into the exception the handler
            // expects.
            if (name.isAllocationFailed()) throw std::bad_alloc();
            line = tSelf::kNamesListLine;
            mapping.physicalChannelNames.push_back(std::move(name));
        }
        line = tSelf::kClassNameLine;
        mapping.className = className != nullptr ? className : "";
        line = tSelf::kMappingListLine;
        if (position < 1) {
            mappings.push_back(std::move(mapping));
        } else {
            const auto at =
                std::min<std::size_t>(static_cast<std::size_t>(position), mappings.size());
            mappings.insert(mappings.begin() + static_cast<std::ptrdiff_t>(at), std::move(mapping));
        }
    } catch (const std::bad_alloc&) {
        fail(status, nQVELR100::kErrAllocationFailed, line);
    }
}

bool isOnConnector(const std::u16string& connector, const nQOBJ100::tGUID& connection,
                   nCFGDB::IcfgdbStorage* storage, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    // The channel's connector is unknown, so the accessory is accepted without reading its
    // connection object.
    if (connector.empty()) return true;
    const auto object = connectionObject(storage, connection, status);
    const uint32_t number = getCfgdbU32Property(object, tSelf::kBoardConnectorProperty, status);
    if (status.code < 0) return false;
    char16_t text[63];
    // Must give the same text as the connector names in the pin list, since the comparison below
    // is exact: number 1 gives "Connector 1".
    nQVELR100::nQGLORN_1_0::nString::formatWide(text, std::size(text), u"Connector %lu", number);
    return connector == std::u16string_view(text);
}

// The channel must not be an element of mappings: it is read again after the first push_back,
// which may move the list's elements. The list should come in empty, because the connection
// expert's index 1 counts from its start and not from this channel's own mapping.
void tChildAccessoriesPhysicalChannelMapper::mapPhysicalChannel(
    nQHWC100::tQDCConfiguration& configuration, const tPhysicalChannelMapping& channel,
    std::vector<tPhysicalChannelMapping>& mappings, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // The channel's own mapping comes first.
    try {
        tPhysicalChannelMapping own(channel);
        // Copying a name does not throw when memory runs out, so each copy is tested before the
        // mapping enters the list.
        for (const tName& name : own.physicalChannelNames)
            if (name.isAllocationFailed()) throw std::bad_alloc();
        mappings.push_back(std::move(own));
    } catch (const std::bad_alloc&) {
        fail(status, nQVELR100::kErrAllocationFailed, kOwnMappingLine);
        return;
    }
    // A mapping without names keeps only its own.
    if (channel.physicalChannelNames.empty()) return;
    const tName& name = channel.physicalChannelNames.front();
    // Other channels, such as "ao0", end here with just their own mapping.
    if (name.find(u"ai") == tName::npos) return;
    // The board's model record, which the accessory rows are looked up with.
    nQHWC100::tDeviceConfiguration& devices = configuration.getDeviceConfiguration();
    const uint32_t product = devices.getProductNumber(channel.device, status);
    const nQVELRLP100::tDeviceModelRecord* model = nullptr;
    if (status.code >= 0) {
        int32_t lookup = 0;
        model = nQVELRLP100::findDeviceModelRecord(product, lookup);
        // A failed lookup is put into the status and the call below still runs; it then adds
        // nothing. A null record without an error goes on, and its connector counts as unknown.
        if (lookup < 0) fail(status, lookup, __LINE__);
    }
    addAccessoryMappings(configuration, channel, model, mappings, status);
}

void addAccessoryMappings(nQHWC100::tQDCConfiguration& configuration,
                          const tPhysicalChannelMapping& channel,
                          const nQVELRLP100::tDeviceModelRecord* model,
                          tPhysicalChannelMappingList& mappings, nQSTAT100::tStatus2& status) {
    if (channel.physicalChannelNames.empty()) return;
    const tName& name = channel.physicalChannelNames.front();
    nQHWC100::tDeviceConfiguration& devices = configuration.getDeviceConfiguration();
    std::vector<nQOBJ100::tGUID> accessories;
    std::vector<nQOBJ100::tGUID> connections;
    bool connectionAdded = false;
    devices.getConnectedAccessoriesForDevice(channel.device, accessories, connections, status);
    if (status.code >= 0 && !accessories.empty()) {
        // The storage is given back on leaving this block.
        const tStoragePtr storage(configuration.getStorage(status));
        // Worked out once, as it depends on the channel and not on the accessory. If it fails, the
        // loop condition keeps the loop from starting.
        const std::u16string connector = channelConnector(name, model, status);
        // The two lists pair up only as far as both go.
        const std::size_t count = std::min(accessories.size(), connections.size());
        // Ends once a connection expert has been added, so there is at most one per channel and
        // the accessories behind it are not looked at.
        for (std::size_t i = 0; i < count && !connectionAdded && status.code >= 0; ++i) {
            const uint32_t accessoryProduct = devices.getProductNumber(accessories[i], status);
            if (status.code < 0) break;
            const tAccessoryRecord* row = findAccessoryRecord(accessoryProduct, model, status);
            // An accessory without a matching record is passed over; if the lookup failed instead,
            // the loop condition stops the walk.
            if (row == nullptr) continue;
            if (!isOnConnector(connector, connections[i], storage.get(), status)) continue;
            if (row->connectionFlag != 0) {
                // Mapped to the accessory itself at index 1, so it lands ahead of accessory device
                // experts that earlier accessories have already appended.
                addMapping(mappings, accessories[i], channel, tSelf::kConnectionExpertClassName, 1,
                           status);
                connectionAdded = true;
            }
            // Still tested after a connection expert was added, so one accessory can get both:
            // [own] becomes [own, connection expert, accessory device expert]. This mapping
            // carries the connection's GUID, not the accessory's.
            if (row->cjcFlag != 0 &&
                wantsAccessoryDeviceExpert(storage.get(), connections[i], status))
                addMapping(mappings, connections[i], channel,
                           tSelf::kAccessoryDeviceExpertClassName, -1, status);
        }
    }
    // A board that names its accessory itself maps the connection to the board.
    const auto* routing = model != nullptr ? model->routing : nullptr;
    // Runs also when no accessory is connected. Index 1 again puts the connection expert ahead of
    // appended accessory device experts, and addMapping drops the call if the walk above failed.
    if (!connectionAdded && routing != nullptr && routing->accessoryNameLookupFlag != 0)
        addMapping(mappings, channel.device, channel, tSelf::kConnectionExpertClassName, 1, status);
}

}  // namespace nQVELX100
