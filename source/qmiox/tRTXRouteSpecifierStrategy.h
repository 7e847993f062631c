// The route-specifier strategy over the routing library's route specifier: every operation is
// forwarded to it.
#pragma once

#include "qmiox/iRouteSpecifierStrategy.h"
#include "qrtx2/tRouteSpecifier.h"

namespace nQVELX100 {

// Lets tRouteExpert drive a route through the strategy interface without naming the routing
// library's own class. The expert initializes the strategy, gives it a default device, then hands
// over source, destination, signal modifiers and the identical-terminals flag before it compiles.
// It asks for a commit or uncommit operation only when expectsControlOperations returns nonzero.
// Errors leave through the status that each operation takes.
class tRTXRouteSpecifierStrategy : public iRouteSpecifierStrategy {
    QVELRU_CLASS_FRAME()
  public:
    tRTXRouteSpecifierStrategy() = default;
    ~tRTXRouteSpecifierStrategy() override = default;

    void initialize(nQOBJ100::tObject* taskFacade, nQSTAT100::tStatus2& status) override;
    void setDefaultDevice(const nQOBJ100::tGUID& device, nQSTAT100::tStatus2& status) override;
    void setSource(const tName& source, nQSTAT100::tStatus2& status) override;
    void setDestination(const tName& destination, nQSTAT100::tStatus2& status) override;
    void setDestinations(const std::vector<tName>& destinations,
                         nQSTAT100::tStatus2& status) override;
    void setSignalModifiers(uint32_t modifiers, nQSTAT100::tStatus2& status) override;
    void attachAttributeToPolarity(int32_t attributeID, nQSTAT100::tStatus2& status) override;
    void attachAttributeToSource(int32_t attributeID, nQSTAT100::tStatus2& status) override;
    void attachAttributeToDestination(int32_t attributeID, nQSTAT100::tStatus2& status) override;
    void setErrorOnIdenticalTerminals(uint32_t flag, nQSTAT100::tStatus2& status) override;
    uint32_t expectsControlOperations(nQSTAT100::tStatus2& status) override;
    void compile(nQSTAT100::tStatus2& status) override;
    nQRTL100::tControlOperation getCommitControlOperation(nQSTAT100::tStatus2& status) override;
    nQRTL100::tControlOperation getUncommitControlOperation(nQSTAT100::tStatus2& status) override;
    void release(nQSTAT100::tStatus2& status) override;

    // The reference points into this strategy and must not outlive it; being const, it lets a
    // caller read the route but not change it.
    const nQRTX220::tRouteSpecifier& getRouteSpecifier() const { return mRouteSpecifier; }

  private:
    nQRTX220::tRouteSpecifier mRouteSpecifier;
};

}  // namespace nQVELX100
