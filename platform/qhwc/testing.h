// Test controls of the hardware configuration stand-in. Never included by the plug-in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qobj/tGUID.h"

namespace nQHWC100::testing {

struct tInitializeCall {
    bool hostGiven;
    std::u16string host;
    uint32_t flags;
    int32_t statusOnExit;
};
std::vector<tInitializeCall> initializeCalls();
// The n-th initialize from now on (1 = the next) fails with the code.
void failNthInitialize(uint64_t n, int32_t code);
// Calls of enableCFGDBChangeDetection, each with its status on exit.
std::vector<int32_t> changeDetectionCalls();
// Part of reset().
void resetChangeDetection();

// initialize2 calls so far; the n-th from now on (1 = the next) fails with the code.
uint64_t initialize2Calls();
void failNthInitialize2(uint64_t n, int32_t code);

// The device identifier getDeviceIdentifier answers for the GUID, and the GUID that
// getDeviceGuidByDeviceIdentifier answers for it (ASCII letters in any case). An unknown GUID
// or name fails with the code given here (-50004 unless set).
void setDeviceIdentifier(const nQOBJ100::tGUID& device, std::u16string identifier);
void setUnknownDeviceIdentifierCode(int32_t code);
std::vector<nQOBJ100::tGUID> deviceIdentifierQueries();

// ---- ports and physical channels, scripted per device ----
// What expandPortPhysicalChannel answers for the name (matched without regard to ASCII case).
void setPortExpansion(const nQOBJ100::tGUID& device, std::u16string name,
                      std::vector<std::u16string> lines);
// The line count of a port; a port not set fails with the code given here (-50004 unless set).
void setPortLineCount(const nQOBJ100::tGUID& device, std::u16string port, uint32_t lines);
void setUnknownPortCode(int32_t code);
// A physical channel of the device named so ("Dev1") with its usage type.
void addDevicePhysicalChannel(std::u16string deviceName, std::u16string channel,
                              uint32_t usageType);
// Every call of the three from now on fails with the code (0 switches it off).
void failPortQueries(int32_t code);
struct tPortQuery {
    std::string operation;   // "expand", "lines" or "filtered"
    nQOBJ100::tGUID device;  // zero for "filtered"
    std::u16string name;     // the channel, port or device name
    std::vector<uint32_t> usageTypes;
    uint32_t flags;
};
std::vector<tPortQuery> portQueries();

// ---- accessories, scripted per device (accessories.cpp) ----
// The accessory is cabled to the device by the connection object known by `connection`;
// getConnectedAccessoriesForDevice answers them in the order added.
void addConnectedAccessory(const nQOBJ100::tGUID& device, const nQOBJ100::tGUID& accessory,
                           const nQOBJ100::tGUID& connection);
// Every getConnectedAccessoriesForDevice from now on fails with the code (0 switches it off).
void failConnectedAccessories(int32_t code);
// The devices asked about, in order.
std::vector<nQOBJ100::tGUID> connectedAccessoryQueries();
// Calls of tQDCConfiguration::getStorage.
uint64_t storageQueries();
// Part of reset().
void resetAccessories();

// Configurations initialized and not yet finalized.
int64_t openConfigurations();

void reset();

}  // namespace nQHWC100::testing
