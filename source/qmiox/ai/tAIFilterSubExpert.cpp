#include "qmiox/ai/tAIFilterSubExpert.h"

#include "qmiox/ai/channelFrontEnd.h"

namespace nQVELX100 {

tAIFilterSubExpert::~tAIFilterSubExpert() = default;

void tAIFilterSubExpert::attach(tMIOAttributeMap& map,
                                const nQVELRLP100::tModelAIInputRecord* frontEnd,
                                nQSTAT100::tStatus2& status) {
    const auto keep = [&] {
        mFrontEnd = frontEnd;
        mCutoffCount = frontEnd != nullptr ? frontEnd->cutoffCount : 0;
    };
    attachOnce(mInit, kSourceFile, kSecondAttachLine, map, status, keep, {&m6146, &m6147});
}

}  // namespace nQVELX100
