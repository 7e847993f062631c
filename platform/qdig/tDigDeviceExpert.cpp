#include "qdig/tDigDeviceExpert.h"

#include <new>

#include "qdig/qdigStatus.h"
#include "qdig/tDigControlProviderExpert.h"
#include "qexp/tDiscreteRangeFlyweight.h"
#include "qexp/tRangeFactory.h"
#include "qobj/tClass.h"

namespace nQDIGX100 {
namespace {

constexpr const char* kSource = "qdig/tDigDeviceExpert";
constexpr int32_t kChannelTypeValues[] = {kChannelTypeInput, kChannelTypeOutput};
constexpr nQEXP200::tDiscreteRangeFlyweight<int32_t> kChannelTypeRange{kChannelTypeValues, 2};

template <class T>
T* make(nQSTAT100::tStatus2& status) {
    return newOrReport<T>(status, kSource, __LINE__);
}

}  // namespace

QOBJ_DEFINE_CLASS_FRAME(tDigDeviceExpert, nQOBJ100::tObject, nQEXP200::iDeviceExpert,
                        nQEXP200::iDeviceExpertAccessor)

void tDigDeviceExpert::tClassDeleter::operator()(nQOBJ100::tObject* object) const {
    if (object == nullptr) return;
    int32_t status = 0;
    if (nQOBJ100::tClass* cls = object->getClass(status); cls != nullptr) {
        cls->deleteInstance(object, status);
        return;
    }
    delete object;
}

void tDigDeviceExpert::tChannelDeleter::operator()(tDigChannelExpert* channel) const {
    tClassDeleter()(channel);
}

void tDigDeviceExpert::tStreamBuilderDeleter::operator()(iDigStreamBuilder* builder) const {
    tClassDeleter()(builder);
}

tDigDeviceExpert::tDigDeviceExpert() {
    nQSTAT100::tStatus2 status;
    mChannelType.setDefault(kChannelTypeInput, status);
    mChannelType.setRangeDescription(&kChannelTypeRange);
}

tDigDeviceExpert::~tDigDeviceExpert() {
    nQSTAT100::tStatus2 ignored;
    if (mImmedBuilder) mImmedBuilder->removeAllSettingsFromRuntime(ignored);
    if (mStreamBuilder) mStreamBuilder->removeAllSettingsFromRuntime(ignored);
}

bool tDigDeviceExpert::_ready(nQSTAT100::tStatus2& status) const {
    return mOnce.check(status, kSource, __LINE__);
}

void tDigDeviceExpert::initialize(nQEXP200::iTaskFacade& facade,
                                  nCFGDB::IcfgdbObjectEZPtr configuration,
                                  nQSTAT100::tStatus2& status) {
    if (!mOnce.begin(status, kSource, __LINE__)) return;
    journal("tDigDeviceExpert::initialize");
    mFacade = &facade;
    mChannelType.setOwner(&facade);
    mChannelType.setRange(nQEXP200::tRangeFactory::getRangeInstancePtr(kChannelTypeRange, status));
    mCapabilities.reset(_createDeviceCapabilities(status));
    if (status.code >= 0 && !mCapabilities) setDigError(status, kErrNullPointer, kSource, __LINE__);
    if (status.code >= 0) mCapabilities->initialize(std::move(configuration), status);
    if (status.code >= 0) mTree.reset(_createLineTree(status));
    if (status.code >= 0 && !mTree) setDigError(status, kErrNullPointer, kSource, __LINE__);
    if (status.code >= 0) mTree->initialize(status);
    if (status.code < 0) _releaseParts();
    mOnce.end(status);
}

void tDigDeviceExpert::_releaseParts() {
    mChannels.clear();
    _destroyLineTree(mTree.release());
    _destroyDeviceCapabilities(mCapabilities.release());
}

void tDigDeviceExpert::setParentExpert(nQEXP200::iDeviceExpert*, nQSTAT100::tStatus2& status) {
    _ready(status);
}

void tDigDeviceExpert::addChildExpert(nQEXP200::iDeviceExpert*, nQSTAT100::tStatus2& status) {
    _ready(status);
}

nQEXP200::iChannelExpert* tDigDeviceExpert::createChannel(
    const tName& channel, const nQEXP200::tPhysicalChannelConfigurationItr& physicalChannels,
    nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return nullptr;
    journal("tDigDeviceExpert::createChannel");
    const nQEXP200::tPhysicalChannelConfiguration* configuration =
        physicalChannels.getPhysicalChannelConfiguration();
    if (configuration == nullptr) {
        setDigError(status, kErrNullPointer, kSource, __LINE__);
        return nullptr;
    }
    try {
        mChannels.reserve(mChannels.size() + 1);
    } catch (const std::bad_alloc&) {
        setDigError(status, kErrAllocationFailed, kSource, __LINE__);
        return nullptr;
    }
    std::unique_ptr<tDigChannelExpert, tChannelDeleter> made(_createChannelExpert(status));
    if (status.code >= 0 && !made) setDigError(status, kErrNullPointer, kSource, __LINE__);
    if (status.code < 0) return nullptr;
    const uint32_t tristate = _createTristateHelper(status);
    made->initialize(*mFacade, mCapabilities.get(), nullptr, *mTree, channel, *configuration, *this,
                     tristate, status);
    if (status.code < 0) return nullptr;
    // A new channel makes the group of the last compile stale.
    _dropChannelGroup();
    mChannels.push_back(std::move(made));
    return mChannels.back().get();
}

void tDigDeviceExpert::disableChannel(const tName& channel, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    for (auto it = mChannels.begin(); it != mChannels.end(); ++it) {
        if (!((*it)->getName() == channel)) continue;
        _dropChannelGroup();
        (*it)->removeNodesFromLineTree(status);
        mChannels.erase(it);
        for (tSubdeviceNode* unused : mTree->getUnusedSubdevices()) {
            if (mImmedBuilder) mImmedBuilder->removeSubdevice(*unused, status);
            if (mStreamBuilder) mStreamBuilder->removeSubdevice(*unused, status);
            mTree->removeSubdevice(unused, status);
        }
        return;
    }
}

void tDigDeviceExpert::exportDeviceAttributes(nQOBJ100::iObjectWriter& writer,
                                              nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    mChannelType.exportUserDesiredValue(writer, status);
}

void tDigDeviceExpert::analyzeChannels(nQSTAT100::tStatus2& status) { _ready(status); }
void tDigDeviceExpert::analyzeTiming(nQSTAT100::tStatus2& status) { _ready(status); }

void tDigDeviceExpert::compile(nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    journal("tDigDeviceExpert::compile", mChannels.size());
    _compileChannelGroup(status);
    if (status.code < 0 || !_ensureControlProviderExpert(status)) return;
    mControlProvider->onDeviceCompile(status);
    if (!_ensureImmedSettingsBuilder(status)) return;
    mImmedBuilder->compile(status);
    if (!mStreamBuilder && status.code >= 0) {
        iDigStreamBuilder* builder = _createStreamBuilder(status);
        if (status.code < 0) return tStreamBuilderDeleter()(builder);
        _replaceStreamBuilder(builder, status);
        if (status.code < 0) return;
    }
    if (mStreamBuilder) mStreamBuilder->compile(status);
    mGroup->setCoercedAndMarkVerified(status);
}

void tDigDeviceExpert::_compileChannelGroup(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    _dropChannelGroup();
    mGroup.reset(_createChannelGroup(status));
    if (mStreamBuilder && mGroup) mStreamBuilder->setChannelGroup(mGroup.get());
    if (status.code >= 0 && !mGroup) setDigError(status, kErrNullPointer, kSource, __LINE__);
    if (status.code < 0) return;
    try {
        mGroup->initialize(*mCapabilities, getChannelExperts(), *mTree, status);
        mGroup->setDirection(getChannelType() == kChannelTypeOutput ? 1 : 0);
    } catch (const std::bad_alloc&) {
        setDigError(status, kErrAllocationFailed, kSource, __LINE__);
    }
    mGroup->compile(status);
}

void tDigDeviceExpert::_dropChannelGroup() {
    if (mStreamBuilder) mStreamBuilder->setChannelGroup(nullptr);
    _destroyChannelGroup(mGroup.release());
}

bool tDigDeviceExpert::_ensureControlProviderExpert(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    if (mControlProvider) return true;
    mControlProvider.reset(_createControlProviderExpert(status));
    if (status.code >= 0 && !mControlProvider)
        setDigError(status, kErrNullPointer, kSource, __LINE__);
    return status.code >= 0;
}

bool tDigDeviceExpert::_ensureImmedSettingsBuilder(nQSTAT100::tStatus2& status) {
    if (status.code < 0 || !mGroup || !_ensureControlProviderExpert(status)) return false;
    if (!mImmedBuilder) {
        std::unique_ptr<iImmedDigSettingsBuilder, tDelete> builder(
            _createImmedSettingsBuilder(status));
        if (status.code >= 0 && !builder) setDigError(status, kErrNullPointer, kSource, __LINE__);
        if (status.code < 0) return false;
        if (auto* base = nQOBJ100::checkedCast<tImmedDigSettingsBuilder>(builder.get()))
            base->setPrimitiveTypeName(_primitiveName());
        builder->initialize(*mFacade, *mControlProvider, *mCapabilities, *mTree, *mGroup, status);
        if (status.code < 0) {
            if (auto* provider = nQOBJ100::checkedCast<nQEXP200::iControlProviderExpert>(
                    static_cast<nQOBJ100::tObject*>(builder.get())))
                mControlProvider->unregisterControlProvider(*provider);
            _destroyImmedSettingsBuilder(builder.release());
            return false;
        }
        mImmedBuilder = std::move(builder);
    }
    mImmedBuilder->setChannelGroup(*mGroup);
    return true;
}

void tDigDeviceExpert::_replaceStreamBuilder(iDigStreamBuilder* builder,
                                             nQSTAT100::tStatus2& status) {
    std::unique_ptr<iDigStreamBuilder, tStreamBuilderDeleter> made(builder);
    if (status.code < 0) return;
    if (!made) return setDigError(status, kErrNullPointer, kSource, __LINE__);
    if (!mGroup || !_ensureControlProviderExpert(status)) {
        if (status.code >= 0) setDigError(status, kErrNullPointer, kSource, __LINE__);
        return;
    }
    if (mStreamBuilder) {
        nQSTAT100::tStatus2 ignored;
        mStreamBuilder->removeAllSettingsFromRuntime(ignored);
        if (auto* provider = nQOBJ100::checkedCast<nQEXP200::iControlProviderExpert>(
                static_cast<nQOBJ100::tObject*>(mStreamBuilder.get())))
            mControlProvider->unregisterControlProvider(*provider);
    }
    mStreamBuilder = std::move(made);
    mStreamBuilder->initialize(*mFacade, *mControlProvider, *mCapabilities, *mTree, *mGroup,
                               status);
}

std::vector<tDigChannelExpert*> tDigDeviceExpert::getChannelExperts() const {
    std::vector<tDigChannelExpert*> channels;
    channels.reserve(mChannels.size());
    for (const auto& channel : mChannels) channels.push_back(channel.get());
    return channels;
}

nQOBJ100::tObject* tDigDeviceExpert::queryExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                                          nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return nullptr;
    if (mControlProvider &&
        mControlProvider->___CPPKRLDynamicCast(interfaceClass.getClassIDWord()) != nullptr)
        return static_cast<nQOBJ100::tObject*>(mControlProvider.get());
    if (___CPPKRLDynamicCast(interfaceClass.getClassIDWord()) != nullptr)
        return static_cast<nQOBJ100::tObject*>(this);
    return nullptr;
}

nQEXP200::iAttribute* tDigDeviceExpert::queryDeviceAttributePtr(nQATTR100::tAttributeID id,
                                                                const tName&,
                                                                nQSTAT100::tStatus2& status) {
    return queryDeviceAttributePtr(id, status);
}

nQEXP200::iAttribute* tDigDeviceExpert::queryDeviceAttributePtr(nQATTR100::tAttributeID id,
                                                                nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return nullptr;
    return getAttributePtr(id, status);
}

nQEXP200::iAttribute* tDigDeviceExpert::getAttributePtr(nQATTR100::tAttributeID id,
                                                        nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    return id == kChannelTypeAttributeID ? &mChannelType : nullptr;
}

nQEXP200::iAttribute* tDigDeviceExpert::getAttributePtr(nQATTR100::tAttributeID id, const tName&,
                                                        nQSTAT100::tStatus2& status) {
    return getAttributePtr(id, status);
}

tDigDeviceCapabilities* tDigDeviceExpert::_createDeviceCapabilities(nQSTAT100::tStatus2& status) {
    return make<tDigDeviceCapabilities>(status);
}
void tDigDeviceExpert::_destroyDeviceCapabilities(tDigDeviceCapabilities* capabilities) {
    delete capabilities;
}
iImmedDigSettingsBuilder* tDigDeviceExpert::_createImmedSettingsBuilder(
    nQSTAT100::tStatus2& status) {
    return make<tImmedDigSettingsBuilder>(status);
}
void tDigDeviceExpert::_destroyImmedSettingsBuilder(iImmedDigSettingsBuilder* builder) {
    delete builder;
}
iDigStreamBuilder* tDigDeviceExpert::_createStreamBuilder(nQSTAT100::tStatus2& status) {
    return make<tStaticDigStreamBuilder>(status);
}
tDigChannelExpert* tDigDeviceExpert::_createChannelExpert(nQSTAT100::tStatus2& status) {
    return make<tDigChannelExpert>(status);
}
iDigControlProviderExpert* tDigDeviceExpert::_createControlProviderExpert(
    nQSTAT100::tStatus2& status) {
    return make<tDigControlProviderExpert>(status);
}
tLineTree* tDigDeviceExpert::_createLineTree(nQSTAT100::tStatus2& status) {
    return make<tLineTree>(status);
}
void tDigDeviceExpert::_destroyLineTree(tLineTree* tree) { delete tree; }
tChannelGroup* tDigDeviceExpert::_createChannelGroup(nQSTAT100::tStatus2& status) {
    return make<tChannelGroup>(status);
}
void tDigDeviceExpert::_destroyChannelGroup(tChannelGroup* group) { delete group; }
const char* tDigDeviceExpert::_primitiveName() const { return "DigitalPort"; }
uint32_t tDigDeviceExpert::_createTristateHelper(nQSTAT100::tStatus2&) { return 1; }

namespace {

nQOBJ100::tObject* create(int32_t& status) {
    if (status < 0) return nullptr;
    try {
        return static_cast<nQOBJ100::tObject*>(new tDigDeviceExpert);
    } catch (const std::bad_alloc&) {
        status = kErrAllocationFailed;
        return nullptr;
    }
}

void destroy(nQOBJ100::tObject* object, int32_t& status) {
    if (status >= 0) delete object;
}

nQOBJ100::tClassImplementation gRegistration(tDigDeviceExpert::kClassName, &create, &destroy,
                                             &tDigDeviceExpert::kClassIDWord);

}  // namespace
}  // namespace nQDIGX100
