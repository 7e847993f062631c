// Test controls of the configuration store stand-in. Never included by the plug-in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cfgdb/cfgdb.h"

namespace nCFGDB::testing {

// The folder of libcfgdb.so and libcfgdbutils.so, ending with '/'.
std::string libraryFolder();

std::vector<int32_t> initializeCalls();  // the argument of each call
void scriptInitializeResult(int32_t result);
uint32_t finalizeCalls();

struct tGetConfigurationCall {
    bool hostGiven;
    std::u16string host;
    uint32_t kind;
    HRESULT answer;
    bool objectGiven;
};
std::vector<tGetConfigurationCall> getConfigurationCalls();
// Every later get-configuration answers `result`, with or without an object.
void scriptGetConfiguration(HRESULT result, bool withObject);

// The configuration object of a host ("" for the local machine), made when first asked for;
// no reference is added.
IcfgdbConfiguration* configurationFor(const std::u16string& host);
// References that callers hold, over all objects.
int64_t heldReferences();

void reset();

}  // namespace nCFGDB::testing
