// Every expert, sub-expert and route of the expert layer, and the calibration retrievers they
// initialize, constructed and initialized on every board with each allocation failing in turn:
// -50352 or the full result, never less, and nothing left. One CTest case per board.
//
// A new expert joins with one entry in kExperts: its name, the boards it applies to, how it is
// built (constructor and initialize) and described, and the boards (if any) on which it
// allocates from the global heap alone. Every entry is held to -50352 as its one error and to
// leaving no primitive id of the task reserved.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <utility>

#include "cfgdb/testing.h"
#include "qmiorlp/tCalRanges.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/aoRefactor/tAORefactorTimingExpert.h"
#include "qmiox/iAnalogTriggerCalibrationDataRetriever.h"
#include "qmiox/iChipAnalogTriggerSubExpert.h"
#include "qmiox/tAnalogEdgeTriggerExpert.h"
#include "qmiox/tAnalogLevelTriggerExpert.h"
#include "qmiox/tAnalogTriggerSubExpert.h"
#include "qmiox/tEdgeTriggerExpert.h"
#include "qmiox/tLevelTriggerExpert.h"
#include "qmiox/tPauseTriggerExpert.h"
#include "qmiox/tRefClkSubExpert.h"
#include "qmiox/tReferenceTriggerExpert.h"
#include "qmiox/tStartTriggerExpert.h"
#include "qmiox/tTimebaseSubExpert.h"
#include "qmiox/tTimingExpert.h"
#include "qmiox/tWaitForNextSampleClockExpert.h"
#include "qmiox/zora/tZ864_Z874AnalogTriggerCalibrationDataRetriever.h"
#include "qobj/tRecordingObjectWriter.h"
#include "support/allocationFailureSweep.h"
#include "support/tTimingTestFixture.h"
#include "support/tTriggerTestSupport.h"

namespace nQVELRU_TEST {
namespace {

using nQVELRLP100::tDeviceModelRecord;
using nQVELX100::tRouteExpert;

// What every entry builds on: the task, its terminal utilities, the routing parameters and the
// board's device in the configuration store, with stored calibration where the board reads it.
struct tExpertEnvironment {
    tRoutingTaskFacade& facade;
    nQRTX220::testing::tScriptedTerminalUtilities& utilities;
    nQVELX100::tRTXRouteSpecifierStrategyParamBlock& parameterBlock;
    const tDeviceModelRecord& model;
    nCFGDB::testing::tObjectID calibratedDevice;  // 0: none

    // A reference of the caller's own, as an owner hands the device on.
    nCFGDB::IcfgdbObjectEZPtr device() const {
        return nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(calibratedDevice));
    }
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
bool withAnalogTrigger(const tDeviceModelRecord& model) {
    return model.analogInput != nullptr && model.analogInput->analogTrigger != nullptr;
}
bool withoutAnalogTrigger(const tDeviceModelRecord& model) { return !withAnalogTrigger(model); }
bool readsStoredTriggerCalibration(const tDeviceModelRecord& model) {
    return model.calibration != nullptr &&
           std::string(model.calibration->analogTriggerCalibrationDataRetriever) ==
               nQVELX100::tZ864_Z874AnalogTriggerCalibrationDataRetriever::kClassName;
}

struct tExpertEntry {
    const char* name;
    bool (*appliesTo)(const tDeviceModelRecord&);
    tSweepWork (*make)(const tExpertEnvironment&);
    // The boards on which it allocates from the global heap alone (null: none).
    bool (*globalHeapOnly)(const tDeviceModelRecord&) = nullptr;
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
            // No object from the broker is storage that cannot be had, to its owner.
            if (s.object == nullptr) return broker < 0 ? broker : -50352;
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
            // Appended piece by piece: GCC 12 at -O3 misreads literal + temporary as overlapping.
            text += " ";
            text += describeRoute(x.getSourceRoute());
            text += describeRoute(x.getExportRoute());
            text += " specifiers ";
            text += liveSpecifiers();
            nQOBJ100::tRecordingObjectWriter writer;
            nQSTAT100::tStatus2 status;
            x.exportTimingAttributes(writer, status);
            return text + " exports " + std::to_string(writer.bytes().size()) + " " +
                   std::to_string(status.code);
        });
}

bool withAnalogOutput(const tDeviceModelRecord& model) { return model.analogOutput != nullptr; }

tSweepWork aoTimingExpert(const tExpertEnvironment& e) {
    return byName<nQVELX100::tAORefactorTimingExpert>(
        nQVELX100::tAORefactorTimingExpert::kClassName,
        [e](auto& x, auto& status) {
            x.initialize(&e.facade, e.device(), &e.utilities, kDev1, &e.model, status);
        },
        [](auto& x) {
            std::string text = x.getStartTrigger() != nullptr ? "start " : "- ";
            text += x.getPauseTrigger() != nullptr ? "pause " : "- ";
            text += describeRoute(x.getSampleClockOutputRoute());
            text += " specifiers ";
            text += liveSpecifiers();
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

// An object its owner builds with new (`make` answers it, the status filled in), described
// while it lives.
template <class T, class tMake>
tSweepWork owned(tMake make, std::function<std::string(T&)> describe) {
    struct tState {
        std::unique_ptr<T> object;
    };
    return work<tState>(
        [make](tState& s) {
            nQSTAT100::tStatus2 status;
            s.object = make(status);
            return status.code;
        },
        [describe](tState& s) {
            return s.object != nullptr ? describe(*s.object) : std::string();
        });
}

tSweepWork referenceClock(const tExpertEnvironment& e) {
    return owned<nQVELX100::tRefClkSubExpert>(
        [e](auto& status) {
            return makeOwned<nQVELX100::tRefClkSubExpert>(status, &e.facade, &e.utilities, &kDev1,
                                                          e.model.timing);
        },
        [](auto& refClk) {
            return describeRoute(refClk.getRateRoute()) + describeRoute(refClk.getSourceRoute());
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
    return owned<tTrigger>([e, makeTrigger](auto& status) { return makeTrigger(e, status); },
                           [](auto& trigger) { return describeTrigger(trigger); });
}

uint32_t hasAnalogTrigger(const tDeviceModelRecord& model) {
    return withAnalogTrigger(model) ? 1 : 0;
}

// The task's triggers, built for the board's analog trigger or its absence.
template <class tTrigger>
tSweepWork boardTrigger(const tExpertEnvironment& e) {
    return trigger<tTrigger>(e, [](const auto& e, auto& status) {
        return makeOwned<tTrigger>(status, &e.facade, &e.utilities, kDev1, &e.parameterBlock,
                                   hasAnalogTrigger(e.model));
    });
}

// The circuit shared by the analog triggers: its chip part (created and initialized) and its
// calibration retriever, on the board's device; inert on a board without the circuit.
tSweepWork analogTriggerSubExpert(const tExpertEnvironment& e) {
    using nQVELX100::tAnalogTriggerSubExpert;
    return owned<tAnalogTriggerSubExpert>(
        [e](auto& status) {
            return makeOwned<tAnalogTriggerSubExpert>(status, &e.facade, e.device(), &e.utilities,
                                                      kDev1, &e.parameterBlock, &e.model);
        },
        [](auto& subExpert) {
            int32_t broker = 0;
            std::string text = std::to_string(subExpert.getNoAnalogTriggerFlag());
            if (auto* chip = subExpert.getChipSubExpert()) {
                nQSTAT100::tStatus2 status;
                text += std::string(" ") + chip->getClass(broker)->getName() + " selector " +
                        std::to_string(chip->getSourceSelector(status)) + " " +
                        std::to_string(status.code);
            }
            if (auto* retriever = subExpert.getRetriever())
                text += std::string(" ") + retriever->getClass(broker)->getName();
            return text + " specifiers " + liveSpecifiers();
        });
}

// The older boards' comparator tables as read from the stored calibration.
tSweepWork olderTriggerCalibration(const tExpertEnvironment& e) {
    return byName<nQVELX100::iAnalogTriggerCalibrationDataRetriever>(
        nQVELX100::tZ864_Z874AnalogTriggerCalibrationDataRetriever::kClassName,
        [e](auto& retriever, auto& status) { retriever.initialize(e.device(), &e.model, status); },
        [e](auto& retriever) {
            const nQVELR100::tScaledRange* const ranges[] = {
                nQVELRLP100::kRangeBipolar10V, nQVELRLP100::kRangeBipolar5V,
                nQVELRLP100::kRangeBipolar2500mV, nQVELRLP100::kRangeBipolar1250mV};
            std::string text;
            nQSTAT100::tStatus2 status;
            for (const auto* range : ranges)
                for (uint32_t channel = 0; channel < e.model.analogInput->channelCount; ++channel)
                    for (uint32_t comparator : {0u, 1u})
                        text +=
                            std::to_string(retriever.getGain(range, channel, comparator, status)) +
                            "/" +
                            std::to_string(
                                retriever.getOffset(range, channel, comparator, status)) +
                            " ";
            return text + std::to_string(status.code);
        });
}

// An analog trigger base on its own, with the start (edge) or pause (level) trigger's ids.
template <class tTrigger, class... tDigitalIDs>
tSweepWork analogBase(const tExpertEnvironment& e, const nQVELX100::tAnalogTriggerAttributeIDs& ids,
                      tDigitalIDs... digitalIDs) {
    return trigger<tTrigger>(e, [ids, digitalIDs...](const auto& e, auto& status) {
        return makeOwned<tTrigger>(status, &e.facade, &e.utilities, kDev1, &e.parameterBlock,
                                   hasAnalogTrigger(e.model), digitalIDs..., ids);
    });
}

const tExpertEntry kExperts[] = {
    {"tTimingExpert", allBoards, timingExpert},
    {"tAORefactorTimingExpert", withAnalogOutput, aoTimingExpert},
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
    {"tAnalogEdgeTriggerExpert", allBoards,
     [](const tExpertEnvironment& e) {
         using nQVELX100::tStartTriggerExpert;
         return analogBase<nQVELX100::tAnalogEdgeTriggerExpert>(
             e, tStartTriggerExpert::kAnalogIDs, tStartTriggerExpert::kTriggerTypeID,
             tStartTriggerExpert::kOutputTerminalsID, tStartTriggerExpert::kDigitalSourceID,
             tStartTriggerExpert::kDigitalEdgeID);
     }},
    {"tAnalogLevelTriggerExpert", allBoards,
     [](const tExpertEnvironment& e) {
         return analogBase<nQVELX100::tAnalogLevelTriggerExpert>(
             e, nQVELX100::tPauseTriggerExpert::kAnalogIDs);
     }},
    {"tAnalogTriggerSubExpert", allBoards, analogTriggerSubExpert, withoutAnalogTrigger},
    {"tZ864_Z874AnalogTriggerCalibrationDataRetriever", readsStoredTriggerCalibration,
     olderTriggerCalibration, allBoards},
};

// ---- the sweep ------------------------------------------------------------------------------

class ExpertAllocationSweep : public tRouteTestFixture,
                              public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    void SetUp() override {
        tRouteTestFixture::SetUp();
        mCalibratedDevice = addNeutralTriggerCalibration(GetParam(), kDev1);
    }
    nCFGDB::testing::tObjectID mCalibratedDevice = 0;
};

TEST_P(ExpertAllocationSweep, EveryExpertBuildsWhollyOrFailsAndLeavesNothing) {
    for (const auto& entry : kExperts) {
        if (!entry.appliesTo(*GetParam())) continue;
        SCOPED_TRACE(entry.name);
        const tExpertEnvironment environment{mFacade, mUtilities, mParameterBlock, *GetParam(),
                                             mCalibratedDevice};
        tSweepWork work = entry.make(environment);
        work.runtime = &mFacade;
        work.failureCode = -50352;
        const tSweepReport report = sweepAllocationFailures(entry.name, work);
        EXPECT_EQ(report.cleanStatus, 0) << entry.name;
        // Every entry allocates, from the platform unless it uses the global heap alone, so the
        // sweep really ran.
        if (entry.globalHeapOnly != nullptr && entry.globalHeapOnly(*GetParam()))
            EXPECT_GT(report.globalFailures, 0u) << entry.name;
        else
            EXPECT_GT(report.platformFailures, 0u) << entry.name;
        mFacade.clearCalls();
    }
}

INSTANTIATE_TEST_SUITE_P(AllBoards, ExpertAllocationSweep,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable), boardName);

}  // namespace
}  // namespace nQVELRU_TEST
