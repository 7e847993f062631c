#include "qmior/cal/tLM50CalibrationTemperature.h"

#include <gtest/gtest.h>

#include <vector>

#include "qexp/testing.h"
#include "qmior/cal/managers/tAIRuntimeManager.h"
#include "qrtl/tDriverProxy.h"
#include "qrtl/testing.h"
#include "qvelrk/testing.h"
#include "support/modelNamed.h"
#include "support/tEEPROMBoard.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

namespace R = nQRTL100::testing;
namespace X = nQEXP200::testing;
using nQSTAT100::tStatus2;
using nQVELRLP100::tDeviceModelRecord;
using T = tLM50CalibrationTemperature;

const nQOBJ100::tGUID& device() { return nQVELRU_TEST::eepromBoardGUID(); }

// Answers fixed volts (or fails) and remembers the raw averages it was given.
class tFixedScalar final : public iCalibrationTemperatureDataScalar {
  public:
    double volts = 0.0;
    int32_t error = 0;
    std::vector<double> raws;
    // The raw value is recorded before the error is looked at, and volts are answered even on
    // failure, so it is up to the caller to discard them.
    double scale(double raw, tStatus2& status) override {
        raws.push_back(raw);
        if (error != 0) status._allocateImplementationObject(error, "test", "scalar", 0, nullptr);
        return volts;
    }
};

class LM50Temperature : public nQVELRU_TEST::tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        useBoard(nQVELRU_TEST::modelNamed("PCI-Z880"));
        X::setAISignalModel([this](const X::tAISampleRequest& request) {
            asked.push_back(request);
            // Scans alternate between -5 and -7, so a thousand of them sum to -6000. The negative
            // sign matters: samples taken as unsigned would average to a large positive number.
            return int64_t{-5} - int64_t(request.scan % 2) * 2;  // averages -6
        });
    }
    // Only the address of the model is kept, so the record must outlive the sensors built from it.
    void useBoard(const tDeviceModelRecord& model, int32_t simulated = 0) {
        mModel = &model;
        nQVELRK::testing::tBoard board;
        board.productID = model.productId;
        board.simulated = simulated;
        nQVELRK::testing::addBoard(device(), board);
    }
    std::vector<X::tAISampleRequest> asked;
    const tDeviceModelRecord* mModel = nullptr;
    nQRTL120::tDriverProxy mHandle{device()};
    tFixedScalar mScalar;
    tStatus2 mStatus;
};

TEST_F(LM50Temperature, ScaledVoltsBecomeDegreesFromAReadingOfItsOwn) {
    // The degrees are (volts - 0.5) * 100: 0.75 gives 25 and 0.4 gives -10. The comparison has a
    // tolerance because 0.4 has no exact binary form.
    for (const auto& [volts, degrees] :
         std::vector<std::pair<double, double>>{{0.75, 25.0}, {0.5, 0.0}, {0.4, -10.0}}) {
        mScalar.volts = volts;
        T sensor(mHandle, mModel, &mScalar, 0, mStatus);
        EXPECT_NEAR(sensor.getTemperature(mStatus), degrees, 1e-12);
        EXPECT_EQ(mStatus.code, 0);
    }
    // Each reading averaged a thousand signed samples, and its runtime is gone.
    EXPECT_EQ(mScalar.raws, (std::vector<double>{-6.0, -6.0, -6.0}));
    EXPECT_EQ(R::liveRuntimes(), 0);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].positiveInput, 264);
    EXPECT_EQ(asked[0].negativeInput, 257);
    EXPECT_EQ(asked.size(), 3000u);
    ASSERT_EQ(X::aiReads().size(), 3u);
    EXPECT_EQ(X::aiReads()[0].aggregates, 1000u);
}

TEST_F(LM50Temperature, ALentRuntimeStaysOpenAndKeepsItsDataWidth) {
    tAIRuntimeManager lent(&mHandle, mModel, mStatus);
    // No board in the table has samples this wide, so finding 4 again below shows that the reading
    // left the lender's setting as it was.
    lent.setDataWidth(4, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    T sensor(mHandle, mModel, &mScalar, 0, mStatus);
    sensor.setAIRuntimeManager(&lent);
    EXPECT_EQ(sensor.readRawTemperature(mStatus), -6.0);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_TRUE(lent.holdsRuntime());
    EXPECT_EQ(lent.getDataWidth(mStatus), 4u);
    // The one creation is the lender's own; a second would mean the sensor had ignored the loan.
    EXPECT_EQ(R::runtimeCalls(R::tRuntimeCall::kCreateRuntime).size(), 1u);
    sensor.setAIRuntimeManager(nullptr);
}

TEST_F(LM50Temperature, WideSamplesAreAveragedAsThirtyTwoBitValues) {
    // No board of the table has a converter above 16 bits: one that has, with 4-byte samples.
    const tDeviceModelRecord& z880 = nQVELRU_TEST::modelNamed("PCI-Z880");
    // The records are linked by pointers, so each level is copied and linked again from the
    // converter up to the model. The table stays unchanged, and these locals have to outlive the
    // sensor.
    nQVELRLP100::tModelADCRecord adc = *z880.analogInput->frontEnd->adc;
    adc.resolution = 18;
    nQVELRLP100::tModelAIFrontEndRecord frontEnd = *z880.analogInput->frontEnd;
    frontEnd.adc = &adc;
    nQVELRLP100::tModelAIDataPathRecord path = *z880.analogInput->dataPath;
    path.bytesPerSample = 4;
    nQVELRLP100::tModelAIRecord ai = *z880.analogInput;
    ai.frontEnd = &frontEnd;
    ai.dataPath = &path;
    tDeviceModelRecord wide = z880;
    wide.analogInput = &ai;
    // -70000 does not fit in 16 bits; cut to that width it would come out as -4464.
    X::setAISignalModel([](const X::tAISampleRequest&) { return int64_t{-70000}; });
    T sensor(mHandle, &wide, &mScalar, 0, mStatus);
    EXPECT_EQ(sensor.readRawTemperature(mStatus), -70000.0);
    EXPECT_EQ(mStatus.code, 0);
    // A short acquisition of such a board is reported at its own line.
    X::scriptNthAIRead(1, {999, 0});
    EXPECT_EQ(sensor.readRawTemperature(mStatus), 0.0);
    EXPECT_EQ(mStatus.code, -200338);
    EXPECT_EQ(mStatus.getLine(), 175u);
}

TEST_F(LM50Temperature, FailuresAnswerZeroWithTheirCodeAndLine) {
    {
        SCOPED_TRACE("another sensor kind");
        useBoard(nQVELRU_TEST::modelNamed("PCI-Z840"));
        tStatus2 status;
        T sensor(mHandle, mModel, &mScalar, 0, status);
        EXPECT_EQ(sensor.getTemperature(status), 0.0);
        EXPECT_EQ(status.code, -200338);
        EXPECT_EQ(status.getLine(), 82u);
        // The sensor kind is checked before anything is opened, so a refusal leaves nothing to
        // tear down.
        EXPECT_TRUE(R::runtimeCalls(R::tRuntimeCall::kCreateRuntime).empty());
    }
    useBoard(nQVELRU_TEST::modelNamed("PCI-Z880"));
    {
        SCOPED_TRACE("a short acquisition");
        tStatus2 status;
        X::scriptNthAIRead(1, {500, 0});
        T sensor(mHandle, mModel, &mScalar, 0, status);
        EXPECT_EQ(sensor.getTemperature(status), 0.0);
        EXPECT_EQ(status.code, -200338);
        // Two-byte samples take a branch of their own, hence a line other than the 175 of the wide
        // board.
        EXPECT_EQ(status.getLine(), 189u);
        EXPECT_EQ(R::liveRuntimes(), 0);
    }
    {
        SCOPED_TRACE("a scalar that fails");
        tStatus2 status;
        // 0.75 V would be 25 degrees, so the 0.0 below shows that the failed scalar's volts are
        // dropped.
        mScalar.volts = 0.75;
        mScalar.error = -7400;
        T sensor(mHandle, mModel, &mScalar, 0, status);
        EXPECT_EQ(sensor.getTemperature(status), 0.0);
        EXPECT_EQ(status.code, -7400);
    }
    {
        SCOPED_TRACE("a simulated board");
        R::clearRuntimeCalls();
        tStatus2 status;
        // The scalar is still set to fail with -7400, so a code of 0 also shows that a simulated
        // board never gets as far as asking it.
        T sensor(mHandle, mModel, &mScalar, 1, status);
        EXPECT_EQ(sensor.getTemperature(status), 0.0);
        EXPECT_EQ(status.code, 0);
        EXPECT_TRUE(R::runtimeCalls().empty());
    }
}

}  // namespace
}  // namespace nQVELR100
