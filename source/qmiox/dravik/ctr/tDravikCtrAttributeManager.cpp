/*
 * Sets up the attributes and routes of a frequency-output task in one guarded pass and takes them
 * down again. The terminal utilities come first because the routes are built with a pointer to
 * them; the sample attributes, the optional reference clock, the channel attributes and the
 * counter output follow. The two output routes also share one parameter block and are given the
 * address of the device GUID kept here, so this object has to stay in place while they live.
 */
#include "qmiox/dravik/ctr/tDravikCtrAttributeManager.h"

#include <initializer_list>
#include <new>

#include "qmior/status.h"
#include "qmiox/iRouteSpecifierStrategy.h"

namespace nQVELX100 {

// The utilities go first, then the routes and the sub-expert; the attributes follow as
// members.
tDravikCtrAttributeManager::~tDravikCtrAttributeManager() {
    // The parameter block is not reset here: it goes with the members after this body, when the
    // routes that were given its pointer are gone.
    mTerminalUtilities.reset();
    mTaskFacade = nullptr;
    mCounterOutput.reset();
    mRefClkExport.reset();
    mRefClk.reset();
}

void tDravikCtrAttributeManager::initialize(nQEXP200::iTaskFacade* taskFacade,
                                            nQRTX220::iPrimitiveSettingsManager* runtime,
                                            const nQOBJ100::tGUID& device,
                                            const nQVELRLP100::tModelTimingRecord* timing,
                                            nQSTAT100::tStatus2& status) {
    if (!mInit.begin(status, kSourceFile, kInitializedTwiceLine)) return;
    tInitializationScope scope(mInit, status);
    // Stored before _initialize runs, which hands the facade and the address of mDevice to the
    // routes.
    mTaskFacade = taskFacade;
    mDevice = device;
    try {
        _initialize(runtime, timing, status);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
}

void tDravikCtrAttributeManager::_initialize(nQRTX220::iPrimitiveSettingsManager* runtime,
                                             const nQVELRLP100::tModelTimingRecord* timing,
                                             nQSTAT100::tStatus2& status) {
    if (runtime == nullptr || timing == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSourceFile, kDeviceNameLine);
        return;
    }
    mTerminalUtilities = createRuntimeTerminalUtilities(*runtime, status);
    if (status.isFatal()) return;

    mSampleTimingType.setOwner(mTaskFacade);
    mSampleMode.setOwner(mTaskFacade);
    mSamplesPerChannel.setOwner(mTaskFacade);
    // Without the flag both pointers stay null, and their getters answer null.
    if (timing->referenceClockFlag != 0) {
        mRefClk = std::make_unique<tRefClkSubExpert>(mTaskFacade, mTerminalUtilities.get(),
                                                     &mDevice, timing, status);
        mParameterBlock = std::make_unique<tRTXRouteSpecifierStrategyParamBlock>();
        mRefClkExport = std::make_unique<tOutputRouteExpert>();
        mRefClkExport->initialize(mTaskFacade, mTerminalUtilities.get(), &mDevice,
                                  kReferenceClockExportID, mParameterBlock.get(), status);
    }
    if (status.isFatal()) return;

    using tBase = nQEXP200::tAttributeBase;
    for (tBase* attribute : std::initializer_list<tBase*>{
             &mChannelType, &mOutputType, &mChannelDescription, &mIdleState, &mFrequencyUnits,
             &mFrequency, &mDutyCycle, &mInitialDelay})
        attribute->setOwner(mTaskFacade);
    // Already there when the reference clock export needed it; otherwise the counter output is its
    // first user.
    if (mParameterBlock == nullptr)
        mParameterBlock = std::make_unique<tRTXRouteSpecifierStrategyParamBlock>();
    mCounterOutput = std::make_unique<tDravikCtrOutputRouteExpert>();
    mCounterOutput->initialize(mTaskFacade, mTerminalUtilities.get(), &mDevice,
                               mParameterBlock.get(), status);
    if (status.isFatal()) return;
    // This attribute belongs to the route, so it can get its owner only once the route exists.
    mCounterOutput->getOutputTerminalAttribute().setOwner(mTaskFacade);
    mCounterOutput->getStrategy()->attachAttributeToDestination(
        tDravikCtrOutputRouteExpert::kOutputTerminalID, status);
}

}  // namespace nQVELX100
