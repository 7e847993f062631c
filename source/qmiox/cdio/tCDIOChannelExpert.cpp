/*
 * Adds five transfer attributes, 8803 to 8807, to the digital library's channel expert and ties
 * them to the task's shared device node. Initialization runs the base, keeps the node, registers
 * the attributes and lets the model's table row set them up. Later, setCoercedAndMarkVerified
 * copies the node's settings back into the attributes. Queries by channel offer only the
 * attributes that fit the channel's direction, which is worked out from the channel type on
 * demand. Initialization must come first, since the channel query, the export and the verification
 * step check for it.
 */
#include "qmiox/cdio/tCDIOChannelExpert.h"

#include "qdig/tLineTree.h"
#include "qexp/iInputProviderExpert.h"
#include "qmior/status.h"
#include "qmiox/cdio/tCDIODeviceCapabilities.h"
#include "qmiox/tModelAttributeInitializerTable.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tCDIOChannelExpert, nQDIGX100::tDigChannelExpert)

namespace {
constexpr const char* kSource = tCDIOChannelExpert::kSourceFile;
}

// A constructor has no status argument, so the allocation results of the five attributes are
// gathered in mConstructionStatus and reach a caller only when initialize merges them.
tCDIOChannelExpert::tCDIOChannelExpert() {
    m8803.checkAllocation(mConstructionStatus);
    m8804.checkAllocation(mConstructionStatus);
    m8806.checkAllocation(mConstructionStatus);
    m8807.checkAllocation(mConstructionStatus);
    m8805.checkAllocation(mConstructionStatus);
}

tCDIOChannelExpert::~tCDIOChannelExpert() = default;

// Shared gate for the public methods that need a finished initialization; a false answer means the
// caller returns at once.
bool tCDIOChannelExpert::_ready(nQSTAT100::tStatus2& status) const {
    return mInit.check(status, kSource, __LINE__);
}

// Wraps _initialize so that its many early returns share one cleanup. The guard is taken first,
// then errors left from construction are merged in, so a channel with a failed attribute never
// reaches the base's initialization.
void tCDIOChannelExpert::initialize(nQEXP200::iTaskFacade& facade,
                                    nQDIGX100::tDigDeviceCapabilities* capabilities,
                                    nQEXP200::iChannelExpert* parent, nQDIGX100::tLineTree& tree,
                                    const tName& name,
                                    const nQEXP200::tPhysicalChannelConfiguration& physicalChannel,
                                    nQDIGX100::tDigDeviceExpert& deviceExpert, uint32_t tristate,
                                    nQSTAT100::tStatus2& status) {
    if (!mInit.begin(status, kSource, __LINE__)) return;
    tInitializationScope scope(mInit, status);
    nQVELR100::mergeStatus(status, mConstructionStatus);
    if (status.code < 0) return;
    _initialize(facade, capabilities, parent, tree, name, physicalChannel, deviceExpert, tristate,
                status);
    // A channel that failed leaves no lines in the task's tree.
    if (status.code < 0) {
        _failInitialize();
        // Letting go of the node matters to later calls: setCoercedAndMarkVerified reports
        // kErrNullPointer without it, and the child interface query falls back to the base's
        // answer.
        mDeviceNode.reset();
    }
}

// May stop half way, for example with the node kept but no attribute registered. It undoes nothing
// itself, so it should be called only through initialize.
void tCDIOChannelExpert::_initialize(nQEXP200::iTaskFacade& facade,
                                     nQDIGX100::tDigDeviceCapabilities* capabilities,
                                     nQEXP200::iChannelExpert* parent, nQDIGX100::tLineTree& tree,
                                     const tName& name,
                                     const nQEXP200::tPhysicalChannelConfiguration& physicalChannel,
                                     nQDIGX100::tDigDeviceExpert& deviceExpert, uint32_t tristate,
                                     nQSTAT100::tStatus2& status) {
    // The digital library's channel expert first.
    nQDIGX100::tDigChannelExpert::initialize(facade, capabilities, parent, tree, name,
                                             physicalChannel, deviceExpert, tristate, status);
    if (status.code < 0) return;
    // The task's device node.
    auto* node = nQOBJ100::checkedCast<tCDIODeviceNode>(
        static_cast<nQOBJ100::tObject*>(tree.getDeviceNodeRef()));
    // The cast succeeds only if the task's tree made its device node as a tCDIODeviceNode, as
    // tCDIOLineTree does.
    if (node == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrWrongClass, kSource, __LINE__);
        return;
    }
    mDeviceNode.reset(node);
    // The attributes belong to the task.
    for (nQEXP200::tAttributeBase* attribute :
         std::initializer_list<nQEXP200::tAttributeBase*>{&m8803, &m8804, &m8806, &m8807, &m8805})
        attribute->setOwner(&facade);
    // The five join the channel's attribute transactions.
    for (nQEXP200::tAttribute<int32_t>* attribute :
         std::initializer_list<nQEXP200::tAttribute<int32_t>*>{&m8803, &m8804, &m8806, &m8807})
        _addTransactionalAttribute(*attribute, status);
    _addTransactionalAttribute(m8805, status);
    // Status is looked at once here, after all five attributes have been added.
    if (status.code < 0) return;
    // The capabilities, whose model record selects the row.
    const auto* cdio = nQOBJ100::checkedCast<tCDIODeviceCapabilities>(
        static_cast<nQOBJ100::tObject*>(capabilities));
    if (cdio == nullptr || cdio->getDeviceModelRecord() == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrWrongClass, kSource, __LINE__);
        return;
    }
    // Column 11 sets 8803, 8806, 8804, 8807 and 8805.
    const tAttributeInitializerFunction* row =
        findModelAttributeInitializers(*cdio->getDeviceModelRecord());
    // A model without a row, or with an empty entry in this column, is not an error: the step is
    // skipped and status stays as it is.
    if (row != nullptr && row[kCDIOChannel] != nullptr)
        row[kCDIOChannel](static_cast<nQEXP200::iAttributeProvider&>(*this), status);
}

// Does nothing until the channel is set up, so an early query leaves the direction open and a
// later one tries again. After that the type is read once and the result kept; later calls return
// on the first line.
void tCDIOChannelExpert::_resolveDirection(nQSTAT100::tStatus2& status) {
    if (mDirectionResolved || !isSetUp()) return;
    mDirectionResolved = true;
    const int32_t type = getChannelTypeAttribute().peekCoercedValue();
    if (type == nQDIGX100::kChannelTypeInput)
        mDirection = tDirection::kInput;
    else if (type == nQDIGX100::kChannelTypeOutput)
        mDirection = tDirection::kOutput;
    else
        nQVELR100::setError(status, kErrUnknownChannelType, kSource, __LINE__);
}

nQEXP200::iAttribute* tCDIOChannelExpert::queryChannelAttributePtr(nQATTR100::tAttributeID id,
                                                                   nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return nullptr;
    _resolveDirection(status);
    if (status.code < 0) return nullptr;
    // Each flag excludes only the opposite direction, so while the direction is still open both
    // are true and all five attributes can be found. On an output channel input is false: 8803
    // then falls through to the base, while 8806 is answered here.
    const bool input = mDirection != tDirection::kOutput;
    const bool output = mDirection != tDirection::kInput;
    if (input && id == 8803) return &m8803;
    if (input && id == 8804) return &m8804;
    if (output && id == 8806) return &m8806;
    if (output && id == 8807) return &m8807;
    if (output && id == 8805) return &m8805;
    return nQDIGX100::tDigChannelExpert::queryChannelAttributePtr(id, status);
}

// Unlike queryChannelAttributePtr, this applies neither the direction filter nor the _ready check.
// An input channel therefore returns 8806 here too, and the lookup works while initialize is still
// running.
nQEXP200::iAttribute* tCDIOChannelExpert::getAttributePtr(nQATTR100::tAttributeID id,
                                                          nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    switch (id) {
        case 8803:
            return &m8803;
        case 8804:
            return &m8804;
        case 8806:
            return &m8806;
        case 8807:
            return &m8807;
        case 8805:
            return &m8805;
        default:
            return nQDIGX100::tDigChannelExpert::getAttributePtr(id, status);
    }
}

nQOBJ100::tObject* tCDIOChannelExpert::queryChannelExpertInterfaceChainToParent(
    const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) {
    return nQDIGX100::tDigChannelExpert::queryChannelExpertInterfaceChainToParent(interfaceClass,
                                                                                  status);
}

nQOBJ100::tObject* tCDIOChannelExpert::queryChannelExpertInterfaceChainToChild(
    const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    // An output channel whose node is in mode 1 answers null for the input provider interface,
    // which keeps the request from the base. The class is recognised by the address of its ID
    // word, and the direction is used as last resolved, not worked out here.
    const tCDIODeviceNode* node = mDeviceNode.get();
    if (interfaceClass.getClassIDWord() == &nQMEX200::iInputProviderExpert::kClassIDWord &&
        mDirection == tDirection::kOutput && node != nullptr && node->mode == 1)
        return nullptr;
    return nQDIGX100::tDigChannelExpert::queryChannelExpertInterfaceChainToChild(interfaceClass,
                                                                                 status);
}

// Writes what the user asked for, not the coerced values, and covers all five attributes whatever
// the channel's direction. The base's attributes follow, so the order of the calls fixes the order
// in which the writer sees them.
void tCDIOChannelExpert::exportChannelAttributes(nQOBJ100::iObjectWriter& writer,
                                                 nQSTAT100::tStatus2& status) const {
    if (!_ready(status)) return;
    m8803.exportUserDesiredValue(writer, status);
    m8804.exportUserDesiredValue(writer, status);
    m8806.exportUserDesiredValue(writer, status);
    m8807.exportUserDesiredValue(writer, status);
    m8805.exportUserDesiredValue(writer, status);
    nQDIGX100::tDigChannelExpert::exportChannelAttributes(writer, status);
}

// The base goes first, and its failure leaves the five attributes untouched. The values then come
// from the device node, so channels that share a node report the same transfer settings.
void tCDIOChannelExpert::setCoercedAndMarkVerified(nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    nQDIGX100::tDigChannelExpert::setCoercedAndMarkVerified(status);
    const tCDIODeviceNode* node = mDeviceNode.get();
    if (status.code < 0) return;
    if (node == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, __LINE__);
        return;
    }
    m8803.setCoercedValue(static_cast<int32_t>(node->inputTransferMechanism), status);
    m8804.setCoercedValue(static_cast<int32_t>(node->inputRequestCondition), status);
    m8806.setCoercedValue(static_cast<int32_t>(node->outputTransferMechanism), status);
    m8807.setCoercedValue(static_cast<int32_t>(node->outputRequestCondition), status);
    m8805.setCoercedValue(node->outputValue8805, status);
    // The change word is set after the five values are stored, with no status test in between, so
    // it is also set when one of the stores failed.
    for (nQEXP200::tAttributeBase* attribute :
         std::initializer_list<nQEXP200::tAttributeBase*>{&m8803, &m8804, &m8806, &m8807, &m8805})
        attribute->setChangeWord(1);
}

// The id must be one of the five: whatever is not 8805, 8803, 8804 or 8806 is read as 8807, with
// no error.
tCDIOChannelExpert::tTransferValue tCDIOChannelExpert::readTransferAttribute(
    nQATTR100::tAttributeID id, nQSTAT100::tStatus2& status) {
    tTransferValue answer;
    nQEXP200::tAttributeBase* attribute = nullptr;
    if (id == 8805) {
        answer.value = m8805.getCoercedValue(status);
        attribute = &m8805;
    } else {
        // The casts give the branches of the conditional one common pointer type.
        auto* enumeration = id == 8803   ? &m8803
                            : id == 8804 ? static_cast<nQEXP200::tAttribute<int32_t>*>(&m8804)
                            : id == 8806 ? &m8806
                                         : static_cast<nQEXP200::tAttribute<int32_t>*>(&m8807);
        answer.value = enumeration->getCoercedValue(status);
        attribute = enumeration;
    }
    // Tells a value somebody requested from one that was merely coerced or defaulted; it reflects
    // the attribute's state after the read above.
    answer.requested = attribute->getState() == nQEXP200::iAttribute::kStateRequested;
    return answer;
}

}  // namespace nQVELX100
