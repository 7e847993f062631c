// Reads of the store objects that a store object refers to: an object property and the
// children under a list key.
#pragma once
#include <cstdint>
#include <vector>

#include "cfgdb/cfgdbObjects.h"
#include "qstat/tStatus2.h"

namespace nQVELX100 {

// The object under the key, with the reference the store handed out. A null object sets
// -50004; a failing answer -50401 for 0x80040309, else the answer itself. Empty on failure and,
// without asking the store, with an error in the status.
nCFGDB::IcfgdbObjectEZPtr getCfgdbObjectProperty(nCFGDB::IcfgdbObject* object, uint32_t key,
                                                 nQSTAT100::tStatus2& status);

// Replaces the list with the children under the key, each holding one reference. The count the
// store answers reserves nothing: the children are fetched one by one, and the first failed
// fetch ends the list with its failure in the status. A null object sets -50004; a failing
// answer -50401 for 0x80040309, else the answer itself; a list that cannot grow -50352.
void getCfgdbChildObjects(nCFGDB::IcfgdbObject* object, uint32_t listKey,
                          std::vector<nCFGDB::IcfgdbObjectEZPtr>& children,
                          nQSTAT100::tStatus2& status);

}  // namespace nQVELX100
