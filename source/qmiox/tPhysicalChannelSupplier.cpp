/*
 * Turns the static model record of a device into its list of physical channels. The product number
 * from the configuration selects the record, and each descriptor in the record's lists becomes one
 * appended channel. Entries of the port-and-line list then get a second step that fills in port,
 * line, expansion and aliases. Aliases come from a virtual method, through which the derived
 * supplier numbers the lines with a counter that it resets at the start of supply. Errors travel
 * in the status, and channels appended before a failure stay in the vector.
 */
#include "qmiox/tPhysicalChannelSupplier.h"

#include <new>
#include <optional>
#include <string>

#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmior/status.h"
#include "qmiox/stringUtilities.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tPhysicalChannelSupplier, nQHWC100::iPhysicalChannelSupplier)
QVELRU_DEFINE_CLASS_FRAME(tMIOPhysicalChannelSupplier, tPhysicalChannelSupplier)

namespace {

using nQVELRLP100::tModelChannelDescriptor;
using nQVELRLP100::tModelChannelList;
using tName = tPhysicalChannelSupplier::tName;

constexpr const char* kSourceFile = "qmiox/tPhysicalChannelSupplier";
constexpr uint32_t kCodeLine = 138;
constexpr int32_t kErrIndexOutsideTable = -223744;

void allocationFailed(nQSTAT100::tStatus2& status) {
    nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
}

// The values of an index list: the end marker ends it, a skipped index adds nothing, an index
// outside the table fails (plain -223744) and ends it.
std::vector<uint32_t> valuesOf(const int32_t* indexes, int32_t end, std::optional<int32_t> skipped,
                               const uint32_t* table, int32_t tableSize,
                               nQSTAT100::tStatus2& status) {
    std::vector<uint32_t> values;
    // A missing list is valid and gives an empty result without an error.
    if (indexes == nullptr) return values;
    // The end marker is tested first, so it may lie outside the table. With a table of 4, the list
    // 0, skipped, 2, end gives table[0] and table[2], while an index of 4 fails.
    for (; *indexes != end; ++indexes) {
        const int32_t index = *indexes;
        // An empty optional equals no integer, so passing std::nullopt turns skipping off.
        if (index == skipped) continue;
        if (index < 0 || index >= tableSize) {
            nQVELR100::setCode(status, kErrIndexOutsideTable);
            // The values gathered before the bad index are still returned, so the caller must look
            // at the status to tell a full list from a cut one.
            break;
        }
        try {
            values.push_back(table[index]);
        } catch (const std::bad_alloc&) {
            allocationFailed(status);
            break;
        }
    }
    return values;
}

}  // namespace

tPortOrLine readPortOrLine(const tModelChannelDescriptor& descriptor) {
    tPortOrLine view;
    view.descriptor = &descriptor;
    // Only digital descriptors carry a port or line tail.
    if (descriptor.kind != nQVELRLP100::kChannelKindDigital) return view;
    // Null and empty text count the same here, so a digital descriptor becomes a line only when
    // its device expert has at least one character.
    const bool isPort = descriptor.deviceExpert == nullptr || descriptor.deviceExpert[0] == '\0';
    if (isPort) {
        // The cast is unchecked. It relies on the table storing each digital entry without a
        // device expert as a tModelPortDescriptor, because a different layout would be misread.
        const auto& port = static_cast<const nQVELRLP100::tModelPortDescriptor&>(descriptor);
        // The port tail: hardware port, line 0, no alias (two zero words), the is-port word,
        // then the port's lines.
        view.isPort = port.portInformationWord;
        view.port = port.hardwarePort;
        view.line = port.reservedWords[0];
        view.expansion = port.lines;
    } else {
        // A line's tail holds its hardware port and line number; the table gives lines no
        // alias of their own.
        const auto& line = static_cast<const nQVELRLP100::tModelLineDescriptor&>(descriptor);
        view.port = line.hardwarePort;
        view.line = line.lineNumber;
    }
    return view;
}

void tPhysicalChannelSupplier::supply(const nQOBJ100::tGUID& device,
                                      std::vector<nQHWC100::tPhysicalChannelInfo>& channels,
                                      nQHWC100::tQDCConfiguration& configuration,
                                      nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    const uint32_t product =
        configuration.getDeviceConfiguration().getProductNumber(device, status);
    if (status.isFatal()) return;
    int32_t lookup = 0;
    const nQVELRLP100::tDeviceModelRecord* model =
        nQVELRLP100::findDeviceModelRecord(product, lookup);
    if (model == nullptr) {
        nQVELR100::setCode(status, nQVELR100::kErrUnknownProduct);
        return;
    }
    supplyModel(*model, device, channels, status);
}

void tPhysicalChannelSupplier::supplyModel(const nQVELRLP100::tDeviceModelRecord& model,
                                           const nQOBJ100::tGUID& device,
                                           std::vector<nQHWC100::tPhysicalChannelInfo>& channels,
                                           nQSTAT100::tStatus2& status) {
    const nQVELRLP100::tModelRoutingRecord* routing = model.routing;
    // A model without a routing record has no channels to offer, which is not an error.
    if (status.isFatal() || routing == nullptr) return;
    // This order is the order of the channels in the result.
    const tModelChannelList lists[] = {routing->aiChannels,      routing->secondAIChannels,
                                       routing->thirdAIChannels, routing->aoChannels,
                                       routing->portsAndLines,   routing->counters};
    for (const tModelChannelList list : lists) {
        if (list == nullptr) continue;
        for (tModelChannelList entry = list; *entry != nullptr; ++entry) {
            // Tested before each entry, so the first fatal error ends the walk through all the
            // lists.
            if (status.isFatal()) return;
            const bool complete = _appendChannel(**entry, device, channels, status);
            // The list is recognised by its address. channels.back() is the entry just appended,
            // which holds only because _appendChannel adds exactly one record before it can return
            // true.
            if (complete && list == routing->portsAndLines)
                _completePortOrLine(**entry, channels.back(), status);
        }
    }
}

bool tPhysicalChannelSupplier::_appendChannel(const tModelChannelDescriptor& descriptor,
                                              const nQOBJ100::tGUID& device,
                                              std::vector<nQHWC100::tPhysicalChannelInfo>& channels,
                                              nQSTAT100::tStatus2& status) {
    try {
        // The record is added empty and filled in place. A later failure therefore leaves a partly
        // filled entry at the end of the vector, and the false result tells the caller not to
        // complete it.
        channels.push_back(nQHWC100::tPhysicalChannelInfo());
    } catch (const std::bad_alloc&) {
        allocationFailed(status);
        return false;
    }
    nQHWC100::tPhysicalChannelInfo& channel = channels.back();

    // A setter that returns false is reported as a failed allocation, but filling goes on; the
    // last line turns a fatal status into the result.
    if (!channel.setName(tName(descriptor.name))) allocationFailed(status);
    const std::vector<uint32_t> configurations =
        valuesOf(descriptor.terminalConfigurations, nQVELRLP100::kTerminalConfigurationListEnd,
                 nQVELRLP100::kTerminalConfigurationSkipped,
                 nQVELRLP100::kTerminalConfigurationCodes, 4, status);
    if (!channel.setSupportedTerminalConfigurationTypes(configurations)) allocationFailed(status);
    try {
        if (!channel.setExpert(descriptor.deviceExpert != nullptr ? descriptor.deviceExpert : ""))
            allocationFailed(status);
    } catch (const std::bad_alloc&) {
        allocationFailed(status);
    }
    channel.device = device;
    channel.lineFlag = descriptor.lineFlag;
    // Usage types have no skipped index, unlike the terminal configurations above, so every entry
    // before the end marker must lie within the 33 codes.
    const std::vector<uint32_t> usages =
        valuesOf(descriptor.usageTypes, nQVELRLP100::kChannelUsageListEnd, std::nullopt,
                 nQVELRLP100::kChannelUsageCodes, 33, status);
    if (!channel.setUsageTypes(usages)) allocationFailed(status);
    // Codes up to 2 are accepted. A larger one ends the filling before the code and the port
    // fields are set.
    if (descriptor.code > 2) {
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, kCodeLine);
        return false;
    }
    channel.code = descriptor.code;
    // These are the values for a channel that is neither port nor line. Digital entries of the
    // port-and-line list have them overwritten in _completePortOrLine.
    channel.isLine = 0;
    channel.port = 0;
    channel.line = 0;
    channel.reserved = {};
    channel.isPort = 0;
    return status.isNotFatal();
}

void tPhysicalChannelSupplier::_completePortOrLine(const tModelChannelDescriptor& descriptor,
                                                   nQHWC100::tPhysicalChannelInfo& channel,
                                                   nQSTAT100::tStatus2& status) {
    if (descriptor.kind != nQVELRLP100::kChannelKindDigital) return;
    const tPortOrLine view = readPortOrLine(descriptor);
    // The two flags are opposites: a port word of 0 gives isLine 1, and a nonzero word gives
    // isLine 0.
    channel.isLine = view.isPort == 0 ? 1 : 0;
    channel.isPort = view.isPort;
    channel.port = view.port;
    channel.line = view.line;

    std::vector<tName> expansion;
    std::vector<tName> aliases;
    try {
        // Only a port brings an expansion. A line leaves the pointer null and so gets an empty
        // list.
        if (view.expansion != nullptr)
            for (tModelChannelList line = view.expansion; *line != nullptr; ++line)
                expansion.emplace_back((*line)->name);
    } catch (const std::bad_alloc&) {
        allocationFailed(status);
        return;
    }
    if (!channel.setExpansionList(expansion)) allocationFailed(status);
    // The virtual call lets a derived supplier add names. The base adds none, and the empty list
    // is then stored.
    addAliases(view, aliases, status);
    if (!channel.setAliases(aliases)) allocationFailed(status);
}

void tPhysicalChannelSupplier::addAliases(const tPortOrLine&, std::vector<tName>&,
                                          nQSTAT100::tStatus2&) {}

void tMIOPhysicalChannelSupplier::supply(const nQOBJ100::tGUID& device,
                                         std::vector<nQHWC100::tPhysicalChannelInfo>& channels,
                                         nQHWC100::tQDCConfiguration& configuration,
                                         nQSTAT100::tStatus2& status) {
    // Numbering has to restart for each device. A direct call to supplyModel skips this reset and
    // continues from the previous count.
    mLineCounter = 0;
    tPhysicalChannelSupplier::supply(device, channels, configuration, status);
}

void tMIOPhysicalChannelSupplier::addAliases(const tPortOrLine& portOrLine,
                                             std::vector<tName>& aliases,
                                             nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    try {
        if (portOrLine.isPort == 0) {
            // The number runs across ports in table order and is not the line within its port. If
            // port 0 has 8 lines, they become line0 to line7, and the first line of the next port
            // becomes line8. Ports do not advance the counter.
            const std::string text = "line" + std::to_string(mLineCounter++);
            std::u16string wide;
            widenString(text, wide, status);
            aliases.emplace_back(std::move(wide));
        }
        // This applies to ports as well as lines, and for a line it comes after the running name.
        if (portOrLine.alias != nullptr) {
            std::u16string wide;
            widenString(portOrLine.alias, wide, status);
            aliases.emplace_back(std::move(wide));
        }
    } catch (const std::bad_alloc&) {
        allocationFailed(status);
    }
}

}  // namespace nQVELX100

namespace nQVELR100 {

void registerPhysicalChannelSupplierClasses(tStaticObjectList& list) {
    list.registerClass<nQVELX100::tMIOPhysicalChannelSupplier>(
        "nQVELX100::tMIOPhysicalChannelSupplier");
    list.registerClass<nQVELX100::tPhysicalChannelSupplier>("nQVELX100::tPhysicalChannelSupplier");
}

}  // namespace nQVELR100
