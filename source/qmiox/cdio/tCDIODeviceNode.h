// The device node of a correlated digital task: where the device expert's decisions meet the
// stream settings builders. Channels watch it; it clears their pointers when it goes.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qdig/tDeviceNode.h"
#include "qmior/tWatchedPtr.h"

namespace nQVELX100 {

class tCDIODeviceNode : public nQDIGX100::tDeviceNode, public tWatchedTarget {
    QVELRU_CLASS_FRAME()
  public:
    explicit tCDIODeviceNode(nQSTAT100::tStatus2& status);
    ~tCDIODeviceNode() override;

    uint32_t mode = 0;  // 0 static, 1 clocked
    uint64_t bufferSize = 0;
    uint32_t sampleMode = 10178;
    uint32_t samplesPerChannel = 0;
    uint32_t regenerationAllowed = 0;
    uint32_t overwriteAllowed = 0;
    double sampleRate = 0.0;
    uint64_t inputValue8980 = 0;
    uint64_t outputValue8981 = 0;
    uint32_t waitMode = 12525;
    uint32_t sleepTimeMs = 0;
    uint32_t inputTransferMechanism = 10054;
    uint32_t inputMechanismUserSet = 0;
    uint32_t inputRequestCondition = 10241;
    uint32_t inputConditionUserSet = 0;
    uint32_t outputTransferMechanism = 10054;
    uint32_t outputMechanismUserSet = 0;
    uint32_t outputRequestCondition = 10242;
    uint32_t outputConditionUserSet = 0;
    uint32_t outputFromFIFOOnly = 0;
    uint64_t fifoOnlySamples = 0;  // meaningful only while outputFromFIFOOnly is 1
    uint32_t outputValue8805 = 0;
    uint32_t output8805UserSet = 0;
};

}  // namespace nQVELX100
