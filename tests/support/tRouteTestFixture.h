// What route tests stand on: a task facade that is also the task's runtime, terminal
// utilities over a device table with Dev1, a recording control-operation adder and the
// parameter block that selects the routing library's strategy.
#pragma once
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "qexp/iItemAdder.h"
#include "qexp/testing.h"
#include "qmiox/iRouteSpecifierStrategyParamBlock.h"
#include "qobj/tGUID.h"
#include "qrtl/tControlOperation.h"
#include "qrtx2/testing.h"
#include "support/tStandInFixture.h"

namespace nQVELRU_TEST {

// The framework's task facade answers the routing library's primitive-settings manager too.
class tRoutingTaskFacade : public nQEXP200::testing::tTaskFacade,
                           public nQRTX220::testing::tRecordingSettingsManager {
  public:
    void* ___CPPKRLDynamicCast(const void* classID) override {
        if (void* found = nQEXP200::testing::tTaskFacade::___CPPKRLDynamicCast(classID))
            return found;
        return nQRTX220::testing::tRecordingSettingsManager::___CPPKRLDynamicCast(classID);
    }
};

class tRecordingAdder : public nQEXP200::iItemAdder<nQRTL100::tControlOperation> {
  public:
    void add(const nQRTL100::tControlOperation& item, nQSTAT100::tStatus2&) override {
        items.push_back(item);
    }
    std::vector<nQRTL100::tControlOperation> items;
};

inline const nQOBJ100::tGUID kDev1(0x11111111, 0x2222, 0x3333, {4, 4, 5, 5, 6, 6, 7, 7});
inline const nQOBJ100::tGUID kDev2(0x99999999, 0x2222, 0x3333, {4, 4, 5, 5, 6, 6, 7, 7});

class tRouteTestFixture : public tStandInFixture {
  protected:
    using tSpecifierCall = nQRTX220::testing::tSpecifierCall;
    using tSpecifierKind = nQRTX220::testing::tSpecifierKind;
    using tAccess = nQRTX220::testing::tSpecifierAccess;

    void SetUp() override {
        tStandInFixture::SetUp();
        nQRTX220::testing::addDevice(kDev1, u"Dev1");
        nQRTX220::testing::addDevice(kDev2, u"Dev2");
    }

    // The route specifiers alive now, in construction order.
    static const nQRTX220::tRouteSpecifier& routeSpecifier(std::size_t index) {
        const auto live = nQRTX220::testing::liveRouteSpecifiers();
        if (index >= live.size()) throw std::out_of_range("no such route specifier");
        return *live[index];
    }
    static std::vector<tSpecifierCall> routeCalls(const nQRTX220::tRouteSpecifier& specifier) {
        return nQRTX220::testing::specifierCallKinds(tSpecifierKind::kRoute,
                                                     tAccess::serial(specifier));
    }
    static const nQRTX230::tTerminalOperationSpecifier& terminalOperation(std::size_t index) {
        const auto live = nQRTX220::testing::liveTerminalOperationSpecifiers();
        if (index >= live.size()) throw std::out_of_range("no such terminal operation");
        return *live[index];
    }

    tRoutingTaskFacade mFacade;
    nQRTX220::testing::tScriptedTerminalUtilities mUtilities;
    nQVELX100::tRTXRouteSpecifierStrategyParamBlock mParameterBlock;
    nQSTAT100::tStatus2 mStatus;
    tRecordingAdder mAdder;
};

}  // namespace nQVELRU_TEST
