// The attribute map over an attribute hash, and the adapters that present an expert as an
// attribute provider.
#include "qmiox/tMIOAttributeMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "qexp/tAttribute.h"
#include "qmiox/tAIChannelExpertAttributeHash.h"
#include "qmiox/tAIDeviceExpertAttributeHash.h"
#include "qmiox/tChannelExpertAttributeProvider.h"
#include "qmiox/tDeviceExpertAttributeProvider.h"
#include "qmiox/tTimingExpertAttributeProvider.h"
#include "support/globalAllocationFailure.h"
#include "support/tChannelChain.h"
#include "support/tStandInFixture.h"

namespace {

using nQEXP200::tAttribute;
using nQVELRU_TEST::tName;
using nQVELX100::tMIOAttributeMap;

// The ids this hash knows decide what a map can hold, so the tests take their valid ids from its
// list and use 6133 as a foreign one.
const nQVELX100::iAttributeHash* deviceHash() {
    return nQVELX100::tAIDeviceExpertAttributeHash::getInstance();
}

// Keeps the U32 words written, and fails the n-th write when asked to.
class tU32Writer : public nQOBJ100::iObjectWriter {
  public:
    // Writes are counted from 1, so the default of 0 matches none of them and the writer does not
    // fail.
    explicit tU32Writer(uint32_t failingWrite = 0) : mFailingWrite(failingWrite) {}
    // A type other than U32 is recorded as 0, so an attribute written with the wrong type shows up
    // as a wrong word and does not vanish.
    void writeString(const std::string&, int32_t& status) override { _write(0, status); }
    void writeI16(int16_t, int32_t& status) override { _write(0, status); }
    void writeU16(uint16_t, int32_t& status) override { _write(0, status); }
    void writeI32(int32_t, int32_t& status) override { _write(0, status); }
    void writeU32(uint32_t value, int32_t& status) override { _write(value, status); }
    void writeU64(uint64_t, int32_t& status) override { _write(0, status); }
    std::vector<uint32_t> words;

  private:
    void _write(uint32_t value, int32_t& status) {
        // A write that arrives with a failed status is neither counted nor recorded, so the words
        // show just what was written before the error.
        if (status < 0) return;
        // The counter goes up before the comparison. With failingWrite 3, two words are kept and
        // the third call sets the error without recording its value.
        if (++mWrites == mFailingWrite) {
            status = -1234;
            return;
        }
        words.push_back(value);
    }
    uint32_t mFailingWrite;
    uint32_t mWrites = 0;
};

class AttributeMap : public nQVELRU_TEST::tStandInFixture {
  protected:
    // The seven device attributes, each with its own id as user-desired value.
    std::deque<tAttribute<uint32_t>> makeDeviceAttributes() {
        // A deque does not move its elements when it grows at the end. The map hands back the
        // addresses of registered attributes, so they must stay where they are.
        std::deque<tAttribute<uint32_t>> attributes;
        for (uint32_t id : {8903u, 8880u, 6252u, 8754u, 8985u, 4625u, 8970u}) {
            attributes.emplace_back(id);
            nQSTAT100::tStatus2 status;
            // Using the id as the value makes each exported pair easy to trace to its attribute.
            attributes.back().setDefault(id, status);
        }
        return attributes;
    }

    nQEXP200::testing::tTaskFacade facade;
};

TEST_F(AttributeMap, RegisteredAttributesAreFoundByIdWithOrWithoutAChannelName) {
    nQSTAT100::tStatus2 status;
    tMIOAttributeMap map(deviceHash(), &facade, status);
    auto attributes = makeDeviceAttributes();
    for (auto& attribute : attributes) map.registerAttribute(attribute, status);
    // One check covers the whole loop, because a registration that fails leaves its error in the
    // shared status and later ones then do nothing.
    ASSERT_EQ(status.code, 0);

    for (auto& attribute : attributes) {
        EXPECT_EQ(attribute.getOwner(), &facade) << "the map's owner goes to the attribute";
        EXPECT_EQ(map.getAttributePtr(attribute.getID(), status), &attribute);
        // The channel name plays no part in this lookup: the same attribute comes back as without
        // one.
        EXPECT_EQ(map.getAttributePtr(attribute.getID(), tName(u"Dev1/ai7"), status), &attribute);
    }
    // An id of another hash, an id that shares a listed id's low byte, and an unregistered map.
    EXPECT_EQ(map.getAttributePtr(6133, status), nullptr);
    // 8903 is 34 * 256 + 199 and 9159 is 35 * 256 + 199, so both have the low byte 199. The lookup
    // must compare the whole id and not just the part that picks a slot.
    EXPECT_EQ(map.getAttributePtr(8903 + 256, status), nullptr);
    EXPECT_EQ(status.code, 0) << "lookups never report";

    tMIOAttributeMap empty(deviceHash(), &facade, status);
    EXPECT_EQ(empty.getAttributePtr(8903, status), nullptr);

    nQSTAT100::tStatus2 failed;
    failed.code = -1;
    // The id is registered, so the null comes from the failed status alone.
    EXPECT_EQ(map.getAttributePtr(8903, failed), nullptr);
    EXPECT_EQ(map.getAttributePtr(8903, tName(u"x"), failed), nullptr);
}

TEST_F(AttributeMap, RegistrationRefusesForeignIdsAndTakenSlots) {
    nQSTAT100::tStatus2 status;
    tMIOAttributeMap map(deviceHash(), &facade, status);

    tAttribute<double> foreign(6133);
    map.registerAttribute(foreign, status);
    EXPECT_EQ(status.code, -50150);
    // Both refusals use the code -50150, and only the source line separates them: 76 for an id the
    // hash does not list, 80 for a slot already taken. These numbers follow the source of
    // tMIOAttributeMap and change when lines are added above them.
    EXPECT_EQ(status.getLine(), 76u);
    EXPECT_STREQ(status.getSourceFile(), "tMIOAttributeMap");
    EXPECT_EQ(foreign.getOwner(), &facade) << "the owner is written before the id is checked";

    // The status must be cleared first, since registering with a failed status does nothing and
    // the next check would see the old error.
    status.clear();
    tAttribute<uint32_t> first(8880);
    tAttribute<uint32_t> second(8880);
    map.registerAttribute(first, status);
    map.registerAttribute(second, status);
    EXPECT_EQ(status.code, -50150);
    EXPECT_EQ(status.getLine(), 80u);
    // The lookup needs its own status, because the other one still holds the refusal and would
    // make it return null.
    nQSTAT100::tStatus2 lookup;
    EXPECT_EQ(map.getAttributePtr(8880, lookup), &first) << "the first registration stays";

    // The same object twice is refused as well.
    status.clear();
    // The map looks at whether the slot is taken and not at who holds it, so registering an object
    // again is no harmless repeat.
    map.registerAttribute(first, status);
    EXPECT_EQ(status.getLine(), 80u);
}

TEST_F(AttributeMap, AFailedStatusRegistersNothing) {
    nQSTAT100::tStatus2 status;
    tMIOAttributeMap map(deviceHash(), &facade, status);
    tAttribute<uint32_t> attribute(8880);
    status.code = -7;
    map.registerAttribute(attribute, status);
    EXPECT_EQ(status.code, -7);
    // The owner stays null here, which shows that the status is tested before the owner is
    // written. A foreign id, in contrast, is refused after that step.
    EXPECT_EQ(attribute.getOwner(), nullptr);
    // With the status still failed, the lookup would return null in any case and prove nothing
    // about the map.
    status.clear();
    EXPECT_EQ(map.getAttributePtr(8880, status), nullptr);
}

TEST_F(AttributeMap, ATableThatCannotBeHadReportsAndThenRefusesEveryRegistration) {
    nQSTAT100::tStatus2 status;
    // The optional lets the map be built inside the inner block and still be used after it.
    std::optional<tMIOAttributeMap> map;
    {
        // The guard lives only in this block, so allocations made later by the checks are not
        // affected. An optional builds its value in place without allocating, which leaves the
        // first allocation to the map itself.
        nQVELRU_TEST::tFailNthGlobalAllocation failure(1);
        map.emplace(deviceHash(), &facade, status);
    }
    EXPECT_EQ(status.code, -50352);
    EXPECT_FALSE(status.hasImplementationObject()) << "a plain code";

    status.clear();
    tAttribute<uint32_t> attribute(8880);
    map->registerAttribute(attribute, status);
    EXPECT_EQ(status.code, -50150);
    // This is the same line as for a foreign id: without a table no id is accepted, not even one
    // the hash lists.
    EXPECT_EQ(status.getLine(), 76u);
    status.clear();
    tU32Writer writer;
    map->exportAttributes(writer, status);
    // Exporting a map without a table is no error; it simply writes nothing.
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(writer.words.empty());
}

TEST_F(AttributeMap, ExportWritesRegisteredAttributesInIterationOrder) {
    nQSTAT100::tStatus2 status;
    tMIOAttributeMap map(deviceHash(), &facade, status);
    auto attributes = makeDeviceAttributes();
    // Registered in index order, all but 4625 and 8903.
    for (auto& attribute : attributes)
        if (attribute.getID() != 4625 && attribute.getID() != 8903)
            map.registerAttribute(attribute, status);

    tU32Writer writer;
    // The attributes were registered as 8880, 6252, 8754, 8985, 8970 but come out as 6252, 8970,
    // 8754, 8880, 8985. The order is thus neither that of registration nor that of the ids, and
    // the two left out are skipped.
    map.exportAttributes(writer, status);
    EXPECT_EQ(status.code, 0);
    // Each attribute writes its id, then its value (here the id again).
    EXPECT_EQ(writer.words,
              (std::vector<uint32_t>{6252, 6252, 8970, 8970, 8754, 8754, 8880, 8880, 8985, 8985}));
}

TEST_F(AttributeMap, ExportStopsAtTheFirstError) {
    nQSTAT100::tStatus2 status;
    tMIOAttributeMap map(deviceHash(), &facade, status);
    auto attributes = makeDeviceAttributes();
    for (auto& attribute : attributes) map.registerAttribute(attribute, status);

    // Each attribute takes two writes. The first two belong to 6252, so the third falls on the
    // next attribute.
    tU32Writer writer(/*failingWrite=*/3);  // the id of the second attribute
    map.exportAttributes(writer, status);
    EXPECT_LT(status.code, 0);
    // All seven attributes were registered, so the short list shows that the export gives up after
    // the error and does not go on to the rest.
    EXPECT_EQ(writer.words, (std::vector<uint32_t>{6252, 6252}));
}

// A timing expert and a device accessor that note what reached them.
struct tQueryLog {
    // The channel and the status are kept as addresses. The test can then tell that the very
    // objects of the caller were passed on, and not copies.
    nQATTR100::tAttributeID id = 0;
    const tName* channel = nullptr;
    nQSTAT100::tStatus2* status = nullptr;
};

class tFakeTimingExpert : public nQEXP200::iTimingExpert {
  public:
    nQOBJ100::tObject* reservedTimingQuery0(nQSTAT100::tStatus2&) override { return nullptr; }
    nQEXP200::iAttribute* queryTimingAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                                  nQSTAT100::tStatus2& status) override {
        // Each call overwrites the log, so it describes the latest query only and has to be
        // checked before the next one.
        log = {id, &channel, &status};
        return &withChannel;
    }
    nQEXP200::iAttribute* queryTimingAttributePtr(nQATTR100::tAttributeID id,
                                                  nQSTAT100::tStatus2& status) override {
        // A null channel marks the overload that takes no channel name.
        log = {id, nullptr, &status};
        return &withoutChannel;
    }
    nQOBJ100::tObject* reservedTimingQuery3(nQSTAT100::tStatus2&) override { return nullptr; }
    void reservedTimingOperation4(nQSTAT100::tStatus2&) override {}
    void exportTimingAttributes(nQOBJ100::iObjectWriter&, nQSTAT100::tStatus2&) override {}

    tQueryLog log;
    // The two overloads return different attributes, so the result alone shows which one an
    // adapter called.
    tAttribute<double> withChannel{1}, withoutChannel{2};
};

class tFakeAccessor : public nQEXP200::iDeviceExpertAccessor {
  public:
    nQOBJ100::tObject* queryExpertInterface(const nQOBJ100::tClass&,
                                            nQSTAT100::tStatus2&) override {
        return nullptr;
    }
    nQEXP200::iAttribute* queryDeviceAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                                  nQSTAT100::tStatus2& status) override {
        // This mirrors the timing expert, so both adapters can be checked in the same way.
        log = {id, &channel, &status};
        return &withChannel;
    }
    nQEXP200::iAttribute* queryDeviceAttributePtr(nQATTR100::tAttributeID id,
                                                  nQSTAT100::tStatus2& status) override {
        log = {id, nullptr, &status};
        return &withoutChannel;
    }

    tQueryLog log;
    tAttribute<double> withChannel{1}, withoutChannel{2};
};

TEST_F(AttributeMap, AdaptersForwardBothLookupsToTheirExpert) {
    const tName channel(u"Dev1/ao0");
    nQSTAT100::tStatus2 status;
    // The value must not be negative, or it would count as a failure; being non-zero, it also
    // shows whether an adapter resets the status.
    status.code = 5;  // a warning is passed on as it is

    tFakeTimingExpert timing;
    nQVELX100::tTimingExpertAttributeProvider timingProvider(timing);
    EXPECT_EQ(timingProvider.getAttributePtr(4932, channel, status), &timing.withChannel);
    EXPECT_EQ(timing.log.id, 4932u);
    EXPECT_EQ(timing.log.channel, &channel);
    EXPECT_EQ(timing.log.status, &status);
    EXPECT_EQ(timingProvider.getAttributePtr(6379, status), &timing.withoutChannel);
    EXPECT_EQ(timing.log.id, 6379u);

    tFakeAccessor accessor;
    nQVELX100::tDeviceExpertAttributeProvider deviceProvider(accessor);
    EXPECT_EQ(deviceProvider.getAttributePtr(5203, channel, status), &accessor.withChannel);
    EXPECT_EQ(accessor.log.channel, &channel);
    EXPECT_EQ(deviceProvider.getAttributePtr(8971, status), &accessor.withoutChannel);
    EXPECT_EQ(accessor.log.id, 8971u);
    EXPECT_EQ(accessor.log.status, &status);

    // The channel adapter is tested on an expert that holds real attributes in place of a logging
    // fake, so the checks below compare what is found and not what was passed.
    nQVELRU_TEST::tLinkChannelExpert expert("ao0", nullptr);
    tAttribute<double> limit(4486);
    expert.attributes.add(limit);
    nQVELX100::tChannelExpertAttributeProvider channelProvider(expert);
    EXPECT_EQ(channelProvider.getAttributePtr(4486, status), &limit);
    EXPECT_EQ(channelProvider.getAttributePtr(4486, channel, status), &limit);
    // No attribute with this id was added. The adapter passes the null on, and the check after it
    // shows that the warning stays as it was.
    EXPECT_EQ(channelProvider.getAttributePtr(4487, status), nullptr);
    EXPECT_EQ(status.code, 5);
}

}  // namespace
