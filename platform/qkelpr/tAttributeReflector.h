// The counter-chip runtime library's attribute reflector: the counter attributes of the newer
// boards. Made through its broker class, "nQKELPR100::tAttributeReflector".
#pragma once
#include <cstdint>

#include "qexp/iDeviceAttributes.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQKELPR100 {

class tAttributeReflector : public nQDEV100::iDeviceAttributes {
  public:
    static constexpr const char* kClassName = "nQKELPR100::tAttributeReflector";
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    tAttributeReflector();
    ~tAttributeReflector() override;
    tAttributeReflector(const tAttributeReflector&) = delete;
    tAttributeReflector& operator=(const tAttributeReflector&) = delete;

    // The first virtual operation: the board whose counters are answered.
    virtual void initialize(uint32_t productId, nQSTAT100::tStatus2& status);
    void getAttribute(uint32_t& id,
                      const nQSTR100::tCaseInsensitiveBasicString<char16_t>& qualifier,
                      nQVAL100::iValue& value, nQSTAT100::tStatus2& status) override;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }

  private:
    uint32_t mProductId = 0;
    uint64_t mNumber = 0;  // creation number, for the journal
};

}  // namespace nQKELPR100
