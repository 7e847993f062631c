// The head of the expression chain that turns an input channel's raw data into its values.
#pragma once
#include <cstdint>

#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQMEX200 {

class iInputExpression;

class iInputProviderExpert : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    // The class a query for this interface names.
    static const nQOBJ100::tClass& getInterfaceClass();

    // count is set to 1 when the chain changed since the last call.
    virtual const iInputExpression* getScaledInputExpression(uint32_t& count,
                                                             nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQMEX200
