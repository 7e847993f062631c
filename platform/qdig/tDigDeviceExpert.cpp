/*
 * Builds and drives the parts of one digital device expert: capabilities, line tree, channels,
 * channel group, control-provider expert and two settings builders. initialize makes them in order
 * of dependence through virtual slots, and a failure there releases what was made. Later calls
 * pass through _ready first, then createChannel and disableChannel change the channels, and
 * compile runs the group and the builders over them. The status travels through the steps, so a
 * failure in one is seen by those after it. At the end the class is registered by name, with
 * functions to create and delete it.
 */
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
// Refers to the array above instead of copying it, so the 2 must follow the number of values
// there.
constexpr nQEXP200::tDiscreteRangeFlyweight<int32_t> kChannelTypeRange{kChannelTypeValues, 2};

template <class T>
T* make(nQSTAT100::tStatus2& status) {
    // The line is taken here, inside the template, so failed allocations from the different create
    // slots report the same line.
    return newOrReport<T>(status, kSource, __LINE__);
}

}  // namespace

QOBJ_DEFINE_CLASS_FRAME(tDigDeviceExpert, nQOBJ100::tObject, nQEXP200::iDeviceExpert,
                        nQEXP200::iDeviceExpertAccessor)

void tDigDeviceExpert::tClassDeleter::operator()(nQOBJ100::tObject* object) const {
    if (object == nullptr) return;
    // Deletion works with a status of its own, so an earlier failure of the caller cannot stop it.
    int32_t status = 0;
    if (nQOBJ100::tClass* cls = object->getClass(status); cls != nullptr) {
        // An object with a registered class goes back to that class, whose delete function is the
        // counterpart of the one that created it.
        cls->deleteInstance(object, status);
        return;
    }
    delete object;
}

// The channel type has a usable default from construction on, so getChannelType can be asked
// before initialize. Its owner and range follow in initialize, when the facade is known.
tDigDeviceExpert::tDigDeviceExpert() {
    nQSTAT100::tStatus2 status;
    mChannelType.setDefault(kChannelTypeInput, status);
    mChannelType.setRangeDescription(&kChannelTypeRange);
}

// The settings must leave the runtime here, while the builders and the parts they were given still
// exist; the members are destroyed after this body. Both builders are null when initialize failed
// or never ran. The destroy slots are not used, because a virtual call from this destructor would
// not reach a derived override.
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
    // A refused second call must return here: going on to the failure branch below would release
    // the parts of an expert that works.
    if (!mOnce.begin(status, kSource, __LINE__)) return;
    journal("tDigDeviceExpert::initialize");
    mFacade = &facade;
    mChannelType.setOwner(&facade);
    mChannelType.setRange(nQEXP200::tRangeFactory::getRangeInstancePtr(kChannelTypeRange, status));
    mCapabilities.reset(_createDeviceCapabilities(status));
    // A create slot may be overridden, so a null answer with a good status is turned into an error
    // before the pointer is used. The same test follows the other create slots.
    if (status.code >= 0 && !mCapabilities) setDigError(status, kErrNullPointer, kSource, __LINE__);
    if (status.code >= 0) mCapabilities->initialize(std::move(configuration), status);
    if (status.code >= 0) mTree.reset(_createLineTree(status));
    if (status.code >= 0 && !mTree) setDigError(status, kErrNullPointer, kSource, __LINE__);
    if (status.code >= 0) mTree->initialize(status);
    _makeParts(status);
    // A failure at any step above gives back the parts made so far, so no half-built set remains.
    if (status.code < 0) _releaseParts();
    mOnce.end(status);
}

// The parts a compile works with exist from initialize on, so that the builders may keep the
// group and the control-provider expert for their whole life.
void tDigDeviceExpert::_makeParts(nQSTAT100::tStatus2& status) {
    // The caller does not test the status first, so a failed capabilities or tree step ends here,
    // before either is dereferenced.
    if (status.code < 0) return;
    mGroup.reset(_createChannelGroup(status));
    if (status.code >= 0 && !mGroup) setDigError(status, kErrNullPointer, kSource, __LINE__);
    if (status.code < 0) return;
    mGroup->initialize(*mCapabilities, {}, *mTree, status);
    // Direction is 1 for output and 0 for input; compile sets it again, since the channel type may
    // have changed by then.
    mGroup->setDirection(getChannelType() == kChannelTypeOutput ? 1 : 0);

    mControlProvider.reset(_createControlProviderExpert(status));
    if (status.code >= 0 && !mControlProvider)
        setDigError(status, kErrNullPointer, kSource, __LINE__);
    // Also catches a failure of the group's initialize above, which has no check of its own.
    if (status.code < 0) return;

    mImmedBuilder.reset(_createImmedSettingsBuilder(status));
    if (status.code >= 0 && !mImmedBuilder) setDigError(status, kErrNullPointer, kSource, __LINE__);
    if (status.code < 0) return;
    // The name is set before the builder is initialized. A builder from a derived expert that is
    // not a tImmedDigSettingsBuilder skips this step.
    if (auto* base = nQOBJ100::checkedCast<tImmedDigSettingsBuilder>(mImmedBuilder.get()))
        base->setPrimitiveTypeName(_primitiveName());
    mImmedBuilder->initialize(*mFacade, *mControlProvider, *mCapabilities, *mTree, *mGroup, status);

    if (status.code < 0) return;
    // Made last, after the parts it is given by reference, and so it is also the first to be
    // released.
    mStreamBuilder.reset(_createStreamBuilder(status));
    if (status.code >= 0 && !mStreamBuilder)
        setDigError(status, kErrNullPointer, kSource, __LINE__);
    if (status.code < 0) return;
    mStreamBuilder->initialize(*mFacade, *mControlProvider, *mCapabilities, *mTree, *mGroup,
                               status);
}

// Takes the parts down in reverse order of creation, so users go before what they use. Parts with
// a destroy slot are released from their pointer first and handed to it, so a derived expert that
// overrides the create slot can override the matching delete. Steps that were not reached hand
// over null.
void tDigDeviceExpert::_releaseParts() {
    mStreamBuilder.reset();
    _destroyImmedSettingsBuilder(mImmedBuilder.release());
    mControlProvider.reset();
    _destroyChannelGroup(mGroup.release());
    mChannels.clear();
    _destroyLineTree(mTree.release());
    _destroyDeviceCapabilities(mCapabilities.release());
}

void tDigDeviceExpert::_replaceStreamBuilder(iDigStreamBuilder* builder) {
    if (mStreamBuilder && mControlProvider) {
        // The old builder must leave the list before it is deleted, or the control-provider expert
        // would keep a dangling pointer. The cast yields the interface address that the list
        // compares; a builder without that interface has nothing to unregister.
        if (auto* provider =
                nQOBJ100::checkedCast<nQEXP200::iControlProviderExpert>(mStreamBuilder.get()))
            mControlProvider->unregisterControlProvider(*provider);
    }
    // A null builder is accepted here, which is why compile and disableChannel test mStreamBuilder
    // before use.
    mStreamBuilder.reset(builder);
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
    // Only the configuration the iterator currently stands on is used.
    const nQEXP200::tPhysicalChannelConfiguration* configuration =
        physicalChannels.getPhysicalChannelConfiguration();
    if (configuration == nullptr) {
        setDigError(status, kErrNullPointer, kSource, __LINE__);
        return nullptr;
    }
    try {
        // Room is made before the channel exists, so the push_back below cannot throw after the
        // channel has joined the group.
        mChannels.reserve(mChannels.size() + 1);
    } catch (const std::bad_alloc&) {
        setDigError(status, kErrAllocationFailed, kSource, __LINE__);
        return nullptr;
    }
    // Owned from the start, so the early returns below delete the channel through its class.
    std::unique_ptr<tDigChannelExpert, tClassDeleter> made(_createChannelExpert(status));
    if (status.code >= 0 && !made) setDigError(status, kErrNullPointer, kSource, __LINE__);
    if (status.code < 0) return nullptr;
    const uint32_t tristate = _createTristateHelper(status);
    made->initialize(*mFacade, mCapabilities.get(), nullptr, *mTree, channel, *configuration, *this,
                     tristate, status);
    mGroup->addChannelExpert(*made, status);
    // One check covers both the channel's initialize and its joining of the group; the channel
    // enters the list only if both succeeded.
    if (status.code < 0) return nullptr;
    mChannels.push_back(std::move(made));
    // The expert keeps ownership. The pointer stays valid while other channels come and go,
    // because the vector moves its owning pointers and not the channels.
    return mChannels.back().get();
}

// Removes the first channel with this name, then clears out subdevices that no longer have a user.
// A name that matches no channel changes nothing and reports no error.
void tDigDeviceExpert::disableChannel(const tName& channel, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    for (auto it = mChannels.begin(); it != mChannels.end(); ++it) {
        if (!((*it)->getName() == channel)) continue;
        // The channel leaves the group and the line tree while it is still alive; the erase below
        // deletes it.
        mGroup->removeChannelExpert(**it);
        (*it)->removeNodesFromLineTree(status);
        mChannels.erase(it);
        std::vector<tSubdeviceNode*> unused;
        try {
            // Asked after the channel's nodes are gone, so subdevices that it alone used are
            // included.
            unused = mTree->getUnusedSubdevices();
        } catch (const std::bad_alloc&) {
            return setDigError(status, kErrAllocationFailed, kSource, __LINE__);
        }
        for (tSubdeviceNode* each : unused) {
            // Both builders drop their settings for a subdevice while its node still exists. The
            // tree deletes the nodes only after this loop, since the list holds plain pointers to
            // them.
            mImmedBuilder->removeSubdevice(*each, status);
            if (mStreamBuilder) mStreamBuilder->removeSubdevice(*each, status);
        }
        mTree->removeUnusedSubdevices(status);
        return;
    }
}

void tDigDeviceExpert::exportDeviceAttributes(nQOBJ100::iObjectWriter& writer,
                                              nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    // Writes the value the user asked for, not the coerced one that getChannelType answers.
    mChannelType.exportUserDesiredValue(writer, status);
}

// Nothing is analyzed at this level; the call only reports an expert that is not ready.
// analyzeTiming does the same.
void tDigDeviceExpert::analyzeChannels(nQSTAT100::tStatus2& status) { _ready(status); }
void tDigDeviceExpert::analyzeTiming(nQSTAT100::tStatus2& status) { _ready(status); }

void tDigDeviceExpert::compile(nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    journal("tDigDeviceExpert::compile", mChannels.size());
    // Set before the first step, so it reads 1 even after a compile that failed.
    mCompileMark = 1;
    mGroup->setDirection(getChannelType() == kChannelTypeOutput ? 1 : 0);
    // Empties the provider list before the group and the builders run, so registrations made
    // during this compile are kept and those of the last one are gone.
    mControlProvider->onDeviceCompile(status);
    mGroup->compile(status);
    // The builders were given the group at initialize and run after it has compiled, so they can
    // work from its result.
    mImmedBuilder->compile(status);
    if (mStreamBuilder) mStreamBuilder->compile(status);
    // Has to come last, since it brings results back to the channels once the builders are done.
    mGroup->setCoercedAndMarkVerified(status);
}

// The pointers are borrowed and in order of creation; one becomes invalid when disableChannel
// removes its channel.
std::vector<tDigChannelExpert*> tDigDeviceExpert::getChannelExperts() const {
    std::vector<tDigChannelExpert*> channels;
    channels.reserve(mChannels.size());
    for (const auto& channel : mChannels) channels.push_back(channel.get());
    return channels;
}

nQOBJ100::tObject* tDigDeviceExpert::queryExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                                          nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return nullptr;
    // The control-provider expert is asked first, so it wins for an interface that both objects
    // have. The casts only test for the interface: the answer is the object as tObject, and the
    // caller casts it on.
    if (mControlProvider &&
        mControlProvider->___CPPKRLDynamicCast(interfaceClass.getClassIDWord()) != nullptr)
        return static_cast<nQOBJ100::tObject*>(mControlProvider.get());
    if (___CPPKRLDynamicCast(interfaceClass.getClassIDWord()) != nullptr)
        return static_cast<nQOBJ100::tObject*>(this);
    // Null with an unchanged status means that neither object has the interface.
    return nullptr;
}

nQEXP200::iAttribute* tDigDeviceExpert::queryDeviceAttributePtr(nQATTR100::tAttributeID id,
                                                                const tName&,
                                                                nQSTAT100::tStatus2& status) {
    // The channel name is ignored, because device attributes do not differ by channel.
    return queryDeviceAttributePtr(id, status);
}

nQEXP200::iAttribute* tDigDeviceExpert::queryDeviceAttributePtr(nQATTR100::tAttributeID id,
                                                                nQSTAT100::tStatus2& status) {
    // The query path demands an initialized expert, whereas getAttributePtr checks only the status
    // and so also answers before initialize.
    if (!_ready(status)) return nullptr;
    return getAttributePtr(id, status);
}

nQEXP200::iAttribute* tDigDeviceExpert::getAttributePtr(nQATTR100::tAttributeID id,
                                                        nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    // An unknown ID gives null without an error, so callers must test the pointer. The attribute
    // found is a member and lives as long as the expert.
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
// There is no destroy slot for this one: the builder is deleted through its registered class if it
// has one, so an override may create it that way.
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
// The answer is handed to the new channel's initialize, so an override affects channels created
// afterwards and not existing ones.
uint32_t tDigDeviceExpert::_createTristateHelper(nQSTAT100::tStatus2&) { return 1; }

namespace {

nQOBJ100::tObject* create(int32_t& status) {
    if (status < 0) return nullptr;
    try {
        // Converted to tObject before it is returned, so destroy receives the same base pointer
        // that it deletes through.
        return static_cast<nQOBJ100::tObject*>(new tDigDeviceExpert);
    } catch (const std::bad_alloc&) {
        status = kErrAllocationFailed;
        return nullptr;
    }
}

void destroy(nQOBJ100::tObject* object, int32_t& status) {
    if (status >= 0) delete object;
}

// A namespace-scope object, so its constructor runs with the library's static initialization and
// ties the class name and ID word to the two functions above.
nQOBJ100::tClassImplementation gRegistration(tDigDeviceExpert::kClassName, &create, &destroy,
                                             &tDigDeviceExpert::kClassIDWord);

}  // namespace
}  // namespace nQDIGX100
