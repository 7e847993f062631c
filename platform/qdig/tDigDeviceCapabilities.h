// What the digital lines of one device can do: the base the digital experts' capabilities and
// the power-up library's device capabilities build on. It knows its device from the device's
// object in the configuration store.
#pragma once
#include <cstdint>

#include "cfgdb/cfgdbObjects.h"
#include "qdig/tOnce.h"
#include "qobj/tGUID.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQDIGX100 {

class tDigDeviceCapabilities : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    tDigDeviceCapabilities();
    ~tDigDeviceCapabilities() override;
    tDigDeviceCapabilities(const tDigDeviceCapabilities&) = delete;
    tDigDeviceCapabilities& operator=(const tDigDeviceCapabilities&) = delete;

    // Takes the device GUID from the configuration object and releases the reference it was
    // handed. A null object is -50004; a failing store answer becomes the code. Once: a second
    // call is -50150 and changes nothing.
    virtual void initialize(nCFGDB::IcfgdbObjectEZPtr configuration, nQSTAT100::tStatus2& status);

    // The hardware port and line of the line a name writes as port N, line M, and whether the
    // device has that line. Here every line, as written: these capabilities know no line list.
    // A board that knows its lines refuses the others, and one whose ports split a hardware
    // port renumbers them.
    virtual bool resolveLine(uint32_t& port, uint32_t& line) const;

    // Zero until initialize took it.
    const nQOBJ100::tGUID& getDeviceGUIDRef() const { return mDeviceGUID; }

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }

  private:
    tOnce mOnce;
    nQOBJ100::tGUID mDeviceGUID;
};

}  // namespace nQDIGX100
