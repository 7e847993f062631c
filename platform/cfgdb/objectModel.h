// Between the configuration objects of cfgdb.cpp and the object model of objectModel.cpp; not
// seen by the store's users.
#pragma once
#include <cstdint>
#include <string>

#include "cfgdb/cfgdbObjects.h"

namespace nCFGDB::detail {

// The device object of the host's configuration, with a reference for the caller.
HRESULT deviceObject(const std::u16string& host, const nQOBJ100::tGUID& guid,
                     IcfgdbObject** object);
// Makes the values written to the host's objects the stored ones.
HRESULT commit(const std::u16string& host);
// References that callers hold on objects, blobs and storages.
int64_t objectModelReferences();
void resetObjectModel();

}  // namespace nCFGDB::detail
