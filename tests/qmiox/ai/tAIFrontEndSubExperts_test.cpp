// The coupling, filter, resistance and bridge sub-experts of an AI channel: the codes of the
// compile record on every board, and on synthetic front ends the resistance lists, the bridge
// codes with their coercions and refusals, and the shared filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qmiorlp/tDeviceModelRecord.h"
#include "support/modelNamed.h"
#include "support/tAIChannelFixture.h"
#include "support/tAIChannelRecords.h"

namespace {

using nQVELRLP100::kDeviceModelTable;
using nQVELRLP100::tDeviceModelRecord;
using nQVELRU_TEST::modelNamed;

// Covers what holds for every board in the table, whatever its front end offers. Behavior that
// needs particular records is tested on synthetic models further down.
class FrontEndOnEveryBoard : public nQVELRU_TEST::tAIChannelFixture,
                             public ::testing::WithParamInterface<const tDeviceModelRecord*> {};

TEST_P(FrontEndOnEveryBoard, CouplingCodes) {
    auto channel = make(GetParam());
    ASSERT_EQ(mStatus.code, 0);
    auto& coupling = channel->coupling();
    // The two couplings that have a code of their own: 10045 gives 1 and 10050 gives 0. Starting
    // from 7 shows that the 0 is really written.
    for (const auto& [value, code] : {std::pair{10045, 1u}, std::pair{10050, 0u}}) {
        uint32_t out = 7;
        coupling.coupling().setCoercedValue(value, mStatus);
        coupling.computeCouplingCode(out, mStatus);
        EXPECT_EQ(out, code) << value;
    }
    uint32_t out = 7;
    // Coupling 10066 has no code here. The call must report it and leave the output at 7, so that
    // no made-up code reaches the caller.
    coupling.coupling().setCoercedValue(10066, mStatus);
    coupling.computeCouplingCode(out, mStatus);
    EXPECT_EQ(mStatus.code, -50150);
    EXPECT_STREQ(mStatus.getSourceFile(), "tAICouplingSubExpert");
    EXPECT_EQ(mStatus.getLine(), 87u);
    EXPECT_EQ(out, 7u);
}

TEST_P(FrontEndOnEveryBoard, WithoutABridgeTheBridgeCodesAreNeutral) {
    auto channel = make(GetParam());
    // Both values would matter on a board with a bridge: 10182 translates to code 0, and coupling
    // 10066 is matched against the terminal. Here they must have no effect, and the code is 4
    // regardless.
    forceUser(channel->bridge().bridgeConfiguration(), 10182);
    forceUser(channel->coupling().coupling(), 10066);
    // The nines prove that all three outputs are written even though the board has no bridge.
    uint32_t code = 9, shunt = 9, flag = 9;
    channel->bridge().computeBridgeCodes(code, shunt, flag, channel->terminal().internalChannel(),
                                         channel->coupling().coupling(), mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(code, 4u);
    EXPECT_EQ(shunt, 0u);
    EXPECT_EQ(flag, 0u);
}

INSTANTIATE_TEST_SUITE_P(AllBoards, FrontEndOnEveryBoard, ::testing::ValuesIn(kDeviceModelTable),
                         nQVELRU_TEST::boardName);

class FilterCodes : public nQVELRU_TEST::tAIChannelFixture {};

// Covers the board's list of cutoffs, requests beyond its end, and a disabled filter.
TEST_F(FilterCodes, FollowTheCutoffList) {
    struct tCase {
        const char* model;
        uint32_t enable;
        double request;
        uint32_t code;  // 99: left as it was
    };
    // The code is the position, counted from 1, of the first cutoff that covers the request. On
    // the PCI-Z840, 40 and 50 kHz give 1 and 200 kHz gives 2, while 600 kHz is beyond the list and
    // leaves the code alone. A disabled filter gives 0 whatever the request.
    const tCase cases[] = {
        {"PCI-Z840", 1, 40e3, 1},     {"PCI-Z840", 1, 50e3, 1}, {"PCI-Z840", 1, 200e3, 2},
        {"PCI-Z840", 1, 600e3, 99},   {"PCI-Z840", 0, 40e3, 0}, {"PXI-Z850", 1, 100e3, 1},
        {"PXI-Z850", 1, 100.5e3, 99}, {"PCI-Z890", 1, 1.0, 99}, {"PCI-Z890", 0, 1.0, 0},
    };
    for (const tCase& c : cases) {
        auto channel = make(&modelNamed(c.model));
        auto& filter = channel->filter();
        filter.enable().setCoercedValue(c.enable, mStatus);
        filter.cutoff().setCoercedValue(c.request, mStatus);
        // The enable output follows the attribute in every row, including those in which no cutoff
        // fits and the code stays at 99.
        uint32_t code = 99, enable = 7;
        filter.computeFilterCode(code, enable, mStatus);
        EXPECT_EQ(code, c.code) << c.model << " " << c.request;
        EXPECT_EQ(enable, c.enable) << c.model;
    }
    // Checked once for all rows: a request that no cutoff covers is not an error at this point.
    EXPECT_EQ(mStatus.code, 0);
}

// ---- synthetic front ends ---------------------------------------------------------------------

class FrontEndOnSyntheticRecords : public nQVELRU_TEST::tAIChannelFixture {
  protected:
    // Each test attaches the records it needs to the input part of this model, and channels made
    // from it then behave as if the board had them.
    nQVELRU_TEST::tSyntheticAIModel mSynthetic{modelNamed("PCI-Z890")};
};

TEST_F(FrontEndOnSyntheticRecords, ResistanceConfigurationMustBeInTheMeasurementTypesList) {
    // The permitted configurations for each of the two measurement types, ended by 0. The lists
    // have no value in common, so a lookup in the wrong one cannot pass unnoticed.
    static constexpr uint32_t kFor10278[] = {10289, 10361, 0};
    static constexpr uint32_t kFor10301[] = {10359, 0};
    const nQVELRLP100::tModelAIResistanceRecord record = {1e4, 0.0, kFor10278, kFor10301};
    mSynthetic.input.resistance = &record;
    auto channel = make(&mSynthetic.model);
    auto& resistance = channel->resistance();
    struct tCase {
        int32_t type, request;
        int32_t code;
        uint32_t line;
    };
    // 10361 is accepted for type 10278 and refused for 10301, and 10359 the other way round. Type
    // 10322 has no list at all, so it fails with a different code and offers no valid values.
    const tCase cases[] = {{10278, 10361, 0, 0},
                           {10301, 10359, 0, 0},
                           {10301, 10361, -200077, 104},
                           {10278, 10359, -200077, 104},
                           {10322, 10361, -50150, 81}};
    for (const tCase& c : cases) {
        forceUser(resistance.resistanceConfiguration(), c.request);
        // The output is written on success alone. In the refused rows it must still be 5.
        uint32_t configuration = 5;
        resistance.verifyResistanceConfiguration(configuration, c.type, mStatus);
        EXPECT_EQ(mStatus.code, c.code) << c.type << " " << c.request;
        EXPECT_EQ(mStatus.getLine(), c.line);
        EXPECT_EQ(configuration, c.code == 0 ? static_cast<uint32_t>(c.request) : 5u);
        if (c.code == -200077) {
            // The valid values come from the list of the row's own measurement type, without the
            // closing 0.
            EXPECT_EQ(nQVELRU_TEST::validEnums(mStatus), c.type == 10278
                                                             ? (std::vector<int32_t>{10289, 10361})
                                                             : (std::vector<int32_t>{10359}));
            EXPECT_EQ(nQVELRU_TEST::reportItemKinds(mStatus), (std::vector<uint32_t>{43, 36, 19}));
        }
        mStatus.clear();
    }
}

// Coupling and terminal must agree on a bridge. The rows pair agreeing and contradicting values
// with the states that decide which of the two may be changed.
TEST_F(FrontEndOnSyntheticRecords, BridgeCodesAndTheCouplingOfTheBridgeTerminals) {
    static const nQVELRLP100::tModelAIBridgeRecord bridge = {0, 1.0, -1.0};
    mSynthetic.input.bridge = &bridge;
    constexpr int32_t kDC = 10050, kGround = 10066;
    // A value in state 1 was asked for by the user and must stand; one in state 2 may be adjusted
    // to fit the other.
    constexpr int32_t kSet = 2, kRequested = 1;
    struct tCase {
        int32_t coupling;
        int32_t couplingState;
        const char16_t* terminal;
        int32_t terminalState;
        uint32_t flag;
        int32_t code;
        uint32_t line;
        int32_t coupledAfter;           // coerced 100
        const char16_t* terminalAfter;  // coerced 8600
    };
    // When the two disagree, the one not requested gives way: DC with a requested ground terminal
    // becomes ground coupling. If neither was requested, the terminal follows the coupling. If
    // both were, the call refuses and changes neither, even when the terminal is spelled in
    // capitals. Coupling 10045 is refused outright.
    const tCase cases[] = {
        {kDC, kSet, u"_external_channel", kSet, 0, 0, 0, kDC, u"_external_channel"},
        {kDC, kSet, u"_aignd_vs_aignd", kSet, 0, 0, 0, kDC, u"_external_channel"},
        {kDC, kSet, u"_aignd_vs_aignd", kRequested, 1, 0, 0, kGround, u"_aignd_vs_aignd"},
        {kDC, kRequested, u"_AIGND_vs_aignd", kRequested, 9, -201125, 114, kDC, u"_AIGND_vs_aignd"},
        {kGround, kSet, u"_aignd_vs_aignd", kSet, 1, 0, 0, kGround, u"_aignd_vs_aignd"},
        {kGround, kSet, u"_external_channel", kSet, 0, 0, 0, kGround, u"_aignd_vs_aignd"},
        {kGround, kSet, u"_external_channel", kRequested, 1, 0, 0, kDC, u"_external_channel"},
        {kGround, kRequested, u"_external_channel", kRequested, 9, -201125, 132, kGround,
         u"_external_channel"},
        {10045, kSet, u"_external_channel", kSet, 9, -50003, 148, 10045, u"_external_channel"},
    };
    for (const tCase& c : cases) {
        auto channel = make(&mSynthetic.model);
        auto& coupling = channel->coupling().coupling();
        auto& terminal = channel->terminal().internalChannel();
        forceUser(coupling, c.coupling);
        // The state goes in after the value, so that the row's state is the one that stands when
        // the codes are computed.
        coupling.setState(c.couplingState);
        forceUser(terminal, nQVELRU_TEST::tAIChannelFixture::tName(c.terminal));
        terminal.setState(c.terminalState);
        forceUser(channel->bridge().bridgeConfiguration(), 10270);
        uint32_t code = 9, shunt = 9, flag = 9;
        channel->bridge().computeBridgeCodes(code, shunt, flag, terminal, coupling, mStatus);
        const std::u16string what(c.terminal);
        EXPECT_EQ(mStatus.code, c.code)
            << c.coupling << " " << std::string(what.begin(), what.end());
        EXPECT_EQ(mStatus.getLine(), c.line);
        // The configuration code is written in every row, even those that end in a refusal. The
        // flag, in contrast, keeps its 9 when the call refuses.
        EXPECT_EQ(code, 2u);  // 10270
        EXPECT_EQ(flag, c.flag) << c.coupling;
        EXPECT_EQ(coupling.peekCoercedValue(), c.coupledAfter) << c.coupling;
        EXPECT_EQ(terminal.peekCoercedValue(),
                  nQVELRU_TEST::tAIChannelFixture::tName(c.terminalAfter))
            << c.coupling;
        mStatus.clear();
    }
}

// The codes do not follow the numeric order of the configurations: 10228 gives 3 while the higher
// 10270 gives 2.
TEST_F(FrontEndOnSyntheticRecords, BridgeConfigurationCodes) {
    for (const auto& [configuration, code] :
         {std::pair{10182, 0u}, {10187, 1u}, {10228, 3u}, {10270, 2u}, {10271, 4u}})
        EXPECT_EQ(nQVELX100::tAIBridgeSubExpert::configurationCodeOf(configuration), code);
}

TEST_F(FrontEndOnSyntheticRecords, ASharedFilterMustBeEnabledAlike) {
    mSynthetic.input.sharedFilterWord = 1;
    auto first = make(&mSynthetic.model, u"ai0");
    auto second = make(&mSynthetic.model, u"ai1");
    // The 7 shows that the first call sets the reference. The requested output tells whether the
    // user has set one of the filter's attributes.
    uint32_t requested = 0, reference = 7;
    // Set as a coerced value and not as a user's request, so the filter is enabled while the
    // requested output stays 0.
    first->filter().enable().setCoercedValue(1, mStatus);
    first->filter().verifySharedFilter(1, requested, reference, mStatus);
    EXPECT_EQ(reference, 1u);
    EXPECT_EQ(requested, 0u);  // both at their defaults
    // A user's request to disable the filter both raises the requested output and contradicts the
    // reference of 1. The output is written even though the call ends in a refusal.
    forceUser(second->filter().enable(), 0);
    second->filter().verifySharedFilter(0, requested, reference, mStatus);
    EXPECT_EQ(requested, 1u);
    EXPECT_EQ(mStatus.code, -200106);
    EXPECT_STREQ(mStatus.getSourceFile(), "tAIFilterSubExpert");
    EXPECT_EQ(mStatus.getLine(), 152u);
    EXPECT_EQ(nQVELRU_TEST::reportItemKinds(mStatus), (std::vector<uint32_t>{43, 83}));
    mStatus.clear();

    // Channels with filters of their own need not agree.
    mSynthetic.input.sharedFilterWord = 0;
    // The second channel is still disabled, so this reference would be refused if the filter were
    // shared. The channel already exists, so it must see the changed word in the model.
    reference = 1;
    second->filter().verifySharedFilter(0, requested, reference, mStatus);
    EXPECT_EQ(mStatus.code, 0);
}

}  // namespace
