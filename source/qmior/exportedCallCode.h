// The code an exported function returns: its call runs with a status of its own, and nothing
// is thrown across the exported boundary (storage that could not be had there is -50352 at the
// function's source and line).
#pragma once
#include <cstdint>
#include <new>

#include "qmior/status.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

template <class tCall>
int32_t exportedCallCode(const char* sourceFile, uint32_t line, tCall call) noexcept {
    nQSTAT100::tStatus2 status;
    try {
        call(status);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, sourceFile, line);
    }
    return status.code;
}

}  // namespace nQVELR100
