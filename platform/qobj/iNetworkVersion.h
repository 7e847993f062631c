// Network version answered to the remote-procedure-call server.
#pragma once
#include <cstdint>
#include <string>

#include "qobj/tObject.h"

namespace nQRPCServer100 {

// Reports a version, the oldest version compatible with it and a product name through output
// arguments, with failures in the status. The base is virtual so that interfaces sharing it can be
// combined over one tObject.
class iNetworkVersion : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override {
        return nQOBJ100::castThroughBases<iNetworkVersion, nQOBJ100::tObject>(this, classID);
    }
    virtual void getCurrentVersion(uint32_t& version, int32_t& status) = 0;
    virtual void getOldestCompatibleVersion(uint32_t& version, int32_t& status) = 0;
    virtual void getProductName(std::string& name, int32_t& status) = 0;
};

}  // namespace nQRPCServer100
