// Report items that explain a refused string value.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qstat/tStatus2.h"
#include "qstat/tStatus2Description.h"

namespace nQVELX100 {

// Adds item 43 (the attribute id), 36 (the requested string) and 19 (the valid strings as one
// list), in this order; storage failures (-50352) go into the status. Nothing with an error in
// the status.
void addInvalidStringValueReportItems(const std::u16string& requested, uint32_t attributeID,
                                      const std::vector<std::u16string>& validValues,
                                      nQSTAT100::tStatus2Description& description,
                                      nQSTAT100::tStatus2& status);

}  // namespace nQVELX100
