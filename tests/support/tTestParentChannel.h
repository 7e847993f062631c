// A parent channel expert for tests of the channel experts that stand in front of another: it
// answers one attribute of its own for every id, records its exports, and is an input provider
// when the test makes it one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qexp/iInputProviderExpert.h"
#include "qexp/tAttribute.h"
#include "qmiox/tChannelExpert.h"
#include "qobj/tRecordingObjectWriter.h"

namespace nQVELRU_TEST {

class tTestParentChannel : public nQVELX100::tChannelExpert,
                           public virtual nQMEX200::iInputProviderExpert {
  public:
    explicit tTestParentChannel(bool provider = true) : mProvider(provider) {}

    nQEXP200::iAttribute* queryChannelAttributePtr(nQATTR100::tAttributeID id, const tName&,
                                                   nQSTAT100::tStatus2&) override {
        log.push_back("attribute by channel " + std::to_string(id));
        return &attribute;
    }
    nQEXP200::iAttribute* queryChannelAttributePtr(nQATTR100::tAttributeID id,
                                                   nQSTAT100::tStatus2&) override {
        log.push_back("attribute " + std::to_string(id));
        return &attribute;
    }
    // Records how many bytes the writer held when the export reached it.
    void exportChannelAttributes(nQOBJ100::iObjectWriter& writer,
                                 nQSTAT100::tStatus2&) const override {
        const auto* recording = dynamic_cast<const nQOBJ100::tRecordingObjectWriter*>(&writer);
        exports.push_back(recording != nullptr ? recording->bytes().size() : 0);
    }
    nQOBJ100::tObject* queryChannelExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                                   nQSTAT100::tStatus2&) override {
        if (mProvider &&
            interfaceClass.getClassIDWord() == &nQMEX200::iInputProviderExpert::kClassIDWord)
            return static_cast<nQMEX200::iInputProviderExpert*>(this);
        return nullptr;
    }
    const nQMEX200::iInputExpression* getScaledInputExpression(uint32_t& count,
                                                               nQSTAT100::tStatus2&) override {
        count = 1;
        return expression();
    }
    // An address that stands for the expression; never read.
    const nQMEX200::iInputExpression* expression() const {
        return reinterpret_cast<const nQMEX200::iInputExpression*>(&mExpression);
    }

    nQEXP200::tAttribute<double> attribute{6110};
    std::vector<std::string> log;
    mutable std::vector<uint64_t> exports;

  private:
    bool mProvider;
    char mExpression = 0;
};

}  // namespace nQVELRU_TEST
