#include "qdig/tDigDeviceCapabilities.h"

#include <atomic>

#include "qdig/testing.h"

namespace nQDIGX100 {
namespace {

std::atomic<uint64_t> gInitializeCalls{0};
std::atomic<int32_t> gInitializeFailure{0};

void fail(nQSTAT100::tStatus2& status, int32_t code) {
    if (status.code >= 0 && code != 0)
        status._allocateImplementationObject(code, "qdig", "tDigDeviceCapabilities", 0, nullptr);
}

}  // namespace

nQOBJ100::tClassIDWord tDigDeviceCapabilities::kClassIDWord = &tDigDeviceCapabilities::kClassIDWord;

void* tDigDeviceCapabilities::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<tDigDeviceCapabilities, nQOBJ100::tObject>(this, classID);
}

tDigDeviceCapabilities::~tDigDeviceCapabilities() = default;

void tDigDeviceCapabilities::initialize(nCFGDB::IcfgdbObjectEZPtr configuration,
                                        nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    ++gInitializeCalls;
    if (const int32_t code = gInitializeFailure.load(); code != 0) return fail(status, code);
    if (!configuration) return fail(status, -50004);
    nQOBJ100::tGUID guid;
    const HRESULT result = configuration->getDeviceGUID(&guid);
    if (FAILED(result)) return fail(status, result);
    mDeviceGUID = guid;
}

namespace testing {

uint64_t capabilitiesInitializeCalls() { return gInitializeCalls.load(); }
void failCapabilitiesInitialize(int32_t code) { gInitializeFailure = code; }
void reset() {
    gInitializeCalls = 0;
    gInitializeFailure = 0;
}

}  // namespace testing
}  // namespace nQDIGX100
