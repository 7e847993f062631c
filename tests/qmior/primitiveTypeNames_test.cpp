// The names of the kinds of runtime parts, built with the library's static objects.
#include "qmior/primitiveTypeNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "support/globalAllocationFailure.h"
#include "support/tStandInFixture.h"

namespace {

using nQVELR100::getPrimitiveTypeName;
using nQVELR100::tPrimitiveType;

class PrimitiveTypeNames : public nQVELRU_TEST::tStandInFixture {};

TEST_F(PrimitiveTypeNames, EveryKindAnswersItsText) {
    struct tCase {
        tPrimitiveType type;
        const char* text;
    };
    // The texts are not always the enumerator without its k: kEEPROM answers "tEEPROM", kFREQOUT
    // has a space, and the last one keeps a leading t. Hence each text is spelled out instead of
    // being derived.
    const tCase cases[] = {
        {tPrimitiveType::kAnalogTrigger, "AnalogTrigger"},
        {tPrimitiveType::kCalibrationPWM, "CalibrationPWM"},
        {tPrimitiveType::kTemperatureSensor, "TemperatureSensor"},
        {tPrimitiveType::kEEPROM, "tEEPROM"},
        {tPrimitiveType::kAIRefVoltageController, "AIRefVoltageController"},
        {tPrimitiveType::kAORefVoltageController, "AORefVoltageController"},
        {tPrimitiveType::kAODAC, "AODAC"},
        {tPrimitiveType::kAIScanningFrontEnd, "AIScanningFrontEnd"},
        {tPrimitiveType::kAIADC, "AIADC"},
        {tPrimitiveType::kAITimingController, "AITimingController"},
        {tPrimitiveType::kAIDeviceFIFO, "AIDeviceFIFO"},
        {tPrimitiveType::kAIImmediateTap, "AIImmediateTap"},
        {tPrimitiveType::kAIImmediateDMATap, "AIImmediateDMATap"},
        {tPrimitiveType::kAIInterruptTap, "AIInterruptTap"},
        {tPrimitiveType::kAISubsystem, "AISubsystem"},
        {tPrimitiveType::kAIDMATap, "AIDMATap"},
        {tPrimitiveType::kAIWFNSCPrimitive, "AIWFNSCPrimitive"},
        {tPrimitiveType::kAOTiming, "AOTiming"},
        {tPrimitiveType::kCDIDMATap, "CDIDMATap"},
        {tPrimitiveType::kCDIFIFO, "CDIFIFO"},
        {tPrimitiveType::kCDIInterruptTap, "CDIInterruptTap"},
        {tPrimitiveType::kCDIImmediateTap, "CDIImmediateTap"},
        {tPrimitiveType::kCDODMATap, "CDODMATap"},
        {tPrimitiveType::kCDOFIFO, "CDOFIFO"},
        {tPrimitiveType::kCDOInterruptTap, "CDOInterruptTap"},
        {tPrimitiveType::kCDOImmediateTap, "CDOImmediateTap"},
        {tPrimitiveType::kImmedDigLatchingPrim, "ImmedDigLatchingPrim"},
        {tPrimitiveType::kFREQOUT, "FREQ OUT"},
        {tPrimitiveType::kDravikLineFilterPrimitive, "tDravikLineFilterPrimitive"},
    };
    // Collects distinct kinds, so a row entered twice cannot make up for one left out.
    std::set<tPrimitiveType> seen;
    for (const tCase& c : cases) {
        EXPECT_EQ(getPrimitiveTypeName(c.type), c.text);
        seen.insert(c.type);
    }
    // Works as long as the kinds are numbered without gaps from 0 up to kCount. A kind added to
    // the enumeration without a row here then fails this line.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(tPrimitiveType::kCount));
    // kCount is the first value past the kinds and must answer an empty text instead of reading
    // beyond the names.
    EXPECT_EQ(getPrimitiveTypeName(tPrimitiveType::kCount), "");
}

// Storage that cannot be had while the texts are built is recorded in the list, and the
// texts already in use stay.
TEST_F(PrimitiveTypeNames, StorageFailureIsRecordedAndKeepsTheBuiltTexts) {
    // Fails the first, second and third global allocation of a build in turn, so a build broken
    // off part way is covered too.
    for (uint64_t nth : {1u, 2u, 3u}) {
        SCOPED_TRACE(nth);
        // A new list for each round, so the status read below comes from this round's failure.
        nQVELR100::tStaticObjectList list;
        {
            // Lives in the inner block alone, so the failure is gone before the checks, which may
            // allocate themselves.
            nQVELRU_TEST::tFailNthGlobalAllocation failure(nth);
            nQVELR100::buildPrimitiveTypeNames(list);
        }
        EXPECT_EQ(list.getStatus(), -50352);
    }
    // Asked after three failed rebuilds: a build that cleared the old texts first would show here.
    EXPECT_EQ(getPrimitiveTypeName(tPrimitiveType::kDravikLineFilterPrimitive),
              "tDravikLineFilterPrimitive");
}

}  // namespace
