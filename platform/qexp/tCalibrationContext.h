// What the framework hands a calibration data collector: values by attribute id, read through
// nQVAL100::tValue<int32_t> or tValue<double>.
#pragma once
#include <cstdint>
#include <map>

#include "qexp/iValue.h"

namespace nQCAL110 {

// Holds the values by address; whoever fills the context keeps them alive while it is used.
class tCalibrationContext {
  public:
    // False when the entry could not be stored.
    bool set(uint32_t attributeID, nQVAL100::iValue* value) noexcept;
    // Null when the context holds nothing for the id.
    nQVAL100::iValue* find(uint32_t attributeID) const noexcept;

  private:
    std::map<uint32_t, nQVAL100::iValue*> mValues;
};

}  // namespace nQCAL110
