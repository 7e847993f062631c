// The AO channel's verification: the DAC range, reference and offset chosen from the board's
// AO record for the requested output limits, and the coerced values written back.
#include <cmath>
#include <new>
#include <vector>

#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmior/tRangeErrorDescription.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/aoRefactor/aoSelectionSupport.h"
#include "qmiox/aoRefactor/tAORefactorChannelExpert.h"

namespace nQVELX100 {

namespace {

using namespace nQVELX100::nAOSelection;
using nQVELR100::nQGLORN_1_0::tConflictingAttributesStatusDescription;
using nQVELR100::nQGLORN_1_0::tContinuousRangeErrorDescription;
using nQVELR100::nQGLORN_1_0::tDiscreteRangeErrorDescription;

// Verifies one analog output channel by choosing a DAC range, reference and offset that cover the
// requested output limits. verify() is the entry: it records which sources are external, runs the
// selection when an attribute of the group is unverified, and then checks the transfer settings.
// The selection first interprets the range the user fixed, then takes one of four paths depending
// on whether a range and an offset were given. Results travel through the coerced attribute
// values, mSelection and the two stored ranges. An error in the status stops later writes and
// reports, so the first error found is the one kept.
constexpr int32_t kErrValueNotAllowed = -200077;
constexpr int32_t kErrMinimumAboveMaximum = -200082;
constexpr int32_t kErrTransferConflict = -200169;
constexpr int32_t kErrReferenceOffsetLimits = -200866;
constexpr int32_t kErrOffsetNeededWithReference = -200867;
constexpr int32_t kErrReferenceLimits = -200868;
constexpr int32_t kErrSpanWithExternalReference = -200869;
constexpr int32_t kErrSpan = -200870;
constexpr int32_t kErrRangeOffsetLimits = -200871;
constexpr int32_t kErrOffsetNeededWithRange = -200872;
constexpr int32_t kErrRangeLimits = -200873;

constexpr uint32_t kDMA = 10054;
constexpr uint32_t kUSBBulk = 10204;

// State 1 is what counts here as set by the user. The choice between searching for a value and
// honouring a given one hangs on this test, while the user-desired value is also read from
// attributes that are not set.
template <class tAttr>
bool isSet(const tAttr& attribute) {
    return attribute.getState() == 1;
}

// Does nothing once an error is held, and skips a value that is exactly equal to the stored one,
// so repeating a verification with the same outcome does not set the attribute again.
template <class tAttr, class T>
void writeCoerced(tAttr& attribute, const T& value, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (!(attribute.peekCoercedValue() == value)) attribute.setCoercedValue(value, status);
}

// Keeps an error that is already held. The description is built with its own status, so trouble in
// building it cannot replace the code reported here.
void reportDiscrete(nQSTAT100::tStatus2& status, uint32_t line, uint32_t id, double requested,
                    const std::vector<double>& valid, const char* sourceFile) {
    if (status.code < 0) return;
    nQSTAT100::tStatus2 own;
    const tDiscreteRangeErrorDescription<double> description(requested, id, valid, own);
    nQVELR100::setError(status, kErrValueNotAllowed, sourceFile, line, &description);
}

struct tConflict {
    uint32_t id;
    double value;
};

// Adds the attribute and value pairs in the order of the list, and like reportDiscrete leaves an
// earlier error alone.
void reportConflict(nQSTAT100::tStatus2& status, int32_t code, uint32_t line,
                    std::initializer_list<tConflict> conflicts, const char* sourceFile) {
    if (status.code < 0) return;
    tConflictingAttributesStatusDescription description;
    for (const tConflict& c : conflicts) description.addConflictingDoubleAttribute(c.id, c.value);
    nQVELR100::setError(status, code, sourceFile, line, &description);
}

// An internal value is the first table value near the user's, written back; an external one
// is the user's, within the external input limits.
bool resolveTableValue(nQEXP200::tAttribute<double>& attribute, uint32_t external,
                       const std::vector<double>& values, uint32_t internalLine,
                       uint32_t externalLine, const tAOLimits& limits, double& out,
                       nQSTAT100::tStatus2& status) {
    const double requested = attribute.getUserDesiredValue();
    if (external == 0) {
        // The first near match in table order wins, and the exact table value replaces the user's,
        // so later code lookups and range arithmetic work on table values. Without a match, out is
        // left untouched and the caller must go by the return value.
        for (double v : values)
            if (isNear(v, requested)) {
                out = v;
                writeCoerced(attribute, v, status);
                return status.code >= 0;
            }
        reportDiscrete(status, internalLine, attribute.getID(), requested, values,
                       tAORefactorChannelExpert::kSourceFile);
        return false;
    }
    // An external value is passed on as the user gave it, with no write to the coerced value. It
    // is assigned before the check, so out is filled even when the result is false.
    out = requested;
    if (isBelow(out, limits.externalLow) || isAbove(out, limits.externalHigh)) {
        nQSTAT100::tStatus2 own;
        const tContinuousRangeErrorDescription<double> description(
            out, attribute.getID(), limits.externalLow, limits.externalHigh, own);
        nQVELR100::setError(status, kErrValueNotAllowed, tAORefactorChannelExpert::kSourceFile,
                            externalLine, &description);
    }
    return status.code >= 0;
}

// The limits, then the range bounds the user set.
void reportLimitsAndRange(nQSTAT100::tStatus2& status, int32_t code, uint32_t line, double minimum,
                          double maximum, const nQEXP200::tAttribute<double>& high,
                          const nQEXP200::tAttribute<double>& low) {
    // Lists 6190 and 6189 only where the user set them, so the report does not blame a bound that
    // the selection filled in.
    if (status.code < 0) return;
    tConflictingAttributesStatusDescription description;
    description.addConflictingDoubleAttribute(4487, minimum);
    description.addConflictingDoubleAttribute(4486, maximum);
    if (isSet(high)) description.addConflictingDoubleAttribute(6190, high.getUserDesiredValue());
    if (isSet(low)) description.addConflictingDoubleAttribute(6189, low.getUserDesiredValue());
    nQVELR100::setError(status, code, tAORefactorChannelExpert::kSourceFile, line, &description);
}

}  // namespace

uint32_t tAORefactorChannelExpert::getReferenceCode(double value,
                                                    nQSTAT100::tStatus2& status) const {
    return lookUpCode(kReferenceCodes, value, kReferenceCodeLine, kSourceFile, status);
}

uint32_t tAORefactorChannelExpert::getOffsetCode(double value, nQSTAT100::tStatus2& status) const {
    return lookUpCode(kOffsetCodes, value, kOffsetCodeLine, kSourceFile, status);
}

// Needs a model with an analog output record; the helpers below dereference it without checking
// again. When the whole group is already verified, the selection and both ranges of the last run
// stay in force.
void tAORefactorChannelExpert::verify(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    const auto* ao = mModel != nullptr ? mModel->analogOutput : nullptr;
    if (ao == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSourceFile, 0);
        return;
    }
    // These two lie outside the group below and are refreshed on each call. The transfer check
    // further down reads 6287 through its coerced value, so the user's value has to be copied over
    // first.
    writeCoerced(m6188, static_cast<double>(ao->resolution), status);
    writeCoerced(m6287, m6287.getUserDesiredValue(), status);

    nQEXP200::tAttributeBase* const group[] = {&m8786, &m306,  &m6194, &m8788, &m8787, &m8789,
                                               &m6190, &m6189, &m4486, &m4487, &m4484};
    bool allVerified = true;
    // A change word of zero means not yet verified. One such attribute repeats the selection for
    // the whole group, because reference, offset, range and limits are chosen together.
    for (const nQEXP200::tAttributeBase* attribute : group)
        allVerified = allVerified && attribute->getChangeWord() != 0;
    if (!allVerified) {
        // The flags have to be stored before the selection runs: it uses them to pick the
        // applicable limits, to choose between table and free values, and to decide on the final
        // code lookups.
        mSelection.externalReference = m306.getCoercedValue(status) == kExternalSource ? 1 : 0;
        mSelection.externalOffset = m8787.getCoercedValue(status) == kExternalSource ? 1 : 0;
        if (mSelection.externalReference != 0) resolveExternalReferenceSource(status);
        if (mSelection.externalOffset != 0) resolveExternalOffsetSource(status);
        try {
            selectDACRangeReferenceOffset(status);
        } catch (const std::bad_alloc&) {
            // The selection builds vectors for tables and reports; a failed allocation there
            // becomes a status code and does not leave as an exception.
            nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        }
        // Marked only after success, so after a failure the next call runs the selection again.
        for (nQEXP200::tAttributeBase* attribute : group)
            if (status.code >= 0) attribute->setChangeWord(1);
    }

    // This pair has its own change words because it does not depend on the range selection. A
    // nonzero 6287 cannot be combined with DMA or USB bulk: flag 1 with mechanism 10054 is
    // reported as -200169.
    if (m6287.getChangeWord() == 0 || m308.getChangeWord() == 0) {
        const uint32_t flag = m6287.getCoercedValue(status);
        const int32_t mechanism = m308.getCoercedValue(status);
        if (status.code >= 0 && flag != 0 &&
            (mechanism == static_cast<int32_t>(kUSBBulk) ||
             mechanism == static_cast<int32_t>(kDMA))) {
            tConflictingAttributesStatusDescription description;
            description.addConflictingU32Attribute(6287, flag);
            description.addConflictingEnumAttribute(308, mechanism);
            nQVELR100::setError(status, kErrTransferConflict, kSourceFile, 472, &description);
        }
        if (status.code >= 0) m6287.setChangeWord(1);
        if (status.code >= 0) m308.setChangeWord(1);
    }
}

// Returns the table's reference for an internal source or the user's value for an external one.
// The two numbers are the report lines for the internal and the external failure.
bool tAORefactorChannelExpert::resolveReferenceValue(double& r, nQSTAT100::tStatus2& status) {
    const tAOLimits limits(*mModel->analogOutput);
    return resolveTableValue(m6194, mSelection.externalReference, limits.references, 2434, 2409,
                             limits, r, status);
}

bool tAORefactorChannelExpert::resolveOffsetValue(double& o, nQSTAT100::tStatus2& status) {
    // An external offset is held to the same external input limits as an external reference, since
    // both go through the same helper.
    const tAOLimits limits(*mModel->analogOutput);
    return resolveTableValue(m8789, mSelection.externalOffset, limits.offsets, 2541, 2516, limits,
                             o, status);
}

// Reads which of the reference 6194, upper bound 6190 and lower bound 6189 the user set, and
// completes the others as far as they follow. The reference takes precedence, then both bounds,
// then either one alone. It assumes a range was given and takes that back where the settings do
// not fix one.
void tAORefactorChannelExpert::resolveUserRange(nQSTAT100::tStatus2& status) {
    const tAOLimits limits(*mModel->analogOutput);
    const auto& refs = limits.references;
    mSelection.rangeGiven = 1;
    const bool set6194 = isSet(m6194);
    const bool set6190 = isSet(m6190);
    const bool set6189 = isSet(m6189);
    const double user6194 = m6194.getUserDesiredValue();
    const double user6190 = m6190.getUserDesiredValue();
    const double user6189 = m6189.getUserDesiredValue();
    const bool unipolarLow = limits.unipolar && isNear(user6189, limits.unipolarLow);
    // The first reference v whose symmetric span [-v, v] holds u within the tolerance.
    auto firstSymmetric = [&](const f64kInterval& u, double& found) {
        // Table order decides, not the closest fit. With references 5 and 10 and a range of -3 to
        // 7, 5 fails at the upper end and 10 is taken. The tolerance lets a bound lie slightly
        // outside the reference.
        for (double v : refs)
            if (f64kInterval(-v, v).containsWithin(u, kTolerance, status)) {
                found = v;
                return true;
            }
        return false;
    };

    if (set6194) {
        double r = 0.0;
        if (!resolveReferenceValue(r, status)) return;
        // Bipolar is the starting point with a given reference; only a lower bound near the
        // model's unipolar low turns it to unipolar further down.
        mSelection.bipolar = 1;
        // An upper bound below the reference is raised to it, one above it is refused: with
        // reference 10, 8 becomes 10 and 12 is a conflict. A fixed model compares with its fixed
        // upper end instead, and offers that as the one valid value.
        if (set6190) {
            if (limits.fixed) {
                if (isAbove(user6190, limits.fixedHigh))
                    reportDiscrete(status, 1113, 6190, user6190, {limits.fixedHigh}, kSourceFile);
                else
                    writeCoerced(m6190, limits.fixedHigh, status);
            } else if (isBelow(r, user6190)) {
                reportConflict(status, kErrValueNotAllowed, 1138,
                               {{6190, user6190}, {6194, user6194}}, kSourceFile);
            } else if (isAbove(r, user6190)) {
                writeCoerced(m6190, r, status);
            }
        } else {
            writeCoerced(m6190, limits.fixed ? limits.fixedHigh : r, status);
        }
        // Without a lower bound the polarity is still open, and the selection settles it once the
        // offset is known.
        if (status.code < 0 || !set6189) return;
        // A fixed model compares exactly with its own lower end, other models compare with the
        // negated reference within the tolerance. The unipolar low is accepted regardless of
        // either.
        bool acceptable = limits.fixed ? user6189 >= limits.fixedLow : isNotBelow(user6189, -r);
        if (unipolarLow) {
            mSelection.bipolar = 0;
            acceptable = true;
        }
        if (!acceptable) {
            reportConflict(status, kErrValueNotAllowed, 1188, {{6189, user6189}, {6194, user6194}},
                           kSourceFile);
            return;
        }
        if (isBelow(-r, user6189)) writeCoerced(m6189, limits.fixed ? limits.fixedLow : -r, status);
        return;
    }

    if (set6190 && set6189) {
        const f64kInterval u(user6189, user6190);
        double v = 0.0;
        // A lower bound at the unipolar low keeps the user's value in 6189 and only completes the
        // rest: 0 to 7 with references 5 and 10 gives reference and upper bound 10. On a fixed
        // model, this is the only lower bound accepted when both are given.
        if (unipolarLow) {
            if (!limits.fixed) {
                if (firstSymmetric(u, v)) {
                    writeCoerced(m6194, v, status);
                    writeCoerced(m6190, v, status);
                    mSelection.bipolar = 0;
                } else {
                    reportDiscrete(status, 1271, 6194, user6194, refs, kSourceFile);
                }
            } else if (f64kInterval(limits.fixedLow, limits.fixedHigh).contains(u, status)) {
                writeCoerced(m6194, limits.firstReference(), status);
                writeCoerced(m6190, limits.fixedHigh, status);
                mSelection.bipolar = 0;
            } else {
                reportDiscrete(status, 1237, 6190, user6190, {limits.fixedHigh}, kSourceFile);
            }
        } else if (!limits.fixed) {
            // The bounds are widened to the whole symmetric span of the reference: -3 to 7 becomes
            // -10 to 10 with references 5 and 10.
            if (firstSymmetric(u, v)) {
                writeCoerced(m6194, v, status);
                writeCoerced(m6190, v, status);
                writeCoerced(m6189, -v, status);
                mSelection.bipolar = 1;
            } else {
                reportDiscrete(status, 1326, 6194, user6194, refs, kSourceFile);
            }
        } else {
            reportDiscrete(status, 1287, 6189, user6189, {limits.unipolarLow}, kSourceFile);
        }
        return;
    }

    // The missing lower end is taken as the unipolar low for the search. Where the range is not
    // fixed, 6189 stays unwritten, so the selection can still try both polarities.
    if (set6190) {
        const f64kInterval u(limits.unipolarLow, user6190);
        double v = 0.0;
        if (!limits.fixed) {
            if (firstSymmetric(u, v)) {
                writeCoerced(m6194, v, status);
                writeCoerced(m6190, v, status);
            } else {
                reportDiscrete(status, 1387, 6194, user6194, refs, kSourceFile);
            }
        } else if (f64kInterval(limits.unipolarLow, limits.unipolarHigh).contains(u, status)) {
            writeCoerced(m6194, limits.firstReference(), status);
            writeCoerced(m6190, limits.fixedHigh, status);
            mSelection.bipolar = 0;
        } else {
            reportDiscrete(status, 1353, 6190, user6190, {limits.fixedHigh}, kSourceFile);
        }
        return;
    }

    if (set6189) {
        // This lower bound states a polarity but no range, so the flag goes back to zero and the
        // selection searches the references itself.
        if (unipolarLow) {
            mSelection.bipolar = 0;
            mSelection.rangeGiven = 0;
            return;
        }
        double v = 0.0;
        // A lower bound alone is mirrored to find its reference: -3 is searched as -3 to 3, which
        // reference 5 covers, giving -5 to 5.
        if (firstSymmetric(f64kInterval(user6189, -user6189), v)) {
            writeCoerced(m6194, v, status);
            writeCoerced(m6190, v, status);
            writeCoerced(m6189, -v, status);
            mSelection.bipolar = 1;
        } else {
            reportDiscrete(status, 1437, 6194, user6194, refs, kSourceFile);
        }
        return;
    }

    mSelection.rangeGiven = 0;
}

// Each path below ends with lo and hi, the DAC's span with the offset included. The shared tail
// then looks up codes, fits the coerced limits to that span, checks the user's settings against it
// and stores the ranges. The coerced attributes must be complete before the tail, since it reads
// them back.
void tAORefactorChannelExpert::selectDACRangeReferenceOffset(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    const auto& ao = *mModel->analogOutput;
    const tAOLimits limits(ao);
    const auto& refs = limits.references;
    // Has to come first: its rangeGiven and bipolar results steer the paths below, and it supplies
    // the coerced reference and bounds for a given range.
    resolveUserRange(status);
    if (status.code < 0) return;
    // The offset the user set, and its code where the offset is not external.
    const bool set8789 = isSet(m8789);
    double o = 0.0;
    if (set8789) {
        // The return value is not needed here; a failure stays in the status and ends the
        // selection after the limit checks.
        resolveOffsetValue(o, status);
        if (mSelection.externalOffset == 0) mSelection.offsetCode = getOffsetCode(o, status);
    }
    // The limits the output can reach: fixed, the reference's, or the external reference's.
    f64kInterval L = limits.fixed ? f64kInterval(limits.fixedLow, limits.fixedHigh)
                                  : f64kInterval(limits.outputLow, limits.outputHigh);
    // An external reference overrides even a fixed output range.
    if (mSelection.externalReference != 0)
        L = f64kInterval(limits.externalLow, limits.externalHigh);
    // The user's range within them.
    verifyScaledRange(m4486, L, status, 4487, 0);
    verifyScaledRange(m4487, L, status, 4486, 0);
    if (status.code < 0) return;
    // The DAC range, reference and offset that hold the user's range.
    const double userMin = m4487.getUserDesiredValue();
    const double userMax = m4486.getUserDesiredValue();
    const f64kInterval U(userMin, userMax);
    // True when the user's whole output range lies within the span, within the tolerance. A
    // candidate is accepted by this test alone, so lower and upper must already include the
    // offset.
    auto holds = [&](double lower, double upper) {
        return f64kInterval(lower, upper).containsWithin(U, kTolerance, status);
    };
    const bool set6189 = isSet(m6189);
    const bool set6190 = isSet(m6190);
    const bool set6194 = isSet(m6194);
    double lo = 0.0;
    double hi = 0.0;

    if (mSelection.rangeGiven == 1 && set8789) {
        // A DAC range given and an offset set.
        const double reference = m6194.getCoercedValue(status);
        hi = o + reference;
        // With the lower bound open, unipolar is preferred where it covers the limits. Given a
        // unipolar low of 0, offset 2 and reference 10, limits 3 to 11 fit into 2 to 12; limits -3
        // to 11 do not, and the span becomes -8 to 12.
        if (!set6189) {
            if (limits.unipolar && holds(o + limits.unipolarLow, hi)) {
                writeCoerced(m6189, limits.unipolarLow, status);
                mSelection.bipolar = 0;
            } else {
                writeCoerced(m6189, -reference, status);
                mSelection.bipolar = 1;
            }
        }
        lo = mSelection.bipolar == 1 ? o - reference : o + limits.unipolarLow;
    } else if (set8789) {
        // An offset set, no DAC range given.
        const double user8789 = m8789.getUserDesiredValue();
        const double spanLow = mSelection.bipolar == 1 ? limits.dacLow : o + limits.unipolarLow;
        const double spanHigh = limits.fixed ? limits.fixedHigh : limits.dacHigh;
        // Removes the offset from the limits, so that they can be compared with what the DAC
        // produces before the offset is added: limits 3 and 11 with offset 2 become 1 and 9.
        const double a = userMin - user8789;
        const double b = userMax - user8789;
        if (a < spanLow || a > spanHigh || b < spanLow || b > spanHigh) {
            // The terminal list only picks the error code and report line, so a board that offers
            // an external reference gets a report of its own.
            const bool listsTerminals = ao.externalReferenceTerminals != nullptr &&
                                        ao.externalReferenceTerminals[0] != nullptr;
            reportConflict(status, listsTerminals ? kErrSpanWithExternalReference : kErrSpan,
                           listsTerminals ? 1595 : 1619,
                           {{4487, userMin}, {4486, userMax}, {8789, user8789}}, kSourceFile);
            return;
        }
        bool found = false;
        if (limits.unipolar || mSelection.bipolar == 0) {
            // Takes the first reference in table order that fits. With a unipolar low of 0, offset
            // 2, limits 3 to 6 and references 5 and 10, the span 2 to 7 already holds them and 5
            // is chosen.
            for (double v : refs)
                if (holds(o + limits.unipolarLow, o + v)) {
                    writeCoerced(m6194, v, status);
                    writeCoerced(m6190, v, status);
                    writeCoerced(m6189, limits.unipolarLow, status);
                    mSelection.bipolar = 0;
                    mSelection.referenceCode = getReferenceCode(v, status);
                    found = true;
                    break;
                }
            if (!found && mSelection.bipolar == 0) {
                writeCoerced(m6194, limits.lastReference(), status);
                writeCoerced(m6190, limits.lastReference(), status);
                writeCoerced(m6189, limits.unipolarLow, status);
                return;
            }
        }
        if (!found) {
            for (double v : refs)
                if (holds(o - v, o + v)) {
                    writeCoerced(m6194, v, status);
                    writeCoerced(m6190, v, status);
                    writeCoerced(m6189, -v, status);
                    mSelection.bipolar = 1;
                    mSelection.referenceCode = getReferenceCode(v, status);
                    found = true;
                    break;
                }
            if (!found) {
                // No reference covers the limits, so the last one in the table is used and the
                // tail cuts the coerced limits down to what it reaches.
                const double last = limits.lastReference();
                writeCoerced(m6194, last, status);
                writeCoerced(m6189, limits.fixed ? limits.fixedLow : -last, status);
                writeCoerced(m6190, limits.fixed ? limits.fixedHigh : last, status);
            }
        }
        const double offset = m8789.getCoercedValue(status);
        lo = m6189.getCoercedValue(status) + offset;
        hi = m6190.getCoercedValue(status) + offset;
    } else if (mSelection.rangeGiven == 1) {
        // A DAC range given, no offset set.
        bool unipolarFirst = false;
        // With no lower bound from the user, a unipolar model tries that polarity first. Other
        // models get the mirrored reference, or the fixed lower end.
        if (!set6189) {
            if (limits.unipolar) {
                unipolarFirst = true;
            } else {
                writeCoerced(m6189, limits.fixed ? limits.fixedLow : -m6194.getCoercedValue(status),
                             status);
                mSelection.bipolar = 1;
            }
        }
        bool check = false;
        bool bipolarSearch = false;
        if (unipolarFirst || mSelection.bipolar == 0) {
            bool found = false;
            const double high = m6190.getCoercedValue(status);
            // Looks for the first table offset that moves the given range over the limits. The
            // offset found is remembered in o, because the check after the searches decides
            // whether it may be used.
            for (double w : limits.offsets)
                if (holds(w + limits.unipolarLow, w + high)) {
                    writeCoerced(m8789, w, status);
                    o = w;
                    mSelection.bipolar = 0;
                    writeCoerced(m6189, limits.fixed ? limits.fixedLow : limits.unipolarLow,
                                 status);
                    found = check = true;
                    break;
                }
            if (!found && mSelection.bipolar == 0) {
                writeCoerced(m8789, limits.firstOffset(), status);
                mSelection.offsetCode = getOffsetCode(limits.firstOffset(), status);
                check = true;
            } else if (!found) {
                // The unipolar attempt was only a preference, so the lower bound is now mirrored
                // from the upper one and the offsets are tried again as bipolar.
                if (unipolarFirst) {
                    mSelection.bipolar = 1;
                    writeCoerced(m6189,
                                 limits.fixed ? limits.fixedLow : -m6190.getCoercedValue(status),
                                 status);
                }
                bipolarSearch = true;
            }
        } else {
            bipolarSearch = true;
        }
        if (bipolarSearch) {
            const double low = m6189.getCoercedValue(status);
            const double high = m6190.getCoercedValue(status);
            bool found = false;
            for (double w : limits.offsets)
                if (holds(w + low, w + high)) {
                    writeCoerced(m8789, w, status);
                    o = w;
                    found = check = true;
                    break;
                }
            // The first offset is the fallback and o stays zero, so the check below does not fire
            // and the limits are cut to the span later.
            if (!found) {
                writeCoerced(m8789, limits.firstOffset(), status);
                mSelection.offsetCode = getOffsetCode(limits.firstOffset(), status);
            }
        }
        // An offset the user did not ask for is not applied silently. With a range of -10 to 10,
        // limits 3 to 11 and offsets 0 and 5, only 5 fits (-5 to 15), and this is reported as a
        // conflict. The code depends on whether the reference was set.
        if (check && std::fabs(o) >= kTolerance) {
            if (set6194) {
                reportConflict(
                    status, kErrOffsetNeededWithReference, 1854,
                    {{4487, userMin}, {4486, userMax}, {6194, m6194.getUserDesiredValue()}},
                    kSourceFile);
            } else if (status.code >= 0) {
                reportLimitsAndRange(status, kErrOffsetNeededWithRange, 1890, userMin, userMax,
                                     m6190, m6189);
            }
            return;
        }
        const double offset = m8789.getCoercedValue(status);
        lo = offset + m6189.getCoercedValue(status);
        hi = offset + m6190.getCoercedValue(status);
    } else {
        // Neither: the best reference and offset for the user's range. The width stays a
        // double: a truncated width never passes an integer type.
        double bestWidth = 4294967295.0;
        double bestReference = 0.0;
        double bestOffset = 0.0;
        bool unipolarChoice = false;
        bool picked = false;
        const double w = limits.firstOffset();
        auto consider = [&](double lower, double upper, double v, bool unipolar) {
            // The strict comparison lets the earlier candidate win a tie. The stored width is
            // truncated, so after a width of 5.5 a later one must be below 5 to replace it.
            const double width = upper - lower;
            if (holds(lower, upper) && width < bestWidth) {
                bestReference = v;
                bestOffset = w;
                unipolarChoice = unipolar;
                bestWidth = std::trunc(width);
                picked = true;
                return true;
            }
            return false;
        };
        if (limits.unipolar) {
            bool any = false;
            // The call stands before the || so that every reference is considered; the other way
            // round, the loop would stop comparing after the first hit.
            for (double v : refs) any = consider(w + limits.unipolarLow, w + v, v, true) || any;
            // Here a set 6189 means the unipolar low, as other lower bounds count as a given
            // range. That polarity is kept even when nothing fits, with the last reference, and
            // the bipolar candidates are skipped.
            if (!any && set6189) {
                bestReference = limits.lastReference();
                bestOffset = w;
                unipolarChoice = true;
                picked = true;
            }
        }
        // Bipolar spans compete with the unipolar winner on width. With a unipolar low and offset
        // of 0, limits 1 to 4 keep 0 to 5 over -5 to 5, while limits -3 to 4 only fit the latter.
        if (!set6189)
            for (double v : refs) consider(w - v, w + v, v, false);
        if (!picked) {
            // No reference covers the limits: a DAC range of no width would follow.
            reportDiscrete(status, 0, 6194, m6194.getUserDesiredValue(), refs, kSourceFile);
            return;
        }
        // On a fixed model the bounds written are the fixed ones, whichever reference was picked.
        if (unipolarChoice) {
            mSelection.bipolar = 0;
            writeCoerced(m6189, limits.fixed ? limits.fixedLow : limits.unipolarLow, status);
        } else {
            mSelection.bipolar = 1;
            writeCoerced(m6189, limits.fixed ? limits.fixedLow : -bestReference, status);
        }
        writeCoerced(m6194, bestReference, status);
        writeCoerced(m6190, limits.fixed ? limits.fixedHigh : bestReference, status);
        writeCoerced(m8789, bestOffset, status);
        const double offset = m8789.getCoercedValue(status);
        lo = offset + m6189.getCoercedValue(status);
        hi = offset + m6190.getCoercedValue(status);
    }

    // The codes of the reference and offset chosen, and the user's range within what they give.
    if (mSelection.externalOffset == 0)
        mSelection.offsetCode = getOffsetCode(m8789.getCoercedValue(status), status);
    // Looked up from the coerced value, which covers the paths that chose a reference without
    // setting its code. An external source is left out because its value need not be in the table.
    if (mSelection.externalReference == 0)
        mSelection.referenceCode = getReferenceCode(m6194.getCoercedValue(status), status);
    const double lLower = L.lower.getValue(status);
    const double lUpper = L.upper.getValue(status);
    // Cuts the minimum to what is reachable: a span starting at -10 turns -12 into -10 and leaves
    // -5 alone. If the span itself starts below L, the lower end of L is written. The maximum is
    // treated the same way from above.
    if (lo > userMin || lLower > lo)
        writeCoerced(m4487, lLower > lo ? lLower : lo, status);
    else
        writeCoerced(m4487, userMin, status);
    if (userMax > hi || hi > lUpper)
        writeCoerced(m4486, hi > lUpper ? lUpper : hi, status);
    else
        writeCoerced(m4486, userMax, status);

    const double reference = m6194.getCoercedValue(status);
    const double offset = m8789.getCoercedValue(status);
    const bool listsOffsetTerminals =
        ao.externalOffsetTerminals != nullptr && ao.externalOffsetTerminals[0] != nullptr;
    // A reference set by the user must reach at least part of the limits. With reference 10 and no
    // offset set, 12 to 15 is refused, while 5 to 12 passes this test with its maximum cut.
    // Available offset terminals change the code to one saying an offset is needed.
    if (status.code >= 0 && set6194) {
        if (set8789) {
            if (userMin >= reference + offset)
                reportConflict(
                    status, kErrReferenceOffsetLimits, 2140,
                    {{4487, userMin}, {4486, userMax}, {6194, reference}, {8789, offset}},
                    kSourceFile);
        } else if (userMin >= reference || -reference >= userMax) {
            if (listsOffsetTerminals)
                reportConflict(
                    status, kErrOffsetNeededWithReference, 2177,
                    {{4487, userMin}, {4486, userMax}, {6194, m6194.getUserDesiredValue()}},
                    kSourceFile);
            else
                reportConflict(status, kErrReferenceLimits, 2201,
                               {{4487, userMin}, {4486, userMax}, {6194, reference}}, kSourceFile);
        }
    }
    if (status.code >= 0 && (set6190 || set6189)) {
        if (set8789) {
            if (userMin >= reference + offset || -reference - offset >= userMax)
                reportConflict(status, kErrRangeOffsetLimits, 2248,
                               {{4487, userMin},
                                {4486, userMax},
                                {6189, m6189.getCoercedValue(status)},
                                {6190, m6190.getCoercedValue(status)},
                                {8789, offset}},
                               kSourceFile);
        } else if (userMin >= reference || -reference >= userMax) {
            reportLimitsAndRange(
                status, listsOffsetTerminals ? kErrOffsetNeededWithRange : kErrRangeLimits,
                listsOffsetTerminals ? 2293 : 2327, userMin, userMax, m6190, m6189);
        }
    }
    if (status.code < 0) return;
    // Each end was cut on its own, so they can cross: limits -15 to -12 against a span of -10 to
    // 10 give a minimum of -10 and a maximum of -12, which is refused here.
    if (m4487.getCoercedValue(status) > m4486.getCoercedValue(status)) {
        reportConflict(status, kErrMinimumAboveMaximum, 2352,
                       {{4486, userMax}, {4487, userMin}, {8789, m8789.getUserDesiredValue()}},
                       kSourceFile);
        return;
    }
    // A fixed model keeps its full range whatever was selected. Otherwise the offset shifts the
    // bounds: -10 to 10 with offset 2 is stored as -8 to 12. The output scaling divides by this
    // width to get its gain.
    if (limits.fixed)
        mDACRange = f64kInterval(limits.fixedLow, limits.fixedHigh);
    else
        mDACRange = f64kInterval(offset + m6189.getCoercedValue(status),
                                 offset + m6190.getCoercedValue(status));
    // Both ranges are assigned only at the end, so a selection that fails earlier leaves the
    // previous ones in place, although mSelection and some coerced values may have changed
    // already.
    mOutputRange = f64kInterval(m4487.getCoercedValue(status), m4486.getCoercedValue(status));
}

}  // namespace nQVELX100
