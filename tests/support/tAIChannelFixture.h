// AI channel experts made directly on a board's records, without a device expert: for the
// tests of the channel's verification, compile record and scaling.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "qexp/tPhysicalChannelConfiguration.h"
#include "qexp/testing.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/ai/tAIChannelExpert.h"
#include "qstat/reportables.h"
#include "qstat/tIntrinsicTypeReportable.h"
#include "support/tStandInFixture.h"
#include "support/tTimingTestFixture.h"

namespace nQVELRU_TEST {

class tAIChannelFixture : public tStandInFixture {
  protected:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

    // What the status describes is brokered: gone before the fixture counts what is left.
    void TearDown() override {
        mStatus.clear();
        tStandInFixture::TearDown();
    }

    std::unique_ptr<nQVELX100::tAIChannelExpert> make(
        const nQVELRLP100::tDeviceModelRecord* model, const char16_t* physicalChannel = u"ai0",
        nQVELX100::iAICalibrationDataRetriever* retriever = nullptr, const char16_t* name = u"chan",
        uint32_t deviceFlag = 0) {
        mConfigurations.emplace_back(std::vector<tName>{tName(physicalChannel)}, true,
                                     tName(u"Dev1"));
        return std::make_unique<nQVELX100::tAIChannelExpert>(
            mFacade, nullptr, nullptr, nullptr, tName(name), mConfigurations.back(), model,
            retriever, deviceFlag, &mDeviceIdentifier, mStatus);
    }

    // A user value without the attribute's range, which on the boards of the table may allow
    // only the default: default, user-desired and coerced value, then the state.
    template <class tAttr, class tValue>
    void forceUser(tAttr& attribute, const tValue& value,
                   int32_t state = nQEXP200::iAttribute::kStateUserSet) {
        attribute.setDefault(static_cast<typename tAttr::tValue>(value), mStatus);
        attribute.setState(state);
    }

    nQEXP200::testing::tTaskFacade mFacade;
    nQSTAT100::tStatus2 mStatus;
    tName mDeviceIdentifier{u"Dev1"};
    std::deque<nQEXP200::tPhysicalChannelConfiguration> mConfigurations;
};

// The kind of every report item, newlines as 0xFFFFFFFF.
inline std::vector<uint32_t> reportLayout(const nQSTAT100::tStatus2& status) {
    std::vector<uint32_t> kinds;
    if (status.getDescription() == nullptr) return kinds;
    for (const auto& item : status.getDescription()->getItems())
        kinds.push_back(item.value == nullptr ? 0xFFFFFFFFu : item.kind);
    return kinds;
}

// The valid values (item 19) of a discrete-range description.
inline std::vector<int32_t> validEnums(const nQSTAT100::tStatus2& status) {
    const auto* description = status.getDescription();
    const auto* item = description == nullptr
                           ? nullptr
                           : dynamic_cast<const nQSTAT100::tEnumPropertyReportable*>(
                                 description->findReportItem(19));
    return item != nullptr ? item->getValues() : std::vector<int32_t>{};
}
inline std::vector<double> validDoubles(const nQSTAT100::tStatus2& status) {
    const auto* description = status.getDescription();
    const auto* item = description == nullptr
                           ? nullptr
                           : dynamic_cast<const nQSTAT100::tIntrinsicTypeReportable<double>*>(
                                 description->findReportItem(19));
    return item != nullptr ? item->getValues() : std::vector<double>{};
}

}  // namespace nQVELRU_TEST
