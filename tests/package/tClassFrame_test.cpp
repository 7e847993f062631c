// The uniform creators and destroyers and the checked cast of the class frame.
#include "package/tClassFrame.h"

#include <gtest/gtest.h>

#include "qhost/testing.h"
#include "qmior/tNetworkVersion.h"
#include "qobj/tClass.h"
#include "qobj/testing.h"
#include "support/globalAllocationFailure.h"
#include "support/tStandInFixture.h"

namespace {

using nQVELR100::tNetworkVersion;

class ClassFrame : public nQVELRU_TEST::tStandInFixture {};

// A class whose constructor needs storage of its own.
struct tGreedy : public nQOBJ100::tObject {
    QVELRU_CLASS_FRAME()
  public:
    // Sixty-four characters are more than the usual small-string buffer holds, so the constructor
    // asks the global allocator for memory. That gives creation a second place to fail, after the
    // object's own block has been obtained.
    tGreedy() : text(64, 'x') {}
    std::string text;
};
QVELRU_DEFINE_CLASS_FRAME(tGreedy, nQOBJ100::tObject)

TEST_F(ClassFrame, CreatedByNameCastsToItsClassAndItsBasesOnly) {
    int32_t status = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName("nQVELR100::tNetworkVersion", status);
    ASSERT_NE(cls, nullptr);
    nQOBJ100::tObject* object = cls->newInstance(status);
    ASSERT_NE(object, nullptr);
    auto* version = nQOBJ100::checkedCast<tNetworkVersion>(object);
    ASSERT_NE(version, nullptr);
    // The cast must also reach a base interface, while the unrelated tGreedy below has to give
    // null instead of a wrongly typed pointer.
    EXPECT_NE(nQOBJ100::checkedCast<nQRPCServer100::iNetworkVersion>(object), nullptr);
    EXPECT_EQ(nQOBJ100::checkedCast<nQOBJ100::tObject>(object), object);
    EXPECT_EQ(nQOBJ100::checkedCast<tGreedy>(object), nullptr);
    EXPECT_EQ(std::string(object->getClass(status)->getName()), "nQVELR100::tNetworkVersion");
    cls->deleteInstance(object, status);
    EXPECT_EQ(status, 0);
    // These are absolute counts, so the test relies on both starting at zero for this class name.
    EXPECT_EQ(nQOBJ100::testing::createdCount("nQVELR100::tNetworkVersion"), 1u);
    EXPECT_EQ(nQOBJ100::testing::deletedCount("nQVELR100::tNetworkVersion"), 1u);
}

TEST_F(ClassFrame, GetClassBindsOnlyOnAGoodStatus) {
    // Made with plain new, not through a tClass, so that no class is bound to the object before
    // the first getClass call.
    tNetworkVersion* version = new tNetworkVersion;
    int32_t failed = -1;
    EXPECT_EQ(version->getClass(failed), nullptr);
    // The refused call must not leave a half-made binding behind; getTObjectClass shows what is
    // bound without binding anything itself.
    EXPECT_EQ(version->getTObjectClass(), nullptr);
    int32_t good = 0;
    nQOBJ100::tClass* cls = version->getClass(good);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(version->getTObjectClass(), cls);
    // Once bound, it answers even with an error.
    EXPECT_EQ(version->getClass(failed), cls);
    delete version;
}

TEST_F(ClassFrame, CreatorWithAnErrorAllocatesNothing) {
    const auto before = nQHOST::testing::allocationCount();
    // Each negative status must come back exactly as it went in. The allocation count, compared
    // after both rounds, shows that the creator gave up before asking for storage.
    for (int32_t incoming : {-1, -50352}) {
        int32_t status = incoming;
        EXPECT_EQ(nQVELR100::createInstance<tNetworkVersion>(status), nullptr);
        EXPECT_EQ(status, incoming);
    }
    EXPECT_EQ(nQHOST::testing::allocationCount(), before);
}

TEST_F(ClassFrame, CreatorAnswersNullWhenStorageFails) {
    // Makes the framework's allocator refuse the next request, which is the block for the object
    // itself.
    nQHOST::testing::failNthAllocation(1);
    int32_t status = 0;
    EXPECT_EQ(nQVELR100::createInstance<tNetworkVersion>(status), nullptr);
    EXPECT_EQ(status, -50352);

    // A constructor that cannot get its own storage gives the block back.
    nQVELRU_TEST::tFailNthGlobalAllocation failure(1);
    // Needs resetting because the call above left -50352 in it. With an error coming in, the
    // creator would return before allocating, and the failing constructor would never be reached.
    status = 0;
    EXPECT_EQ(nQVELR100::createInstance<tGreedy>(status), nullptr);
    EXPECT_EQ(status, -50352);
}

TEST_F(ClassFrame, CreatorKeepsAWarning) {
    // A positive status is a warning and does not stop creation; 7 must come out as 7, not be
    // cleared to 0.
    int32_t status = 7;
    nQOBJ100::tObject* object = nQVELR100::createInstance<tGreedy>(status);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(status, 7);
    nQVELR100::destroyInstance(object, status);
}

TEST_F(ClassFrame, DestroyerLeavesObjectsAloneOnAnError) {
    int32_t status = 0;
    nQOBJ100::tObject* object = nQVELR100::createInstance<tGreedy>(status);
    ASSERT_NE(object, nullptr);
    const auto live = nQHOST::testing::liveAllocations();
    // A separate variable holds the error, so that status stays 0 for the deletion that has to
    // succeed later.
    int32_t failed = -5;
    nQVELR100::destroyInstance(object, failed);
    // An unchanged count shows that the object is still allocated, so the caller still owns it and
    // can destroy it below.
    EXPECT_EQ(nQHOST::testing::liveAllocations(), live);
    nQVELR100::destroyInstance(nullptr, status);
    EXPECT_EQ(status, 0);
    nQVELR100::destroyInstance(object, status);
    // Only the object's own block comes off this count. The storage of its string belongs to the
    // global allocator and is not included.
    EXPECT_EQ(nQHOST::testing::liveAllocations(), live - 1);
}

TEST_F(ClassFrame, AbstractCreatorAndDestroyer) {
    struct tCase {
        int32_t incoming;
        int32_t expected;
    };
    // Zero and the positive 50202 are both replaced by -88306, while the earlier error -1 is kept.
    // The destroyer follows the same rule as the creator, even for a null object.
    for (const tCase c : {tCase{0, -88306}, tCase{50202, -88306}, tCase{-1, -1}}) {
        int32_t status = c.incoming;
        EXPECT_EQ(nQVELR100::createAbstractInstance(status), nullptr);
        EXPECT_EQ(status, c.expected);
        status = c.incoming;
        nQVELR100::destroyAbstractInstance(nullptr, status);
        EXPECT_EQ(status, c.expected);
    }
}

TEST_F(ClassFrame, AbstractRegistrationRefusesCreation) {
    // Constructing this object is what registers the name, so the lookup below finds it at once.
    // The class ID word is borrowed from tGreedy, as creation is refused before an object could
    // use it.
    nQOBJ100::tClassImplementation registration(
        "nQVELRU_TEST::tAbstractProbe", &nQVELR100::createAbstractInstance,
        &nQVELR100::destroyAbstractInstance, &tGreedy::kClassIDWord);
    int32_t status = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName("nQVELRU_TEST::tAbstractProbe", status);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->newInstance(status), nullptr);
    EXPECT_EQ(status, -88306);
}

TEST_F(ClassFrame, NetworkVersionAnswers) {
    tNetworkVersion version;
    uint32_t word = 0;
    std::string name;
    int32_t status = 0;
    version.getCurrentVersion(word, status);
    EXPECT_EQ(word, 0x1260C000u);
    // Both getters answer the same word, so it is cleared in between; otherwise a second getter
    // that wrote nothing would still pass.
    word = 0;
    version.getOldestCompatibleVersion(word, status);
    EXPECT_EQ(word, 0x1260C000u);
    version.getProductName(name, status);
    EXPECT_EQ(name, "KV-DAQ");
    EXPECT_EQ(status, 0);

    int32_t failed = -9;
    // The marks 1 and "x" differ from the real answers, so any write made despite the incoming
    // error would show up.
    word = 1;
    name = "x";
    version.getCurrentVersion(word, failed);
    version.getOldestCompatibleVersion(word, failed);
    version.getProductName(name, failed);
    EXPECT_EQ(word, 1u);
    EXPECT_EQ(name, "x");
    EXPECT_EQ(failed, -9);
}

TEST_F(ClassFrame, StaticNetworkVersionsExistForBothGenerations) {
    auto* zora = nQVELR100::getStaticNetworkVersion(nQVELR100::tDriverGeneration::kZORA);
    auto* dravik = nQVELR100::getStaticNetworkVersion(nQVELR100::tDriverGeneration::kDravik);
    ASSERT_NE(zora, nullptr);
    ASSERT_NE(dravik, nullptr);
    // The two generations must have separate objects, not one shared instance.
    EXPECT_NE(zora, dravik);
    EXPECT_TRUE(nQVELR100::getStaticEmptyNarrowText().empty());
}

}  // namespace
