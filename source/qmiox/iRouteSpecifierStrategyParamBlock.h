// What a route's owner hands to the route's initialization to choose its route-specifier
// strategy.
#pragma once

#include "package/tClassFrame.h"
#include "qobj/tObject.h"

namespace nQVELX100 {

class iRouteSpecifierStrategyParamBlock : public virtual nQOBJ100::tObject {
    QVELRU_CLASS_FRAME()
  public:
    ~iRouteSpecifierStrategyParamBlock() override = default;
};

// Selects tRTXRouteSpecifierStrategy; its class is all it carries.
class tRTXRouteSpecifierStrategyParamBlock : public iRouteSpecifierStrategyParamBlock {
    QVELRU_CLASS_FRAME()
  public:
    tRTXRouteSpecifierStrategyParamBlock() = default;
};

}  // namespace nQVELX100
