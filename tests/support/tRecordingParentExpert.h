// A parent device expert for tests of the experts that an accessory or another device stands
// on: it records what it is asked, can refuse channels, and answers channels and device
// attributes from what the test gives it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qexp/iDeviceExpert.h"
#include "qexp/iDeviceExpertAccessor.h"
#include "qexp/tPhysicalChannelConfiguration.h"

namespace nQVELRU_TEST {

// Stands in for the parent in both of its roles, device expert and accessor. Calls that create or
// disable channels or query attributes go into log in arrival order; the other overrides do
// nothing or answer null. The answer pointers are borrowed, so the test keeps what they point to
// alive.
class tRecordingParentExpert : public nQEXP200::iDeviceExpert,
                               public nQEXP200::iDeviceExpertAccessor {
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

    // Each base knows only its own interfaces, so both are asked; the device expert comes first
    // and wins an id that both would answer.
    void* ___CPPKRLDynamicCast(const void* classID) override {
        if (void* found = nQEXP200::iDeviceExpert::___CPPKRLDynamicCast(classID)) return found;
        return nQEXP200::iDeviceExpertAccessor::___CPPKRLDynamicCast(classID);
    }
    void initialize(nQEXP200::iTaskFacade&, nCFGDB::IcfgdbObjectEZPtr,
                    nQSTAT100::tStatus2&) override {}
    void setParentExpert(nQEXP200::iDeviceExpert*, nQSTAT100::tStatus2&) override {}
    void addChildExpert(nQEXP200::iDeviceExpert*, nQSTAT100::tStatus2&) override {}
    nQEXP200::iChannelExpert* createChannel(const tName& channel,
                                            const nQEXP200::tPhysicalChannelConfigurationItr& where,
                                            nQSTAT100::tStatus2& status) override {
        // Logged before the refusal is decided, so a refused channel leaves its "create" entry and
        // its configuration in handed.
        log.push_back("create " + narrow(channel));
        handed = where.getPhysicalChannelConfiguration();
        // Zero accepts the channel. With any other value the caller gets that code in status and
        // null, even if channelAnswer is set.
        if (createError != 0)
            status._allocateImplementationObject(createError, "t", "t", 0, nullptr);
        return createError != 0 ? nullptr : channelAnswer;
    }
    void disableChannel(const tName& channel, nQSTAT100::tStatus2&) override {
        log.push_back("disable " + narrow(channel));
    }
    void exportDeviceAttributes(nQOBJ100::iObjectWriter&, nQSTAT100::tStatus2&) override {}
    void analyzeChannels(nQSTAT100::tStatus2&) override {}
    void analyzeTiming(nQSTAT100::tStatus2&) override {}
    void compile(nQSTAT100::tStatus2&) override {}
    nQOBJ100::tObject* queryExpertInterface(const nQOBJ100::tClass&,
                                            nQSTAT100::tStatus2&) override {
        return nullptr;
    }
    nQEXP200::iAttribute* queryDeviceAttributePtr(nQATTR100::tAttributeID id, const tName&,
                                                  nQSTAT100::tStatus2&) override {
        // The text differs from the overload without a channel, so a test can tell which was
        // called, though both give the same answer.
        log.push_back("attribute by channel " + std::to_string(id));
        return attributeAnswer;
    }
    nQEXP200::iAttribute* queryDeviceAttributePtr(nQATTR100::tAttributeID id,
                                                  nQSTAT100::tStatus2&) override {
        log.push_back("attribute " + std::to_string(id));
        return attributeAnswer;
    }

    // Keeps only the low byte of each unit: plain ASCII names survive, while 0x0141 would come out
    // as 0x41, "A".
    static std::string narrow(const tName& text) {
        std::string out;
        for (char16_t c : text.str()) out += static_cast<char>(c);
        return out;
    }
    std::vector<std::string> log;
    int32_t createError = 0;
    // Points at the caller's configuration, not a copy, so it is good only while that object
    // lives.
    const nQEXP200::tPhysicalChannelConfiguration* handed = nullptr;
    nQEXP200::iChannelExpert* channelAnswer = nullptr;
    nQEXP200::iAttribute* attributeAnswer = nullptr;

  protected:
    const void* _getClassIDWord() const override { return &nQEXP200::iDeviceExpert::kClassIDWord; }
};

}  // namespace nQVELRU_TEST
