/*
 * Builds the Windows locking calls on a heap-allocated recursive mutex that hangs off the caller's
 * structure. A section must be initialized before it is entered and left as often as it was
 * entered before it is deleted. Process-wide atomic counters track live sections, outstanding
 * entries and misuse, and the testing functions at the end read them.
 */
#include "win/criticalSection.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#include "win/internalState.h"
#include "win/testing.h"

namespace {

struct tSection {
    std::recursive_mutex mutex;
    uint32_t depth = 0;    // guarded by mutex
    uint64_t entries = 0;  // guarded by mutex
};

std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gHeld{0};  // sections entered and not yet left, over all sections
std::atomic<uint64_t> gMisuse{0};

// Null covers a null pointer as well as a section that was not initialized or is already deleted.
tSection* sectionOf(const CRITICAL_SECTION* section) {
    return section == nullptr ? nullptr : static_cast<tSection*>(section->implementation);
}

}  // namespace

void InitializeCriticalSection(CRITICAL_SECTION* section) {
    if (section == nullptr) return;
    // If the allocation fails the pointer stays null, and later calls on the section count as
    // misuse.
    section->implementation = new (std::nothrow) tSection;
    if (section->implementation != nullptr) ++gLive;
}

void EnterCriticalSection(CRITICAL_SECTION* section) {
    tSection* s = sectionOf(section);
    if (s == nullptr) {
        ++gMisuse;
        return;
    }
    s->mutex.lock();
    ++s->depth;
    ++s->entries;
    ++gHeld;
}

void LeaveCriticalSection(CRITICAL_SECTION* section) {
    tSection* s = sectionOf(section);
    if (s == nullptr || s->depth == 0) {
        ++gMisuse;
        return;
    }
    // The counters change before the unlock, because depth belongs to the mutex holder.
    --s->depth;
    --gHeld;
    s->mutex.unlock();
}

void DeleteCriticalSection(CRITICAL_SECTION* section) {
    tSection* s = sectionOf(section);
    if (s == nullptr) {
        ++gMisuse;
        return;
    }
    if (s->depth != 0) ++gMisuse;
    delete s;
    section->implementation = nullptr;
    --gLive;
}

namespace nWIN::detail {
// The live and held counts stay, since sections may outlive a reset and still count down later.
void resetCriticalSections() { gMisuse = 0; }
}  // namespace nWIN::detail

namespace nWIN::testing {
int64_t liveCriticalSections() { return gLive; }
int64_t heldCriticalSections() { return gHeld; }
uint64_t criticalSectionMisuses() { return gMisuse; }
uint64_t criticalSectionEntries(const CRITICAL_SECTION& section) {
    tSection* s = sectionOf(&section);
    if (s == nullptr) return 0;
    // Waits while another thread is inside the section.
    std::lock_guard lock(s->mutex);
    return s->entries;
}
}  // namespace nWIN::testing
