/*
 * Checks a limit against a device range and, when it lies outside, explains the failure in the
 * user's units. verifyScaledRange does the comparison first and returns at once for a good value;
 * only a bad one makes it scale the device bounds through the chain below and look up the
 * attribute to report. diagnoseScaledRangeError may then add a narrower reason, before the general
 * range error is set. The chain's scaler is the one prepare stores, so _prepareOnce has to run
 * before it is asked for.
 */
#include "qmiox/tScalingChannelExpert.h"

#include <cmath>
#include <new>
#include <utility>

#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qexp/iChannelTaskFacade.h"
#include "qexp/tScaleNameAttributeSerializationStrategy.h"
#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmior/tRangeErrorDescription.h"
#include "qmiox/tValueWithTolerance.h"

namespace nQVELX100 {
namespace {

using nQVELR100::nQGLORN_1_0::tContinuousRangeErrorDescription;
using nQVELR100::nQGLORN_1_0::tGenericStatusDescription;
using tDoubleAttribute = nQEXP200::tAttribute<double>;
using nQEXP200::tScaleNameAttribute;

constexpr const char* kSourceFile = "tScalingChannelExpert";
constexpr double kTolerance = 1e-7;

constexpr int32_t kErrScaledBoundsCoincide = -200357;
// Set at the end of a failed check, whether or not the diagnosis has set one of the three codes
// below before it.
constexpr int32_t kErrValueOutsideScaledRange = -200077;
constexpr int32_t kErrCustomScaleLimits = -200537;
constexpr int32_t kErrDeviceLimitReached = -200535;
constexpr int32_t kErrScaledRangeNotReachable = -200536;
// The scale name of a custom-scale error.
constexpr uint32_t kItemScaleName = 145;

// At least the tolerance below the limit.
bool isBelow(double value, double limit) { return isLessThan(value, {limit, kTolerance}); }
// Mirror of isBelow: against a limit of 10, a value of 10.00000005 still passes and 10.001 is
// above. Rounding in a scaled value thus does not fail a limit set exactly on the bound.
bool isAbove(double value, double limit) { return isLessThan(limit, {value, kTolerance}); }

}  // namespace

QVELRU_DEFINE_CLASS_FRAME(tScalingChannelExpert, tChannelExpertScaler)

tScalingChannelExpert::tScalingChannelExpert(const tName& name, nQEXP200::iTaskFacade& facade,
                                             nQEXP200::iChannelExpert* parent,
                                             nQSTAT100::tStatus2& status)
    : tChannelExpert(name, facade, parent, status), tChannelExpertScaler(parent, status) {}

tScalingChannelExpert::~tScalingChannelExpert() = default;

// Hands the same parent to both bases, in the order the constructor uses.
void tScalingChannelExpert::initialize(const tName& name, nQEXP200::iTaskFacade& facade,
                                       nQEXP200::iChannelExpert* parent,
                                       nQSTAT100::tStatus2& status) {
    tChannelExpert::initialize(name, facade, parent, status);
    bindPrimaryScaler(parent, status);
}

// Null without an error means that this object does not offer the interface; a caller must not
// take it for a failure.
nQOBJ100::tObject* tScalingChannelExpert::queryChannelExpertInterface(
    const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    if (!interfaceClass.isSameClass(nQEXP200::iChannelExpertScaler::getInterfaceClass()))
        return nullptr;
    return static_cast<nQEXP200::iChannelExpertScaler*>(this);
}

void tScalingChannelExpert::prepare(nQSTAT100::tStatus2& status) {
    // The search starts at the child because this object answers to the same interface and would
    // otherwise find itself as its own secondary scaler. Without a child nothing is stored.
    nQEXP200::iChannelExpert* child = getChildChannelExpert();
    if (status.isFatal() || child == nullptr) return;
    nQOBJ100::tObject* answer = child->queryChannelExpertInterfaceChainToChild(
        nQEXP200::iChannelExpertScaler::getInterfaceClass(), status);
    _setSecondaryScaler(nQOBJ100::checkedCast<nQEXP200::iChannelExpertScaler>(answer));
}

// The caller passes the partner limit's ID as alternateID, for use when the scaling turns the
// range round. A nonzero inputChannel adds the test for coinciding bounds and selects the input
// scale name in the diagnosis.
void tScalingChannelExpert::verifyScaledRange(tDoubleAttribute& attribute,
                                              const f64kInterval& valid,
                                              nQSTAT100::tStatus2& status, uint32_t alternateID,
                                              uint32_t inputChannel) {
    if (status.isFatal()) return;
    nQATTR100::tAttributeID id = attribute.getID();
    const double v = attribute.getUserDesiredValue();
    // A limit that is not a number is beyond every bound, though no comparison says so.
    if (!isBelow(v, valid.lower.getValue(status)) && !isAbove(v, valid.upper.getValue(status)) &&
        !std::isnan(v))
        return;

    // An unknown bound has been reported: nothing below could report, and preparing now would
    // leave the secondary scaler unbound for good.
    if (status.isFatal()) return;

    // The device range, carried through the chain below this channel into the user's units.
    const double validLower = valid.lower.isKnown() ? valid.lower.value : 0.0;
    // The test above stops early when the value is below the lower bound, so an unknown upper
    // bound can get here unreported; it counts as 0.0.
    const double validUpper = valid.upper.isKnown() ? valid.upper.value : 0.0;
    double lo = validLower;
    double hi = validUpper;
    _prepareOnce(status);
    // Without a secondary scaler the flags stay 0, which the diagnosis reads as not inverted, and
    // lo and hi stay the device bounds.
    uint32_t lowerFlags = 0;
    uint32_t upperFlags = 0;
    if (nQEXP200::iChannelExpertScaler* secondary = getSecondaryScaler()) {
        // Scaling errors stay in scratch and do not end the check; clearing it keeps an error from
        // the lower bound out of the upper bound's call.
        nQSTAT100::tStatus2 scratch;
        lo = secondary->scale(lo, 0, kStage1ThenDown, 1, &lowerFlags, scratch);
        scratch.clear();
        hi = secondary->scale(hi, 2, kStage1ThenDown, 1, &upperFlags, scratch);
        // The equality test is not redundant: two equal infinities differ by NaN, which is not
        // less than the tolerance.
        if (inputChannel != 0 && (lo == hi || std::fabs(lo - hi) < kTolerance)) {
            nQVELR100::setError(status, kErrScaledBoundsCoincide, kSourceFile, 182);
            return;
        }
        // With a slope of -2, device bounds 0 and 10 become 0 and -20; the swap makes the range
        // -20 to 0. The flags are not swapped and still belong to the device bounds they were
        // scaled from.
        if (lo > hi) {
            // The scaling reverses the bounds: the partner limit is the one to change.
            std::swap(lo, hi);
            id = alternateID;
        }
    }

    auto* facade = nQOBJ100::checkedCast<nQEXP200::iChannelTaskFacade>(getTaskFacade());
    if (facade == nullptr) {
        nQVELR100::setCode(status, nQVELR100::kErrWrongClass);
        return;
    }
    nQSTAT100::tStatus2 scratch;
    // The error is about the attribute of the channel the task holds under this name, possibly the
    // partner limit, so x below can differ from v. A failed lookup is reported in place of the
    // range error.
    nQEXP200::iChannelExpert* channel = facade->getChannelExpertPtr(getChannelName(), scratch);
    if (scratch.isFatal()) {
        nQVELR100::mergeStatus(status, scratch);
        return;
    }
    if (channel == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSourceFile, 220);
        return;
    }
    nQEXP200::iAttribute* found = channel->queryChannelAttributePtr(id, scratch);
    if (scratch.isFatal()) {
        nQVELR100::mergeStatus(status, scratch);
        return;
    }
    auto* reported = nQOBJ100::checkedCast<tDoubleAttribute>(found);
    if (reported == nullptr) {
        nQVELR100::setCode(status, nQVELR100::kErrWrongClass);
        return;
    }
    const double x = reported->getUserDesiredValue();

    // Has to come before the range error is set, because the diagnosis returns at once on a fatal
    // status.
    diagnoseScaledRangeError(*reported, x, lo, hi, channel, validLower, validUpper, lowerFlags,
                             status, inputChannel);
    // A separate status, so that trouble in building the description does not mix with the error
    // being reported.
    nQSTAT100::tStatus2 descriptionStatus;
    const tContinuousRangeErrorDescription<double> description(x, id, lo, hi, descriptionStatus);
    nQVELR100::setError(status, kErrValueOutsideScaledRange, kSourceFile, 249, &description);
}

// Reached with a value that failed the device check. If it nevertheless lies within the scaled
// range, the range alone would not explain the failure, so a reason is looked for: first a named
// scale, then the device limit. In the other cases it returns without adding an error.
void tScalingChannelExpert::diagnoseScaledRangeError(tDoubleAttribute& attribute, double userValue,
                                                     double scaledLower, double scaledUpper,
                                                     nQEXP200::iChannelExpert* channel,
                                                     double deviceLower, double deviceUpper,
                                                     uint32_t inverted, nQSTAT100::tStatus2& status,
                                                     uint32_t inputChannel) {
    if (status.isFatal()) return;
    if (channel == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSourceFile, 87);
        return;
    }
    // Only a value within the scaled range has a scale to blame; a NaN is within none.
    if (!(userValue >= scaledLower && userValue <= scaledUpper)) return;
    const nQATTR100::tAttributeID id = attribute.getID();

    nQSTAT100::tStatus2 scratch;
    nQEXP200::iAttribute* found = channel->queryChannelAttributePtr(
        inputChannel != 0 ? kInputScaleNameID : kOutputScaleNameID, scratch);
    if (scratch.isFatal()) {
        nQVELR100::mergeStatus(status, scratch);
        return;
    }
    auto* scaleName = nQOBJ100::checkedCast<tScaleNameAttribute>(found);
    if (scaleName == nullptr) {
        nQVELR100::setCode(status, nQVELR100::kErrWrongClass);
        return;
    }
    const auto& name = scaleName->getCoercedValue(status);
    // A named scale takes the blame outright, and the coerced value is not examined.
    if (!(name == u"")) {
        nQSTAT100::tStatus2 descriptionStatus;
        tContinuousRangeErrorDescription<double> description(userValue, id, scaledLower,
                                                             scaledUpper, descriptionStatus);
        try {
            addWStringReportItem(kItemScaleName, name.str(), description, descriptionStatus);
        } catch (const std::bad_alloc&) {
            // Reported without the scale name.
        }
        nQVELR100::setError(status, kErrCustomScaleLimits, kSourceFile, 115, &description);
        return;
    }

    tGenericStatusDescription description;
    description.addPropertyAndDoubleValue(id, userValue);
    // The inverted flag decides which device bound counts as the limit reached. With a device
    // range of -10 to 10 and the flag at 0, a coerced 12 gives -200535 and a coerced -12 gives
    // -200536; with the flag set, -12 gives -200535 and 12 gives -200536.
    const double coerced = attribute.getCoercedValue(status);
    if ((inverted == 0 && isAbove(coerced, deviceUpper)) ||
        (inverted != 0 && isBelow(coerced, deviceLower)))
        nQVELR100::setError(status, kErrDeviceLimitReached, kSourceFile, 127, &description);
    else
        nQVELR100::setError(status, kErrScaledRangeNotReachable, kSourceFile, 131, &description);
}

}  // namespace nQVELX100

namespace nQVELR100 {

// Both go in as abstract classes under their qualified names, the scaler before the class that
// derives from it.
void registerChannelExpertBaseClasses(tStaticObjectList& list) {
    list.registerAbstractClass<nQVELX100::tChannelExpertScaler>("nQVELX100::tChannelExpertScaler");
    list.registerAbstractClass<nQVELX100::tScalingChannelExpert>(
        "nQVELX100::tScalingChannelExpert");
}

}  // namespace nQVELR100
