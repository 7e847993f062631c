/*
 * Turns a channel's filter enable and requested cutoff into a filter code, and checks that
 * channels sharing one filter agree on the enable. attach must come first, since it stores the
 * front end record whose cutoff list and shared filter word the other two methods read. The caller
 * carries the reference enable from the first channel to the later ones.
 */
#include "qmiox/ai/tAIFilterSubExpert.h"

#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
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

void tAIFilterSubExpert::computeFilterCode(uint32_t& filterCode, uint32_t& enable,
                                           nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    enable = m6146.getCoercedValue(status);
    if (enable == 0) {
        filterCode = 0;
        return;
    }
    const double requested = m6147.getCoercedValue(status);
    if (status.isFatal() || mCutoffCount == 0 || mFrontEnd == nullptr ||
        mFrontEnd->cutoffs == nullptr)
        return;
    for (uint32_t i = 0; i < mCutoffCount; ++i) {
        // The negated test also stops on equality: with cutoffs 100, 1000 and 10000, a request of
        // 1000 gives code 2. The search follows list order, so the match is the lowest suitable
        // cutoff when the list ascends.
        if (!(mFrontEnd->cutoffs[i] < requested)) {
            filterCode = i + 1;
            return;
        }
    }
}

void tAIFilterSubExpert::verifySharedFilter(uint32_t firstChannel, uint32_t& enableRequested,
                                            uint32_t& enableReference,
                                            nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    if (m6146.getState() != nQEXP200::iAttribute::kStateDefault) enableRequested = 1;
    if (mFrontEnd == nullptr || mFrontEnd->sharedFilterWord == 0) return;
    const uint32_t enable = m6146.getCoercedValue(status);
    if (status.isFatal()) return;
    // The first channel supplies the reference and is not compared itself.
    if (firstChannel != 0) {
        enableReference = enable;
        return;
    }
    if (enable == enableReference) return;
    nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
    nQSTAT100::tStatus2 local;
    description.addPropertyIDItem(nQVELR100::nQGLORN_1_0::kItemAttributeID, kEnableID);
    addEnumOrNumberReportItem(kEnableID, static_cast<int32_t>(enable), description, local);
    nQVELR100::setError(status, kErrChannelsDisagree, kSourceFile, kSharedFilterLine, &description);
}

}  // namespace nQVELX100
