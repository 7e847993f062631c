// A task's expert for one device: the framework creates it by registered name and drives it in
// this order: initialize, parent and child links, createChannel per channel, attribute reads
// and writes, analyzeChannels, analyzeTiming, compile, the control lists, disableChannel.
#pragma once

#include "cfgdb/cfgdbObjects.h"
#include "qexp/iChannelExpert.h"
#include "qexp/iTaskFacade.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qobj/iObjectStream.h"
#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQEXP200 {

class tPhysicalChannelConfigurationItr;

class iDeviceExpert : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    // The class a query for this interface names.
    static const nQOBJ100::tClass& getInterfaceClass();

    // The device's object in the store comes as a counted reference that the expert releases.
    virtual void initialize(iTaskFacade& facade, nCFGDB::IcfgdbObjectEZPtr configuration,
                            nQSTAT100::tStatus2& status) = 0;
    virtual void setParentExpert(iDeviceExpert* parent, nQSTAT100::tStatus2& status) = 0;
    virtual void addChildExpert(iDeviceExpert* child, nQSTAT100::tStatus2& status) = 0;
    // The new channel's expert, or null.
    virtual iChannelExpert* createChannel(
        const nQSTR100::tCaseInsensitiveBasicString<char16_t>& channel,
        const tPhysicalChannelConfigurationItr& physicalChannels, nQSTAT100::tStatus2& status) = 0;
    virtual void disableChannel(const nQSTR100::tCaseInsensitiveBasicString<char16_t>& channel,
                                nQSTAT100::tStatus2& status) = 0;
    virtual void exportDeviceAttributes(nQOBJ100::iObjectWriter& writer,
                                        nQSTAT100::tStatus2& status) = 0;
    virtual void analyzeChannels(nQSTAT100::tStatus2& status) = 0;
    virtual void analyzeTiming(nQSTAT100::tStatus2& status) = 0;
    virtual void compile(nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQEXP200
