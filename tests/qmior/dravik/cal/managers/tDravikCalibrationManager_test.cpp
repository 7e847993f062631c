// The newer boards' calibration manager: the driver controls and EEPROM primitive controls of
// each operation in one journal, with a scripted board calibrator; and end to end on both boards
// with their own calibrators against the simulated board.
#include "qmior/dravik/cal/managers/tDravikCalibrationManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qexp/tValue.h"
#include "qexp/testing.h"
#include "qhost/testing.h"
#include "qhwc/capabilities.h"
#include "qmior/calibrationStore.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qobj/tClass.h"
#include "qrtl/tDriverProxy.h"
#include "qrtl/testing.h"
#include "qvelrk/testing.h"
#include "support/allocationFailureSweep.h"
#include "support/modelNamed.h"
#include "support/tChildDriverClients.h"
#include "support/tDravikBoardModel.h"
#include "support/tEEPROMBoard.h"
#include "support/tStandInFixture.h"
#include "support/tStoreThroughClient.h"

namespace nQVELR100 {
namespace {

namespace C = nCFGDB::testing;
namespace K = nQVELRK::testing;
namespace R = nQRTL100::testing;
using M = tDravikCalibrationManager;
using nQSTAT100::tStatus2;
using nQVELRLP100::tDeviceModelRecord;
using nQVELRLP100::tModelCalibrationRecord;
using nQVELRU_TEST::tChildAction;
using nQVELRU_TEST::tChildDriverClients;
using tBytes = std::vector<uint8_t>;
using tJournal = std::vector<std::string>;
using tString = nQCAL100::iCalibrationManager::tString;

// Drives a calibration manager through its operations against a simulated board and compares the
// control sequences it sent, the EEPROM fields it left and the blob it committed. create() builds
// the board, the model record and the manager and empties the logs; a test then calls operations
// and reads journal(), which merges two stamped logs into one list. The scripted calibrator takes
// its outcome from one global script, which SetUp resets. The runtimes that belong to the EEPROM
// are noted before the logs are cleared, since later journals must still recognise them. The last
// two fixtures use the calibrator named in the board's own record instead.
constexpr int32_t kFailure = -201234;
constexpr int64_t kNow = 3900000000;  // seconds since 1904
// The two calibration areas of the EEPROM. In the image that create() fills, 14693 is the bytes
// 0x400 to 0x7FF and 14694 the bytes 0x800 to 0xBFF; the same numbers are the first half of the
// key of a stored field.
constexpr uint32_t kSelf = 14693, kExternal = 14694;
// What the store holds before an operation. Two bytes cannot be mistaken for an image, so a test
// that finds expectedBlob() knows that a commit replaced them.
const tBytes kOldBlob = {0xAB, 0xCD};

// ---- A board calibrator whose outcome the test scripts --------------------------------------

constexpr const char* kScriptedCalibrator = "nQVELRU_TEST::tScriptedDravikCalibrator";

// Read at the moment the calibrator is called, so a test may change a code between two
// calibrations of the same manager. The calls are recorded even when the scripted code then makes
// them fail.
struct tScript {
    int32_t selfCalibration = 0;  // the code the next calibrations end with
    int32_t adjustment = 0;
    // Differs from the 5.0 that create() stores in area 14693, so 4.75 found in area 14694 must
    // have come from the calibrator and not from a copied field.
    float referenceValue = 4.75f;
    // Differs from the 25 degrees scripted for the AD7814, so the stored temperature shows which
    // source was used.
    float temperature = 31.5f;
    std::vector<std::string> calls;
};
// One shared instance, because the manager creates the calibrator through its registered class and
// the test holds no pointer to configure it with.
tScript& script() {
    static tScript instance;
    return instance;
}

// Code 0 means success and leaves the status alone. A status that already holds a failure keeps
// it, so the first error wins; a positive status, a warning, does not stop the scripted failure.
void scriptedFailure(int32_t code, tStatus2& status) {
    if (code != 0 && status.code >= 0)
        status._allocateImplementationObject(code, "test", "scripted calibrator", 0, nullptr);
}

// Reached by name: SetUp registers the class and useModel() writes that name into the calibration
// record. Its methods send no controls, so the calibration itself adds nothing to the journal
// between the selection of the area and the store of the results.
class tScriptedDravikCalibrator : public tDravikBoardCalibrator {
    QOBJ_CLASS_FRAME()
  public:
    void selfCalibrate(tStatus2& status) override {
        script().calls.push_back("self");
        scriptedFailure(script().selfCalibration, status);
    }
    void adjustToReference(double, tStatus2& status) override {
        script().calls.push_back("adjust");
        scriptedFailure(script().adjustment, status);
    }
    float measureTemperature(tStatus2& status) override {
        // On a status that has already failed the answer is 0 and the status is left as it is.
        return status.code < 0 ? 0.0f : script().temperature;
    }
    float getReferenceValue() override { return script().referenceValue; }
};
QOBJ_DEFINE_CLASS_FRAME(tScriptedDravikCalibrator, tDravikBoardCalibrator)

nQOBJ100::tObject* createScripted(int32_t& status) {
    if (status < 0) return nullptr;
    // Exhausted memory is turned into a status code and a null result, so that the exception does
    // not pass through the class factory.
    try {
        return new tScriptedDravikCalibrator;
    } catch (const std::bad_alloc&) {
        status = -50352;
        return nullptr;
    }
}
void destroyScripted(nQOBJ100::tObject* object, int32_t& status) {
    if (status >= 0) delete object;
}

// ---- The journal -------------------------------------------------------------------------

uint32_t wordAt(const tBytes& bytes) {
    // Little-endian. Bytes after the fourth are ignored and a shorter input leaves the high bytes
    // zero: the input 65 39 00 00 (hex) gives 0x3965, which is 14693, and the journal then shows
    // "E255:14693".
    uint32_t word = 0;
    for (size_t i = 0; i < 4 && i < bytes.size(); ++i) word |= uint32_t{bytes[i]} << (8 * i);
    return word;
}

// The board's driver controls ("D5") and its EEPROM primitives' controls ("E261"; the area of
// 255 and the field of 276 to 283 after a colon; 1 and 4 are the storage's open and close), in
// the order they were sent.
// `runtimes` gathers the EEPROM primitives' runtimes, so that it knows them after a clear.
void noteEEPROMRuntimes(const char* eepromSupervisor, std::set<uint32_t>& runtimes) {
    // Joins two kinds of logged call. Adding a primitive shows the supervisor and the change list,
    // and applying changes shows the change list and the runtime, so the change list is the link
    // between the two. New runtimes are added to the set and earlier ones stay in it.
    std::set<uint32_t> lists;
    for (const auto& r : R::runtimeCalls(R::tRuntimeCall::kAddPrimitive))
        if (r.supervisor == eepromSupervisor) lists.insert(r.changeList);
    for (const auto& r : R::runtimeCalls(R::tRuntimeCall::kApplyChanges))
        if (lists.count(r.changeList) != 0) runtimes.insert(r.runtime);
}

// Merges both logs by stamp, which requires that driver controls and runtime controls draw their
// stamps from one sequence. Pairs compare their text second, so entries with equal stamps would
// come out in text order and not in the order sent.
tJournal journal(const nQOBJ100::tGUID& device, const std::set<uint32_t>& runtimes) {
    std::vector<std::pair<uint64_t, std::string>> entries;
    for (const auto& c : K::controls())
        if (c.device == device) entries.emplace_back(c.stamp, "D" + std::to_string(c.code));
    for (const auto& r : R::runtimeCalls(R::tRuntimeCall::kControl)) {
        // Runtimes outside the set are skipped silently, so noteEEPROMRuntimes() has to run with
        // this set first; otherwise the EEPROM entries would simply be missing.
        if (runtimes.count(r.runtime) == 0) continue;
        std::string text = "E" + std::to_string(r.code);
        if (r.code == 255 || (r.code >= 276 && r.code <= 283))
            text += ":" + std::to_string(wordAt(r.input));
        entries.emplace_back(r.stamp, text);
    }
    std::sort(entries.begin(), entries.end());
    tJournal out;
    for (auto& e : entries) out.push_back(std::move(e.second));
    return out;
}

// Lets the expected journals be written as sums of pieces. A bare braced list cannot be an operand
// of +, hence the explicit tJournal{...} around the literals in the sums.
tJournal operator+(tJournal a, const tJournal& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Pieces of the journals.
const tJournal kOpen = {"E1"};
const tJournal kClose = {"E4"};
const tJournal kChildren = {"D35"};  // a device without children: the count only
// The password check against area 14694 outside a session, its first field matching.
const tJournal kCheck = {"E1", "E255:14694", "E283:14692", "E4"};
// The check opens and closes the storage on its own; the session then opens it a second time and
// selects area 14694. These constants are built at run time in the order they are defined, so a
// piece must stand above the sums that use it.
const tJournal kSessionOpen = kCheck + tJournal{"E1", "E255:14694"};
// The loader's copy of the image into the store.
const tJournal kLoad = {"E255:14693", "E258", "E257", "E259", "E267"};
// A store of results: temperature and date (the reference first in area 14694), then the
// bracket with the children disabled; in area 14694 also the restore.
const tJournal kResultsFields = {"E277:14688", "E277:14687"};
// The bracket is split into two pieces because the store into area 14694 has E270 between them.
const tJournal kResultsBracket = {"D35", "D12", "E261", "E268", "E256"};
const tJournal kResultsBracketEnd = {"E262", "D13", "D35"};
// The load at the end goes with one commit of the image to the store, which is why tests that
// expect this journal also look for the new blob.
const tJournal kStoreSelf =
    tJournal{"E256"} + kResultsFields + kResultsBracket + kResultsBracketEnd + kLoad;
const tJournal kStoreExternal = tJournal{"E256", "E277:14689"} + kResultsFields + kResultsBracket +
                                tJournal{"E270"} + kResultsBracketEnd + kLoad;
// Lists no children and ends without a load, so writing the date alone leaves the store's copy of
// the image as it was.
const tJournal kStoreDate = {"E256", "E277:14687", "D12", "E261", "E268", "E262", "D13"};
// The EEPROM write bracket around one write.
// The children's list is the count alone on a device without children, else also 36.
tJournal writeBracket(const tJournal& write, const tJournal& children = kChildren) {
    // Whatever is done on the way in is undone in reverse on the way out. For example,
    // writeBracket({"E270"}) gives D5, D35, D12, E261, E270, E262, D13, D35, D6.
    return tJournal{"D5"} + children + tJournal{"D12", "E261"} + write + tJournal{"E262", "D13"} +
           children + tJournal{"D6"};
}

// Low byte first, with the terminating zero unit as part of the field: u"ab" becomes 61 00 62 00
// 00 00 in hex. Leaving out the terminator would make the comparisons with stored passwords fail.
tBytes utf16(const std::u16string& text) {
    tBytes bytes;
    for (char16_t unit : text + u'\0') {
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}
tBytes floatBytes(float value) {
    // The raw bytes in the host's order, so that tests compare stored values bit for bit and not
    // within a tolerance.
    tBytes bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}
tBytes dateBytes(int64_t seconds) {
    tBytes bytes(8);
    std::memcpy(bytes.data(), &seconds, 8);
    return bytes;
}

// ---- The fixture -------------------------------------------------------------------------

class DravikCalibrationManager : public nQVELRU_TEST::tStandInFixture {
  protected:
    // The script is global and would otherwise carry recorded calls and failure codes from one
    // test into the next. The class has to be registered before a manager needs a calibrator of
    // that name.
    void SetUp() override {
        tStandInFixture::SetUp();
        nQVELRU_TEST::useStoreThroughClient();
        script() = tScript();
        mRegistration = std::make_unique<nQOBJ100::tClassImplementation>(
            kScriptedCalibrator, &createScripted, &destroyScripted,
            &tScriptedDravikCalibrator::kClassIDWord);
        // With the clock set to a known time, a stored date can be compared exactly with
        // dateBytes(kNow).
        nQHOST::testing::setAbsoluteTime({0, kNow});
        nQHOST::testing::setSleeperResolutionUnit(2);
    }
    // The manager goes first, because its end can still send controls; the model records, the
    // registered class and the store client are taken away after it.
    void TearDown() override {
        mObject.reset();
        nQVELRLP100::setDeviceModelRecordsForTests(nullptr, 0);
        mRegistration.reset();
        nQVELRU_TEST::leaveStoreThroughClient();
        tStandInFixture::TearDown();
    }

    // The model of the board; with the scripted calibrator unless `ownCalibrator`.
    void useModel(const std::string& name, bool ownCalibrator = false) {
        // Works on copies in the fixture, so a test can change a field of the record for itself.
        // The copy's calibration pointer has to be turned to mCalibration, or later changes there
        // would not reach the manager. The named model must have a calibration record, since it is
        // dereferenced here.
        mModel = nQVELRU_TEST::modelNamed(name);
        mCalibration = *mModel.calibration;
        if (!ownCalibrator) mCalibration.boardCalibrator = kScriptedCalibrator;
        mModel.calibration = &mCalibration;
        // The table holds addresses inside the fixture, so it must be withdrawn before the fixture
        // goes, as TearDown() does.
        mRecords[0] = &mModel;
        nQVELRLP100::setDeviceModelRecordsForTests(mRecords, 1);
    }
    // The board with password "ab" and a stored reference value of 5 V, the store's device,
    // and the manager as the broker makes it, initialized; the journals start empty.
    void create(const std::string& model = "PXIe-Z866", bool ownCalibrator = false) {
        useModel(model, ownCalibrator);
        nQVELRU_TEST::addEEPROMBoard(mModel.productId);
        part().fields[{kExternal, kPasswordField}] = utf16(u"ab");
        part().fields[{kSelf, kReferenceValueField}] = floatBytes(5.0f);
        for (uint32_t i = 0; i < 0x400; ++i) {
            // The two areas differ at each offset, for example 0x00 against 0x5A at offset 0, so a
            // test that finds them equal afterwards has seen a real copy.
            part().bytes[0x400 + i] = static_cast<uint8_t>(i);         // area 14693
            part().bytes[0x800 + i] = static_cast<uint8_t>(i ^ 0x5A);  // area 14694
        }
        R::scriptTemperatureReading(guid(), 100);  // AD7814: 25 degrees
        // A test that calls create() several times keeps one device and one capability. The commit
        // count therefore runs on from case to case, and such tests compare differences.
        if (mCapability == 0) {
            const C::tObjectID device = C::addDevice(u"", guid(), u"Dev1");
            mCapability = C::addCapability(device, nQHWC100::calibrationCapabilityClassID());
        }
        // Put back on each call, so that a blob committed by an earlier case cannot satisfy a
        // later one.
        C::setBlob(mCapability, kCalibrationImagePropertyKey, kOldBlob);
        mBoard.device = guid();
        // Tests that change mBoard afterwards, such as its external voltage, install the signal
        // again.
        nQEXP200::testing::setAISignalModel(mBoard.signal());
        make();
        tStatus2 status;
        framework().initialize(mHandle, status);
        ASSERT_EQ(status.code, 0);
        // Drops what initialize sent, so that an expected journal begins with the test's own first
        // operation.
        clearJournals();
    }
    // Makes a manager through the class registry without initializing it. Assigning mObject ends
    // the manager held before, and mManager merely borrows the new one: it is valid until mObject
    // is reset or replaced.
    void make() {
        int32_t code = 0;
        nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(M::kClassName, code);
        ASSERT_NE(cls, nullptr);
        mObject = nQVELX100::adoptBrokered(cls->newInstance(code), *cls);
        mManager = nQOBJ100::checkedCast<M>(mObject.get());
        ASSERT_NE(mManager, nullptr);
    }
    nQCAL110::iCalibrationManager& framework() { return *mManager; }
    // The runtimes are noted first because the calls that identify them are erased with the log.
    // With the steps swapped, a runtime set up before the clear would be unknown to later journals
    // and its E entries would be lost.
    void clearJournals() {
        noteEEPROMRuntimes(mModel.eeprom->supervisor, mEEPROMRuntimes);
        R::clearRuntimeCalls();
        K::clearControls();
    }
    static const nQOBJ100::tGUID& guid() { return nQVELRU_TEST::eepromBoardGUID(); }
    static nQVELRK::tEEPROMPart& part() { return K::board(guid()).eeprom; }
    // A missing field and one stored with no bytes both give an empty vector; the tests read
    // empty() as "not written".
    static tBytes field(uint32_t area, uint32_t id) {
        auto found = part().fields.find({area, id});
        return found != part().fields.end() ? found->second : tBytes{};
    }
    // Reading does not clear, so a second call returns the earlier entries too. The qualified name
    // is needed because this member hides the free function.
    tJournal journal() {
        noteEEPROMRuntimes(mModel.eeprom->supervisor, mEEPROMRuntimes);
        return nQVELR100::journal(guid(), mEEPROMRuntimes);
    }

    // For sessions that must open. Tests of refused passwords call the manager directly, since
    // this helper would report the refusal as a failure.
    uint32_t openSession(const char16_t* password = u"ab") {
        uint32_t token = 0;
        tStatus2 status;
        mManager->openSession(tString(password), token, status);
        EXPECT_EQ(status.code, 0);
        EXPECT_NE(token, 0u);
        return token;
    }
    // The token is a copy, so the manager's zeroing of it is checked here and the caller's
    // variable keeps the old value. A test can thus present the same token again after the close.
    // In these tests action 0 stores the session's results and action 1 drops them.
    int32_t closeSession(uint32_t action, uint32_t token) {
        tStatus2 status;
        mManager->closeSession(action, token, status);
        EXPECT_EQ(token, 0u);
        return status.code;
    }
    // Passes the reference through a context under key 8960, together with two fixed values. The
    // context is given the addresses of local variables, which must stay alive until collect()
    // returns. The default of 7.5 is accepted, while 5.999 is refused as out of range.
    int32_t adjust(double reference = 7.5) {
        tStatus2 status;
        nQVAL100::tValue<int32_t> kind(15856), step(14830);
        nQVAL100::tValue<double> value(reference);
        nQCAL110::tCalibrationContext context;
        context.set(8962, &kind);
        context.set(10757, &step);
        context.set(8960, &value);
        mManager->collect(context, status);
        return status.code;
    }
    // Starts from a fresh status, so the code returned belongs to this call and not to an earlier
    // one.
    int32_t selfCalibrate() {
        tStatus2 status;
        mManager->selfCalibrate(status);
        return status.code;
    }
    // The blob committed to the store: the image, the header place, area 14693's words.
    tBytes committedBlob() const {
        return C::committedBlobBytes(mCapability, kCalibrationImagePropertyKey);
    }
    // Built from the part as it is now, so call it after the operation under test. The image is
    // followed by 0x400 more bytes: the first 16 stay zero, and the other 0x3F0 repeat image bytes
    // 0x410 to 0x7FF, that is area 14693 without its first 16 bytes.
    static tBytes expectedBlob() {
        tBytes blob = part().bytes;
        blob.resize(blob.size() + 0x400, 0);
        std::copy_n(part().bytes.begin() + 0x400 + 16, 0x400 - 16,
                    blob.begin() + part().bytes.size() + 16);
        return blob;
    }

    // Survives clearJournals() and grows over the whole test, also across several managers.
    std::set<uint32_t> mEEPROMRuntimes;
    tDeviceModelRecord mModel{};
    tModelCalibrationRecord mCalibration{};
    const tDeviceModelRecord* mRecords[1] = {};
    std::unique_ptr<nQOBJ100::tClassImplementation> mRegistration;
    nQVELRU_TEST::tDravikBoardModel mBoard;
    C::tObjectID mCapability = 0;
    // Stays open when a manager ends, so a test can initialize the next manager on the same
    // handle.
    nQRTL120::tDriverProxy mHandle{nQVELRU_TEST::eepromBoardGUID()};
    nQVELX100::tBrokeredPtr<nQOBJ100::tObject> mObject;
    M* mManager = nullptr;
};

// ---- initialize ----------------------------------------------------------------------------

TEST_F(DravikCalibrationManager, InitializeClonesTheHandleTwiceAndAttachesTheStorage) {
    // Set up by hand, because create() would already have initialized the manager and cleared the
    // journal that is checked here.
    useModel("PCI-Z890");
    nQVELRU_TEST::addEEPROMBoard(mModel.productId);
    make();
    // Taken as a baseline, since the fixture's own handle may already be among the live ones.
    const int64_t handles = R::liveDriverHandles();
    tStatus2 status;
    framework().initialize(mHandle, status);
    ASSERT_EQ(status.code, 0);
    // The manager's clone, the disabler's and the storage's own.
    EXPECT_EQ(R::liveDriverHandles() - handles, 3);
    EXPECT_EQ(journal(), (tJournal{"D11", "D19", "D11"}));
    EXPECT_TRUE(mManager->getStorage()->isAttached());
    EXPECT_FALSE(mManager->getStorage()->isOpen());
    EXPECT_EQ(mManager->getDeviceGUID(), guid());
    // The status goes in clean, so -50150 is the answer to initializing the same manager twice.
    framework().initialize(mHandle, status);
    EXPECT_EQ(status.code, -50150);
}

TEST_F(DravikCalibrationManager, AModelWithoutCalibrationRecordFailsInitializeAndEveryOperation) {
    useModel("PXIe-Z866");
    // Removed after useModel(), which needs the record in order to copy it.
    mModel.calibration = nullptr;
    nQVELRU_TEST::addEEPROMBoard(mModel.productId);
    make();
    tStatus2 status;
    framework().initialize(mHandle, status);
    EXPECT_EQ(status.code, -50150);
    clearJournals();
    // A second status, so that -50004 is the operation's own answer and not the -50150 of
    // initialize carried along.
    tStatus2 later;
    mManager->selfCalibrate(later);
    EXPECT_EQ(later.code, -50004);
    EXPECT_TRUE(journal().empty());
}

// A storage, disabler or handle clone that cannot be had fails initialize; what follows
// answers -50004 and sends nothing.
TEST_F(DravikCalibrationManager, InitializeHoldsUpUnderAllocationFailureAndLeavesOnlyMinus50004) {
    useModel("PXIe-Z866");
    nQVELRU_TEST::addEEPROMBoard(mModel.productId);
    bool onlyMinus50004 = true;
    size_t controlsAfterFailure = 0;
    // Made outside the swept body, so that building the password is not among the steps the sweep
    // disturbs.
    const tString password(u"ab");
    nQVELRU_TEST::sweepAllocationFailures("tDravikCalibrationManager", [&] {
        tDravikCalibrationManager manager;
        nQCAL110::iCalibrationManager& cal = manager;
        tStatus2 status;
        cal.initialize(mHandle, status);
        // A run whose initialize succeeded ends here; what follows concerns managers left
        // uninitialized.
        if (status.code >= 0) return status.code;
        const size_t before = K::controls().size();
        // One status for each operation. With a shared one, the first -50004 would hide what the
        // others answer.
        tStatus2 a, b, c, d;
        uint32_t token = 0;
        manager.openSession(password, token, a);
        manager.selfCalibrate(b);
        manager.getCalibrationDate(0, c);
        manager.restoreCalibration(d);
        // Gathered in plain variables and checked after the sweep, because composing a gtest
        // failure message would itself allocate memory.
        for (int32_t code : {a.code, b.code, c.code, d.code})
            onlyMinus50004 = onlyMinus50004 && code == -50004;
        controlsAfterFailure += K::controls().size() - before;
        return status.code;
    });
    EXPECT_TRUE(onlyMinus50004);
    EXPECT_EQ(controlsAfterFailure, 0u);
}

// ---- sessions ----------------------------------------------------------------------------

TEST_F(DravikCalibrationManager, ASessionWithoutAdjustmentWritesOnlyTheDateIntoArea14694) {
    create();
    const uint32_t token = openSession();
    EXPECT_EQ(mManager->getSessionToken(), token);
    EXPECT_TRUE(mManager->getStorage()->isOpen());
    EXPECT_EQ(closeSession(0, token), 0);
    EXPECT_EQ(journal(), (kSessionOpen + kStoreDate + kClose));
    EXPECT_EQ(field(kExternal, kCalibrationDateField), dateBytes(kNow));
    EXPECT_TRUE(field(kSelf, kCalibrationDateField).empty());
    EXPECT_EQ(C::commitCount(u""), 0u);  // the image is not copied
    EXPECT_TRUE(R::lostEEPROMWrites().empty());

    // The token is gone with the session.
    uint32_t stale = token;
    // The constant `token` still has its old value, since the helper zeroed a copy. Presented
    // again it is refused with -200112, and a refused close leaves the argument as it was.
    tStatus2 status;
    mManager->closeSession(0, stale, status);
    EXPECT_EQ(status.code, -200112);
    EXPECT_EQ(stale, token);
}

TEST_F(DravikCalibrationManager, APasswordIsCheckedAgainstArea14694AndASecondOpenKeepsTheSession) {
    create();
    tStatus2 wrong;
    uint32_t token = 0;
    // A prefix of the stored "ab", so a comparison that stopped at the shorter length would
    // wrongly accept it.
    mManager->openSession(tString(u"a"), token, wrong);
    EXPECT_EQ(wrong.code, -200110);
    EXPECT_EQ(token, 0u);
    // After the mismatch in field 14692 the manager reads field 14691 before it refuses, and it
    // closes the storage it had opened.
    EXPECT_EQ(journal(), (tJournal{"E1", "E255:14694", "E283:14692", "E283:14691", "E4"}));

    token = openSession();
    ASSERT_EQ(adjust(), 0);
    clearJournals();
    // The password is judged before the open session is: the right one gets -224628 because a
    // session exists, the wrong one -200110 as it would without a session.
    for (const char16_t* password : {u"ab", u"x"}) {
        uint32_t second = 0;
        tStatus2 status;
        mManager->openSession(tString(password), second, status);
        EXPECT_EQ(status.code, password[0] == u'x' ? -200110 : -224628);
        EXPECT_EQ(second, 0u);
    }
    // The session's open storage was used as it stands: no open, no close.
    EXPECT_EQ(journal(),
              (tJournal{"E255:14694", "E283:14692", "E255:14694", "E283:14692", "E283:14691"}));
    EXPECT_TRUE(mManager->getStorage()->isOpen());
    EXPECT_TRUE(mManager->isResultValid());
    EXPECT_EQ(closeSession(0, token), 0);
    // The adjustment made before the two refused opens is still stored at the close.
    EXPECT_EQ(field(kExternal, kReferenceValueField), floatBytes(4.75f));
    EXPECT_TRUE(R::lostEEPROMWrites().empty());
}

// closeSession by what the session did: no, a failed or a good adjustment, and another action.
TEST_F(DravikCalibrationManager, ClosingASessionStoresByWhatItDid) {
    const struct {
        const char* name;
        int adjustments;  // 0 none; 1 or 2 good ones
        // What the calibrator fails with. The manager reports a calibrator's -200157 from an
        // adjustment as -200546.
        int32_t adjustmentFailure;
        uint32_t action;
        // What closing the session sends before the storage itself is closed. The D6 of an
        // adjustment's bracket comes after that close and is added below.
        tJournal store;
        // Whether area 14694 receives results and the store gets one new commit.
        bool written;
    } cases[] = {
        {"no adjustment", 0, 0, 0, kStoreDate, false},
        {"failed adjustment", 1, -200157, 0, {"E256"}, false},
        {"good adjustment", 1, 0, 0, kStoreExternal, true},
        {"two adjustments", 2, 0, 0, kStoreExternal, true},
        {"good adjustment dropped", 1, 0, 1, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case relies on a fresh board: the last one expects no reference value although the
        // two before it wrote one.
        create();
        script().adjustment = c.adjustmentFailure;
        const uint32_t token = openSession();
        clearJournals();
        for (int i = 0; i < c.adjustments; ++i)
            EXPECT_EQ(adjust(), c.adjustmentFailure == 0 ? 0 : -200546);
        // Read before the logs are cleared, so it holds what the adjustments alone sent.
        const tJournal adjusting = journal();
        // Control 5 once, whatever the count of adjustments.
        EXPECT_EQ(std::count(adjusting.begin(), adjusting.end(), "D5"), c.adjustments > 0 ? 1 : 0);
        EXPECT_EQ(mManager->isBracketOpen(), c.adjustments > 0);
        clearJournals();
        const uint32_t commits = C::commitCount(u"");
        // The close succeeds even after a failed adjustment, whose code was already returned by
        // adjust().
        EXPECT_EQ(closeSession(c.action, token), 0);
        EXPECT_EQ(journal(),
                  (c.store + kClose + (c.adjustments > 0 ? tJournal{"D6"} : tJournal{})));
        EXPECT_FALSE(mManager->isBracketOpen());
        EXPECT_EQ(!field(kExternal, kReferenceValueField).empty(), c.written);
        if (c.written) {
            EXPECT_EQ(field(kExternal, kReferenceValueField), floatBytes(4.75f));
            EXPECT_EQ(field(kExternal, kCalibrationTemperatureField), floatBytes(25.0f));
            EXPECT_EQ(field(kExternal, kCalibrationDateField), dateBytes(kNow));
            // Restored onto area 14693, then copied into the store.
            EXPECT_TRUE(std::equal(part().bytes.begin() + 0x400, part().bytes.begin() + 0x800,
                                   part().bytes.begin() + 0x800));
            EXPECT_EQ(committedBlob(), expectedBlob());
        }
        EXPECT_EQ(C::commitCount(u"") - commits, c.written ? 1u : 0u);
        // The runtime managers are closed at the end of every store.
        if (c.adjustments > 0) {
            // Asked just after an adjustment, because without one nothing has been set up and
            // there may be no runtime manager to ask.
            EXPECT_FALSE(mManager->getCalPWMRuntimeManager()->isOpen());
            EXPECT_FALSE(mManager->getAIRuntimeManager()->holdsRuntime());
            EXPECT_FALSE(mManager->getAORuntimeManager()->holdsRuntime());
        }
        EXPECT_TRUE(R::lostEEPROMWrites().empty());
        // Ends this case's manager before the next create() replaces the board and the records it
        // works on.
        mObject.reset();
    }
}

TEST_F(DravikCalibrationManager, AnAdjustmentNeedsAReferenceInRangeAndARange) {
    create();
    const uint32_t token = openSession();
    clearJournals();
    EXPECT_EQ(adjust(5.999), -200153);
    EXPECT_TRUE(journal().empty());
    // A refused reference still marks the session as adjusted. That is why the close below does
    // not write the date, as it would for a session without an adjustment.
    EXPECT_TRUE(mManager->isAdjustedInSession());
    EXPECT_EQ(mManager->getAIRuntimeManager(), nullptr);  // nothing set up
    // Changes the record that the initialized manager already uses. The same 7.5 that is normally
    // accepted now ends in -50150, since there is no range to hold it against.
    mCalibration.externalReferenceLimits = nullptr;
    EXPECT_EQ(adjust(7.5), -50150);
    EXPECT_EQ(closeSession(0, token), 0);
    // Adjusted without results: nothing but the close.
    EXPECT_EQ(journal(), (tJournal{"E256"} + kClose));
}

// A second calibration finds the runtime managers that the first store closed: the PWM is
// opened again and the AO runtime manager replaced, and the library gets the new one.
TEST_F(DravikCalibrationManager, ASecondCalibrationReopensWhatTheFirstStoreClosed) {
    create();
    ASSERT_EQ(selfCalibrate(), 0);
    // Good until the next setup, which replaces the object; the pointer must not be used after
    // that.
    tAORefactorRuntimeManager* first = mManager->getAORuntimeManager();
    ASSERT_FALSE(first->holdsRuntime());
    tStatus2 status;
    // Runs the setup on its own, so that the managers can be inspected between it and the
    // calibration. The self-calibration below then starts with them already open.
    mManager->setUpCalibration(status);
    ASSERT_EQ(status.code, 0);
    EXPECT_TRUE(mManager->getCalPWMRuntimeManager()->isOpen());
    EXPECT_TRUE(mManager->getAORuntimeManager()->holdsRuntime());
    EXPECT_EQ(mManager->getLibrary()->getAORuntimeManager(), mManager->getAORuntimeManager());
    EXPECT_EQ(selfCalibrate(), 0);
    EXPECT_EQ(script().calls, (std::vector<std::string>{"self", "self"}));
}

// ---- selfCalibrate -------------------------------------------------------------------------

TEST_F(DravikCalibrationManager, SelfCalibrationOutsideASessionRunsInItsOwnBrackets) {
    create();
    EXPECT_EQ(selfCalibrate(), 0);
    // Control 5 comes before the storage is opened and control 6 after it is closed, so the
    // storage is never open outside the calibration bracket here.
    EXPECT_EQ(journal(), (tJournal{"D5"} + kOpen + tJournal{"E255:14693"} + kStoreSelf + kClose +
                          tJournal{"D6"}));
    EXPECT_FALSE(mManager->isBracketOpen());
    EXPECT_EQ(field(kSelf, kCalibrationTemperatureField), floatBytes(25.0f));
    EXPECT_EQ(field(kSelf, kCalibrationDateField), dateBytes(kNow));
    EXPECT_TRUE(field(kExternal, kCalibrationDateField).empty());
    EXPECT_EQ(committedBlob(), expectedBlob());
    EXPECT_TRUE(R::lostEEPROMWrites().empty());
}

TEST_F(DravikCalibrationManager, SelfCalibrationInsideASessionKeepsItsStorageAndClosesTheBracket) {
    create();
    const uint32_t token = openSession();
    // Leaves a calibration bracket open and results waiting, which the self-calibration must use
    // and preserve.
    ASSERT_EQ(adjust(), 0);
    clearJournals();
    EXPECT_EQ(selfCalibrate(), 0);
    // No control 5 (the adjustment's bracket is open), no open or close, the area back.
    EXPECT_EQ(journal(), (tJournal{"E255:14693"} + kStoreSelf + tJournal{"E255:14694", "D6"}));
    EXPECT_FALSE(mManager->isBracketOpen());
    EXPECT_TRUE(mManager->getStorage()->isOpen());
    clearJournals();
    EXPECT_EQ(closeSession(0, token), 0);
    EXPECT_EQ(journal(), (kStoreExternal + kClose));  // no control 6
    // The adjustment's reference value survived the self-calibration in between, which stored its
    // own results into area 14693.
    EXPECT_EQ(field(kExternal, kReferenceValueField), floatBytes(4.75f));
    EXPECT_TRUE(R::lostEEPROMWrites().empty());
}

TEST_F(DravikCalibrationManager, AFailedSelfCalibrationStoresNothingAndClosesItsBrackets) {
    create();
    // The code -200157 reaches the caller as -200545 from a self-calibration, where an adjustment
    // gives -200546; other codes pass through unchanged, as the second half shows.
    script().selfCalibration = -200157;
    EXPECT_EQ(selfCalibrate(), -200545);
    EXPECT_EQ(journal(),
              (tJournal{"D5"} + kOpen + tJournal{"E255:14693"} + kClose + tJournal{"D6"}));
    EXPECT_FALSE(mManager->isResultValid());

    // Another failure keeps its code.
    clearJournals();
    script().selfCalibration = kFailure;
    EXPECT_EQ(selfCalibrate(), kFailure);
    EXPECT_TRUE(field(kSelf, kCalibrationDateField).empty());
}

TEST_F(DravikCalibrationManager, SelfCalibrationOfADeviceOnAnotherMachineTouchesNothing) {
    create();
    // Moved after initialize, so the refusal comes from selfCalibrate() itself, before control 5
    // and before the calibrator is reached.
    K::board(guid()).machine = "far";
    EXPECT_EQ(selfCalibrate(), -50150);
    EXPECT_TRUE(journal().empty());
    EXPECT_TRUE(script().calls.empty());
}

// ---- restore and the write brackets --------------------------------------------------------

TEST_F(DravikCalibrationManager, RestoreCopiesTheExternalCalibrationAndLoadsTheStore) {
    create();
    tStatus2 status;
    mManager->restoreCalibration(status);
    EXPECT_EQ(status.code, 0);
    // The load comes after the write bracket, so the store receives the image with the restored
    // area in it.
    EXPECT_EQ(journal(), (kOpen + writeBracket({"E270"}) + kLoad + kClose));
    EXPECT_EQ(committedBlob(), expectedBlob());
    EXPECT_TRUE(std::equal(part().bytes.begin() + 0x400, part().bytes.begin() + 0x800,
                           part().bytes.begin() + 0x800));
}

TEST_F(DravikCalibrationManager, PasswordAndInformationStringAreWrittenInTheWriteBracket) {
    create();
    tStatus2 status;
    mManager->changePassword(tString(u"ab"), tString(u"wxyz"), status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(journal(),
              (kCheck + kOpen + tJournal{"E255:14694"} + writeBracket({"E280:14692"}) + kClose));
    EXPECT_EQ(field(kExternal, kPasswordField), utf16(u"wxyz"));

    // Empty, exactly five characters, and two too many. The text "1234567" is cut to "12345" with
    // warning 200013, and the write is still sent.
    for (const char16_t* text : {u"", u"12345", u"1234567"}) {
        SCOPED_TRACE(testing::Message() << std::u16string(text).size() << " characters");
        // Also drops the controls of the previous round's getInfoString(), which are not part of
        // the expected journal.
        clearJournals();
        tStatus2 set;
        mManager->setInfoString(tString(text), set);
        EXPECT_EQ(set.code, std::u16string(text).size() > 5 ? 200013 : 0);
        EXPECT_EQ(journal(), (kOpen + writeBracket({"E280:14690"}) + kClose));
        tStatus2 get;
        EXPECT_EQ(mManager->getInfoString(get).str(), std::u16string(text).substr(0, 5));
        EXPECT_EQ(get.code, 0);
    }
    // With a warning in the status already, no second one.
    tStatus2 warned;
    warned._allocateImplementationObject(1234, "test", "", 0, nullptr);
    mManager->setInfoString(tString(u"abcdefg"), warned);
    EXPECT_EQ(warned.code, 1234);
}

TEST_F(DravikCalibrationManager, APasswordTooLongOrACurrentOneWrongChangesNothing) {
    create();
    tStatus2 tooLong, wrong;
    // The current password is right, so -200109 can come just from the five characters of the new
    // one; four are accepted in the test above. The length is checked before the storage is
    // opened, hence the empty journal.
    mManager->changePassword(tString(u"ab"), tString(u"vwxyz"), tooLong);
    EXPECT_EQ(tooLong.code, -200109);
    EXPECT_TRUE(journal().empty());
    // Here the length is fine and the check runs, so the storage is opened, read and closed, but
    // no write bracket begins.
    mManager->changePassword(tString(u"zz"), tString(u"wxyz"), wrong);
    EXPECT_EQ(wrong.code, -200110);
    EXPECT_EQ(journal(), (tJournal{"E1", "E255:14694", "E283:14692", "E283:14691", "E4"}));
    EXPECT_EQ(field(kExternal, kPasswordField), utf16(u"ab"));
}

TEST_F(DravikCalibrationManager, InsideASessionTheWriteBracketsUseTheSessionsStorage) {
    create();
    const uint32_t token = openSession();
    clearJournals();
    tStatus2 status;
    mManager->changePassword(tString(u"ab"), tString(u"cd"), status);
    mManager->setInfoString(tString(u"hi"), status);
    mManager->getInfoString(status);
    mManager->restoreCalibration(status);
    EXPECT_EQ(status.code, 0);
    // There is no E1 or E4, since the storage is already open. The load after the restore selects
    // area 14693, so the last entry selects 14694 again for the session.
    EXPECT_EQ(journal(),
              (tJournal{"E255:14694", "E283:14692", "E255:14694"} + writeBracket({"E280:14692"}) +
               writeBracket({"E280:14690"}) + tJournal{"E283:14690"} + writeBracket({"E270"}) +
               kLoad + tJournal{"E255:14694"}));
    EXPECT_TRUE(mManager->getStorage()->isOpen());
    EXPECT_EQ(closeSession(0, token), 0);
    // The date of the close lands in area 14694, which confirms that the selection was put back.
    EXPECT_EQ(field(kExternal, kCalibrationDateField), dateBytes(kNow));
    EXPECT_TRUE(R::lostEEPROMWrites().empty());
}

// A failure inside a bracket still ends it and enables the children again.
TEST_F(DravikCalibrationManager, AFailureInsideABracketStillClosesItAndEnablesTheChildren) {
    static const uint8_t kChild[16] = {0xC1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const nQOBJ100::tGUID child(kChild);
    const tJournal withChild = {"D35", "D36"};
    const struct {
        const char* name;
        // The EEPROM primitive control that is made to fail, by its number without the E of the
        // journal.
        uint32_t failingControl;
        std::function<void(M&, tStatus2&)> run;
        tJournal expected;
    } cases[] = {
        {"restore", 270, [](M& m, tStatus2& s) { m.restoreCalibration(s); },
         kOpen + writeBracket({"E270"}, withChild) + kClose},
        {"information string", 280, [](M& m, tStatus2& s) { m.setInfoString(tString(u"x"), s); },
         kOpen + writeBracket({"E280:14690"}, withChild) + kClose},
        {"store of a self-calibration", 268, [](M& m, tStatus2& s) { m.selfCalibrate(s); },
         tJournal{"D5", "E1", "E255:14693", "E256"} + kResultsFields + withChild +
             tJournal{"D12", "E261", "E268", "E262", "D13"} + withChild + kClose + tJournal{"D6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tChildDriverClients clients;
        tChildDriverClients::addChild(child, nQVELRU_TEST::kNewerChildClient);
        create();
        // Set after create(), which adds the board. With a child present, D36 follows D35 in each
        // listing.
        K::board(guid()).children = {child};
        // Armed after create(), so the manager is already initialized when the failure strikes.
        R::failPrimitiveControl(c.failingControl, 1, kFailure);
        tStatus2 status;
        c.run(*mManager, status);
        EXPECT_EQ(status.code, kFailure);
        // The failing control itself is in the journal. In the third case the failed E268 drops
        // the E256 after it and the load, while E262, D13, the second listing of the children, E4
        // and D6 still follow.
        EXPECT_EQ(journal(), (c.expected));
        EXPECT_EQ(tChildDriverClients::events(),
                  (std::vector<nQVELRU_TEST::tChildEvent>{{child, tChildAction::kDisable},
                                                          {child, tChildAction::kEnable}}));
        EXPECT_TRUE(K::openBrackets().empty());
        // The load is not reached after a failed write, so the store keeps its old copy.
        EXPECT_EQ(C::commitCount(u""), 0u);
        mObject.reset();
    }
}

// ---- the getters -----------------------------------------------------------------------------

TEST_F(DravikCalibrationManager, TheGettersAnswerWhatIsStoredOrWhyNot) {
    create();
    // Written straight into the part, past the manager. Area 14694 gets a temperature of exactly
    // 0.0 and no date, so it has nothing to report for either getter.
    part().fields[{kSelf, kCalibrationDateField}] = dateBytes(kNow - 5);
    part().fields[{kExternal, kCalibrationTemperatureField}] = floatBytes(0.0f);
    part().fields[{kSelf, kCalibrationTemperatureField}] = floatBytes(-3.25f);
    // Selector 0 stands for area 14693 and 1 for area 14694; 2 is outside the range.
    const struct {
        uint32_t which;
        int64_t seconds;
        int32_t dateCode;
        double celsius;
        int32_t temperatureCode;
    } cases[] = {
        {0, kNow - 5, 0, -3.25, 0},
        {1, 0, -200543, 0.0, -200544},  // exactly 0.0 stored: none
        {2, 0, -50003, 0.0, -50003},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.which);
        clearJournals();
        tStatus2 date, temperature;
        EXPECT_EQ(mManager->getCalibrationDate(c.which, date).secondsSince1904, c.seconds);
        EXPECT_EQ(date.code, c.dateCode);
        // Compared exactly, which works because -3.25 has an exact float representation and does
        // not change when widened to double.
        EXPECT_EQ(mManager->getCalibrationTemperature(c.which, temperature), c.celsius);
        EXPECT_EQ(temperature.code, c.temperatureCode);
        // A selector out of range is refused after the storage has been opened, so its journal is
        // the open and the close with no area selected and nothing read.
        const tJournal area =
            c.which < 2 ? tJournal{c.which == 0 ? "E255:14693" : "E255:14694"} : tJournal{};
        const tJournal dateRead = c.which < 2 ? tJournal{"E279:14687"} : tJournal{};
        const tJournal temperatureRead = c.which < 2 ? tJournal{"E279:14688"} : tJournal{};
        EXPECT_EQ(journal(),
                  (kOpen + area + dateRead + kClose + kOpen + area + temperatureRead + kClose));
    }
    // Missing values have their own codes in each area: -200541 and -200542 for area 14693,
    // against -200543 and -200544 for area 14694 above.
    part().fields.erase({kSelf, kCalibrationTemperatureField});
    part().fields.erase({kSelf, kCalibrationDateField});
    tStatus2 date, temperature;
    mManager->getCalibrationDate(0, date);
    mManager->getCalibrationTemperature(0, temperature);
    EXPECT_EQ(date.code, -200541);
    EXPECT_EQ(temperature.code, -200542);
}

TEST_F(DravikCalibrationManager, InsideASessionTheGettersSelectTheSessionsAreaAgain) {
    create();
    const uint32_t token = openSession();
    clearJournals();
    tStatus2 status;
    mManager->getCalibrationDate(0, status);
    EXPECT_EQ(status.code, -200541);
    // Reading area 14693 moves the selection, and area 14694 is selected again even though the
    // getter failed. Otherwise the close would write its date into the wrong area.
    EXPECT_EQ(journal(), (tJournal{"E255:14693", "E279:14687", "E255:14694"}));
    EXPECT_TRUE(mManager->getStorage()->isOpen());
    EXPECT_EQ(closeSession(0, token), 0);
    EXPECT_EQ(field(kExternal, kCalibrationDateField), dateBytes(kNow));
}

TEST_F(DravikCalibrationManager, ABoardWithoutTemperatureSensorHasNoCalibrationTemperature) {
    create();
    // Changed in the record after initialize, and the getter answers by it. It refuses before
    // opening the storage, hence the empty journal.
    mCalibration.temperatureSensorKind = 0;
    tStatus2 status;
    EXPECT_EQ(mManager->getCalibrationTemperature(0, status), 0.0);
    EXPECT_EQ(status.code, -200338);
    EXPECT_TRUE(journal().empty());
    // Nor does a store write one.
    ASSERT_EQ(selfCalibrate(), 0);
    EXPECT_TRUE(field(kSelf, kCalibrationTemperatureField).empty());
    EXPECT_EQ(field(kSelf, kCalibrationDateField), dateBytes(kNow));
}

TEST_F(DravikCalibrationManager, TheTemperatureComesFromTheAD7814OrTheCalibrator) {
    for (const char* model : {"PXIe-Z866", "PCI-Z890"}) {
        SCOPED_TRACE(model);
        create(model);
        ASSERT_EQ(selfCalibrate(), 0);
        tStatus2 status;
        // The AD7814 counts quarter degrees, so the scripted reading of 100 is 25.0. The PCI-Z890
        // takes the calibrator's 31.5 instead, and both values are exact as floats.
        EXPECT_EQ(mManager->getCalibrationTemperature(0, status),
                  std::string(model) == "PXIe-Z866" ? 25.0 : 31.5);
        EXPECT_EQ(status.code, 0);
        mObject.reset();
    }
}

TEST_F(DravikCalibrationManager, TheSimpleAnswers) {
    create();
    tStatus2 failed;
    // Starts from a failed status: the maximum length and the support flag are still answered, the
    // record value becomes 0, and the status keeps its code. With a clean status the record value
    // is 12.
    failed._allocateImplementationObject(kFailure, "test", "", 0, nullptr);
    EXPECT_EQ(mManager->getInfoStringMaxLength(failed), 5u);
    EXPECT_TRUE(mManager->isSelfCalibrationSupported(failed));
    EXPECT_EQ(mManager->getCalibrationRecordValue(failed), 0u);
    EXPECT_EQ(failed.code, kFailure);
    tStatus2 clean;
    EXPECT_EQ(mManager->getCalibrationRecordValue(clean), 12u);
    EXPECT_EQ(clean.code, 0);
    EXPECT_TRUE(journal().empty());
}

// ---- end to end, with the boards' own calibrators ---------------------------------------------

class DravikCalibrationEndToEnd : public DravikCalibrationManager,
                                  public ::testing::WithParamInterface<const char*> {};

TEST_P(DravikCalibrationEndToEnd, AnAdjustmentAndTwoSelfCalibrationsThroughTheManager) {
    create(GetParam(), true);
    const uint32_t token = openSession();
    // The voltage on the simulated input has to match the reference passed to adjust(), because
    // the calibrator now really measures it.
    mBoard.externalVolts = 7.5;
    nQEXP200::testing::setAISignalModel(mBoard.signal());
    ASSERT_EQ(adjust(7.5), 0);
    ASSERT_EQ(closeSession(0, token), 0);
    float reference = 0;
    const tBytes stored = field(kExternal, kReferenceValueField);
    ASSERT_EQ(stored.size(), 4u);
    std::memcpy(&reference, stored.data(), 4);
    // A tolerance of 2 mV, since the value is measured through the simulated signal and not taken
    // from a script.
    EXPECT_NEAR(reference, mBoard.referenceVolts, 2e-3);
    EXPECT_EQ(field(kExternal, kCalibrationDateField).size(), 8u);
    // The adjustment's elements, restored onto the self-calibration area.
    size_t external = 0, self = 0;
    for (const auto& [key, value] : part().elements)
        ++(std::get<0>(key) == kExternal ? external : self);
    EXPECT_GT(external, 0u);
    EXPECT_EQ(self, external);
    EXPECT_EQ(committedBlob(), expectedBlob());
    EXPECT_EQ(C::commitCount(u""), 1u);

    // Self-calibrations against the stored reference, twice in the manager's life.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(selfCalibrate(), 0);
        EXPECT_EQ(field(kSelf, kCalibrationDateField).size(), 8u);
        // The session's close made the first commit, so the count is 2 after the first run and 3
        // after the second.
        EXPECT_EQ(C::commitCount(u""), 1u + run);
    }
    tStatus2 status;
    const double celsius = mManager->getCalibrationTemperature(0, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_NEAR(celsius, std::string(GetParam()) == "PXIe-Z866" ? 25.0 : mBoard.temperatureCelsius,
                1.0);
    EXPECT_TRUE(R::lostEEPROMWrites().empty());
    EXPECT_TRUE(K::openBrackets().empty());
    // The last PWM value written to the board is 0, so the calibrations do not leave the output
    // running at a calibration value.
    EXPECT_EQ(R::calPWMValues(guid()).back(), 0u);
}

// A manager that ends while it holds the calibration bracket closes it before its driver
// handles go and stores nothing, so that the next manager on the handle can calibrate; one
// whose bracket was closed sends nothing more.
class DravikManagerEnd : public DravikCalibrationEndToEnd {
  protected:
    // Runs `run` on a new manager, ends the manager and checks what its end sent and kept.
    void endAfter(const std::function<void()>& run, bool holdsBracket) {
        create(GetParam(), true);
        mBoard.externalVolts = 7.5;
        nQEXP200::testing::setAISignalModel(mBoard.signal());
        run();
        // The manager's own flag and the simulated driver's state must agree before the end is
        // tested; otherwise the count of controls 6 below would say nothing.
        ASSERT_EQ(mManager->isBracketOpen(), holdsBracket);
        ASSERT_EQ(K::state(guid()).calibrationOpen, holdsBracket);

        // A copy of the whole part, so that it can be compared after the manager has gone.
        const nQVELRK::tEEPROMPart before = part();
        clearJournals();
        // The log of releases is not cleared, so this count is also the index of the first handle
        // released by the manager's end.
        const size_t releases = R::driverHandleReleases().size();
        mObject.reset();
        std::vector<uint64_t> sixes;
        for (const auto& record : K::controls())
            if (record.device == guid() && record.code == 6) sixes.push_back(record.stamp);
        EXPECT_EQ(sixes.size(), holdsBracket ? 1u : 0u);
        const auto& released = R::driverHandleReleases();
        ASSERT_GT(released.size(), releases);
        if (holdsBracket && !sixes.empty()) {
            // Control 6 has to go out while the handles are still open, so its stamp must lie
            // before that of the first release.
            EXPECT_LT(sixes[0], released[releases].stamp);
        }
        EXPECT_TRUE(K::openBrackets().empty());
        // The adjustment's unsaved changes die with the image.
        EXPECT_TRUE(part() == before) << "the manager's end stored something";

        // The next manager on the same handle opens its session and adjusts.
        make();
        tStatus2 status;
        framework().initialize(mHandle, status);
        ASSERT_EQ(status.code, 0);
        const uint32_t token = openSession();
        EXPECT_EQ(adjust(7.5), 0);
        // Action 1 drops the adjustment, and the bracket is closed all the same.
        EXPECT_EQ(closeSession(1, token), 0);
        EXPECT_TRUE(K::openBrackets().empty());
        mObject.reset();
    }
};

TEST_P(DravikManagerEnd, ClosesTheBracketOfAnAdjustmentWhoseSessionNeverClosed) {
    endAfter(
        [this] {
            // The token is discarded, so nothing can close this session before the manager ends.
            openSession();
            EXPECT_EQ(adjust(7.5), 0);
        },
        true);
}

TEST_P(DravikManagerEnd, ClosesTheBracketOfASelfCalibrationWhoseControl6Failed) {
    endAfter(
        [this] {
            // The failed control 6 leaves the bracket with the manager, which sends it again at
            // its end. The scripted failure must be used up by then, because that second one has
            // to succeed.
            K::failControl(guid(), 6, 1, kFailure);
            EXPECT_EQ(selfCalibrate(), 0);  // that 6 is not reported
        },
        true);
}

TEST_P(DravikManagerEnd, SendsNothingMoreAfterASessionClosedNormally) {
    endAfter(
        [this] {
            const uint32_t token = openSession();
            EXPECT_EQ(adjust(7.5), 0);
            EXPECT_EQ(closeSession(1, token), 0);
        },
        false);
}

INSTANTIATE_TEST_SUITE_P(NewerBoards, DravikManagerEnd, ::testing::Values("PCI-Z890", "PXIe-Z866"),
                         [](const auto& info) {
                             // gtest allows just letters, digits and underscores in the name of a
                             // parameter, so the dash is removed: "PCI-Z890" becomes "PCIZ890".
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

// A derived fixture's instantiation does not run the tests of its base, so this suite needs one of
// its own.
INSTANTIATE_TEST_SUITE_P(NewerBoards, DravikCalibrationEndToEnd,
                         ::testing::Values("PCI-Z890", "PXIe-Z866"), [](const auto& info) {
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
}  // namespace nQVELR100
