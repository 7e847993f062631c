// The routing library's description of one route: a source, one or several destinations,
// signal modifiers and the attributes the route follows. Compiling it reserves the runtime part
// that makes the route, whose commit and uncommit controls the owner then sends.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qobj/tGUID.h"
#include "qrtl/tControlOperation.h"
#include "qrtx2/iPrimitiveSettingsManager.h"
#include "qstat/tStatus2.h"

namespace nQRTX220 {

namespace testing {
struct tSpecifierAccess;
struct tSpecifierCore;
}  // namespace testing

// What a specifier was told; the compiled route is a copy taken at the last good compile.
struct tRouteDescription {
    nQOBJ100::tGUID defaultDevice;
    std::u16string source;
    std::vector<std::u16string> destinations;
    uint32_t signalModifiers = 0;   // 2 inverts the signal
    int32_t polarityAttribute = 0;  // 0: none attached
    int32_t sourceAttribute = 0;
    int32_t destinationAttribute = 0;
    uint32_t errorOnIdenticalTerminals = 0;
};

class tRouteSpecifier {
  public:
    tRouteSpecifier() noexcept;
    ~tRouteSpecifier();
    tRouteSpecifier(const tRouteSpecifier&) = delete;
    tRouteSpecifier& operator=(const tRouteSpecifier&) = delete;

    void initialize(iPrimitiveSettingsManager& manager, nQSTAT100::tStatus2& status);
    void setDefaultDevice(const nQOBJ100::tGUID& device, nQSTAT100::tStatus2& status);
    void setSource(const std::u16string& source, nQSTAT100::tStatus2& status);
    void setDestination(const std::u16string& destination, nQSTAT100::tStatus2& status);
    void setDestinations(const std::vector<std::u16string>& destinations,
                         nQSTAT100::tStatus2& status);
    void setSignalModifiers(uint32_t modifiers, nQSTAT100::tStatus2& status);
    void attachAttributeToPolarity(int32_t attributeID, nQSTAT100::tStatus2& status);
    void attachAttributeToSource(int32_t attributeID, nQSTAT100::tStatus2& status);
    void attachAttributeToDestination(int32_t attributeID, nQSTAT100::tStatus2& status);
    void setErrorOnIdenticalTerminals(uint32_t flag, nQSTAT100::tStatus2& status);
    // Non-zero when the compiled route needs its commit and uncommit controls.
    uint32_t expectsControlOperations(nQSTAT100::tStatus2& status);
    void compile(nQSTAT100::tStatus2& status);
    nQRTL100::tControlOperation getCommitControlOperation(nQSTAT100::tStatus2& status);
    nQRTL100::tControlOperation getUncommitControlOperation(nQSTAT100::tStatus2& status);
    // Gives the route's runtime part back; the route is then no longer compiled.
    void release(nQSTAT100::tStatus2& status);

  private:
    friend struct testing::tSpecifierAccess;
    friend struct testing::tSpecifierCore;
    uint64_t mSerial;
    iPrimitiveSettingsManager* mManager = nullptr;
    tRouteDescription mTold;
    tRouteDescription mCompiled;
    uint32_t mPrimitiveID = 0xFFFFFFFF;
    uint64_t mCompileCount = 0;
};

}  // namespace nQRTX220
