// The synchronous scanning master of a board: it sequences the scanning accessories of a
// task's channels, one protocol per channel in channel order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qobj/tGUID.h"
#include "qsig/interfaces.h"
#include "qstat/tStatus2.h"

namespace nQSIG100 {

namespace testing {
struct tAccess;
}

class tSynchronousScanningProtocol;

class tSynchronousScanningMaster : public iSynchronousScanningMaster {
  public:
    tSynchronousScanningMaster() = default;
    ~tSynchronousScanningMaster() override;

    // The first virtual operation.
    virtual void setDeviceGUID(const nQOBJ100::tGUID& device, nQSTAT100::tStatus2& status);
    void setAdvanceOutputTerminalAttributeID(uint32_t id, nQSTAT100::tStatus2& status);
    void setPulsePolarityAttributeID(uint32_t id, nQSTAT100::tStatus2& status);
    // The pins of a communication mode (0, 1 or 2).
    void setCommunicationModePins(uint32_t mode, const std::u16string& advance,
                                  const std::u16string& sync, const std::u16string& trackAndHold,
                                  nQSTAT100::tStatus2& status);
    // One entry per channel in channel order, null where a channel has no protocol; not owned.
    void setScanningProtocolPtrVtr(const std::vector<tSynchronousScanningProtocol*>& protocols,
                                   nQSTAT100::tStatus2& status);

  private:
    friend struct testing::tAccess;
    struct tPins {
        std::u16string advance, sync, trackAndHold;
    };
    nQOBJ100::tGUID mDevice;
    uint32_t mAdvanceOutputTerminalID = 0;
    uint32_t mPulsePolarityID = 0;
    tPins mPins[3];
    std::vector<tSynchronousScanningProtocol*> mProtocols;
    uint32_t mProtocolVectorsSet = 0;
};

// A channel's part in synchronous scanning. Slots as the comments give them.
class tSynchronousScanningProtocol : public iSynchronousScanningProtocol {
  public:
    explicit tSynchronousScanningProtocol(nQSTAT100::tStatus2& status);
    ~tSynchronousScanningProtocol() override;

    virtual void setChannelName(const std::u16string& name, nQSTAT100::tStatus2& status);  // 7
    virtual void setProtocolValue(uint32_t value, nQSTAT100::tStatus2& status);            // 9
    virtual bool isShared(nQSTAT100::tStatus2& status);                                    // 10
    virtual bool forcesCode269(nQSTAT100::tStatus2& status);                               // 11
    virtual void setByteOffset(uint32_t offset, nQSTAT100::tStatus2& status);              // 17

  private:
    friend struct testing::tAccess;
    std::u16string mChannelName;
    uint32_t mProtocolValue = 0;
    uint32_t mByteOffset = 0;
    bool mShared = false;
    bool mForces269 = false;
};

// A channel's track-and-hold timing.
class tTrackHoldProtocol : public iTrackHoldProtocol {
  public:
    explicit tTrackHoldProtocol(nQSTAT100::tStatus2& status);
    ~tTrackHoldProtocol() override;

    virtual double getScanTime(nQSTAT100::tStatus2& status);  // 0
    virtual bool isActive(nQSTAT100::tStatus2& status);       // 4

  private:
    friend struct testing::tAccess;
    bool mActive = false;
    double mScanTime = 0.0;
};

}  // namespace nQSIG100
