// The counter-chip library's view of a device's line filters: the filter requests for its
// PFI and bus lines, refused when they conflict and handed to the runtime. The library's
// caller makes an implementation by its registered class name and drives it.
#pragma once
#include <cstdint>
#include <string>

#include "qexp/iItemAdder.h"
#include "qexp/tAttribute.h"
#include "qexp/tAttributeBase.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qobj/tClass.h"
#include "qobj/tGUID.h"
#include "qobj/tObject.h"
#include "qrtl/tControlOperation.h"
#include "qrtx2/iPrimitiveSettingsManager.h"
#include "qrtx2/iTerminalUtilities.h"
#include "qstat/tStatus2.h"

namespace nQKELPR100 {

class iFilterLineManager : public virtual nQOBJ100::tObject {
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    using tAdder = nQEXP200::iItemAdder<nQRTL100::tControlOperation>;

    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    static const nQOBJ100::tClass& getInterfaceClass();

    // Slot 0: `count` runtime primitives for the device, through `owner`.
    virtual void initialize(const nQOBJ100::tGUID& device, uint32_t count,
                            nQRTX220::iPrimitiveSettingsManager& owner,
                            nQRTX220::iTerminalUtilities& utilities,
                            nQSTAT100::tStatus2& status) = 0;
    // Slot 1: one line's request; the two pointers are not used.
    virtual void configureLine(nQEXP200::tAttribute<tName>& terminal,
                               nQEXP200::tAttribute<int32_t>& enable, void* reserved1,
                               nQEXP200::tAttribute<double>& interval,
                               nQEXP200::tAttributeBase& unsupported, void* reserved2,
                               nQSTAT100::tStatus2& status) = 0;
    // Slot 2.
    virtual void applyToRuntime(nQSTAT100::tStatus2& status) = 0;
    virtual void reservedSlot3(nQSTAT100::tStatus2& status) = 0;
    // Slot 4.
    virtual void addCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) = 0;
    virtual void reservedSlot5(nQSTAT100::tStatus2& status) = 0;
    virtual void reservedSlot6(nQSTAT100::tStatus2& status) = 0;
    // Slot 7.
    virtual void addUncommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) = 0;
    // Slot 8: true, with the line and its kind (0 PFI, 1 bus line), for a filterable line.
    virtual bool resolveTerminal(const std::u16string& name, uint32_t& line, uint32_t& kind,
                                 nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQKELPR100
