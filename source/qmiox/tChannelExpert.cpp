/*
 * Keeps a channel's name and its place in a chain of experts, answers interface queries along that
 * chain and adds the channel name to errors. A query asks the expert itself first and then moves
 * towards the parent or the child until one answers. Links are tracked from both ends, so
 * destroying an expert also clears the links that others of this class hold to it.
 */
#include "qmiox/tChannelExpert.h"

#include <memory>
#include <new>

#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"

namespace nQVELX100 {
namespace {

constexpr const char* kSourceFile = "tChannelExpert";
// The report item that names the failing channel. A description that holds it, or the
// device's GUID, already says where the error lies.
constexpr uint32_t kItemChannelName = 0;

}  // namespace

tChannelExpert::tChannelExpert(const tName& name, nQEXP200::iTaskFacade& facade,
                               nQEXP200::iChannelExpert* parent, nQSTAT100::tStatus2& status)
    : mName(name), mTaskFacade(&facade) {
    _link(parent, kParentLink);
    if (mName.isAllocationFailed())
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, 43);
}

// The member pointers let the same tracking code serve both directions: the peer as an interface,
// the same peer as a tChannelExpert, and the back link from those that point here.
const tChannelExpert::tLink tChannelExpert::kParentLink = {
    &tChannelExpert::mParent, &tChannelExpert::mParentExpert, &tChannelExpert::mLinkedAsParentBy};
const tChannelExpert::tLink tChannelExpert::kChildLink = {
    &tChannelExpert::mChild, &tChannelExpert::mChildExpert, &tChannelExpert::mLinkedAsChildBy};

tChannelExpert::~tChannelExpert() {
    // Whoever links to this expert forgets it, and whom it links to forgets that it did.
    dropTrackedLinks(*this, kParentLink);
    dropTrackedLinks(*this, kChildLink);
    mTaskFacade = nullptr;
}

void tChannelExpert::setChildChannelExpert(nQEXP200::iChannelExpert& child, nQSTAT100::tStatus2&) {
    _link(&child, kChildLink);
}

void tChannelExpert::initialize(const tName& name, nQEXP200::iTaskFacade& facade,
                                nQEXP200::iChannelExpert* parent, nQSTAT100::tStatus2& status) {
    // The steps after a failed copy still run, so facade and parent are set whatever the status
    // says.
    mName = name;
    if (mName.isAllocationFailed())
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, 64);
    mTaskFacade = &facade;
    _link(parent, kParentLink);
}

nQOBJ100::tObject* tChannelExpert::queryChannelExpertInterfaceChainToParent(
    const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    nQOBJ100::tObject* answer = queryChannelExpertInterface(interfaceClass, status);
    // The nearest expert wins: the parent is asked only when this one has no answer, and the
    // search ends with null at an expert without a parent.
    if (answer == nullptr && mParent != nullptr)
        return mParent->queryChannelExpertInterfaceChainToParent(interfaceClass, status);
    return answer;
}

nQOBJ100::tObject* tChannelExpert::queryChannelExpertInterfaceChainToChild(
    const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    nQOBJ100::tObject* answer = queryChannelExpertInterface(interfaceClass, status);
    // Mirrors the search towards the parent; each child repeats the step with its own child.
    if (answer == nullptr && mChild != nullptr)
        return mChild->queryChannelExpertInterfaceChainToChild(interfaceClass, status);
    return answer;
}

void tChannelExpert::addChannelNameToStatus(nQSTAT100::tStatus2& status) const {
    if (status.isNotFatal()) return;
    // Every step has a scratch status of its own: naming the channel never changes the error.
    nQSTAT100::tStatus2 scratch;
    const nQSTAT100::tStatus2Description* held = status.getDescription();
    try {
        if (held == nullptr) {
            nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
            addWStringReportItem(kItemChannelName, mName.str(), description, scratch);
            status.setDescription(description);
            return;
        }
        // When several experts of a chain handle the same error, the first to name its channel is
        // kept and the others leave it alone.
        if (held->hasReportItem(kItemChannelName) ||
            held->hasReportItem(nQVELR100::nQGLORN_1_0::kItemDeviceGUID))
            return;
        // The held description is const, so a clone is extended and then set in its place. The
        // name goes on a new line after the existing text.
        std::unique_ptr<nQSTAT100::tStatus2Description> description(held->cloneDescription());
        if (!description) return;
        description->addNewline();
        addWStringReportItem(kItemChannelName, mName.str(), *description, scratch);
        status.setDescription(*description);
    } catch (const std::bad_alloc&) {
        // The error stays as it was, without the channel name.
    }
}

}  // namespace nQVELX100
