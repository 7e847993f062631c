// Bring-up of the newer boards and the calibration-image loader, over the simulated board's
// EEPROM and the stand-in store reached through the plug-in's store client.
#include "qmior/dravik/ostrel/tDravikOstrelDriverInitializer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qhwc/capabilities.h"
#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"
#include "qmior/calibrationStore.h"
#include "qmior/dravik/ostrel/cal/tDravikOstrelCalCFGDBLoader.h"
#include "qrtl/tDriverProxy.h"
#include "qrtl/testing.h"
#include "qvelrk/testing.h"
#include "support/tEEPROMBoard.h"
#include "support/tStandInFixture.h"
#include "support/tStoreThroughClient.h"

namespace nQVELR100 {
namespace {

namespace C = nCFGDB::testing;
namespace K = nQVELRK::testing;
namespace R = nQRTL100::testing;
using L = tDravikOstrelCalCFGDBLoader;
using nQSTAT100::tStatus2;
using nQVELRU_TEST::words;
using tBytes = std::vector<uint8_t>;
using tCodes = std::vector<uint32_t>;

// Scales the choice of initializer path through the simulated product ID, so a test that needs an
// unknown product only overwrites this one field of the board.
constexpr uint32_t kPXIeZ866 = 0x5C60;
constexpr uint32_t kBlobKey = kCalibrationImagePropertyKey;
// Two bytes only, far shorter than an image with its area, so a blob that was replaced can't be
// mistaken for one that was left alone.
const tBytes kOldBlob = {0xAB, 0xCD};

class DravikBringUp : public nQVELRU_TEST::tStandInFixture {
  protected:
    // The base fixture goes first, then the store client, since the device, capability and blob
    // added below must be in the store that the code under test reaches.
    void SetUp() override {
        tStandInFixture::SetUp();
        nQVELRU_TEST::useStoreThroughClient();
        nQVELRU_TEST::addEEPROMBoard(kPXIeZ866);
        // Multiplying by 31 alone would repeat after 256 bytes, as 31 * 256 is a multiple of 256.
        // Adding i >> 8 tells the pages apart: byte 0 holds 0 and byte 0x400 holds 4, so a copy
        // taken from the wrong page shows up.
        for (size_t i = 0; i < part().bytes.size(); ++i)
            part().bytes[i] = static_cast<uint8_t>(i * 31 + (i >> 8));
        // The store's device carries the GUID of the simulated board, which is what ties the
        // EEPROM read on one side to the blob written on the other.
        mDevice = C::addDevice(u"", guid(), u"Dev1");
        mCapability = C::addCapability(mDevice, nQHWC100::calibrationCapabilityClassID());
        C::setBlob(mCapability, kBlobKey, kOldBlob);
    }
    void TearDown() override {
        nQVELRU_TEST::leaveStoreThroughClient();
        tStandInFixture::TearDown();
    }

    static const nQOBJ100::tGUID& guid() { return nQVELRU_TEST::eepromBoardGUID(); }
    static nQVELRK::tEEPROMPart& part() { return K::board(guid()).eeprom; }
    // Handed out by reference so that a test can change the area's length in place. The number is
    // the one that control 257 is expected to carry as its input.
    static nQVELRK::tEEPROMArea& selfArea() { return part().areas[14693]; }

    // Makes a new initializer, proxy and status for each call, so nothing carries over between two
    // bring-ups in one test except what the board and the store hold.
    static int32_t bringUp() {
        tDravikOstrelDriverInitializer initializer;
        nQRTL100::tDriverProxy proxy(guid());
        tStatus2 status;
        initializer.initialize(proxy, status);
        return status.code;
    }

    // The loader's call as the newer calibration manager makes it: the board's storage
    // attached and open, closed again afterwards.
    static tStatus2 load(const std::string& host) {
        nQRTL120::tDriverProxy handle(guid());
        tMIOEEPROMRuntimeManager storage;
        tStatus2 status;
        storage.attach(&handle, status);
        storage.open(status);
        EXPECT_EQ(status.code, 0);
        L::loadCalibrationData(guid(), host, storage, status);
        // Closing gets a status of its own: a load that failed still has its storage closed, and
        // the caller gets the load's code and line untouched.
        tStatus2 closing;
        storage.close(closing);
        EXPECT_EQ(closing.code, 0);
        return status;
    }

    // The image, the header's place, then the area's whole words after its header.
    static tBytes expectedBlob() {
        // Length 30 leaves 14 bytes after the header, hence 14 / 4 * 4 = 12 bytes of whole words;
        // the last two are not copied. The length must be at least 16 for the subtraction to stay
        // in range.
        const nQVELRK::tEEPROMArea area = selfArea();
        tBytes blob = part().bytes;
        // The added bytes start as zero, and the copy below skips the first 16 of them, so the
        // header's place and any tail after the last whole word remain zero.
        blob.resize(blob.size() + area.length, 0);
        const uint32_t wordBytes = (area.length - 16) / 4 * 4;
        std::copy_n(part().bytes.begin() + area.start + 16, wordBytes,
                    blob.begin() + part().bytes.size() + 16);
        return blob;
    }

    // Keeps the order in which the controls were sent. An empty result means that the code was not
    // sent since the records were last cleared.
    static std::vector<tBytes> inputsOf(uint32_t code) {
        std::vector<tBytes> inputs;
        for (const auto& record : R::runtimeCalls(R::tRuntimeCall::kControl))
            if (record.code == code) inputs.push_back(record.input);
        return inputs;
    }

    // Looks only at the store with the empty host name, which also lets the remote-host test show
    // that the local store was left alone.
    void expectNothingStored() const {
        EXPECT_EQ(C::commitCount(u""), 0u);
        EXPECT_EQ(C::blobBytes(mCapability, kBlobKey), kOldBlob);
    }

    // These two belong to the store that SetUp fills. A test that resets the store has to add its
    // own objects and use those instead.
    C::tObjectID mDevice = 0;
    C::tObjectID mCapability = 0;
};

TEST_F(DravikBringUp, LeavesASimulatedBoardAloneAfterAskingOnlyWhetherItIsSimulated) {
    // One, a negative number and a larger one: the flag counts as set whenever it is not zero.
    for (int32_t flag : {1, -1, 7}) {
        SCOPED_TRACE(flag);
        K::board(guid()).simulated = flag;
        // Control records pile up over the rounds, so without this the second round would see two
        // 19s.
        K::clearControls();
        EXPECT_EQ(bringUp(), 0);
        EXPECT_EQ(K::controlCodes(), (tCodes{19}));
        EXPECT_TRUE(R::runtimeCalls(R::tRuntimeCall::kCreateRuntime).empty());
        expectNothingStored();
    }
}

TEST_F(DravikBringUp, EndsWithAFailedSimulationFlagOrAnUnknownProductAndStoresNothing) {
    K::failControl(guid(), 19, 1, -88999);
    EXPECT_EQ(bringUp(), -88999);
    EXPECT_EQ(K::controlCodes(), (tCodes{19}));

    // The scripted failure is spent by now: 19 passes this time, and the bring-up gets as far as
    // 11, whose answer matches no product.
    K::clearControls();
    K::board(guid()).productID = 0x7777;
    EXPECT_EQ(bringUp(), kErrUnknownProduct);
    EXPECT_EQ(K::controlCodes(), (tCodes{19, 11}));
    EXPECT_TRUE(R::runtimeCalls(R::tRuntimeCall::kCreateRuntime).empty());
    expectNothingStored();
}

TEST_F(DravikBringUp, CopiesTheImageAndTheAreaWordsBehindTheHeaderPlaceAndCommits) {
    struct tCase {
        const char* what;
        uint32_t length;
        tCodes wordReads;  // the count of each 267
    };
    // For 0x400 bytes the count is (1024 - 16) / 4 = 252, or 0xFC; for 30 bytes it is 14 / 4 = 3.
    // An area of 16 bytes has nothing behind its header, so the expected list of reads is empty
    // rather than one read of zero words.
    const std::vector<tCase> cases = {
        {"a whole area", 0x400, {0xFC}},
        {"an area of only its header: no word read", 16, {}},
        {"two bytes past the last whole word stay zero", 30, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        selfArea().length = c.length;
        // Each round starts from the old bytes again, so the blob of the round before can't pass
        // for a fresh copy.
        C::setBlob(mCapability, kBlobKey, kOldBlob);
        R::clearRuntimeCalls();
        // The count runs on through the rounds, so the check below is for one more commit and not
        // for a total.
        const uint32_t commitsBefore = C::commitCount(u"");
        EXPECT_EQ(bringUp(), 0);
        EXPECT_EQ(C::committedBlobBytes(mCapability, kBlobKey), expectedBlob());
        EXPECT_EQ(C::commitCount(u""), commitsBefore + 1);
        std::vector<tBytes> reads;
        // Each read starts at 0x400 + 16 = 0x410, the first byte behind the area's header.
        for (uint32_t count : c.wordReads) reads.push_back(words({0x400 + 16, 4, count}));
        EXPECT_EQ(inputsOf(267), reads);
        EXPECT_EQ(inputsOf(259), (std::vector<tBytes>{words({65536})}));
        EXPECT_EQ(inputsOf(257), (std::vector<tBytes>{words({14693})}));
    }
}

TEST_F(DravikBringUp, RefusesSizesNoBlobCanHoldBeforeReadingOrWriting) {
    struct tCase {
        const char* what;
        std::function<void()> arrange;
    };
    // The second case gives 0xFFFFFC01 + 0x400 = 0x100000001, which 32 bits would wrap to 1. In
    // the third, an area starting at 0x400 with length 0xFFFFFFF8 would end at 0x1000003F8. The
    // sums have to be checked before any size is used.
    const std::vector<tCase> cases = {
        {"an area shorter than its header", [] { selfArea().length = 15; }},
        {"image and area beyond 32 bits",
         [] { R::scriptPrimitiveAnswer(258, words({0xFFFFFC01})); }},
        {"words beyond a 32-bit address",
         [] {
             R::scriptPrimitiveAnswer(257, words({0x400, 0xFFFFFFF8}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A scripted answer or a shortened area from the case before would otherwise decide this
        // one too.
        R::reset();
        K::board(guid()).eeprom = nQVELRK::tEEPROMPart();
        c.arrange();
        // Calls the loader directly because bringUp() returns just the code, while this test also
        // needs the line of the status.
        const tStatus2 status = load("");
        EXPECT_EQ(status.code, kErrNotSupported);
        EXPECT_EQ(status.getLine(), L::kSizesLine);
        EXPECT_TRUE(inputsOf(259).empty());
        EXPECT_TRUE(inputsOf(267).empty());
        expectNothingStored();
    }
}

TEST_F(DravikBringUp, AStoreFailureEndsTheCopyWithNothingCommittedAndEveryObjectReleased) {
    const nQOBJ100::tGUID otherClass(0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10});
    // As signed 32-bit numbers both results are negative, so they count as errors once they are
    // taken over as a status code.
    constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80040309u);
    constexpr HRESULT kDenied = static_cast<HRESULT>(0x80070005u);
    struct tCase {
        const char* what;
        std::function<void(C::tObjectID device, C::tObjectID capability)> arrange;
        int32_t code;
    };
    // The expected codes show the mapping: kNotFound becomes -50401, a missing capability or blob
    // object becomes -50303, and kDenied comes through unchanged.
    const std::vector<tCase> cases = {
        {"no configuration", [](auto, auto) { C::scriptGetConfiguration(kDenied, false); },
         kDenied},
        {"the device object, not found", [](auto, auto) { C::failDeviceObject(u"", kNotFound); },
         -50401},
        {"the device object, denied", [](auto, auto) { C::failDeviceObject(u"", kDenied); },
         kDenied},
        {"no calibration capability",
         [&](auto device, auto) {
             // The device does have a capability, only of another class, so the search must
             // compare classes and not take the first one it meets.
             C::addCapability(device, otherClass);
             C::failDeviceObject(u"", S_OK);
         },
         -50303},
        {"a blob property without an object",
         [](auto, auto capability) { C::blobWithoutObject(capability, kBlobKey); }, -50303},
        {"the blob property fails",
         [](auto, auto capability) { C::failBlob(capability, kBlobKey, kDenied); }, kDenied},
        {"replacing the bytes fails",
         [](auto, auto capability) { C::failBlobReplacement(capability, kBlobKey, kNotFound); },
         -50401},
        {"the commit fails", [](auto, auto) { C::failCommit(u"", kDenied); }, kDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting also drops the objects made by SetUp, so the store client is set up again and
        // the device is added anew for this case.
        C::reset();
        nQVELRU_TEST::useStoreThroughClient();
        const C::tObjectID device = C::addDevice(u"", guid(), u"Dev1");
        // Recognised by its label: rewording that row in the table without changing this text
        // would give the case a capability after all.
        const bool withCapability = std::string(c.what) != "no calibration capability";
        const C::tObjectID capability =
            withCapability ? C::addCapability(device, nQHWC100::calibrationCapabilityClassID()) : 0;
        if (withCapability) C::setBlob(capability, kBlobKey, kOldBlob);
        c.arrange(device, capability);
        EXPECT_EQ(bringUp(), c.code);
        EXPECT_EQ(C::commitCount(u""), 0u);
        if (withCapability) {
            // Asks for the committed bytes, because in the commit case the replacement has already
            // been made when the failure comes.
            EXPECT_EQ(C::committedBlobBytes(capability, kBlobKey), kOldBlob);
        }
        // Both sides are counted: references into the store and runtimes on the board must be
        // given back on each of these error paths.
        EXPECT_EQ(C::heldReferences(), 0);
        EXPECT_EQ(R::liveRuntimes(), 0);
    }
}

TEST_F(DravikBringUp, OnlyTheThreeLocalNamesAddressTheLocalStoreAndTheFirstSuccessPrimesIt) {
    struct tCase {
        const char16_t* host;
        bool asked;  // passed on as a host name
    };
    // The comparison is exact: upper case, a trailing dot or a trailing space makes the text an
    // ordinary host name that is passed on.
    const std::vector<tCase> cases = {
        {nullptr, false},     {u"", false},          {u"localhost", false}, {u"127.0.0.1", false},
        {u"LOCALHOST", true}, {u"localhost.", true}, {u"127.0.0.1 ", true}, {u"lab7", true},
    };
    for (const auto& c : cases) {
        // A null host can't be measured for its length, so it gets a label of its own.
        SCOPED_TRACE(
            c.host == nullptr
                ? "null"
                : std::string(c.host, c.host + std::char_traits<char16_t>::length(c.host)));
        // Makes the local store unprimed again, so each name is tested as the first one asked for.
        C::reset();
        nQVELRU_TEST::useStoreThroughClient();
        // Two calls are needed to see that priming happens once: the first gives the asked store
        // and the local one, the second only the asked store, three in all.
        for (int call = 0; call < 2; ++call) {
            tStatus2 status;
            nCFGDB::IcfgdbConfiguration* configuration =
                getCfgdbConfigurationForHost(c.host, status);
            ASSERT_NE(configuration, nullptr);
            EXPECT_EQ(status.code, 0);
            configuration->Release();
        }
        const auto calls = C::getConfigurationCalls();
        ASSERT_EQ(calls.size(), 3u) << "the asked store, the local one once, the asked one again";
        for (size_t i : {0u, 2u}) {
            EXPECT_EQ(calls[i].hostGiven, c.asked);
            EXPECT_EQ(calls[i].host, c.asked ? std::u16string(c.host) : u"");
            EXPECT_EQ(calls[i].kind, 64u);
        }
        EXPECT_FALSE(calls[1].hostGiven);
        // The loop released what it was given, so a reference still held here would come from the
        // priming call.
        EXPECT_EQ(C::heldReferences(), 0);
    }
}

TEST_F(DravikBringUp, AFailingStoreAnswerIsTheStatusAsItStands) {
    constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80040309u);
    // The second argument makes the store hand out an object together with the failure. The
    // function has to release it, since its caller gets null.
    C::scriptGetConfiguration(kNotFound, true);
    tStatus2 status;
    EXPECT_EQ(getCfgdbConfigurationForHost(u"lab7", status), nullptr);
    // No mapping at this level: the same result that ends a copy as -50401 is passed on here as it
    // came.
    EXPECT_EQ(status.code, kNotFound);
    EXPECT_EQ(C::heldReferences(), 0) << "an object handed out with a failure is released";
    EXPECT_EQ(C::getConfigurationCalls().size(), 1u) << "no priming after a failure";
}

TEST_F(DravikBringUp, LoadsIntoTheStoreOfTheHostItIsGiven) {
    // The same device GUID exists in both stores, so only the host name decides which blob is
    // replaced.
    const C::tObjectID remoteDevice = C::addDevice(u"lab7", guid(), u"Dev1");
    const C::tObjectID remote =
        C::addCapability(remoteDevice, nQHWC100::calibrationCapabilityClassID());
    C::setBlob(remote, kBlobKey, kOldBlob);
    EXPECT_EQ(load("lab7").code, 0);
    EXPECT_EQ(C::committedBlobBytes(remote, kBlobKey), expectedBlob());
    EXPECT_EQ(C::commitCount(u"lab7"), 1u);
    expectNothingStored();
}

TEST(CalibrationCapability, TheStoreKeepsCalibrationUnderThePluginsClass) {
    EXPECT_EQ(kCalibrationCapabilityCLSID.guid(), nQHWC100::calibrationCapabilityClassID());
    std::string text;
    kCalibrationCapabilityCLSID.guid().toString(text);
    // Compares against fixed text as well, so a change made to both constants at once would still
    // be noticed.
    EXPECT_EQ(text, "d516205e-2fe4-3803-115b-8bef28875d96");
}

}  // namespace
}  // namespace nQVELR100
