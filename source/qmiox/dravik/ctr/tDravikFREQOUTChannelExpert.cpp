/*
 * Turns a requested frequency into a timebase and a divider, hands the resulting settings to the
 * task's runtime and routes the output signal. initialize reserves a primitive ID and lets an
 * initializer chosen by model prepare the attributes; compile computes the division, writes the
 * produced frequency back and adds or updates the settings; the commit and uncommit calls add
 * operations for the route and that same ID. Attribute values live in the manager, so queries and
 * export go through it. compile, export and the operation calls need initialize to have run first.
 */
#include "qmiox/dravik/ctr/tDravikFREQOUTChannelExpert.h"

#include <cmath>
#include <new>

#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiox/deviceExpertSetUp.h"
#include "qmiox/freqOutInitializerChoice.h"
#include "qrtl/tEnvironmentID.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELX100 {

namespace {

// Absolute slack for the ratios and, in the gap test, for the frequency itself.
constexpr double kTolerance = 1e-7;
constexpr uint32_t kMaxDivider = 16;
constexpr uint32_t kItemChannelName = 0;
const char16_t kFrequencyOutput[] = u"FrequencyOutput";

// A ratio within the tolerance outside a bound counts as inside; NaN and infinity do not.
bool isDividerRatio(double r) {
    // With the tolerance 16.00000005 still passes as 16, while 16.001 does not.
    const bool belowTop =
        r < kMaxDivider || r == kMaxDivider || std::fabs(r - kMaxDivider) < kTolerance;
    const bool aboveOne = r > 1 || r == 1 || std::fabs(r - 1) < kTolerance;
    return belowTop && aboveOne;
}

// Truncates, so 3.33 gives 3 and the produced frequency is not below the requested one, apart from
// the tolerance. The added tolerance keeps 2.99999999 from becoming 2, and 0.99999995 from
// becoming 0, which would then be a divisor.
uint32_t dividerOf(double r) { return static_cast<uint32_t>(r + kTolerance); }

}  // namespace

// Tries the fast timebase, then the gap between the two, then the slow timebase. With a rate of
// 20,000,000 the fast one is 10,000,000, the slow one 100,000 and the gap top 625,000, which is
// the fast one divided by 16. A request that is 0, negative or NaN passes no test and gives false,
// as does a rate of 0.
bool divideFREQOUTTimebase(double timebaseRate, double requested, tFREQOUTDivision& division) {
    const double fast = timebaseRate / 2;
    const double slow = timebaseRate / 200;
    const double gapTop = timebaseRate / 32;
    // At a rate of 20,000,000 a request of 3,000,000 gives the ratio 3.33, divider 3 and
    // 3,333,333.3 produced.
    if (const double r = fast / requested; isDividerRatio(r)) {
        division.divider = dividerOf(r);
        division.produced = fast / division.divider;
        division.slowTimebase = 0;
        return true;
    }
    const bool belowGapTop =
        requested < gapTop && requested != gapTop && !(std::fabs(requested - gapTop) < kTolerance);
    // The fast timebase cannot go this low and the slow one cannot reach this high, so the lowest
    // fast frequency is used: a request of 200,000 produces 625,000.
    if (belowGapTop && requested > slow) {
        division.divider = kMaxDivider;
        division.produced = gapTop;
        division.slowTimebase = 0;
        return true;
    }
    // A request of 30,000 gives 3.33 again and produces 33,333.3. Below slow / 16, here 6,250, the
    // ratio is over 16 and the function answers false.
    if (const double r = slow / requested; isDividerRatio(r)) {
        division.divider = dividerOf(r);
        division.produced = slow / division.divider;
        division.slowTimebase = 1;
        return true;
    }
    return false;
}

tDravikFREQOUTChannelExpert::~tDravikFREQOUTChannelExpert() {
    // An initialization that stopped before the reservation has no ID to give back. A destructor
    // has no caller to report to, so the status of the release is dropped.
    if (mRuntime != nullptr && mPrimitiveID != 0xFFFFFFFF) {
        nQSTAT100::tStatus2 dropped;
        mRuntime->releasePrimitiveID(mPrimitiveID, dropped);
    }
}

void tDravikFREQOUTChannelExpert::initialize(
    nQEXP200::iTaskFacade* taskFacade, const tName& name,
    const nQEXP200::tPhysicalChannelConfiguration* configuration, nQEXP200::iChannelExpert* parent,
    tDravikCtrAttributeManager* manager, const nQVELRLP100::tDeviceModelRecord* model,
    nQSTAT100::tStatus2& status) {
    if (!mInit.begin(status, kSourceFile, kInitializedTwiceLine)) return;
    {
        tInitializationScope scope(mInit, status);
        mManager = manager;
        mModel = model;
        // The manager must already be initialized, since its counter output route is part of this
        // check.
        if (taskFacade == nullptr || manager == nullptr || model == nullptr ||
            manager->getCounterOutputRoute() == nullptr) {
            nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSourceFile,
                                kInitializedTwiceLine);
        } else {
            tChannelExpert::initialize(name, *taskFacade, parent, status);
            _initialize(configuration, status);
        }
    }
    // Comes after the inner block, so the scope object is gone before the status is extended.
    addChannelNameToStatus(status);
}

void tDravikFREQOUTChannelExpert::_initialize(
    const nQEXP200::tPhysicalChannelConfiguration* configuration, nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    if (configuration != nullptr) mDevice = configuration->getComponentGUIDRef();
    mRuntime = findTaskRuntime(*getTaskFacade(), status);
    if (mRuntime == nullptr) return;
    mPrimitiveID = mRuntime->reservePrimitiveID(status);
    if (status.isFatal()) return;
    // The model record picks the initializer, which is then called on this channel. It comes last,
    // when the runtime and the ID are set.
    findFREQOUTChannelAttributeInitializer (*mModel)(*this, status);
}

void tDravikFREQOUTChannelExpert::compile(nQSTAT100::tStatus2& status) {
    if (!mInit.check(status, kSourceFile, kFrequencyLine)) return;
    try {
        _compile(status);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
    addChannelNameToStatus(status);
}

void tDravikFREQOUTChannelExpert::_compile(nQSTAT100::tStatus2& status) {
    const nQRTL100::tGeneralIdentifier identifier(mDevice, kPrimitiveTypeName, 0, status);
    mSettings.setRuntimePrimitiveID(mPrimitiveID, status);
    if (status.isFatal()) return;
    mSettings.identifier = identifier;

    // A model without timing gets the rate 0, which ends in the unattainable-frequency error
    // instead of a null access.
    const double timebaseRate = mModel->timing != nullptr ? mModel->timing->timebaseRate : 0;
    tFREQOUTDivision division;
    // Starts from the user's value and not the coerced one, so compiling again does not divide an
    // already rounded frequency.
    if (!divideFREQOUTTimebase(timebaseRate, mManager->mFrequency.getUserDesiredValue(),
                               division)) {
        _reportUnattainable(status);
        return;
    }
    mManager->mFrequency.setCoercedValue(division.produced, status);  // stored when it differs
    if (status.isFatal()) return;
    // Divider 16 is stored as 0; 1 to 15 are stored as they are.
    mSettings.divider =
        static_cast<uint16_t>(division.divider == kMaxDivider ? 0 : division.divider);
    mSettings.slowTimebase = division.slowTimebase;

    const nQRTL100::tEnvironmentID environment(2, 0, status);
    if (status.isFatal()) return;
    if (mCommitted == 0) {
        // Marked even when the add fails: a retry must not add the same settings twice.
        mRuntime->addSettings(mSettings, kSupervisorName, environment, status);
        mCommitted = 1;
    } else {
        mRuntime->updateSettings(mSettings, environment, 0, status);
    }
    if (status.isFatal()) return;
    mManager->getCounterOutputRoute()->routeSignal(tName(kFrequencyOutput), kSignalUnchanged,
                                                   status);
}

// The device first, then the channel: the common channel-name report leaves a description
// with the device in it alone.
void tDravikFREQOUTChannelExpert::_reportUnattainable(nQSTAT100::tStatus2& status) const {
    // Takes errors from adding the name, so that they do not replace the frequency error reported
    // below.
    nQSTAT100::tStatus2 scratch;
    nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
    description.addGUIDItem(mDevice);
    addWStringReportItem(kItemChannelName, getChannelName().str(), description, scratch);
    nQVELR100::setError(status, kErrFrequencyNotAttainable, kSourceFile, kFrequencyLine,
                        &description);
}

void tDravikFREQOUTChannelExpert::addCommitOperations(tControlOperationAdder& adder,
                                                      nQSTAT100::tStatus2& status) {
    _addOperations(true, adder, status);
}

void tDravikFREQOUTChannelExpert::addUncommitOperations(tControlOperationAdder& adder,
                                                        nQSTAT100::tStatus2& status) {
    _addOperations(false, adder, status);
}

void tDravikFREQOUTChannelExpert::_addOperations(bool commit, tControlOperationAdder& adder,
                                                 nQSTAT100::tStatus2& status) {
    if (!mInit.check(status, kSourceFile, kFrequencyLine)) return;
    tDravikCtrOutputRouteExpert& route = *mManager->getCounterOutputRoute();
    // The route's operations go in first in both directions, and the primitive's own follow only
    // if that worked.
    if (commit)
        route.addCommitControlOperations(adder, status);
    else
        route.addUncommitControlOperations(adder, status);
    if (status.isNotFatal()) adder.add({mPrimitiveID, commit ? 1u : 4u}, status);
    addChannelNameToStatus(status);
}

nQEXP200::iAttribute* tDravikFREQOUTChannelExpert::queryChannelAttributePtr(nQATTR100::tAttributeID,
                                                                            const tName&,
                                                                            nQSTAT100::tStatus2&) {
    return nullptr;
}

nQEXP200::iAttribute* tDravikFREQOUTChannelExpert::queryChannelAttributePtr(
    nQATTR100::tAttributeID id, nQSTAT100::tStatus2& status) {
    if (status.isFatal() || mManager == nullptr) return nullptr;
    tDravikCtrAttributeManager& m = *mManager;
    // The route is asked first because the output-terminal attribute lives in it and not among the
    // manager's own members.
    if (tDravikCtrOutputRouteExpert* route = m.getCounterOutputRoute())
        if (nQEXP200::iAttribute* found = route->getAttributePtr(id, status)) return found;
    switch (id) {
        case tDravikCtrAttributeManager::kChannelTypeID:
            return &m.mChannelType;
        case tDravikCtrAttributeManager::kInitialDelayID:
            return &m.mInitialDelay;
        case tDravikCtrAttributeManager::kIdleStateID:
            return &m.mIdleState;
        case tDravikCtrAttributeManager::kDutyCycleID:
            return &m.mDutyCycle;
        case tDravikCtrAttributeManager::kFrequencyID:
            return &m.mFrequency;
        case tDravikCtrAttributeManager::kOutputTypeID:
            return &m.mOutputType;
        case tDravikCtrAttributeManager::kFrequencyUnitsID:
            return &m.mFrequencyUnits;
        case tDravikCtrAttributeManager::kChannelDescriptionID:
            return &m.mChannelDescription;
        default:
            return nullptr;
    }
}

void tDravikFREQOUTChannelExpert::exportChannelAttributes(nQOBJ100::iObjectWriter& writer,
                                                          nQSTAT100::tStatus2& status) const {
    if (!mInit.check(status, kSourceFile, kFrequencyLine)) return;
    tDravikCtrAttributeManager& m = *mManager;
    // The user's values are written, not the coerced ones, so the rounded frequency does not
    // replace the request.
    m.mChannelType.exportUserDesiredValue(writer, status);
    m.mOutputType.exportUserDesiredValue(writer, status);
    m.mChannelDescription.exportUserDesiredValue(writer, status);
    m.getCounterOutputRoute()->exportAttributes(writer, status);
    m.mIdleState.exportUserDesiredValue(writer, status);
    m.mFrequencyUnits.exportUserDesiredValue(writer, status);
    m.mFrequency.exportUserDesiredValue(writer, status);
    m.mDutyCycle.exportUserDesiredValue(writer, status);
    m.mInitialDelay.exportUserDesiredValue(writer, status);
    addChannelNameToStatus(status);
}

nQOBJ100::tObject* tDravikFREQOUTChannelExpert::queryChannelExpertInterface(const nQOBJ100::tClass&,
                                                                            nQSTAT100::tStatus2&) {
    return nullptr;
}

nQEXP200::iAttribute* tDravikFREQOUTChannelExpert::getAttributePtr(nQATTR100::tAttributeID,
                                                                   const tName&,
                                                                   nQSTAT100::tStatus2&) {
    return nullptr;
}

// Both interfaces share one lookup, so an attribute added to the switch shows up in each.
nQEXP200::iAttribute* tDravikFREQOUTChannelExpert::getAttributePtr(nQATTR100::tAttributeID id,
                                                                   nQSTAT100::tStatus2& status) {
    return queryChannelAttributePtr(id, status);
}

}  // namespace nQVELX100
