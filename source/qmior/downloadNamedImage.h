// The older boards' configuration images: where the model names them, and their download from
// the install folder with driver control 10. The bring-up and the driver client's enable share it.
#pragma once
#include <cstdint>
#include <new>
#include <string>

#include "qmiop/tFileReader.h"
#include "qmior/driverControls.h"
#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

// The image records of the AI and AO sides; null when the model has none.
const nQVELRLP100::tModelPellunRecord* aiImages(const nQVELRLP100::tDeviceModelRecord& model);
const nQVELRLP100::tModelPellunRecord* aoImages(const nQVELRLP100::tDeviceModelRecord& model);
// The first of a record's image names; null when it has none.
const char* firstImageName(const nQVELRLP100::tModelPellunRecord& images);

// The named file of the install folder downloaded as `kind`; for the kinds that answer a
// sample-memory size, `memorySize` takes the answer. A name that cannot be copied is -50352 at
// the caller's source and line.
template <class tRoute>
void downloadNamedImage(tRoute& route, tConfigurationImageKind kind, const char* name,
                        uint32_t* memorySize, const char* sourceFile, uint32_t nameLine,
                        nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    std::string file;
    try {
        file = name != nullptr ? name : "";
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, sourceFile, nameLine);
        return;
    }
    nQVELP100::tFileReader reader;
    uint32_t length = 0;
    const uint8_t* bytes = reader.readFile(file, length, status);
    if (status.code < 0) return;
    if (memorySize == nullptr) {
        downloadImage(route, kind, bytes, length, status);
    } else {
        const uint32_t answered = downloadImageForMemorySize(route, kind, bytes, length, status);
        if (status.code >= 0) *memorySize = answered;
    }
    reader.release();
}

}  // namespace nQVELR100
