// Every class the library registers is one of its published names, and behaves as its frame
// promises when created by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "package/tStaticObjects.h"
#include "qobj/tClass.h"
#include "qobj/testing.h"
#include "support/registeredClassNames.h"
#include "support/tStandInFixture.h"

namespace {

using nQVELRU_TEST::kRegisteredClassNames;

class RegisteredClasses : public nQVELRU_TEST::tStandInFixture {};

// Finds the table entry with exactly this name, or null when there is none. The loop must bind by
// reference, because the address returned has to point into the table and not at a loop copy.
const nQVELRU_TEST::tRegisteredName* findPublished(const std::string& name) {
    for (const auto& entry : kRegisteredClassNames)
        if (entry.name == name) return &entry;
    return nullptr;
}

// Copies the names into strings so that later searches compare their text and not the addresses of
// the C strings.
std::vector<std::string> pluginNames() {
    std::vector<std::string> names;
    for (const char* name : nQVELR100::staticObjects().getRegisteredNames()) names.push_back(name);
    return names;
}

TEST_F(RegisteredClasses, EveryRegisteredNameIsPublishedAndUnique) {
    EXPECT_EQ(nQVELR100::staticObjects().getStatus(), 0);
    const auto names = pluginNames();
    // Every name the library registered is known to the broker.
    const auto known = nQOBJ100::testing::registeredNames();
    // The broker may know more names than the library registered, so the check runs in this
    // direction only.
    for (const auto& name : names)
        EXPECT_NE(std::find(known.begin(), known.end(), name), known.end()) << name;
    ASSERT_FALSE(names.empty());
    std::set<std::string> seen;
    for (const auto& name : names) {
        EXPECT_NE(findPublished(name), nullptr) << "stray or misspelt name " << name;
        // The second member of insert's result is false when the name was already in the set,
        // which exposes a duplicate.
        EXPECT_TRUE(seen.insert(name).second) << "registered twice: " << name;
    }
}

TEST_F(RegisteredClasses, ConcreteNamesCreateObjectsOfTheirClassAbstractOnesRefuse) {
    for (const auto& name : pluginNames()) {
        const auto* published = findPublished(name);
        // An unpublished name is reported by the test above; here it is skipped because nothing
        // says whether it should be abstract.
        if (published == nullptr) continue;
        SCOPED_TRACE(name);
        int32_t status = 0;
        nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(name.c_str(), status);
        ASSERT_NE(cls, nullptr);
        nQOBJ100::tObject* object = cls->newInstance(status);
        // An abstract class can be looked up by name but refuses creation with null and -88306, so
        // there is no object to check or delete.
        if (published->isAbstract) {
            EXPECT_EQ(object, nullptr);
            EXPECT_EQ(status, -88306);
            continue;
        }
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(status, 0);
        EXPECT_NE(object->___CPPKRLDynamicCast(cls->getClassIDWord()), nullptr);
        EXPECT_NE(nQOBJ100::checkedCast<nQOBJ100::tObject>(object), nullptr);
        nQOBJ100::tClass* objectClass = object->getClass(status);
        ASSERT_NE(objectClass, nullptr);
        // The class reached from the object is compared with isSameClass and by name, not by
        // pointer, so two tClass objects for the same class would also pass.
        EXPECT_TRUE(objectClass->isSameClass(*cls));
        EXPECT_EQ(std::string(objectClass->getName()), name);
        cls->deleteInstance(object, status);
        EXPECT_EQ(status, 0);
    }
}

}  // namespace
