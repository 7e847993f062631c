// The one channel of a newer board's frequency-output task: turns the requested frequency
// into a timebase and a divider, commits the frequency-output settings and routes the counter
// output. Its attributes live in the attribute manager.
#pragma once
#include <cstdint>

#include "qexp/iAttributeProvider.h"
#include "qexp/iTaskFacade.h"
#include "qexp/tPhysicalChannelConfiguration.h"
#include "qmior/dravik/tDravikFREQOUTPrimitiveSettings.h"
#include "qmior/tInitializationState.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/dravik/ctr/tDravikCtrAttributeManager.h"
#include "qmiox/tChannelExpert.h"
#include "qmiox/tRouteExpert.h"
#include "qobj/tGUID.h"
#include "qrtx2/iPrimitiveSettingsManager.h"

namespace nQVELX100 {

// What a requested frequency becomes: the divider 1 to 16 of the fast (0) or slow (1)
// timebase and the frequency produced. False when neither timebase nor the gap serves it.
struct tFREQOUTDivision {
    // Counts from 1 to 16 here; the channel stores 16 as 0 in the settings' divider.
    uint32_t divider = 1;
    uint32_t slowTimebase = 0;
    // Can differ from the request, because the divider is a whole number; it is the value written
    // back as the coerced frequency.
    double produced = 0;
};
// Leaves division untouched when it answers false. timebaseRate and requested share one unit, and
// the two timebases are the rate's half and its two-hundredth.
bool divideFREQOUTTimebase(double timebaseRate, double requested, tFREQOUTDivision& division);

// The call order is initialize once, then compile, which may be repeated, then the commit or
// uncommit operations. The raw pointers to manager, model and runtime are kept between these
// calls, so what they point to has to stay alive; the destructor still uses the runtime to give
// the primitive ID back.
class tDravikFREQOUTChannelExpert : public tChannelExpert, public nQEXP200::iAttributeProvider {
  public:
    static constexpr const char* kSourceFile = "tDravikFREQOUTChannelExpert";
    static constexpr const char* kSupervisorName = "nQVELR100::tDravikFREQOUTPrimitiveSupervisor";
    static constexpr const char* kPrimitiveTypeName = "FREQ OUT";
    static constexpr int32_t kErrFrequencyNotAttainable = -200736;
    // Passed as the line number of a reported error, for null arguments as well.
    static constexpr uint32_t kInitializedTwiceLine = 95;
    // The line reported for an unattainable frequency and handed to the initialization check of
    // the later calls.
    static constexpr uint32_t kFrequencyLine = 231;

    tDravikFREQOUTChannelExpert() = default;
    ~tDravikFREQOUTChannelExpert() override;

    using tChannelExpert::initialize;
    void initialize(nQEXP200::iTaskFacade* taskFacade, const tName& name,
                    const nQEXP200::tPhysicalChannelConfiguration* configuration,
                    nQEXP200::iChannelExpert* parent, tDravikCtrAttributeManager* manager,
                    const nQVELRLP100::tDeviceModelRecord* model, nQSTAT100::tStatus2& status);
    // Once the settings have been added, a further call updates them instead of adding them again.
    void compile(nQSTAT100::tStatus2& status);
    void addCommitOperations(tControlOperationAdder& adder, nQSTAT100::tStatus2& status);
    void addUncommitOperations(tControlOperationAdder& adder, nQSTAT100::tStatus2& status);

    // iChannelExpert
    using nQEXP200::iChannelExpert::queryChannelAttributePtr;
    // Answers null for any ID; the overload without a channel name does the lookup.
    nQEXP200::iAttribute* queryChannelAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                                   nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryChannelAttributePtr(nQATTR100::tAttributeID id,
                                                   nQSTAT100::tStatus2& status) override;
    void exportChannelAttributes(nQOBJ100::iObjectWriter& writer,
                                 nQSTAT100::tStatus2& status) const override;
    // Offers no further interface: the answer is null for any class.
    nQOBJ100::tObject* queryChannelExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                                   nQSTAT100::tStatus2& status) override;

    // iAttributeProvider
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                          nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override;

    const nQVELR100::tDravikFREQOUTPrimitiveSettings& getSettings() const { return mSettings; }
    uint32_t getPrimitiveID() const { return mPrimitiveID; }
    uint32_t isCommitted() const { return mCommitted; }

  private:
    void _initialize(const nQEXP200::tPhysicalChannelConfiguration* configuration,
                     nQSTAT100::tStatus2& status);
    void _compile(nQSTAT100::tStatus2& status);
    void _addOperations(bool commit, tControlOperationAdder& adder, nQSTAT100::tStatus2& status);
    void _reportUnattainable(nQSTAT100::tStatus2& status) const;

    tDravikCtrAttributeManager* mManager = nullptr;  // the device expert owns both
    nQOBJ100::tGUID mDevice;
    nQVELR100::tDravikFREQOUTPrimitiveSettings mSettings;
    // All ones means that no ID was reserved, and the destructor then releases nothing.
    uint32_t mPrimitiveID = 0xFFFFFFFF;
    nQRTX220::iPrimitiveSettingsManager* mRuntime = nullptr;  // the task facade's own view
    // Set to 1 by the first attempt to add the settings, even if that ends in an error status, and
    // never reset; later compiles then update.
    uint32_t mCommitted = 0;
    // compile reads its timing record, so the model is needed after initialize too.
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
    // Guards against a second initialize and against use before the first.
    tInitializationState mInit;
};

}  // namespace nQVELX100
