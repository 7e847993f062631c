// Every registered settings class of the library, created by its registered name: it knows its
// class, writes its default stream, clones to the same stream and survives the runtime's
// recreate-and-read-back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qobj/tClass.h"
#include "qobj/testing.h"
#include "qrtl/iPrimitiveSettings.h"
#include "qrtl/tEnvironmentID.h"
#include "qrtx2/testing.h"
#include "support/registeredClassNames.h"
#include "support/settingsStreams.h"
#include "support/tStandInFixture.h"

namespace {

using nQOBJ100::tTape;
using namespace nQVELRU_TEST;

// The settings classes are the first names of the published list, up to the analog trigger
// settings.
std::vector<std::string> settingsClassNames() {
    // Relies on the order of the published list. The end mark is compared after its name has been
    // added, so the analog trigger settings are part of the result. If the mark were missing, the
    // whole list would be returned.
    std::vector<std::string> names;
    for (const auto& entry : nQVELRU_TEST::kRegisteredClassNames) {
        names.emplace_back(entry.name);
        if (entry.name == "nQVELR100::tAnalogTriggerSettings") break;
    }
    return names;
}

// Reads the object's bytes into a new object of the named class.
void expectRecreatedByHand(const char* name, const nQOBJ100::iExternalizable& object) {
    int32_t status = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(name, status);
    ASSERT_NE(cls, nullptr);
    nQOBJ100::tObject* recreated = cls->newInstance(status);
    // The class hands out a plain object, so the stream interface has to be found at run time; a
    // null here means that the class cannot be streamed.
    auto* streamed = dynamic_cast<nQOBJ100::iExternalizable*>(recreated);
    ASSERT_NE(streamed, nullptr);
    expectReadBack(object, *streamed);
    deleteObject(recreated);
}

class tAllSettingsClassesTest : public nQVELRU_TEST::tStandInFixture {};

TEST_F(tAllSettingsClassesTest, EachRegisteredOneStreamsClonesAndReadsBack) {
    const auto names = settingsClassNames();
    // Guards the cut made by settingsClassNames: a class added before the end mark, or a mark that
    // has moved, changes the count and stops the test here.
    ASSERT_EQ(names.size(), 32u);
    std::vector<std::string> skipped;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        int32_t status = 0;
        nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(name.c_str(), status);
        // A missing name is only noted, so one run checks the other classes and reports the
        // missing ones together at the end.
        if (cls == nullptr) {
            skipped.push_back(name);
            continue;
        }
        nQOBJ100::tObject* object = cls->newInstance(status);
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(status, 0);
        nQOBJ100::tClass* own = object->getClass(status);
        ASSERT_NE(own, nullptr);
        EXPECT_TRUE(own->isSameClass(*cls));
        EXPECT_EQ(std::string(own->getName()), name);

        auto* streamed = dynamic_cast<nQOBJ100::iCloneableExternalizable*>(object);
        ASSERT_NE(streamed, nullptr);
        // Taken before the object is cloned or given to a runtime, this tape is the reference for
        // the clone.
        const tTape defaults = tapeOf(*streamed, status);
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(defaults.empty());

        nQOBJ100::iCloneable* clone = streamed->clone(status);
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(status, 0);
        auto* cloneObject = dynamic_cast<nQOBJ100::tObject*>(clone);
        ASSERT_NE(cloneObject, nullptr);
        EXPECT_TRUE(cloneObject->getClass(status)->isSameClass(*cls));
        EXPECT_EQ(tapeOf(*dynamic_cast<nQOBJ100::iExternalizable*>(clone), status), defaults);
        deleteObject(cloneObject);

        // Not every settings class is a runtime part. The cast decides the route: a null result
        // leads to the read-back by hand.
        if (auto* settings = nQOBJ100::checkedCast<nQRTL100::iPrimitiveSettings>(object)) {
            nQRTX220::testing::tRecordingSettingsManager runtime;
            nQSTAT100::tStatus2 runtimeStatus;
            const uint32_t id = addThroughRuntime(
                runtime, *settings, nQRTL100::tEnvironmentID(1, 0, runtimeStatus), runtimeStatus);
            EXPECT_EQ(runtimeStatus.code, 0);
            ASSERT_EQ(runtime.addedSettings().count(id), 1u);
            // A reference into the runtime's own record, so it is compared before the settings are
            // removed below.
            const auto& snapshot = runtime.addedSettings().at(id).snapshot;
            EXPECT_EQ(snapshot.className, name);
            // The object is streamed again instead of being compared with its defaults, because
            // the base part of the stream carries the runtime id.
            EXPECT_EQ(snapshot.tape, tapeOf(*streamed, status));
            runtime.removeSettings(id, nQRTL100::tEnvironmentID(1, 0, runtimeStatus),
                                   runtimeStatus);
            // The settings go first and their identifier after them, in the reverse order of
            // adding.
            runtime.releasePrimitiveID(id, runtimeStatus);
        } else {
            // A registered identifier, not a runtime part: recreated and read back by hand.
            expectRecreatedByHand(name.c_str(), *streamed);
        }
        // The interface pointers above all point into this one object, so it is deleted once,
        // after their last use.
        deleteObject(object);
    }
    EXPECT_EQ(names.size(), 32u);
    std::string list;
    for (const auto& name : skipped) list += " " + name;
    // Turns the names collected in the loop into a failure, so skipping a class never lets the
    // test pass.
    EXPECT_TRUE(skipped.empty()) << "settings names not registered:" << list;
}

}  // namespace
