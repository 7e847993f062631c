/*
 * Supplies scripted driver clients for child boards: five small classes are registered by name,
 * and a board from addChild names one of them as its client class. A disable or enable that a
 * client implements goes through act, which runs the hook, records the event and then applies a
 * scripted failure. All of this sits in one static object behind record(), shared by the clients
 * and the static methods of tChildDriverClients, so creating or destroying an instance of that
 * class empties it. Newer clients learn their device in initialize; older ones look it up in the
 * broker's calls.
 */
#include "support/tChildDriverClients.h"

#include <array>
#include <map>
#include <new>
#include <utility>

#include "qobj/tObject.h"
#include "qrtl/iDriverClient.h"
#include "qrtl/iDriverClientCompatibilityAdapter.h"
#include "qrtl/testing.h"
#include "qvelrk/testing.h"

namespace nQVELRU_TEST {
namespace {

using nQSTAT100::tStatus2;

constexpr int32_t kAllocationFailed = -50352;

struct tRecord {
    std::vector<tChildEvent> events;
    uint32_t adapterQueries = 0;
    // Keyed by the GUID's bytes because a map needs ordered keys, and by the action, so disable
    // and enable of one device can fail independently.
    std::map<std::pair<std::array<uint8_t, 16>, tChildAction>, int32_t> failures;
    std::function<void()> hook;
};

tRecord& record() {
    static tRecord instance;
    return instance;
}

void fail(tStatus2& status, int32_t code) {
    // The first error wins: a status that already failed keeps its code.
    if (status.code < 0) return;
    status._allocateImplementationObject(code, "test", "tChildDriverClients", 0, nullptr);
}

// Records the action, then answers its scripted failure.
void act(const nQOBJ100::tGUID& device, tChildAction action, tStatus2& status) {
    if (status.code < 0) return;
    tRecord& r = record();
    try {
        // The hook runs before the lookup below, so it can still script a failure for this very
        // action. If it or the recording runs out of memory, the action ends with
        // kAllocationFailed and no event.
        if (r.hook) r.hook();
        r.events.push_back({device, action});
    } catch (const std::bad_alloc&) {
        fail(status, kAllocationFailed);
        return;
    }
    // Looked up after the event is stored, which is why failed actions appear in events() too. The
    // entry stays in the map, so the failure repeats until clear().
    auto found = r.failures.find({device.bytes(), action});
    if (found != r.failures.end()) fail(status, found->second);
}

// The device the broker made this client for: older clients are never told it.
nQOBJ100::tGUID deviceOf(const nQOBJ100::tObject* client) {
    const auto& calls = nQRTL100::testing::brokerCalls();
    // Searched from the last call backwards: a deleted client's address can be reused by a later
    // one, and then only the latest kCreate with this pointer names the right device. Without a
    // match the answer is a default GUID.
    for (auto call = calls.rbegin(); call != calls.rend(); ++call)
        if (call->call == nQRTL100::testing::tBrokerCall::kCreate && call->client == client)
            return call->device;
    return nQOBJ100::tGUID();
}

class tOlderChildClient : public nQRTL100::iDriverClient,
                          public nQRTL100::iDriverClientCompatibilityAdapter {
    QOBJ_CLASS_FRAME()
  public:
    void disable(tStatus2& status) override {
        act(deviceOf(___OBJGetTObject()), tChildAction::kDisable, status);
    }
    void enable(tStatus2& status) override {
        act(deviceOf(___OBJGetTObject()), tChildAction::kEnable, status);
    }
};
QOBJ_DEFINE_CLASS_FRAME(tOlderChildClient, nQRTL100::iDriverClient,
                        nQRTL100::iDriverClientCompatibilityAdapter)

class tOlderClientWithoutAdapter : public nQRTL100::iDriverClient {
    QOBJ_CLASS_FRAME()
};
QOBJ_DEFINE_CLASS_FRAME(tOlderClientWithoutAdapter, nQRTL100::iDriverClient)

class tNewerChildClient : public nQRTL120::iDriverClient,
                          public nQRTL100::iDriverClientCompatibilityAdapter {
    QOBJ_CLASS_FRAME()
  public:
    void initialize(nQRTL120::iDriverHandle& handle, tStatus2& status) override {
        // Must run before disable or enable, which report mDevice; until then their events would
        // carry a default GUID.
        mDevice = handle.getDeviceGUID(status);
    }
    void selfTest(tStatus2&) override {}
    void reset(tStatus2&) override {}
    nQOBJ100::tObject* queryInterface(const nQOBJ100::tClass& requested,
                                      tStatus2& status) override {
        if (status.code < 0) return nullptr;
        // Counted before the answer is chosen, so queries that end in null count as well; calls
        // that arrive with a failed status do not.
        ++record().adapterQueries;
        if (!_answersAdapter()) return nullptr;
        return requested.isSameClass(
                   nQRTL100::iDriverClientCompatibilityAdapter::getInterfaceClass())
                   ? ___OBJGetTObject()
                   : nullptr;
    }
    void disable(tStatus2& status) override { act(mDevice, tChildAction::kDisable, status); }
    void enable(tStatus2& status) override { act(mDevice, tChildAction::kEnable, status); }

  protected:
    virtual bool _answersAdapter() const { return true; }

  private:
    nQOBJ100::tGUID mDevice;
};
QOBJ_DEFINE_CLASS_FRAME(tNewerChildClient, nQRTL120::iDriverClient,
                        nQRTL100::iDriverClientCompatibilityAdapter)

class tNewerClientWithoutAdapter : public tNewerChildClient {
    QOBJ_CLASS_FRAME()
  protected:
    // The C++ base still derives from the adapter interface. This null answer, and the class frame
    // below that lists only the driver client interface, are what make the class appear without
    // one.
    bool _answersAdapter() const override { return false; }
};
QOBJ_DEFINE_CLASS_FRAME(tNewerClientWithoutAdapter, nQRTL120::iDriverClient)

class tNotADriverClient : public virtual nQOBJ100::tObject {
    QOBJ_CLASS_FRAME()
};
QOBJ_DEFINE_CLASS_FRAME(tNotADriverClient, nQOBJ100::tObject)

template <class T>
nQOBJ100::tObject* create(int32_t& status) {
    if (status < 0) return nullptr;
    try {
        return new T;
    } catch (const std::bad_alloc&) {
        status = kAllocationFailed;
        return nullptr;
    }
}

void destroy(nQOBJ100::tObject* object, int32_t& status) {
    if (status >= 0) delete object;
}

}  // namespace

tChildDriverClients::tChildDriverClients() {
    // Starts from an empty record even if something used the static one earlier. It also drops
    // failures and hooks, so script those after construction.
    clear();
    const struct {
        const char* name;
        nQOBJ100::tCreator creator;
        const void* classIDWord;
    } classes[] = {
        {kOlderChildClient, &create<tOlderChildClient>, &tOlderChildClient::kClassIDWord},
        {kNewerChildClient, &create<tNewerChildClient>, &tNewerChildClient::kClassIDWord},
        {kOlderClientWithoutAdapter, &create<tOlderClientWithoutAdapter>,
         &tOlderClientWithoutAdapter::kClassIDWord},
        {kNewerClientWithoutAdapter, &create<tNewerClientWithoutAdapter>,
         &tNewerClientWithoutAdapter::kClassIDWord},
        {kNotADriverClient, &create<tNotADriverClient>, &tNotADriverClient::kClassIDWord},
    };
    // The registrations are owned by the instance and end with it, after the destructor's body has
    // cleared the record.
    for (const auto& c : classes)
        mRegistrations.push_back(std::make_unique<nQOBJ100::tClassImplementation>(
            c.name, c.creator, &destroy, c.classIDWord));
}

tChildDriverClients::~tChildDriverClients() { clear(); }

// Assigns into the same static object, so a reference from events() stays valid and simply sees an
// empty list.
void tChildDriverClients::clear() { record() = tRecord(); }

void tChildDriverClients::clearEvents() {
    record().events.clear();
    record().adapterQueries = 0;
}

void tChildDriverClients::addChild(const nQOBJ100::tGUID& device, const char* className,
                                   const std::string& machine) {
    nQVELRK::testing::tBoard board;
    board.productID = 0x7448;
    board.machine = machine;
    board.driverClientClassName = className;
    nQVELRK::testing::addBoard(device, std::move(board));
}

const std::vector<tChildEvent>& tChildDriverClients::events() { return record().events; }

uint32_t tChildDriverClients::adapterQueries() { return record().adapterQueries; }

void tChildDriverClients::failAction(const nQOBJ100::tGUID& device, tChildAction action,
                                     int32_t code) {
    // A second call for the same device and action replaces the earlier code. With kDisable
    // scripted for a device, its kEnable still succeeds.
    record().failures[{device.bytes(), action}] = code;
}

void tChildDriverClients::onAction(std::function<void()> hook) { record().hook = std::move(hook); }

}  // namespace nQVELRU_TEST
