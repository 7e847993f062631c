// The runtime environment a runtime part lives in: a kind, a number and a host name (empty for
// this machine).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "qobj/iCloneable.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQRTL100 {

class tEnvironmentID : public virtual nQOBJ100::iExternalizable, public virtual nQOBJ100::tObject {
    QOBJ_CLASS_FRAME()
  public:
    static constexpr uint32_t kUserKind = 1;
    static constexpr uint32_t kKernelKind = 2;
    static constexpr const char* kSourceFile = "tEnvironmentID";

    // Kind 0, number 0, empty host; a host buffer that cannot be had only sets the flag.
    tEnvironmentID();
    // -50352 (line 68) when the host buffer cannot be had and the status is good.
    tEnvironmentID(uint32_t kind, uint32_t number, nQSTAT100::tStatus2& status);
    tEnvironmentID(const tEnvironmentID& other);
    tEnvironmentID& operator=(const tEnvironmentID& other);
    ~tEnvironmentID() override;

    // Kinds, numbers or host bytes differ (exact case).
    bool operator!=(const tEnvironmentID& other) const;
    bool operator==(const tEnvironmentID& other) const { return !(*this != other); }

    uint32_t getKind() const { return mKind; }
    uint32_t getNumber() const { return mNumber; }
    const std::string& getHostname() const { return mHost; }
    bool isAllocationFailed() const { return mAllocationFailed; }
    // -50352 when the name cannot be stored; nothing with an error in the status.
    void setHostname(std::string_view host, nQSTAT100::tStatus2& status);

    // Kind (u32), number (u32), host (string).
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

  private:
    void _copyFrom(const tEnvironmentID& other, uint32_t line);

    uint32_t mKind = 0;
    uint32_t mNumber = 0;
    std::string mHost;
    bool mAllocationFailed = false;
};

}  // namespace nQRTL100
