/*
 * Puts a channel expert for the accessory in front of each board channel it creates and leaves
 * device attributes and their export to the parent expert. initialize must succeed before the
 * other calls do their work, apart from clearing the parent. createChannel gets the board's model
 * record through the parent and the product id from the accessory's configuration object, and
 * hands both to the new channel expert, which uses them later to choose the pins.
 */
#include "qmiox/Accessories/tConnectionExpert.h"

#include <new>
#include <utility>

#include "qexp/tPhysicalChannelConfiguration.h"
#include "qmior/getCfgdbU32Property.h"
#include "qmior/status.h"
#include "qmiox/Accessories/accessoryChannelList.h"
#include "qmiox/deviceExpertAccessorOf.h"
#include "qmiox/iCapsProvider.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tConnectionExpert, nQEXP200::iDeviceExpert,
                          nQEXP200::iDeviceExpertAccessor)

tConnectionExpert::~tConnectionExpert() = default;

void tConnectionExpert::initialize(nQEXP200::iTaskFacade& facade,
                                   nCFGDB::IcfgdbObjectEZPtr configuration,
                                   nQSTAT100::tStatus2& status) {
    // A status that is already fatal returns before the reset, so what an earlier run kept stays
    // in place. A new run replaces the facade and the configuration object but leaves the parent,
    // the children and the channels as they are.
    if (status.isFatal()) return;
    // Each run starts afresh and gives back the configuration object of the one before.
    mInit = tInitializationState();
    if (!mInit.begin(status, kSourceFile, kNotInitializedLine)) return;
    tInitializationScope scope(mInit, status);
    mFacade = &facade;
    mConfiguration = std::move(configuration);
}

void tConnectionExpert::setParentExpert(nQEXP200::iDeviceExpert* parent,
                                        nQSTAT100::tStatus2& status) {
    // Clearing needs no initialization: a parent may go while this expert was never initialized,
    // and refusing the call would leave mParent pointing at a destroyed object.
    if (parent != nullptr && !_ready(status)) return;
    mParent = parent;
}

void tConnectionExpert::addChildExpert(nQEXP200::iDeviceExpert* child,
                                       nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    try {
        mChildren.push_back(child);
    } catch (const std::bad_alloc&) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, kChildListLine);
    }
}

nQEXP200::iDeviceExpertAccessor* tConnectionExpert::_parentAccessor() const {
    return deviceExpertAccessorOf(mParent);
}

const nQVELRLP100::tDeviceModelRecord* tConnectionExpert::_boardModel(
    nQSTAT100::tStatus2& status) const {
    // Having no parent accessor or no provider gives null without an error, and the channel expert
    // then never converts pins. A failed class lookup is different: its code is merged into the
    // status.
    auto* accessor = _parentAccessor();
    if (accessor == nullptr) return nullptr;
    int32_t broker = 0;
    const nQOBJ100::tClass* providerClass =
        nQOBJ100::tClass::forName(iCapsProvider::kClassName, broker);
    nQVELR100::mergeCode(status, broker);
    if (providerClass == nullptr || status.isFatal()) return nullptr;
    auto* provider = nQOBJ100::checkedCast<iCapsProvider>(
        accessor->queryExpertInterface(*providerClass, status));
    return provider != nullptr && status.isNotFatal() ? provider->getDeviceModelRecord(status)
                                                      : nullptr;
}

nQEXP200::iChannelExpert* tConnectionExpert::createChannel(
    const tName& channel, const nQEXP200::tPhysicalChannelConfigurationItr& physicalChannels,
    nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return nullptr;
    // Read before the parent makes its channel, so a failure here leaves nothing to undo at the
    // parent.
    const nQVELRLP100::tDeviceModelRecord* model = _boardModel(status);
    if (status.isFatal()) return nullptr;
    // The parent's channel comes first, so the new one can stand in front of it.
    nQEXP200::iChannelExpert* parentChannel = nullptr;
    if (mParent != nullptr) {
        parentChannel = mParent->createChannel(
            channel, physicalChannels.getParentPhysicalChannelConfigurationItr(), status);
        if (status.isFatal()) return nullptr;
    }
    // The parent's channel exists by now, so a failure here is not returned at once but goes on in
    // the status to keepChannelInFront, which also receives the parent.
    const uint32_t productID = getCfgdbU32Property(mConfiguration, kProductIDProperty, status);
    return keepChannelInFront(
        mParent, parentChannel, mChannels, mChannelsAllocationFailed, channel,
        [&] {
            // The lambda captures the locals by reference, so it may be called only while
            // createChannel is still running.
            return std::make_unique<tConnectionChannelExpert>(*mFacade, parentChannel, channel,
                                                              productID, model, status);
        },
        status, kSourceFile, kChannelAllocationLine);
}

void tConnectionExpert::disableChannel(const tName& channel, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    disableOwnChannel(mParent, mChannels, mChannelsAllocationFailed, channel, status, kSourceFile,
                      kDisableChannelLine);
}

void tConnectionExpert::exportDeviceAttributes(nQOBJ100::iObjectWriter& writer,
                                               nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    if (mParent != nullptr) mParent->exportDeviceAttributes(writer, status);
}

// The readiness check is the whole of this call and the two after it: they report an expert that
// is not initialized and otherwise do nothing.
void tConnectionExpert::analyzeChannels(nQSTAT100::tStatus2& status) { _ready(status); }

void tConnectionExpert::analyzeTiming(nQSTAT100::tStatus2& status) { _ready(status); }

void tConnectionExpert::compile(nQSTAT100::tStatus2& status) { _ready(status); }

nQOBJ100::tObject* tConnectionExpert::queryExpertInterface(const nQOBJ100::tClass&,
                                                           nQSTAT100::tStatus2&) {
    // The parent's interfaces are not passed on, so its capabilities provider cannot be reached
    // through this expert.
    return nullptr;
}

nQEXP200::iAttribute* tConnectionExpert::queryDeviceAttributePtr(nQATTR100::tAttributeID id,
                                                                 const tName&,
                                                                 nQSTAT100::tStatus2& status) {
    return queryDeviceAttributePtr(id, status);
}

nQEXP200::iAttribute* tConnectionExpert::queryDeviceAttributePtr(nQATTR100::tAttributeID id,
                                                                 nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return nullptr;
    auto* parent = _parentAccessor();
    return parent != nullptr ? parent->queryDeviceAttributePtr(id, status) : nullptr;
}

}  // namespace nQVELX100
