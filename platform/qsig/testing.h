// Test controls of the signal-conditioning library stand-in. Never included by the plug-in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qsig/tAccessoryControlOperationSequence.h"
#include "qsig/tSynchronousScanningMaster.h"

namespace nQSIG100::testing {

// A public counterpart of the master's private pin struct, with memberwise equality so that a
// whole mode can be compared at once.
struct tPins {
    std::u16string advance, sync, trackAndHold;
    bool operator==(const tPins&) const = default;
};

// Befriended by the master and both protocols, which lets it read and script private fields
// without widening their public interfaces.
struct tAccess {
    // Returns a reference into the master, valid only while the master lives.
    static const nQOBJ100::tGUID& device(const tSynchronousScanningMaster& m) { return m.mDevice; }
    static uint32_t advanceOutputTerminalID(const tSynchronousScanningMaster& m) {
        return m.mAdvanceOutputTerminalID;
    }
    static uint32_t pulsePolarityID(const tSynchronousScanningMaster& m) {
        return m.mPulsePolarityID;
    }
    // Returns copies, so the result stays unchanged when the mode's pins are set again.
    static tPins pins(const tSynchronousScanningMaster& m, uint32_t mode) {
        // The remainder keeps the index within the three modes: 4 reads mode 1, whereas the setter
        // rejects 4.
        const auto& p = m.mPins[mode % 3];
        return {p.advance, p.sync, p.trackAndHold};
    }
    static const std::vector<tSynchronousScanningProtocol*>& protocols(
        const tSynchronousScanningMaster& m) {
        return m.mProtocols;
    }
    // Tells a vector set twice from one set once, which the stored contents alone cannot show.
    static uint32_t protocolVectorsSet(const tSynchronousScanningMaster& m) {
        return m.mProtocolVectorsSet;
    }
    static const std::u16string& channelName(const tSynchronousScanningProtocol& p) {
        return p.mChannelName;
    }
    static void scriptShared(tSynchronousScanningProtocol& p, bool shared) { p.mShared = shared; }
    static void scriptForces269(tSynchronousScanningProtocol& p, bool on) { p.mForces269 = on; }
    // The two values are independent: a time scripted with active false is still returned by
    // getScanTime.
    static void scriptTrackHold(tTrackHoldProtocol& p, bool active, double scanTime) {
        p.mActive = active;
        p.mScanTime = scanTime;
    }
};

// Objects of the library alive now.
int64_t liveObjects();
// The n-th construction from now on (1 = the next) fails with the code.
void failNthConstruction(uint64_t n, int32_t code);

void reset();

}  // namespace nQSIG100::testing
