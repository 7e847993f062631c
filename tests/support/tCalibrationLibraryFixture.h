// What the tests of the older-generation calibration library and its gain readers stand on: a
// PCI-Z850's calibration set-up whose library reads two channels of 100 samples on +/-10 V
// through the journaling AI runtime.
#pragma once
#include <cstdint>
#include <memory>

#include "qmior/cal/aoRefactor/tAORefactorSoftwareCalibrationLibrary.h"
#include "qmior/cal/aoRefactor/tCalibrationAcquisitionSettings.h"
#include "qmiorlp/tCalRanges.h"
#include "qrtl/testing.h"
#include "support/modelNamed.h"
#include "support/tOlderCalibrationSetUp.h"
#include "support/tStandInFixture.h"

namespace nQVELRU_TEST {

class tCalibrationLibraryFixture : public tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        mSetUp = std::make_unique<tOlderCalibrationSetUp>(modelNamed("PCI-Z850"));
        ASSERT_EQ(mSetUp->setUpStatus.code, 0);
        mSettings.channels = {0, 1};
        mSettings.channelCount = 2;
        mSettings.samplesPerChannel = 100;
        mSettings.sampleClockDivisor = 41;
        mSettings.range = nQVELRLP100::kRangeBipolar10V;
        library().setRuntimeManagers(mSetUp->managers());
        library().setAcquisitionSettings(&mSettings);
        library().sizeSampleBuffer(2, mStatus);
        ASSERT_EQ(mStatus.code, 0);
    }
    void TearDown() override {
        mSetUp.reset();
        tStandInFixture::TearDown();
    }
    nQVELR100::tAORefactorSoftwareCalibrationLibrary& library() { return mSetUp->library; }
    tJournalingAIRuntimeManager& ai() { return mSetUp->ai; }
    tTimeline timeline() const { return mSetUp->timeline(); }
    // The PWM value last sent; 0 before any.
    static uint32_t pwmValue() {
        const auto values = nQRTL100::testing::calPWMValues(tOlderCalibrationSetUp::device());
        return values.empty() ? 0 : values.back();
    }

    std::unique_ptr<tOlderCalibrationSetUp> mSetUp;
    nQVELR100::tCalibrationAcquisitionSettings mSettings;
    nQSTAT100::tStatus2 mStatus;
};

}  // namespace nQVELRU_TEST
