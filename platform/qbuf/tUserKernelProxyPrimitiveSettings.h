// The buffer library's user/kernel stream proxy settings (a small stand-in): one side of a
// proxy pair, named by its stream; the dispatcher side links to the part it feeds.
#pragma once
#include <cstdint>
#include <string>

#include "qrtl/tPrimitiveSettings.h"
#include "qstat/tStatus2.h"

namespace nQBUFR100 {

class tUserKernelProxyPrimitiveSettings : public nQRTL100::tPrimitiveSettings {
    QOBJ_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQBUFR100::tUserKernelProxyPrimitiveSettings";

    static const char* getOutputStreamDispatcherPrimitiveSupervisorClassName() {
        return "nQBUFR100::tOutputStreamDispatcherPrimitiveSupervisor";
    }
    static const char* getOutputStreamProxyPrimitiveSupervisorClassName() {
        return "nQBUFR100::tOutputStreamProxyPrimitiveSupervisor";
    }

    tUserKernelProxyPrimitiveSettings() = default;
    tUserKernelProxyPrimitiveSettings(const tUserKernelProxyPrimitiveSettings& other);
    tUserKernelProxyPrimitiveSettings& operator=(const tUserKernelProxyPrimitiveSettings& other);
    ~tUserKernelProxyPrimitiveSettings() override;

    virtual const char* getSupervisorClassName() const {
        return getOutputStreamProxyPrimitiveSupervisorClassName();
    }
    virtual uint32_t requiresModifiedLinks() const { return 0; }
    virtual void acceptChanges() { ++mAccepted; }

    void setLinkedPrimitiveID(uint32_t id) { mLinkedPrimitiveID = id; }
    // A name without storage is -50352, the old name kept.
    void setStreamName(const std::string& name, nQSTAT100::tStatus2& status);
    uint32_t getLinkedPrimitiveID() const { return mLinkedPrimitiveID; }
    const std::string& getStreamName() const { return mStreamName; }
    uint32_t getAcceptChangesCount() const { return mAccepted; }

    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    // Base part, linked primitive id, stream name.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

  private:
    uint32_t mLinkedPrimitiveID = 0xFFFFFFFF;
    std::string mStreamName;
    uint32_t mAccepted = 0;
};

}  // namespace nQBUFR100
