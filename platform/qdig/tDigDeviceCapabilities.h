// What the digital lines of one device can do: the base the digital experts' capabilities and
// the power-up library's device capabilities build on. It knows its device from the device's
// object in the configuration store.
#pragma once
#include <cstdint>

#include "cfgdb/cfgdbObjects.h"
#include "qobj/tGUID.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQDIGX100 {

class tDigDeviceCapabilities : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    tDigDeviceCapabilities() = default;
    ~tDigDeviceCapabilities() override;
    tDigDeviceCapabilities(const tDigDeviceCapabilities&) = delete;
    tDigDeviceCapabilities& operator=(const tDigDeviceCapabilities&) = delete;

    // Takes the device GUID from the configuration object and releases the reference it was
    // handed. A null object is -50004; a failing store answer becomes the code.
    virtual void initialize(nCFGDB::IcfgdbObjectEZPtr configuration, nQSTAT100::tStatus2& status);

    // Zero until initialize took it.
    const nQOBJ100::tGUID& getDeviceGUIDRef() const { return mDeviceGUID; }

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }

  private:
    nQOBJ100::tGUID mDeviceGUID;
};

}  // namespace nQDIGX100
