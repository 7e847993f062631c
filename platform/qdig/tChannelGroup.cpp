/*
 * Keeps a group's channels as an ordered list of borrowed pointers and passes compile,
 * verification and stream ids on to them in list order. The direction follows the first channel
 * while there is one, and compile refuses a list that disagrees with it. initialize comes first,
 * because the other operations that take a status stop at the _ready check.
 */
#include "qdig/tChannelGroup.h"

#include <new>

#include "qdig/tDigChannelExpert.h"

namespace nQDIGX100 {
namespace {
constexpr const char* kSource = "qdig/tChannelGroup";
}

QOBJ_DEFINE_CLASS_FRAME(tChannelGroup, nQOBJ100::tObject)

tChannelGroup::tChannelGroup() = default;
tChannelGroup::~tChannelGroup() = default;

bool tChannelGroup::_ready(nQSTAT100::tStatus2& status) const {
    return mOnce.check(status, kSource, __LINE__);
}

void tChannelGroup::initialize(tDigDeviceCapabilities& capabilities,
                               const std::vector<tDigChannelExpert*>& channels, tLineTree& tree,
                               nQSTAT100::tStatus2& status) {
    if (!mOnce.begin(status, kSource, __LINE__)) return;
    journal("tChannelGroup::initialize", channels.size());
    try {
        mChannels = channels;
    } catch (const std::bad_alloc&) {
        setDigError(status, kErrAllocationFailed, kSource, __LINE__);
    }
    if (status.code >= 0) {
        mCapabilities = &capabilities;
        mTree = &tree;
        if (!mChannels.empty()) mDirection = mChannels.front()->getChannelType();
    }
    // Reached after a failed copy too, so the begin above is closed with the error in the status.
    mOnce.end(status);
}

void tChannelGroup::addChannelExpert(tDigChannelExpert& channel, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    try {
        mChannels.push_back(&channel);
    } catch (const std::bad_alloc&) {
        return setDigError(status, kErrAllocationFailed, kSource, __LINE__);
    }
    // Read again after every insertion because the list may have been empty: after
    // setDirection(0), a first output channel turns the direction to 1.
    mDirection = mChannels.front()->getChannelType();
}

// Matches by address, and a channel not in the list changes nothing. Removing the last one keeps
// the old direction.
void tChannelGroup::removeChannelExpert(const tDigChannelExpert& channel) {
    std::erase(mChannels, &channel);
    if (!mChannels.empty()) mDirection = mChannels.front()->getChannelType();
}

void tChannelGroup::compile(nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    journal("tChannelGroup::compile");
    // All directions are checked before any channel compiles, so types 0, 0, 1 fail with no
    // channel touched.
    for (const tDigChannelExpert* channel : mChannels)
        if (channel->getChannelType() != mDirection)
            return setDigError(status, kErrNotSupported, kSource, __LINE__);
    for (tDigChannelExpert* channel : mChannels) channel->compile(status);
}

void tChannelGroup::setCoercedAndMarkVerified(nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    for (tDigChannelExpert* channel : mChannels) channel->setCoercedAndMarkVerified(status);
}

void tChannelGroup::setInputStreamID(uint32_t id, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    mInputStreamID = id;
    // Only channels already in the list receive the id.
    for (tDigChannelExpert* channel : mChannels) channel->setInputPrimitiveID(id, status);
}

void tChannelGroup::setOutputStreamID(uint32_t id, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    mOutputStreamID = id;
    for (tDigChannelExpert* channel : mChannels) channel->setOutputPrimitiveID(id, status);
}

}  // namespace nQDIGX100
