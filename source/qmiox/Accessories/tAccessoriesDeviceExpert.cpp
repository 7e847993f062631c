/*
 * Links an accessory into the chain of device experts: it works out the name of the channel that
 * carries the accessory's cold-junction sensor and puts a channel expert of its own in front of
 * each channel the parent makes. initialize has to run first, because it stores the facade, the
 * connection object, the product id and the name that createChannel hands to every new channel
 * expert. analyzeChannels and compile then walk those channel experts in list order, while device
 * attributes and their export are left to the parent.
 */
#include "qmiox/Accessories/tAccessoriesDeviceExpert.h"

#include <iterator>
#include <new>
#include <string_view>
#include <utility>

#include "qmior/getCfgdbU32Property.h"
#include "qmior/nString.h"
#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/Accessories/accessoryChannelList.h"
#include "qmiox/Accessories/accessoryTable.h"
#include "qmiox/deviceExpertAccessorOf.h"
#include "qmiox/getCfgdbObjects.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tAccessoriesDeviceExpert, nQEXP200::iDeviceExpert,
                          nQEXP200::iDeviceExpertAccessor)

namespace {

using nQVELR100::nQGLORN_1_0::nString::formatWide;

// A channel made without a physical channel configuration has no names, so no sensor entry.
const nQEXP200::tPhysicalChannelConfiguration kNoPhysicalChannels;

}  // namespace

tAccessoriesDeviceExpert::~tAccessoriesDeviceExpert() = default;

// ---- the CJC channel -------------------------------------------------------------------------

tAccessoriesDeviceExpert::tName tAccessoriesDeviceExpert::buildCJCChannelName(
    nQSTAT100::tStatus2& status) {
    const tName fallback(u"ai0");
    if (status.code < 0) return fallback;
    // The connector, the accessory's product id and the board's product id.
    const uint32_t connector = getCfgdbU32Property(mConnection, kBoardConnectorProperty, status);
    const auto accessory =
        getCfgdbObjectProperty(mConnection.get(), kAccessoryObjectProperty, status);
    // Kept in the member as a side effect: createChannel passes this id to the channel experts, so
    // this method has to run before the first channel is made.
    mProductID = getCfgdbU32Property(accessory, kProductIDProperty, status);
    const auto board = getCfgdbObjectProperty(mConnection.get(), kBoardObjectProperty, status);
    const uint32_t boardProductID = getCfgdbU32Property(board, kProductIDProperty, status);
    // One test covers all the reads above, since they share the status; a failure in any of them
    // gives the fallback name.
    if (status.code < 0) return fallback;
    int32_t lookup = 0;
    const nQVELRLP100::tDeviceModelRecord* model =
        nQVELRLP100::findDeviceModelRecord(boardProductID, lookup);
    // The lookup reports through a plain code, which has to be merged before the status can be
    // tested. A missing record with a code that is not negative gives ai0 without an error, and
    // initialize keeps that name.
    nQVELR100::mergeCode(status, lookup);
    if (status.code < 0 || model == nullptr) return fallback;
    // The board's AI channels before the connector's own; none with the built-in tables,
    // whose connector names are all empty.
    char16_t connectorName[63];
    // The connector's number is turned into text because the terminal entries name their
    // connectors: 1 becomes "Connector 1".
    formatWide(connectorName, std::size(connectorName), u"Connector %u", connector);
    const std::u16string_view wanted(connectorName);
    uint32_t first = 0;
    const auto* terminals = model->routing != nullptr ? model->routing->terminalEntries : nullptr;
    if (terminals != nullptr && terminals->begin != nullptr) {
        // Counts the entries ahead of the connector's first one. With entries named Connector 0,
        // Connector 0 and Connector 1, connector 1 stops the loop at first = 2, and an offset of 0
        // then gives ai2. Without a match, first ends as the number of entries.
        for (const auto* entry = terminals->begin; entry != terminals->end; ++entry) {
            const std::u16string_view name(entry->connectorName != nullptr ? entry->connectorName
                                                                           : u"");
            // An empty name ends the count as well, so a list that starts with one leaves first at
            // 0 and an offset of 8 gives ai8.
            if (name.empty() || name == wanted) break;
            ++first;
        }
    }
    // The accessory's CJC channel lies at its offset from there.
    if (const tAccessoryRecord* row = findFirstAccessoryRecord(mProductID))
        first += row->cjcChannelOffset;
    // A product without an accessory record adds no offset, so the name is then built from the
    // count alone.
    char16_t channel[50];
    formatWide(channel, std::size(channel), u"ai%u", first);
    return tName(channel);
}

// ---- iDeviceExpert ---------------------------------------------------------------------------

void tAccessoriesDeviceExpert::initialize(nQEXP200::iTaskFacade& facade,
                                          nCFGDB::IcfgdbObjectEZPtr connection,
                                          nQSTAT100::tStatus2& status) {
    // With an error already in the status the state of an earlier run stays as it was, because the
    // reset comes after this test.
    if (status.code < 0) return;
    // Each run starts afresh and gives back the connection object of the one before.
    mInit = tInitializationState();
    if (!mInit.begin(status, kSourceFile, kNotInitializedLine)) return;
    tInitializationScope scope(mInit, status);
    mFacade = &facade;
    // Has to come before buildCJCChannelName, which reads the member and not the argument.
    mConnection = std::move(connection);
    tName name = buildCJCChannelName(status);
    if (status.code < 0) return;
    // A tName reports a failed allocation through this flag and not through the status, so the
    // name is tested before it replaces the member.
    if (name.isAllocationFailed()) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, kCJCNameCopyLine);
        return;
    }
    mCJCChannelName = std::move(name);
}

void tAccessoriesDeviceExpert::setParentExpert(nQEXP200::iDeviceExpert* parent,
                                               nQSTAT100::tStatus2& status) {
    // The check is skipped for null, so the link can be cleared whatever state the initialization
    // is in.
    if (parent != nullptr && !mInit.check(status, kSourceFile, kNotInitializedLine)) return;
    mParent = parent;
}

void tAccessoriesDeviceExpert::addChildExpert(nQEXP200::iDeviceExpert* child,
                                              nQSTAT100::tStatus2& status) {
    if (!mInit.check(status, kSourceFile, kNotInitializedLine)) return;
    try {
        mChildren.push_back(child);
    } catch (const std::bad_alloc&) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, kChildListLine);
    }
}

nQEXP200::iChannelExpert* tAccessoriesDeviceExpert::createChannel(
    const tName& channel, const nQEXP200::tPhysicalChannelConfigurationItr& physicalChannels,
    nQSTAT100::tStatus2& status) {
    // This check also protects the dereference of mFacade below, which stays null until initialize
    // has set it.
    if (!mInit.check(status, kSourceFile, kNotInitializedLine)) return nullptr;
    // The parent's channel comes first, so the new one can stand in front of it.
    nQEXP200::iChannelExpert* parentChannel = nullptr;
    if (mParent != nullptr) {
        // The parent gets the configuration iterator of its own level; the one passed in describes
        // this expert's level and is read further down.
        parentChannel = mParent->createChannel(
            channel, physicalChannels.getParentPhysicalChannelConfigurationItr(), status);
        if (status.code < 0) return nullptr;
    }
    // The lambda makes the new channel expert and the helper files it in mChannels. Without a
    // parent expert parentChannel is still null here, and the new channel expert is initialized
    // with that null.
    return keepChannelInFront(
        mParent, parentChannel, mChannels, mChannelsAllocationFailed, channel,
        [&] {
            auto created = std::make_unique<tAccessoriesChannelExpert>();
            const tName cjcChannel(mCJCChannelName);
            // Turns the flag of a failed copy into the exception make_unique would throw, so both
            // kinds of allocation failure leave the lambda the same way.
            if (cjcChannel.isAllocationFailed()) throw std::bad_alloc();
            const auto* configuration = physicalChannels.getPhysicalChannelConfiguration();
            // The connection object goes by value, so the channel expert holds one of its own. A
            // failure is left in status, and the expert is returned to the helper all the same.
            created->initializeAccessoryChannel(
                *mFacade, mConnection, parentChannel, channel,
                configuration != nullptr ? *configuration : kNoPhysicalChannels, mProductID,
                cjcChannel, status);
            return created;
        },
        status, kSourceFile, kChannelListLine);
}

void tAccessoriesDeviceExpert::disableChannel(const tName& channel, nQSTAT100::tStatus2& status) {
    if (!mInit.check(status, kSourceFile, kNotInitializedLine)) return;
    // Works on the same channel list and growth flag as createChannel, so both calls see one
    // state.
    disableOwnChannel(mParent, mChannels, mChannelsAllocationFailed, channel, status, kSourceFile,
                      kDisableChannelLine);
}

void tAccessoriesDeviceExpert::exportDeviceAttributes(nQOBJ100::iObjectWriter& writer,
                                                      nQSTAT100::tStatus2& status) {
    if (!mInit.check(status, kSourceFile, kNotInitializedLine)) return;
    if (mParent != nullptr) mParent->exportDeviceAttributes(writer, status);
}

void tAccessoriesDeviceExpert::analyzeChannels(nQSTAT100::tStatus2& status) {
    if (!mInit.check(status, kSourceFile, kNotInitializedLine)) return;
    for (const auto& each : mChannels) {
        // Warnings let the walk go on; the first error ends it and leaves the later channels
        // untouched.
        if (status.code < 0) return;
        each->analyzeAccessoryChannel(status);
    }
}

// Nothing to analyze: the accessory adds no timing.
void tAccessoriesDeviceExpert::analyzeTiming(nQSTAT100::tStatus2& status) {
    mInit.check(status, kSourceFile, kNotInitializedLine);
}

void tAccessoriesDeviceExpert::compile(nQSTAT100::tStatus2& status) {
    if (!mInit.check(status, kSourceFile, kNotInitializedLine)) return;
    // Here each channel takes its scaled input expression from the nearest provider up its chain.
    // As in analyzeChannels, the first error ends the walk.
    for (const auto& each : mChannels) {
        if (status.code < 0) return;
        each->compileAccessoryChannel(status);
    }
}

// ---- iDeviceExpertAccessor -------------------------------------------------------------------

nQEXP200::iDeviceExpertAccessor* tAccessoriesDeviceExpert::_parentAccessor() const {
    // Null when the parent offers no accessor, so callers have to test the result even with a
    // parent set.
    return deviceExpertAccessorOf(mParent);
}

nQOBJ100::tObject* tAccessoriesDeviceExpert::queryExpertInterface(const nQOBJ100::tClass&,
                                                                  nQSTAT100::tStatus2&) {
    return nullptr;
}

nQEXP200::iAttribute* tAccessoriesDeviceExpert::queryDeviceAttributePtr(
    nQATTR100::tAttributeID id, const tName& channel, nQSTAT100::tStatus2& status) {
    if (!mInit.check(status, kSourceFile, kNotInitializedLine)) return nullptr;
    auto* parent = _parentAccessor();
    // Without a parent accessor the answer is null and no error is set here, so a caller can't
    // rely on the status alone.
    return parent != nullptr ? parent->queryDeviceAttributePtr(id, channel, status) : nullptr;
}

nQEXP200::iAttribute* tAccessoriesDeviceExpert::queryDeviceAttributePtr(
    nQATTR100::tAttributeID id, nQSTAT100::tStatus2& status) {
    if (!mInit.check(status, kSourceFile, kNotInitializedLine)) return nullptr;
    auto* parent = _parentAccessor();
    return parent != nullptr ? parent->queryDeviceAttributePtr(id, status) : nullptr;
}

}  // namespace nQVELX100
