// Test controls of the host abstraction stand-in. Never included by the plug-in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qhost/packageEvents.h"

namespace nQHOST::testing {

// Allocations through _memNewUsingCRT.
void failNthAllocation(uint64_t n);  // 1 = the next one
void failAllAllocations(bool on);
uint64_t liveAllocations();
uint64_t allocationCount();

struct tPackageEvent {
    uint64_t stamp;
    uint32_t event;
    std::string module;
    std::string banner;
    std::string phaseName;
    tPackagePhaseFunction phase;
};
const std::vector<tPackageEvent>& packageEvents();

struct tLoggedEvent {
    uint64_t stamp;
    std::string component;
    std::string prefix;
    int32_t level;
    std::string text;
    std::string message;  // the formatted text
};
const std::vector<tLoggedEvent>& loggedEvents();

void reset();

}  // namespace nQHOST::testing
