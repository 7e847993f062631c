// Bring-up of the older boards: images from a temporary install folder, sizes and the
// analog-trigger blob in the stand-in store, the layout upgrade on the simulated board's EEPROM,
// and where each failure ends (the status, or control 18).
#include "qmior/zora/ostrel/tDriverInitializer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qhost/testing.h"
#include "qhwc/capabilities.h"
#include "qmior/calibrationStore.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qrtl/tDriverProxy.h"
#include "qrtl/testing.h"
#include "qstat/testing.h"
#include "qvelrk/testing.h"
#include "support/modelNamed.h"
#include "support/tEEPROMBoard.h"
#include "support/tStandInFixture.h"
#include "support/tStoreThroughClient.h"
#include "win/testing.h"

namespace nQVELR100 {
namespace {

namespace C = nCFGDB::testing;
namespace K = nQVELRK::testing;
namespace R = nQRTL100::testing;
using I = tDriverInitializer;
using nQSTAT100::tStatus2;
using nQVELRLP100::tDeviceModelRecord;
using nQVELRU_TEST::modelNamed;
using nQVELRU_TEST::words;
using tBytes = std::vector<uint8_t>;

// Taken from the production constant, so the tests look at the same property the initializer
// writes.
constexpr uint32_t kBlobKey = kCalibrationImagePropertyKey;
// Neither answered size equals a default expected below (4080, 4096, 16384), so a stored 111 or
// 222 can only have been read from the board.
constexpr uint32_t kAnsweredAISize = 111;  // what the board answers for kinds 2 and 5
constexpr uint32_t kAnsweredAOSize = 222;
// The store-copy cases expect this result to be translated to -50401, whereas kDenied reaches
// control 18 with its value unchanged.
constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80040309u);
constexpr HRESULT kDenied = static_cast<HRESULT>(0x80070005u);
// Two bytes, far shorter than a freshly built trigger blob of 256, so a blob that was replaced
// cannot be mistaken for one that was left alone.
const tBytes kOldBlob = {0xAB, 0xCD};

// Each file has its own content, so comparing the downloaded bytes also proves which file was
// read. Keep the contents distinct when adding one.
const std::map<std::string, tBytes> kImageFiles = {
    {"kvpell/kvpell03.cfg", {3, 3, 3}}, {"kvpell/kvpell04.cfg", {4, 4, 4, 4}},
    {"kvpell/kvpell05.cfg", {5}},       {"kvz872/pxiz872.cfg", {8, 7, 2}},
    {"kvz874/pxiz874.cfg", {8, 7, 4}},
};

// Pairs the kind given to the board with the file's bytes. A name missing from kImageFiles throws
// from at() and does not pass as an empty image.
K::tImage image(int32_t kind, const std::string& file) { return {kind, kImageFiles.at(file)}; }

// The images each board gets, in order.
std::vector<K::tImage> expectedImages(const std::string& model) {
    // Kinds 3 and 5 are loaded from the same file, so here only the kind tells the AI auxiliary
    // download from the AO one. The order matters too: the failure cases further down count on AI
    // auxiliary, AI, AO auxiliary, AO.
    if (model.find("Z840") != std::string::npos || model.find("Z850") != std::string::npos)
        return {image(3, "kvpell/kvpell03.cfg"), image(2, "kvpell/kvpell04.cfg"),
                image(5, "kvpell/kvpell03.cfg"), image(4, "kvpell/kvpell05.cfg")};
    // The names are matched by substring, so the PCI and the PXI form of a model share one
    // expectation.
    if (model.find("Z862") != std::string::npos || model.find("Z872") != std::string::npos)
        return {image(1, "kvz872/pxiz872.cfg"), image(2, "kvpell/kvpell04.cfg")};
    if (model.find("Z864") != std::string::npos || model.find("Z874") != std::string::npos)
        return {image(1, "kvz874/pxiz874.cfg"), image(2, "kvpell/kvpell04.cfg")};
    // The remaining models download nothing, and an empty list makes the caller check exactly
    // that.
    return {};
}

// True for the boards whose blob the bring-up rebuilds from EEPROM values. For the others the
// tests expect kOldBlob to survive.
bool isTriggerBoard(const std::string& model) {
    for (const char* line : {"Z862", "Z864", "Z872", "Z874"})
        if (model.find(line) != std::string::npos) return true;
    return false;
}

// The 16 bytes of a range as the EEPROM element store keys it.
std::array<uint8_t, 16> rangeKey(const tScaledRange& range) {
    // Two range ends of 4 + 2 + 2 bytes fill the 16 bytes exactly, so `at` ends at 16. A wider
    // field would write past the array.
    std::array<uint8_t, 16> key{};
    size_t at = 0;
    const auto put = [&](uint64_t value, int bytes) {
        // Lowest byte first: put(0x1234, 2) appends 34 12.
        for (int i = 0; i < bytes; ++i) key[at++] = static_cast<uint8_t>(value >> (8 * i));
    };
    for (const tScaledValue& end : {range.minimum, range.maximum}) {
        // The cast keeps the two's complement bits, so a mantissa of -10 is written as F6 FF FF
        // FF.
        put(static_cast<uint32_t>(end.mantissa), 4);
        put(static_cast<uint16_t>(end.exponent), 2);
        put(static_cast<uint16_t>(end.unit), 2);
    }
    return key;
}

// Fixture for one simulated board and its device in the store. A test arranges both through
// addBoard and part(), runs bringUp(), then compares the returned status, the board's state() and
// the committed store content. Failures can end in either of the first two places, so a test has
// to look at both.
class OlderBringUp : public nQVELRU_TEST::tStandInFixture {
  public:
    // Public because the arranging lambdas of the failure test reach it through an OlderBringUp
    // reference, which protected access from a derived test class would not allow.
    std::string imagePath(const std::string& name) const {
        return (mFolder / "fpgaFiles" / name).string();
    }

  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        nQVELRU_TEST::useStoreThroughClient();
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        mFolder = std::filesystem::temp_directory_path() /
                  ("qvelru-bringup-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        for (const auto& [name, bytes] : kImageFiles) write(name, bytes);
        const std::string folder = mFolder.string() + "/";
        // The initializer finds its image files through this value in the 32-bit registry view.
        // The path ends in a slash, and the images lie in fpgaFiles below it.
        nWIN::testing::setRegistryString(nWIN::testing::tRegistryView::k32Bit,
                                         u"SOFTWARE\\Kestrava\\KV-Fluxa\\CurrentVersion", u"Path",
                                         std::u16string(folder.begin(), folder.end()));
    }
    void TearDown() override {
        I::setLocalTimeConversionForTests(nullptr);
        // A test may have installed an array of records that lives on its own stack, so the
        // pointer has to be dropped before another test runs.
        nQVELRLP100::setDeviceModelRecordsForTests(nullptr, 0);
        nQVELRU_TEST::leaveStoreThroughClient();
        std::filesystem::remove_all(mFolder);
        // The base fixture goes last, mirroring SetUp, where it came first.
        tStandInFixture::TearDown();
    }

    // Opening the stream truncates, so writing a file again restores its full content, also after
    // a test case has removed it.
    void write(const std::string& name, const tBytes& bytes) {
        const auto path = mFolder / "fpgaFiles" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // The board with an up-to-date layout, and its device in the local store.
    void addBoard(uint32_t productID, int32_t simulated = 0) {
        K::tBoard board;
        board.productID = productID;
        board.simulated = simulated;
        board.aiMemorySize = kAnsweredAISize;
        board.aoMemorySize = kAnsweredAOSize;
        // Byte 503 is the layout version: 11 counts as current, and the upgrade tests set 10 or 3
        // to make it outdated. Byte 497 at 12 needs no repair, while 16 on a Z840 does. With both
        // set like this the bring-up writes nothing to the EEPROM.
        board.eeprom.bytes[503] = 11;
        board.eeprom.bytes[497] = 12;
        K::addBoard(guid(), board);
        mDevice = C::addDevice(u"", guid(), u"Dev1");
        mCapability = C::addCapability(mDevice, nQHWC100::calibrationCapabilityClassID());
        // The old blob is there before the bring-up, so a test can tell a replaced blob from an
        // untouched one.
        C::setBlob(mCapability, kBlobKey, kOldBlob);
    }

    static const nQOBJ100::tGUID& guid() { return nQVELRU_TEST::eepromBoardGUID(); }
    // A reference to the live EEPROM content: writing through it arranges the board. A test that
    // compares before and after must copy it first, or it would compare the content with itself.
    static nQVELRK::tEEPROMPart& part() { return K::board(guid()).eeprom; }
    static const K::tBoardState& state() { return K::state(guid()); }

    // Runs one bring-up with a fresh initializer and proxy and returns the status code alone. A 0
    // does not mean that the board came up, because later failures are reported through control 18
    // and show in state().
    static int32_t bringUp() {
        I initializer;
        nQRTL100::tDriverProxy proxy(guid());
        tStatus2 status;
        initializer.initialize(proxy, status);
        return status.code;
    }

    // Reads committed properties, so a value that was set but not committed is not seen. A missing
    // property gives nullopt, which stays distinct from a stored 0.
    std::optional<uint32_t> stored(uint32_t key) const {
        uint32_t value = 0;
        if (!C::committedU32Property(mDevice, key, value)) return std::nullopt;
        return value;
    }

    // Checks the commit count as well as the values, so a commit that changed none of these
    // properties would still be noticed.
    void expectNothingCommitted() const {
        EXPECT_EQ(C::commitCount(u""), 0u);
        EXPECT_EQ(stored(kAIMemorySizePropertyKey), std::nullopt);
        EXPECT_EQ(stored(kAOMemorySizePropertyKey), std::nullopt);
        EXPECT_EQ(C::committedBlobBytes(mCapability, kBlobKey), kOldBlob);
    }

    void expectFailureReported(int32_t code) const {
        EXPECT_EQ(state().bringUp, K::tBringUp::kFailed);
        EXPECT_EQ(state().failureCode, code);
    }

    std::filesystem::path mFolder;
    // Store handles, zero until addBoard sets them. They belong to one filling of the store, so
    // after C::reset() the board has to be added again.
    C::tObjectID mDevice = 0;
    C::tObjectID mCapability = 0;
};

// ---- every board ---------------------------------------------------------------------------

class EveryOlderBringUp : public OlderBringUp,
                          public ::testing::WithParamInterface<const tDeviceModelRecord*> {};

// Works out the expected sizes and images from the model's name and its record, then compares them
// with what one bring-up left behind. A new model in the table is tested automatically and may
// need its own branch here.
TEST_P(EveryOlderBringUp, DownloadsItsImagesStoresItsSizesAndReportsDone) {
    const tDeviceModelRecord& model = *GetParam();
    const std::string name = model.modelName;
    addBoard(model.productId);
    EXPECT_EQ(bringUp(), 0);
    EXPECT_EQ(state().images, expectedImages(name));
    EXPECT_EQ(state().bringUp, K::tBringUp::kDone);
    EXPECT_EQ(C::commitCount(u""), 1u);

    // These boards are expected to store the AI size the board answered. The Z82x and Z88x models
    // download no image and take a fixed or a model size instead.
    const bool aiImages = name.find("Z82") == std::string::npos &&
                          name.find("Z88") == std::string::npos &&
                          model.engineTag == nQVELRLP100::kEngineTagZORA;
    // Models with a fixed AI size. A model that is neither listed here nor covered by aiImages is
    // expected to store the memory size from its record.
    const std::map<std::string, uint32_t> aiDefaults = {
        {"PCI-Z820", 16384}, {"PCI-Z822", 16384}, {"PCI-Z880", 4080}, {"PXI-Z880", 4080}};
    const auto aiDefault = aiDefaults.find(name);
    if (aiImages) {
        EXPECT_EQ(stored(kAIMemorySizePropertyKey), kAnsweredAISize);
    } else if (aiDefault != aiDefaults.end()) {
        EXPECT_EQ(stored(kAIMemorySizePropertyKey), aiDefault->second);
    } else {
        EXPECT_EQ(stored(kAIMemorySizePropertyKey), model.analogInput->dataPath->memorySize);
    }
    // The order of the branches matters: a Z82x is expected to store 4096 whatever its record says
    // about analog output, so its name is tested before the record.
    if (name.find("Z840") != std::string::npos || name.find("Z850") != std::string::npos) {
        EXPECT_EQ(stored(kAOMemorySizePropertyKey), kAnsweredAOSize);
    } else if (name.find("Z82") != std::string::npos) {
        EXPECT_EQ(stored(kAOMemorySizePropertyKey), 4096u);
    } else if (model.analogOutput == nullptr) {
        // Without analog output the property must be absent, not stored as 0.
        EXPECT_EQ(stored(kAOMemorySizePropertyKey), std::nullopt);
    } else {
        EXPECT_EQ(stored(kAOMemorySizePropertyKey),
                  model.analogOutput->channelCount * model.analogOutput->bufferSize);
    }
    if (isTriggerBoard(name)) {
        // Four ranges times four values times the channels, each value four bytes. With 4 channels
        // that is 4 * 4 * 4 * 4 = 256 bytes.
        const size_t channels = model.analogInput->channelCount;
        EXPECT_EQ(C::committedBlobBytes(mCapability, kBlobKey).size(), 4 * 4 * channels * 4);
    } else {
        EXPECT_EQ(C::committedBlobBytes(mCapability, kBlobKey), kOldBlob);
    }
    // An EEPROM bracket left open would show here for every model, including those that read
    // nothing.
    EXPECT_TRUE(K::openBrackets().empty());
}

INSTANTIATE_TEST_SUITE_P(Boards, EveryOlderBringUp,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable), [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name, so PCI-Z840 becomes PCI_Z840.
                             std::string name = info.param->modelName;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST_F(OlderBringUp, ASimulatedBoardGetsTheModelsSizesWithoutImagesOrEEPROM) {
    struct tCase {
        const char* model;
        uint32_t ai;
        // nullopt stands for no expected size. If the model does have analog output, the loop then
        // leaves its AO size unchecked.
        std::optional<uint32_t> ao;
    };
    const std::vector<tCase> cases = {
        {"PCI-Z840", 67108864, 67108864},
        {"PXI-Z850", 67108864, 67108864},
        {"PCI-Z822", 16384, 4096},
        {"PCI-Z862", 33554432, std::nullopt},
        {"PXI-Z874", 67108864, std::nullopt},
        {"PCI-Z880", 4080, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        // Every case starts from an empty store and runtime log. Otherwise the commits and runtime
        // calls of the case before would count here too.
        C::reset();
        nQVELRU_TEST::useStoreThroughClient();
        R::reset();
        const tDeviceModelRecord& model = modelNamed(c.model);
        addBoard(model.productId, 1);
        EXPECT_EQ(bringUp(), 0);
        EXPECT_TRUE(state().images.empty());
        EXPECT_EQ(state().bringUp, K::tBringUp::kDone);
        // Creating a runtime is the first step towards the EEPROM, so an empty list shows that it
        // was not even opened.
        EXPECT_TRUE(R::runtimeCalls(R::tRuntimeCall::kCreateRuntime).empty()) << "no EEPROM";
        // addBoard still makes the board answer 111, so finding the model's size proves that a
        // simulated board is not asked for it.
        EXPECT_EQ(stored(kAIMemorySizePropertyKey), c.ai);
        if (model.analogOutput == nullptr) {
            EXPECT_EQ(stored(kAOMemorySizePropertyKey), std::nullopt);
        } else if (c.ao) {
            EXPECT_EQ(stored(kAOMemorySizePropertyKey), c.ao);
        }
        // This holds for the trigger boards Z862 and Z874 as well: their values would come from
        // the EEPROM, which is not read here.
        EXPECT_EQ(C::committedBlobBytes(mCapability, kBlobKey), kOldBlob);
    }
}

// ---- the analog-trigger blob ---------------------------------------------------------------

TEST_F(OlderBringUp, TheBlobHoldsValues57To61PerRangeAndChannelInTheModelsOrder) {
    const tDeviceModelRecord& model = modelNamed("PCI-Z862");
    addBoard(model.productId);
    // The candidate list ends with a null pointer, which stops the loop below.
    const tScaledRange* const* ranges = model.analogInput->frontEnd->input->rangeSet->candidates;
    const uint32_t channels = model.analogInput->channelCount;
    const uint32_t ids[] = {57, 58, 60, 61};
    std::vector<uint32_t> expected;
    uint32_t rangeCount = 0;
    for (uint32_t r = 0; ranges[r] != nullptr; ++r, ++rangeCount) {
        for (uint32_t channel = 0; channel < channels; ++channel) {
            for (uint32_t k = 0; k < 4; ++k) {
                // Range, channel and id sit in separate bytes, so every value is unique and a
                // swapped order is visible. The second range, channel 3 and id 60 give 0x0203003C.
                const uint32_t value = 0x01000000 * (r + 1) + 0x10000 * channel + ids[k];
                part().elements[{14693, ids[k], 3, channel, rangeKey(*ranges[r]), 0}] =
                    words({value});
                // Filled in the nesting order range, channel, value id. This is the order the blob
                // must have.
                expected.push_back(value);
            }
        }
    }
    ASSERT_EQ(rangeCount, 4u);
    // Ties the record to the loop: 4 ranges, 4 channels and 4 ids make 64 values, the number of
    // words the model reserves.
    ASSERT_EQ(expected.size(), model.calibration->storedValueWords[0]);
    EXPECT_EQ(bringUp(), 0);
    tBytes blob;
    for (uint32_t value : expected) {
        const tBytes word = words({value});
        blob.insert(blob.end(), word.begin(), word.end());
    }
    EXPECT_EQ(C::committedBlobBytes(mCapability, kBlobKey), blob);
    EXPECT_EQ(blob.size(), 256u);
}

// Each case breaks one step of copying to the store. Whatever the step, initialize answers 0, the
// code goes to control 18, and neither the AI size nor the new blob is committed.
TEST_F(OlderBringUp, AFailedStoreCopyGoesToControl18WithNothingCommitted) {
    struct tCase {
        const char* what;
        // Runs after the device and the capability exist, because several failures are attached to
        // one of them by its id.
        std::function<void(C::tObjectID device, C::tObjectID capability)> arrange;
        int32_t code;
    };
    // A capability of a foreign class, so that the device has one but not the kind the initializer
    // looks for.
    const nQOBJ100::tGUID otherClass(0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10});
    const std::vector<tCase> cases = {
        {"no configuration", [](auto, auto) { C::scriptGetConfiguration(kDenied, false); },
         kDenied},
        {"no device object", [](auto, auto) { C::failDeviceObject(u"", kNotFound); }, -50401},
        {"the AI size refused",
         [](auto device, auto) { C::failU32Property(device, kAIMemorySizePropertyKey, kDenied); },
         kDenied},
        {"no calibration capability",
         [&](auto device, auto) { C::addCapability(device, otherClass); }, -50303},
        {"a blob property without an object",
         [](auto, auto capability) { C::blobWithoutObject(capability, kBlobKey); }, -50303},
        {"the blob property not found",
         [](auto, auto capability) { C::failBlob(capability, kBlobKey, kNotFound); }, -50401},
        {"replacing the bytes fails",
         [](auto, auto capability) { C::failBlobReplacement(capability, kBlobKey, kDenied); },
         kDenied},
        {"the commit fails", [](auto, auto) { C::failCommit(u"", kDenied); }, kDenied},
        {"the EEPROM read bracket fails",
         [](auto, auto) { R::failPrimitiveControl(260, 1, -88905); }, -88905},
        {"a value read fails", [](auto, auto) { R::failPrimitiveControl(274, 9, -88906); }, -88906},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        C::reset();
        nQVELRU_TEST::useStoreThroughClient();
        R::reset();
        // The case is recognised by its label, so a change to the text in the table has to be made
        // here too.
        const bool withCapability = std::string(c.what) != "no calibration capability";
        // Built by hand instead of with addBoard, which adds a calibration capability in every
        // case and would defeat the one that needs none.
        K::tBoard board;
        board.productID = modelNamed("PCI-Z862").productId;
        K::addBoard(guid(), board);
        mDevice = C::addDevice(u"", guid(), u"Dev1");
        mCapability = withCapability
                          ? C::addCapability(mDevice, nQHWC100::calibrationCapabilityClassID())
                          : 0;
        if (withCapability) C::setBlob(mCapability, kBlobKey, kOldBlob);
        c.arrange(mDevice, mCapability);
        EXPECT_EQ(bringUp(), 0);
        expectFailureReported(c.code);
        EXPECT_EQ(C::commitCount(u""), 0u);
        // The AI size must stay absent even when a later step fails, such as a value read or the
        // commit. The sizes and the blob are committed together or not at all.
        EXPECT_EQ(stored(kAIMemorySizePropertyKey), std::nullopt);
        if (withCapability) {
            EXPECT_EQ(C::committedBlobBytes(mCapability, kBlobKey), kOldBlob);
        }
        // The early exits must give back every store reference and EEPROM runtime they had taken.
        EXPECT_EQ(C::heldReferences(), 0);
        EXPECT_EQ(R::liveRuntimes(), 0);
    }
}

TEST_F(OlderBringUp, AModelWithMoreValuesThanItsBlobHoldsIsRefusedBeforeTheEEPROM) {
    const tDeviceModelRecord& real = modelNamed("PCI-Z862");
    // Copies are changed because the real record is shared by all the tests. The copies live on
    // this test's stack, and TearDown removes the pointer to them.
    nQVELRLP100::tModelCalibrationRecord calibration = *real.calibration;
    calibration.storedValueWords[0] = 63;  // one short of 4 ranges x 4 channels x 4
    tDeviceModelRecord model = real;
    model.calibration = &calibration;
    const tDeviceModelRecord* records[] = {&model};
    nQVELRLP100::setDeviceModelRecordsForTests(records, 1);
    addBoard(model.productId);
    EXPECT_EQ(bringUp(), 0);
    expectFailureReported(kErrNotSupported);
    expectNothingCommitted();
    // The refusal comes from comparing counts alone, 64 values against room for 63, before an
    // EEPROM runtime is created.
    EXPECT_TRUE(R::runtimeCalls(R::tRuntimeCall::kCreateRuntime).empty());
}

// ---- where failures end --------------------------------------------------------------------

TEST_F(OlderBringUp, FailuresBeforeTheImagesEndInTheStatusAndLaterOnesInControl18) {
    struct tCase {
        const char* what;
        const char* model;
        int32_t simulated;
        std::function<void(OlderBringUp&)> arrange;
        int32_t status;        // what initialize answers
        int32_t reported;      // the code of control 18; 0 for none
        size_t images;         // downloaded before the failure
        uint32_t commits = 0;  // the store copy ran before the failure
    };
    // Fails the nth control with this code, so nth 3 of control 10 is the third image download.
    // The returned lambda captures by value because it runs long after this call has returned.
    const auto failControl = [](uint32_t code, uint64_t nth, int32_t error) {
        return [=](OlderBringUp&) { K::failControl(guid(), code, nth, error); };
    };
    // The commit counts pin the order of the steps. On a real board control 8 comes before the
    // store copy, so its failure leaves 0 commits. On a simulated one it comes after, leaving 1.
    // The layout upgrade follows the copy and leaves 1 too.
    const std::vector<tCase> cases = {
        {"the product id", "PCI-Z840", 0, failControl(11, 1, -88901), -88901, 0, 0},
        {"an unknown product", "PCI-Z840", 0,
         [](OlderBringUp&) { K::board(guid()).productID = 0x7777; }, kErrUnknownProduct, 0, 0},
        {"the simulation flag", "PCI-Z840", 0, failControl(19, 1, -88902), -88902, 0, 0},
        {"a missing board image", "PCI-Z862", 0,
         [](OlderBringUp& t) { std::filesystem::remove(t.imagePath("kvz872/pxiz872.cfg")); }, 0,
         -50204, 0},
        {"a short AI image", "PCI-Z840", 0,
         [](OlderBringUp& t) {
             // The file keeps its four bytes while the read stops short of them. The auxiliary
             // image has already been downloaded by then, hence one image in this case.
             nWIN::testing::tFileScript script;
             script.readLimit = 1;
             nWIN::testing::scriptFile(t.imagePath("kvpell/kvpell04.cfg"), script);
         },
         0, -50207, 1},
        {"the board image download", "PCI-Z874", 0, failControl(10, 1, -88903), 0, -88903, 0},
        {"the AI auxiliary image download", "PCI-Z840", 0, failControl(10, 1, -88904), 0, -88904,
         0},
        {"the AI image download", "PCI-Z850", 0, failControl(10, 2, -88905), 0, -88905, 1},
        {"the AO auxiliary image download", "PXI-Z840", 0, failControl(10, 3, -88906), 0, -88906,
         2},
        {"the AO image download", "PXI-Z850", 0, failControl(10, 4, -88907), 0, -88907, 3},
        {"control 8", "PCI-Z820", 0, failControl(8, 1, -88908), 0, -88908, 0},
        {"the store copy", "PCI-Z880", 0, [](OlderBringUp&) { C::failDeviceObject(u"", kDenied); },
         0, kDenied, 0},
        {"the layout upgrade", "PCI-Z822", 0,
         [](OlderBringUp&) { R::failPrimitiveControl(260, 1, -88909); }, 0, -88909, 0, 1},
        {"a simulated board's store copy", "PCI-Z840", 1,
         [](OlderBringUp&) { C::failCommit(u"", kDenied); }, 0, kDenied, 0},
        {"a simulated board's control 8", "PCI-Z862", 1, failControl(8, 1, -88910), 0, -88910, 0,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        C::reset();
        nQVELRU_TEST::useStoreThroughClient();
        R::reset();
        // C::reset and R::reset do not cover the file script, so the read limit of an earlier case
        // is lifted here. The next line brings back the image that another case removed.
        nWIN::testing::scriptFile(imagePath("kvpell/kvpell04.cfg"), {});
        for (const auto& [name, bytes] : kImageFiles) write(name, bytes);
        addBoard(modelNamed(c.model).productId, c.simulated);
        c.arrange(*this);
        EXPECT_EQ(bringUp(), c.status);
        EXPECT_EQ(state().images.size(), c.images);
        if (c.reported != 0) {
            expectFailureReported(c.reported);
        } else {
            // Nothing was reported: the board still waits for the end of its bring-up, and no
            // control 18 was sent at all.
            EXPECT_EQ(state().bringUp, K::tBringUp::kPending);
            const auto codes = K::controlCodes();
            EXPECT_EQ(std::count(codes.begin(), codes.end(), 18u), 0);
        }
        EXPECT_EQ(C::commitCount(u""), c.commits);
        // A failure between opening an image and downloading it must still close the file.
        EXPECT_EQ(nWIN::testing::openFiles(), 0);
    }
}

// Control 8 fails first, which makes the initializer send control 18 with that failure. When this
// fails too, there is nowhere left to report it, so the status stays 0 and control 18 remains the
// last one sent.
TEST_F(OlderBringUp, AFailedControl18StillEndsInSuccess) {
    addBoard(modelNamed("PCI-Z840").productId);
    K::failControl(guid(), 8, 1, -88911);
    K::failControl(guid(), 18, 1, -88912);
    EXPECT_EQ(bringUp(), 0);
    const auto codes = K::controlCodes();
    EXPECT_EQ(codes.back(), 18u);
}

// ---- the layout upgrade --------------------------------------------------------------------

class OlderLayoutUpgrade : public OlderBringUp {
  protected:
    // An outdated layout calibrated on 2004-03-15 at 25 (stored halved).
    void addOutdatedBoard(const char* model) {
        addBoard(modelNamed(model).productId);
        // Version 10 is one below the current 11. Byte 506 is the day and 507 the month, and the
        // year is in 508 and 509, low byte first: D4 07 is 0x07D4, or 2004.
        part().bytes[503] = 10;
        part().bytes[506] = 15;
        part().bytes[507] = 3;
        part().bytes[508] = 0xD4;
        part().bytes[509] = 0x07;
        part().bytes[379] = 25;
    }
    static tBytes field(uint32_t area, uint32_t id) {
        const auto found = part().fields.find({area, id});
        // An absent field reads as empty, so it fails a comparison with any real content instead
        // of ending the test.
        return found == part().fields.end() ? tBytes{} : found->second;
    }
    static tBytes units(const std::u16string& text) {
        tBytes bytes;
        // The terminator is part of the stored text, two bytes per unit and low byte first: Ab
        // becomes 41 00 62 00 00 00.
        for (char16_t unit : text + u'\0') {
            bytes.push_back(static_cast<uint8_t>(unit));
            bytes.push_back(static_cast<uint8_t>(unit >> 8));
        }
        return bytes;
    }
};

TEST_F(OlderLayoutUpgrade, MovesDateAndTemperatureIntoFieldsWritesPasswordsAndTheVersion) {
    addOutdatedBoard("PCI-Z850");
    EXPECT_EQ(bringUp(), 0);
    EXPECT_EQ(state().bringUp, K::tBringUp::kDone);
    // 2004-03-15 00:00 UTC is 1079308800 s after 1970, 3162153600 s after 1904.
    const tBytes seconds = words({3162153600u, 0});
    // The field holds the low six bytes of the 64-bit count. This date fits in the first four, so
    // the last two are zero.
    EXPECT_EQ(field(14694, 14687), tBytes(seconds.begin(), seconds.begin() + 6));
    // The old byte 25 is doubled, because the field counts in half degrees: 50.
    EXPECT_EQ(field(14694, 14688), words({50}));
    EXPECT_EQ(field(14693, 14692), units(u"WQ"));
    EXPECT_EQ(field(14693, 14691), units(u"KSTV"));
    EXPECT_EQ(part().bytes[503], 11);
    // Also catches writes that were sent but did not reach the EEPROM, which the field checks
    // could miss.
    EXPECT_TRUE(R::lostEEPROMWrites().empty());
    for (const auto& event : nQHOST::testing::loggedEvents()) {
        EXPECT_EQ(event.message.find("KSTV"), std::string::npos);
        EXPECT_EQ(event.message.find("WQ"), std::string::npos);
    }
    for (const auto& line : nQSTAT100::testing::traceLines()) {
        EXPECT_EQ(line.message.find("KSTV"), std::string::npos);
        EXPECT_EQ(line.message.find("WQ"), std::string::npos);
    }
}

TEST_F(OlderLayoutUpgrade, WritesNothingToAnUpToDateLayoutOrABoardItDoesNotServe) {
    for (const char* model : {"PCI-Z850", "PCI-Z820", "PXI-Z840", "PCI-Z862", "PCI-Z880"}) {
        SCOPED_TRACE(model);
        C::reset();
        nQVELRU_TEST::useStoreThroughClient();
        addBoard(modelNamed(model).productId);
        if (std::string(model) == "PCI-Z862" || std::string(model) == "PCI-Z880")
            part().bytes[503] = 3;  // outdated, but not a board the upgrade serves
        // Taken as a copy after the board is arranged, so the comparison covers the whole EEPROM
        // and not just the bytes the upgrade is known to touch.
        const nQVELRK::tEEPROMPart before = part();
        EXPECT_EQ(bringUp(), 0);
        EXPECT_EQ(state().bringUp, K::tBringUp::kDone);
        EXPECT_TRUE(part() == before);
    }
}

TEST_F(OlderLayoutUpgrade, RepairsAZ840sResolutionByteAndTheLayoutBytesBesideIt) {
    for (const char* model : {"PCI-Z840", "PXI-Z840"}) {
        SCOPED_TRACE(model);
        C::reset();
        nQVELRU_TEST::useStoreThroughClient();
        addBoard(modelNamed(model).productId);
        part().bytes[497] = 16;
        // Starts from the arranged board and changes five bytes, so the comparison also fails if
        // the repair touches anything else. The layout version is current here, so the repair does
        // not depend on an outdated layout.
        nQVELRK::tEEPROMPart expected = part();
        expected.bytes[497] = 12;
        expected.bytes[494] = 12;
        expected.bytes[489] = 8;
        expected.bytes[486] = 88;
        expected.bytes[482] = 9;
        EXPECT_EQ(bringUp(), 0);
        EXPECT_TRUE(part() == expected);
    }
    // The same byte on a Z850 is left alone.
    C::reset();
    nQVELRU_TEST::useStoreThroughClient();
    addBoard(modelNamed("PCI-Z850").productId);
    part().bytes[497] = 16;
    const nQVELRK::tEEPROMPart before = part();
    EXPECT_EQ(bringUp(), 0);
    EXPECT_TRUE(part() == before);
}

TEST_F(OlderLayoutUpgrade, ADateTheLocalTimeConversionRefusesWritesNothing) {
    addOutdatedBoard("PXI-Z850");
    // Returns -1, the value with which mktime reports a time it cannot represent.
    I::setLocalTimeConversionForTests([](std::tm*) { return static_cast<std::time_t>(-1); });
    const nQVELRK::tEEPROMPart before = part();
    EXPECT_EQ(bringUp(), 0);
    expectFailureReported(kErrNotSupported);
    // The version byte also stays at 10. The date has to be converted before the first write, or a
    // half-upgraded board would remain.
    EXPECT_TRUE(part() == before);
    EXPECT_TRUE(K::openBrackets().empty());
}

// ---- the password settings -----------------------------------------------------------------

const std::u16string kParametersKey = u"SYSTEM\\CurrentControlSet\\Services\\qvelrk\\Parameters";

void setPasswordValue(const char16_t* name, const std::u16string& text) {
    // The password values are read from the native registry view, unlike the install path, which
    // SetUp puts in the 32-bit view.
    nWIN::testing::setRegistryString(nWIN::testing::tRegistryView::kNative, kParametersKey, name,
                                     text);
}

struct tPasswordCase {
    const char* what;
    std::optional<std::u16string> password;  // nothing: the value is not set
    std::optional<std::u16string> alternate;
    std::u16string writtenPassword;
    std::u16string writtenAlternate;
};

// GoogleTest finds this through the type's namespace and prints the case's label instead of its
// raw bytes.
void PrintTo(const tPasswordCase& c, std::ostream* out) { *out << c.what; }

class OlderPasswordSettings : public OlderLayoutUpgrade,
                              public ::testing::WithParamInterface<tPasswordCase> {};

TEST_P(OlderPasswordSettings, WritesThePasswordsTheSiteSetOrTheFactorysOnes) {
    const tPasswordCase& c = GetParam();
    // Created explicitly so that the case without values has a key that exists but is empty. The
    // two lines below add a value only where the case has one.
    nWIN::testing::createRegistryKey(nWIN::testing::tRegistryView::kNative, kParametersKey);
    if (c.password) setPasswordValue(kCalibrationPasswordValueName, *c.password);
    if (c.alternate) setPasswordValue(kAlternateCalibrationPasswordValueName, *c.alternate);
    addOutdatedBoard("PCI-Z820");
    EXPECT_EQ(bringUp(), 0);
    EXPECT_EQ(state().bringUp, K::tBringUp::kDone);
    // A text that fills its five units is stored without a terminator.
    const auto stored = [](const std::u16string& text) {
        tBytes bytes = units(text);
        // Five units and a terminator take 12 bytes, but the field has room for 10, so the
        // expected terminator is cut off. Shorter texts keep theirs.
        if (text.size() == 5) bytes.resize(10);
        return bytes;
    };
    EXPECT_EQ(field(14693, 14692), stored(c.writtenPassword));
    EXPECT_EQ(field(14693, 14691), stored(c.writtenAlternate));
    EXPECT_EQ(part().bytes[503], 11);
}

// An empty value counts as not set. Each setting falls back on its own: setting only the alternate
// leaves the password at its default.
INSTANTIATE_TEST_SUITE_P(
    Settings, OlderPasswordSettings,
    ::testing::Values(tPasswordCase{"BothSet", u"Ab", u"Cde1x", u"Ab", u"Cde1x"},
                      tPasswordCase{"OnlyTheAlternate", std::nullopt, u"Zz", u"WQ", u"Zz"},
                      tPasswordCase{"AnEmptyValue", u"", std::nullopt, u"WQ", u"KSTV"},
                      tPasswordCase{"AKeyWithoutValues", std::nullopt, std::nullopt, u"WQ",
                                    u"KSTV"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(OlderLayoutUpgrade, APasswordSettingLongerThanItsFieldWritesNothing) {
    // First the password too long, then (the password fitting) the alternate.
    for (const bool alternate : {false, true}) {
        SCOPED_TRACE(alternate);
        C::reset();
        nQVELRU_TEST::useStoreThroughClient();
        // In the second pass this value is overwritten with one that fits, so the refusal has to
        // come from the alternate one.
        setPasswordValue(kCalibrationPasswordValueName, alternate ? u"Ab" : u"Sec6et");
        if (alternate) setPasswordValue(kAlternateCalibrationPasswordValueName, u"Sec6et");
        addOutdatedBoard("PCI-Z840");
        part().bytes[497] = 16;  // a Z840 repair would write too
        const nQVELRK::tEEPROMPart before = part();
        EXPECT_EQ(bringUp(), 0);
        expectFailureReported(kErrNotSupported);
        // Both lengths must be checked before anything is written. Here even the unrelated repair
        // of byte 497 is held back.
        EXPECT_TRUE(part() == before);
        EXPECT_TRUE(R::lostEEPROMWrites().empty());
        EXPECT_TRUE(K::openBrackets().empty());
    }
}

TEST_F(OlderLayoutUpgrade, APasswordSettingIsNeverReportedLoggedOrTraced) {
    setPasswordValue(kCalibrationPasswordValueName, u"Qx7Zp");
    setPasswordValue(kAlternateCalibrationPasswordValueName, u"Qx7Zp9");
    tStatus2 status;
    EXPECT_EQ(defaultCalibrationPassword(status), u"Qx7Zp");
    EXPECT_EQ(status.code, 0);
    // Six units are one too many for the field. The caller gets an empty text and the error, not a
    // shortened password.
    EXPECT_EQ(defaultAlternateCalibrationPassword(status), u"");
    EXPECT_EQ(status.code, kErrNotSupported);
    // The status carries no description, since a text there could take the setting along into logs
    // and traces.
    EXPECT_EQ(status.getDescription(), nullptr);
    EXPECT_EQ(std::string(status.getSourceFile()), I::kSourceFile);
    addOutdatedBoard("PCI-Z850");
    EXPECT_EQ(bringUp(), 0);
    expectFailureReported(kErrNotSupported);
    for (const auto& event : nQHOST::testing::loggedEvents())
        EXPECT_EQ(event.message.find("Qx7Zp"), std::string::npos) << event.message;
    for (const auto& line : nQSTAT100::testing::traceLines())
        EXPECT_EQ(line.message.find("Qx7Zp"), std::string::npos) << line.message;
}

}  // namespace
}  // namespace nQVELR100
