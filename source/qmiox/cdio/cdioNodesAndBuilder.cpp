// The device node, capabilities, line tree and immediate settings builder of a correlated
// digital task.
#include <new>

#include "qmior/status.h"
#include "qmiox/cdio/tCDIODeviceCapabilities.h"
#include "qmiox/cdio/tCDIODeviceNode.h"
#include "qmiox/cdio/tCDIOImmedDigSettingsBuilder.h"
#include "qmiox/cdio/tCDIOLineTree.h"
#include "qmiox/dio/newReported.h"
#include "qmiox/dio/tMIODigSettingsBuilder.h"

namespace nQVELX100 {

// ---- device node -------------------------------------------------------------------------

QVELRU_DEFINE_CLASS_FRAME(tCDIODeviceNode, nQDIGX100::tDeviceNode)
tCDIODeviceNode::tCDIODeviceNode(nQSTAT100::tStatus2& status) : nQDIGX100::tDeviceNode(status) {}
tCDIODeviceNode::~tCDIODeviceNode() = default;

// ---- capabilities ------------------------------------------------------------------------

QVELRU_DEFINE_CLASS_FRAME(tCDIODeviceCapabilities, tMIODigDeviceCapabilities)
tCDIODeviceCapabilities::tCDIODeviceCapabilities() = default;
tCDIODeviceCapabilities::~tCDIODeviceCapabilities() = default;

// The base must run first, because the model record is read only after it has succeeded. On a
// failed status, or with no model record, mCDIO keeps the value it had before the call.
void tCDIODeviceCapabilities::initialize(nCFGDB::IcfgdbObjectEZPtr configuration,
                                         nQSTAT100::tStatus2& status) {
    tMIODigDeviceCapabilities::initialize(configuration, status);
    if (status.code >= 0 && getDeviceModelRecord() != nullptr)
        mCDIO = getDeviceModelRecord()->clockedDIO;
}

// ---- line tree ---------------------------------------------------------------------------

QVELRU_DEFINE_CLASS_FRAME(tCDIOLineNode, nQDIGX100::tLineNode)
tCDIOLineNode::tCDIOLineNode(uint32_t lineNumber, nQDIGX100::tSubdeviceNode* parent,
                             nQSTAT100::tStatus2& status)
    : nQDIGX100::tLineNode(lineNumber, parent, status) {}
tCDIOLineNode::~tCDIOLineNode() = default;

QVELRU_DEFINE_CLASS_FRAME(tCDIOLineTree, nQDIGX100::tLineTree)
tCDIOLineTree::tCDIOLineTree() = default;
tCDIOLineTree::~tCDIOLineTree() = default;

namespace {

constexpr const char* kTreeSource = "qmiox/cdio/tCDIOLineTree";

// Status is passed twice: first to newReported itself, then again as the last constructor
// argument, which is where both node classes expect it. So makeNode<tCDIOLineNode>(status, 5,
// parent) supplies the constructor arguments (5, parent, status). __LINE__ expands inside this
// helper, so both node types give the same line.
template <class T, class... tArgs>
T* makeNode(nQSTAT100::tStatus2& status, tArgs&&... args) {
    return newReported<T>(status, kTreeSource, __LINE__, std::forward<tArgs>(args)..., status);
}

}  // namespace

// The tree has to hand out this derived node: the settings builder below and the channel expert's
// initialization both cast the tree's device node to tCDIODeviceNode and report kErrWrongClass
// when that fails.
nQDIGX100::tDeviceNode* tCDIOLineTree::_createDeviceNode(nQSTAT100::tStatus2& status) {
    return makeNode<tCDIODeviceNode>(status);
}
// Counterpart of _createDeviceNode; a null node is harmless, since delete ignores it.
void tCDIOLineTree::_destroyDeviceNode(nQDIGX100::tDeviceNode* node) { delete node; }
nQDIGX100::tLineNode* tCDIOLineTree::_createLineNode(const void*, uint32_t lineNumber,
                                                     nQDIGX100::tSubdeviceNode* parent,
                                                     nQSTAT100::tStatus2& status) {
    return makeNode<tCDIOLineNode>(status, lineNumber, parent);
}
void tCDIOLineTree::_destroyLineNode(nQDIGX100::tLineNode* node) { delete node; }

// ---- immediate settings builder ----------------------------------------------------------

QVELRU_DEFINE_CLASS_FRAME(tCDIOImmedDigSettingsBuilder, nQDIGX100::tImmedDigSettingsBuilder)
tCDIOImmedDigSettingsBuilder::tCDIOImmedDigSettingsBuilder() = default;
tCDIOImmedDigSettingsBuilder::~tCDIOImmedDigSettingsBuilder() = default;

// Works in three steps: the base fills the settings, the device node's mode may then replace
// settings.mode, and the supervisor name is looked up from the capabilities and the subdevice's
// port number. That name is the return value, which is why the base's own is dropped.
std::string tCDIOImmedDigSettingsBuilder::_populateIDAndAdditionalSettings(
    nQDIGR110::tImmedDigSettings& settings, nQDIGX100::tSubdeviceNode& subdevice,
    nQDIGX100::tLineIterator lines, nQOBJ100::tGUID device, std::string& primitiveTypeName,
    uint32_t& value, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return {};
    constexpr const char* kSource = kSourceFile;
    try {
        // The base sets the identifier; its supervisor is not the one this board names.
        (void)nQDIGX100::tImmedDigSettingsBuilder::_populateIDAndAdditionalSettings(
            settings, subdevice, lines, device, primitiveTypeName, value, status);
    } catch (const std::bad_alloc&) {
        // Running out of memory does not end the method: it goes on with status set, and the
        // status test further down then leaves settings.mode alone.
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, __LINE__);
    }
    nQDIGX100::tDeviceNode* deviceNode =
        getLineTree() != nullptr ? getLineTree()->getDeviceNodeRef() : nullptr;
    const auto* node =
        nQOBJ100::checkedCast<tCDIODeviceNode>(static_cast<nQOBJ100::tObject*>(deviceNode));
    // Only mode 1 overrides what the base left in settings.mode: option 0 gives kClockedMode, any
    // other option kClockedModeWithOption. With another mode, or a status that is already
    // negative, the field stays as it was.
    if (node == nullptr)
        nQVELR100::setError(status, nQVELR100::kErrWrongClass, kSource, __LINE__);
    else if (node->mode == 1 && status.code >= 0)
        settings.mode = getClockedModeOption() != 0 ? kClockedModeWithOption : kClockedMode;
    return portSupervisorThrough<tCDIODeviceCapabilities>(
        getCapabilities(), subdevice.getPortNumber(), status, kSource, __LINE__);
}

}  // namespace nQVELX100
