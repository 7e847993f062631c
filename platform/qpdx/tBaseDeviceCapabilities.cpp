/*
 * Answers the device queries for a device that has nothing special to say: no ports, no channels,
 * not simulated, no tristate support. Only initialize and getDeviceGUID reach into the digital
 * capabilities; the rest are fixed answers, apart from expandPhysicalChannel, which hands the
 * channel back as its own expansion. Three atomics at the top connect initialize with the test
 * controls at the end, which count its calls, remember its facade and can make it fail.
 */
#include "qpdx/tBaseDeviceCapabilities.h"

#include <atomic>
#include <new>
#include <utility>

#include "qpdx/testing.h"

namespace nQPDX000 {
namespace {

std::atomic<uint64_t> gInitializeCalls{0};
// Kept as a bare address for comparison; it is never dereferenced here, so the facade may be gone
// by the time it is read.
std::atomic<const void*> gLastFacade{nullptr};
std::atomic<int32_t> gInitializeFailure{0};

// The first error wins: a status that already failed keeps its code, and code 0 changes nothing.
void fail(nQSTAT100::tStatus2& status, int32_t code) {
    if (status.code >= 0 && code != 0)
        status._allocateImplementationObject(code, "qpdx", "tBaseDeviceCapabilities", 0, nullptr);
}

}  // namespace

QOBJ_DEFINE_INTERFACE(iPDXDeviceCapabilities, "nQPDX000::iPDXDeviceCapabilities")

nQOBJ100::tClassIDWord tBaseDeviceCapabilities::kClassIDWord =
    &tBaseDeviceCapabilities::kClassIDWord;

// Tries this class, then the interface, then the digital capabilities; the first answer that is
// not null ends the search, already adjusted to the matching part.
void* tBaseDeviceCapabilities::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<tBaseDeviceCapabilities, iPDXDeviceCapabilities,
                                      nQDIGX100::tDigDeviceCapabilities>(this, classID);
}

tBaseDeviceCapabilities::~tBaseDeviceCapabilities() = default;

void tBaseDeviceCapabilities::initialize(nQEXP200::iTaskFacade* facade,
                                         nCFGDB::IcfgdbObjectEZPtr device,
                                         nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // Counts calls that arrive with a good status, including those the test control then makes
    // fail.
    ++gInitializeCalls;
    gLastFacade = facade;
    // Fails before the device is moved on, so the digital capabilities stay uninitialized in a
    // simulated failure.
    if (const int32_t code = gInitializeFailure.load(); code != 0) return fail(status, code);
    nQDIGX100::tDigDeviceCapabilities::initialize(std::move(device), status);
}

nQOBJ100::tGUID tBaseDeviceCapabilities::getDeviceGUID(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nQOBJ100::tGUID();
    return getDeviceGUIDRef();
}

// An empty list means no ports. With a failed status the caller's list keeps its old contents.
void tBaseDeviceCapabilities::getPortCapsList(std::vector<uint32_t>& ports,
                                              nQSTAT100::tStatus2& status) {
    if (status.code >= 0) ports.clear();
}

void tBaseDeviceCapabilities::getPhysicalChannelWithPortList(std::vector<tName>& channels,
                                                             nQSTAT100::tStatus2& status) {
    if (status.code >= 0) channels.clear();
}

// Not finding the channel is a plain answer, not an error, so the status is left alone.
bool tBaseDeviceCapabilities::findPhysicalChannelWithPortByName(const tName&,
                                                                nQSTAT100::tStatus2&) {
    return false;
}

bool tBaseDeviceCapabilities::findPortCapsByNumber(uint32_t, nQSTAT100::tStatus2&) { return false; }

tBaseDeviceCapabilities::tName tBaseDeviceCapabilities::getDeviceName(nQSTAT100::tStatus2&) {
    return tName();
}

void tBaseDeviceCapabilities::expandPhysicalChannel(const tName& channel, std::vector<tName>& lines,
                                                    nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    try {
        // Builds the result aside and swaps it in last, so a failure leaves the caller's list
        // unchanged. A list of five old names becomes a list of one, the channel itself.
        std::vector<tName> one{channel};
        // A name can report a failed allocation by flag instead of throwing, so both ways end in
        // the same code.
        if (one.front().isAllocationFailed()) return fail(status, -50352);
        lines.swap(one);
    } catch (const std::bad_alloc&) {
        fail(status, -50352);
    }
}

uint32_t tBaseDeviceCapabilities::getIsSimulated(nQSTAT100::tStatus2&) { return 0; }

// Leaves both the value and the status as they were; a caller sees whatever the value held before.
void tBaseDeviceCapabilities::getDeviceAttribute(uint32_t, nQVAL100::iValue&,
                                                 nQSTAT100::tStatus2&) {}

uint32_t tBaseDeviceCapabilities::getTristateLogicLevelSupported(nQSTAT100::tStatus2&) { return 0; }

uint32_t tBaseDeviceCapabilities::getTristateLogicLevelIsPerLineConfigurable(nQSTAT100::tStatus2&) {
    return 0;
}

namespace testing {

uint64_t baseInitializeCalls() { return gInitializeCalls.load(); }
const void* lastTaskFacade() { return gLastFacade.load(); }
// Stays in force for each later call until it is set to 0 or reset.
void failBaseInitialize(int32_t code) { gInitializeFailure = code; }
void reset() {
    gInitializeCalls = 0;
    gLastFacade = nullptr;
    gInitializeFailure = 0;
}

}  // namespace testing
}  // namespace nQPDX000
