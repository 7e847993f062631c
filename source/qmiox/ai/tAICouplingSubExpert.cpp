#include "qmiox/ai/tAICouplingSubExpert.h"

#include "qmiox/ai/channelFrontEnd.h"

namespace nQVELX100 {

tAICouplingSubExpert::~tAICouplingSubExpert() = default;

void tAICouplingSubExpert::attach(tMIOAttributeMap& map,
                                  const nQVELRLP100::tDeviceModelRecord* model,
                                  nQSTAT100::tStatus2& status) {
    attachOnce(mInit, kSourceFile, kSecondAttachLine, map, status, [&] { mModel = model; },
               {&m100});
}

}  // namespace nQVELX100
