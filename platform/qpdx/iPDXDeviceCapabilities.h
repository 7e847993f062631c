// What the programmable power-up device expert library asks of a device's static digital lines.
// Slots in order; the names of slots 9, 12 to 20 and 23 to 25 are this stand-in's, after what
// they answer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cfgdb/cfgdbObjects.h"
#include "qexp/iTaskFacade.h"
#include "qexp/iValue.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qobj/tClass.h"
#include "qobj/tGUID.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQPDX000 {

// Abstract set of queries about one device, made after initialize has handed over the task facade
// and the device object. Callers reach it through a cast by class-id word, and each query reports
// errors through the status passed in, while lists and attribute values come back through
// reference parameters. The order of the pure virtual declarations is the slot order, so moving,
// inserting or removing one shifts the slots after it for callers built against the old order.
class iPDXDeviceCapabilities : public virtual nQOBJ100::tObject {
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

    // Only the address of this word matters: checkedCast passes it and the cast lookup compares
    // it.
    static nQOBJ100::tClassIDWord kClassIDWord;
    // Must answer a pointer to exactly the part whose id was asked for, because checkedCast turns
    // the void pointer straight into that type.
    void* ___CPPKRLDynamicCast(const void* classID) override;
    // The class a query for this interface names.
    static const nQOBJ100::tClass& getInterfaceClass();

    // Slot 1. The device object's reference is the callee's to release.
    virtual void initialize(nQEXP200::iTaskFacade* facade, nCFGDB::IcfgdbObjectEZPtr device,
                            nQSTAT100::tStatus2& status) = 0;
    // Slots 2 to 8.
    virtual nQOBJ100::tGUID getDeviceGUID(nQSTAT100::tStatus2& status) = 0;
    virtual void getPortCapsList(std::vector<uint32_t>& ports, nQSTAT100::tStatus2& status) = 0;
    virtual void getPhysicalChannelWithPortList(std::vector<tName>& channels,
                                                nQSTAT100::tStatus2& status) = 0;
    // The answer is only whether the channel was found; nothing else about it is handed back.
    virtual bool findPhysicalChannelWithPortByName(const tName& channel,
                                                   nQSTAT100::tStatus2& status) = 0;
    virtual bool findPortCapsByNumber(uint32_t port, nQSTAT100::tStatus2& status) = 0;
    virtual tName getDeviceName(nQSTAT100::tStatus2& status) = 0;
    virtual void expandPhysicalChannel(const tName& channel, std::vector<tName>& lines,
                                       nQSTAT100::tStatus2& status) = 0;
    // Slot 9.
    virtual uint32_t getSecondPowerupFlag(nQSTAT100::tStatus2& status) = 0;
    // Slots 10 and 11.
    virtual uint32_t getIsSimulated(nQSTAT100::tStatus2& status) = 0;
    virtual void getDeviceAttribute(uint32_t id, nQVAL100::iValue& value,
                                    nQSTAT100::tStatus2& status) = 0;
    // Slots 12 to 20.
    virtual uint32_t zeroQuery12(nQSTAT100::tStatus2& status) = 0;
    virtual uint32_t unsupportedU32Query13(nQSTAT100::tStatus2& status) = 0;
    virtual uint32_t unsupportedU32Query14(nQSTAT100::tStatus2& status) = 0;
    // Answers a reference, so an implementation has to return a string that outlives the call, not
    // a local one.
    virtual const std::string& unsupportedTextQuery15(nQSTAT100::tStatus2& status) = 0;
    virtual double unsupportedF64Query16(nQSTAT100::tStatus2& status) = 0;
    virtual double unsupportedF64Query17(nQSTAT100::tStatus2& status) = 0;
    virtual double unsupportedF64Query18(nQSTAT100::tStatus2& status) = 0;
    virtual uint32_t getPowerupStatesFlag(nQSTAT100::tStatus2& status) = 0;
    virtual uint32_t oneQuery20(nQSTAT100::tStatus2& status) = 0;
    // Slots 21 and 22.
    virtual uint32_t getTristateLogicLevelSupported(nQSTAT100::tStatus2& status) = 0;
    virtual uint32_t getTristateLogicLevelIsPerLineConfigurable(nQSTAT100::tStatus2& status) = 0;
    // Slots 23 to 25.
    virtual uint32_t getProductId(nQSTAT100::tStatus2& status) = 0;
    virtual uint32_t getCounterWidth(nQSTAT100::tStatus2& status) = 0;
    virtual double getAuxiliaryValue(nQSTAT100::tStatus2& status) = 0;

  protected:
    // An implementing class overrides this with its own word; otherwise getClass would look up the
    // class under the interface's id.
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQPDX000
