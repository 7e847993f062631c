// The newer board's model behind the simulated AI chain, as the tests name it.
#pragma once
#include "qexp/testing/tDravikBoardModel.h"

namespace nQVELRU_TEST {
using nQEXP200::testing::lastAOWrittenCode;
using nQEXP200::testing::tDravikBoardModel;
}  // namespace nQVELRU_TEST
