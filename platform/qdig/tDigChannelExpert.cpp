#include "qdig/tDigChannelExpert.h"

#include <new>

#include "qdig/qdigStatus.h"
#include "qdig/tDigDeviceCapabilities.h"
#include "qdig/tDigDeviceExpert.h"
#include "qdig/tLineTree.h"
#include "qexp/tDiscreteRangeFlyweight.h"
#include "qexp/tRangeFactory.h"

namespace nQDIGX100 {
namespace {

constexpr const char* kSource = "qdig/tDigChannelExpert";
constexpr uint32_t kTristateValues[] = {0, 1};
constexpr nQEXP200::tDiscreteRangeFlyweight<uint32_t> kTristateRange{kTristateValues, 2};
constexpr int32_t kChannelTypeValues[] = {kChannelTypeInput, kChannelTypeOutput};
constexpr nQEXP200::tDiscreteRangeFlyweight<int32_t> kChannelTypeRange{kChannelTypeValues, 2};

}  // namespace

QOBJ_DEFINE_CLASS_FRAME(tDigChannelExpert, nQOBJ100::tObject, nQMEX200::iOutputProviderExpert,
                        nQMEX200::iInputProviderExpert)

tDigChannelExpert::tDigChannelExpert() = default;

tDigChannelExpert::~tDigChannelExpert() {
    nQSTAT100::tStatus2 ignored;
    _cleanup(ignored);
}

void tDigChannelExpert::initialize(nQEXP200::iTaskFacade& facade,
                                   tDigDeviceCapabilities* capabilities,
                                   nQEXP200::iChannelExpert* parent, tLineTree& tree,
                                   const tName& name,
                                   const nQEXP200::tPhysicalChannelConfiguration& physicalChannel,
                                   tDigDeviceExpert& deviceExpert, uint32_t tristate,
                                   nQSTAT100::tStatus2& status) {
    if (!mOnce.begin(status, kSource, __LINE__)) return;
    journal("tDigChannelExpert::initialize");
    if (capabilities == nullptr) setDigError(status, kErrNullPointer, kSource, __LINE__);
    try {
        if (status.code >= 0) mName = name;
    } catch (const std::bad_alloc&) {
        setDigError(status, kErrAllocationFailed, kSource, __LINE__);
    }
    if (status.code >= 0) {
        mFacade = &facade;
        mParent = parent;
        mChannelType.setOwner(&facade);
        mTristate.setOwner(&facade);
        mClockable.setOwner(&facade);
        mClockable.setDefault(1, status);
        mChannelType.setDefault(deviceExpert.getChannelType(), status);
        mChannelType.setRange(
            nQEXP200::tRangeFactory::getRangeInstancePtr(kChannelTypeRange, status));
        mChannelType.setRangeDescription(&kChannelTypeRange);
        mTristateDefault = tristate;
        _setTristateDefaultAndRange(mTristate, status);
    }
    if (status.code >= 0) {
        std::vector<std::u16string> names;
        try {
            for (const auto& each : physicalChannel.getPhysicalChannelNameVtrRef())
                names.emplace_back(each.begin(), each.end());
        } catch (const std::bad_alloc&) {
            setDigError(status, kErrAllocationFailed, kSource, __LINE__);
        }
        if (status.code >= 0 && names.empty())
            setDigError(status, kErrNotSupported, kSource, __LINE__);
        tree.addLines(names, this, status, capabilities);
        if (status.code >= 0) mTree = &tree;
    }
    mOnce.end(status);
}

void tDigChannelExpert::_setTristateDefaultAndRange(nQEXP200::tAttribute<uint32_t>& tristate,
                                                    nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    tristate.setDefault(mTristateDefault, status);
    tristate.setRange(nQEXP200::tRangeFactory::getRangeInstancePtr(kTristateRange, status));
    tristate.setRangeDescription(&kTristateRange);
}

void tDigChannelExpert::_cleanup(nQSTAT100::tStatus2& status) {
    if (mTree != nullptr) mTree->removeLines(this, status);
    mTree = nullptr;
}

void tDigChannelExpert::_failInitialize() {
    nQSTAT100::tStatus2 ignored;
    _cleanup(ignored);
    mOnce.fail();
}

uint32_t tDigChannelExpert::getChannelType() const {
    return mChannelType.peekCoercedValue() == kChannelTypeOutput ? 1 : 0;
}

void tDigChannelExpert::setChildChannelExpert(nQEXP200::iChannelExpert& child,
                                              nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    mChild = &child;
}

nQEXP200::iAttribute* tDigChannelExpert::queryChannelAttributePtr(nQATTR100::tAttributeID id,
                                                                  const tName&,
                                                                  nQSTAT100::tStatus2& status) {
    return queryChannelAttributePtr(id, status);
}

nQEXP200::iAttribute* tDigChannelExpert::queryChannelAttributePtr(nQATTR100::tAttributeID id,
                                                                  nQSTAT100::tStatus2& status) {
    if (!mOnce.check(status, kSource, __LINE__)) return nullptr;
    if (id == kChannelTypeAttributeID) return &mChannelType;
    if (id == kTristateAttributeID) return &mTristate;
    if (id == kClockableAttributeID) return &mClockable;
    if (mParent != nullptr) return mParent->queryChannelAttributePtr(id, status);
    return nullptr;
}

nQOBJ100::tObject* tDigChannelExpert::queryChannelExpertInterfaceChainToParent(
    const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    if (___CPPKRLDynamicCast(interfaceClass.getClassIDWord()) != nullptr)
        return static_cast<nQOBJ100::tObject*>(this);
    if (mParent != nullptr)
        return mParent->queryChannelExpertInterfaceChainToParent(interfaceClass, status);
    return nullptr;
}

nQOBJ100::tObject* tDigChannelExpert::queryChannelExpertInterfaceChainToChild(
    const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    if (___CPPKRLDynamicCast(interfaceClass.getClassIDWord()) != nullptr)
        return static_cast<nQOBJ100::tObject*>(this);
    if (mChild != nullptr)
        return mChild->queryChannelExpertInterfaceChainToChild(interfaceClass, status);
    return nullptr;
}

void tDigChannelExpert::exportChannelAttributes(nQOBJ100::iObjectWriter& writer,
                                                nQSTAT100::tStatus2& status) const {
    if (!mOnce.check(status, kSource, __LINE__)) return;
    mChannelType.exportUserDesiredValue(writer, status);
    mTristate.exportUserDesiredValue(writer, status);
}

void tDigChannelExpert::compile(nQSTAT100::tStatus2& status) {
    if (!mOnce.check(status, kSource, __LINE__)) return;
    journal("tDigChannelExpert::compile");
}

void tDigChannelExpert::setCoercedAndMarkVerified(nQSTAT100::tStatus2& status) {
    if (!mOnce.check(status, kSource, __LINE__)) return;
    mChannelType.setChangeWord(1);
    mTristate.setChangeWord(1);
}

void tDigChannelExpert::setInputPrimitiveID(uint32_t id, nQSTAT100::tStatus2& status) {
    if (mOnce.check(status, kSource, __LINE__)) mInputID = id;
}

void tDigChannelExpert::setOutputPrimitiveID(uint32_t id, nQSTAT100::tStatus2& status) {
    if (mOnce.check(status, kSource, __LINE__)) mOutputID = id;
}

void tDigChannelExpert::removeNodesFromLineTree(nQSTAT100::tStatus2& status) {
    if (!mOnce.check(status, kSource, __LINE__)) return;
    _cleanup(status);
}

nQEXP200::iAttribute* tDigChannelExpert::getAttributePtr(nQATTR100::tAttributeID id,
                                                         nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    if (id == kChannelTypeAttributeID) return &mChannelType;
    if (id == kTristateAttributeID) return &mTristate;
    return nullptr;
}

nQEXP200::iAttribute* tDigChannelExpert::getAttributePtr(nQATTR100::tAttributeID id, const tName&,
                                                         nQSTAT100::tStatus2& status) {
    return getAttributePtr(id, status);
}

const nQMEX200::iInputExpression* tDigChannelExpert::getScaledInputExpression(
    uint32_t& count, nQSTAT100::tStatus2&) {
    count = 0;
    return nullptr;
}

const nQMEX200::iOutputExpression* tDigChannelExpert::getScaledOutputExpression(
    uint32_t& count, nQSTAT100::tStatus2&) {
    count = 0;
    return nullptr;
}

}  // namespace nQDIGX100
