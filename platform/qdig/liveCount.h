// Counts the library's objects alive, so that tests see what a plug-in left behind.
#pragma once
#include <cstdint>

namespace nQDIGX100 {

void countObjectBorn();
void countObjectGone();

// A member that counts its holder.
struct tLiveCount {
    tLiveCount() { countObjectBorn(); }
    tLiveCount(const tLiveCount&) { countObjectBorn(); }
    tLiveCount& operator=(const tLiveCount&) = default;
    ~tLiveCount() { countObjectGone(); }
};

// What the library was asked, in order, for the journal of testing.h.
void journal(const char* request, uint64_t value = 0);

}  // namespace nQDIGX100
