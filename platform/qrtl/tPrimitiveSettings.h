// The base part of every settings object: the runtime primitive id of its part. Its serialised
// form is one u32.
#pragma once
#include <cstdint>

#include "qrtl/iPrimitiveSettings.h"

namespace nQRTL100 {

class tPrimitiveSettings : public virtual iPrimitiveSettings {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    static constexpr uint32_t kNoPrimitiveID = 0xFFFFFFFF;

    tPrimitiveSettings() = default;
    tPrimitiveSettings(const tPrimitiveSettings& other)
        : nQOBJ100::tObject(other), mRuntimePrimitiveID(other.mRuntimePrimitiveID) {}
    // Copies the id.
    tPrimitiveSettings& operator=(const tPrimitiveSettings& other) {
        mRuntimePrimitiveID = other.mRuntimePrimitiveID;
        return *this;
    }
    ~tPrimitiveSettings() override;

    // This class's own lookup: its id, then iPrimitiveSettings and tObject.
    void* ___CPPKRLCast(const void* classID);
    void* ___CPPKRLDynamicCast(const void* classID) override { return ___CPPKRLCast(classID); }

    // Nothing with an error in the status; the getter then answers 0.
    void setRuntimePrimitiveID(uint32_t id, nQSTAT100::tStatus2& status) override;
    uint32_t getRuntimePrimitiveID(nQSTAT100::tStatus2& status) const override;

    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }

  private:
    uint32_t mRuntimePrimitiveID = kNoPrimitiveID;
};

}  // namespace nQRTL100
