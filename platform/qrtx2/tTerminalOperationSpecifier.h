// The routing library's description of one operation on a terminal of a device; like a route,
// compiling it reserves the runtime part that performs it.
#pragma once
#include <cstdint>
#include <string>

#include "qobj/tGUID.h"
#include "qrtl/tControlOperation.h"
#include "qrtx2/iPrimitiveSettingsManager.h"
#include "qstat/tStatus2.h"

namespace nQRTX220::testing {
struct tSpecifierAccess;
struct tSpecifierCore;
}  // namespace nQRTX220::testing

namespace nQRTX230 {

struct tTerminalOperationDescription {
    nQOBJ100::tGUID defaultDevice;
    uint32_t whatToDo = 0;
    std::u16string terminal;
};

class tTerminalOperationSpecifier {
  public:
    tTerminalOperationSpecifier() noexcept;
    ~tTerminalOperationSpecifier();
    tTerminalOperationSpecifier(const tTerminalOperationSpecifier&) = delete;
    tTerminalOperationSpecifier& operator=(const tTerminalOperationSpecifier&) = delete;

    void initialize(nQRTX220::iPrimitiveSettingsManager& manager, nQSTAT100::tStatus2& status);
    void setDefaultDevice(const nQOBJ100::tGUID& device, nQSTAT100::tStatus2& status);
    void setWhatToDo(uint32_t whatToDo, nQSTAT100::tStatus2& status);
    void setTerminal(const std::u16string& terminal, nQSTAT100::tStatus2& status);
    void compile(nQSTAT100::tStatus2& status);
    // Non-zero when the compiled operation needs its commit and uncommit controls.
    uint32_t expectsControlOperation(nQSTAT100::tStatus2& status);
    nQRTL100::tControlOperation getCommitControlOperation(nQSTAT100::tStatus2& status);
    nQRTL100::tControlOperation getUncommitControlOperation(nQSTAT100::tStatus2& status);
    void release(nQSTAT100::tStatus2& status);

  private:
    friend struct nQRTX220::testing::tSpecifierAccess;
    friend struct nQRTX220::testing::tSpecifierCore;
    uint64_t mSerial;
    nQRTX220::iPrimitiveSettingsManager* mManager = nullptr;
    tTerminalOperationDescription mTold;
    tTerminalOperationDescription mCompiled;
    uint32_t mPrimitiveID = 0xFFFFFFFF;
    uint64_t mCompileCount = 0;
};

}  // namespace nQRTX230
