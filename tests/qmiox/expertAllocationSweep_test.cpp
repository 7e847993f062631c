// Every expert, sub-expert and route of the expert layer, constructed and initialized on every
// board with each allocation failing in turn: an error or the full result, never less, and
// nothing left. One CTest case per board.
//
// A new expert joins with one entry in kExperts: its name, the boards it applies to, and how it
// is built (constructor and initialize) and described.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <utility>

#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tEdgeTriggerExpert.h"
#include "qmiox/tLevelTriggerExpert.h"
#include "qmiox/tPauseTriggerExpert.h"
#include "qmiox/tRefClkSubExpert.h"
#include "qmiox/tReferenceTriggerExpert.h"
#include "qmiox/tStartTriggerExpert.h"
#include "qmiox/tTimebaseSubExpert.h"
#include "qmiox/tTimingExpert.h"
#include "qmiox/tWaitForNextSampleClockExpert.h"
#include "qobj/tRecordingObjectWriter.h"
#include "support/allocationFailureSweep.h"
#include "support/tTimingTestFixture.h"

namespace nQVELRU_TEST {
namespace {

using nQVELRLP100::tDeviceModelRecord;
using nQVELX100::tRouteExpert;

// What every entry builds on: the task, its terminal utilities and the routing parameters.
struct tExpertEnvironment {
    tRoutingTaskFacade& facade;
    nQRTX220::testing::tScriptedTerminalUtilities& utilities;
    nQVELX100::tRTXRouteSpecifierStrategyParamBlock& parameterBlock;
    const tDeviceModelRecord& model;
};

// A route as the sweep compares it: whether it has its strategy.
std::string describeRoute(const tRouteExpert* route) {
    if (route == nullptr) return "-";
    return route->getStrategy() != nullptr ? "R" : "r";
}

std::string describeTrigger(nQVELX100::tTriggerExpert& trigger) {
    return describeRoute(&trigger.getRouteExpert()) +
           describeRoute(&trigger.getOutputRouteExpert());
}

// An object of a registered class, deleted through it.
template <class T>
using tByClass = std::unique_ptr<T, tDeleteThroughClass>;

template <class T>
tByClass<T> createInstance(const char* name, int32_t& status) {
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(name, status);
    nQOBJ100::tObject* object = cls != nullptr ? cls->newInstance(status) : nullptr;
    T* typed = nQOBJ100::checkedCast<T>(object);
    if (typed == nullptr && object != nullptr) tDeleteThroughClass()(object);
    return tByClass<T>(typed);
}

// What an owner does that builds a part of its own with new: storage that cannot be had is
// -50352 (the owner's code), while an exception out of the constructor is the part's own and
// leaves the work.
template <class T, class... tArgs>
std::unique_ptr<T> makeOwned(nQSTAT100::tStatus2& status, tArgs&&... args) {
    void* block = ::operator new(sizeof(T), std::nothrow);
    if (block == nullptr) {
        status.code = -50352;
        return nullptr;
    }
    try {
        return std::unique_ptr<T>(::new (block) T(std::forward<tArgs>(args)..., status));
    } catch (...) {
        ::operator delete(block);
        throw;
    }
}

// The work of one entry: build in run, describe in observe (only what run built), destroy in
// release. The state is made and cleared unarmed.
template <class tState>
tSweepWork work(std::function<int32_t(tState&)> run, std::function<std::string(tState&)> observe) {
    auto state = std::make_shared<tState>();
    return {[state, run] { return run(*state); }, [state, observe] { return observe(*state); },
            [state] { *state = tState(); }};
}

bool allBoards(const tDeviceModelRecord&) { return true; }
bool withReferenceClock(const tDeviceModelRecord& model) {
    return model.timing != nullptr && model.timing->referenceClockFlag != 0;
}

struct tExpertEntry {
    const char* name;
    bool (*appliesTo)(const tDeviceModelRecord&);
    tSweepWork (*make)(const tExpertEnvironment&);
};

// ---- the entries ----------------------------------------------------------------------------

// An object of a registered class made by its name, then initialized.
template <class T>
tSweepWork byName(const char* name, std::function<void(T&, nQSTAT100::tStatus2&)> initialize,
                  std::function<std::string(T&)> describe) {
    struct tState {
        tByClass<T> object;
    };
    return work<tState>(
        [name, initialize](tState& s) {
            int32_t broker = 0;
            s.object = createInstance<T>(name, broker);
            if (s.object == nullptr) return broker < 0 ? broker : -1;
            nQSTAT100::tStatus2 status;
            initialize(*s.object, status);
            return status.code;
        },
        [describe](tState& s) {
            return s.object != nullptr ? describe(*s.object) : std::string();
        });
}

std::string liveSpecifiers() {
    return std::to_string(nQRTX220::testing::liveRouteSpecifiers().size()) + "/" +
           std::to_string(nQRTX220::testing::liveTerminalOperationSpecifiers().size());
}

tSweepWork timingExpert(const tExpertEnvironment& e) {
    return byName<nQVELX100::tTimingExpert>(
        nQVELX100::tTimingExpert::kClassName,
        [e](auto& x, auto& status) {
            x.initialize(&e.facade, &e.utilities, kDev1, &e.model, status);
        },
        [](auto& x) {
            std::string text;
            int32_t broker = 0;
            if (auto* timebase = x.getTimebaseSubExpert())
                text += timebase->getClass(broker)->getName();
            text += x.getRefClkSubExpert() != nullptr ? " refclk" : " -";
            text += " " + describeRoute(x.getSourceRoute()) + describeRoute(x.getExportRoute());
            text += " specifiers " + liveSpecifiers();
            nQOBJ100::tRecordingObjectWriter writer;
            nQSTAT100::tStatus2 status;
            x.exportTimingAttributes(writer, status);
            return text + " exports " + std::to_string(writer.bytes().size()) + " " +
                   std::to_string(status.code);
        });
}

tSweepWork timebaseSubExpert(const tExpertEnvironment& e) {
    return byName<nQVELX100::tTimebaseSubExpert>(
        *e.model.timing->timebaseSubExpert,
        [e](auto& timebase, auto& status) {
            timebase.initialize(&e.facade, &e.utilities, &kDev1, e.model.timing, &e.parameterBlock,
                                status);
        },
        [](auto& timebase) {
            nQSTAT100::tStatus2 status;
            nQOBJ100::tRecordingObjectWriter writer;
            timebase.exportAttributes(writer, status);
            return std::to_string(writer.bytes().size()) + " " + liveSpecifiers();
        });
}

tSweepWork referenceClock(const tExpertEnvironment& e) {
    struct tState {
        std::unique_ptr<nQVELX100::tRefClkSubExpert> refClk;
    };
    return work<tState>(
        [e](tState& s) {
            nQSTAT100::tStatus2 status;
            s.refClk = makeOwned<nQVELX100::tRefClkSubExpert>(status, &e.facade, &e.utilities,
                                                              &kDev1, e.model.timing);
            return status.code;
        },
        [](tState& s) {
            if (s.refClk == nullptr) return std::string();
            return describeRoute(s.refClk->getRateRoute()) +
                   describeRoute(s.refClk->getSourceRoute());
        });
}

tSweepWork outputRoute(const tExpertEnvironment& e, const char* name) {
    return byName<nQVELX100::tOutputRouteExpert>(
        name,
        [e](auto& route, auto& status) {
            route.initialize(&e.facade, &e.utilities, &kDev1, 5719, &e.parameterBlock, status);
        },
        [](auto& route) { return describeRoute(&route) + " " + liveSpecifiers(); });
}

template <class tTrigger, class tMake>
tSweepWork trigger(const tExpertEnvironment& e, tMake makeTrigger) {
    struct tState {
        std::unique_ptr<tTrigger> trigger;
    };
    return work<tState>(
        [e, makeTrigger](tState& s) {
            nQSTAT100::tStatus2 status;
            s.trigger = makeTrigger(e, status);
            return status.code;
        },
        [](tState& s) { return s.trigger != nullptr ? describeTrigger(*s.trigger) : ""; });
}

uint32_t hasAnalogTrigger(const tDeviceModelRecord& model) {
    return model.analogInput != nullptr && model.analogInput->analogTrigger != nullptr ? 1 : 0;
}

// The task's triggers, built for the board's analog trigger or its absence.
template <class tTrigger>
tSweepWork boardTrigger(const tExpertEnvironment& e) {
    return trigger<tTrigger>(e, [](const auto& e, auto& status) {
        return makeOwned<tTrigger>(status, &e.facade, &e.utilities, kDev1, &e.parameterBlock,
                                   hasAnalogTrigger(e.model));
    });
}

const tExpertEntry kExperts[] = {
    {"tTimingExpert", allBoards, timingExpert},
    {"timebase sub-expert", allBoards, timebaseSubExpert},
    {"tRefClkSubExpert", withReferenceClock, referenceClock},
    {"tOutputRouteExpert", allBoards,
     [](const tExpertEnvironment& e) { return outputRoute(e, "nQVELX100::tOutputRouteExpert"); }},
    {"tZORASampleOutputRouteExpert", allBoards,
     [](const tExpertEnvironment& e) {
         return outputRoute(e, "nQVELX100::tZORASampleOutputRouteExpert");
     }},
    {"tEdgeTriggerExpert", allBoards,
     [](const tExpertEnvironment& e) {
         return trigger<nQVELX100::tEdgeTriggerExpert>(e, [](const auto& e, auto& status) {
             return makeOwned<nQVELX100::tEdgeTriggerExpert>(
                 status, &e.facade, &e.utilities, kDev1, &e.parameterBlock, 5011, 1412, 5127, 5124);
         });
     }},
    {"tLevelTriggerExpert", allBoards,
     [](const tExpertEnvironment& e) {
         return trigger<nQVELX100::tLevelTriggerExpert>(e, [](const auto& e, auto& status) {
             return makeOwned<nQVELX100::tLevelTriggerExpert>(status, &e.facade, &e.utilities,
                                                              kDev1, &e.parameterBlock);
         });
     }},
    {"tStartTriggerExpert", allBoards, boardTrigger<nQVELX100::tStartTriggerExpert>},
    {"tReferenceTriggerExpert", allBoards, boardTrigger<nQVELX100::tReferenceTriggerExpert>},
    {"tPauseTriggerExpert", allBoards, boardTrigger<nQVELX100::tPauseTriggerExpert>},
    {"tWaitForNextSampleClockExpert", allBoards,
     [](const tExpertEnvironment& e) {
         return byName<nQVELX100::tWaitForNextSampleClockExpert>(
             "nQVELX100::tWaitForNextSampleClockExpert",
             [e](auto& expert, auto& status) { expert.initialize(3, &e.facade, status); },
             [](auto& expert) {
                 uint32_t flag = 0;
                 nQSTAT100::tStatus2 status;
                 expert.waitForNextSampleClock(1.0, &flag, status);
                 return std::to_string(status.code);
             });
     }},
    // Still to join: tAnalogTriggerSubExpert (with the chip parts tZORAAnalogTriggerSubExpert
    // and tDravikAnalogTriggerSubExpert), built on a configuration-store device that holds the
    // board's stored calibration: without one its construction fails with -50004 on the boards
    // with an analog trigger, so the entry needs that device in the environment.
};

// ---- the sweep ------------------------------------------------------------------------------

class ExpertAllocationSweep : public tRouteTestFixture,
                              public ::testing::WithParamInterface<const tDeviceModelRecord*> {};

TEST_P(ExpertAllocationSweep, EveryExpertBuildsWhollyOrFailsAndLeavesNothing) {
    for (const auto& entry : kExperts) {
        if (!entry.appliesTo(*GetParam())) continue;
        SCOPED_TRACE(entry.name);
        const tExpertEnvironment environment{mFacade, mUtilities, mParameterBlock, *GetParam()};
        const tSweepReport report = sweepAllocationFailures(entry.name, entry.make(environment));
        // Every entry allocates from the platform, so the sweep really ran.
        EXPECT_GT(report.platformFailures, 0u) << entry.name;
        mFacade.clearCalls();
    }
}

INSTANTIATE_TEST_SUITE_P(AllBoards, ExpertAllocationSweep,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable), boardName);

}  // namespace
}  // namespace nQVELRU_TEST
