// How a route expert describes its route to the routing library, without depending on the
// library's route specifier itself.
#pragma once
#include <cstdint>
#include <vector>

#include "package/tClassFrame.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qobj/tGUID.h"
#include "qobj/tObject.h"
#include "qrtl/tControlOperation.h"
#include "qstat/tStatus2.h"

namespace nQVELX100 {

class iRouteSpecifierStrategyParamBlock;

class iRouteSpecifierStrategy : public virtual nQOBJ100::tObject {
    QVELRU_CLASS_FRAME()
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

    ~iRouteSpecifierStrategy() override = default;

    // The task facade must offer the routing library's primitive-settings manager.
    virtual void initialize(nQOBJ100::tObject* taskFacade, nQSTAT100::tStatus2& status) = 0;
    virtual void setDefaultDevice(const nQOBJ100::tGUID& device, nQSTAT100::tStatus2& status) = 0;
    virtual void setSource(const tName& source, nQSTAT100::tStatus2& status) = 0;
    virtual void setDestination(const tName& destination, nQSTAT100::tStatus2& status) = 0;
    virtual void setDestinations(const std::vector<tName>& destinations,
                                 nQSTAT100::tStatus2& status) = 0;
    // 2 inverts the routed signal, 0 leaves it.
    virtual void setSignalModifiers(uint32_t modifiers, nQSTAT100::tStatus2& status) = 0;
    virtual void attachAttributeToPolarity(int32_t attributeID, nQSTAT100::tStatus2& status) = 0;
    virtual void attachAttributeToSource(int32_t attributeID, nQSTAT100::tStatus2& status) = 0;
    virtual void attachAttributeToDestination(int32_t attributeID, nQSTAT100::tStatus2& status) = 0;
    virtual void setErrorOnIdenticalTerminals(uint32_t flag, nQSTAT100::tStatus2& status) = 0;
    virtual uint32_t expectsControlOperations(nQSTAT100::tStatus2& status) = 0;
    virtual void compile(nQSTAT100::tStatus2& status) = 0;
    virtual nQRTL100::tControlOperation getCommitControlOperation(nQSTAT100::tStatus2& status) = 0;
    virtual nQRTL100::tControlOperation getUncommitControlOperation(
        nQSTAT100::tStatus2& status) = 0;
    virtual void release(nQSTAT100::tStatus2& status) = 0;
};

// The strategy the parameter block selects, owned by the caller (deleted through its class);
// null with an error in the status, and with -89000 for a missing block or one of another
// class.
iRouteSpecifierStrategy* createRouteSpecifierStrategy(
    iRouteSpecifierStrategyParamBlock* parameterBlock, nQSTAT100::tStatus2& status);

}  // namespace nQVELX100
