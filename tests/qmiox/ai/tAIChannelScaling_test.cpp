// The AI channel's scaling: the input expression's byte offsets and type codes, what the
// calibration-data retriever is told and asked, the piecewise stage of a front end that asks for
// it, the count of getScaledInputExpression, and the two single-value stages with the
// left-justified factor and the clipping to the scaled range.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/ai/iAICalibrationDataRetriever.h"
#include "support/modelNamed.h"
#include "support/tAIChannelFixture.h"
#include "support/tAIChannelRecords.h"

namespace {

using nQVELRU_TEST::modelNamed;
using nQVELX100::tAIChannelCompileRecord;
using nQVELX100::tAIChannelExpert;
using nQVELX100::tAIChannelSharedValues;

// Keeps what each request saw and answers fixed coefficients.
class tRecordingRetriever : public nQVELX100::iAICalibrationDataRetriever {
  public:
    // Holds one request as it stood at call time. The range is kept as the bare pointer so that a
    // test can compare its identity with getSelectedRange; the terminal name is copied.
    struct tRequest {
        double gain, offset;
        uint32_t userOffsetFlag, mode;
        const nQVELR100::tScaledRange* range;
        std::u16string terminal;
    };
    void initialize(nCFGDB::IcfgdbObjectEZPtr, const nQVELRLP100::tDeviceModelRecord*,
                    nQSTAT100::tStatus2&) override {}
    void getScalingCoefficients(std::vector<double>& coefficients,
                                const nQVELR100::tScaledRange* range, uint32_t mode,
                                const std::u16string& terminal, nQSTAT100::tStatus2&) override {
        // The gain, offset and flag are not arguments but members inherited from the retriever
        // interface, so the channel has to fill them before it calls. Logging them here captures
        // that order.
        requests.push_back({nominalGain, nominalOffset, userOffsetFlag, mode, range, terminal});
        coefficients = answer;
    }
    std::vector<tRequest> requests;
    // Ascending powers: 0.125 is the constant and 2.0 the factor of the raw value. Both are exact
    // in binary, which lets the tests compare with EXPECT_EQ.
    std::vector<double> answer = {0.125, 2.0};
};

class ChannelScaling : public nQVELRU_TEST::tAIChannelFixture {
  protected:
    // The record and the shared values are new on each call, so no channel compiled here is
    // compared with an earlier one. The null arguments are outputs these tests do not need.
    void compile(tAIChannelExpert& channel) {
        tAIChannelCompileRecord record;
        tAIChannelSharedValues shared;
        channel.compileChannel(record, shared, nullptr, nullptr, nullptr, nullptr, nullptr,
                               mStatus);
    }
    // Gives a compiled channel with two-byte samples that reports to mRetriever. Errors stay in
    // mStatus, so the caller has to check it.
    std::unique_ptr<tAIChannelExpert> compiled(const nQVELRLP100::tDeviceModelRecord* model,
                                               const char16_t* terminal = u"ai0") {
        auto channel = make(model, terminal, &mRetriever);
        channel->setRawSampleSize(2);
        compile(*channel);
        return channel;
    }
    // Starts from 0, so a result of 0 means getScaledInputExpression left the count alone, and 1
    // means it reported a newly built expression.
    uint32_t countOf(tAIChannelExpert& channel) {
        uint32_t count = 0;
        channel.getScaledInputExpression(count, mStatus);
        return count;
    }
    tRecordingRetriever mRetriever;
};

TEST_F(ChannelScaling, ByteOffsetsAdvanceOverTheChannelsWithInput) {
    std::vector<std::unique_ptr<tAIChannelExpert>> channels;
    for (const char16_t* terminal : {u"ai0", u"ai1", u"ai2", u"ai3"})
        channels.push_back(compiled(&modelNamed("PCI-Z890"), terminal));
    ASSERT_EQ(mStatus.code, 0);
    // Set after compiling and before building, so the third channel exists but must take no bytes
    // in the scan.
    channels[2]->setNoInputFlag(1);
    uint32_t offset = 0;
    // One offset runs through the channels by reference: 0, 2, 4 for the three with input, ending
    // at 3 * 2 = 6. The channel without input passes it on unchanged.
    for (auto& channel : channels) channel->buildInputExpression(6, offset, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(offset, 6u);
    // The third entry only keeps the indexes aligned; the loop continues before reading it.
    const uint32_t expected[] = {0, 2, 0, 4};
    for (std::size_t i = 0; i < channels.size(); ++i) {
        uint32_t count = 0;
        const auto* head = channels[i]->getScaledInputExpression(count, mStatus);
        if (i == 2) {
            EXPECT_EQ(head, nullptr);
            continue;
        }
        EXPECT_EQ(head, &channels[i]->polynomialStage());
        EXPECT_EQ(channels[i]->polynomialStage().getInputPtr(), &channels[i]->dataSpecification());
        EXPECT_EQ(channels[i]->dataSpecification().getByteOffset(), expected[i]) << i;
        EXPECT_EQ(channels[i]->dataSpecification().getScanSize(), 6u);
        EXPECT_EQ(count, 1u);
    }

    // Nothing changed: the offset moves on, the expression stays and its count is left alone.
    offset = 0;
    for (auto& channel : channels) channel->buildInputExpression(6, offset, mStatus);
    EXPECT_EQ(offset, 6u);
    EXPECT_EQ(countOf(*channels[0]), 0u);
    // Still the three requests of the first pass, one per channel with input: an unchanged build
    // does not ask the retriever again.
    EXPECT_EQ(mRetriever.requests.size(), 3u);
    // Another scan size rebuilds.
    offset = 0;
    channels[0]->buildInputExpression(8, offset, mStatus);
    EXPECT_EQ(countOf(*channels[0]), 1u);
    EXPECT_EQ(mRetriever.requests.size(), 4u);
}

TEST_F(ChannelScaling, TheRetrieverSeesTheNominalScalingModeAndTerminal) {
    auto channel = compiled(&modelNamed("PCI-Z890"), u"ai1");
    channel->filter().enable().setCoercedValue(1, mStatus);
    uint32_t offset = 0;
    channel->buildInputExpression(2, offset, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    ASSERT_EQ(mRetriever.requests.size(), 1u);
    const double width = channel->interval().rangeHigh().peekCoercedValue() -
                         channel->interval().rangeLow().peekCoercedValue();
    // The nominal gain spreads the coerced range over the 65536 codes of a two-byte sample. A
    // range 20 V wide, for example, would give 20 / 65536, about 0.000305 V per code.
    const double gain = width / 65536.0;
    // Refers into the vector, which may reallocate when the next request is logged. It must not be
    // used after the second build, so the later checks index requests again.
    const auto& plain = mRetriever.requests[0];
    EXPECT_EQ(plain.gain, gain);
    EXPECT_EQ(plain.offset, 0.0);
    EXPECT_EQ(plain.userOffsetFlag, 0u);
    EXPECT_EQ(plain.mode, 2u);
    EXPECT_EQ(plain.range, channel->interval().getSelectedRange());
    EXPECT_EQ(plain.terminal, u"ai1");
    EXPECT_EQ(channel->polynomialStage().getCoefficients(), mRetriever.answer);
    // The retriever's answer is also published through attribute 6448, as a user-set value, and
    // not just placed in the polynomial stage.
    auto& coefficients = *dynamic_cast<nQEXP200::tAttribute<std::vector<double>>*>(
        channel->attributeMap().getAttributePtr(6448, mStatus));
    EXPECT_EQ(coefficients.getUserDesiredValue(), mRetriever.answer);
    EXPECT_EQ(coefficients.getState(), nQEXP200::iAttribute::kStateUserSet);

    // A user offset is added in raw units and flagged; the filter off asks for mode 1.
    auto& userOffset = *dynamic_cast<nQEXP200::tAttribute<double>*>(
        channel->attributeMap().getAttributePtr(6430, mStatus));
    forceUser(userOffset, 0.25);
    channel->filter().enable().setCoercedValue(0, mStatus);
    compile(*channel);
    offset = 0;
    // The scan size is 2 as before, so the second request cannot come from a changed size; it
    // follows the new offset, filter setting and compile.
    channel->buildInputExpression(2, offset, mStatus);
    ASSERT_EQ(mRetriever.requests.size(), 2u);
    EXPECT_EQ(mRetriever.requests[1].userOffsetFlag, 1u);
    EXPECT_EQ(mRetriever.requests[1].offset, gain * 0.25);
    EXPECT_EQ(mRetriever.requests[1].mode, 1u);
}

// A negative lower range limit selects codes 4 and 6 for two and four bytes, a limit of 0 selects
// 3 and 5. The offset must advance by the raw sample size in each case.
TEST_F(ChannelScaling, TypeCodesBySignAndWidth) {
    auto channel = compiled(&modelNamed("PCI-Z890"));
    struct tCase {
        uint32_t rawSize;
        double rangeLow;
        uint32_t code;
    };
    uint32_t scanSize = 100;
    for (const tCase& c :
         {tCase{2, -5.0, 4}, tCase{4, -5.0, 6}, tCase{2, 0.0, 3}, tCase{4, 0.0, 5}}) {
        channel->setRawSampleSize(c.rawSize);
        channel->interval().rangeLow().setCoercedValue(c.rangeLow, mStatus);
        uint32_t offset = 0;
        // The scan size grows from 101 to 104 over the cases, because a changed size forces the
        // expression to be rebuilt and the type code to be chosen again.
        channel->buildInputExpression(++scanSize, offset, mStatus);
        EXPECT_EQ(channel->dataSpecification().getTypeCode(), c.code) << c.rawSize << c.rangeLow;
        EXPECT_EQ(offset, c.rawSize);
    }
    EXPECT_EQ(mStatus.code, 0);
}

TEST_F(ChannelScaling, LeftJustifiedSamplesRoundTrip) {
    auto channel = compiled(&modelNamed("PCI-Z872"));
    ASSERT_EQ(mStatus.code, 0);
    ASSERT_EQ(channel->getJustificationFactor(), 4.0);
    const double gain = channel->interval().getGain();
    // The factor 4 is divided out before the gain applies: raw 4000 counts as code 1000. The way
    // back multiplies again and returns 4000.
    const double scaled = channel->scaleRawToScaled(4.0 * 1000, 0, 0, nullptr, mStatus);
    EXPECT_DOUBLE_EQ(scaled, gain * 1000 + channel->interval().getOffset());
    EXPECT_DOUBLE_EQ(channel->scaleScaledToRaw(scaled, 0, 0, nullptr, mStatus), 4000.0);
    EXPECT_EQ(mStatus.code, 0);
}

// The third argument decides what happens outside the range: 1 clips to the nearest limit without
// an error, 0 reports -200077.
TEST_F(ChannelScaling, AValueOutsideTheScaledRangeIsClippedOrRefused) {
    auto channel = compiled(&modelNamed("PCI-Z890"));
    const double high = channel->interval().rangeHigh().peekCoercedValue();
    const double low = channel->interval().rangeLow().peekCoercedValue();
    EXPECT_EQ(channel->scaleRawToScaled(1e9, 0, 1, nullptr, mStatus), high);
    EXPECT_EQ(channel->scaleRawToScaled(-1e9, 0, 1, nullptr, mStatus), low);
    const double raw = channel->scaleScaledToRaw(100.0, 0, 1, nullptr, mStatus);
    // 100.0 is first clipped to the upper limit and then divided by the gain, so the result is the
    // raw value of that limit and not of 100.0.
    EXPECT_DOUBLE_EQ(raw, high / channel->interval().getGain());
    EXPECT_EQ(mStatus.code, 0);

    channel->scaleRawToScaled(1e9, 0, 0, nullptr, mStatus);
    EXPECT_EQ(mStatus.code, -200077);
    EXPECT_EQ(mStatus.getLine(), 474u);
    EXPECT_STREQ(mStatus.getSourceFile(), "tAIChannelExpert");
    EXPECT_EQ(nQVELRU_TEST::reportItemKinds(mStatus), (std::vector<uint32_t>{0}));
    mStatus.clear();
    // A refused value comes back unscaled, so the caller must look at the status and not at the
    // result.
    EXPECT_EQ(channel->scaleScaledToRaw(100.0, 0, 0, nullptr, mStatus), 100.0);
    EXPECT_EQ(mStatus.code, -200077);
}

class PiecewiseScaling : public ChannelScaling, public ::testing::WithParamInterface<uint32_t> {
  protected:
    void SetUp() override {
        ChannelScaling::SetUp();
        // The ADC record is copied before the front end is pointed at the copy, so the edits below
        // change the fixture's own record and leave the board's record as it was.
        mADC = *mSynthetic.frontEnd.adc;
        mADC.piecewiseFlag = 0;
        mADC.alternativeResolution = GetParam();
        mSynthetic.frontEnd.adc = &mADC;
    }
    nQVELRU_TEST::tSyntheticAIModel mSynthetic{modelNamed("PCI-Z890")};
    nQVELRLP100::tModelADCRecord mADC{};
};

TEST_P(PiecewiseScaling, ReferencedSingleEndedInputsSplitAtMidScale) {
    auto channel = make(&mSynthetic.model, u"ai0", &mRetriever);
    channel->setRawSampleSize(2);
    // Has to precede the compile, which is where the channel settles its configuration and takes
    // the resolution checked below.
    channel->terminal().terminalConfiguration().setDefault(10083, mStatus);
    compile(*channel);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(channel->interval().resolution().peekCoercedValue(), double(GetParam()));
    uint32_t offset = 0;
    channel->buildInputExpression(2, offset, mStatus);
    uint32_t count = 0;
    const auto* head = channel->getScaledInputExpression(count, mStatus);
    if (GetParam() < 1 || GetParam() > 15) {
        // The mask would shift by a negative count or divide by zero: no stage.
        EXPECT_EQ(mStatus.code, -50150);
        EXPECT_EQ(mStatus.getLine(), 1222u);
        EXPECT_EQ(offset, 0u);
        EXPECT_EQ(channel->polynomialStage().getInputPtr(), nullptr);
        mStatus.clear();
        return;
    }
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(head, &channel->piecewiseStage());
    // At resolution 12 the shift is 3: the mask is 0xFFF8, its lower 15 bits 0x7FF8, and the slope
    // 2 * 65528 / 32760, about 4.0005. At resolution 1 the mask is 0xC000 and the slope 2 * 49152
    // / 16384 = 6.
    const uint32_t mask = (0xFFFFu << (15 - GetParam())) & 0xFFFFu;
    const double slope = 2.0 * mask / (mask & 0x7FFF);
    const auto& segments = channel->piecewiseStage().getSegments();
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0], (std::vector<double>{0.125, 0.0}));
    // The constant is chosen so that the segments meet: at 32768 the slope term cancels and 0.125
    // is left, the flat value of the first segment.
    EXPECT_EQ(segments[1], (std::vector<double>{0.125 - slope * 32768.0, slope}));
    EXPECT_EQ(channel->piecewiseStage().getBreakpoints(), (std::vector<double>{0.0, 32768.0}));
}

// 1 and 15 are the ends of the accepted resolutions, 0 and 16 the first values beyond them, and 12
// lies inside.
INSTANTIATE_TEST_SUITE_P(Resolutions, PiecewiseScaling, ::testing::Values(12u, 15u, 1u, 16u, 0u));

}  // namespace
