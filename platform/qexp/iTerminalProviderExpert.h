// The data terminals an expert offers to the framework's streams.
#pragma once
#include <cstdint>

#include "qexp/iItemAdder.h"
#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQMEX200 {

class tTerminal;

class iTerminalProviderExpert : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    // The class a query for this interface names.
    static const nQOBJ100::tClass& getInterfaceClass();

    // Sets provided to 1 when the expert handed its terminals to the adder.
    virtual void addTerminals(nQEXP200::iItemAdder<tTerminal>& adder, uint32_t& provided,
                              nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQMEX200
