/*
 * Narrows a list of candidate ranges to those a channel's configuration allows. The caller sets
 * the five configuration words, then runs apply, then reads the result. Apply copies the candidate
 * pointers, lets each constraint record blank entries in that copy, and closes the gaps at the
 * end. Ranges are compared by address, so records must point at the same objects as the
 * candidates.
 */
#include "qmiorlp/tAIFrontEndIntervalConstraintAlgorithm.h"

#include <algorithm>
#include <new>

#include "qmior/status.h"

namespace nQVELRLP100 {

namespace {

constexpr const char* kSource = "source\\qmiorlp\\tAIFrontEndIntervalConstraintAlgorithm";
constexpr uint32_t kLineUnknownKind = 213;
constexpr uint32_t kLastKind = 11;

}  // namespace

void tAIFrontEndIntervalConstraintAlgorithm::apply(nQSTAT100::tStatus2& status) {
    // A status that already failed returns before the clear, so the result of an earlier call
    // stays in place.
    if (status.code < 0) return;
    mResult.clear();
    try {
        if (mRangeSet != nullptr && mRangeSet->candidates != nullptr)
            for (const tScaledRange* const* c = mRangeSet->candidates; *c != nullptr; ++c)
                mResult.push_back(*c);
    } catch (const std::bad_alloc&) {
        // Drops the candidates copied so far, so a failed call does not leave a partial,
        // unfiltered list.
        mResult.clear();
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return;
    }

    const uint32_t* c = mConfiguration;
    const tAIFrontEndConstraint* const* records =
        mRangeSet != nullptr ? mRangeSet->constraints : nullptr;
    for (; records != nullptr && *records != nullptr; ++records) {
        // Once a record has failed, the rest are passed over, but control still reaches the final
        // erase, so blanked entries do not stay in the result.
        if (status.code < 0) continue;
        const tAIFrontEndConstraint& r = **records;
        if (r.kind > kLastKind) {
            nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSource, kLineUnknownKind);
            continue;
        }
        // Kinds 0 to 4 remove and 5 to 9 keep under the same five conditions; 10 and 11 remove.
        bool matches = false;
        // The modulo folds the keep kinds onto the remove kinds: kind 8 gives 3 and tests words 1
        // and 3, as kind 3 does. Kinds 10 and 11 must bypass it, or they would fold onto 0 and 1.
        switch (r.kind <= 9 ? r.kind % 5 : r.kind) {
            case 0:
                matches = r.firstMatch == c[1];
                break;
            case 1:
                matches = r.firstMatch == c[2];
                break;
            case 2:
                matches = r.firstMatch == c[3];
                break;
            case 3:
                matches = r.firstMatch == c[1] && r.secondMatch == c[3];
                break;
            case 4:
                matches = r.firstMatch == c[2] && r.secondMatch == c[3];
                break;
            case 10:
                matches = r.firstMatch == c[4];
                break;
            case 11:
                matches = r.firstMatch == c[0];
                break;
        }
        if (!matches) continue;
        const bool keepOnly = r.kind >= 5 && r.kind <= 9;
        if (keepOnly) {
            // Two matching keep records with different values leave nothing, as does one whose
            // value is not among the candidates.
            for (const tScaledRange*& entry : mResult)
                if (entry != r.value) entry = nullptr;
        } else {
            // Only the first occurrence is blanked; a candidate listed twice needs two matching
            // records to vanish.
            const auto first = std::find(mResult.begin(), mResult.end(), r.value);
            if (first != mResult.end()) *first = nullptr;
        }
    }

    // Blanking first and compacting once keeps the survivors in candidate order.
    mResult.erase(std::remove(mResult.begin(), mResult.end(), nullptr), mResult.end());
}

}  // namespace nQVELRLP100
