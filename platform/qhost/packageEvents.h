// Package event log and platform event log.
#pragma once
#include <cstdint>

extern "C" {
typedef int32_t (*tPackagePhaseFunction)(int32_t phase);

void pkgModulePackageEventLog(uint32_t event, const char* module, const char* banner,
                              const char* phaseName, tPackagePhaseFunction phase);

// The attribute has the compiler check the variadic arguments, from the sixth parameter on,
// against fmt, the fifth.
void _hoxLogEvent(const char* component, const char* prefix, int32_t level, const char* text,
                  const char* fmt, ...) __attribute__((format(printf, 5, 6)));
}
