/*
 * Implements the route strategy interface on top of a route specifier from the routing library.
 * The factory checks the kind of parameter block and creates the strategy, and initialize then
 * connects the specifier to the settings manager found behind the task facade. After that, nearly
 * every method hands its arguments and the status straight to the one specifier held as a member,
 * which keeps the route's state. Only the list of destinations is converted on the way.
 */
#include "qmiox/tRTXRouteSpecifierStrategy.h"

#include <new>
#include <string>

#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmior/status.h"
#include "qmiox/iRouteSpecifierStrategyParamBlock.h"
#include "qrtx2/iPrimitiveSettingsManager.h"

namespace nQVELX100 {

// Each frame pairs a class with its direct base, so a change of base class in a header must be
// repeated here.
QVELRU_DEFINE_CLASS_FRAME(iRouteSpecifierStrategy, nQOBJ100::tObject)
QVELRU_DEFINE_CLASS_FRAME(tRTXRouteSpecifierStrategy, iRouteSpecifierStrategy)
QVELRU_DEFINE_CLASS_FRAME(iRouteSpecifierStrategyParamBlock, nQOBJ100::tObject)
QVELRU_DEFINE_CLASS_FRAME(tRTXRouteSpecifierStrategyParamBlock, iRouteSpecifierStrategyParamBlock)

namespace {
constexpr const char* kSourceFile = "qmiox/tRTXRouteSpecifierStrategy";
constexpr uint32_t kDestinationsLine = 62;
}  // namespace

iRouteSpecifierStrategy* createRouteSpecifierStrategy(
    iRouteSpecifierStrategyParamBlock* parameterBlock, nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    // The class of the parameter block selects the strategy, and this is the one class accepted.
    // The block is only tested: nothing from it is passed to the new object.
    if (nQOBJ100::checkedCast<tRTXRouteSpecifierStrategyParamBlock>(parameterBlock) == nullptr) {
        nQVELR100::mergeCode(status, nQVELR100::kErrWrongClass);
        return nullptr;
    }
    int32_t allocation = 0;
    // Memory is obtained separately from construction, so a failure arrives as a code in
    // allocation and can be merged into the status instead of being thrown.
    void* block = _memNewUsingCRT(sizeof(tRTXRouteSpecifierStrategy), 0, allocation);
    if (block == nullptr) {
        nQVELR100::mergeCode(status, allocation);
        return nullptr;
    }
    // Placement new builds the object in the block obtained above. The caller gets the only
    // pointer to it, and initialize still has to be called.
    return ::new (block) tRTXRouteSpecifierStrategy();
}

void tRTXRouteSpecifierStrategy::initialize(nQOBJ100::tObject* taskFacade,
                                            nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    auto* manager = nQOBJ100::checkedCast<nQRTX220::iPrimitiveSettingsManager>(taskFacade);
    // The check must come before the initialize call below, which dereferences the manager.
    if (manager == nullptr) {
        nQVELR100::mergeCode(status, nQVELR100::kErrWrongClass);
        return;
    }
    mRouteSpecifier.initialize(*manager, status);
}

void tRTXRouteSpecifierStrategy::setDefaultDevice(const nQOBJ100::tGUID& device,
                                                  nQSTAT100::tStatus2& status) {
    // This and the following forwarding methods do not test the status first, so the specifier
    // also receives a status that is already fatal.
    mRouteSpecifier.setDefaultDevice(device, status);
}

void tRTXRouteSpecifierStrategy::setSource(const tName& source, nQSTAT100::tStatus2& status) {
    mRouteSpecifier.setSource(source, status);
}

void tRTXRouteSpecifierStrategy::setDestination(const tName& destination,
                                                nQSTAT100::tStatus2& status) {
    mRouteSpecifier.setDestination(destination, status);
}

void tRTXRouteSpecifierStrategy::setDestinations(const std::vector<tName>& destinations,
                                                 nQSTAT100::tStatus2& status) {
    // The library takes plain wide texts.
    std::vector<std::u16string> texts;
    try {
        // Reserving avoids regrowth in the loop, but each text copy can still allocate, so the try
        // block covers both.
        texts.reserve(destinations.size());
        for (const tName& destination : destinations) texts.push_back(destination.str());
    } catch (const std::bad_alloc&) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile,
                            kDestinationsLine);
        // Leaves before the specifier is called, so a failed conversion never hands it a partial
        // list.
        return;
    }
    // The order of the destinations is kept, and an empty list is passed on as an empty list. The
    // texts are local and end with this method.
    mRouteSpecifier.setDestinations(texts, status);
}

void tRTXRouteSpecifierStrategy::setSignalModifiers(uint32_t modifiers,
                                                    nQSTAT100::tStatus2& status) {
    mRouteSpecifier.setSignalModifiers(modifiers, status);
}

void tRTXRouteSpecifierStrategy::attachAttributeToPolarity(int32_t attributeID,
                                                           nQSTAT100::tStatus2& status) {
    mRouteSpecifier.attachAttributeToPolarity(attributeID, status);
}

void tRTXRouteSpecifierStrategy::attachAttributeToSource(int32_t attributeID,
                                                         nQSTAT100::tStatus2& status) {
    mRouteSpecifier.attachAttributeToSource(attributeID, status);
}

void tRTXRouteSpecifierStrategy::attachAttributeToDestination(int32_t attributeID,
                                                              nQSTAT100::tStatus2& status) {
    mRouteSpecifier.attachAttributeToDestination(attributeID, status);
}

void tRTXRouteSpecifierStrategy::setErrorOnIdenticalTerminals(uint32_t flag,
                                                              nQSTAT100::tStatus2& status) {
    mRouteSpecifier.setErrorOnIdenticalTerminals(flag, status);
}

uint32_t tRTXRouteSpecifierStrategy::expectsControlOperations(nQSTAT100::tStatus2& status) {
    return mRouteSpecifier.expectsControlOperations(status);
}

void tRTXRouteSpecifierStrategy::compile(nQSTAT100::tStatus2& status) {
    mRouteSpecifier.compile(status);
}

nQRTL100::tControlOperation tRTXRouteSpecifierStrategy::getCommitControlOperation(
    nQSTAT100::tStatus2& status) {
    return mRouteSpecifier.getCommitControlOperation(status);
}

nQRTL100::tControlOperation tRTXRouteSpecifierStrategy::getUncommitControlOperation(
    nQSTAT100::tStatus2& status) {
    return mRouteSpecifier.getUncommitControlOperation(status);
}

void tRTXRouteSpecifierStrategy::release(nQSTAT100::tStatus2& status) {
    mRouteSpecifier.release(status);
}

}  // namespace nQVELX100
