// Every registered concrete class, with each allocation failing in turn: created by its name,
// cloned, its default stream written and read back into a second instance made by name. A
// null object or an error status, never success with less, and nothing left. One CTest case
// per class; a class registered later joins by its published name.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "qobj/iCloneable.h"
#include "qobj/tBytesObjectReader.h"
#include "qobj/tClass.h"
#include "qobj/tRecordingObjectWriter.h"
#include "qobj/testing.h"
#include "support/allocationFailureSweep.h"
#include "support/registeredClassNames.h"
#include "support/tStandInFixture.h"

namespace nQVELRU_TEST {
namespace {

// The concrete published names that the library registers (its registrations run when it is
// loaded, before the test cases are made).
std::vector<std::string> concreteNames() {
    std::vector<std::string> names;
    for (const auto& entry : kRegisteredClassNames) {
        if (entry.isAbstract) continue;
        int32_t status = 0;
        const std::string name(entry.name);
        if (nQOBJ100::tClass::forName(name.c_str(), status) != nullptr) names.push_back(name);
    }
    return names;
}

void deleteThroughClass(nQOBJ100::tObject* object) {
    if (object == nullptr) return;
    int32_t status = 0;
    if (nQOBJ100::tClass* cls = object->getClass(status)) cls->deleteInstance(object, status);
}

// What one run made; released unarmed through the objects' own classes.
struct tMade {
    nQOBJ100::tObject* object = nullptr;
    nQOBJ100::iCloneable* clone = nullptr;
    nQOBJ100::tObject* recreated = nullptr;
    nQOBJ100::tRecordingObjectWriter written;
    nQOBJ100::tRecordingObjectWriter cloneWritten;
    nQOBJ100::tRecordingObjectWriter readBack;
    bool streamed = false;

    void release() {
        deleteThroughClass(dynamic_cast<nQOBJ100::tObject*>(clone));
        deleteThroughClass(recreated);
        deleteThroughClass(object);
        *this = tMade();
    }
    tMade() = default;
    tMade& operator=(tMade&& other) noexcept {
        object = other.object;
        clone = other.clone;
        recreated = other.recreated;
        streamed = other.streamed;
        written = std::move(other.written);
        cloneWritten = std::move(other.cloneWritten);
        readBack = std::move(other.readBack);
        return *this;
    }
};

// Creates, clones, writes and reads back; answers the first failure's code.
int32_t createCloneWriteAndReadBack(const std::string& name, tMade& made) {
    int32_t status = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(name.c_str(), status);
    if (cls == nullptr) return status;
    made.object = cls->newInstance(status);
    if (made.object == nullptr) return status < 0 ? status : -1;
    auto* streamed = dynamic_cast<nQOBJ100::iCloneableExternalizable*>(made.object);
    if (streamed == nullptr) return status;
    made.streamed = true;
    streamed->writeExternal(made.written, status);
    if (status < 0) return status;
    made.clone = streamed->clone(status);
    if (made.clone == nullptr) return status < 0 ? status : -1;
    if (auto* copy = dynamic_cast<nQOBJ100::iExternalizable*>(made.clone))
        copy->writeExternal(made.cloneWritten, status);
    if (status < 0) return status;
    made.recreated = cls->newInstance(status);
    auto* target = dynamic_cast<nQOBJ100::iExternalizable*>(made.recreated);
    if (target == nullptr) return status < 0 ? status : -1;
    nQOBJ100::tBytesObjectReader reader(made.written);
    target->readExternal(reader, status);
    if (status < 0) return status;
    if (reader.remaining() != 0) return -2;
    target->writeExternal(made.readBack, status);
    return status;
}

std::string describe(const tMade& made) {
    if (made.object == nullptr) return "";
    if (!made.streamed) return "created";
    return "written:\n" + nQOBJ100::printTape(made.written.tape()) + "clone:\n" +
           nQOBJ100::printTape(made.cloneWritten.tape()) + "read back:\n" +
           nQOBJ100::printTape(made.readBack.tape());
}

class RegisteredClassAllocationSweep : public tStandInFixture,
                                       public ::testing::WithParamInterface<std::string> {};

TEST_P(RegisteredClassAllocationSweep, CreateCloneWriteAndReadBackHoldUp) {
    tMade made;
    const tSweepReport report = sweepAllocationFailures(
        GetParam(), tSweepWork{[&] { return createCloneWriteAndReadBack(GetParam(), made); },
                               [&] { return describe(made); }, [&] { made.release(); }});
    EXPECT_GT(report.platformFailures + report.globalFailures, 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryConcreteClass, RegisteredClassAllocationSweep,
                         ::testing::ValuesIn(concreteNames()), [](const auto& info) {
                             std::string name;
                             for (char c : info.param) name += std::isalnum(c) ? c : '_';
                             return name;
                         });

}  // namespace
}  // namespace nQVELRU_TEST
