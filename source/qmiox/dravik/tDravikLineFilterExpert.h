// The line filters of a newer board: collects the filter requests for its PFI and bus lines,
// refuses two different requests for one line between two applies, and hands the result to
// the runtime through its line-filter settings objects.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "package/tClassFrame.h"
#include "qkelpr/iFilterLineManager.h"
#include "qmior/dravik/tDravikLineFilterSettings.h"
#include "qmior/tInitializationState.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qobj/tGUID.h"

namespace nQVELX100 {

class tDravikLineFilterExpert : public nQKELPR100::iFilterLineManager {
    QVELRU_CLASS_FRAME()
  public:
    using tEntry = nQVELR100::tDravikLineFilterEntry;
    static constexpr const char* kClassName = "nQVELX100::tDravikLineFilterExpert";
    static constexpr const char* kSourceFile = "tDravikLineFilterExpert";
    static constexpr const char* kSupervisorName = "nQVELR100::tDravikLineFilterSupervisor";
    static constexpr const char* kPrimitiveTypeName = "tDravikLineFilterPrimitive";
    static constexpr uint32_t kNoLine = 0xFFFFFFFF;

    tDravikLineFilterExpert() = default;
    ~tDravikLineFilterExpert() override;

    void initialize(const nQOBJ100::tGUID& device, uint32_t count,
                    nQRTX220::iPrimitiveSettingsManager& owner,
                    nQRTX220::iTerminalUtilities& utilities, nQSTAT100::tStatus2& status) override;
    void configureLine(nQEXP200::tAttribute<tName>& terminal, nQEXP200::tAttribute<int32_t>& enable,
                       void* reserved1, nQEXP200::tAttribute<double>& interval,
                       nQEXP200::tAttributeBase& unsupported, void* reserved2,
                       nQSTAT100::tStatus2& status) override;
    void applyToRuntime(nQSTAT100::tStatus2& status) override;
    void reservedSlot3(nQSTAT100::tStatus2& status) override;
    void addCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void reservedSlot5(nQSTAT100::tStatus2& status) override;
    void reservedSlot6(nQSTAT100::tStatus2& status) override;
    void addUncommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    bool resolveTerminal(const std::u16string& name, uint32_t& line, uint32_t& kind,
                         nQSTAT100::tStatus2& status) override;

    // The value of the decimal digits that end the name; kNoLine when it ends in none or they
    // do not fit in 32 bits.
    static uint32_t _parseTrailingNumber(const std::u16string& name);
    // The code of the model's interval that the value matches (within 1e-7); -200077 and 0
    // for none.
    uint32_t _intervalToSetting(nQEXP200::tAttribute<double>& interval,
                                nQSTAT100::tStatus2& status);
    void _requestLineSetting(uint32_t line, uint32_t setting, uint32_t kind,
                             nQSTAT100::tStatus2& status);
    // "No Filter", "1.25e-007", "6.425e-006", "0.00256", else "Illegal".
    static const char16_t* settingText(uint32_t setting);

    const std::vector<tEntry>& getPendingEntries() const { return mPending; }
    const std::vector<tEntry>& getCommittedEntries() const { return mCommitted; }
    const std::vector<uint32_t>& getPrimitiveIDs() const { return mPrimitiveIDs; }
    std::size_t getSettingsCount() const { return mSettings.size(); }
    const nQVELR100::tDravikLineFilterSettings& getSettings(std::size_t i) const {
        return *mSettings.at(i);
    }
    const nQVELRLP100::tDeviceModelRecord* getModel() const { return mModel; }

  private:
    bool _ready(nQSTAT100::tStatus2& status) const;
    void _initialize(nQSTAT100::tStatus2& status);
    void _addOperations(uint32_t code, tAdder& adder, nQSTAT100::tStatus2& status);
    void _reportConflict(int32_t code, uint32_t line, uint32_t requested, uint32_t pending,
                         nQSTAT100::tStatus2& status) const;
    void _reportWithAttribute(int32_t code, uint32_t attributeID, uint32_t line,
                              nQSTAT100::tStatus2& status) const;

    nQOBJ100::tGUID mDevice;
    uint32_t mCount = 0;
    nQRTX220::iPrimitiveSettingsManager* mOwner = nullptr;  // the caller's; outlives this expert
    std::vector<std::unique_ptr<nQVELR100::tDravikLineFilterSettings>> mSettings;
    std::vector<uint32_t> mPrimitiveIDs;
    std::vector<tEntry> mPending;
    std::vector<tEntry> mCommitted;
    uint32_t mAdded = 0;
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
    nQRTX220::iTerminalUtilities* mTerminalUtilities = nullptr;  // the caller's, as the owner
    tInitializationState mInit;
};

}  // namespace nQVELX100
