/*
 * Puts a digital channel's lines into the task's shared line tree and manages the channel's type,
 * tristate and memory-map attributes. initialize fills the tree and makes one line info per owned
 * line; compile then works out each info's offsets from the tree as it stands. A tristate change
 * passes through a committal strategy, which sends it to the ports of a committed task before
 * marking the line nodes. Attribute and interface queries start at this channel and move along its
 * parent or child links. Transactions save attribute values at begin and put them back on
 * roll-back. _cleanup undoes the tree work and may run repeatedly.
 */
#include "qdig/tDigChannelExpert.h"

#include <new>

#include "qdig/qdigStatus.h"
#include "qdig/tDigDeviceCapabilities.h"
#include "qdig/tDigDeviceExpert.h"
#include "qdig/tLineTree.h"
#include "qexp/tDiscreteRangeFlyweight.h"
#include "qexp/tRangeFactory.h"
#include "qrtl/iControlParameterBlock.h"
#include "qrtl/tControlOperation.h"

namespace nQDIGX100 {
namespace {

constexpr const char* kSource = "qdig/tDigChannelExpert";
constexpr uint32_t kFlagValues[] = {0, 1};
// The ranges live at namespace scope, so the addresses given to setRangeDescription stay valid
// while channels exist.
constexpr nQEXP200::tDiscreteRangeFlyweight<uint32_t> kFlagRange{kFlagValues, 2};
constexpr int32_t kChannelTypeValues[] = {kChannelTypeInput, kChannelTypeOutput};
constexpr nQEXP200::tDiscreteRangeFlyweight<int32_t> kChannelTypeRange{kChannelTypeValues, 2};

}  // namespace

QOBJ_DEFINE_CLASS_FRAME(tDigChannelExpert, nQOBJ100::tObject, nQMEX200::iOutputProviderExpert,
                        nQMEX200::iInputProviderExpert,
                        nQEXP200::iChannelExpertMultiAttributeAccessor,
                        nQEXP200::iAttributeTransaction)

// The tristate attribute's committal strategy; the channel owns it and outlives it.
class tTristateCommittal final : public nQEXP200::iAttributeCommittalStrategy {
  public:
    explicit tTristateCommittal(tDigChannelExpert& channel) : mChannel(channel) {}
    // The attribute passed in is ignored, since _commitTristate reads the channel's own mTristate.
    bool commitAttribute(nQEXP200::iAttribute&, nQSTAT100::tStatus2& status) override {
        return mChannel._commitTristate(status);
    }

  private:
    tDigChannelExpert& mChannel;
};

tDigChannelExpert::tDigChannelExpert() = default;

// Virtual calls made here reach this class's versions. A derived class that overrides _cleanup or
// _destroyDigLineInfo has to run its cleanup in its own destructor; the call here then finds
// nothing left to do.
tDigChannelExpert::~tDigChannelExpert() {
    nQSTAT100::tStatus2 ignored;
    _cleanup(ignored);
}

// Works in stages, each entered only while the status is good. An error does not return early but
// falls through to the end, where _cleanup undoes the partial work and mOnce.end closes the begin
// with the final status.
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
        for (nQEXP200::tAttributeBase* attribute : std::initializer_list<nQEXP200::tAttributeBase*>{
                 &mChannelType, &mTristate, &mDIMemMapEnable, &mDOMemMapEnable})
            attribute->setOwner(&facade);
        mChannelType.setDefault(deviceExpert.getChannelType(), status);
        mChannelType.setRange(
            nQEXP200::tRangeFactory::getRangeInstancePtr(kChannelTypeRange, status));
        mChannelType.setRangeDescription(&kChannelTypeRange);
        // Has to be stored before the next call, which reads mTristateDefault rather than taking
        // the value as an argument.
        mTristateDefault = tristate;
        _setTristateDefaultAndRange(mTristate, status);
        _setDIMemMapEnableDefaultAndRange(mDIMemMapEnable, status);
        _setDOMemMapEnableDefaultAndRange(mDOMemMapEnable, status);
        mTristateCommittal.reset(_createTristateCommittal(status));
        // The attribute gets a plain pointer while mTristateCommittal keeps the ownership.
        mTristate.setCommittalStrategy(mTristateCommittal.get());
        try {
            if (status.code >= 0) {
                // These lists decide what beginAttributeTransaction saves. They are split by value
                // type because the attribute template has no common typed access for both.
                mTransactionalI32.push_back(&mChannelType);
                mTransactionalU32.insert(mTransactionalU32.end(),
                                         {&mTristate, &mDIMemMapEnable, &mDOMemMapEnable});
            }
        } catch (const std::bad_alloc&) {
            setDigError(status, kErrAllocationFailed, kSource, __LINE__);
        }
    }
    if (status.code >= 0) {
        std::vector<std::u16string> names;
        try {
            for (const auto& each : physicalChannel.getPhysicalChannelNameVtrRef())
                names.emplace_back(each.begin(), each.end());
        } catch (const std::bad_alloc&) {
            setDigError(status, kErrAllocationFailed, kSource, __LINE__);
        }
        // A channel has to name at least one physical line.
        if (status.code >= 0 && names.empty())
            setDigError(status, kErrNotSupported, kSource, __LINE__);
        tree.addLines(names, this, status, capabilities);
        // Set only once addLines has succeeded, so that _cleanup does not ask the tree to remove
        // lines after a failed insertion.
        if (status.code >= 0) mTree = &tree;
    }
    if (status.code >= 0) {
        try {
            // The tree also holds other channels' lines, so the owner test picks out this
            // channel's. The order found here fixes the order of the line infos and of all offset
            // vectors.
            for (const tSubdeviceNode& subdevice : tree)
                for (const auto& line : subdevice.getLines()) {
                    if (line->getOwner() != this) continue;
                    // Making room first means the push_back below cannot throw, which would leak
                    // the info just created.
                    mLineInfos.reserve(mLineInfos.size() + 1);
                    tDigLineInfo* info = _createDigLineInfo(*line, status);
                    if (info == nullptr) break;
                    mLineInfos.push_back(info);
                }
        } catch (const std::bad_alloc&) {
            setDigError(status, kErrAllocationFailed, kSource, __LINE__);
        }
        _markLinesTristated(mTristate.peekCoercedValue() != 0);
    }
    // Deletes the infos made so far and takes the lines back out of the tree, so a failed channel
    // leaves no entries that name it as owner.
    if (status.code < 0) _cleanup(status);
    mOnce.end(status);
}

// An override has to return an object made with new, because a unique_ptr deletes it.
nQEXP200::iAttributeCommittalStrategy* tDigChannelExpert::_createTristateCommittal(
    nQSTAT100::tStatus2& status) {
    return newOrReport<tTristateCommittal>(status, kSource, __LINE__, *this);
}

// An override has to pair with _destroyDigLineInfo in how it allocates. If it returns null it also
// has to set an error, since initialize takes null only as a signal to leave the loop.
tDigLineInfo* tDigChannelExpert::_createDigLineInfo(const tLineNode& line,
                                                    nQSTAT100::tStatus2& status) {
    return newOrReport<tDigLineInfo>(status, kSource, __LINE__, line);
}

void tDigChannelExpert::_destroyDigLineInfo(tDigLineInfo* info) { delete info; }

void tDigChannelExpert::_setDIMemMapEnableDefaultAndRange(nQEXP200::tAttribute<uint32_t>& enable,
                                                          nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    enable.setDefault(0, status);
    enable.setRange(nQEXP200::tRangeFactory::getRangeInstancePtr(kFlagRange, status));
    enable.setRangeDescription(&kFlagRange);
}

void tDigChannelExpert::_setDOMemMapEnableDefaultAndRange(nQEXP200::tAttribute<uint32_t>& enable,
                                                          nQSTAT100::tStatus2& status) {
    // Goes through the virtual input hook, so a derived class that overrides only that one changes
    // the default and range of both enables.
    _setDIMemMapEnableDefaultAndRange(enable, status);
}

// Changes only the flags in the line nodes and sends nothing to the device. After _cleanup there
// is no tree and the call does nothing.
void tDigChannelExpert::_markLinesTristated(bool tristated) {
    if (mTree == nullptr) return;
    for (const tSubdeviceNode& subdevice : *mTree)
        for (const auto& line : subdevice.getLines())
            if (line->getOwner() == this) line->setTristated(tristated);
}

// On a task that is not committed, this only marks the line nodes. On a committed one, each port
// holding lines of this channel gets one control, and the nodes are marked after the last has
// succeeded.
bool tDigChannelExpert::_commitTristate(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    if (mFacade == nullptr || mTree == nullptr) {
        setDigError(status, kErrNullPointer, kSource, __LINE__);
        return false;
    }
    const uint32_t tristate = mTristate.peekCoercedValue() != 0 ? 1 : 0;
    const uint32_t committed = mFacade->isTaskCommitted(status);
    if (status.code < 0) return false;
    if (committed != 0) {
        for (const tSubdeviceNode& subdevice : *mTree) {
            const uint32_t mask = subdevice.getLineMaskOf(this);
            // This port carries only other channels' lines.
            if (mask == 0) continue;
            const uint32_t id = subdevice.getKernelModeImmediatePrimitiveID();
            // A committed port is addressed by its primitive id, so without one the control has no
            // target.
            if (id == tSubdeviceNode::kNoPrimitiveID) {
                setDigError(status, kErrNullPointer, kSource, __LINE__);
                return false;
            }
            // Room for exactly two 32-bit words: with mask 0x0D and tristate 1, the block carries
            // 0x0000000D and then 0x00000001.
            uint8_t bytes[8] = {};
            nQRTL100::tDelegatingControlParameterBlock block(bytes, sizeof bytes);
            block.writeU32(mask, status);
            block.writeU32(tristate, status);
            mFacade->executeControl({id, kTristateControlCode}, &block, nullptr, status);
            // The first failure ends the loop before the line nodes are marked; ports earlier in
            // the tree have already been sent the control.
            if (status.code < 0) return false;
        }
    }
    // Only a change that reached every committed port shows in the lines.
    _markLinesTristated(tristate != 0);
    return true;
}

void tDigChannelExpert::_setTristateDefaultAndRange(nQEXP200::tAttribute<uint32_t>& tristate,
                                                    nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    tristate.setDefault(mTristateDefault, status);
    tristate.setRange(nQEXP200::tRangeFactory::getRangeInstancePtr(kFlagRange, status));
    tristate.setRangeDescription(&kFlagRange);
}

// The infos refer to line nodes, so they are destroyed before the lines leave the tree. Clearing
// the list and the tree pointer makes a second call harmless, which the destructor relies on after
// removeNodesFromLineTree or a failed initialize.
void tDigChannelExpert::_cleanup(nQSTAT100::tStatus2& status) {
    for (tDigLineInfo* info : mLineInfos) _destroyDigLineInfo(info);
    mLineInfos.clear();
    if (mTree != nullptr) mTree->removeLines(this, status);
    mTree = nullptr;
}

// The member pointer selects which offset to collect, so one loop serves all three getters. The
// values are those of the last compile. The reserve is the only step that can run out of memory,
// so the result is either complete or empty.
std::vector<uint32_t> tDigChannelExpert::_offsets(uint32_t tDigLineInfo::*offset,
                                                  nQSTAT100::tStatus2& status) const {
    std::vector<uint32_t> offsets;
    if (!mOnce.check(status, kSource, __LINE__)) return offsets;
    try {
        offsets.reserve(mLineInfos.size());
        for (const tDigLineInfo* info : mLineInfos) offsets.push_back(info->*offset);
    } catch (const std::bad_alloc&) {
        setDigError(status, kErrAllocationFailed, kSource, __LINE__);
    }
    return offsets;
}

std::vector<uint32_t> tDigChannelExpert::_getLineOffsetVtr(nQSTAT100::tStatus2& status) const {
    return _offsets(&tDigLineInfo::lineOffset, status);
}
std::vector<uint32_t> tDigChannelExpert::_getPortOffsetVtr(nQSTAT100::tStatus2& status) const {
    return _offsets(&tDigLineInfo::portOffset, status);
}
std::vector<uint32_t> tDigChannelExpert::_getWaveformOffsetVtr(nQSTAT100::tStatus2& status) const {
    return _offsets(&tDigLineInfo::waveformOffset, status);
}

// Uses a status of its own so that the derived class's original error stays as it was.
void tDigChannelExpert::_failInitialize() {
    nQSTAT100::tStatus2 ignored;
    _cleanup(ignored);
    mOnce.fail();
}

uint32_t tDigChannelExpert::getChannelType() const {
    // Turns the attribute value into a direction: 10153 gives 1, while 10151 or any other value
    // gives 0. tChannelGroup compares these directions.
    return mChannelType.peekCoercedValue() == kChannelTypeOutput ? 1 : 0;
}

void tDigChannelExpert::setChildChannelExpert(nQEXP200::iChannelExpert& child,
                                              nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    mChild = &child;
}

// The name plays no part, as the expert holds a single set of attributes.
nQEXP200::iAttribute* tDigChannelExpert::queryChannelAttributePtr(nQATTR100::tAttributeID id,
                                                                  const tName&,
                                                                  nQSTAT100::tStatus2& status) {
    return queryChannelAttributePtr(id, status);
}

nQEXP200::iAttribute* tDigChannelExpert::queryChannelAttributePtr(nQATTR100::tAttributeID id,
                                                                  nQSTAT100::tStatus2& status) {
    if (!mOnce.check(status, kSource, __LINE__)) return nullptr;
    // The base's own attributes: a derived class's getAttributePtr may answer more.
    if (nQEXP200::iAttribute* own = _ownAttribute(id)) return own;
    if (mParent != nullptr) return mParent->queryChannelAttributePtr(id, status);
    // At the top of the chain an unknown id gives null without an error, so callers have to test
    // the pointer as well as the status.
    return nullptr;
}

// Returns the nearest expert that supports the interface, beginning with this one. The cast serves
// only as a test: the caller receives a tObject and has to cast it to the interface itself.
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
    // Null until setChildChannelExpert has been called, which makes this channel the end of the
    // search.
    if (mChild != nullptr)
        return mChild->queryChannelExpertInterfaceChainToChild(interfaceClass, status);
    return nullptr;
}

// Writes what the user asked for, not the coerced values. Attributes added through
// _addTransactionalAttribute are not written here, so a derived class has to export its own.
void tDigChannelExpert::exportChannelAttributes(nQOBJ100::iObjectWriter& writer,
                                                nQSTAT100::tStatus2& status) const {
    if (!mOnce.check(status, kSource, __LINE__)) return;
    mChannelType.exportUserDesiredValue(writer, status);
    mTristate.exportUserDesiredValue(writer, status);
    mDIMemMapEnable.exportUserDesiredValue(writer, status);
    mDOMemMapEnable.exportUserDesiredValue(writer, status);
}

void tDigChannelExpert::compile(nQSTAT100::tStatus2& status) {
    if (!mOnce.check(status, kSource, __LINE__)) return;
    journal("tDigChannelExpert::compile");
    _markLinesTristated(mTristate.peekCoercedValue() != 0);
    // Ports come and go with other channels, so the places are worked out at every compile.
    uint32_t waveform = 0;
    for (tDigLineInfo* info : mLineInfos) {
        const tLineNode& line = info->getLineNode();
        uint32_t port = 0;
        // A port's place is the number of subdevices before it, including those that hold only
        // other channels' lines.
        for (const tSubdeviceNode& subdevice : *mTree) {
            if (&subdevice == line.getSubdevice()) break;
            ++port;
        }
        info->lineOffset = line.getLineNumber();
        info->portOffset = port;
        info->waveformOffset = waveform++;
    }
}

// Covers the four base attributes only; a derived class has to mark the ones it adds.
void tDigChannelExpert::setCoercedAndMarkVerified(nQSTAT100::tStatus2& status) {
    if (!mOnce.check(status, kSource, __LINE__)) return;
    for (nQEXP200::tAttributeBase* attribute : std::initializer_list<nQEXP200::tAttributeBase*>{
             &mChannelType, &mTristate, &mDIMemMapEnable, &mDOMemMapEnable})
        attribute->setChangeWord(1);
}

// Answers have the same order and length as the ids, with null for an unknown one: without a
// parent, ids 6271 and 1 give the channel type attribute and null. They are gathered in a local
// vector and swapped in at the end, so a failure leaves the caller's vector unchanged.
void tDigChannelExpert::queryChannelAttributePtrs(const std::vector<nQATTR100::tAttributeID>& ids,
                                                  std::vector<nQEXP200::iAttribute*>& attributes,
                                                  nQSTAT100::tStatus2& status) {
    if (!mOnce.check(status, kSource, __LINE__)) return;
    std::vector<nQEXP200::iAttribute*> answers;
    try {
        answers.reserve(ids.size());
    } catch (const std::bad_alloc&) {
        return setDigError(status, kErrAllocationFailed, kSource, __LINE__);
    }
    for (const nQATTR100::tAttributeID id : ids)
        answers.push_back(queryChannelAttributePtr(id, status));
    if (status.code >= 0) attributes.swap(answers);
}

namespace {

// Stores the attribute's address, so the attribute has to live as long as the channel, as a member
// of a derived class does.
template <class T>
void addTo(std::vector<T*>& list, T& attribute, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    try {
        list.push_back(&attribute);
    } catch (const std::bad_alloc&) {
        setDigError(status, kErrAllocationFailed, kSource, __LINE__);
    }
}

}  // namespace

// An attribute added while a transaction is open is not part of it, because its values were not
// saved at begin.
void tDigChannelExpert::_addTransactionalAttribute(nQEXP200::tAttribute<int32_t>& attribute,
                                                   nQSTAT100::tStatus2& status) {
    addTo(mTransactionalI32, attribute, status);
}

void tDigChannelExpert::_addTransactionalAttribute(nQEXP200::tAttribute<uint32_t>& attribute,
                                                   nQSTAT100::tStatus2& status) {
    addTo(mTransactionalU32, attribute, status);
}

namespace {

// The type of the saved list is left to deduction because tSaved is private to the channel class
// and cannot be named here. Entries keep the order of the attribute list.
template <class T>
void save(const std::vector<nQEXP200::tAttribute<T>*>& attributes, auto& saved) {
    saved.clear();
    saved.reserve(attributes.size());
    for (nQEXP200::tAttribute<T>* attribute : attributes)
        saved.push_back({attribute, attribute->getUserDesiredValue(), attribute->peekCoercedValue(),
                         attribute->getState(), attribute->getChangeWord()});
}

}  // namespace

void tDigChannelExpert::beginAttributeTransaction(nQSTAT100::tStatus2& status) {
    if (!mOnce.check(status, kSource, __LINE__)) return;
    if (mInTransaction) return setDigError(status, kErrNotSupported, kSource, __LINE__);
    try {
        save(mTransactionalI32, mSavedI32);
        save(mTransactionalU32, mSavedU32);
        // Set only after both lists are saved, so running out of memory in either leaves no
        // transaction open.
        mInTransaction = true;
    } catch (const std::bad_alloc&) {
        mSavedI32.clear();
        mSavedU32.clear();
        setDigError(status, kErrAllocationFailed, kSource, __LINE__);
    }
}

// The attributes already hold the new values, so accepting them only means dropping the saved
// ones.
void tDigChannelExpert::commitAttributeTransaction(nQSTAT100::tStatus2& status) {
    if (!mOnce.check(status, kSource, __LINE__)) return;
    mInTransaction = false;
    mSavedI32.clear();
    mSavedU32.clear();
}

// Puts one attribute back in two steps: the setters restore the value, then the saved coerced
// value, state and change word are written over whatever the setters left.
template <class T>
void tDigChannelExpert::_restore(tSaved<T>& saved, nQSTAT100::tStatus2& status) {
    nQEXP200::tAttribute<T>& attribute = *saved.attribute;
    // An untouched attribute is skipped, which spares a committed task a needless control. The
    // change word is not compared.
    if (attribute.getUserDesiredValue() == saved.userDesired &&
        attribute.peekCoercedValue() == saved.coerced && attribute.getState() == saved.state)
        return;
    if (attribute.getCommittalStrategy() != nullptr) {
        // A committed task hears the old value again through the strategy.
        attribute.setUserDesiredValue(saved.userDesired, status);
    } else {
        // Starts again from the default and reapplies a user value only if one had been set. A
        // memory-map enable saved in its default state and since set to 1 thus returns to 0
        // without counting as set by the user.
        attribute.setDefault(attribute.getDefaultValue(), status);
        if (saved.state != nQEXP200::iAttribute::kStateDefault &&
            saved.state != nQEXP200::iAttribute::kStateUnset)
            attribute._setUserDesiredValue(saved.userDesired, status);
    }
    // If the old value was not accepted, the saved state must not be written as though it had
    // been.
    if (status.code < 0) return;
    // Written last, since the setters above may change these same fields.
    attribute.setCoercedValue(saved.coerced, status);
    attribute.setState(saved.state);
    attribute.setChangeWord(saved.changeWord);
}

void tDigChannelExpert::rollBackAttributeTransaction(nQSTAT100::tStatus2& status) {
    if (!mOnce.check(status, kSource, __LINE__)) return;
    if (!mInTransaction) return;
    for (auto& saved : mSavedI32) _restore(saved, status);
    for (auto& saved : mSavedU32) _restore(saved, status);
    // The transaction ends even when a restore failed, so a roll-back cannot be repeated; the
    // error remains in the status.
    mInTransaction = false;
    mSavedI32.clear();
    mSavedU32.clear();
}

// Only stores the id, which tChannelGroup::setInputStreamID hands down. _commitTristate does not
// use it, but addresses each port by that port's own id.
void tDigChannelExpert::setInputPrimitiveID(uint32_t id, nQSTAT100::tStatus2& status) {
    if (mOnce.check(status, kSource, __LINE__)) mInputID = id;
}

void tDigChannelExpert::setOutputPrimitiveID(uint32_t id, nQSTAT100::tStatus2& status) {
    if (mOnce.check(status, kSource, __LINE__)) mOutputID = id;
}

// Afterwards the channel still answers attribute queries, but it has no line infos, and a tristate
// commit reports kErrNullPointer because the tree is gone.
void tDigChannelExpert::removeNodesFromLineTree(nQSTAT100::tStatus2& status) {
    if (!mOnce.check(status, kSource, __LINE__)) return;
    _cleanup(status);
}

// Looks only at this channel and does not ask the parent, unlike queryChannelAttributePtr.
nQEXP200::iAttribute* tDigChannelExpert::getAttributePtr(nQATTR100::tAttributeID id,
                                                         nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    return _ownAttribute(id);
}

// Deliberately not virtual: queryChannelAttributePtr needs the base's own set even where a derived
// class widens getAttributePtr. The pointers refer to members and are valid only while the channel
// lives.
nQEXP200::iAttribute* tDigChannelExpert::_ownAttribute(nQATTR100::tAttributeID id) {
    switch (id) {
        case kChannelTypeAttributeID:
            return &mChannelType;
        case kTristateAttributeID:
            return &mTristate;
        case kDIMemMapEnableAttributeID:
            return &mDIMemMapEnable;
        case kDOMemMapEnableAttributeID:
            return &mDOMemMapEnable;
        default:
            return nullptr;
    }
}

nQEXP200::iAttribute* tDigChannelExpert::getAttributePtr(nQATTR100::tAttributeID id, const tName&,
                                                         nQSTAT100::tStatus2& status) {
    // Calls the virtual overload, so a derived class that overrides that one is reached with or
    // without a name.
    return getAttributePtr(id, status);
}

const nQMEX200::iInputExpression* tDigChannelExpert::getScaledInputExpression(
    uint32_t& count, nQSTAT100::tStatus2&) {
    // Written whatever the status says, so a caller that loops up to count does not touch the null
    // pointer.
    count = 0;
    return nullptr;
}

const nQMEX200::iOutputExpression* tDigChannelExpert::getScaledOutputExpression(
    uint32_t& count, nQSTAT100::tStatus2&) {
    count = 0;
    return nullptr;
}

}  // namespace nQDIGX100
