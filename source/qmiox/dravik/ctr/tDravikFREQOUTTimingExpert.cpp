/*
 * Looks up and exports the timing attributes of a frequency-output task from an attribute manager
 * that it does not own. A lookup by ID tries the reference clock, then its export route, then the
 * three sample attributes, and getAttributePtr forwards to that same lookup. Without a manager,
 * which is the state before setUp and during the device expert's teardown, lookups give null and
 * the export writes nothing.
 */
#include "qmiox/dravik/ctr/tDravikFREQOUTTimingExpert.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tDravikFREQOUTTimingExpert, nQEXP200::iTimingExpert)

tDravikFREQOUTTimingExpert::~tDravikFREQOUTTimingExpert() = default;

nQOBJ100::tObject* tDravikFREQOUTTimingExpert::reservedTimingQuery0(nQSTAT100::tStatus2&) {
    return nullptr;
}

// Timing has no attributes per channel, so the overload with a name finds nothing and leaves the
// status alone.
nQEXP200::iAttribute* tDravikFREQOUTTimingExpert::queryTimingAttributePtr(nQATTR100::tAttributeID,
                                                                          const tName&,
                                                                          nQSTAT100::tStatus2&) {
    return nullptr;
}

nQEXP200::iAttribute* tDravikFREQOUTTimingExpert::queryTimingAttributePtr(
    nQATTR100::tAttributeID id, nQSTAT100::tStatus2& status) {
    // Null comes back for a failed status, a missing manager and an unknown ID alike. Only the
    // first can be told from the status.
    if (status.isFatal() || mManager == nullptr) return nullptr;
    tDravikCtrAttributeManager& m = *mManager;
    if (tRefClkSubExpert* refClk = m.getRefClkSubExpert()) {
        // Each route is asked with the raw ID, and null means that the search goes on. An ID that
        // a route answers never reaches the switch below.
        if (tInputRouteExpert* source = refClk->getSourceRoute())
            if (nQEXP200::iAttribute* found = source->getAttributePtr(id, status)) return found;
        if (id == tRefClkSubExpert::kRateID) return &refClk->getRateAttribute();
    }
    if (tOutputRouteExpert* export_ = m.getReferenceClockExportRoute())
        if (nQEXP200::iAttribute* found = export_->getAttributePtr(id, status)) return found;
    // The returned pointers refer to members of the manager and are valid only as long as it
    // lives.
    switch (id) {
        case tDravikCtrAttributeManager::kSampleModeID:
            return &m.mSampleMode;
        case tDravikCtrAttributeManager::kSamplesPerChannelID:
            return &m.mSamplesPerChannel;
        case tDravikCtrAttributeManager::kSampleTimingTypeID:
            return &m.mSampleTimingType;
        default:
            return nullptr;
    }
}

nQOBJ100::tObject* tDravikFREQOUTTimingExpert::reservedTimingQuery3(nQSTAT100::tStatus2&) {
    return nullptr;
}

void tDravikFREQOUTTimingExpert::reservedTimingOperation4(nQSTAT100::tStatus2&) {}

void tDravikFREQOUTTimingExpert::exportTimingAttributes(nQOBJ100::iObjectWriter& writer,
                                                        nQSTAT100::tStatus2& status) {
    if (mManager == nullptr) return;
    tDravikCtrAttributeManager& m = *mManager;
    // Only the clock part is skipped on a failed status. The calls after it receive the status as
    // it stands.
    if (tRefClkSubExpert* refClk = m.getRefClkSubExpert();
        refClk != nullptr && status.isNotFatal()) {
        refClk->getRateAttribute().exportUserDesiredValue(writer, status);
        if (tInputRouteExpert* source = refClk->getSourceRoute())
            source->exportAttributes(writer, status);
    }
    // The sample attributes are written on boards without a reference clock too, since they belong
    // to the manager itself.
    m.mSampleTimingType.exportUserDesiredValue(writer, status);
    m.mSampleMode.exportUserDesiredValue(writer, status);
    m.mSamplesPerChannel.exportUserDesiredValue(writer, status);
    if (tOutputRouteExpert* export_ = m.getReferenceClockExportRoute())
        export_->exportAttributes(writer, status);
}

nQEXP200::iAttribute* tDravikFREQOUTTimingExpert::getAttributePtr(nQATTR100::tAttributeID,
                                                                  const tName&,
                                                                  nQSTAT100::tStatus2&) {
    return nullptr;
}

nQEXP200::iAttribute* tDravikFREQOUTTimingExpert::getAttributePtr(nQATTR100::tAttributeID id,
                                                                  nQSTAT100::tStatus2& status) {
    // Both interfaces share one lookup, so an attribute added there is found through either of
    // them.
    return queryTimingAttributePtr(id, status);
}

}  // namespace nQVELX100
