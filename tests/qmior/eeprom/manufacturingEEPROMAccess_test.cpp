/*
 * Drives the EEPROM access functions by device name against a simulated board and checks what
 * reaches the hardware. The fixture registers the board in the configuration store and with the
 * driver, a test then makes its calls, and the recorded runtime controls, the bytes in the
 * simulated part and the object counters show the outcome. A successful transfer is a bracket of
 * controls: 260 opens a read or 261 a write, byte controls follow, and 262 ends it. The later
 * tests break one stage at a time, from null arguments and name lookup to model records, the
 * bracket itself and memory allocation.
 */
#include "qmior/eeprom/manufacturingEEPROMAccess.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qhost/testing.h"
#include "qhwc/testing.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qobj/testing.h"
#include "qrtl/testing.h"
#include "qvelrk/testing.h"
#include "support/globalAllocationFailure.h"
#include "support/tEEPROMBoard.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

namespace M = nManufacturingEEPROMAccess;
namespace R = nQRTL100::testing;
using A = tManufacturingEEPROMAccess;
using nQSTAT100::tStatus2;
using nQVELRU_TEST::words;
using nQVELRU_TEST::operator+;
using tBytes = std::vector<uint8_t>;
using tCodes = std::vector<uint32_t>;

constexpr uint32_t kPXIeZ866 = 0x5C60;
// Given to model records that a test builds itself, so that the lookup by product number finds
// those records.
constexpr uint32_t kSyntheticProduct = 0x7777;
constexpr uint32_t kProductNumberProperty = 0x58C00010;

class ManufacturingEEPROMAccess : public nQVELRU_TEST::tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        nameBoard(u"Dev1", kPXIeZ866);
    }
    void TearDown() override {
        // The records a test installs are its own locals, so the pointer to them has to be dropped
        // before another test looks up a model.
        nQVELRLP100::setDeviceModelRecordsForTests(nullptr, 0);
        tStandInFixture::TearDown();
    }

    // A simulated board known to the store and to the driver by the name.
    static void nameBoard(const std::u16string& name, uint32_t product) {
        // The GUID joins the two registrations: the store's device carries the product number, and
        // the driver maps the name to the same GUID. Calling this again with a name already in use
        // points that name at the new board.
        const auto& guid = nQVELRU_TEST::addEEPROMBoard(product, 1);
        const auto device = nCFGDB::testing::addDevice(u"", guid, name);
        nCFGDB::testing::setU32Property(device, kProductNumberProperty, product);
        nQHWC100::testing::setDeviceIdentifier(guid, name);
    }

    // Returned by reference, so a test reads the bytes as the calls under test left them.
    static nQVELRK::tEEPROMPart& part() {
        return nQVELRK::testing::board(nQVELRU_TEST::eepromBoardGUID()).eeprom;
    }

    // The controls sent to the primitive, without the runtime's own 1 and 4 around them.
    static tCodes bracketCodes() {
        // Expects the recording of exactly one runtime. After two calls the inner 4 and 1 would
        // stay in the result, which is why tests clear the recording between calls.
        tCodes codes = R::primitiveControlCodes();
        EXPECT_GE(codes.size(), 2u);
        // EXPECT_GE does not stop the function, and with fewer than two codes front() or the
        // trimmed range below would be invalid.
        if (codes.size() < 2) return codes;
        EXPECT_EQ(codes.front(), 1u);
        EXPECT_EQ(codes.back(), 4u);
        return tCodes(codes.begin() + 1, codes.end() - 1);
    }
    // Keeps the order of the calls, so the last element is the input of the last control sent with
    // that code.
    static std::vector<tBytes> inputsOf(uint32_t code) {
        std::vector<tBytes> inputs;
        for (const auto& record : R::runtimeCalls(R::tRuntimeCall::kControl))
            if (record.code == code) inputs.push_back(record.input);
        return inputs;
    }
};

TEST_F(ManufacturingEEPROMAccess, WritesAndReadsBackBytesByDeviceName) {
    const uint8_t data[3] = {0x11, 0x22, 0x33};
    EXPECT_EQ(writeEEPROM_MultiByte("Dev1", 0x100, data, 3), 0);
    // Each of the three bytes gets its own 264, then 268 commits them before 262 ends the bracket.
    EXPECT_EQ(bracketCodes(), (tCodes{261, 264, 264, 264, 268, 262}));
    // An input starts with the address as a word and ends with the data byte, so the addresses run
    // 0x100, 0x101, 0x102.
    EXPECT_EQ(inputsOf(264), (std::vector<tBytes>{words({0x100, 1}) + tBytes{0x11},
                                                  words({0x101, 1}) + tBytes{0x22},
                                                  words({0x102, 1}) + tBytes{0x33}}));
    EXPECT_EQ(part().bytes[0x101], 0x22);
    R::clearRuntimeCalls();
    uint8_t read[3] = {};
    EXPECT_EQ(readEEPROM_MultiByte("dev1", 0x100, read, 3), 0);  // names ignore ASCII case
    EXPECT_EQ(tBytes(read, read + 3), tBytes(data, data + 3));
    // Unlike the write, a read of several bytes is a single 267 that carries the count, here 3, as
    // its last word.
    EXPECT_EQ(bracketCodes(), (tCodes{260, 267, 262}));
    EXPECT_EQ(inputsOf(267), (std::vector<tBytes>{words({0x100, 1, 3})}));
    uint8_t one = 0;
    EXPECT_EQ(readEEPROM("Dev1", 0x102, &one), 0);
    EXPECT_EQ(one, 0x33);
    // One storage per call, made by name and deleted again; the configuration is made once.
    EXPECT_EQ(nQOBJ100::testing::createdCount("nQVELR100::tMIOEEPROMRuntimeManager"), 3u);
    EXPECT_EQ(nQOBJ100::testing::deletedCount("nQVELR100::tMIOEEPROMRuntimeManager"), 3u);
    EXPECT_EQ(nQHWC100::testing::initializeCalls().size(), 1u);
    EXPECT_EQ(nQHWC100::testing::changeDetectionCalls(), (std::vector<int32_t>{0}));
}

// Compares the whole control sequence of each call, since the functions differ in it: writeEEPROM
// sends 263 without a commit, while the others send 264 and commit with 268 if the bytes were
// accepted.
TEST_F(ManufacturingEEPROMAccess, EachFunctionSendsItsBracket) {
    const uint8_t value = 0x5A;
    const struct {
        const char* name;
        std::function<int32_t()> call;
        // A write of zero bytes still opens, commits and ends, which gives 261, 268, 262.
        tCodes codes;
        // Zero marks a case that sends no byte. The loop then skips the input check, because
        // back() on an empty list is undefined.
        uint32_t byteCode;
        tBytes byteInput;
    } kCases[] = {
        {"writeEEPROM",
         [] { return writeEEPROM("Dev1", 65536, 0x5A); },
         {261, 263, 262},
         263,
         words({65536, 1}) + tBytes{0x5A}},
        // The part refuses the byte, so no commit follows.
        {"setEEPROM",
         [&] { return setEEPROM("Dev1", 65536, &value); },
         {261, 264, 262},
         264,
         words({65536, 1}) + tBytes{0x5A}},
        {"setEEPROM in the part",
         [&] { return setEEPROM("Dev1", 3, &value); },
         {261, 264, 268, 262},
         264,
         words({3, 1}) + tBytes{0x5A}},
        {"writeEEPROM_MultiByte at 65535",
         [] {
             const uint8_t two[2] = {7, 8};
             return writeEEPROM_MultiByte("Dev1", 65535, two, 2);
         },
         {261, 264, 264, 268, 262},
         264,
         words({0, 1}) + tBytes{8}},
        {"writeEEPROM_MultiByte of nothing",
         [] { return writeEEPROM_MultiByte("Dev1", 10, nullptr, 0); },
         {261, 268, 262},
         0,
         {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        R::clearRuntimeCalls();
        c.call();  // 65536 lies past the simulated part, which refuses it
        EXPECT_EQ(bracketCodes(), c.codes);
        if (c.byteCode != 0) {
            // Looks at the last byte only. For the two bytes written at 65535 that is the 8, whose
            // address word has become 0.
            EXPECT_EQ(inputsOf(c.byteCode).back(), c.byteInput);
        }
    }
    // Only the multi-byte write wraps to 16 bits: 65535, then 0.
    EXPECT_EQ(part().bytes[65535], 7);
    EXPECT_EQ(part().bytes[0], 8);
}

// Makes the closing control 262 fail after the transfer itself has succeeded. setEEPROM returns
// that error, whereas the other functions listed here still return 0.
TEST_F(ManufacturingEEPROMAccess, OnlySetEEPROMReportsAFailedEndOfBracket) {
    const uint8_t value = 1;
    uint8_t read = 0;
    const struct {
        const char* name;
        std::function<int32_t()> call;
        int32_t expected;
    } kCases[] = {
        {"setEEPROM", [&] { return setEEPROM("Dev1", 1, &value); }, -88705},
        {"writeEEPROM", [] { return writeEEPROM("Dev1", 1, 1); }, 0},
        {"writeEEPROM_MultiByte", [&] { return writeEEPROM_MultiByte("Dev1", 1, &value, 1); }, 0},
        {"readEEPROM_MultiByte", [&] { return readEEPROM_MultiByte("Dev1", 1, &read, 1); }, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Armed again for each case, because each call sends its own 262.
        R::failPrimitiveControl(262, 1, -88705);
        EXPECT_EQ(c.call(), c.expected);
    }
}

// The second of three byte writes fails, so the third byte and the commit 268 are not sent. The
// closing 262 still goes out, and its success does not replace the -88706 that the caller gets.
TEST_F(ManufacturingEEPROMAccess, AFailureInsideTheBracketSkipsTheRestButEndsAndCloses) {
    const uint8_t data[3] = {1, 2, 3};
    R::failPrimitiveControl(264, 2, -88706);
    EXPECT_EQ(writeEEPROM_MultiByte("Dev1", 0, data, 3), -88706);
    EXPECT_EQ(bracketCodes(), (tCodes{261, 264, 264, 262}));
    // The runtime must be closed on the error path as well.
    EXPECT_EQ(R::liveRuntimes(), 0);
}

// The code set here for unknown identifiers has to come back unchanged, and the lookup has to fail
// before a storage object is created or a control is sent.
TEST_F(ManufacturingEEPROMAccess, AnUnknownNameReturnsTheConfigurationsErrorAndMakesNoStorage) {
    nQHWC100::testing::setUnknownDeviceIdentifierCode(-201003);
    EXPECT_EQ(writeEEPROM("Dev9", 0, 0), -201003);
    EXPECT_EQ(nQOBJ100::testing::createdCount("nQVELR100::tMIOEEPROMRuntimeManager"), 0u);
    EXPECT_TRUE(R::runtimeCalls().empty());
}

TEST_F(ManufacturingEEPROMAccess, NamesAreWidenedInTheCodePageNotByteByByte) {
    nameBoard(u"Ger\u00e4t", kPXIeZ866);
    uint8_t read = 0;
    // The bytes C3 A4 are one character, U+00E4, in UTF-8. Widened one at a time they would become
    // U+00C3 and U+00A4, and the registered name would not match.
    EXPECT_EQ(readEEPROM("Ger\xc3\xa4t", 0, &read), 0);
}

// A configuration whose initialization failed must not be kept, or the second call would go on
// returning -50330.
TEST_F(ManufacturingEEPROMAccess, AFailedCreationOfTheConfigurationIsTriedAgain) {
    nQHWC100::testing::failNthInitialize(1, -50330);
    EXPECT_EQ(writeEEPROM("Dev1", 0, 1), -50330);
    EXPECT_EQ(writeEEPROM("Dev1", 0, 1), 0);
    EXPECT_EQ(nQHWC100::testing::initializeCalls().size(), 2u);
    // Two initializations but one change detection call: that step is reached only once
    // initialization has succeeded.
    EXPECT_EQ(nQHWC100::testing::changeDetectionCalls().size(), 1u);
}

TEST_F(ManufacturingEEPROMAccess, EachCodeWithItsLine) {
    uint8_t byte = 0;
    const uint8_t value = 0;
    // Uses the overloads that take a status, because the plain functions return just a code and
    // the source line would be lost.
    const std::function<void(tStatus2&)> kFunctions[] = {
        [&](tStatus2& s) { M::writeEEPROM("Dev1", 0, 0, s); },
        [&](tStatus2& s) { M::writeEEPROM_MultiByte("Dev1", 0, &value, 1, s); },
        [&](tStatus2& s) { M::readEEPROM_MultiByte("Dev1", 0, &byte, 1, s); },
        [&](tStatus2& s) { M::setEEPROM("Dev1", 0, &value, s); },
        [&](tStatus2& s) { M::readEEPROM("Dev1", 0, &byte, s); },
    };
    const uint32_t kNoEEPROMLines[] = {58, 104, 161, 211, 161};

    // A model without an EEPROM record.
    nQVELRLP100::tDeviceModelRecord withoutEEPROM = *nQVELRLP100::kDeviceModelTable[17];
    withoutEEPROM.productId = kSyntheticProduct;
    withoutEEPROM.eeprom = nullptr;
    const nQVELRLP100::tDeviceModelRecord* records[] = {&withoutEEPROM};
    nQVELRLP100::setDeviceModelRecordsForTests(records, 1);
    nameBoard(u"Dev1", kSyntheticProduct);
    for (size_t i = 0; i < std::size(kFunctions); ++i) {
        SCOPED_TRACE(i);
        tStatus2 status;
        kFunctions[i](status);
        EXPECT_EQ(status.code, kErrNoEEPROM);
        EXPECT_EQ(status.getLine(), kNoEEPROMLines[i]);
        EXPECT_STREQ(status.getSourceFile(), A::kSourceFile);
    }

    // A model whose storage class is of another kind: made, refused, deleted.
    nQVELRLP100::tModelEEPROMRecord otherKind = *nQVELRLP100::kDeviceModelTable[17]->eeprom;
    otherKind.runtimeManager = "nQVELR100::tEEPROMSettings";
    nQVELRLP100::tDeviceModelRecord withOtherKind = withoutEEPROM;
    withOtherKind.eeprom = &otherKind;
    // Replaces the entry in the array that is already installed. This works without a second
    // install because the lookup reads the array through the pointer it was given. The product
    // number was copied along, so Dev1 still resolves to this record.
    records[0] = &withOtherKind;
    for (const auto& function : kFunctions) {
        tStatus2 status;
        function(status);
        EXPECT_EQ(status.code, kErrWrongClass);
        EXPECT_EQ(status.getLine(), A::kNotAStorageLine);
    }
    // One object for each of the five functions, and as many deletions below, so the refused
    // object is not leaked.
    EXPECT_EQ(nQOBJ100::testing::createdCount("nQVELR100::tEEPROMSettings"), 5u);
    EXPECT_EQ(nQOBJ100::testing::deletedCount("nQVELR100::tEEPROMSettings"), 5u);

    // A product no model has.
    nameBoard(u"Dev1", 0x1234);
    for (const auto& function : kFunctions) {
        tStatus2 status;
        function(status);
        EXPECT_EQ(status.code, kErrUnknownProduct);
        EXPECT_EQ(status.getLine(), A::kUnknownProductLine);
        EXPECT_EQ(status.getDescription(), nullptr);
    }
    // Covers all fifteen calls above: none of the three errors may get as far as opening a
    // runtime.
    EXPECT_TRUE(R::runtimeCalls().empty());
}

TEST_F(ManufacturingEEPROMAccess, NullArgumentsAreRefusedBeforeAnythingIsResolved) {
    uint8_t byte = 0;
    const std::function<int32_t()> kCalls[] = {
        [] { return readEEPROM(nullptr, 0, nullptr); },
        [] { return readEEPROM("Dev1", 0, nullptr); },
        [] { return readEEPROM_MultiByte("Dev1", 0, nullptr, 1); },
        [&] { return readEEPROM_MultiByte(nullptr, 0, &byte, 1); },
        [] { return writeEEPROM(nullptr, 0, 0); },
        [] { return writeEEPROM_MultiByte("Dev1", 0, nullptr, 2); },
        [] { return setEEPROM("Dev1", 0, nullptr); },
    };
    for (const auto& call : kCalls) EXPECT_EQ(call(), kErrNullPointer);
    tStatus2 status;
    M::setEEPROM("Dev1", 0, nullptr, status);
    EXPECT_EQ(status.getLine(), A::kNullArgumentLine);
    // Placed ahead of the zero-count read, which is accepted and so may go on to resolve the name.
    EXPECT_TRUE(nQHWC100::testing::initializeCalls().empty());
    // A count of 0 needs no buffer.
    EXPECT_EQ(readEEPROM_MultiByte("Dev1", 0, nullptr, 0), 0);
}

// Every call under the n-th allocation failing, of the platform allocator or the global one:
// an error or success, and the storage, its runtime and the store's objects gone afterwards.
TEST_F(ManufacturingEEPROMAccess, CallsUnderFailingAllocationsLeaveNothingBehind) {
    const uint8_t data[2] = {1, 2};
    for (int allocator = 0; allocator < 2; ++allocator) {
        int failures = 0;
        // Raises n step by step so that the failure moves through the call one allocation at a
        // time. Once n exceeds the number of allocations made, the call simply succeeds.
        for (uint64_t n = 1; n <= 300; ++n) {
            SCOPED_TRACE(n);
            releaseSharedHardwareConfigurationForTests();  // its creation is swept too
            int32_t code = 0;
            if (allocator == 0) nQHOST::testing::failNthAllocation(n);
            {
                // An argument of 0 arms nothing, which leaves the global allocator alone during
                // the platform sweep. The inner scope ends the failure before the checks, which
                // may allocate themselves.
                nQVELRU_TEST::tFailNthGlobalAllocation fail(allocator == 1 ? n : 0);
                code = writeEEPROM_MultiByte("Dev1", 0, data, 2);
            }
            nQHOST::testing::failNthAllocation(0);
            EXPECT_LE(code, 0);
            if (code < 0) ++failures;
            EXPECT_EQ(R::liveRuntimes(), 0);
            EXPECT_EQ(nQOBJ100::testing::liveInstances(), 0);
        }
        // Guards against an empty sweep: if no allocation had been hit, the checks above would
        // pass without proving anything.
        EXPECT_GT(failures, 0);
    }
    // The shared configuration outlives single calls and may hold store references, so it is
    // released before they are counted.
    releaseSharedHardwareConfigurationForTests();
    EXPECT_EQ(nCFGDB::testing::heldReferences(), 0);
}

}  // namespace
}  // namespace nQVELR100
