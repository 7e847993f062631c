// The writer settings of analog output whose factory class name could not get storage.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "qmior/aoRefactor/tAOImmedWriterSettings.h"
#include "qmior/aoRefactor/tAOInterruptWriterSettings.h"
#include "qmior/aoRefactor/tAO_DMAWriterSettings.h"
#include "qobj/testing.h"
#include "support/globalAllocationFailure.h"
#include "support/settingsStreams.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

// Longer than any short-string buffer, so that copying it needs storage.
constexpr const char* kLongName = "nQVELR100::tAOInterruptWriterFactory";

// Gives the three settings types one accessor signature, so that a single table can serve them. It
// returns a reference into the object, so assigning through it changes the settings under test.
template <class T>
tFactoryClassName& nameOf(nQOBJ100::tObject* object) {
    return nQOBJ100::checkedCast<T>(object)->writerBlock.factoryClassName;
}

// Pairs a class name, used to create the settings, with the accessor that reaches the name inside
// them.
struct tWriterCase {
    const char* className;
    std::function<tFactoryClassName&(nQOBJ100::tObject*)> name;
};

const tWriterCase kWriters[] = {
    {tAO_DMAWriterSettings::kClassName, nameOf<tAO_DMAWriterSettings>},
    {tAOImmedWriterSettings::kClassName, nameOf<tAOImmedWriterSettings>},
    {tAOInterruptWriterSettings::kClassName, nameOf<tAOInterruptWriterSettings>},
};

// Found by GoogleTest through the namespace of tWriterCase; a failure then prints the class name
// instead of the raw bytes of the struct.
void PrintTo(const tWriterCase& c, std::ostream* out) { *out << c.className; }

using nQVELRU_TEST::tByName;

class tWriterSettingsTest : public nQVELRU_TEST::tStandInFixture,
                            public ::testing::WithParamInterface<tWriterCase> {};

TEST_P(tWriterSettingsTest, ANameWithoutStorageStopsWriteReadAndClone) {
    tByName writerSettings(GetParam().className);
    tFactoryClassName& name = GetParam().name(writerSettings.object);
    {
        // Only the copy of the name runs in this scope, so the name is marked as failed while the
        // rest of the object stays whole.
        nQVELRU_TEST::tFailNthGlobalAllocation failCopy(1);
        name.assign(kLongName);
    }
    ASSERT_TRUE(name.isAllocationFailed());

    // A status of 0 or the warning 5 becomes -50352, but the earlier error -7 is passed on
    // unchanged. Nothing is written in any of the three cases.
    for (int32_t entry : {0, 5, -7}) {
        nQOBJ100::tRecordingObjectWriter writer;
        int32_t status = entry;
        writerSettings.settings->writeExternal(writer, status);
        EXPECT_TRUE(writer.tape().empty()) << "entered with " << entry;
        EXPECT_EQ(status, entry < 0 ? entry : -50352) << "entered with " << entry;
    }

    // A second object with an intact name supplies a valid stream, so the refused read is due to
    // the failed name and not to the input.
    tByName good(GetParam().className);
    nQOBJ100::tRecordingObjectWriter stream;
    int32_t status = 0;
    good.settings->writeExternal(stream, status);
    nQOBJ100::tBytesObjectReader reader(stream);
    writerSettings.settings->readExternal(reader, status);
    EXPECT_EQ(status, -50352);
    EXPECT_EQ(reader.consumed(), 0u);

    int32_t cloneStatus = 0;
    EXPECT_EQ(writerSettings.settings->clone(cloneStatus), nullptr);
    EXPECT_EQ(cloneStatus, -50352);
    // The two are the objects made by name above; the refused clone must not have created a third.
    EXPECT_EQ(nQOBJ100::testing::createdCount(GetParam().className), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, tWriterSettingsTest, ::testing::ValuesIn(kWriters), [](const auto& info) {
        // Cuts the namespace off, since GoogleTest does not allow colons in test names. The sizeof
        // counts the closing null, so 12 - 1 = 11 characters are dropped.
        return std::string(info.param.className).substr(sizeof("nQVELR100::") - 1);
    });

using tDMAWriterNameTest = nQVELRU_TEST::tStandInFixture;

TEST_F(tDMAWriterNameTest, TheSetterReportsANameWithoutStorageBeforeAndAfterTheCopy) {
    tAO_DMAWriterSettings dma;
    nQSTAT100::tStatus2 status;
    dma.setFactoryClassName("nQVELR100::tAO_DMAWriterFactory", status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(dma.writerBlock.factoryClassName.get(), "nQVELR100::tAO_DMAWriterFactory");
    {
        nQVELRU_TEST::tFailNthGlobalAllocation failCopy(1);
        dma.setFactoryClassName(kLongName, status);
    }
    EXPECT_EQ(status.code, -50352);
    EXPECT_FALSE(status.hasImplementationObject()) << "a plain code, without a source line";

    // The status is fresh and storage works again, yet the setter still reports the failure: a
    // failed name stays failed, and a later good name does not repair it.
    nQSTAT100::tStatus2 later;
    dma.setFactoryClassName("nQVELR100::tAO_DMAWriterFactory", later);
    EXPECT_EQ(later.code, -50352);
}

}  // namespace
}  // namespace nQVELR100
