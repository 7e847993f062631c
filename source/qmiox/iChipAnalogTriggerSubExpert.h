// What the analog trigger sub-expert leaves to the board's timing engine: choosing the source
// selector of a dedicated trigger input, sharing a terminal between digital and analog
// triggering, and the routes that analog triggering needs on that engine.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qexp/iItemAdder.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qmior/tInitializationState.h"
#include "qrtl/tControlOperation.h"
#include "qstat/tStatus2.h"

namespace nQRTX220 {
class iPrimitiveSettingsManager;
class iTerminalUtilities;
}  // namespace nQRTX220

namespace nQVELX100 {

class iRouteSpecifierStrategyParamBlock;
class iTriggerAttributeDescriptionSetter;
class tAnalogTriggerSubExpert;

class iChipAnalogTriggerSubExpert : public virtual nQOBJ100::tObject {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::iChipAnalogTriggerSubExpert";

    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    using tControlOperationAdder = nQEXP200::iItemAdder<nQRTL100::tControlOperation>;

    iChipAnalogTriggerSubExpert() = default;
    iChipAnalogTriggerSubExpert(const iChipAnalogTriggerSubExpert&) = delete;
    iChipAnalogTriggerSubExpert& operator=(const iChipAnalogTriggerSubExpert&) = delete;
    ~iChipAnalogTriggerSubExpert() override;

    // Lines of the reports of the initialize rule, in the source file of the class whose
    // operation reports.
    static constexpr uint32_t kLineInitializedTwice = 40;
    static constexpr uint32_t kLineNotInitialized = 41;

    // Keeps the terminal utilities and the owner, whose device is the default device of every
    // name this object looks at. Runs once: a second call is -50150 and changes nothing; before
    // it succeeds, every other operation is -50004 and touches nothing.
    virtual void initialize(nQRTX220::iPrimitiveSettingsManager* manager,
                            nQRTX220::iTerminalUtilities* utilities, tAnalogTriggerSubExpert* owner,
                            iRouteSpecifierStrategyParamBlock* parameterBlock,
                            nQSTAT100::tStatus2& status);
    // A trigger compares a dedicated input of the analog trigger.
    virtual void setSource(const tName& source, iTriggerAttributeDescriptionSetter& trigger,
                           nQSTAT100::tStatus2& status) = 0;
    // A digital trigger uses this terminal as its source.
    virtual void claimDigitalSource(const tName& terminal,
                                    iTriggerAttributeDescriptionSetter& trigger,
                                    nQSTAT100::tStatus2& status) = 0;
    virtual uint32_t getSourceSelector(nQSTAT100::tStatus2& status) = 0;
    // Before the analog trigger settings are added or updated.
    virtual void updateSettings(nQSTAT100::tStatus2& status) = 0;
    // At a compile that uses no analog triggering.
    virtual void releaseSettings(nQSTAT100::tStatus2& status) = 0;
    // After every compile.
    virtual void resetClaims(nQSTAT100::tStatus2& status) = 0;
    virtual void addCommitControlOperations(tControlOperationAdder& adder,
                                            nQSTAT100::tStatus2& status) = 0;
    virtual void addUncommitControlOperations(tControlOperationAdder& adder,
                                              nQSTAT100::tStatus2& status) = 0;

    nQRTX220::iTerminalUtilities* getTerminalUtilities() const { return mTerminalUtilities; }
    tAnalogTriggerSubExpert* getOwner() const { return mOwner; }

  protected:
    // The owner creates this object and deletes it with itself, so the pointer never outlives
    // it.
    void _keep(nQRTX220::iTerminalUtilities* utilities, tAnalogTriggerSubExpert* owner) {
        mTerminalUtilities = utilities;
        mOwner = owner;
    }
    bool _isReady(nQSTAT100::tStatus2& status, const char* sourceFile) const {
        return mInitialization.check(status, sourceFile, kLineNotInitialized);
    }

    tInitializationState mInitialization;
    nQRTX220::iTerminalUtilities* mTerminalUtilities = nullptr;  // not owned
    tAnalogTriggerSubExpert* mOwner = nullptr;                   // owns this object
};

}  // namespace nQVELX100
