/*
 * Implements what typed attributes share: reporting an error under the attribute's id and calling
 * the attached strategies. Derived classes call the two invoke methods, which pass the attribute
 * itself to the strategy and do nothing once the status is fatal.
 */
#include "qexp/tAttributeBase.h"

#include "qexp/iAttributeCommittalStrategy.h"
#include "qexp/iAttributeRetrievalStrategy.h"
#include "qstat/reportables.h"
#include "qstat/tStatus2Description.h"

namespace nQEXP200 {
namespace {
constexpr const char* kComponent = "qexp";
constexpr const char* kSource = "tAttributeBase";
constexpr uint32_t kItemAttributeID = 43;
}  // namespace

nQOBJ100::tClassIDWord tAttributeBase::kClassIDWord = &tAttributeBase::kClassIDWord;
void* tAttributeBase::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<tAttributeBase, iAttribute>(this, classID);
}

tAttributeBase::~tAttributeBase() = default;

void tAttributeBase::setStatusAndDescription(int32_t code, nQSTAT100::tStatus2& status) const {
    // The first error wins, and a code of 0 records nothing.
    if (status.isFatal() || code == 0) return;
    // Neither step throws; an item that cannot be stored only leaves the description shorter.
    nQSTAT100::tStatus2Description description;
    description.addReportItem(kItemAttributeID, nQSTAT100::tPropertyIDReportable(mID));
    status._allocateImplementationObject(code, kComponent, kSource, 0, &description);
}

uint32_t tAttributeBase::_invokeCommittalStrategy(nQSTAT100::tStatus2& status) {
    if (status.isFatal() || mCommittalStrategy == nullptr) return 0;
    // A strategy that declines gives 0, just as a missing one does; a caller that must tell them
    // apart has to check getCommittalStrategy itself.
    return mCommittalStrategy->commitAttribute(*this, status) ? 1 : 0;
}

void tAttributeBase::_invokeRetrievalStrategy(nQSTAT100::tStatus2& status) {
    if (status.isFatal() || mRetrievalStrategy == nullptr) return;
    mRetrievalStrategy->retrieveAttribute(*this, status);
}

}  // namespace nQEXP200
