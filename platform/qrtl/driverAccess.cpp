// Driver access: every control reaches the driver stand-in as copied bytes.
#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "qhost/sequence.h"
#include "qobj/tClass.h"
#include "qrtl/iDriverClient.h"
#include "qrtl/iDriverClientCompatibilityAdapter.h"
#include "qrtl/iDriverInitializer.h"
#include "qrtl/tDriverBroker.h"
#include "qrtl/tDriverProxy.h"
#include "qrtl/testing.h"
#include "qvelrk/driverControl.h"

QOBJ_DEFINE_INTERFACE(nQRTL100::iDriverClient, "nQRTL100::iDriverClient")
QOBJ_DEFINE_INTERFACE(nQRTL100::iDriverClientCompatibilityAdapter,
                      "nQRTL100::iDriverClientCompatibilityAdapter")
QOBJ_DEFINE_INTERFACE(nQRTL100::iDriverInitializer, "nQRTL100::iDriverInitializer")
QOBJ_DEFINE_INTERFACE(nQRTL120::iDriverClient, "nQRTL120::iDriverClient")

namespace {

using nQRTL100::testing::tBrokerCall;
using nQRTL100::testing::tBrokerCallRecord;

// The first two repeat values from the code table in nQOBJ100::testing, so a change has to be made
// in both places.
constexpr int32_t kBadDriverControl = -88340;
constexpr int32_t kUnknownDriverClient = -88341;
constexpr int32_t kAllocationFailed = -50352;

// Keeps the first error and ignores codes of 0 and above, so passing a code that turns out not to
// be an error does no harm to the status.
void fail(nQSTAT100::tStatus2& status, int32_t code, const char* component = "qrtl") {
    if (status.code < 0 || code >= 0) return;
    status._allocateImplementationObject(code, component, component, 0, nullptr);
}

// Compares exactly, so another spelling such as LOCALHOST counts as the name of a remote machine.
bool isLocalName(const std::string& machine) {
    return machine.empty() || machine == "localhost" || machine == "127.0.0.1";
}

// Deletes a driver client through the class that made it. Registered classes outlive the
// clients the broker keeps.
struct tClassDeleter {
    const nQOBJ100::tClass* cls = nullptr;
    void operator()(nQOBJ100::tObject* object) const {
        // A deleter has no caller to report to, so the status of the deletion is dropped.
        int32_t status = 0;
        if (object != nullptr && cls != nullptr) cls->deleteInstance(object, status);
    }
};
using tClientOwner = std::unique_ptr<nQOBJ100::tObject, tClassDeleter>;

// State shared by the proxies, the broker and the test controls. The broker owns the clients;
// callers only borrow pointers to them.
struct tDriverAccess {
    std::string currentMachine;  // "" is the test's own machine
    // Raised and lowered by the constructor and destructor of nQRTL120::tDriverProxy, clones
    // included.
    std::atomic<int64_t> liveHandles{0};
    std::vector<tClientOwner> clients;
    std::vector<tBrokerCallRecord> calls;
    std::vector<nQRTL100::testing::tHandleReleaseRecord> releases;
    // Countdown to the creation that fails; 0 means that none will.
    uint64_t failCreationAt = 0;
    int32_t failCreationCode = 0;
};

tDriverAccess& access() {
    static tDriverAccess instance;
    return instance;
}

// The machine where a board is, as a name seen from the current machine.
bool hostSeenFromHere(const nQOBJ100::tGUID& device, std::string& host) {
    std::string machine;
    if (!nQVELRK::findBoardMachine(device, machine)) return false;
    const std::string& here = access().currentMachine;
    // Empty stands for the current machine. From the home machine a board on rackA is seen as
    // rackA; from rackA the same board gives an empty name, and a board at home gives
    // kHomeMachineName, since its own empty name would read as local.
    if (machine == here)
        host.clear();
    else
        host = machine.empty() ? nQRTL100::testing::kHomeMachineName : machine;
    return true;
}

// Copies the input out and the answer back in; the output block holds exactly the answer.
void sendToDriver(const nQOBJ100::tGUID& device, uint32_t code,
                  nQRTL100::iControlParameterBlock* input, nQRTL100::iControlParameterBlock* output,
                  nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    try {
        // The driver works on copies, so it never holds a pointer into the caller's blocks.
        std::vector<uint8_t> in;
        if (input != nullptr && input->getBufferPtr() != nullptr)
            in.assign(input->getBufferPtr(), input->getBufferPtr() + input->getCapacity());
        std::vector<uint8_t> out(output != nullptr ? output->getCapacity() : 0);
        int32_t code32 = 0;
        const uint32_t answered = nQVELRK::driverControl(
            device, code, input != nullptr ? in.data() : nullptr, static_cast<uint32_t>(in.size()),
            output != nullptr ? out.data() : nullptr, static_cast<uint32_t>(out.size()), code32);
        // Returning here leaves the output block as it was, neither rewound nor written.
        if (code32 < 0) {
            fail(status, code32, "qvelrk");
            return;
        }
        if (output == nullptr) return;
        output->rewind();
        // Writing back uses its own status, so the caller's reflects only the driver's result.
        nQSTAT100::tStatus2 scratch;
        // Bounded by both the answer and the block: 3 bytes answered into a block of 8 writes 3,
        // and a claim of 12 writes 8.
        for (uint32_t i = 0; i < answered && i < out.size(); ++i) output->writeU8(out[i], scratch);
    } catch (const std::bad_alloc&) {
        fail(status, kAllocationFailed);
    }
}

// The reference is good only until the next journal entry, which may move the records.
tBrokerCallRecord& journal(tBrokerCall call, const nQOBJ100::tGUID& device,
                           const nQSTAT100::tStatus2& status) {
    auto& calls = access().calls;
    calls.emplace_back();
    tBrokerCallRecord& record = calls.back();
    record.stamp = nQHOST::nextSequenceStamp();
    record.call = call;
    record.device = device;
    record.statusOnEntry = status.code;
    // Starts equal to the entry status, so a path that returns without changing the status needs
    // no update.
    record.statusOnExit = status.code;
    return record;
}

}  // namespace

namespace nQRTL100 {

// Goes straight to the driver. Only controls sent through tDriverBroker::controlDriver appear in
// the broker's journal.
void tDriverProxy::control(uint32_t code, iControlParameterBlock* input,
                           iControlParameterBlock* output, nQSTAT100::tStatus2& status) {
    sendToDriver(mDevice, code, input, output, status);
}

nQOBJ100::tGUID tDriverProxy::getDeviceGUID(nQSTAT100::tStatus2& status) const {
    return status.code < 0 ? nQOBJ100::tGUID() : mDevice;
}

}  // namespace nQRTL100

namespace nQRTL120 {

// Each handle counts as live from here until its destructor, whether made by the broker or by
// clone.
tDriverProxy::tDriverProxy(const nQOBJ100::tGUID& device) : mDevice(device) {
    ++access().liveHandles;
}

tDriverProxy::~tDriverProxy() {
    --access().liveHandles;
    // An exception leaving a destructor would end the program, so a failed journal entry is caught
    // here.
    try {
        access().releases.push_back({nQHOST::nextSequenceStamp(), mDevice});
    } catch (const std::bad_alloc&) {
        // Not journalled; the live count still shows the release.
    }
}

// Makes a separate handle for the same device, with its own place in the live count and its own
// release record; the original may go first.
iDriverHandle* tDriverProxy::clone(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    try {
        return new tDriverProxy(mDevice);
    } catch (const std::bad_alloc&) {
        fail(status, kAllocationFailed);
        return nullptr;
    }
}

void tDriverProxy::control(uint32_t code, nQRTL100::iControlParameterBlock* input,
                           nQRTL100::iControlParameterBlock* output, nQSTAT100::tStatus2& status) {
    sendToDriver(mDevice, code, input, output, status);
}

nQOBJ100::tGUID tDriverProxy::getDeviceGUID(nQSTAT100::tStatus2& status) {
    return status.code < 0 ? nQOBJ100::tGUID() : mDevice;
}

// An empty name with a good status means that the board is on the current machine. A board that
// cannot be found also gives an empty name, but with a failed status.
std::string tDriverProxy::getHostName(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return {};
    try {
        std::string host;
        if (!hostSeenFromHere(mDevice, host)) fail(status, kBadDriverControl);
        return host;
    } catch (const std::bad_alloc&) {
        fail(status, kAllocationFailed);
        return {};
    }
}

// Journals the call first, even when the status has already failed, and sends the control only if
// the host given is the one where the board is.
void tDriverBroker::controlDriver(const nQOBJ100::tGUID& device, const std::string& host,
                                  uint32_t code, nQRTL100::iControlParameterBlock* input,
                                  nQRTL100::iControlParameterBlock* output,
                                  nQSTAT100::tStatus2& status) {
    try {
        tBrokerCallRecord& record = journal(tBrokerCall::kControl, device, status);
        record.host = host;
        record.code = code;
        if (status.code < 0) return;
        // The host is named from the current machine; the device must be there.
        std::string where;
        // Local spellings are reduced to the empty name before comparing. With the board on rackA
        // and the home machine current, rackA passes and localhost fails; with rackA current,
        // localhost or an empty host passes and rackA itself does not.
        if (!hostSeenFromHere(device, where) || where != (isLocalName(host) ? "" : host)) {
            fail(status, kBadDriverControl);
        } else {
            sendToDriver(device, code, input, output, status);
        }
        record.statusOnExit = status.code;
    } catch (const std::bad_alloc&) {
        fail(status, kAllocationFailed);
    }
}

// Makes a client by the class name registered for the device, initializes it if it is of the newer
// kind, and keeps it. The caller gets a borrowed pointer, to be given back through
// destroyDriverClient.
nQOBJ100::tObject* tDriverBroker::createDriverClient(const nQOBJ100::tGUID& device,
                                                     nQSTAT100::tStatus2& status) {
    try {
        // By index: the client's initialize may use the broker, which grows the journal.
        const size_t index = &journal(tBrokerCall::kCreate, device, status) - access().calls.data();
        const auto record = [index]() -> tBrokerCallRecord& { return access().calls[index]; };
        // The refused call is already in the journal with its entry status, but it does not count
        // towards the planned failure below.
        if (status.code < 0) return nullptr;
        // Ends a failed creation in one step: sets the status, copies it to the journal and
        // answers null.
        const auto failed = [&](int32_t code) -> nQOBJ100::tObject* {
            fail(status, code);
            record().statusOnExit = status.code;
            return nullptr;
        };
        tDriverAccess& a = access();
        // With 2 set, the first creation lowers it to 1 and goes on; the second reaches 0 and
        // fails. At 0 the control is off again, so just one creation fails.
        if (a.failCreationAt != 0 && --a.failCreationAt == 0) return failed(a.failCreationCode);
        std::string className;
        if (!nQVELRK::findDriverClientClassName(device, className))
            return failed(kBadDriverControl);
        record().className = className;
        int32_t code = 0;
        const nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(className.c_str(), code);
        if (cls == nullptr) return failed(code);
        // Owned from the start, so each early return or exception below deletes the client through
        // its own class.
        tClientOwner client(cls->newInstance(code), tClassDeleter{cls});
        // A class may answer null without giving an error code; that is reported as a failed
        // allocation.
        if (client == nullptr) return failed(code < 0 ? code : kAllocationFailed);
        // Only a client that casts to nQRTL120::iDriverClient is initialized here; another kind is
        // kept as it was made.
        if (auto* newer = nQOBJ100::checkedCast<iDriverClient>(client.get())) {
            // The handle lives only for this block, so a client that needs one later must clone it
            // during initialize.
            tDriverProxy handle(device);
            newer->initialize(handle, status);
            // The client was not yet added to the kept ones, so returning deletes it.
            if (status.code < 0) {
                record().statusOnExit = status.code;
                return nullptr;
            }
        }
        // If the list cannot grow, the client is still owned here and is deleted while the
        // exception unwinds.
        a.clients.push_back(std::move(client));
        record().client = a.clients.back().get();
        return a.clients.back().get();
    } catch (const std::bad_alloc&) {
        fail(status, kAllocationFailed);
        return nullptr;
    }
}

// Journals the call and deletes the client if the broker keeps it; a pointer it does not know
// fails with kUnknownDriverClient.
void tDriverBroker::destroyDriverClient(nQOBJ100::tObject* client, nQSTAT100::tStatus2& status) {
    try {
        // The caller names a client, not a device, so the device in the record is the zero GUID.
        tBrokerCallRecord& record = journal(tBrokerCall::kDestroy, nQOBJ100::tGUID(), status);
        record.client = client;
        // Destroying null is accepted and changes nothing but the journal.
        if (status.code < 0 || client == nullptr) return;
        auto& clients = access().clients;
        // Compares addresses of the tObject part, so the pointer must be the one that
        // createDriverClient answered.
        auto found = std::find_if(clients.begin(), clients.end(),
                                  [&](const tClientOwner& owner) { return owner.get() == client; });
        if (found == clients.end()) {
            fail(status, kUnknownDriverClient);
            record.statusOnExit = status.code;
            return;
        }
        // Erasing runs the deleter. The journal entry was stamped before this, ahead of the
        // releases of handles that the client lets go while being deleted.
        clients.erase(found);
    } catch (const std::bad_alloc&) {
        fail(status, kAllocationFailed);
    }
}

}  // namespace nQRTL120

namespace nQRTL100::testing {

void setCurrentMachine(std::string machine) {
    // Local spellings are stored as the empty name, the form that hostSeenFromHere compares with.
    access().currentMachine = isLocalName(machine) ? "" : std::move(machine);
}

std::string currentMachine() { return access().currentMachine; }

int64_t liveDriverHandles() { return access().liveHandles; }

int64_t liveDriverClients() { return static_cast<int64_t>(access().clients.size()); }

// Refers to the live journal, which grows with later calls; copy a record that must survive them.
const std::vector<tBrokerCallRecord>& brokerCalls() { return access().calls; }

const std::vector<tHandleReleaseRecord>& driverHandleReleases() { return access().releases; }

// 1 means the next creation and 0 switches the failure off. The code has to be negative: with
// another code the creation still answers null, but the status stays good.
void failNthDriverClientCreation(uint64_t n, int32_t code) {
    access().failCreationAt = n;
    access().failCreationCode = code;
}

void resetDriverAccess() {
    // The live handle count is not reset, because handles that still exist will lower it when they
    // are destroyed.
    tDriverAccess& a = access();
    a.currentMachine.clear();
    // A test that left clients behind has failed already; forget them without deleting, as
    // their classes may be gone.
    for (auto& client : a.clients) static_cast<void>(client.release());
    a.clients.clear();
    a.calls.clear();
    a.releases.clear();
    a.failCreationAt = 0;
    a.failCreationCode = 0;
}

}  // namespace nQRTL100::testing
