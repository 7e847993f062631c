/*
 * Makes and destroys stream flavours while keeping a record that tests can read and steer. The
 * four public create methods differ only in the kind they pass to one shared function, which
 * applies any planned failure, logs the kind and counts the object. The testing functions at the
 * end work on the same mutex-guarded state, so a test sets up a failure or a switch before the
 * code under test asks for a flavour.
 */
#include "qexp/streamFlavors.h"

#include <mutex>
#include <new>
#include <vector>

#include "qexp/testing.h"

namespace nQMEX200 {

nQOBJ100::tClassIDWord iStreamFlavor::kClassIDWord = &iStreamFlavor::kClassIDWord;
void* iStreamFlavor::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<iStreamFlavor, nQOBJ100::tObject>(this, classID);
}

nQOBJ100::tClassIDWord iBufferInputStreamFlavor::kClassIDWord =
    &iBufferInputStreamFlavor::kClassIDWord;
void* iBufferInputStreamFlavor::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<iBufferInputStreamFlavor, iStreamFlavor>(this, classID);
}

namespace {

using nQEXP200::testing::tFlavorKind;

// Also stands in for a buffered input flavour when the test switch is on; it does not derive from
// iBufferInputStreamFlavor, so a caller's query for that interface can be seen to fail.
class tPlainFlavor : public iStreamFlavor {
  public:
    explicit tPlainFlavor(tFlavorKind kind) : kind(kind) {}
    tFlavorKind kind;
};

class tBufferInputFlavor : public iBufferInputStreamFlavor {
  public:
    void setStreamMode(uint32_t mode, nQSTAT100::tStatus2& status) override {
        if (status.isFatal()) return;
        streamMode = mode;
    }
    uint32_t streamMode = 0;
};

struct tState {
    std::mutex guard;
    std::vector<tFlavorKind> created;
    int64_t live = 0;
    // Creations left until the planned failure; 0 means none is planned.
    uint64_t countdown = 0;
    int32_t code = 0;
    bool bufferInputWithoutInterface = false;
};

tState& state() {
    static tState s;
    return s;
}

iStreamFlavor* create(tFlavorKind kind, nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    std::lock_guard guard(state().guard);
    // With a countdown of 2 the first call lowers it to 1 and goes on, the second reaches 0 and
    // fails with the set code. It then stays at 0, so later calls succeed again. The failed call
    // is neither logged nor counted as live.
    if (state().countdown != 0 && --state().countdown == 0) {
        status._allocateImplementationObject(state().code, "qexp", "tStreamFlavorFactory", 0,
                                             nullptr);
        return nullptr;
    }
    iStreamFlavor* flavor = nullptr;
    try {
        state().created.push_back(kind);
        if (kind == tFlavorKind::kBufferInput && !state().bufferInputWithoutInterface)
            flavor = new tBufferInputFlavor();
        else
            flavor = new tPlainFlavor(kind);
    } catch (const std::bad_alloc&) {
        delete flavor;
        status._allocateImplementationObject(-50352, "qexp", "tStreamFlavorFactory", 0, nullptr);
        return nullptr;
    }
    ++state().live;
    return flavor;
}

}  // namespace

iStreamFlavor* tStreamFlavorFactory::createInputStreamFlavor(nQSTAT100::tStatus2& status) {
    return create(tFlavorKind::kInput, status);
}
iStreamFlavor* tStreamFlavorFactory::createBufferInputStreamFlavor(nQSTAT100::tStatus2& status) {
    return create(tFlavorKind::kBufferInput, status);
}
iStreamFlavor* tStreamFlavorFactory::createOutputStreamFlavor(nQSTAT100::tStatus2& status) {
    return create(tFlavorKind::kOutput, status);
}
iStreamFlavor* tStreamFlavorFactory::createBufferOutputStreamFlavor(nQSTAT100::tStatus2& status) {
    return create(tFlavorKind::kBufferOutput, status);
}

// The status is not looked at, so flavours are still released while an error is being handled.
void tStreamFlavorFactory::destroyStreamFlavor(iStreamFlavor* flavor, nQSTAT100::tStatus2&) {
    if (flavor == nullptr) return;
    delete flavor;
    std::lock_guard guard(state().guard);
    --state().live;
}

}  // namespace nQMEX200

namespace nQEXP200::testing {

std::vector<tFlavorKind> createdStreamFlavors() {
    std::lock_guard guard(nQMEX200::state().guard);
    return nQMEX200::state().created;
}

int64_t liveStreamFlavors() {
    std::lock_guard guard(nQMEX200::state().guard);
    return nQMEX200::state().live;
}

// An n of 1 fails the very next creation, and 0 cancels a planned failure.
void failNthStreamFlavor(uint64_t n, int32_t code) {
    std::lock_guard guard(nQMEX200::state().guard);
    nQMEX200::state().countdown = n;
    nQMEX200::state().code = code;
}

void makeBufferInputFlavorsWithoutInterface(bool on) {
    std::lock_guard guard(nQMEX200::state().guard);
    nQMEX200::state().bufferInputWithoutInterface = on;
}

uint32_t streamModeOf(const nQMEX200::iStreamFlavor* flavor) {
    const auto* buffered = dynamic_cast<const nQMEX200::tBufferInputFlavor*>(flavor);
    // 0 also comes back for null, for a plain flavour and for a buffered one whose mode was never
    // set.
    return buffered != nullptr ? buffered->streamMode : 0;
}

// The live count is kept, because flavours handed out earlier still lower it when they are
// destroyed.
void resetStreamFlavors() {
    std::lock_guard guard(nQMEX200::state().guard);
    nQMEX200::state().created.clear();
    nQMEX200::state().countdown = 0;
    nQMEX200::state().code = 0;
    nQMEX200::state().bufferInputWithoutInterface = false;
}

}  // namespace nQEXP200::testing
