/*
 * Runs the device side of a frequency-output task that holds at most one channel expert. Setup
 * collects the device GUID, the model record, the task runtime and the attribute manager in that
 * order, and then points the timing expert at the same manager. Channel creation, compile and the
 * operation lists work on that shared manager and pass the _ready check first. Compile checks the
 * clock and sets its export; the add methods then fill an adder, with uncommit walking the commit
 * order backwards. Requests that this expert does not answer itself go to the parent expert, if
 * one is linked.
 */
#include "qmiox/dravik/ctr/tDravikFREQOUTDeviceExpert.h"

#include <new>

#include "qexp/iTimingExpert.h"
#include "qmior/getCfgdbU32Property.h"
#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiox/classIDMatcher.h"
#include "qmiox/deviceExpertSetUp.h"
#include "qmiox/freqOutInitializerChoice.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tDravikFREQOUTDeviceExpert, nQOBJ100::tObject, nQEXP200::iDeviceExpert,
                          nQEXP200::iControlProviderExpert)

namespace {
constexpr uint32_t kItemChannelName = 0;
const char16_t kReferenceClockSignal[] = u"10MHzRefClock";
}  // namespace

// The channel first, then the manager that its routes and attributes live in.
tDravikFREQOUTDeviceExpert::~tDravikFREQOUTDeviceExpert() {
    // Members are destroyed in reverse order of declaration, which would free mManager before
    // mChannel. The channel was given the manager's raw pointer, so the explicit resets here turn
    // that order round.
    mChannel.reset();
    // mTiming outlives this body and keeps a raw manager pointer. Clearing it before the manager
    // is freed makes later timing lookups return null instead of reading freed memory.
    mTiming.setUp(mDevice, nullptr);
    mManager.reset();
}

void tDravikFREQOUTDeviceExpert::initialize(nQEXP200::iTaskFacade& facade,
                                            nCFGDB::IcfgdbObjectEZPtr configuration,
                                            nQSTAT100::tStatus2& status) {
    // When begin refuses, the method leaves before a member is written, so the facade and
    // configuration of an earlier call stay as they were.
    if (!mInit.begin(status, kSourceFile, kSecondInitializeLine)) return;
    tInitializationScope scope(mInit, status);
    mFacade = &facade;
    mConfiguration = configuration;
    // The make_unique in _initialize can throw. The exception is turned into a status code here,
    // because callers of this interface read failures from the status.
    try {
        _initialize(status);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
}

// Each step needs the one before: the manager takes the runtime, the device GUID and the timing
// part of the model record, and the attribute initializer needs a timing expert that already has
// its manager. The first failure ends the sequence.
void tDravikFREQOUTDeviceExpert::_initialize(nQSTAT100::tStatus2& status) {
    if (!mConfiguration) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSourceFile, kSecondInitializeLine);
        return;
    }
    const HRESULT guidResult = mConfiguration->getDeviceGUID(&mDevice);
    if (FAILED(guidResult)) {
        setCfgdbFailure(status, guidResult, kSourceFile, 0);
        return;
    }
    mModel = findDeviceModel(mConfiguration, status);
    if (mModel == nullptr) return;
    mRuntime = findTaskRuntime(*mFacade, status);
    if (mRuntime == nullptr) return;
    mManager = std::make_unique<tDravikCtrAttributeManager>();
    mManager->initialize(mFacade, mRuntime, mDevice, mModel->timing, status);
    // Leaving here keeps the timing expert without a manager, so its lookups go on returning null
    // after a failed setup.
    if (status.isFatal()) return;
    mTiming.setUp(mDevice, mManager.get());
    // The model record picks the initializer, which then runs on mTiming. It has to follow setUp,
    // since the timing expert finds no attributes without a manager.
    findFREQOUTDeviceAttributeInitializer (*mModel)(mTiming, status);
}

void tDravikFREQOUTDeviceExpert::setParentExpert(nQEXP200::iDeviceExpert* parent,
                                                 nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    mParent = parent;
}

void tDravikFREQOUTDeviceExpert::addChildExpert(nQEXP200::iDeviceExpert*, nQSTAT100::tStatus2&) {}

// Builds the parent's channel first, if there is a parent, and then the local one that is tied to
// it. A second call while a channel exists reports an error, returns null and leaves the existing
// channel alone. The parent is not asked in that case.
nQEXP200::iChannelExpert* tDravikFREQOUTDeviceExpert::createChannel(
    const tName& channel, const nQEXP200::tPhysicalChannelConfigurationItr& physicalChannels,
    nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return nullptr;
    if (mChannel != nullptr) {
        _reportSecondChannel(channel, physicalChannels, status);
        return nullptr;
    }
    nQEXP200::iChannelExpert* parentChannel = nullptr;
    if (mParent != nullptr)
        parentChannel = mParent->createChannel(
            channel, physicalChannels.getParentPhysicalChannelConfigurationItr(), status);
    try {
        mChannel = std::make_unique<tDravikFREQOUTChannelExpert>();
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return nullptr;
    }
    mChannel->initialize(mFacade, channel, physicalChannels.getPhysicalChannelConfiguration(),
                         parentChannel, mManager.get(), mModel, status);
    // The same status went through the parent's createChannel, so an error from there ends here
    // too. Dropping the channel leaves mChannel null, and a later call can try again.
    if (status.isFatal()) {
        mChannel.reset();
        return nullptr;
    }
    // The parent channel receives a reference to the local one, so the link is made only after the
    // local channel has come through its initialization.
    if (parentChannel != nullptr) parentChannel->setChildChannelExpert(*mChannel, status);
    return mChannel.get();
}

// Items 0, 108, 0, 108: the channel there, the physical channel, the one asked for, the
// physical channel again. An empty physical channel list gives an empty physical channel.
void tDravikFREQOUTDeviceExpert::_reportSecondChannel(
    const tName& channel, const nQEXP200::tPhysicalChannelConfigurationItr& physicalChannels,
    nQSTAT100::tStatus2& status) const {
    std::u16string physical;
    // Trouble while adding report items goes into this separate status, so that it does not mix
    // with the caller's status, which is to carry kErrOneChannelOnly.
    nQSTAT100::tStatus2 scratch;
    nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
    try {
        if (const auto* configuration = physicalChannels.getPhysicalChannelConfiguration()) {
            const auto& names = configuration->getPhysicalChannelNameVtrRef();
            // The first name of the new request is used for both physical channel items, also for
            // the one that stands beside the existing channel.
            if (!names.empty()) physical = names.front().str();
        }
        addWStringReportItem(kItemChannelName, mChannel->getChannelName().str(), description,
                             scratch);
        addWStringReportItem(kItemPhysicalChannel, physical, description, scratch);
        addWStringReportItem(kItemChannelName, channel.str(), description, scratch);
        addWStringReportItem(kItemPhysicalChannel, physical, description, scratch);
    } catch (const std::bad_alloc&) {
        // The error goes out with what the description holds.
    }
    nQVELR100::setError(status, kErrOneChannelOnly, kSourceFile, kSecondChannelLine, &description);
}

// The name matters only to the parent. The local channel goes first because it was given a pointer
// to the parent's channel, and createChannel can build a new one afterwards.
void tDravikFREQOUTDeviceExpert::disableChannel(const tName& channel, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    mChannel.reset();
    if (mParent != nullptr) mParent->disableChannel(channel, status);
}

void tDravikFREQOUTDeviceExpert::exportDeviceAttributes(nQOBJ100::iObjectWriter&,
                                                        nQSTAT100::tStatus2&) {}
void tDravikFREQOUTDeviceExpert::analyzeChannels(nQSTAT100::tStatus2&) {}
void tDravikFREQOUTDeviceExpert::analyzeTiming(nQSTAT100::tStatus2&) {}

// Compiles the channel, then verifies the reference clock, then sets its export, and stops at the
// first fatal status. A board without a clock sub-expert or export route skips that step without
// an error.
void tDravikFREQOUTDeviceExpert::compile(nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    if (mChannel != nullptr) mChannel->compile(status);
    if (status.isFatal()) return;
    if (tRefClkSubExpert* refClk = mManager->getRefClkSubExpert()) refClk->verify(status);
    if (status.isFatal()) return;
    // The export route is told to send out the 10 MHz reference clock signal, with
    // kSignalUnchanged as its second argument.
    if (tOutputRouteExpert* route = mManager->getReferenceClockExportRoute())
        route->exportSignal(tName(kReferenceClockSignal), kSignalUnchanged, status, nullptr);
}

// Looks at this object first, then at the timing member, and passes the request on to the parent
// only when neither matches. Results are handed out as tObject pointers, so the caller has to cast
// to the interface it asked for.
nQOBJ100::tObject* tDravikFREQOUTDeviceExpert::queryExpertInterface(
    const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return nullptr;
    const tClassIDMatcher is(interfaceClass);
    if (is(&nQEXP200::iControlProviderExpert::kClassIDWord))
        return static_cast<nQOBJ100::tObject*>(this);
    if (is(&nQEXP200::iTimingExpert::kClassIDWord))
        return static_cast<nQOBJ100::tObject*>(&mTiming);
    // mParent is held as iDeviceExpert, while the query lives in iDeviceExpertAccessor, hence the
    // checked cast through tObject. If the cast gives null, the search ends with null and no error
    // is set here.
    auto* parent = nQOBJ100::checkedCast<nQEXP200::iDeviceExpertAccessor>(
        static_cast<nQOBJ100::tObject*>(mParent));
    return parent != nullptr ? parent->queryExpertInterface(interfaceClass, status) : nullptr;
}

// Neither overload knows a device attribute: both return null and leave the status alone, so a
// caller must test the pointer.
nQEXP200::iAttribute* tDravikFREQOUTDeviceExpert::queryDeviceAttributePtr(nQATTR100::tAttributeID,
                                                                          const tName&,
                                                                          nQSTAT100::tStatus2&) {
    return nullptr;
}

nQEXP200::iAttribute* tDravikFREQOUTDeviceExpert::queryDeviceAttributePtr(nQATTR100::tAttributeID,
                                                                          nQSTAT100::tStatus2&) {
    return nullptr;
}

void tDravikFREQOUTDeviceExpert::_addChannelEntry(uint32_t code, tAdder& adder,
                                                  nQSTAT100::tStatus2& status) {
    // A task without a channel adds no entry, and that is not an error.
    if (!_ready(status) || mChannel == nullptr) return;
    adder.add({mChannel->getPrimitiveID(), code}, status);
    // This follows the add so that it works on the status the add left behind. It runs whether or
    // not the add succeeded.
    mChannel->addChannelNameToStatus(status);
}

// The order is clock rate, clock source, clock export, channel. addUncommitOperations goes through
// the same four in reverse, so a change to one order needs the same change in the other.
void tDravikFREQOUTDeviceExpert::addCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    if (tRefClkSubExpert* refClk = mManager->getRefClkSubExpert()) {
        if (tRouteExpert* rate = refClk->getRateRoute())
            rate->addCommitControlOperations(adder, status);
        // The source is added only if adding the rate left the status good.
        if (tInputRouteExpert* source = refClk->getSourceRoute();
            source != nullptr && status.isNotFatal())
            source->addCommitControlOperations(adder, status);
    }
    if (tOutputRouteExpert* route = mManager->getReferenceClockExportRoute())
        route->addCommitControlOperations(adder, status);
    if (mChannel != nullptr) mChannel->addCommitOperations(adder, status);
}

void tDravikFREQOUTDeviceExpert::addStartOperations(tAdder& adder, nQSTAT100::tStatus2& status) {
    // The entry pairs the channel's primitive ID with an operation code: 2 here and 3 for stop.
    // The line filter expert uses 1 for commit and 4 for uncommit in the same place.
    _addChannelEntry(2, adder, status);
}

void tDravikFREQOUTDeviceExpert::addStopOperations(tAdder& adder, nQSTAT100::tStatus2& status) {
    _addChannelEntry(3, adder, status);
}

void tDravikFREQOUTDeviceExpert::addUncommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    if (mChannel != nullptr) mChannel->addUncommitOperations(adder, status);
    if (tOutputRouteExpert* route = mManager->getReferenceClockExportRoute())
        route->addUncommitControlOperations(adder, status);
    // Errors from the channel or the export route stop the clock entries from being added.
    if (tRefClkSubExpert* refClk = mManager->getRefClkSubExpert();
        refClk != nullptr && status.isNotFatal()) {
        if (tInputRouteExpert* source = refClk->getSourceRoute())
            source->addUncommitControlOperations(adder, status);
        if (tRouteExpert* rate = refClk->getRateRoute(); rate != nullptr && status.isNotFatal())
            rate->addUncommitControlOperations(adder, status);
    }
}

nQEXP200::iAttribute* tDravikFREQOUTDeviceExpert::getAttributePtr(nQATTR100::tAttributeID,
                                                                  const tName&,
                                                                  nQSTAT100::tStatus2&) {
    return nullptr;
}

nQEXP200::iAttribute* tDravikFREQOUTDeviceExpert::getAttributePtr(nQATTR100::tAttributeID,
                                                                  nQSTAT100::tStatus2&) {
    return nullptr;
}

}  // namespace nQVELX100
