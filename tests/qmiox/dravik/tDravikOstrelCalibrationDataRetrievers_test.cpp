// The newer boards' AI and AO calibration-data retrievers over synthetic stored images, run for
// every model whose calibration record names them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qhwc/capabilities.h"
#include "qmior/status.h"
#include "qmiorlp/tCalRanges.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/ai/iAICalibrationDataRetriever.h"
#include "qmiox/ao/iAOCalibrationDataRetriever.h"
#include "support/allocationFailureSweep.h"
#include "support/brokeredRetriever.h"
#include "support/storedCalibrationImage.h"
#include "support/tStandInFixture.h"

namespace {

namespace T = nCFGDB::testing;
namespace R = nQVELRLP100;
using nQVELR100::tScaledRange;
using nQVELRU_TEST::tBrokered;
using nQVELRU_TEST::tStoredCalibrationImage;
using nQVELX100::iAICalibrationDataRetriever;
using nQVELX100::iAOCalibrationDataRetriever;

// Serves twice: dravikModels picks the models by it, and the tests ask the broker for an instance
// under it.
constexpr const char* kAIName = "nQVELX100::tDravikOstrelAICalibrationDataRetriever";
constexpr const char* kAOName = "nQVELX100::tDravikOstrelAOCalibrationDataRetriever";
// Property read by initialize. With 0 the stored blob is read; with the non-zero values used here,
// 1 and 7, the store's calibration is left alone and nominal values are served.
constexpr uint32_t kDeviceFlag = 0x58C00025;
constexpr uint32_t kBlobKey = 0xE2C00014;

const nQOBJ100::tGUID kDeviceGUID(0x0D0D0D0D, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10});

// Range positions of the stored AI table, with the limits of the calibration range table.
struct tAIRange {
    const tScaledRange* range;
    double gainLower;
    double gainUpper;
};
// The index is the range position r given to setAIRangeTerm, so the order must stay that of the
// stored table. The limits are 5 and 15 times 2^-15 for 10 V, and shrink in step with the range.
const tAIRange kAIRanges[] = {
    {R::kRangeBipolar10V, 0.000152587890625, 0.000457763671875},
    {R::kRangeBipolar5V, 0.0000762939453125, 0.0002288818359375},
    {R::kRangeBipolar2V, 0.000030517578125, 0.000091552734375},
    {R::kRangeBipolar1V, 0.0000152587890625, 0.0000457763671875},
};

// Selects on the AI name alone; the AO name is checked separately by the last test. Names are
// compared by content, not by pointer, and both the calibration record and its AI name are
// dereferenced, so a table row needs both.
std::vector<const R::tDeviceModelRecord*> dravikModels() {
    std::vector<const R::tDeviceModelRecord*> models;
    for (const R::tDeviceModelRecord* model : R::kDeviceModelTable)
        if (std::string(model->calibration->aiCalibrationDataRetriever) == kAIName)
            models.push_back(model);
    return models;
}

// A test fills image, stores its blob on a board with addBoard, then hands that board to a
// retriever created by name, with GetParam as the model. Tests that loop over cases reset the
// store and must add the board again, since the earlier device and capability ids belong to the
// old contents.
class DravikRetrievers : public nQVELRU_TEST::tStandInFixture,
                         public ::testing::WithParamInterface<const R::tDeviceModelRecord*> {
  protected:
    // A device with the flag and, unless `withCapability` is false, a calibration capability
    // holding the blob.
    T::tObjectID addBoard(uint32_t flag, const std::vector<uint8_t>& blob,
                          bool withCapability = true) {
        const T::tObjectID device = T::addDevice(u"", kDeviceGUID, u"Dev1");
        T::setU32Property(device, kDeviceFlag, flag);
        if (withCapability) {
            // Kept in the fixture so that a test can afterwards limit or break the blob. Without a
            // capability the member keeps its earlier value, so such a case must not use it.
            capability = T::addCapability(device, nQHWC100::calibrationCapabilityClassID());
            T::setBlob(capability, kBlobKey, blob);
        }
        return device;
    }
    // Makes a new pointer for the call, so the test itself holds no reference afterwards and
    // heldReferences can be expected to reach 0.
    static nCFGDB::IcfgdbObjectEZPtr handed(T::tObjectID device) {
        return nCFGDB::IcfgdbObjectEZPtr(T::objectFor(device));
    }

    // Stored terms of channel c and range position r. The polynomial is the channel's for every
    // range; the range's gain term g brings its c1 = p1 * g to the middle of the range's limits
    // (10, 5, 2 and 1 times 2^-15), so every coefficient is valid.
    static float offsetTerm(uint32_t c) { return 0.0078125f * static_cast<float>(c + 1); }
    // The divisor cancels the channel factor in polyTerm's k = 1 term. For channel 8, range 0: g =
    // 10 / 1.5 and p1 = 1.5 * 2^-15, so the product is 10 * 2^-15, up to single-precision
    // rounding.
    static float gainTerm(uint32_t c, uint32_t r) {
        const double middle[] = {10, 5, 2, 1};
        return static_cast<float>(middle[r] / (1.0 + c / 16.0));
    }
    // Only k = 1 depends on the channel. The other terms are shared, so channels differ in c0
    // through offsetTerm and in the higher coefficients through the gain.
    static float polyTerm(uint32_t c, uint32_t k) {
        const float terms[] = {0.001953125f, std::ldexp(1.0f, -15), 1e-7f, -1e-9f};
        return terms[k] * (k == 1 ? 1.0f + static_cast<float>(c) / 16.0f : 1.0f);
    }

    // A non-zero area base: the retrievers must count offsets from the area's start.
    tStoredCalibrationImage image{nQVELRU_TEST::kTypicalGeometry, 0x0400};
    T::tObjectID capability = 0;
};

// Gives channels and ranges different terms, so that reading a neighbour's entry shows up as a
// wrong coefficient.
TEST_P(DravikRetrievers, AIReadsTheStoredPolynomialOfEachChannelAndRange) {
    const uint32_t channels = GetParam()->analogInput->channelCount;
    for (uint32_t c = 0; c < channels; ++c) {
        for (uint32_t r = 0; r < 4; ++r) {
            image.setAIRangeTerm(c, r, 0, offsetTerm(c));
            image.setAIRangeTerm(c, r, 1, gainTerm(c, r));
        }
        for (uint32_t k = 0; k < 4; ++k) image.setAIModeTerm(c, 1, k, polyTerm(c, k));
    }
    const T::tObjectID device = addBoard(0, image.blob());
    tBrokered<iAICalibrationDataRetriever> retriever(kAIName);
    nQSTAT100::tStatus2 status;
    retriever->initialize(handed(device), GetParam(), status);
    ASSERT_EQ(status.code, 0);

    for (uint32_t c = 0; c < channels; ++c) {
        for (uint32_t r = 0; r < 4; ++r) {
            SCOPED_TRACE(::testing::Message() << "channel " << c << " range " << r);
            std::vector<double> coefficients = {-7.0};
            // Appends one character, which is right for channels 0 to 9; a model with more
            // channels would need a real number conversion here.
            const std::u16string name = u"Dev1/ai" + std::u16string(1, char16_t(u'0' + c));
            retriever->getScalingCoefficients(coefficients, kAIRanges[r].range, 1, name, status);
            EXPECT_EQ(status.code, 0);
            // c0 = p0 * g + o, ci = pi * g, in single precision.
            const float g = gainTerm(c, r);
            // Rounded to single precision before the offset is added. For channel 0, range 0:
            // 0.001953125 * 10 = 0.01953125, plus 0.0078125 gives c0 = 0.02734375.
            const float scaled0 = polyTerm(c, 0) * g;
            const std::vector<double> expected = {-7.0, scaled0 + offsetTerm(c), polyTerm(c, 1) * g,
                                                  polyTerm(c, 2) * g, polyTerm(c, 3) * g};
            EXPECT_EQ(coefficients, expected) << "appended after what was there";
        }
    }
}

TEST_P(DravikRetrievers, AIComputesInSinglePrecisionAndNamesWithoutDigitsMeanChannelZero) {
    // Values whose products round differently in single and double precision.
    image.setAIRangeTerm(0, 0, 0, 0.01f);
    // With p1 = 0.0001 this gain gives c1 of about 0.0003, inside the 10 V limits, so the computed
    // values come back instead of nominal ones.
    image.setAIRangeTerm(0, 0, 1, 3.0f);
    image.setAIModeTerm(0, 1, 0, 0.1f);
    image.setAIModeTerm(0, 1, 1, 0.0001f);
    image.setAIModeTerm(0, 1, 2, 1e-7f);
    image.setAIModeTerm(0, 1, 3, -1e-9f);
    image.setAIRangeTerm(3, 0, 1, 1000.0f);  // channel 3 would fall outside the limits
    const T::tObjectID device = addBoard(0, image.blob());
    tBrokered<iAICalibrationDataRetriever> retriever(kAIName);
    nQSTAT100::tStatus2 status;
    retriever->initialize(handed(device), GetParam(), status);

    const float c0 = 0.1f * 3.0f + 0.01f;
    const float c1 = 0.0001f * 3.0f;
    const float c2 = 1e-7f * 3.0f;
    const float c3 = -1e-9f * 3.0f;
    // Guards the test itself: if both precisions gave the same c0, the exact comparison below
    // could not tell which one the retriever used.
    ASSERT_NE(static_cast<double>(c0), 0.1 * 3.0 + 0.01);
    // The last name does carry digits, a long run of zeros followed by more, and must still give
    // channel 0's coefficients.
    for (const char16_t* name : {u"ai", u"Dev1/ai", u"ai00000000001234567890"}) {
        std::vector<double> coefficients;
        // The third argument is 2 here and 1 in the other tests, yet the expected terms are those
        // stored under mode index 1.
        retriever->getScalingCoefficients(coefficients, R::kRangeBipolar10V, 2, name, status);
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(coefficients, (std::vector<double>{c0, c1, c2, c3}));
    }

    std::vector<double> none;
    // The loop left status at 0, so the error comes from this call, which must also append
    // nothing.
    retriever->getScalingCoefficients(none, R::kRangeBipolar10V, 1, u"0123", status);
    EXPECT_EQ(status.code, -50150) << "a name of digits only";
    EXPECT_TRUE(none.empty());
}

// Flag 1 is what makes the missing capability acceptable; with flag 0 the same board fails with
// -50303, as the store-failure test shows. The call log confirms that no search took place.
TEST_P(DravikRetrievers, AIWithoutStoredDataGivesTheMiddleOfTheLimits) {
    const T::tObjectID device = addBoard(1, {}, false);
    tBrokered<iAICalibrationDataRetriever> retriever(kAIName);
    nQSTAT100::tStatus2 status;
    retriever->initialize(handed(device), GetParam(), status);
    ASSERT_EQ(status.code, 0);
    struct tCase {
        const tScaledRange* range;
        std::vector<double> expected;
    };
    // Two coefficients come back here, not the four of a stored polynomial. The gain is the
    // midpoint of the limits: for 10 V, (0.000152587890625 + 0.000457763671875) / 2 =
    // 0.00030517578125.
    const tCase cases[] = {
        {R::kRangeBipolar10V, {0.0, 0.00030517578125}},
        {R::kRangeBipolar5V, {0.0, 0.000152587890625}},
        {R::kRangeBipolar2V, {0.0, 0.00006103515625}},
        {R::kRangeBipolar1V, {0.0, 0.000030517578125}},
    };
    for (const tCase& c : cases) {
        std::vector<double> coefficients;
        retriever->getScalingCoefficients(coefficients, c.range, 1, u"ai1", status);
        EXPECT_EQ(coefficients, c.expected);
    }
    EXPECT_EQ(status.code, 0);
    std::vector<double> coefficients;
    // This range is not among the four that the AI table holds, so the call fails and appends
    // nothing.
    retriever->getScalingCoefficients(coefficients, R::kRangeBipolar2500mV, 1, u"ai1", status);
    EXPECT_EQ(status.code, -50150);
    EXPECT_TRUE(coefficients.empty());
    for (const auto& call : T::objectCalls())
        EXPECT_NE(call.operation, "getChildCount") << "no capability is looked for";
}

// Replacement is made per coefficient, not for the whole polynomial: in the "offset above" case c0
// becomes 0 while the valid gain stays.
TEST_P(DravikRetrievers, AICoefficientsOutsideTheirLimitsBecomeNominal) {
    struct tCase {
        const char* what;
        float offset, gain;
        std::vector<double> expected;
    };
    // This is 10.1 * 2^-15, not the midpoint 10 * 2^-15, so a replaced gain can be told from one
    // that was kept.
    const double nominalGain = 0.0003082275390625;
    // The stored p1 is 0.0006103515625. A gain term of 1 leaves it above the upper limit
    // 0.000457763671875, 0.125 brings it to about 0.0000763, below the lower limit, and 0.5 gives
    // exactly the midpoint, which is kept. The terms p2 and p3 of 0.25 are too large at each of
    // these gains, so c2 and c3 become 0 throughout.
    const tCase cases[] = {
        {"gain above", 0.0f, 1.0f, {0.0, nominalGain, 0.0, 0.0}},
        {"gain below", 0.0f, 0.125f, {0.0, nominalGain, 0.0, 0.0}},
        {"gain not a number",
         0.0f,
         std::numeric_limits<float>::quiet_NaN(),
         {0.0, nominalGain, 0.0, 0.0}},
        {"offset above", 0.5f, 0.5f, {0.0, 0.00030517578125, 0.0, 0.0}},
        {"gain and offset not numbers",
         std::numeric_limits<float>::quiet_NaN(),
         std::numeric_limits<float>::quiet_NaN(),
         {0.0, nominalGain, 0.0, 0.0}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The same GUID and device name are added again for each case, so the store has to start
        // over.
        nCFGDB::testing::reset();
        tStoredCalibrationImage stored;
        stored.setAIRangeTerm(0, 0, 0, c.offset);
        stored.setAIRangeTerm(0, 0, 1, c.gain);
        stored.setAIModeTerm(0, 1, 0, 0.0f);
        stored.setAIModeTerm(0, 1, 1, 0.0006103515625f);  // 2 * 2^-12 * 0.5: the middle at g 0.5
        stored.setAIModeTerm(0, 1, 2, 0.25f);
        stored.setAIModeTerm(0, 1, 3, 0.25f);
        const T::tObjectID device = addBoard(0, stored.blob());
        tBrokered<iAICalibrationDataRetriever> retriever(kAIName);
        nQSTAT100::tStatus2 status;
        retriever->initialize(handed(device), GetParam(), status);
        std::vector<double> coefficients;
        retriever->getScalingCoefficients(coefficients, R::kRangeBipolar10V, 1, u"ai0", status);
        // A positive code is a warning, not an error: the call still delivers four coefficients.
        EXPECT_EQ(status.code, 200041);
        ASSERT_EQ(coefficients.size(), 4u);
        EXPECT_EQ(coefficients[1], c.expected[1]);
        EXPECT_EQ(coefficients[2], 0.0);
        EXPECT_EQ(coefficients[3], 0.0);
        EXPECT_EQ(coefficients[0], c.expected[0]);

        // A warning already held stays.
        nQSTAT100::tStatus2 warned;
        nQVELR100::setWarning(warned, 1234, "test", 1);
        std::vector<double> again;
        retriever->getScalingCoefficients(again, R::kRangeBipolar10V, 1, u"ai0", warned);
        EXPECT_EQ(warned.code, 1234);
        // Replacing the values does not depend on being able to report it: with 1234 held, the
        // same nominal coefficients come back.
        EXPECT_EQ(again, coefficients);
    }
}

// A blob may be longer than the area its header claims, but not shorter, whether by its stored
// size or by what a read delivers.
TEST_P(DravikRetrievers, AIInitializeFailsCleanlyOnMissingOrBrokenStoredData) {
    const std::vector<uint8_t> good = image.blob();
    std::vector<uint8_t> oversized = good;
    oversized.resize(good.size() + 100, 0xAB);
    struct tCase {
        const char* what;
        std::vector<uint8_t> blob;
        int32_t code;
        // The default stands for no limit; the loop calls limitBlobReads just for the case that
        // sets another value.
        uint32_t readLimit = UINT32_MAX;
    };
    // The header takes 20 bytes, so 19 is one short of it, and a read limit of 30 delivers the
    // header with just 10 bytes of the area.
    const tCase cases[] = {
        {"a blob shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 19),
         -200157},
        {"an empty blob", {}, -200157},
        {"a blob shorter than the area its header claims",
         std::vector<uint8_t>(good.begin(), good.end() - 1), -200157},
        {"a blob that delivers less than its size", good, -200157, 30},
        {"a blob with bytes beyond the area", oversized, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        nCFGDB::testing::reset();
        const T::tObjectID device = addBoard(0, c.blob);
        // Must follow addBoard, which sets capability for the current case.
        if (c.readLimit != UINT32_MAX) T::limitBlobReads(capability, kBlobKey, c.readLimit);
        tBrokered<iAICalibrationDataRetriever> retriever(kAIName);
        nQSTAT100::tStatus2 status;
        retriever->initialize(handed(device), GetParam(), status);
        EXPECT_EQ(status.code, c.code);
        // Checked while the retriever is still alive, and in the successful case too, so it has to
        // work from its own copy of the bytes rather than hold on to the blob or the device.
        EXPECT_EQ(T::heldReferences(), 0) << "blob, capability and device released";
    }
}

TEST_P(DravikRetrievers, AIAndAOInitializeReportTheStoresFailures) {
    struct tCase {
        const char* what;
        // A plain function pointer, so the cases can use lambdas as long as they capture nothing.
        void (*setUp)(T::tObjectID device, T::tObjectID capability);
        bool withCapability;
        int32_t code;
    };
    // The first case ignores both ids, because without a capability the fixture's member may still
    // hold one from an earlier case.
    const tCase cases[] = {
        {"no calibration capability", [](T::tObjectID, T::tObjectID) {}, false, -50303},
        {"capability without the blob",
         [](T::tObjectID, T::tObjectID cap) { T::failBlob(cap, kBlobKey, nCFGDB::kCfgdbNotFound); },
         true, -50401},
        {"the blob's read of the store fails",
         [](T::tObjectID, T::tObjectID cap) { T::failBlob(cap, kBlobKey, E_FAIL); }, true, E_FAIL},
        {"the store answers no blob object",
         [](T::tObjectID, T::tObjectID cap) { T::blobWithoutObject(cap, kBlobKey); }, true, -50303},
        {"the device flag cannot be read",
         [](T::tObjectID dev, T::tObjectID) { T::failU32Property(dev, kDeviceFlag, E_FAIL); }, true,
         E_FAIL},
    };
    for (const char* name : {kAIName, kAOName}) {
        for (const tCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << name << ": " << c.what);
            nCFGDB::testing::reset();
            const T::tObjectID device = addBoard(0, image.blob(), c.withCapability);
            // Runs between addBoard and initialize, since it breaks what has just been stored.
            c.setUp(device, capability);
            // New for each case, so one case's failure cannot be taken for the next one's.
            nQSTAT100::tStatus2 status;
            if (std::string(name) == kAIName) {
                tBrokered<iAICalibrationDataRetriever> retriever(name);
                retriever->initialize(handed(device), GetParam(), status);
            } else {
                tBrokered<iAOCalibrationDataRetriever> retriever(name);
                retriever->initialize(handed(device), GetParam(), status);
            }
            EXPECT_EQ(status.code, c.code);
            EXPECT_EQ(T::heldReferences(), 0);
        }
    }
    nQSTAT100::tStatus2 aiStatus;
    tBrokered<iAICalibrationDataRetriever> ai(kAIName);
    // A null device pointer has its own code, -50004, distinct from the -50303 of a device without
    // a capability.
    ai->initialize(nCFGDB::IcfgdbObjectEZPtr(), GetParam(), aiStatus);
    EXPECT_EQ(aiStatus.code, -50004) << "no device object";
    nQSTAT100::tStatus2 aoStatus;
    tBrokered<iAOCalibrationDataRetriever> ao(kAOName);
    ao->initialize(nCFGDB::IcfgdbObjectEZPtr(), GetParam(), aoStatus);
    EXPECT_EQ(aoStatus.code, -50004) << "no device object";
}

// In these cases initialize accepts the image, and the failure appears when a coefficient is
// looked up. An offset outside the copied area gives -200157; one that does not fit in 32 bits
// gives -50003 rather than wrapping round to a valid place.
TEST_P(DravikRetrievers, AIReadsNothingBeyondTheCopyWhatEverTheHeaderClaims) {
    constexpr nQVELRU_TEST::tStoredGeometry kGeometry = nQVELRU_TEST::kTypicalGeometry;
    struct tCase {
        const char* what;
        nQVELRU_TEST::tStoredGeometry geometry;
        const char16_t* channel;
        int32_t code;
        bool truncateArea = false;
    };
    const tCase cases[] = {
        // The header describes four channels but the area holds only the preamble.
        {"area too small for its geometry", kGeometry, u"ai0", -200157, true},
        {"blocks smaller than a value", {{4, 1, 4, 4, 2, 2, 2, 1, 2, 1, 2, 2}}, u"ai0", -200157},
        {"a channel beyond the area", kGeometry, u"ai40", -200157},
        {"a channel whose offset needs more than 32 bits",
         {{4, 4, 255, 4, 255, 255, 0}},
         u"ai999999999",
         -50003},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        nCFGDB::testing::reset();
        tStoredCalibrationImage stored(c.geometry);
        std::vector<uint8_t> blob = stored.blob();
        if (c.truncateArea) {
            // Leaves the 20-byte header and 16 bytes of area. Bytes 4 and 5 hold the area's size,
            // low byte first, and must be lowered to 16 as well; otherwise initialize would
            // already reject the blob as shorter than its header claims.
            blob.resize(20 + 16);
            blob[4] = 16;
            blob[5] = 0;
        }
        const T::tObjectID device = addBoard(0, blob);
        tBrokered<iAICalibrationDataRetriever> retriever(kAIName);
        nQSTAT100::tStatus2 status;
        retriever->initialize(handed(device), GetParam(), status);
        ASSERT_EQ(status.code, 0);
        std::vector<double> coefficients;
        retriever->getScalingCoefficients(coefficients, R::kRangeBipolar10V, 1, c.channel, status);
        EXPECT_EQ(status.code, c.code);
        EXPECT_TRUE(coefficients.empty());
    }
}

// The stored gain is 0.0003 * 1, inside the 10 V limits and different from the nominal values, so
// the result shows which data is in use.
TEST_P(DravikRetrievers, AISecondInitializeFailsAndKeepsTheFirstData) {
    image.setAIRangeTerm(0, 0, 1, 1.0f);
    image.setAIModeTerm(0, 1, 1, 0.0003f);
    const T::tObjectID device = addBoard(0, image.blob());
    tBrokered<iAICalibrationDataRetriever> retriever(kAIName);
    nQSTAT100::tStatus2 status;
    retriever->initialize(handed(device), GetParam(), status);
    ASSERT_EQ(status.code, 0);
    // Had the second initialize taken effect, this flag would switch the retriever to nominal
    // values, giving two coefficients instead of four.
    T::setU32Property(device, kDeviceFlag, 1);
    retriever->initialize(handed(device), GetParam(), status);
    EXPECT_EQ(status.code, -50256);
    // The first status now holds -50256, so the lookup gets one of its own.
    nQSTAT100::tStatus2 fresh;
    std::vector<double> coefficients;
    retriever->getScalingCoefficients(coefficients, R::kRangeBipolar10V, 1, u"ai0", fresh);
    ASSERT_EQ(coefficients.size(), 4u);
    EXPECT_EQ(coefficients[1], static_cast<double>(0.0003f));
}

TEST_P(DravikRetrievers, BothCreatedAndInitializedUnderAllocationFailureHoldUp) {
    image.setAIRangeTerm(0, 0, 1, 3.0f);
    // The board is stored once, outside the sweep, so that the failing allocations fall on
    // creating and initializing the retriever and not on preparing the store.
    const T::tObjectID device = addBoard(0, image.blob());
    for (const bool ai : {true, false}) {
        const char* name = ai ? kAIName : kAOName;
        SCOPED_TRACE(name);
        nQVELRU_TEST::sweepAllocationFailures(name, [&] {
            // Creation is spelled out instead of using tBrokered, because here it may fail and its
            // code has to reach the sweep.
            int32_t broker = 0;
            nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(name, broker);
            nQOBJ100::tObject* object = cls != nullptr ? cls->newInstance(broker) : nullptr;
            // A missing object is reported as a negative code in every case, with -1 when the
            // broker gave none.
            if (object == nullptr) return broker < 0 ? broker : -1;
            nQSTAT100::tStatus2 status;
            if (ai)
                nQOBJ100::checkedCast<iAICalibrationDataRetriever>(object)->initialize(
                    handed(device), GetParam(), status);
            else
                nQOBJ100::checkedCast<iAOCalibrationDataRetriever>(object)->initialize(
                    handed(device), GetParam(), status);
            const int32_t code = status.code;
            // The object is deleted inside the swept work, so each round ends without it; the
            // result was taken beforehand and does not depend on the deletion.
            cls->deleteInstance(object, broker);
            return code;
        });
    }
}

// The terms differ per DAC, -12.5 and 3000 against -25 and 3001, and lie within the limits, so
// they must come back unchanged.
TEST_P(DravikRetrievers, AOReadsTheStoredOffsetAndGainOfEachDAC) {
    const uint32_t dacs = 2;
    for (uint32_t d = 0; d < dacs; ++d) {
        image.setAORangeTerm(d, 0, -12.5f * static_cast<float>(d + 1));
        image.setAORangeTerm(d, 1, 3000.0f + static_cast<float>(d));
    }
    const T::tObjectID device = addBoard(0, image.blob());
    tBrokered<iAOCalibrationDataRetriever> retriever(kAOName);
    nQSTAT100::tStatus2 status;
    retriever->initialize(handed(device), GetParam(), status);
    ASSERT_EQ(status.code, 0);
    for (uint32_t d = 0; d < dacs; ++d) {
        std::vector<double> coefficients;
        retriever->getCoefficients(coefficients, 0, d, status);
        EXPECT_EQ(coefficients, (std::vector<double>{-12.5 * (d + 1), 3000.0 + d})) << "DAC " << d;
    }
    EXPECT_EQ(status.code, 0);
    // Must stay ahead of any read of an identity range, after which getGain answers 0.0, as the
    // next test shows.
    EXPECT_EQ(retriever->getGain(status), 1.0);
    EXPECT_EQ(retriever->getOffset(status), 0.0);

    struct tCase {
        uint32_t rangeID;
        int32_t code;
    };
    // Ids 1, 5 and 6 name ranges the stored AO table does not hold; 7 and 12 name none.
    for (const tCase& c : {tCase{1, -50003}, tCase{5, -50003}, tCase{6, -50003}, tCase{7, -200157},
                           tCase{12, -200157}}) {
        // Each id gets a new status, so the code compared is the one this lookup set.
        nQSTAT100::tStatus2 failed;
        std::vector<double> coefficients;
        retriever->getCoefficients(coefficients, c.rangeID, 0, failed);
        EXPECT_EQ(failed.code, c.code) << "range id " << c.rangeID;
        EXPECT_TRUE(coefficients.empty());
    }
}

// Offset and gain are judged separately: DAC 0 loses its offset but keeps 4000, DAC 1 keeps offset
// 1 but gets the nominal gain, 32768 / 10.1 = 3244.356.
TEST_P(DravikRetrievers, AOIdentityRangesNominalValuesAndValidation) {
    image.setAORangeTerm(0, 0, 2000.0f);  // outside [-1000, 1000]
    image.setAORangeTerm(0, 1, 4000.0f);
    image.setAORangeTerm(1, 0, 1.0f);
    image.setAORangeTerm(1, 1, 1000.0f);  // below 1638.4
    const T::tObjectID device = addBoard(0, image.blob());
    tBrokered<iAOCalibrationDataRetriever> retriever(kAOName);
    nQSTAT100::tStatus2 status;
    retriever->initialize(handed(device), GetParam(), status);

    std::vector<double> coefficients;
    retriever->getCoefficients(coefficients, 0, 0, status);
    EXPECT_EQ(coefficients, (std::vector<double>{0.0, 4000.0}));
    EXPECT_EQ(status.code, 200042);
    // Results are appended, so the vector is emptied before the next DAC is read.
    coefficients.clear();
    retriever->getCoefficients(coefficients, 0, 1, status);
    EXPECT_EQ(coefficients, (std::vector<double>{1.0, 3244.3564356435645}));

    // These ids answer offset 0 and gain 1 without using the stored terms; DAC 0's stored gain of
    // 4000 would show otherwise.
    for (uint32_t id : {2u, 3u, 4u, 8u, 9u, 10u, 11u}) {
        nQSTAT100::tStatus2 fine;
        std::vector<double> identity;
        retriever->getCoefficients(identity, id, 0, fine);
        EXPECT_EQ(identity, (std::vector<double>{0.0, 1.0})) << "range id " << id;
        EXPECT_EQ(retriever->getGain(fine), 0.0) << "from then on";
    }
    nQSTAT100::tStatus2 failed;
    nQVELR100::setError(failed, -1, "test", 1);
    EXPECT_EQ(retriever->getGain(failed), 0.0);
}

// Flag 7 selects nominal values as flag 1 does, here on a board without a capability.
TEST_P(DravikRetrievers, AOWithoutStoredDataGivesTheRangeIdsNominalValues) {
    const T::tObjectID device = addBoard(7, {}, false);
    tBrokered<iAOCalibrationDataRetriever> retriever(kAOName);
    nQSTAT100::tStatus2 status;
    retriever->initialize(handed(device), GetParam(), status);
    std::vector<double> coefficients;
    retriever->getCoefficients(coefficients, 0, 1, status);
    EXPECT_EQ(coefficients, (std::vector<double>{0.0, 3244.3564356435645}));
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(retriever->getGain(status), 1.0);
    // The same id gives -50003 when stored data is in use. The vector still holds the two values
    // of the earlier call, so a size of 2 means that the failing call added none.
    retriever->getCoefficients(coefficients, 1, 0, status);
    EXPECT_EQ(status.code, -50150) << "no row for range id 1";
    EXPECT_EQ(coefficients.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(NewerBoards, DravikRetrievers, ::testing::ValuesIn(dravikModels()),
                         [](const auto& info) {
                             // Test names in gtest may hold letters, digits and underscores, so a
                             // hyphen in the model name has to be replaced.
                             std::string name = info.param->modelName;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

// The suite above would simply run for fewer models if a record stopped naming the AI retriever;
// the fixed count turns that into a failure. The AO name plays no part in the selection, yet the
// AO tests run for the selected models, so it is checked here.
TEST(DravikRetrieverModels, BothNewerBoardsNameTheRetrievers) {
    const auto models = dravikModels();
    ASSERT_EQ(models.size(), 2u);
    for (const R::tDeviceModelRecord* model : models)
        EXPECT_STREQ(model->calibration->aoCalibrationDataRetriever, kAOName);
}

}  // namespace
