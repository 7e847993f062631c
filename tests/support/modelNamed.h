// The device model record of a board by its model name, for tests of one board or two.
#pragma once
#include <stdexcept>
#include <string>

#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELRU_TEST {

// Throws for a name the table does not have, so a misspelt board fails its test.
inline const nQVELRLP100::tDeviceModelRecord& modelNamed(const std::string& name) {
    for (const nQVELRLP100::tDeviceModelRecord* record : nQVELRLP100::kDeviceModelTable)
        if (record->modelName == name) return *record;
    throw std::out_of_range(name);
}

}  // namespace nQVELRU_TEST
