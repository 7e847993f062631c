/*
 * Answers a scripted process id, 4242 until a test sets another, and counts how often it was
 * asked; resetProcess() puts back both the id and the count.
 */
#include "qhost/processUtility.h"

#include "qhost/testing.h"

namespace {

constexpr uint64_t kDefaultProcessId = 4242;

struct tProcessState {
    uint64_t id = kDefaultProcessId;
    uint64_t queries = 0;
};

tProcessState& state() {
    static tProcessState s;
    return s;
}

}  // namespace

uint64_t tProcessUtility::getCurrentProcessId() {
    ++state().queries;
    return state().id;
}

namespace nQHOST::testing {

void setCurrentProcessId(uint64_t id) { state().id = id; }
uint64_t processIdQueries() { return state().queries; }
void resetProcess() { state() = tProcessState(); }

}  // namespace nQHOST::testing
