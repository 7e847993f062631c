/*
 * Looks up the requested resistance configuration in the list that the model's front end keeps for
 * the measurement type, and hands it back or reports an error, using the model pointer that attach
 * stored.
 */
#include "qmiox/ai/tAIResistanceSubExpert.h"

#include <new>
#include <vector>

#include "qmior/status.h"
#include "qmior/tRangeErrorDescription.h"
#include "qmiox/ai/channelFrontEnd.h"

namespace nQVELX100 {

tAIResistanceSubExpert::~tAIResistanceSubExpert() = default;

void tAIResistanceSubExpert::attach(tMIOAttributeMap& map,
                                    const nQVELRLP100::tDeviceModelRecord* model,
                                    nQSTAT100::tStatus2& status) {
    // The lambda stores the caller's model pointer without taking ownership, so the record must
    // outlive this object.
    attachOnce(mInit, kSourceFile, kSecondAttachLine, map, status, [&] { mModel = model; },
               {&m6273});
}

void tAIResistanceSubExpert::verifyResistanceConfiguration(uint32_t& configuration,
                                                           int32_t measurementType,
                                                           nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    const auto* frontEnd = channelFrontEndOf(mModel);
    const auto* record = frontEnd != nullptr ? frontEnd->resistance : nullptr;
    // A model without a resistance record has nothing to check against, so configuration stays as
    // the caller passed it and no error is set.
    if (record == nullptr) return;
    const int32_t requested = m6273.getUserDesiredValue();
    const uint32_t* list = nullptr;
    if (measurementType == 10278) {
        list = record->configurations10278;
    } else if (measurementType == 10301) {
        list = record->configurations10301;
    } else {
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile,
                            kUnknownMeasurementTypeLine);
        return;
    }
    // The list ends at a zero entry, and a null list counts as having no entries. With entries 5,
    // 7, 0 a request for 7 matches at the second entry, while 9 falls through to the error below.
    for (const uint32_t* entry = list; entry != nullptr && *entry != 0; ++entry) {
        if (static_cast<int32_t>(*entry) == requested) {
            configuration = *entry;
            return;
        }
    }
    try {
        std::vector<int32_t> valid;
        for (const uint32_t* entry = list; entry != nullptr && *entry != 0; ++entry)
            valid.push_back(static_cast<int32_t>(*entry));
        // Collects what goes wrong while the description is built, and is merged after the main
        // error is set.
        nQSTAT100::tStatus2 local;
        const nQVELR100::nQGLORN_1_0::tDiscreteRangeErrorDescription<int32_t> description(
            requested, kResistanceConfigurationID, valid, local);
        nQVELR100::setError(status, kErrNotInList, kSourceFile, kNotInListLine, &description);
        nQVELR100::mergeStatus(status, local);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
}

}  // namespace nQVELX100
