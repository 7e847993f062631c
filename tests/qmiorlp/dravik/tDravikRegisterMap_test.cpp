/*
 * Checks the field lookup of the register descriptors and the slot map that leads to them, both
 * against literal expectations. A case picks a descriptor by its index in kRegisterDescriptors and
 * asks it for a field's mask and shift, passing a status that carries errors in and out. Covered
 * are valid and absent fields, field numbers past the end, a status that already holds an error,
 * and slots with and without a register.
 */
#include "qmiorlp/dravik/tDravikRegisterMap.h"

#include <gtest/gtest.h>

#include "qmior/status.h"
#include "support/tStandInFixture.h"

namespace {

using namespace nQVELRLP100::nDravik;

class tDravikRegisterMapTest : public nQVELRU_TEST::tStandInFixture {};

// The mask is expected in its place within the register and the shift is the number of its lowest
// set bit: 0x3800 has bits 11 to 13 set, so the shift is 11. An absent field answers 0 for both
// and leaves the status at 0.
TEST_F(tDravikRegisterMapTest, sampleOfFields) {
    struct tCase {
        uint32_t reg, field, mask, shift;
    };
    const tCase cases[] = {
        {0, 0, 0xFFFF, 0},      {0, 1, 0x3, 0},
        {0, 2, 0, 0},  // absent field
        {0, 6, 0xC0, 6},        {0, 8, 0x400, 10},
        {1, 10, 0x3800, 11},    {2, 11, 0, 0},
        {2, 13, 0x8000, 15},    {3, 5, 0, 0},
        {3, 6, 0x20, 5},        {3, 16, 0x8000, 15},
        {5, 9, 0xF00, 8},       {6, 9, 0x300, 8},
        {6, 12, 0, 0},          {7, 4, 0xF000, 12},
        {9, 4, 0, 0},           {9, 9, 0x100, 8},
        {11, 0, 0xFF, 0},       {11, 4, 0xF8, 3},
        {12, 0, 0xFFFFFFFF, 0}, {12, 32, 0x80000000, 31},
        {13, 3, 0x7C00, 10},    {17, 2, 0x3E0, 5},
        {18, 1, 0x1F, 0},       {19, 16, 0xC0000000, 30},
        {20, 8, 0xC000, 14},    {21, 4, 0x80, 7},
        {22, 2, 0, 0},          {22, 8, 0x3000, 12},
        {23, 4, 0x100, 8},      {24, 0, 0xFF, 0},
        {24, 1, 0x1, 0},
    };
    for (const tCase& c : cases) {
        // A new status per case keeps an error in one case from turning the next answers into all
        // ones.
        nQSTAT100::tStatus2 status;
        const tRegisterDescriptor& reg = kRegisterDescriptors[c.reg];
        EXPECT_EQ(reg.fieldMask(c.field, &status), c.mask) << c.reg << "/" << c.field;
        EXPECT_EQ(reg.fieldShift(c.field, &status), c.shift) << c.reg << "/" << c.field;
        EXPECT_EQ(status.code, 0);
    }
}

TEST_F(tDravikRegisterMapTest, aFieldBeyondTheLastIsReportedWithTheAccessorsLine) {
    struct tCase {
        uint32_t reg, field, maskLine, shiftLine;
    };
    // Fields 9 and 33 are one past the last valid ones, 8 and 32. The expected lines are literals,
    // and in these rows the shift accessor reports 12 lines after the mask accessor.
    const tCase cases[] = {{0, 9, 1956, 1968},
                           {12, 33, 14131, 14143},
                           {18, 2, 17130, 17142},
                           {24, 2, 21401, 21413},
                           {3, 0xFFFFFFFF, 8308, 8320}};
    for (const tCase& c : cases) {
        const tRegisterDescriptor& reg = kRegisterDescriptors[c.reg];
        nQSTAT100::tStatus2 mask;
        EXPECT_EQ(reg.fieldMask(c.field, &mask), 0xFFFFFFFFu);
        EXPECT_EQ(mask.code, -50003);
        EXPECT_STREQ(mask.getSourceFile(), "objects\\codegen\\qvelr\\qmiorlp\\dravik\\tDravik");
        EXPECT_EQ(mask.getLine(), c.maskLine);
        nQSTAT100::tStatus2 shift;
        nQVELR100::setCode(shift, 50202);  // a warning gives way
        EXPECT_EQ(reg.fieldShift(c.field, &shift), 0xFFFFFFFFu);
        EXPECT_EQ(shift.code, -50003);
        EXPECT_EQ(shift.getLine(), c.shiftLine);
        // Without a status nothing is reported.
        EXPECT_EQ(reg.fieldMask(c.field, nullptr), 0xFFFFFFFFu);
        EXPECT_EQ(reg.fieldShift(c.field, nullptr), 0xFFFFFFFFu);
    }
    // The last field of each of those registers is still inside.
    EXPECT_EQ(kRegisterDescriptors[0].fieldMask(8, nullptr), 0x400u);
    EXPECT_EQ(kRegisterDescriptors[12].fieldShift(32, nullptr), 31u);
}

// An incoming error wins: its code stays -50150 instead of becoming -50003, and no implementation
// object is attached to it.
TEST_F(tDravikRegisterMapTest, anErrorInTheStatusAnswersAllOnes) {
    nQSTAT100::tStatus2 status;
    nQVELR100::setCode(status, -50150);
    EXPECT_EQ(kRegisterDescriptors[4].fieldMask(1, &status), 0xFFFFFFFFu);
    EXPECT_EQ(kRegisterDescriptors[4].fieldShift(20, &status), 0xFFFFFFFFu);
    EXPECT_EQ(status.code, -50150);
    EXPECT_FALSE(status.hasImplementationObject());
}

TEST_F(tDravikRegisterMapTest, slotMapLeadsToTheRegisters) {
    struct tCase {
        uint32_t slot;
        int reg;  // -1: empty
    };
    const tCase cases[] = {{0, -1},   {4, -1},   {5, 0},      {6, -1},   {16, 1},   {38, 2},
                           {39, 3},   {44, 4},   {45, -1},    {46, 5},   {51, 10},  {52, -1},
                           {63, 11},  {67, 12},  {86, 13},    {91, 18},  {92, -1},  {94, 19},
                           {96, 21},  {104, 22}, {105, 23},   {106, -1}, {164, -1}, {165, 24},
                           {172, 24}, {173, -1}, {100000, -1}};
    for (const tCase& c : cases)
        EXPECT_EQ(findRegisterBySlot(c.slot), c.reg < 0 ? nullptr : &kRegisterDescriptors[c.reg])
            << c.slot;
    // The cases above are samples; the count catches an entry added or lost elsewhere. Slots may
    // share a register, as 165 and 172 do with register 24.
    int occupied = 0;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) occupied += kRegisterSlots[slot] != nullptr;
    EXPECT_EQ(occupied, 32);
}

}  // namespace
