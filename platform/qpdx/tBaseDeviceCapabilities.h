// The power-up library's device capabilities base: the digital capabilities of the device with
// minimal answers of its own to the queries a device does not override.
#pragma once
#include <cstdint>

#include "qdig/tDigDeviceCapabilities.h"
#include "qpdx/iPDXDeviceCapabilities.h"

namespace nQPDX000 {

// Joins the power-up interface to the digital capabilities, so that one object serves casts to
// either. Initialize drops the facade after recording it and passes the device on to the digital
// side, whose own initialize overloads are kept visible by the using declaration. The class stays
// abstract: slots 9, 12 to 20 and 23 to 25 have no answer here and a concrete device must supply
// them.
class tBaseDeviceCapabilities : public iPDXDeviceCapabilities,
                                public nQDIGX100::tDigDeviceCapabilities {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    tBaseDeviceCapabilities() = default;
    ~tBaseDeviceCapabilities() override;

    // Initializes the digital capabilities with the device object.
    void initialize(nQEXP200::iTaskFacade* facade, nCFGDB::IcfgdbObjectEZPtr device,
                    nQSTAT100::tStatus2& status) override;
    using nQDIGX100::tDigDeviceCapabilities::initialize;

    // Answers a copy of the GUID held by the digital side, or a zero GUID when the status has
    // already failed.
    nQOBJ100::tGUID getDeviceGUID(nQSTAT100::tStatus2& status) override;
    void getPortCapsList(std::vector<uint32_t>& ports, nQSTAT100::tStatus2& status) override;
    void getPhysicalChannelWithPortList(std::vector<tName>& channels,
                                        nQSTAT100::tStatus2& status) override;
    bool findPhysicalChannelWithPortByName(const tName& channel,
                                           nQSTAT100::tStatus2& status) override;
    bool findPortCapsByNumber(uint32_t port, nQSTAT100::tStatus2& status) override;
    tName getDeviceName(nQSTAT100::tStatus2& status) override;
    void expandPhysicalChannel(const tName& channel, std::vector<tName>& lines,
                               nQSTAT100::tStatus2& status) override;
    uint32_t getIsSimulated(nQSTAT100::tStatus2& status) override;
    // Sets neither value nor status, so a device with attributes has to override it.
    void getDeviceAttribute(uint32_t id, nQVAL100::iValue& value,
                            nQSTAT100::tStatus2& status) override;
    uint32_t getTristateLogicLevelSupported(nQSTAT100::tStatus2& status) override;
    uint32_t getTristateLogicLevelIsPerLineConfigurable(nQSTAT100::tStatus2& status) override;

  protected:
    // A derived class with its own id word must override this too, or getClass binds its objects
    // to this class.
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQPDX000
