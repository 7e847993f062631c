// The registered AO device expert: initialize finds the board's model and builds the
// implementation, to which every other operation is handed on.
#pragma once
#include <cstdint>
#include <memory>

#include "package/tClassFrame.h"
#include "qexp/iDeviceExpert.h"
#include "qexp/iDeviceExpertAccessor.h"
#include "qmior/tInitializationState.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELX100 {

class tAORefactorDeviceExpert;

// Owns one implementation object and adds only the initialization check to it. The bases are
// inherited virtually, so that tObject, named here directly, is shared with any base that also
// inherits it virtually.
class tAODeviceExpert : public virtual nQEXP200::iDeviceExpert,
                        public virtual nQEXP200::iDeviceExpertAccessor,
                        public virtual nQOBJ100::tObject {
    QVELRU_CLASS_FRAME()
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

    // The name under which registerAOExpertClasses registers this class.
    static constexpr const char* kClassName = "nQVELX100::tAODeviceExpert";
    static constexpr const char* kSourceFile = "qmiox/ao/tAODeviceExpert";
    // Handed with kSourceFile to mInit.begin and mInit.check as the position of an error. Both are
    // fixed numbers and do not follow the code when it is edited.
    static constexpr uint32_t kSecondInitializeLine = 64;
    static constexpr uint32_t kNotInitializedLine = 71;

    tAODeviceExpert();
    ~tAODeviceExpert() override;

    // Before a successful initialize every other operation is -50004 and answers null.
    void initialize(nQEXP200::iTaskFacade& facade, nCFGDB::IcfgdbObjectEZPtr configuration,
                    nQSTAT100::tStatus2& status) override;
    // The parent pointer is passed straight on; this class neither stores nor frees it.
    void setParentExpert(nQEXP200::iDeviceExpert* parent, nQSTAT100::tStatus2& status) override;
    void addChildExpert(nQEXP200::iDeviceExpert* child, nQSTAT100::tStatus2& status) override;
    nQEXP200::iChannelExpert* createChannel(
        const tName& channel, const nQEXP200::tPhysicalChannelConfigurationItr& physicalChannels,
        nQSTAT100::tStatus2& status) override;
    void disableChannel(const tName& channel, nQSTAT100::tStatus2& status) override;
    void exportDeviceAttributes(nQOBJ100::iObjectWriter& writer,
                                nQSTAT100::tStatus2& status) override;
    void analyzeChannels(nQSTAT100::tStatus2& status) override;
    void analyzeTiming(nQSTAT100::tStatus2& status) override;
    void compile(nQSTAT100::tStatus2& status) override;

    nQOBJ100::tObject* queryExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                            nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryDeviceAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                                  nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryDeviceAttributePtr(nQATTR100::tAttributeID id,
                                                  nQSTAT100::tStatus2& status) override;

    // Set before the implementation is built, so it can be non-null even after an initialize that
    // failed at a later step.
    const nQVELRLP100::tDeviceModelRecord* getDeviceModelRecord() const { return mModel; }
    // Goes round _ready: no status is set, and the result may be null or an object whose
    // initialize failed.
    tAORefactorDeviceExpert* getImplementation() const { return mImplementation.get(); }
    const tInitializationState& getInitializationState() const { return mInit; }

  private:
    // The implementation, or null with -50004.
    tAORefactorDeviceExpert* _ready(nQSTAT100::tStatus2& status) const;

    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
    // Null until initialize gets past the model lookup. A non-null pointer does not mean that the
    // expert is ready; mInit decides that.
    std::unique_ptr<tAORefactorDeviceExpert> mImplementation;
    tInitializationState mInit;
};

}  // namespace nQVELX100
