// Exported for tools: one line per board model (name, product id, engine and line tags, channel
// counts). Answers the number of models written.
#pragma once
#include <cstdint>
#include <cstdio>

extern "C" uint32_t qvelruWriteDeviceModelTable(FILE* out);
