#include "qmiox/Accessories/tAccessoriesChannelExpert.h"

#include <string>
#include <utility>

#include "package/deleteInstanceThroughClass.h"
#include "qmior/status.h"
#include "qmiox/Accessories/accessoryTable.h"
#include "qmiox/copyCoercedValue.h"
#include "qmiox/newAttributeRangeInitializer.h"
#include "qmiox/stringUtilities.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tAccessoriesChannelExpert, nQMEX200::iInputProviderExpert)

namespace {

constexpr uint32_t kAttributeAllocationLine = 96;

}  // namespace

void tAccessoriesChannelExpert::initializeAccessoryChannel(
    nQEXP200::iTaskFacade& facade, nCFGDB::IcfgdbObjectEZPtr connection,
    nQEXP200::iChannelExpert* parent, const tName& channel,
    const nQEXP200::tPhysicalChannelConfiguration& physicalChannels, uint32_t productID,
    tName cjcChannel, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // Each run starts afresh: the accessory device expert may initialize a channel again.
    mInit = tInitializationState();
    if (!mInit.begin(status, kSourceFile, kNotInitializedLine)) return;
    tInitializationScope scope(mInit, status);
    tChannelExpert::initialize(channel, facade, parent, status);
    mConnection = std::move(connection);
    if (status.code < 0) return;
    // The attributes belong to the task.
    m6432.checkAllocation(status);
    m6436.checkAllocation(status);
    if (status.code < 0) return;
    for (nQEXP200::tAttributeBase* attribute : {static_cast<nQEXP200::tAttributeBase*>(&m6432),
                                                static_cast<nQEXP200::tAttributeBase*>(&m6385),
                                                static_cast<nQEXP200::tAttributeBase*>(&m6436),
                                                static_cast<nQEXP200::tAttributeBase*>(&m7506)})
        attribute->setOwner(&facade);
    // A channel whose accessory has no sensor entry for it keeps its defaults.
    const auto& names = physicalChannels.getPhysicalChannelNameVtrRef();
    const tAccessorySensorEntry* entry =
        names.empty() ? nullptr : findAccessorySensorEntry(productID, names.front(), status);
    if (entry == nullptr) return;
    _runRangeInitializer(entry->channelRangeInitializerClassName, status);
    // The CJC channel and the sensor's range initializer, as the channel tells them.
    coerceIfDifferent(m6432, cjcChannel, status);
    if (status.code < 0) return;
    const tName sensor(entry->sensorRangeInitializerClassName);
    if (sensor.isAllocationFailed()) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile,
                            kAttributeAllocationLine);
        return;
    }
    coerceIfDifferent(m6436, sensor, status);
}

void tAccessoriesChannelExpert::_runRangeInitializer(const char16_t* className,
                                                     nQSTAT100::tStatus2& status) {
    std::string narrow;
    narrowString(className != nullptr ? className : u"", narrow, status);
    if (status.code < 0 || narrow.empty()) return;
    int32_t broker = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(narrow.c_str(), broker);
    nQEXP200::iAttributeRangeInitializer* initializer =
        cls != nullptr ? newAttributeRangeInitializer(*cls, broker) : nullptr;
    // An unknown name, or a class that is no range initializer, passes its code on; the
    // attributes keep what they had.
    nQVELR100::mergeCode(status, broker);
    if (initializer == nullptr) return;
    initializer->initialize(*this, status);
    nQVELR100::deleteInstanceThroughClass(initializer, status);
}

void tAccessoriesChannelExpert::analyzeAccessoryChannel(nQSTAT100::tStatus2& status) {
    mInit.check(status, kSourceFile, kNotInitializedLine);
}

void tAccessoriesChannelExpert::compileAccessoryChannel(nQSTAT100::tStatus2& status) {
    if (!mInit.check(status, kSourceFile, kNotInitializedLine)) return;
    auto* provider = _inputProvider(status);
    if (status.code >= 0) {
        if (provider == nullptr) {
            nQVELR100::setCode(status, nQVELR100::kErrWrongClass);
        } else {
            mInputExpression = provider->getScaledInputExpression(mInputExpressionCount, status);
            mInputProvider = provider;
        }
    }
    if (status.code < 0) addChannelNameToStatus(status);
}

nQMEX200::iInputProviderExpert* tAccessoriesChannelExpert::_inputProvider(
    nQSTAT100::tStatus2& status) {
    nQEXP200::iChannelExpert* parent = getParentChannelExpert();
    nQOBJ100::tObject* found =
        parent != nullptr ? parent->queryChannelExpertInterfaceChainToParent(
                                nQMEX200::iInputProviderExpert::getInterfaceClass(), status)
                          : nullptr;
    return status.code >= 0 ? nQOBJ100::checkedCast<nQMEX200::iInputProviderExpert>(found)
                            : nullptr;
}

nQEXP200::iAttribute* tAccessoriesChannelExpert::_ownAttribute(nQATTR100::tAttributeID id) {
    switch (id) {
        case kCJCChannelID:
            return &m6432;
        case kCJCSourceID:
            return &m6385;
        case kSensorInitializerID:
            return &m6436;
        case kCJCCapabilityID:
            return &m7506;
        default:
            return nullptr;
    }
}

nQEXP200::iAttribute* tAccessoriesChannelExpert::queryChannelAttributePtr(
    nQATTR100::tAttributeID id, const tName& channel, nQSTAT100::tStatus2& status) {
    if (!mInit.check(status, kSourceFile, kNotInitializedLine)) return nullptr;
    nQEXP200::iChannelExpert* parent = getParentChannelExpert();
    return parent != nullptr ? parent->queryChannelAttributePtr(id, channel, status) : nullptr;
}

nQEXP200::iAttribute* tAccessoriesChannelExpert::queryChannelAttributePtr(
    nQATTR100::tAttributeID id, nQSTAT100::tStatus2& status) {
    if (!mInit.check(status, kSourceFile, kNotInitializedLine)) return nullptr;
    if (nQEXP200::iAttribute* own = _ownAttribute(id)) return own;
    nQEXP200::iChannelExpert* parent = getParentChannelExpert();
    return parent != nullptr ? parent->queryChannelAttributePtr(id, status) : nullptr;
}

void tAccessoriesChannelExpert::exportChannelAttributes(nQOBJ100::iObjectWriter& writer,
                                                        nQSTAT100::tStatus2& status) const {
    if (!mInit.check(status, kSourceFile, kNotInitializedLine)) return;
    m6432.exportUserDesiredValue(writer, status);
    m6385.exportUserDesiredValue(writer, status);
    m6436.exportUserDesiredValue(writer, status);
    m7506.exportUserDesiredValue(writer, status);
    if (nQEXP200::iChannelExpert* parent = getParentChannelExpert())
        parent->exportChannelAttributes(writer, status);
}

nQOBJ100::tObject* tAccessoriesChannelExpert::queryChannelExpertInterface(
    const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) {
    if (!mInit.check(status, kSourceFile, kNotInitializedLine)) return nullptr;
    if (interfaceClass.getClassIDWord() == &nQMEX200::iInputProviderExpert::kClassIDWord)
        return static_cast<nQMEX200::iInputProviderExpert*>(this);
    return nullptr;
}

nQEXP200::iAttribute* tAccessoriesChannelExpert::getAttributePtr(nQATTR100::tAttributeID,
                                                                 const tName&,
                                                                 nQSTAT100::tStatus2&) {
    return nullptr;
}

nQEXP200::iAttribute* tAccessoriesChannelExpert::getAttributePtr(nQATTR100::tAttributeID id,
                                                                 nQSTAT100::tStatus2&) {
    return _ownAttribute(id);
}

const nQMEX200::iInputExpression* tAccessoriesChannelExpert::getScaledInputExpression(
    uint32_t& count, nQSTAT100::tStatus2& status) {
    if (!mInit.check(status, kSourceFile, kNotInitializedLine)) return nullptr;
    count = mInputExpressionCount;
    // The expression belongs to the provider up the chain: once that provider has gone (the
    // parent, or a channel further up) it is no longer handed out.
    nQSTAT100::tStatus2 asking;
    const nQMEX200::iInputProviderExpert* provider = _inputProvider(asking);
    return provider != nullptr && provider == mInputProvider ? mInputExpression : nullptr;
}

}  // namespace nQVELX100
