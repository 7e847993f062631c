// The older board's model behind the simulated AI chain, made from the plug-in's model record.
#pragma once
#include "qexp/testing/tOlderBoardModel.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELRU_TEST {

using nQEXP200::testing::tOlderBoardReading;

class tOlderBoardModel : public nQEXP200::testing::tOlderBoardModel {
  public:
    tOlderBoardModel(const nQOBJ100::tGUID& device, const nQVELRLP100::tDeviceModelRecord& model)
        : nQEXP200::testing::tOlderBoardModel(
              device, model.analogInput->frontEnd->adc->resolution,
              model.analogOutput != nullptr ? model.analogOutput->resolution : 16,
              model.calibration != nullptr ? model.calibration->boardCalibrator : "") {}
};

}  // namespace nQVELRU_TEST
