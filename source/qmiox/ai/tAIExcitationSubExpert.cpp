/*
 * Chooses the excitation of an AI channel from the records its front end offers and derives the
 * scaling that goes with it. Attaching finds the model's capability, on which the later steps
 * depend. Selection gathers the available records, matches the requested source, kind and value
 * against them, and keeps the result as the chosen record. The check between channels compares
 * that record with a shared reference, so it must run after selection. A request that cannot be
 * met is reported with the values that would have been accepted.
 */
#include "qmiox/ai/tAIExcitationSubExpert.h"

#include <algorithm>
#include <new>
#include <vector>

#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tRangeErrorDescription.h"
#include "qmiox/ai/channelFrontEnd.h"
#include "qmiox/copyCoercedValue.h"
#include "qmiox/tValueWithTolerance.h"

namespace nQVELX100 {
namespace {

using nQVELR100::tScaledValue;
using tRecord = tAIExcitationSubExpert::tRecord;

// Used when a request is matched to a level. The looser tolerance below compares the chosen levels
// of two channels.
constexpr double kSelectionTolerance = 1e-9;
constexpr double kAgreementTolerance = 1e-7;
constexpr uint32_t kVoltageUnit = 1;
constexpr uint32_t kCurrentUnit = 2;
constexpr uint32_t kBridgeClass = 1;
constexpr uint32_t kCurrentClass = 2;
// The condition codes of the capability's conditional records: the first two test the physical
// terminal's channel numbers, the third the measurement type.
constexpr uint64_t kOnPositiveInput = 0;
constexpr uint64_t kOnNegativeInput = 1;
constexpr uint64_t kOnMeasurementType = 2;

double valueOf(const tRecord& record) { return tScaledValue::toDouble(record.value); }

// Tests the kind as well as the unit, so the external and no-excitation records do not pass for a
// selectable level.
bool isLevelOfUnit(const tRecord& record, uint32_t unit) {
    return record.kind == nQVELRLP100::kExcitationInternal &&
           static_cast<uint32_t>(record.value.unit) == unit;
}

// -200077 with the valid values. Throws std::bad_alloc.
template <class T>
void reportNotAvailable(const std::vector<T>& valid, const T& requested, nQATTR100::tAttributeID id,
                        uint32_t line, nQSTAT100::tStatus2& status) {
    nQSTAT100::tStatus2 local;
    const nQVELR100::nQGLORN_1_0::tDiscreteRangeErrorDescription<T> description(requested, id,
                                                                                valid, local);
    nQVELR100::setError(status, tAIExcitationSubExpert::kErrNotAvailable,
                        tAIExcitationSubExpert::kSourceFile, line, &description);
    nQVELR100::mergeStatus(status, local);
}

}  // namespace

tAIExcitationSubExpert::~tAIExcitationSubExpert() = default;

void tAIExcitationSubExpert::attach(tMIOAttributeMap& map, nQEXP200::iTaskFacade&,
                                    const nQVELRLP100::tDeviceModelRecord* model,
                                    nQSTAT100::tStatus2& status) {
    // Without a channel front end the capability stays null, and selectExcitation then falls back
    // to no excitation.
    const auto keep = [&] {
        mModel = model;
        const auto* frontEnd = channelFrontEndOf(model);
        mCapability = frontEnd != nullptr ? frontEnd->excitation : nullptr;
    };
    attachOnce(mInit, kSourceFile, kSecondAttachLine, map, status, keep,
               {&m6132, &m6133, &m6275, &m6134, &m6139, &m6140});
}

// One unverified attribute among these is enough to make selectExcitation run the whole choice
// again.
bool tAIExcitationSubExpert::_allVerified() const {
    return isVerified(m6132) && isVerified(m6133) && isVerified(m6275) && isVerified(m6139) &&
           isVerified(m6140);
}

// Takes one of three routes: current measurement with the front end's own scaling, no excitation
// table, or a search among the available records. The first two settle on no excitation. All three
// end in the loop that marks the attributes.
void tAIExcitationSubExpert::selectExcitation(
    uint32_t measurementClass, uint32_t& scaling, double& divisor, double& multiplier,
    const nQVELRLP100::tModelAIChannelDescriptor* physicalTerminal, uint32_t measurementTypeCode,
    nQSTAT100::tStatus2& status) {
    // On this early return the three outs are not written and the earlier choice stands.
    if (status.isFatal() || _allVerified()) return;
    // A failure further down leaves this initial record, not the choice of an earlier run. It also
    // keeps mChosen non-null for verifySharedExcitation, which dereferences it.
    mChosen = &nQVELRLP100::kInitialExcitationRecord;
    const auto* frontEnd = channelFrontEndOf(mModel);

    if (frontEnd != nullptr && frontEnd->currentScaling != nullptr &&
        measurementClass == kCurrentClass) {
        // A flag of 0 means that the scale applies, and it then serves as both divisor and
        // multiplier. Any other flag turns scaling off with zeros.
        const bool scales = frontEnd->currentScaling->flag == 0;
        scaling = scales ? 1 : 0;
        divisor = multiplier = scales ? frontEnd->currentScaling->scale : 0.0;
        mChosen = &nQVELRLP100::kNoExcitationRecord;
        // No excitation is applied on this route, so a value the user asked for is coerced to 0.
        coerceIfDifferent(m6133, 0.0, status);
    } else if (mCapability == nullptr || mCapability->table == nullptr) {
        scaling = 0;
        divisor = multiplier = 0.0;
        mChosen = &nQVELRLP100::kNoExcitationRecord;
        coerceIfDifferent(m6133, 0.0, status);
    } else {
        scaling = measurementClass == 0 || measurementClass == kBridgeClass ? 1 : 0;
        // The divisor stays at the attribute's own desired value, while the multiplier later
        // becomes the level really chosen. A request of 3.0 met by a 2.5 level gives divisor 3.0
        // and multiplier 2.5.
        divisor = m6133.getUserDesiredValue();
        double requested = m6133.getUserDesiredValue();

        uint32_t unit = 0;
        const int32_t kind = m6134.getUserDesiredValue();
        if (kind == kVoltage) {
            unit = kVoltageUnit;
        } else if (kind == kCurrent) {
            unit = kCurrentUnit;
        } else {
            nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, kUnknownKindLine);
            return;
        }

        tRecordSet available;
        collectAvailableExcitations(available, physicalTerminal, measurementTypeCode, status);
        if (status.isFatal()) return;
        // With a single record on offer and an untouched value attribute, that record's value
        // becomes the request. A lone 2.5 level is thus selected without the user naming it.
        if (available.size() == 1 && m6133.getState() == nQEXP200::iAttribute::kStateDefault)
            requested = valueOf(**available.begin());

        const nQVELRLP100::tModelAIExcitationTable& table = *mCapability->table;
        const auto* limit = unit == kVoltageUnit ? table.voltageLimit : table.currentLimit;
        double maximum = 0.0;
        // A limit counts if its flag is set. Otherwise the highest value among the available
        // records, of whatever kind, is the ceiling.
        if (limit != nullptr && limit->flag != 0) {
            maximum = tScaledValue::toDouble(limit->maximum);
        } else {
            for (const tRecord* record : available) maximum = std::max(maximum, valueOf(*record));
        }

        // Looks a record up by address, so the shared static records must themselves be in the
        // set; a copy with equal contents would not be found.
        const auto has = [&](const tRecord& record) { return available.count(&record) != 0; };
        const tRecord* chosen = nullptr;
        double value = 0.0;
        // The report helpers build sets and vectors and let std::bad_alloc through, so it is
        // turned into a status code here.
        try {
            switch (m6132.getUserDesiredValue()) {
                case kSourceExternal:
                    if (!has(nQVELRLP100::kExternalExcitationRecord)) {
                        _reportSourceNotAvailable(available, status);
                        return;
                    }
                    chosen = &nQVELRLP100::kExternalExcitationRecord;
                    // The external value is taken as requested, with no comparison against levels
                    // or the maximum.
                    value = requested;
                    break;
                case kSourceNone:
                    if (!has(nQVELRLP100::kNoExcitationRecord)) {
                        _reportSourceNotAvailable(available, status);
                        return;
                    }
                    // The value keeps its initial 0.0, which the value attribute is coerced to
                    // below.
                    chosen = &nQVELRLP100::kNoExcitationRecord;
                    break;
                case kSourceInternal: {
                    // When no excitation is the sole choice, the complaint about the kind is
                    // skipped. A nonzero request then fails on its value, and a zero request
                    // succeeds.
                    const bool onlyNone =
                        available.size() == 1 && has(nQVELRLP100::kNoExcitationRecord);
                    const bool levelOfUnit =
                        std::any_of(available.begin(), available.end(),
                                    [&](const tRecord* r) { return isLevelOfUnit(*r, unit); });
                    if (!onlyNone && !levelOfUnit) {
                        _reportKindNotAvailable(available, status);
                        return;
                    }
                    const tValueWithTolerance request{requested, kSelectionTolerance};
                    // A request within tolerance of zero means no excitation even with an internal
                    // source, provided that the record is available.
                    if (!request.isNotEqualTo(0.0)) {
                        if (!has(nQVELRLP100::kNoExcitationRecord)) {
                            _reportValueNotAvailable(available, unit, status);
                            return;
                        }
                        chosen = &nQVELRLP100::kNoExcitationRecord;
                        break;
                    }
                    if (request.isLessThan(0.0) || request.isGreaterThan(maximum)) {
                        _reportValueNotAvailable(available, unit, status);
                        return;
                    }
                    double best = 0.0;
                    for (const tRecord* record : available) {
                        if (!isLevelOfUnit(*record, unit)) continue;
                        const double level = valueOf(*record);
                        // Picks the highest level that does not exceed the request, within
                        // tolerance. With levels 2.5, 3.3 and 10, a request of 5 gives 3.3. The
                        // set is ordered by address and not by level, so all records must be
                        // looked at.
                        if (tValueWithTolerance{level, kSelectionTolerance}.isNotGreaterThan(
                                requested) &&
                            !(level < best)) {
                            chosen = record;
                            best = level;
                        }
                    }
                    // Reached when the request lies below the lowest level, such as 1.0 with
                    // levels 2.5 and 10.
                    if (chosen == nullptr) {
                        _reportValueNotAvailable(available, unit, status);
                        return;
                    }
                    // The level found replaces the request, so the attribute will show the
                    // excitation really applied.
                    value = best;
                    break;
                }
                default:
                    _reportSourceNotAvailable(available, status);
                    return;
            }
        } catch (const std::bad_alloc&) {
            nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
            return;
        }
        if (status.isFatal()) return;

        // Assigned after the search has succeeded, so no failed search leaves a half-made choice
        // here.
        mChosen = chosen;
        coerceIfDifferent(m6133, value, status);
        // An error needs the check to be set explicitly to 0 on a bridge measurement; an attribute
        // left at its default passes.
        if (measurementClass == kBridgeClass &&
            m6140.getState() != nQEXP200::iAttribute::kStateDefault &&
            m6140.getUserDesiredValue() == 0) {
            nQVELR100::setError(status, kErrBridgeCheckOff, kSourceFile, kBridgeCheckLine);
            return;
        }
        // Without a user scaling value the multiplier is the chosen level. An explicit one
        // replaces both divisor and multiplier, so the two are equal.
        if (m6275.getState() == nQEXP200::iAttribute::kStateDefault) {
            multiplier = value;
        } else {
            const double scalingValue = m6275.getCoercedValue(status);
            if (status.isNotFatal()) divisor = multiplier = scalingValue;
        }
    }

    // The attributes have different value types, so they are cast to their common base to share
    // one loop.
    for (nQEXP200::tAttributeBase* attribute : {static_cast<nQEXP200::tAttributeBase*>(&m6132),
                                                static_cast<nQEXP200::tAttributeBase*>(&m6133),
                                                static_cast<nQEXP200::tAttributeBase*>(&m6275),
                                                static_cast<nQEXP200::tAttributeBase*>(&m6134),
                                                static_cast<nQEXP200::tAttributeBase*>(&m6139),
                                                static_cast<nQEXP200::tAttributeBase*>(&m6140)}) {
        // Tested before each attribute, so a failed coercion or scaling retrieval above leaves
        // them unmarked and the next call chooses again.
        if (status.isFatal()) return;
        attribute->setChangeWord(1);
    }
}

// Joins the unconditional records with the conditional ones whose condition holds. The set keeps a
// record listed in both tables once.
void tAIExcitationSubExpert::collectAvailableExcitations(
    tRecordSet& available, const nQVELRLP100::tModelAIChannelDescriptor* physicalTerminal,
    uint32_t measurementTypeCode, nQSTAT100::tStatus2& status) {
    available.clear();
    // Without a table the result is an empty set and the status is unchanged.
    if (mCapability == nullptr || mCapability->table == nullptr) return;
    const nQVELRLP100::tModelAIExcitationTable& table = *mCapability->table;
    try {
        if (table.available != nullptr)
            for (auto* const* record = table.available; *record != nullptr; ++record)
                available.insert(*record);
        if (table.conditional == nullptr) return;
        for (auto* const* entry = table.conditional; *entry != nullptr; ++entry) {
            const auto& condition = **entry;
            if (condition.record == nullptr) continue;
            // Stays false for a condition code not handled below, so such a record is not offered.
            bool holds = false;
            // Without a physical terminal neither input condition can hold, and those records are
            // left out.
            if (condition.condition == kOnPositiveInput)
                holds = physicalTerminal != nullptr &&
                        physicalTerminal->channelNumber == condition.value;
            else if (condition.condition == kOnNegativeInput)
                holds = physicalTerminal != nullptr &&
                        physicalTerminal->secondChannelNumber == condition.value;
            else if (condition.condition == kOnMeasurementType)
                holds = measurementTypeCode == condition.value;
            if (holds) available.insert(condition.record);
        }
    } catch (const std::bad_alloc&) {
        // The set may be partly filled at this point, so callers must test the status before using
        // it.
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
}

void tAIExcitationSubExpert::verifySharedExcitation(uint32_t firstChannel,
                                                    const tRecord*& reference,
                                                    nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    // On a front end with excitation per channel, each channel replaces the reference and no
    // comparison takes place.
    if (firstChannel != 0 || (mCapability != nullptr && mCapability->perChannelFlag != 0)) {
        reference = mChosen;
        return;
    }
    // Records are compared by address; the same record needs no further look.
    if (mCapability == nullptr || reference == mChosen) return;
    try {
        nQSTAT100::tStatus2 local;
        nQSTAT100::tStatus2Description description(kSharedExcitationHeader);
        const auto addAttribute = [&](nQATTR100::tAttributeID id) {
            description.addNewline();
            addPropertyIDReportItem(kItemAttribute, id, description, local);
        };
        // A null reference counts as a different level, so source and value are then both
        // reported.
        const bool sameLevel =
            reference != nullptr && reference->kind == mChosen->kind &&
            !tValueWithTolerance{valueOf(*reference), kAgreementTolerance}.isNotEqualTo(
                tValueWithTolerance{valueOf(*mChosen), kAgreementTolerance});
        // This comparison decides which attributes the report names, not whether there is an
        // error. Two distinct records fail even when their kind and level agree.
        if (!sameLevel) {
            addAttribute(kSourceID);
            addEnumValueReportItem(83, kSourceID, m6132.getUserDesiredValue(), description, local);
            addAttribute(kValueID);
            addDoubleValueReportItem(83, m6133.getUserDesiredValue(), description, local);
        }
        // Names voltage or current as a further cause when the units differ, for example one
        // channel at 2.5 volts and another on a current level.
        if (reference != nullptr && reference->value.unit != mChosen->value.unit) {
            addAttribute(kVoltageOrCurrentID);
            addEnumValueReportItem(83, kVoltageOrCurrentID, m6134.getUserDesiredValue(),
                                   description, local);
        }
        nQVELR100::setError(status, kErrSharedExcitationDiffers, kSourceFile, kSharedExcitationLine,
                            &description);
        nQVELR100::mergeStatus(status, local);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
}

void tAIExcitationSubExpert::_reportSourceNotAvailable(const tRecordSet& available,
                                                       nQSTAT100::tStatus2& status) {
    // A set lists each source once and in rising order, however many records share it.
    std::set<int32_t> sources;
    for (const tRecord* record : available) {
        switch (record->kind) {
            case nQVELRLP100::kExcitationInternal:
                sources.insert(kSourceInternal);
                break;
            case nQVELRLP100::kExcitationExternal:
                sources.insert(kSourceExternal);
                break;
            case nQVELRLP100::kExcitationNone:
                // The no-excitation record makes two sources valid, because selectExcitation also
                // accepts it for an internal source with a value of zero.
                sources.insert(kSourceInternal);
                sources.insert(kSourceNone);
                break;
            default:
                // An unknown kind replaces the intended report with this error, as no complete
                // list of valid sources can be given.
                nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile,
                                    kUnknownSourceKindLine);
                return;
        }
    }
    reportNotAvailable(std::vector<int32_t>(sources.begin(), sources.end()),
                       m6132.getUserDesiredValue(), kSourceID, kSourceNotAvailableLine, status);
}

void tAIExcitationSubExpert::_reportKindNotAvailable(const tRecordSet& available,
                                                     nQSTAT100::tStatus2& status) {
    std::set<int32_t> kinds;
    for (const tRecord* record : available) {
        // External and no-excitation records say nothing about voltage or current, so the valid
        // kinds come from internal levels alone. Two voltage levels and no current level list just
        // kVoltage.
        if (record->kind != nQVELRLP100::kExcitationInternal) continue;
        if (static_cast<uint32_t>(record->value.unit) == kVoltageUnit) {
            kinds.insert(kVoltage);
        } else if (static_cast<uint32_t>(record->value.unit) == kCurrentUnit) {
            kinds.insert(kCurrent);
        } else {
            nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, kUnknownUnitLine);
            return;
        }
    }
    reportNotAvailable(std::vector<int32_t>(kinds.begin(), kinds.end()),
                       m6134.getUserDesiredValue(), kVoltageOrCurrentID, kKindNotAvailableLine,
                       status);
}

// Lists the levels of the requested unit in rising order, so a current request is not answered
// with voltage levels.
void tAIExcitationSubExpert::_reportValueNotAvailable(const tRecordSet& available, uint32_t unit,
                                                      nQSTAT100::tStatus2& status) {
    std::set<double> values;
    for (const tRecord* record : available) {
        // Zero is added when no excitation is available, since a request of 0 would then have been
        // accepted.
        if (isLevelOfUnit(*record, unit))
            values.insert(valueOf(*record));
        else if (record->kind == nQVELRLP100::kExcitationNone && valueOf(*record) == 0.0)
            values.insert(0.0);
    }
    reportNotAvailable(std::vector<double>(values.begin(), values.end()),
                       m6133.getUserDesiredValue(), kValueID, kValueNotAvailableLine, status);
}

}  // namespace nQVELX100
