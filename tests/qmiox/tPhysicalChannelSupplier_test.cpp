/*
 * Checks which physical channels the plain and the MIO supplier publish for a device, in what
 * order and with what contents. For each board a short hand-written description is expanded into
 * the full expected list, then compared entry by entry with the result for a device placed in the
 * test configuration store. Smaller tests skip the store and feed hand-made records straight to
 * the supplier, to pin down index mapping, codes and where a failure stops the walk. In the store
 * tests the device has to be added before the configuration is initialized.
 */
#include "qmiox/tPhysicalChannelSupplier.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qhwc/testing.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qobj/tClass.h"
#include "support/tStandInFixture.h"

namespace nQVELRU_TEST {
namespace {

using nQHWC100::tPhysicalChannelInfo;
using tInfos = std::vector<tPhysicalChannelInfo>;
using tCodes = std::vector<uint32_t>;
using tTexts = std::vector<std::u16string>;

// The same GUID registers the device, asks for its channels and is expected in each channel that
// comes back.
const nQOBJ100::tGUID kDevice(0x0A0B0C0D, 0x1111, 0x2222, {3, 3, 4, 4, 5, 5, 6, 6});

// What one physical channel must look like.
struct tExpected {
    std::u16string name;
    tCodes terminalConfigurations;
    std::string expert;
    tCodes usageTypes;
    // The zeros describe a channel that is neither a port nor a line. Analog and counter channels
    // keep them, and only the port helper in expectedChannels changes them.
    uint32_t lineFlag = 0;
    uint32_t isLine = 0;
    uint32_t port = 0;
    uint32_t line = 0;
    uint32_t isPort = 0;
    tTexts expansion;
    tTexts aliases;  // with the MIO supplier
};

// Usage types: class x 100,000,000 + measurement code.
const tCodes kAIUsage = {1000010134, 1000010278, 1000010300, 1000010301, 1000010302,
                         1000010303, 1000010322, 1000010323, 1000014835};
// By the rule above, 1100010322 is class 11 with code 10322: 11 x 100,000,000 + 10322.
const tCodes kAOUsage = {1100010322};
// Class 12 comes first and class 13 second. PCI-Z890 splits the pair, giving one to each of its
// two ports.
const tCodes kDigitalUsage = {1200010420, 1300010421};
const tCodes kOlderCounterUsage = {1400010125, 1400010179, 1400010256, 1400010359,
                                   1400010289, 1500010119, 1500010268, 1500010269};
// Three class 14 codes more than the older list: 10267, 10360 and 10361. They stand before the
// class 15 codes, and the place matters because the vectors are compared in order.
const tCodes kNewerCounterUsage = {1400010125, 1400010179, 1400010256, 1400010359,
                                   1400010289, 1400010267, 1400010360, 1400010361,
                                   1500010119, 1500010268, 1500010269};
const tCodes kFrequencyOutputUsage = {1500010119};

// The first two kinds have the same single port of eight lines and differ only in the expert for
// the lines. The last two have two and three ports.
enum class tDigital { kPlain, kCorrelated, kZ890, kZ866 };

struct tBoard {
    const char* model;
    uint32_t productId;
    uint32_t aiChannels;
    bool differentialAI;  // the " yld" and " ylp" lines
    uint32_t aoChannels;
    tDigital digital;
    // Selects the counter expert, the counter usage list and the expert for freqout.
    bool newer;
};

// GoogleTest finds this function by the argument's type and prints the model name in messages;
// without it the parameter would appear as raw bytes.
void PrintTo(const tBoard& board, std::ostream* out) { *out << board.model; }

// Written out by hand and not read from the device model table, so a mistake in that table shows
// up as a difference. A new model is covered only once it has a row here.
const tBoard kBoards[] = {
    {"PCI-Z820", 0x5a10, 4, true, 2, tDigital::kPlain, false},
    {"PCI-Z822", 0x5a11, 2, true, 2, tDigital::kPlain, false},
    {"PCI-Z840", 0x5a20, 4, true, 2, tDigital::kCorrelated, false},
    {"PCI-Z850", 0x5a21, 4, true, 2, tDigital::kCorrelated, false},
    {"PCI-Z862", 0x5a30, 4, false, 0, tDigital::kCorrelated, false},
    {"PCI-Z864", 0x5a31, 8, false, 0, tDigital::kCorrelated, false},
    {"PCI-Z872", 0x5a32, 4, false, 0, tDigital::kCorrelated, false},
    {"PCI-Z874", 0x5a33, 8, false, 0, tDigital::kCorrelated, false},
    {"PCI-Z880", 0x5a40, 8, false, 0, tDigital::kPlain, false},
    {"PCI-Z890", 0x5a50, 4, false, 4, tDigital::kZ890, true},
    {"PXI-Z840", 0x5b20, 4, true, 2, tDigital::kCorrelated, false},
    {"PXI-Z850", 0x5b21, 4, true, 2, tDigital::kCorrelated, false},
    {"PXI-Z862", 0x5b30, 4, false, 0, tDigital::kCorrelated, false},
    {"PXI-Z864", 0x5b31, 8, false, 0, tDigital::kCorrelated, false},
    {"PXI-Z872", 0x5b32, 4, false, 0, tDigital::kCorrelated, false},
    {"PXI-Z874", 0x5b33, 8, false, 0, tDigital::kCorrelated, false},
    {"PXI-Z880", 0x5b40, 8, false, 0, tDigital::kPlain, false},
    {"PXIe-Z866", 0x5c60, 4, false, 2, tDigital::kZ866, true},
};

// Widens one char at a time, which is right for ASCII text only. The names built in this test are
// all ASCII.
std::u16string wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

tExpected channel(std::u16string name, tCodes configurations, std::string expert, tCodes usage) {
    tExpected entry;
    entry.name = std::move(name);
    entry.terminalConfigurations = std::move(configurations);
    entry.expert = std::move(expert);
    entry.usageTypes = std::move(usage);
    return entry;
}

// The channels of a board as its model table entry describes them.
std::vector<tExpected> expectedChannels(const tBoard& board) {
    // The order of the pushes is part of the expectation: analog inputs, analog outputs, each port
    // followed by its lines, two counters, then freqout. PCI-Z820 gives 4 + 2 + 1 + 8 + 3 = 18
    // channels.
    std::vector<tExpected> channels;
    for (uint32_t i = 0; i < board.aiChannels; ++i)
        channels.push_back(channel(wide("ai" + std::to_string(i)),
                                   {board.differentialAI ? 12529u : 10106u},
                                   "nQVELX100::tAIDeviceExpert", kAIUsage));
    for (uint32_t i = 0; i < board.aoChannels; ++i)
        channels.push_back(channel(wide("ao" + std::to_string(i)), {10083},
                                   "nQVELX100::tAODeviceExpert", kAOUsage));

    // Counts lines across all ports of the board, so alias numbers do not restart with each port.
    uint32_t running = 0;
    auto port = [&](const std::string& name, uint32_t hardwarePort, uint32_t lines,
                    uint32_t firstLine, const std::string& lineExpert, const tCodes& usage) {
        tExpected entry = channel(wide(name), {}, "", usage);
        entry.isPort = 1;
        entry.port = hardwarePort;
        // A port lists the full names of its lines as its expansion, while the lines themselves
        // have none.
        for (uint32_t i = 0; i < lines; ++i)
            entry.expansion.push_back(wide(name + "/line" + std::to_string(i)));
        channels.push_back(entry);
        for (uint32_t i = 0; i < lines; ++i) {
            tExpected line =
                channel(wide(name + "/line" + std::to_string(i)), {}, lineExpert, usage);
            line.lineFlag = 1;
            line.isLine = 1;
            line.port = hardwarePort;
            line.line = firstLine + i;
            line.aliases = {wide("line" + std::to_string(running++))};
            channels.push_back(line);
        }
    };
    switch (board.digital) {
        case tDigital::kPlain:
            port("port0", 0, 8, 0, "nQDIGX100::tDigDeviceExpert", kDigitalUsage);
            break;
        case tDigital::kCorrelated:
            port("port0", 0, 8, 0, "nQVELX100::tCDIODeviceExpert", kDigitalUsage);
            break;
        case tDigital::kZ890:
            port("port0", 0, 6, 0, "nQVELX100::tMIODigDeviceExpert", {1200010420});
            port("port1", 1, 4, 0, "nQVELX100::tNonTristatingDigDeviceExpert", {1300010421});
            break;
        case tDigital::kZ866:
            port("port0", 0, 8, 0, "nQVELX100::tCDIODeviceExpert", kDigitalUsage);
            port("port1", 1, 8, 0, "nQVELX100::tCDIODeviceExpert", kDigitalUsage);
            port("port2", 1, 8, 8, "nQVELX100::tCDIODeviceExpert", kDigitalUsage);
            break;
    }

    const std::string counterExpert = board.newer ? "nQKELPX100::tKELPCounterDeviceExpert"
                                                  : "nQZORAX100::tZORACounterDeviceExpert";
    const tCodes& counterUsage = board.newer ? kNewerCounterUsage : kOlderCounterUsage;
    channels.push_back(channel(u"ctr0", {}, counterExpert, counterUsage));
    channels.push_back(channel(u"ctr1", {}, counterExpert, counterUsage));
    // On older boards freqout shares the expert of the counters; newer boards have a separate one.
    // The usage list is the same for both.
    channels.push_back(channel(
        u"freqout", {}, board.newer ? "nQVELX100::tDravikFREQOUTDeviceExpert" : counterExpert,
        kFrequencyOutputUsage));
    return channels;
}

tTexts texts(const std::vector<tPhysicalChannelInfo::tName>& names) {
    tTexts out;
    for (const auto& name : names) out.push_back(name.str());
    return out;
}

void expectChannels(const tInfos& actual, const std::vector<tExpected>& expected, bool mio) {
    // Both lists are indexed together below, so a difference in size has to end the comparison
    // first.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const auto& a = actual[i];
        const auto& e = expected[i];
        SCOPED_TRACE(std::string(e.name.begin(), e.name.end()));
        EXPECT_EQ(a.getName().str(), e.name);
        EXPECT_EQ(a.getSupportedTerminalConfigurationTypes(), e.terminalConfigurations);
        EXPECT_EQ(a.getExpert(), e.expert);
        EXPECT_EQ(a.getUsageTypes(), e.usageTypes);
        EXPECT_EQ(a.device, kDevice);
        EXPECT_EQ(a.lineFlag, e.lineFlag);
        // Each channel of a real board has code 0. Other codes are tried with hand-made records
        // further down.
        EXPECT_EQ(a.code, 0u);
        EXPECT_EQ(a.isLine, e.isLine);
        EXPECT_EQ(a.port, e.port);
        EXPECT_EQ(a.line, e.line);
        EXPECT_EQ(a.isPort, e.isPort);
        EXPECT_EQ(texts(a.getExpansionList()), e.expansion);
        // The plain supplier must give no aliases at all, so the expected ones count only when mio
        // is true.
        EXPECT_EQ(texts(a.getAliases()), mio ? e.aliases : tTexts{});
    }
}

class tSupplierFixture : public tStandInFixture {
  protected:
    void addBoard(uint32_t productId) {
        const auto device = nCFGDB::testing::addDevice(u"", kDevice, u"Dev1");
        // The supplier finds the model through this stored product id. It is written before
        // initialize, so the configuration starts with the device complete.
        nCFGDB::testing::setU32Property(device, 0x58C00010, productId);
        mConfiguration.initialize(nullptr, 0, mStatus);
    }
    void TearDown() override {
        // The configuration is closed before the base fixture tears down.
        mConfiguration.finalize(mStatus);
        tStandInFixture::TearDown();
    }

    nQSTAT100::tStatus2 mStatus;
    nQHWC100::tQDCConfiguration mConfiguration;
};

class PhysicalChannels : public tSupplierFixture, public ::testing::WithParamInterface<tBoard> {};

TEST_P(PhysicalChannels, EveryBoardPublishesTheChannelsOfItsModelRecord) {
    addBoard(GetParam().productId);
    const auto expected = expectedChannels(GetParam());
    {
        nQVELX100::tPhysicalChannelSupplier supplier;
        tInfos channels;
        supplier.supply(kDevice, channels, mConfiguration, mStatus);
        ASSERT_EQ(mStatus.code, 0);
        expectChannels(channels, expected, false);
    }
    {
        // Lines are numbered from line0 on every supply call.
        nQVELX100::tMIOPhysicalChannelSupplier supplier;
        // One supplier object serves both calls, so a line count carried over from the first would
        // show. On PCI-Z820 the second list would then start at line8.
        for (int call = 0; call < 2; ++call) {
            SCOPED_TRACE(call);
            tInfos channels;
            supplier.supply(kDevice, channels, mConfiguration, mStatus);
            ASSERT_EQ(mStatus.code, 0);
            expectChannels(channels, expected, true);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllBoards, PhysicalChannels, ::testing::ValuesIn(kBoards),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so PCI-Z820 becomes PCI_Z820.
                             std::string name = info.param.model;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

class PhysicalChannelSupplier : public tSupplierFixture {};

TEST_F(PhysicalChannelSupplier, AProductOutsideTheTableLeavesTheVectorUnchanged) {
    addBoard(0x1234);
    nQVELX100::tPhysicalChannelSupplier supplier;
    // Starting with one element tells an untouched vector from one that was cleared or added to.
    tInfos channels(1);
    supplier.supply(kDevice, channels, mConfiguration, mStatus);
    EXPECT_EQ(mStatus.code, -223747);
    // The failure is a bare code with no implementation object attached. The index errors below
    // are checked for the same.
    EXPECT_FALSE(mStatus.hasImplementationObject());
    EXPECT_EQ(channels.size(), 1u);
}

TEST_F(PhysicalChannelSupplier, AFailedProductLookupIsTheStoresFailure) {
    const auto device = nCFGDB::testing::addDevice(u"", kDevice, u"Dev1");
    // The device exists but reading its product id fails. The store's HRESULT must arrive in the
    // status with the same bits, not be replaced by the code for an unknown product.
    nCFGDB::testing::failU32Property(device, 0x58C00010, static_cast<HRESULT>(0x80004005u));
    mConfiguration.initialize(nullptr, 0, mStatus);
    nQVELX100::tMIOPhysicalChannelSupplier supplier;
    tInfos channels;
    supplier.supply(kDevice, channels, mConfiguration, mStatus);
    EXPECT_EQ(mStatus.code, static_cast<int32_t>(0x80004005u));
    EXPECT_TRUE(channels.empty());
    nQSTAT100::tStatus2 failed;
    // A status that already holds an error must come out with that same error, even though the
    // lookup would fail with another one.
    failed.code = -9;
    supplier.supply(kDevice, channels, mConfiguration, failed);
    EXPECT_EQ(failed.code, -9);
}

// A small routing record of the test's own for the index and code rules.
class SupplierIndexes : public tSupplierFixture {
  protected:
    // The descriptor keeps the two array pointers and copies no elements, so the arrays have to
    // outlive it.
    nQVELRLP100::tModelChannelDescriptor descriptor(const char16_t* name, const int32_t* configs,
                                                    const int32_t* usages, uint32_t code = 0) {
        return {nQVELRLP100::kChannelKindAI, name, code, configs, usages, "nX::tExpert", 0, 0};
    }
    // Runs supplyModel on a record whose only filled part is the analog input list, which must end
    // with a null pointer. The braces set all other members to zero or null. No configuration is
    // needed because the model is passed in directly.
    tInfos supplyList(const nQVELRLP100::tModelChannelDescriptor* const* list) {
        nQVELRLP100::tModelRoutingRecord routing{};
        routing.aiChannels = list;
        nQVELRLP100::tDeviceModelRecord model{};
        model.routing = &routing;
        tInfos channels;
        nQVELX100::tPhysicalChannelSupplier supplier;
        supplier.supplyModel(model, kDevice, channels, mStatus);
        return channels;
    }
};

TEST_F(SupplierIndexes, IndexListsMapThroughTheirTablesAndEndAtTheirMarkers) {
    // A 5 ends a configuration list and a 33 ends a usage list. Configuration indexes 0 to 3 map
    // to 10106, 12529, 10083 and 10078, while 4 adds nothing and is not an error. Negative indexes
    // and those past the marker fail with -223744.
    struct tCase {
        const char* what;
        std::vector<int32_t> configs;
        std::vector<int32_t> usages;
        tCodes configValues;
        tCodes usageValues;
        int32_t code;
    } cases[] = {
        {"first configuration", {0, 5}, {33}, {10106}, {}, 0},
        {"skipped configuration", {4, 5}, {33}, {}, {}, 0},
        {"every configuration", {3, 2, 1, 0, 5}, {33}, {10078, 10083, 12529, 10106}, {}, 0},
        {"counter output usage", {5}, {28, 33}, {}, {1500010119}, 0},
        {"first and last usage", {5}, {0, 32, 33}, {}, {1000010134, 1300010421}, 0},
        {"configuration outside", {1, 6, 0, 5}, {33}, {12529}, {}, -223744},
        {"negative configuration", {-1, 5}, {33}, {}, {}, -223744},
        {"usage outside", {5}, {14, 34, 15, 33}, {}, {1100010134}, -223744},
        {"negative usage", {5}, {-1, 33}, {}, {}, -223744},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mStatus.clear();
        const auto d = descriptor(u"ai0", c.configs.data(), c.usages.data());
        // The same descriptor stands twice, so the number of channels shows whether the walk went
        // on: two after success, one after a failure.
        const nQVELRLP100::tModelChannelDescriptor* list[] = {&d, &d, nullptr};
        const tInfos channels = supplyList(list);
        EXPECT_EQ(mStatus.code, c.code);
        // A failure ends the walk after its record.
        ASSERT_EQ(channels.size(), c.code == 0 ? 2u : 1u);
        // Values mapped before the failure are kept. For {1, 6, 0, 5}, index 1 gives 12529 and 6
        // fails, so 0 is never mapped and the list stays {12529}.
        EXPECT_EQ(channels[0].getSupportedTerminalConfigurationTypes(), c.configValues);
        EXPECT_EQ(channels[0].getUsageTypes(), c.usageValues);
        if (c.code != 0) {
            EXPECT_FALSE(mStatus.hasImplementationObject());
        }
    }
}

TEST_F(SupplierIndexes, ACodeOtherThanZeroToTwoFailsWithItsLocation) {
    const int32_t configs[] = {5};
    const int32_t usages[] = {33};
    const auto good = descriptor(u"ai0", configs, usages, 2);
    const auto bad = descriptor(u"ai1", configs, usages, 3);
    // The good record after the bad one shows that the walk stops there.
    const nQVELRLP100::tModelChannelDescriptor* list[] = {&good, &bad, &good, nullptr};
    const tInfos channels = supplyList(list);
    EXPECT_EQ(mStatus.code, -50150);
    // The status carries the place where the error was raised, and both parts of it are compared
    // exactly.
    EXPECT_STREQ(mStatus.getSourceFile(), "qmiox/tPhysicalChannelSupplier");
    EXPECT_EQ(mStatus.getLine(), 138u);
    // The bad record itself is still published as the second channel, but the third record is not
    // reached.
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0].code, 2u);
    EXPECT_EQ(channels[1].getName().str(), u"ai1");
}

TEST_F(SupplierIndexes, TheMIOSupplierAddsALinesOwnAliasAfterItsNumber) {
    nQVELX100::tMIOPhysicalChannelSupplier supplier;
    nQVELRLP100::tModelChannelDescriptor head{};
    std::vector<nQVELX100::tPhysicalChannelSupplier::tName> aliases;
    // The 3 in this record has no effect on the alias: numbering follows the supplier's own
    // counter, so the first line becomes line0.
    nQVELX100::tPortOrLine line{&head, 0, 0, 3, "PFI0", nullptr};
    supplier.addAliases(line, aliases, mStatus);
    nQVELX100::tPortOrLine port{&head, 1, 0, 0, nullptr, nullptr};
    // A port gets no alias and must not advance the counter, or the next line would become line2
    // instead of line1.
    supplier.addAliases(port, aliases, mStatus);
    line.alias = nullptr;
    supplier.addAliases(line, aliases, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(texts(aliases), (tTexts{u"line0", u"PFI0", u"line1"}));
    // Two lines were counted. The extra alias PFI0 did not use up a number.
    EXPECT_EQ(supplier.getLineCounter(), 2u);

    nQVELX100::tPhysicalChannelSupplier plain;
    std::vector<nQVELX100::tPhysicalChannelSupplier::tName> none;
    // The plain supplier's version adds nothing, even for a line.
    plain.addAliases(line, none, mStatus);
    EXPECT_TRUE(none.empty());
}

TEST_F(PhysicalChannelSupplier, BothSuppliersAreCreatedByName) {
    for (const char* name :
         {"nQVELX100::tPhysicalChannelSupplier", "nQVELX100::tMIOPhysicalChannelSupplier"}) {
        SCOPED_TRACE(name);
        int32_t status = 0;
        // The lookup needs the exact class name with its namespace, and a null result has to stop
        // the test before newInstance is called on it.
        nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(name, status);
        ASSERT_NE(cls, nullptr);
        nQOBJ100::tObject* object = cls->newInstance(status);
        EXPECT_NE(nQOBJ100::checkedCast<nQHWC100::iPhysicalChannelSupplier>(object), nullptr);
        // The cast to the plain supplier must work for both names, so the MIO supplier has to be
        // known to the class system as derived from it.
        EXPECT_NE(nQOBJ100::checkedCast<nQVELX100::tPhysicalChannelSupplier>(object), nullptr);
        // The object goes back to the class that made it. One status runs through lookup, creation
        // and deletion and must still be 0 at the end.
        cls->deleteInstance(object, status);
        EXPECT_EQ(status, 0);
    }
}

}  // namespace
}  // namespace nQVELRU_TEST
