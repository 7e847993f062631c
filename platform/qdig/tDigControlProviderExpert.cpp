/*
 * Keeps an ordered list of borrowed control providers, with two flags apiece, and answers the four
 * operation requests by forwarding them to the entries whose matching flag is nonzero.
 * Registration fills the list, unregistration takes one provider out, and a device compile empties
 * it, so a part must register after the compile to be asked.
 */
#include "qdig/tDigControlProviderExpert.h"

#include <new>

#include "qdig/qdigStatus.h"

namespace nQDIGX100 {
namespace {
constexpr const char* kSource = "qdig/tDigControlProviderExpert";
}

// The word holds its own address, which no other object shares, so its value identifies the class.
nQOBJ100::tClassIDWord iDigControlProviderExpert::kClassIDWord =
    &iDigControlProviderExpert::kClassIDWord;
void* iDigControlProviderExpert::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<iDigControlProviderExpert, nQOBJ100::tObject>(this, classID);
}

QOBJ_DEFINE_CLASS_FRAME(tDigControlProviderExpert, iDigControlProviderExpert,
                        nQEXP200::iControlProviderExpert)

void tDigControlProviderExpert::registerControlProvider(nQEXP200::iControlProviderExpert& provider,
                                                        uint32_t startStop, uint32_t commitUncommit,
                                                        nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // Both flags share one journal value: startStop 1 with commitUncommit 0 gives 2, and 1 with 1
    // gives 3. Widening first keeps the top bit of startStop through the shift.
    journal("registerControlProvider", (uint64_t{startStop} << 1) | (commitUncommit & 1));
    for (auto& entry : mProviders) {
        // A provider is known by its address. Registering it again changes the flags but keeps its
        // place, so it is not asked twice.
        if (entry.provider != &provider) continue;
        entry.startStop = startStop;
        entry.commitUncommit = commitUncommit;
        return;
    }
    try {
        mProviders.push_back({&provider, startStop, commitUncommit});
    } catch (const std::bad_alloc&) {
        // A push_back that throws leaves the list as it was, so earlier registrations survive.
        setDigError(status, kErrAllocationFailed, kSource, __LINE__);
    }
}

void tDigControlProviderExpert::onDeviceCompile(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    journal("onDeviceCompile");
    ++mDeviceCompiles;
    mProviders.clear();
}

void tDigControlProviderExpert::unregisterControlProvider(
    const nQEXP200::iControlProviderExpert& provider) {
    // An unknown provider is no error, and the remaining entries keep their order.
    std::erase_if(mProviders, [&](const tEntry& entry) { return entry.provider == &provider; });
}

void tDigControlProviderExpert::addCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) {
    for (const auto& entry : mProviders)
        if (entry.commitUncommit != 0) entry.provider->addCommitOperations(adder, status);
}
void tDigControlProviderExpert::addStartOperations(tAdder& adder, nQSTAT100::tStatus2& status) {
    for (const auto& entry : mProviders)
        if (entry.startStop != 0) entry.provider->addStartOperations(adder, status);
}
// Stop operations are collected in the same order as start operations, not in reverse.
void tDigControlProviderExpert::addStopOperations(tAdder& adder, nQSTAT100::tStatus2& status) {
    for (const auto& entry : mProviders)
        if (entry.startStop != 0) entry.provider->addStopOperations(adder, status);
}
void tDigControlProviderExpert::addUncommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) {
    for (const auto& entry : mProviders)
        if (entry.commitUncommit != 0) entry.provider->addUncommitOperations(adder, status);
}

}  // namespace nQDIGX100
