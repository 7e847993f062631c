// What the device experts of accessories do alike with the channel experts they put in front of
// their parent's: a channel is kept in the list and handed to the parent's channel, a failed
// one is disabled at the parent again, and a channel goes at the parent first, then from the
// expert's own list.
#pragma once
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "qexp/iChannelExpert.h"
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

// Keeps a channel expert made in front of the parent's channel: it joins the list (a list
// that cannot grow is -50352 at the line given, and stays marked) and becomes the parent
// channel's child. `make` runs only while the status is good and may throw std::bad_alloc
// (-50352 at the same line). A channel whose making failed, or that cannot be kept, leaves no
// expert behind and is disabled at the parent.
template <class tChannel, class tMake>
tChannel* keepChannelInFront(nQEXP200::iDeviceExpert* parent,
                             nQEXP200::iChannelExpert* parentChannel,
                             std::vector<std::unique_ptr<tChannel>>& channels,
                             bool& allocationFailed,
                             const nQSTR100::tCaseInsensitiveBasicString<char16_t>& channel,
                             tMake&& make, nQSTAT100::tStatus2& status, const char* sourceFile,
                             uint32_t line) {
    std::unique_ptr<tChannel> created;
    try {
        if (status.code >= 0) created = make();
        if (status.code >= 0) {
            try {
                channels.push_back(nullptr);
            } catch (const std::bad_alloc&) {
                allocationFailed = true;
                throw;
            }
        }
    } catch (const std::bad_alloc&) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, sourceFile, line);
    }
    if (status.code < 0) {
        created.reset();
        disableFailedChannelAtParent(parent, channel);
        return nullptr;
    }
    tChannel* answer = created.get();
    channels.back() = std::move(created);
    if (parentChannel != nullptr) parentChannel->setChildChannelExpert(*answer, status);
    return answer;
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
