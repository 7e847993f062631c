// The Z840 and Z850 boards calibrated end to end: the calibrators over the AI calibration
// runtime and the simulated AI chain sampling the older board model, the caldacs, PWM, AO
// runtime and EEPROM over their stand-ins.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qmior/cal/managers/eepromControls.h"
#include "qmior/cal/zora/tZ84xBoardCalibrator.h"
#include "qrtl/testing.h"
#include "support/modelNamed.h"
#include "support/tOlderCalibrationSetUp.h"
#include "support/tStandInFixture.h"
#include "support/tTimingTestFixture.h"

namespace nQVELR100 {
namespace {

namespace R = nQRTL100::testing;
using nQSTAT100::tStatus2;
using nQVELRLP100::tDeviceModelRecord;
using nQVELRU_TEST::tOlderCalibrationSetUp;

using tElements = std::map<nQVELRK::tEEPROMElementKey, std::vector<uint8_t>>;

// Gain and offset coefficients per AI range, 34 (and 35) once per channel, four per output.
size_t coefficientCount(const tDeviceModelRecord& model) {
    const bool z840 = model.analogInput->frontEnd->adc->resolution == 12;
    const size_t perRange = z840 ? 2 : 4;
    return 8 * 4 * perRange + 4 * (z840 ? 2 : 1) + 2 * 4;
}

class SimulatedZ84xBoard : public nQVELRU_TEST::tStandInFixture,
                           public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        mSetUp = std::make_unique<tOlderCalibrationSetUp>(
            *GetParam(), tOlderCalibrationSetUp::tAI::kSimulatedChain);
        ASSERT_EQ(mSetUp->setUpStatus.code, 0);
        mSetUp->open(mStatus);
        ASSERT_EQ(mStatus.code, 0);
    }
    void TearDown() override {
        mSetUp.reset();
        tStandInFixture::TearDown();
    }
    // The elements of one area in the EEPROM primitive's image.
    static tElements elements(uint32_t area) {
        nQVELRK::tEEPROMPart image;
        EXPECT_TRUE(R::eepromImage(tOlderCalibrationSetUp::device(), image));
        tElements out;
        for (const auto& [key, value] : image.elements)
            if (std::get<0>(key) == area) out.emplace(key, value);
        return out;
    }
    // Every stored code is the one the board's caldac was left with by its search: checked on
    // the last range each caldac was trimmed for, whose codes stay in the caldacs.
    void expectCodesInRange(const tElements& stored) {
        EXPECT_EQ(stored.size(), coefficientCount(*GetParam()));
        for (const auto& [key, value] : stored) {
            ASSERT_EQ(value.size(), 1u);
            EXPECT_GT(value[0], 0) << "element " << std::get<1>(key);
            EXPECT_LT(value[0], 255) << "element " << std::get<1>(key);
        }
    }

    std::unique_ptr<tOlderCalibrationSetUp> mSetUp;
    tStatus2 mStatus;
};

// One calibration per board keeps the run short: self-calibration on the PCI boards, the
// adjustment on the PXI boards.
bool selfCalibrates(const tDeviceModelRecord& model) {
    return std::string(model.modelName).rfind("PCI", 0) == 0;
}

TEST_P(SimulatedZ84xBoard, CalibratesAndStoresEveryCoefficient) {
    const auto& board = mSetUp->board;
    if (selfCalibrates(*GetParam())) {
        const auto word = static_cast<uint16_t>(board.storedReference());
        const uint8_t bytes[2] = {uint8_t(word), uint8_t(word >> 8)};
        mSetUp->storage.setArea(14693, mStatus);
        writeEEPROMField(mSetUp->storage, kEEPROMWriteField2, 14689, bytes, 2, mStatus);
        mSetUp->calibrator->selfCalibrate(mStatus);
    } else {
        mSetUp->calibrator->adjustToReference(board.externalVolts, mStatus);
    }
    ASSERT_EQ(mStatus.code, 0) << mStatus.getLine();
    const uint32_t area = selfCalibrates(*GetParam()) ? 14693 : 14694;
    expectCodesInRange(elements(area));
    EXPECT_TRUE(elements(area == 14693 ? 14694 : 14693).empty());
    // The outputs' offsets were left trimmed: code 0 reads close to 0 V on the loop-back.
    const auto state = board.snapshot();
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(state.aoCodes[i], 0);
        nQVELRU_TEST::tOlderBoardReading loopBack{300 + i, 256, 3, 0, 0.2};
        EXPECT_NEAR(board.meanCode(loopBack, state), 0.0, 16.0) << "output " << i;
    }
    if (area == 14693) return;
    // The adjustment stores its measure of the calibration source.
    nQVELRK::tEEPROMPart image;
    ASSERT_TRUE(R::eepromImage(tOlderCalibrationSetUp::device(), image));
    const auto field = image.fields.find({14694, 14689});
    ASSERT_NE(field, image.fields.end());
    ASSERT_EQ(field->second.size(), 2u);
    const auto r = static_cast<int16_t>(field->second[0] | (field->second[1] << 8));
    const uint32_t bits = GetParam()->analogInput->frontEnd->adc->resolution;
    EXPECT_NEAR(tZ84xBoardCalibrator::decodeReference(r, bits), board.sourceVoltsPerStep, 2e-6);
}

INSTANTIATE_TEST_SUITE_P(Boards, SimulatedZ84xBoard,
                         ::testing::Values(&nQVELRU_TEST::modelNamed("PCI-Z840"),
                                           &nQVELRU_TEST::modelNamed("PXI-Z840"),
                                           &nQVELRU_TEST::modelNamed("PCI-Z850"),
                                           &nQVELRU_TEST::modelNamed("PXI-Z850")),
                         nQVELRU_TEST::boardName);

}  // namespace
}  // namespace nQVELR100
