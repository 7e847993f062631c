// What the stand-in's DMA expert factory keeps over each kind of expert it makes: how many
// are alive, and the creation that is made to fail.
#pragma once
#include <cstdint>
#include <mutex>

#include "qstat/tStatus2.h"

namespace nQBUFX100::detail {

struct tFactoryBooks {
    std::mutex guard;
    int64_t live = 0;
    uint64_t countdown = 0;
    int32_t code = 0;

    // Under the guard: whether this creation is the one made to fail.
    bool failsNow() { return countdown != 0 && --countdown == 0; }
    int64_t liveCount() {
        std::lock_guard lock(guard);
        return live;
    }
    void destroyed() {
        std::lock_guard lock(guard);
        --live;
    }
};

// A creation the factory refuses, as the buffer library reports it.
inline void reportFactoryFailure(int32_t code, nQSTAT100::tStatus2& status) {
    status._allocateImplementationObject(code, "qbuf", "tDMAExpertFactory", 0, nullptr);
}

}  // namespace nQBUFX100::detail
