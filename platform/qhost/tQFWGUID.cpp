#include "qhost/tQFWGUID.h"

#include "qhost/testing.h"

namespace {

struct tGUIDState {
    uint64_t count = 0;
    bool failing = false;
};

tGUIDState& guidState() {
    static tGUIDState instance;
    return instance;
}

}  // namespace

// The n-th GUID counts n in its last eight bytes, most significant first; the first eight
// bytes mark it as the stand-in's.
bool tQFWGUID::generateGUID(uint8_t (&guid)[16]) {
    tGUIDState& state = guidState();
    if (state.failing) return false;
    const uint64_t n = ++state.count;
    for (int i = 0; i < 8; ++i) guid[i] = static_cast<uint8_t>(0xC0 + i);
    for (int i = 0; i < 8; ++i) guid[8 + i] = static_cast<uint8_t>(n >> (8 * (7 - i)));
    return true;
}

namespace nQHOST::testing {

void failGUIDGeneration(bool on) { guidState().failing = on; }
uint64_t generatedGUIDs() { return guidState().count; }
void resetGUIDs() { guidState() = {}; }

}  // namespace nQHOST::testing
