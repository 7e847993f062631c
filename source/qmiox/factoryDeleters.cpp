/*
 * Lets std::unique_ptr release factory-made objects through the matching factory's destroy call
 * instead of a plain delete. Each deleter passes a fresh local status, so an error pending in the
 * caller's status neither reaches the release nor is overwritten by it.
 */
#include "qmiox/factoryDeleters.h"

#include "qbuf/iInputDMADataTransferExpert.h"
#include "qbuf/iOutputDMADataTransferExpert.h"
#include "qexp/streamFlavors.h"
#include "qrtx2/iTerminalUtilities.h"

namespace nQVELX100 {

// A failure while giving an object back has no one to report to.
void tFactoryTerminalUtilitiesDeleter::operator()(nQRTX220::iTerminalUtilities* utilities) const {
    // std::unique_ptr runs its deleter only for a non-null pointer, so there is no null check
    // here.
    nQSTAT100::tStatus2 ignored;
    nQRTX220::tTerminalUtilitiesFactory::destroyTerminalUtilities(utilities, ignored);
}

void tFactoryStreamFlavorDeleter::operator()(nQMEX200::iStreamFlavor* flavor) const {
    nQSTAT100::tStatus2 ignored;
    nQMEX200::tStreamFlavorFactory::destroyStreamFlavor(flavor, ignored);
}

void tFactoryInputDMAExpertDeleter::operator()(
    nQBUFX100::iInputDMADataTransferExpert* expert) const {
    nQSTAT100::tStatus2 ignored;
    nQBUFX100::tDMAExpertFactory::destroyInputExpert(expert, ignored);
}

void tFactoryOutputDMAExpertDeleter::operator()(
    nQBUFX100::iOutputDMADataTransferExpert* expert) const {
    nQSTAT100::tStatus2 ignored;
    nQBUFX100::tDMAExpertFactory::destroyOutputExpert(expert, ignored);
}

}  // namespace nQVELX100
