#include "qmiox/ai/tAIFilterSubExpert.h"

#include "qmiox/ai/channelFrontEnd.h"

namespace nQVELX100 {

tAIFilterSubExpert::~tAIFilterSubExpert() = default;

void tAIFilterSubExpert::attach(tMIOAttributeMap& map,
                                const nQVELRLP100::tModelAIInputRecord* frontEnd,
                                nQSTAT100::tStatus2& status) {
    if (!mInit.begin(status, kSourceFile, kSecondAttachLine)) return;
    tInitializationScope scope(mInit, status);
    mFrontEnd = frontEnd;
    mCutoffCount = frontEnd != nullptr ? frontEnd->cutoffCount : 0;
    registerInOrder(map, status, {&m6146, &m6147});
}

}  // namespace nQVELX100
