/*
 * Puts a checked front before the refactored AO device expert: initialize looks up the device
 * model, then builds and initializes the implementation, and the later operations reach it through
 * _ready, which consults mInit first. Initialize must therefore come before them, and a second
 * initialize is turned away at mInit.begin. Errors travel in the caller's status; a refused
 * operation does nothing more, and one that returns a pointer returns null. No order among the
 * later operations is enforced here.
 */
#include "qmiox/ao/tAODeviceExpert.h"

#include <new>

#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/aoRefactor/tAORefactorDeviceExpert.h"
#include "qmiox/deviceExpertSetUp.h"

namespace nQVELX100 {

// The object itself for its own class, otherwise the iDeviceExpert cast.
QVELRU_DEFINE_CLASS_FRAME(tAODeviceExpert, nQEXP200::iDeviceExpert)

tAODeviceExpert::tAODeviceExpert() = default;
// Has to be defined where tAORefactorDeviceExpert is complete, since destroying mImplementation
// deletes that object and the header only declares its class.
tAODeviceExpert::~tAODeviceExpert() = default;

tAORefactorDeviceExpert* tAODeviceExpert::_ready(nQSTAT100::tStatus2& status) const {
    // The test is on mInit and not on the pointer, because mImplementation is already set while
    // its own initialize is still running or has failed.
    if (!mInit.check(status, kSourceFile, kNotInitializedLine)) return nullptr;
    return mImplementation.get();
}

void tAODeviceExpert::initialize(nQEXP200::iTaskFacade& facade,
                                 nCFGDB::IcfgdbObjectEZPtr configuration,
                                 nQSTAT100::tStatus2& status) {
    // The reference handed in goes with `configuration` on every path.
    if (!mInit.begin(status, kSourceFile, kSecondInitializeLine)) return;
    // Declared ahead of the checks so that it spans every return below, including those that leave
    // an error in status.
    tInitializationScope scope(mInit, status);
    if (!configuration) {
        nQVELR100::setCode(status, nQVELR100::kErrNullPointer);
        return;
    }
    // Kept for getDeviceModelRecord; the implementation is handed the configuration and not this
    // record.
    mModel = findDeviceModel(configuration, status);
    if (status.code < 0) return;
    // The work is the refactored AO device expert's, which gets its own reference.
    try {
        // If construction throws, the assignment does not take place and mImplementation stays
        // null.
        mImplementation = std::make_unique<tAORefactorDeviceExpert>();
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return;
    }
    // A failure in here is left in status for the caller, and the implementation object is kept
    // rather than freed.
    mImplementation->initialize(facade, nCFGDB::IcfgdbObjectEZPtr(configuration.get()), status);
}

void tAODeviceExpert::setParentExpert(nQEXP200::iDeviceExpert* parent,
                                      nQSTAT100::tStatus2& status) {
    if (auto* implementation = _ready(status)) implementation->setParentExpert(parent, status);
}

void tAODeviceExpert::addChildExpert(nQEXP200::iDeviceExpert* child, nQSTAT100::tStatus2& status) {
    if (auto* implementation = _ready(status)) implementation->addChildExpert(child, status);
}

nQEXP200::iChannelExpert* tAODeviceExpert::createChannel(
    const tName& channel, const nQEXP200::tPhysicalChannelConfigurationItr& physicalChannels,
    nQSTAT100::tStatus2& status) {
    auto* implementation = _ready(status);
    return implementation != nullptr
               ? implementation->createChannel(channel, physicalChannels, status)
               : nullptr;
}

void tAODeviceExpert::disableChannel(const tName& channel, nQSTAT100::tStatus2& status) {
    if (auto* implementation = _ready(status)) implementation->disableChannel(channel, status);
}

void tAODeviceExpert::exportDeviceAttributes(nQOBJ100::iObjectWriter& writer,
                                             nQSTAT100::tStatus2& status) {
    if (auto* implementation = _ready(status))
        implementation->exportDeviceAttributes(writer, status);
}

void tAODeviceExpert::analyzeChannels(nQSTAT100::tStatus2& status) {
    if (auto* implementation = _ready(status)) implementation->analyzeChannels(status);
}

void tAODeviceExpert::analyzeTiming(nQSTAT100::tStatus2& status) {
    if (auto* implementation = _ready(status)) implementation->analyzeTiming(status);
}

void tAODeviceExpert::compile(nQSTAT100::tStatus2& status) {
    if (auto* implementation = _ready(status)) implementation->compile(status);
}

// The question goes to the implementation alone, so this front object does not offer itself as an
// answer.
nQOBJ100::tObject* tAODeviceExpert::queryExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                                         nQSTAT100::tStatus2& status) {
    auto* implementation = _ready(status);
    return implementation != nullptr ? implementation->queryExpertInterface(interfaceClass, status)
                                     : nullptr;
}

nQEXP200::iAttribute* tAODeviceExpert::queryDeviceAttributePtr(nQATTR100::tAttributeID id,
                                                               const tName& channel,
                                                               nQSTAT100::tStatus2& status) {
    auto* implementation = _ready(status);
    return implementation != nullptr ? implementation->queryDeviceAttributePtr(id, channel, status)
                                     : nullptr;
}

// The device-wide form, without a channel name; it forwards to the implementation's matching
// overload and not to the per-channel one above.
nQEXP200::iAttribute* tAODeviceExpert::queryDeviceAttributePtr(nQATTR100::tAttributeID id,
                                                               nQSTAT100::tStatus2& status) {
    auto* implementation = _ready(status);
    return implementation != nullptr ? implementation->queryDeviceAttributePtr(id, status)
                                     : nullptr;
}

}  // namespace nQVELX100
