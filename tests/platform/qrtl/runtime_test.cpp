// The runtime stand-in on its own: lifecycle, ids, hosting by supervisor name, controls,
// injected failures, and the simulated EEPROM primitive over a board's part.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qmior/eeprom/tEEPROMSettings.h"
#include "qobj/testing.h"
#include "qrtl/iRuntime.h"
#include "qrtl/testing.h"
#include "support/tEEPROMBoard.h"
#include "support/tStandInFixture.h"

namespace {

namespace R = nQRTL100::testing;
using nQRTL100::tControlOperation;
using nQRTL100::tFixedSizeControlParameterBlock;
using nQRTL110::iRuntime;
using nQSTAT100::tStatus2;
using nQVELRU_TEST::words;
using nQVELRU_TEST::operator+;
using tBytes = std::vector<uint8_t>;
using R::tEEPROMBracket;

constexpr const char* kZORAEEPROM = "nQVELR100::tZORAEEPROMSupervisor";

// Holds one runtime, one change list and one settings object. SetUp makes none of them: a test
// calls create() itself, so it can first override a supervisor or make a remote runtime instead.
class RuntimeStandIn : public nQVELRU_TEST::tStandInFixture {
  protected:
    // Uses a status of its own because a test may end with an expected error still in mStatus. The
    // list and the runtime go before the base fixture cleans up.
    void TearDown() override {
        tStatus2 status;
        nQRTL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(mList, status);
        nQRTL110::tRuntimeFactory::destroyRuntime(mRuntime, status);
        tStandInFixture::TearDown();
    }

    // ASSERT_NE returns from this function only, so a failure here is recorded but the calling
    // test still runs on.
    void create() {
        mRuntime = nQRTL110::tRuntimeFactory::createRuntime("", mStatus);
        mList = nQRTL100::tRuntimeSpecificationChangeListFactory::createChangeList(mStatus);
        ASSERT_NE(mRuntime, nullptr);
        ASSERT_NE(mList, nullptr);
    }

    // An EEPROM part of the board under the supervisor, reserved and committed.
    uint32_t addEEPROM(const char* supervisor = kZORAEEPROM) {
        nQVELRU_TEST::addEEPROMBoard(0x70AF);
        mSettings.identifier =
            nQRTL100::tGeneralIdentifier(nQVELRU_TEST::eepromBoardGUID(), "tEEPROM", 0, mStatus);
        // The id has to be in the settings before they are added, because the part is later
        // addressed by it.
        const uint32_t id = mRuntime->allocatePrimitiveID(mStatus);
        mSettings.setRuntimePrimitiveID(id, mStatus);
        mList->addPrimitive(mSettings, supervisor, nQRTL100::tEnvironmentID(2, 0, mStatus),
                            mStatus);
        // Only the changes are applied here. The runtime stays in kCreated until a test calls
        // reserve and commit itself. The id is returned even if the apply failed, so callers look
        // at mStatus.
        mRuntime->applyChanges(*mList, mStatus);
        return id;
    }

    // A control with an input of exactly these bytes and an output of `outSize` bytes.
    tBytes control(uint32_t id, uint32_t code, const tBytes& in = {}, uint32_t outSize = 0) {
        tFixedSizeControlParameterBlock input(static_cast<uint32_t>(in.size()));
        tFixedSizeControlParameterBlock output(outSize);
        // Packing the input has its own status, so within this helper only the control call itself
        // can change mStatus.
        tStatus2 block;
        for (uint8_t byte : in) input.writeU8(byte, block);
        // An empty input or a zero outSize is passed as a null pointer, not as a block of size
        // zero.
        mRuntime->control(tControlOperation{id, code}, in.empty() ? nullptr : &input,
                          outSize == 0 ? nullptr : &output, mStatus);
        // Cut at the write position, not at outSize, so an answer shorter than its capacity shows
        // up as a shorter vector.
        return tBytes(output.getBufferPtr(), output.getBufferPtr() + output.getWritePosition());
    }

    // A live reference to the board's own part: a test can set bytes through it behind the
    // primitive's back, and sees there what really got written.
    nQVELRK::tEEPROMPart& part() {
        return nQVELRK::testing::board(nQVELRU_TEST::eepromBoardGUID()).eeprom;
    }
    // A copy of the bytes the primitive works on, which differ from part() while changes are
    // pending. Having no image to copy is recorded as a test failure.
    nQVELRK::tEEPROMPart image() {
        nQVELRK::tEEPROMPart held;
        EXPECT_TRUE(R::eepromImage(nQVELRU_TEST::eepromBoardGUID(), held));
        return held;
    }

    // Tests clear this after an expected error, before they go on to calls that must succeed.
    tStatus2 mStatus;
    iRuntime* mRuntime = nullptr;
    nQRTL100::iRuntimeSpecificationChangeList* mList = nullptr;
    nQVELR100::tEEPROMSettings mSettings;
};

// Steps go from kCreated over kReserved to kCommitted and back the same way. A step out of order
// reports kRuntimeMisused and leaves the state alone: the reserve after the refused commit and the
// uncommit after the refused unreserve both still work.
TEST_F(RuntimeStandIn, StatesFollowTheLifecycleAndRefuseSteps) {
    create();
    EXPECT_EQ(mRuntime->getState(mStatus), iRuntime::kCreated);
    mRuntime->commit(mStatus);  // before reserve
    EXPECT_EQ(mStatus.code, R::kRuntimeMisused);
    mStatus.clear();
    mRuntime->reserve(mStatus);
    EXPECT_EQ(mRuntime->getState(mStatus), iRuntime::kReserved);
    mRuntime->commit(mStatus);
    EXPECT_EQ(mRuntime->getState(mStatus), iRuntime::kCommitted);
    mRuntime->unreserve(mStatus);  // committed: uncommit first
    EXPECT_EQ(mStatus.code, R::kRuntimeMisused);
    mStatus.clear();
    mRuntime->uncommit(mStatus);
    mRuntime->unreserve(mStatus);
    EXPECT_EQ(mRuntime->getState(mStatus), iRuntime::kCreated);
    EXPECT_EQ(mStatus.code, 0);
    // A scripted state lets every step through.
    R::setRuntimeStates(3);
    EXPECT_EQ(mRuntime->getState(mStatus), 3u);
    // The real steps above had already ended in kCreated, so there is nothing reserved to give
    // back.
    mRuntime->unreserve(mStatus);
    EXPECT_EQ(mStatus.code, 0);
}

TEST_F(RuntimeStandIn, IdsCountFromOneAndOnlyAllocatedOnesAreReleased) {
    create();
    EXPECT_EQ(mRuntime->allocatePrimitiveID(mStatus), 1u);
    EXPECT_EQ(mRuntime->allocatePrimitiveID(mStatus), 2u);
    mRuntime->releasePrimitiveID(1, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    // The first release took 1 off the allocated ids, so releasing it again is misuse.
    mRuntime->releasePrimitiveID(1, mStatus);
    EXPECT_EQ(mStatus.code, R::kRuntimeMisused);
}

TEST_F(RuntimeStandIn, PartsAreMadeBySupervisorNameFromReadBackSettings) {
    create();
    const uint32_t id = addEEPROM();
    ASSERT_EQ(mStatus.code, 0);
    // The journal keeps the settings as they were recorded with the call, so class name and id can
    // be checked without the settings object.
    const auto adds = R::runtimeCalls(R::tRuntimeCall::kAddPrimitive);
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0].supervisor, kZORAEEPROM);
    EXPECT_EQ(adds[0].settings.className, "nQVELR100::tEEPROMSettings");
    EXPECT_EQ(adds[0].settings.primitiveID, id);
    // The 2 is the first argument of the tEnvironmentID that addEEPROM passes.
    EXPECT_EQ(adds[0].environmentKind, 2u);
    EXPECT_NE(mRuntime->getPrimitiveSupervisor(id, mStatus), nullptr);
    // Controls reach only parts of the runtime.
    control(id + 1, 260);
    EXPECT_EQ(mStatus.code, R::kRuntimeMisused);
}

TEST_F(RuntimeStandIn, AnUnknownSupervisorIsRefusedUnlessGenericPartsAreAllowed) {
    create();
    // The apply inside addEEPROM is the one that fails here.
    addEEPROM("nQVELR100::tNoSuchSupervisor");
    EXPECT_EQ(mStatus.code, nQOBJ100::testing::kUnknownSupervisor);
    mStatus.clear();
    R::allowGenericSupervisors(true);
    // The same list is applied again: the refused apply did not use up its addition, so the part
    // is made now.
    mRuntime->applyChanges(*mList, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    // The id is 1 because addEEPROM allocated the first one of this runtime. A generic part
    // accepts a code such as 9999 that has no meaning of its own.
    control(1, 9999);
    EXPECT_EQ(mStatus.code, 0);
}

TEST_F(RuntimeStandIn, InjectedFailuresAndScriptedAnswers) {
    create();
    const uint32_t id = addEEPROM();
    // The arguments are the kind of call, which one of them fails, and the code it reports; here
    // the very first reserve.
    R::failRuntimeCall(R::tRuntimeCall::kReserve, 1, -88708);
    mRuntime->reserve(mStatus);
    EXPECT_EQ(mStatus.code, -88708);
    mStatus.clear();
    EXPECT_EQ(mRuntime->getState(mStatus), iRuntime::kCreated);  // nothing changed
    // The 2 lets the first control with code 256 pass and fails the second.
    R::failPrimitiveControl(256, 2, -88709);
    control(id, 256, {}, 4);
    EXPECT_EQ(mStatus.code, 0);
    control(id, 256, {}, 4);
    EXPECT_EQ(mStatus.code, -88709);
    mStatus.clear();
    // The last argument ties the failure to one part. The control below goes to id, not id + 1, so
    // it passes although it is the next one with code 256.
    R::failPrimitiveControl(256, 1, -88710, id + 1);  // another part's control
    control(id, 256, {}, 4);
    EXPECT_EQ(mStatus.code, 0);
    // Six bytes are scripted but the output block holds four, so the answer is 1, 2, 3, 4.
    R::scriptPrimitiveAnswer(256, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(control(id, 256, {}, 4), (tBytes{1, 2, 3, 4}));  // cut at the capacity
}

// A supervisor of the test: it records the steps of all its kind in one list.
class tStepSupervisor : public nQRTL100::iPrimitiveSupervisor {
  public:
    // The list is held by reference and written to until finalize, so it must outlive the
    // supervisor. Tests with a local list therefore destroy the runtime before they return.
    tStepSupervisor(char name, std::vector<std::string>& steps) : mName(name), mSteps(steps) {}
    // Notes the id found in the settings it is given and, if there is one, the current machine's
    // name: "a initialize 1" or "r initialize 1 on labhost".
    void initialize(nQRTL100::iPrimitiveSettings* settings, nQRTL100::tInitializationContext*,
                    tStatus2& status) override {
        const std::string machine = R::currentMachine();
        mSteps.push_back(std::string(1, mName) + " initialize " +
                         std::to_string(settings->getRuntimePrimitiveID(status)) +
                         (machine.empty() ? "" : " on " + machine));
    }
    void applySettings(nQRTL100::iPrimitiveSettings*, tStatus2&) override { note("apply"); }
    void prepare(void*, tStatus2&) override { note("prepare"); }
    void reserve(tStatus2&) override { note("reserve"); }
    void commit(tStatus2&) override { note("commit"); }
    void uncommit(tStatus2&) override { note("uncommit"); }
    void unreserve(tStatus2&) override { note("unreserve"); }
    void finalize(tStatus2&) override { note("finalize"); }
    // Answers the input word plus the control code, so the result proves that both arrived: input
    // 10 with code 5 gives 15. Without an input the word counts as 0.
    void control(uint32_t code, nQRTL100::iControlParameterBlock* input,
                 nQRTL100::iControlParameterBlock* output, tStatus2& status) override {
        uint32_t value = 0;
        if (input != nullptr) input->readU32(value, status);
        if (output != nullptr) output->writeU32(value + code, status);
    }
    void reservedOperation9(tStatus2&) override {}
    void reservedOperation10(tStatus2&) override {}

  private:
    void note(const char* step) { mSteps.push_back(std::string(1, mName) + " " + step); }
    char mName;
    std::vector<std::string>& mSteps;
};

TEST_F(RuntimeStandIn, SupervisorsGetRecreatedSettingsStepsInOrderAndTheirControls) {
    std::vector<std::string> steps;
    // Post-incremented in the factory below, so the supervisors are named in the order they are
    // made: a, then b. The factory holds references to next and steps and must not run after this
    // test returns.
    char next = 'a';
    R::overrideSupervisor("test::tStepSupervisor",
                          [&] { return std::make_unique<tStepSupervisor>(next++, steps); });
    create();
    for (int i = 0; i < 2; ++i) {
        const uint32_t id = mRuntime->allocatePrimitiveID(mStatus);
        // One settings object serves both additions. By the time the changes are applied it holds
        // id 2, yet the first supervisor is initialized with 1, so the list must keep the content
        // as it was when added, not a reference.
        mSettings.setRuntimePrimitiveID(id, mStatus);
        mList->addPrimitive(mSettings, "test::tStepSupervisor",
                            nQRTL100::tEnvironmentID(1, 0, mStatus), mStatus);
    }
    mRuntime->applyChanges(*mList, mStatus);
    mRuntime->reserve(mStatus);
    mRuntime->commit(mStatus);
    mRuntime->uncommit(mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // All parts are initialized first. Then reserve takes each part through prepare and reserve
    // before it turns to the next, commit runs in the order of adding, and uncommit runs
    // backwards.
    EXPECT_EQ(steps, (std::vector<std::string>{"a initialize 1", "b initialize 2", "a prepare",
                                               "a reserve", "b prepare", "b reserve", "a commit",
                                               "b commit", "b uncommit", "a uncommit"}));
    // Id 2 is the supervisor b. The runtime is only reserved at this point, after the uncommit,
    // and still passes controls on.
    EXPECT_EQ(control(2, 5, words({10}), 4), words({15}));
    tStatus2 status;
    // Done here and not left to TearDown, because finalize still writes into the local steps.
    nQRTL110::tRuntimeFactory::destroyRuntime(mRuntime, status);
    EXPECT_EQ(steps.back(), "a finalize");  // parts end in reverse order
}

TEST_F(RuntimeStandIn, ARemoteRuntimesSupervisorsRunOnItsHost) {
    std::vector<std::string> steps;
    R::overrideSupervisor("test::tStepSupervisor",
                          [&] { return std::make_unique<tStepSupervisor>('r', steps); });
    // create() always passes an empty host name, so this test makes the runtime and the list
    // itself; TearDown still destroys the list.
    mRuntime = nQRTL110::tRuntimeFactory::createRuntime("labhost", mStatus);
    mList = nQRTL100::tRuntimeSpecificationChangeListFactory::createChangeList(mStatus);
    mSettings.setRuntimePrimitiveID(mRuntime->allocatePrimitiveID(mStatus), mStatus);
    mList->addPrimitive(mSettings, "test::tStepSupervisor", nQRTL100::tEnvironmentID(1, 0, mStatus),
                        mStatus);
    mRuntime->applyChanges(*mList, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"r initialize 1 on labhost"}));
    EXPECT_EQ(R::currentMachine(), "");  // back home afterwards
    tStatus2 status;
    nQRTL110::tRuntimeFactory::destroyRuntime(mRuntime, status);  // before the steps go
    EXPECT_EQ(steps.back(), "r finalize");
}

TEST_F(RuntimeStandIn, ARegisteredClassThatIsNoSupervisorIsRefused) {
    create();
    const uint32_t id = mRuntime->allocatePrimitiveID(mStatus);
    mSettings.setRuntimePrimitiveID(id, mStatus);
    // This name can be created by the class registry, but it names the settings class, so finding
    // a class is not enough for it to host a part.
    mList->addPrimitive(mSettings, "nQVELR100::tEEPROMSettings",
                        nQRTL100::tEnvironmentID(1, 0, mStatus), mStatus);
    mRuntime->applyChanges(*mList, mStatus);
    EXPECT_EQ(mStatus.code, nQOBJ100::testing::kUnknownSupervisor);
    // The refusal must also delete whatever was created by class name on the way.
    EXPECT_EQ(nQOBJ100::testing::liveInstances(), 0);
}

// ---- the EEPROM primitive --------------------------------------------------------------------

TEST_F(RuntimeStandIn, EEPROMWritesReachThePartOnlyInsideAWriteBracket) {
    // Code 261 opens the write bracket and 262 closes it. Writes inputs are an offset and a byte
    // count as 32-bit words, then the bytes themselves.
    create();
    const uint32_t id = addEEPROM();
    // 263 writes through, but outside a write bracket only into the image.
    control(id, 263, words({10, 1}) + tBytes{0xAA});
    EXPECT_EQ(image().bytes[10], 0xAA);
    // The write is in the image but has not reached the part, as no bracket is open yet.
    EXPECT_EQ(part().bytes[10], 0);
    control(id, 261);
    control(id, 263, words({11, 1}) + tBytes{0xBB});
    EXPECT_EQ(part().bytes[11], 0xBB);
    // 264 stays in the image until 268.
    control(id, 264, words({12, 2}) + tBytes{1, 2});
    EXPECT_EQ(part().bytes[12], 0);
    control(id, 268);
    EXPECT_EQ(part().bytes[12], 1);
    EXPECT_EQ(part().bytes[10], 0xAA);  // the commit takes the whole image
    control(id, 262);
    EXPECT_EQ(mStatus.code, 0);
    // The 268 above brought every pending change to the part, so closing the bracket leaves
    // nothing to report as lost.
    EXPECT_TRUE(R::lostEEPROMWrites().empty());
    // 268 and 270 outside a write bracket.
    control(id, 268);
    EXPECT_EQ(mStatus.code, nQOBJ100::testing::kEEPROMWriteOutsideBracket);
    mStatus.clear();
    control(id, 270);
    EXPECT_EQ(mStatus.code, nQOBJ100::testing::kEEPROMWriteOutsideBracket);
}

// A 260 takes a fresh image from the part, except inside a bracket, where the image and its
// pending changes stay. Changes that never reached the part are listed as lost, with byReload
// telling a reload from the end of the primitive.
TEST_F(RuntimeStandIn, EEPROMImageIsRetakenAtBeginReadWithNoBracketOpen) {
    create();
    const uint32_t id = addEEPROM();
    control(id, 264, words({5, 1}) + tBytes{7});  // before any bracket, as calibration does
    control(id, 261);
    control(id, 260);  // inside a bracket: no reload
    EXPECT_EQ(image().bytes[5], 7);
    control(id, 262);
    control(id, 260);  // a reload drops the change
    EXPECT_EQ(image().bytes[5], 0);
    ASSERT_EQ(R::lostEEPROMWrites().size(), 1u);
    EXPECT_TRUE(R::lostEEPROMWrites()[0].byReload);
    // The journal holds the five controls so far: 264, 261, 260, 262, 260. Index 2 is the 260
    // inside the bracket and index 4 the one after it.
    const auto controls = R::runtimeCalls(R::tRuntimeCall::kControl);
    EXPECT_EQ(controls[2].bracket, tEEPROMBracket::kWrite);  // the 260 inside the bracket
    EXPECT_EQ(controls[4].bracket, tEEPROMBracket::kNone);
    // Changes left without 268 are lost when the primitive ends.
    control(id, 264, words({6, 1}) + tBytes{8});
    tStatus2 status;
    nQRTL110::tRuntimeFactory::destroyRuntime(mRuntime, status);
    // The list of losses is kept outside the runtime, so it can still be read after the runtime is
    // destroyed. Entry 0 is the earlier reload, entry 1 the byte at offset 6.
    ASSERT_EQ(R::lostEEPROMWrites().size(), 2u);
    EXPECT_FALSE(R::lostEEPROMWrites()[1].byReload);
    EXPECT_EQ(part().bytes[6], 0);
}

TEST_F(RuntimeStandIn, EEPROMAnswersReadsFromItsImage) {
    create();
    const uint32_t id = addEEPROM();
    // Set on the part directly, so the 260 below is needed to bring both bytes into the image that
    // answers the reads.
    part().bytes[0x400] = 0x5A;
    part().bytes[0x403] = 0xA5;
    control(id, 260);
    EXPECT_EQ(control(id, 257, words({14693}), 8), words({0x400, 0x400}));
    EXPECT_EQ(control(id, 258, {}, 4), words({65536}));
    // Offset 0x400 with 4 bytes covers 0x400 to 0x403: the two bytes set above at either end and
    // zeros between them.
    EXPECT_EQ(control(id, 265, words({0x400, 4}), 4), (tBytes{0x5A, 0, 0, 0xA5}));
    EXPECT_EQ(control(id, 267, words({0x400, 4, 1}), 4), (tBytes{0x5A, 0, 0, 0xA5}));
    // 255 selects an area and 256 answers the selected one.
    control(id, 255, words({14694}));
    EXPECT_EQ(control(id, 256, {}, 4), words({14694}));
    // A string field answers its bytes, at most 10, zero-padded.
    control(id, 280, words({14690, 4}) + tBytes{'a', 0, 0, 0});
    // 12 bytes are asked for, more than a string field can hold. The answer still has the full 12,
    // the rest being zeros.
    EXPECT_EQ(control(id, 282, words({14690, 12}), 12),
              (tBytes{'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    R::scriptEEPROMValue285(0x12345678);
    EXPECT_EQ(control(id, 285, {}, 4), words({0x12345678}));
    EXPECT_EQ(mStatus.code, 0);
}

TEST_F(RuntimeStandIn, EEPROMRefusesMalformedBlocks) {
    create();
    const uint32_t id = addEEPROM();
    // Each block breaks one rule. The 264 starts at 65535 and takes 2 bytes, so it would end at
    // 65537, past the 65536 that code 258 answers; the 280 brings 12 bytes for a field of 10.
    const struct {
        uint32_t code;
        tBytes input;
    } kCases[] = {
        {263, words({1, 2}) + tBytes{1, 2}},        // more than one byte
        {264, words({65535, 2}) + tBytes{1, 2}},    // past the part
        {255, words({14695})},                      // no such area
        {280, words({14690, 12}) + tBytes(12, 1)},  // a string field holds 10 bytes
        {260, words({0})},                          // input where none belongs
        {266, {}},                                  // no such code
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.code);
        // Without this the error of the case before would satisfy the check for the next one.
        mStatus.clear();
        control(id, c.code, c.input);
        EXPECT_EQ(mStatus.code, R::kBadPrimitiveControl);
    }
}

TEST_F(RuntimeStandIn, EEPROMRestoreCopiesTheExternalAreaButNotItsFields) {
    create();
    const uint32_t id = addEEPROM();
    // One byte at 0x800 and one field under area 14694 are put on the part, so that both kinds of
    // content are there to be copied or left.
    part().bytes[0x800] = 9;
    part().fields[{14694, 14690}] = {'x', 0};
    // Loads the byte into the image. It has to come before the 261, as inside a bracket no image
    // is taken.
    control(id, 260);
    control(id, 261);
    control(id, 270);
    // The byte from 0x800 arrives 0x400 lower, and on the part itself without a separate 268.
    EXPECT_EQ(part().bytes[0x400], 9);
    // Fields are keyed by area and field, so a copied field would show up under 14693.
    EXPECT_EQ(part().fields.count({14693, 14690}), 0u);
    EXPECT_EQ(mStatus.code, 0);
}

}  // namespace
