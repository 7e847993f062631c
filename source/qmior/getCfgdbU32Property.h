// Reads of the device's object in the configuration store.
#pragma once
#include <cstdint>

#include "cfgdb/cfgdbObjects.h"
#include "qstat/tStatus2.h"
#include "win/winTypes.h"

namespace nQVELX100 {

inline constexpr int32_t kErrCfgdbPropertyNotFound = -50401;

// One u32 property of the device's store object. A null object sets -50004; a failing answer
// sets -50401 for 0x80040309 and is itself the status code otherwise. Answers 0 on any failure
// and, without asking the store, when the status already holds an error.
uint32_t getCfgdbU32Property(nCFGDB::IcfgdbObject* object, uint32_t key,
                             nQSTAT100::tStatus2& status);
inline uint32_t getCfgdbU32Property(const nCFGDB::IcfgdbObjectEZPtr& object, uint32_t key,
                                    nQSTAT100::tStatus2& status) {
    return getCfgdbU32Property(object.get(), key, status);
}

// A failing store answer into the status: -50401 for 0x80040309, else the answer itself.
void setCfgdbFailure(nQSTAT100::tStatus2& status, HRESULT result, const char* sourceFile,
                     uint32_t line);

}  // namespace nQVELX100
