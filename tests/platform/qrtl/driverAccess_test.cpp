#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qobj/tClass.h"
#include "qobj/testing.h"
#include "qrtl/iDriverClient.h"
#include "qrtl/iDriverClientCompatibilityAdapter.h"
#include "qrtl/tDriverBroker.h"
#include "qrtl/tDriverProxy.h"
#include "qrtl/testing.h"
#include "qvelrk/testing.h"
#include "support/tStandInFixture.h"

namespace nQRTL120 {
namespace {

namespace K = nQVELRK::testing;
namespace Q = nQRTL100::testing;
using nQOBJ100::tGUID;
using nQSTAT100::tStatus2;

// Only the first byte is given and the other fifteen are zero, which is enough to keep the six
// GUIDs distinct and different from the zero GUID.
const uint8_t kHereBytes[16] = {1};
const uint8_t kFarBytes[16] = {2};
const uint8_t kNewerBytes[16] = {3};
const uint8_t kOlderBytes[16] = {4};
const uint8_t kPlainBytes[16] = {5};
const uint8_t kNamelessBytes[16] = {6};
const tGUID kHere(kHereBytes);
const tGUID kFar(kFarBytes);
const tGUID kNewer(kNewerBytes);
const tGUID kOlder(kOlderBytes);
const tGUID kPlain(kPlainBytes);
const tGUID kNameless(kNamelessBytes);

// A client of the newer interface: keeps a clone of the handle it was given.
class tNewerClient : public iDriverClient {
    QOBJ_CLASS_FRAME()
  public:
    // These are static because the broker creates the client and runs initialize before the test
    // holds a pointer to it.
    static inline int32_t sFailInitialize = 0;
    static inline tGUID sDevice;
    static inline std::string sHost;

    void initialize(iDriverHandle& handle, tStatus2& status) override {
        // The clone belongs to this client and stays usable after the caller's handle is gone.
        mHandle.reset(handle.clone(status));
        sDevice = mHandle->getDeviceGUID(status);
        sHost = mHandle->getHostName(status);
        uint8_t answer[4] = {};
        nQRTL100::tDelegatingControlParameterBlock out(answer, 4);
        // Goes through the clone, so the journalled control proves that the copy itself reaches
        // the driver.
        mHandle->control(11, nullptr, &out, status);
        // Fails last, when the client already owns a handle, so the caller has to clean up a
        // partly initialized object.
        if (sFailInitialize != 0)
            status._allocateImplementationObject(sFailInitialize, "test", "test", 1, nullptr);
    }
    void selfTest(tStatus2&) override {}
    void reset(tStatus2&) override {}
    nQOBJ100::tObject* queryInterface(const nQOBJ100::tClass&, tStatus2&) override {
        return nullptr;
    }

  private:
    // Released together with the client, which brings the count of live handles back down.
    std::unique_ptr<iDriverHandle> mHandle;
};
QOBJ_DEFINE_CLASS_FRAME(tNewerClient, iDriverClient)

// A client of the older interface: never initialized by the broker.
class tOlderClient : public nQRTL100::iDriverClient,
                     public nQRTL100::iDriverClientCompatibilityAdapter {
    QOBJ_CLASS_FRAME()
  public:
    void disable(tStatus2&) override {}
    void enable(tStatus2&) override {}
};
QOBJ_DEFINE_CLASS_FRAME(tOlderClient, nQRTL100::iDriverClient,
                        nQRTL100::iDriverClientCompatibilityAdapter)

class tPlainObject : public virtual nQOBJ100::tObject {
    QOBJ_CLASS_FRAME()
};
QOBJ_DEFINE_CLASS_FRAME(tPlainObject, nQOBJ100::tObject)

template <class T>
nQOBJ100::tObject* create(int32_t&) {
    // The new object belongs to the caller and is given back through destroy(), which is
    // registered next to this function.
    return new T;
}
void destroy(nQOBJ100::tObject* object, int32_t&) { delete object; }

class DriverAccessTest : public nQVELRU_TEST::tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        addBoard(kHere, "", "");
        addBoard(kFar, "lab7", "");
        addBoard(kNewer, "", "test::tNewerClient");
        addBoard(kOlder, "", "test::tOlderClient");
        addBoard(kPlain, "", "test::tPlainObject");
        // No class of this name is registered by the fixture, so creating a client for this board
        // fails at the class lookup.
        addBoard(kNameless, "", "test::tNoSuchClient");
        // Static fields outlive a test, so they are put back here. The "?" shows whether
        // initialize has replaced the host name, since the expected name may be empty.
        tNewerClient::sFailInitialize = 0;
        tNewerClient::sDevice = tGUID();
        tNewerClient::sHost = "?";
    }
    static void addBoard(const tGUID& device, std::string machine, std::string className) {
        K::tBoard board;
        // Control 11 answers with this value low byte first: 0x60, then 0x5C.
        board.productID = 0x5C60;
        board.machine = std::move(machine);
        board.driverClientClassName = std::move(className);
        K::addBoard(device, board);
    }

    // These members make the class names known for as long as the fixture lives. Each name must
    // match the string given to a board in SetUp.
    nQOBJ100::tClassImplementation mNewer{"test::tNewerClient", &create<tNewerClient>, &destroy,
                                          &tNewerClient::kClassIDWord};
    nQOBJ100::tClassImplementation mOlder{"test::tOlderClient", &create<tOlderClient>, &destroy,
                                          &tOlderClient::kClassIDWord};
    nQOBJ100::tClassImplementation mPlain{"test::tPlainObject", &create<tPlainObject>, &destroy,
                                          &tPlainObject::kClassIDWord};
};

TEST_F(DriverAccessTest, AHandleNamesTheBoardsMachineAsSeenFromTheCurrentOne) {
    tDriverProxy here(kHere);
    tDriverProxy far(kFar);
    tStatus2 status;
    // A board on the current machine has an empty host name; one elsewhere has the name of its
    // machine.
    EXPECT_EQ(here.getHostName(status), "");
    EXPECT_EQ(far.getHostName(status), "lab7");
    // The same two proxies now answer the other way round, so the name is worked out at each call
    // and not fixed at construction.
    Q::setCurrentMachine("lab7");  // as while a supervisor of lab7's runtime runs
    EXPECT_EQ(here.getHostName(status), Q::kHomeMachineName);
    EXPECT_EQ(far.getHostName(status), "");
    EXPECT_EQ(status.code, 0);

    std::unique_ptr<iDriverHandle> clone(far.clone(status));
    ASSERT_NE(clone, nullptr);
    // The two proxies and the clone.
    EXPECT_EQ(Q::liveDriverHandles(), 3);
    EXPECT_EQ(clone->getDeviceGUID(status), kFar);
    EXPECT_EQ(clone->getHostName(status), "");
}

TEST_F(DriverAccessTest, EveryHandleReleaseIsJournalledInTheSequenceOfTheControls) {
    tStatus2 status;
    auto handle = std::make_unique<tDriverProxy>(kHere);
    std::unique_ptr<iDriverHandle> clone(handle->clone(status));
    // The original goes first, so the control below shows that a clone does not depend on the
    // handle it came from.
    handle.reset();
    uint8_t bytes[4] = {};
    nQRTL100::tDelegatingControlParameterBlock out(bytes, 4);
    clone->control(11, nullptr, &out, status);
    clone.reset();
    EXPECT_EQ(status.code, 0);
    const auto& releases = Q::driverHandleReleases();
    ASSERT_EQ(releases.size(), 2u);
    ASSERT_EQ(K::controls().size(), 1u);
    // Releases and controls are kept in separate journals, but their stamps come from one sequence
    // and can be compared: first release, control, second release.
    EXPECT_LT(releases[0].stamp, K::controls()[0].stamp);
    EXPECT_LT(K::controls()[0].stamp, releases[1].stamp);
    EXPECT_EQ(releases[1].device, kHere);
    Q::resetDriverAccess();
    EXPECT_TRUE(Q::driverHandleReleases().empty());
}

TEST_F(DriverAccessTest, TheBrokerReachesADeviceOnlyOnItsHost) {
    uint8_t bytes[4] = {};
    nQRTL100::tDelegatingControlParameterBlock out(bytes, 4);
    tStatus2 status;
    tDriverBroker::controlDriver(kFar, "lab7", 11, nullptr, &out, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(out.getWritePosition(), 4u);
    EXPECT_EQ(bytes[0], 0x60);
    EXPECT_EQ(bytes[1], 0x5C);
    // The device is on lab7. An empty host stands for the current machine, so it is as wrong here
    // as the loopback address or another machine's name.
    for (const char* host : {"", "127.0.0.1", "lab8"}) {
        SCOPED_TRACE(host);
        tStatus2 wrong;
        // Each host gets a fresh status, so one refusal cannot hide the result of the next.
        tDriverBroker::controlDriver(kFar, host, 11, nullptr, &out, wrong);
        EXPECT_EQ(wrong.code, nQOBJ100::testing::kBadDriverControl);
    }
    EXPECT_EQ(K::controls().size(), 1u) << "a device elsewhere is never reached";
}

TEST_F(DriverAccessTest, TheDriversAnswerFillsTheOutputFromItsStart) {
    K::scriptAnswer(kHere, 11, {7, 8});
    uint8_t bytes[4] = {1, 1, 1, 1};
    nQRTL100::tDelegatingControlParameterBlock out(bytes, 4);
    tStatus2 filler;
    // Moves the write position to 4, the end of the buffer. The two-byte answer must still land at
    // offset 0 and leave the position at 2, not at 6.
    out.writeU32(0, filler);
    nQRTL100::tDriverProxy proxy(kHere);
    tStatus2 status;
    proxy.control(11, nullptr, &out, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(out.getWritePosition(), 2u);
    EXPECT_EQ(out.getReadPosition(), 0u);
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[1], 8);

    // The count starts here: the control already sent does not use it up, and the very next one
    // fails.
    K::failControl(kHere, 11, 1, -70000);
    proxy.control(11, nullptr, &out, status);
    EXPECT_EQ(status.code, -70000);
    EXPECT_STREQ(status.getComponent(), "qvelrk");
}

TEST_F(DriverAccessTest, CreatesEachKindOfClientAndInitializesOnlyTheNewer) {
    tStatus2 status;
    nQOBJ100::tObject* newer = tDriverBroker::createDriverClient(kNewer, status);
    ASSERT_NE(newer, nullptr);
    EXPECT_NE(nQOBJ100::checkedCast<iDriverClient>(newer), nullptr);
    EXPECT_EQ(tNewerClient::sDevice, kNewer);
    EXPECT_EQ(tNewerClient::sHost, "");
    // The only control so far is the one the client sends from its own initialize.
    EXPECT_EQ(K::controlCodes(), std::vector<uint32_t>{11}) << "initialized with the handle";

    nQOBJ100::tObject* older = tDriverBroker::createDriverClient(kOlder, status);
    ASSERT_NE(older, nullptr);
    EXPECT_NE(nQOBJ100::checkedCast<nQRTL100::iDriverClientCompatibilityAdapter>(older), nullptr);
    nQOBJ100::tObject* plain = tDriverBroker::createDriverClient(kPlain, status);
    // A class that implements neither client interface is still created and returned.
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(Q::liveDriverClients(), 3);
    // Any handle the broker used during creation has been released by now.
    EXPECT_EQ(Q::liveDriverHandles(), 1) << "the newer client's own clone";

    for (nQOBJ100::tObject* client : {newer, older, plain})
        tDriverBroker::destroyDriverClient(client, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(nQOBJ100::testing::deletedCount("test::tNewerClient"), 1u);
    EXPECT_EQ(nQOBJ100::testing::deletedCount("test::tOlderClient"), 1u);

    // This object was not created by the broker and lives on the stack, so the broker has to
    // refuse it without deleting it.
    tNewerClient stranger;
    tDriverBroker::destroyDriverClient(&stranger, status);
    EXPECT_EQ(status.code, nQOBJ100::testing::kUnknownDriverClient);
}

TEST_F(DriverAccessTest, AFailedCreationLeavesNothingBehind) {
    const uint8_t unknown[16] = {0xFF};
    // The cases fail at different points: finding the device, finding its class, initializing a
    // client that already holds a handle, and an injected creation failure.
    const struct {
        const char* name;
        tGUID device;
        int32_t initializeFails;
        uint64_t injected;
        int32_t expected;
    } cases[] = {
        {"unknown device", tGUID(unknown), 0, 0, nQOBJ100::testing::kBadDriverControl},
        {"unregistered class", kNameless, 0, 0, nQOBJ100::testing::kUnknownClassName},
        {"initialize fails", kNewer, -70005, 0, -70005},
        {"creation fails", kNewer, 0, 1, -70006},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in every round, so the failure of the third case does not carry over into the
        // fourth.
        tNewerClient::sFailInitialize = c.initializeFails;
        if (c.injected != 0) Q::failNthDriverClientCreation(c.injected, -70006);
        tStatus2 status;
        EXPECT_EQ(tDriverBroker::createDriverClient(c.device, status), nullptr);
        EXPECT_EQ(status.code, c.expected);
        EXPECT_EQ(Q::liveDriverClients(), 0);
        EXPECT_EQ(Q::liveDriverHandles(), 0);
        // Even the client that was constructed and then failed in initialize has been destroyed.
        EXPECT_EQ(nQOBJ100::testing::liveInstances(), 0);
        // A failed creation is logged as well, with the status it returned.
        EXPECT_EQ(Q::brokerCalls().back().statusOnExit, c.expected);
    }
}

}  // namespace
}  // namespace nQRTL120
