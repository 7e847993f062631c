// What the device experts of accessories do alike with the channel experts they put in front of
// their parent's: a failed channel is disabled at the parent again, and a channel goes at the
// parent first, then from the expert's own list.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "qexp/iDeviceExpert.h"
#include "qmior/status.h"

namespace nQVELX100 {

// A parent takes no call with an error in the status, so it gets one of its own; the channel's
// error is the one that stays.
inline void disableFailedChannelAtParent(
    nQEXP200::iDeviceExpert* parent,
    const nQSTR100::tCaseInsensitiveBasicString<char16_t>& channel) {
    if (parent == nullptr) return;
    nQSTAT100::tStatus2 scratch;
    parent->disableChannel(channel, scratch);
}

// At the parent first; then, while the status is good, the first own channel of that name
// (without regard to case) goes. A list that once could not grow is -50352 at the line given.
template <class tChannel>
void disableOwnChannel(nQEXP200::iDeviceExpert* parent,
                       std::vector<std::unique_ptr<tChannel>>& channels, bool allocationFailed,
                       const nQSTR100::tCaseInsensitiveBasicString<char16_t>& channel,
                       nQSTAT100::tStatus2& status, const char* sourceFile, uint32_t line) {
    if (parent != nullptr) parent->disableChannel(channel, status);
    if (status.code < 0) return;
    if (allocationFailed) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, sourceFile, line);
        return;
    }
    for (auto each = channels.begin(); each != channels.end(); ++each) {
        if ((*each)->getChannelName() == channel) {
            channels.erase(each);
            return;
        }
    }
}

}  // namespace nQVELX100
