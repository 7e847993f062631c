// The older boards' analog-trigger calibration-data retriever over stored comparator tables, run
// for every model whose calibration record names it.
#include "qmiox/zora/tZ864_Z874AnalogTriggerCalibrationDataRetriever.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qhwc/capabilities.h"
#include "qmior/status.h"
#include "qmiorlp/tCalRanges.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "support/brokeredRetriever.h"
#include "support/globalAllocationFailure.h"
#include "support/tStandInFixture.h"

namespace {

namespace T = nCFGDB::testing;
namespace R = nQVELRLP100;
using nQVELR100::tScaledRange;
using nQVELRU_TEST::tBrokered;
using nQVELX100::iAnalogTriggerCalibrationDataRetriever;

// Used twice: to select the models whose calibration record holds this text, and to create the
// retriever by name. A renamed class has to change in both the records and here.
constexpr const char* kName = "nQVELX100::tZ864_Z874AnalogTriggerCalibrationDataRetriever";
// With 0 here the stored blob must be readable or initialize fails. With 1 an empty blob is
// accepted and the retriever answers gain 1 and offset 0.
constexpr uint32_t kDeviceFlag = 0x58C00025;
constexpr uint32_t kBlobKey = 0xE2C00014;
// The comparator argument runs opposite to the stored order: high is passed as 1 but stored as
// entry 0, low is passed as 0 but stored as entry 1.
constexpr uint32_t kHigh = 1;
constexpr uint32_t kLow = 0;

// The order is that of the stored tables, so an index into this array is also the range position r
// of the stored values.
const tScaledRange* const kTableRanges[] = {R::kRangeBipolar10V, R::kRangeBipolar5V,
                                            R::kRangeBipolar2500mV, R::kRangeBipolar1250mV};

// Compares the text, not the pointers. It runs when the suite's parameters are generated, and the
// last test of the file checks how many models it finds.
std::vector<const R::tDeviceModelRecord*> triggerModels() {
    std::vector<const R::tDeviceModelRecord*> models;
    for (const R::tDeviceModelRecord* model : R::kDeviceModelTable)
        if (std::string(model->calibration->analogTriggerCalibrationDataRetriever) == kName)
            models.push_back(model);
    return models;
}

// Gain and offset of range position r, channel c, entry e (0 high, 1 low) as stored.
float storedGain(uint32_t r, uint32_t c, uint32_t e) { return 1.0f + r * 0.125f + c * 0.0625f + e; }
float storedOffset(uint32_t r, uint32_t c, uint32_t e) { return -(r * 8.0f + c + e * 0.5f); }

// Words in stored order: range position, channel, entry, {gain, offset}; `words` of them.
std::vector<uint8_t> storedWords(uint32_t channels, uint32_t words) {
    std::vector<uint8_t> bytes;
    auto put = [&](float value) {
        // Copies the bit pattern and writes it low byte first whatever the host's byte order: 1.0f
        // is 0x3F800000 and becomes 00 00 80 3F.
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    };
    // The length is tested once per range, so the last range may overshoot and the resize below
    // cuts it. After range 3 the values start again at range 0, which fills requests for more
    // words than the tables hold. `channels` must not be zero, or a nonzero request would never be
    // met.
    for (uint32_t r = 0; bytes.size() < 4u * words; r = (r + 1) % 4)
        for (uint32_t c = 0; c < channels; ++c)
            for (uint32_t e = 0; e < 2; ++e) {
                put(storedGain(r, c, e));
                put(storedOffset(r, c, e));
            }
    bytes.resize(4u * words);
    return bytes;
}

class AnalogTriggerRetriever : public nQVELRU_TEST::tStandInFixture,
                               public ::testing::WithParamInterface<const R::tDeviceModelRecord*> {
  protected:
    // Remembers both IDs in the fixture, since initialize and the failure cases reach the board
    // through them. It has to run before initialize.
    T::tObjectID addBoard(uint32_t flag, const std::vector<uint8_t>& blob) {
        device = T::addDevice(u"", nQOBJ100::tGUID(), u"Dev1");
        T::setU32Property(device, kDeviceFlag, flag);
        capability = T::addCapability(device, nQHWC100::calibrationCapabilityClassID());
        T::setBlob(capability, kBlobKey, blob);
        return device;
    }
    // The model is a parameter, not always GetParam(), so that a test can pass an altered record.
    void initialize(iAnalogTriggerCalibrationDataRetriever& retriever,
                    const R::tDeviceModelRecord* model, nQSTAT100::tStatus2& status) {
        retriever.initialize(nCFGDB::IcfgdbObjectEZPtr(T::objectFor(device)), model, status);
    }
    uint32_t channels() const { return GetParam()->analogInput->channelCount; }
    uint32_t words() const { return GetParam()->calibration->storedValueWords[0]; }

    T::tObjectID device = 0;
    T::tObjectID capability = 0;
};

TEST_P(AnalogTriggerRetriever, StoredWordsAreSixteenPerChannel) {
    // Four ranges times two comparators times a gain and an offset make 16 words, so a model with
    // 8 channels stores 128.
    EXPECT_EQ(words(), 16 * channels());
}

TEST_P(AnalogTriggerRetriever, AnswersEachRangeChannelAndComparatorAsStored) {
    addBoard(0, storedWords(channels(), words()));
    tBrokered<iAnalogTriggerCalibrationDataRetriever> retriever(kName);
    nQSTAT100::tStatus2 status;
    initialize(*retriever, GetParam(), status);
    ASSERT_EQ(status.code, 0);
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t c = 0; c < channels(); ++c)
            for (uint32_t comparator : {kHigh, kLow}) {
                SCOPED_TRACE(::testing::Message()
                             << "range " << r << " channel " << c << " comparator " << comparator);
                // Words are found at ((r * channels + c) * 2 + entry) * 2, with the offset right
                // after the gain. With 8 channels, range 1, channel 2, low is (10 * 2 + 1) * 2 =
                // word 42 for the gain and 43 for the offset.
                const uint32_t entry = comparator == kHigh ? 0 : 1;
                EXPECT_EQ(retriever->getGain(kTableRanges[r], c, comparator, status),
                          storedGain(r, c, entry));
                EXPECT_EQ(retriever->getOffset(kTableRanges[r], c, comparator, status),
                          storedOffset(r, c, entry));
            }
    EXPECT_EQ(status.code, 0);
}

TEST_P(AnalogTriggerRetriever, UnknownRangesAndChannelsAnswerZero) {
    addBoard(0, storedWords(channels(), words()));
    tBrokered<iAnalogTriggerCalibrationDataRetriever> retriever(kName);
    nQSTAT100::tStatus2 status;
    initialize(*retriever, GetParam(), status);
    struct tCase {
        const char* what;
        const tScaledRange* range;
        uint32_t channel;
    };
    // An unmatched range or channel gives 0 and leaves the status alone, so a caller gets no error
    // to notice. The channel count itself is the first invalid channel.
    const tCase cases[] = {
        {"no range", nullptr, 0},
        {"-2..2 V is no table's range", R::kRangeBipolar2V, 0},
        {"the first channel beyond the tables", R::kRangeBipolar10V, channels()},
        {"a channel far beyond", R::kRangeBipolar1250mV, 0xFFFFFFFF},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(retriever->getGain(c.range, c.channel, kHigh, status), 0.0) << c.what;
        EXPECT_EQ(retriever->getOffset(c.range, c.channel, kLow, status), 0.0) << c.what;
    }
    EXPECT_EQ(status.code, 0);
    nQSTAT100::tStatus2 failed;
    nQVELR100::setError(failed, -1, "test", 1);
    // The arguments are valid and the stored gain is 1.0, so the 0.0 comes from the failed status
    // alone.
    EXPECT_EQ(retriever->getGain(R::kRangeBipolar10V, 0, kHigh, failed), 0.0);
    EXPECT_EQ(retriever->getOffset(R::kRangeBipolar10V, 0, kHigh, failed), 0.0);
}

TEST_P(AnalogTriggerRetriever, WithoutStoredDataGainIsOneAndOffsetZero) {
    addBoard(1, {});
    tBrokered<iAnalogTriggerCalibrationDataRetriever> retriever(kName);
    nQSTAT100::tStatus2 status;
    initialize(*retriever, GetParam(), status);
    EXPECT_EQ(status.code, 0);
    // Gain 1 and offset 0 leave a value unchanged. This differs from the gain of 0 given for an
    // unknown range.
    EXPECT_EQ(retriever->getGain(R::kRangeBipolar5V, 1, kLow, status), 1.0);
    EXPECT_EQ(retriever->getOffset(R::kRangeBipolar5V, 1, kLow, status), 0.0);
}

TEST_P(AnalogTriggerRetriever, MissingOrShortStoredDataFailsCleanly) {
    struct tCase {
        const char* what;
        // Each case damages a complete board after it was built, so only the one named fault can
        // cause the code. The lambdas capture nothing, which lets them convert to plain function
        // pointers.
        void (*setUp)(T::tObjectID device, T::tObjectID capability);
        int32_t code;
    };
    const tCase cases[] = {
        {"one byte short",
         [](T::tObjectID, T::tObjectID cap) {
             auto bytes = T::blobBytes(cap, kBlobKey);
             bytes.pop_back();
             T::setBlob(cap, kBlobKey, bytes);
         },
         -200157},
        {"a blob that delivers less than it holds",
         [](T::tObjectID, T::tObjectID cap) { T::limitBlobReads(cap, kBlobKey, 16); }, -200157},
        {"no blob",
         [](T::tObjectID, T::tObjectID cap) { T::failBlob(cap, kBlobKey, nCFGDB::kCfgdbNotFound); },
         -50401},
        {"no blob object",
         [](T::tObjectID, T::tObjectID cap) { T::blobWithoutObject(cap, kBlobKey); }, -50303},
        {"the device flag cannot be read",
         [](T::tObjectID dev, T::tObjectID) { T::failU32Property(dev, kDeviceFlag, E_FAIL); },
         E_FAIL},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the previous case's board and injected failures. It must come before addBoard,
        // which creates the objects this case uses.
        nCFGDB::testing::reset();
        addBoard(0, storedWords(channels(), words()));
        c.setUp(device, capability);
        tBrokered<iAnalogTriggerCalibrationDataRetriever> retriever(kName);
        nQSTAT100::tStatus2 status;
        initialize(*retriever, GetParam(), status);
        EXPECT_EQ(status.code, c.code);
        // The retriever is still alive here, so a failed initialize has to give back its
        // references itself and not leave them to the destructor.
        EXPECT_EQ(T::heldReferences(), 0);
    }

    nCFGDB::testing::reset();
    // Built by hand because addBoard would add the calibration capability. The flag is 0, so
    // stored data is wanted and its absence is an error.
    device = T::addDevice(u"", nQOBJ100::tGUID(), u"Dev1");
    T::setU32Property(device, kDeviceFlag, 0);
    tBrokered<iAnalogTriggerCalibrationDataRetriever> retriever(kName);
    nQSTAT100::tStatus2 status;
    initialize(*retriever, GetParam(), status);
    EXPECT_EQ(status.code, -50303) << "no calibration capability";
    // The retriever has already failed once, so a fresh status is needed for the null device to be
    // what sets the code.
    nQSTAT100::tStatus2 nullDevice;
    retriever->initialize(nCFGDB::IcfgdbObjectEZPtr(), GetParam(), nullDevice);
    EXPECT_EQ(nullDevice.code, -50004);
}

TEST_P(AnalogTriggerRetriever, TablesThatCannotBeHadFailWithMinus50352) {
    addBoard(0, storedWords(channels(), words()));
    tBrokered<iAnalogTriggerCalibrationDataRetriever> retriever(kName);
    nQSTAT100::tStatus2 status;
    {
        // The retriever is created before this guard, so the first allocation to fail falls within
        // initialize. The block ends the guard before the checks.
        nQVELRU_TEST::tFailNthGlobalAllocation failFirst(1);
        initialize(*retriever, GetParam(), status);
    }
    EXPECT_EQ(status.code, -50352);
    EXPECT_EQ(retriever->getGain(R::kRangeBipolar10V, 0, kHigh, status), 0.0);
    EXPECT_EQ(T::heldReferences(), 0);
}

TEST_P(AnalogTriggerRetriever, MoreStoredWordsThanTheTablesHoldAreNotTaken) {
    // A record that claims more words than 16 per channel: the tables take what they hold.
    R::tModelCalibrationRecord calibration = *GetParam()->calibration;
    calibration.storedValueWords[0] = 16 * channels() + 40;
    // The table's record is copied so that the word count can be changed for this test only. The
    // copy points at the local calibration record, so both must outlive the retriever's use of
    // them.
    R::tDeviceModelRecord model = *GetParam();
    model.calibration = &calibration;
    addBoard(0, storedWords(channels(), calibration.storedValueWords[0]));
    tBrokered<iAnalogTriggerCalibrationDataRetriever> retriever(kName);
    nQSTAT100::tStatus2 status;
    initialize(*retriever, &model, status);
    ASSERT_EQ(status.code, 0);
    // The low entry of the last channel in the last range is the final one the tables hold.
    // Reading it and the very first entry shows that the 40 extra words disturbed neither end.
    const uint32_t last = channels() - 1;
    EXPECT_EQ(retriever->getGain(R::kRangeBipolar1250mV, last, kLow, status),
              storedGain(3, last, 1));
    EXPECT_EQ(retriever->getGain(R::kRangeBipolar10V, 0, kHigh, status), storedGain(0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(OlderBoards, AnalogTriggerRetriever, ::testing::ValuesIn(triggerModels()),
                         [](const auto& info) {
                             std::string name = info.param->modelName;
                             // Test names may hold only letters, digits and underscores, and the
                             // model names contain dashes.
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

TEST(AnalogTriggerRetrieverModels, EightOlderBoardsNameIt) {
    // The suite takes its models from a text search, so a changed name in a record would quietly
    // drop that model's tests. The fixed count makes that visible.
    EXPECT_EQ(triggerModels().size(), 8u);
}

}  // namespace
