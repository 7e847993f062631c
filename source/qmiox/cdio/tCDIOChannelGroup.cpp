/*
 * Reduces the transfer attributes of a task's channels to one set of values and writes it into the
 * line tree's device node. compile runs the base's step first, then hands the field table of the
 * group's direction to a shared template. That template reads the channels in turn, compares them
 * with the first one and stores the result last. Input and output differ in table data, not in
 * code, because the tables hold pointers to the node's members.
 */
#include "qmiox/cdio/tCDIOChannelGroup.h"

#include "qdig/tDigDeviceCapabilities.h"
#include "qdig/tLineTree.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiox/cdio/tCDIOChannelExpert.h"
#include "qmiox/cdio/tCDIODeviceNode.h"
#include "qmiox/dio/tMIODigDeviceExpert.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tCDIOChannelGroup, nQDIGX100::tChannelGroup)

namespace {

constexpr const char* kSource = tCDIOChannelGroup::kSourceFile;

// One transfer attribute of a direction: where the agreed value and its user-set flag go.
struct tTransferField {
    // Used to read the channel and, on a disagreement, to name the attribute in the error.
    nQATTR100::tAttributeID id;
    // Reaches the node only when the group has no channels; the first channel overwrites it.
    uint32_t seed;
    // Pointers to members, applied with ->*, so that one loop can fill different members of the
    // node.
    uint32_t tCDIODeviceNode::*value;
    uint32_t tCDIODeviceNode::*userSet;
};

constexpr tTransferField kInputFields[] = {{8803, 10264, &tCDIODeviceNode::inputTransferMechanism,
                                            &tCDIODeviceNode::inputMechanismUserSet},
                                           {8804, 10237, &tCDIODeviceNode::inputRequestCondition,
                                            &tCDIODeviceNode::inputConditionUserSet}};
// The template deduces N from the table, 3 here and 2 for input, so a new row needs no other
// change in this code.
constexpr tTransferField kOutputFields[] = {
    {8806, 10264, &tCDIODeviceNode::outputTransferMechanism,
     &tCDIODeviceNode::outputMechanismUserSet},
    {8807, 10240, &tCDIODeviceNode::outputRequestCondition,
     &tCDIODeviceNode::outputConditionUserSet},
    {8805, 0, &tCDIODeviceNode::outputValue8805, &tCDIODeviceNode::output8805UserSet}};

// The first channel sets the values, every later one must agree with it; the agreed values go
// into the line tree's device node. A disagreement (-200106) leaves the node as it was.
template <std::size_t N>
void agree(const tTransferField (&fields)[N], const nQDIGX100::tChannelGroup& group,
           nQSTAT100::tStatus2& status) {
    // Both arrays are indexed like fields. The flags start at 0, so an empty group marks nothing
    // as user-set.
    uint32_t values[N];
    uint32_t userSet[N] = {};
    for (std::size_t i = 0; i < N; ++i) values[i] = fields[i].seed;
    bool first = true;
    for (nQDIGX100::tDigChannelExpert* each : group.getChannelExperts()) {
        // readTransferAttribute belongs to this channel class alone, so a channel of another class
        // ends the agreement with an error.
        auto* channel =
            nQOBJ100::checkedCast<tCDIOChannelExpert>(static_cast<nQOBJ100::tObject*>(each));
        if (channel == nullptr) {
            nQVELR100::setError(status, nQVELR100::kErrWrongClass, kSource, __LINE__);
            return;
        }
        tCDIOChannelExpert::tTransferValue read[N];
        for (std::size_t i = 0; i < N; ++i)
            read[i] = channel->readTransferAttribute(fields[i].id, status);
        // Tested before the values are used, so a failed read cannot become the agreed value.
        if (status.code < 0) return;
        if (first) {
            for (std::size_t i = 0; i < N; ++i) {
                // Narrowed to the width of the node's members; the comparison below narrows in the
                // same way.
                values[i] = static_cast<uint32_t>(read[i].value);
                userSet[i] = read[i].requested ? 1 : 0;
            }
            first = false;
            continue;
        }
        // Gathers every differing attribute of this channel before failing. With 10264 and 10237
        // agreed, a channel reading 10264 and 10241 lists 8804 alone.
        nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
        bool differs = false;
        for (std::size_t i = 0; i < N; ++i) {
            if (static_cast<uint32_t>(read[i].value) == values[i]) continue;
            description.addPropertyIDItem(nQVELR100::nQGLORN_1_0::kItemAttributeID, fields[i].id);
            differs = true;
        }
        if (differs) {
            if (group.getCapabilities() != nullptr)
                description.addGUIDItem(group.getCapabilities()->getDeviceGUIDRef());
            // Names the channel that broke the agreement, not the first one that set the values.
            const auto& name = channel->getName();
            addTextReportItem(description, 0, std::u16string(name.begin(), name.end()));
            nQVELR100::setError(status, tCDIOChannelGroup::kErrChannelsDisagree, kSource, __LINE__,
                                &description);
            return;
        }
        // One requesting channel is enough: flags 0, 1, 0 give 1, even though the values are
        // equal.
        for (std::size_t i = 0; i < N; ++i) userSet[i] |= read[i].requested ? 1 : 0;
    }
    nQDIGX100::tDeviceNode* deviceNode =
        group.getLineTree() != nullptr ? group.getLineTree()->getDeviceNodeRef() : nullptr;
    auto* node =
        nQOBJ100::checkedCast<tCDIODeviceNode>(static_cast<nQOBJ100::tObject*>(deviceNode));
    if (node == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrWrongClass, kSource, __LINE__);
        return;
    }
    // The flag travels with the value because the device expert replaces a value whose flag is 0
    // with its own choice.
    for (std::size_t i = 0; i < N; ++i) {
        node->*fields[i].value = values[i];
        node->*fields[i].userSet = userSet[i];
    }
}

}  // namespace

tCDIOChannelGroup::tCDIOChannelGroup() = default;
tCDIOChannelGroup::~tCDIOChannelGroup() = default;

// The group's direction must be set before this call: 0 takes the input table, any other value the
// output table.
void tCDIOChannelGroup::compile(nQSTAT100::tStatus2& status) {
    nQDIGX100::tChannelGroup::compile(status);
    if (status.code < 0) return;
    if (getDirection() == 0)
        _agreeInputChannels(status);
    else
        _agreeOutputChannels(status);
}

void tCDIOChannelGroup::_agreeInputChannels(nQSTAT100::tStatus2& status) {
    agree(kInputFields, *this, status);
}

void tCDIOChannelGroup::_agreeOutputChannels(nQSTAT100::tStatus2& status) {
    agree(kOutputFields, *this, status);
}

}  // namespace nQVELX100
