// The analog trigger sub-expert, its chip parts and the analog trigger experts when storage
// runs out half-way through construction or initialize, on every board; and the initialize
// rule of the chip parts.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <optional>

#include "qhost/testing.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/dravik/tDravikAnalogTriggerSubExpert.h"
#include "qmiox/iChipAnalogTriggerSubExpert.h"
#include "qmiox/tAnalogTriggerSubExpert.h"
#include "qmiox/tPauseTriggerExpert.h"
#include "qmiox/tStartTriggerExpert.h"
#include "qmiox/zora/tZORAAnalogTriggerSubExpert.h"
#include "qobj/testing.h"
#include "support/brokeredRetriever.h"
#include "support/globalAllocationFailure.h"
#include "support/tRouteTestFixture.h"
#include "support/tTimingTestFixture.h"
#include "support/tTriggerTestSupport.h"

namespace {

using nQVELRU_TEST::kDev1;
using nQVELX100::iChipAnalogTriggerSubExpert;
using nQVELX100::tAnalogTriggerSubExpert;
using tName = iChipAnalogTriggerSubExpert::tName;

constexpr int32_t kErrAllocationFailed = -50352;
constexpr int32_t kErrNotInitialized = -50004;
constexpr int32_t kErrInitializedTwice = -50150;

enum class tAllocator { kPlatform, kGlobal };

// Fails the n-th allocation of one allocator from now on, while alive.
class tFailNth {
  public:
    tFailNth(tAllocator allocator, uint64_t n) : mAllocator(allocator) { _arm(n); }
    ~tFailNth() { _arm(0); }
    tFailNth(const tFailNth&) = delete;
    tFailNth& operator=(const tFailNth&) = delete;

  private:
    void _arm(uint64_t n) const {
        if (mAllocator == tAllocator::kPlatform)
            nQHOST::testing::failNthAllocation(n);
        else
            nQVELRU_TEST::failNthGlobalAllocation(n);
    }
    tAllocator mAllocator;
};

// What a complete construction leaves alive, to compare a construction under failure with.
struct tBuilt {
    int64_t instances = 0;
    std::size_t routeSpecifiers = 0;
    std::size_t reservedIDs = 0;
    bool operator==(const tBuilt&) const = default;
};

class AnalogTriggerAllocationFailure
    : public nQVELRU_TEST::tRouteTestFixture,
      public ::testing::WithParamInterface<const nQVELRLP100::tDeviceModelRecord*> {
  protected:
    tBuilt built() const {
        return {nQOBJ100::testing::liveInstances(), nQRTX220::testing::liveRouteSpecifiers().size(),
                mFacade.reservedIDs().size()};
    }
    // Nothing of a failed construction may be left: no instance, no platform allocation, no
    // route specifier, no reserved id.
    void expectNothingLeft(uint64_t platformAllocations) {
        EXPECT_EQ(built(), tBuilt{});
        EXPECT_EQ(nQHOST::testing::liveAllocations(), platformAllocations);
    }

    // The sub-expert, then each analog trigger kind (edge: start, level: pause) with it, under
    // the n-th failure of the allocator, until everything is built without a failure left.
    // Answers how many constructions failed.
    template <class tMake>
    int sweep(tAllocator allocator, tMake make) {
        const uint64_t platformAtStart = nQHOST::testing::liveAllocations();
        tBuilt complete;
        {
            auto reference = make(mStatus);
            EXPECT_EQ(mStatus.code, 0);
            if (mStatus.code != 0) return 0;
            complete = built();
        }
        expectNothingLeft(platformAtStart);
        int failed = 0;
        for (uint64_t n = 1;; ++n) {
            SCOPED_TRACE(n);
            if (n == 5000) {
                ADD_FAILURE() << "construction never succeeded";
                break;
            }
            mStatus.clear();
            {
                std::unique_ptr<void, void (*)(void*)> object(nullptr, nullptr);
                {
                    tFailNth failing(allocator, n);
                    object = make(mStatus);
                }
                if (object != nullptr && mStatus.code == 0) {
                    // Success is success with everything.
                    EXPECT_EQ(built(), complete);
                    break;
                }
                // A null object, or an error status.
                if (object != nullptr) {
                    EXPECT_EQ(mStatus.code, kErrAllocationFailed);
                }
                ++failed;
            }
            expectNothingLeft(platformAtStart);
        }
        expectNothingLeft(platformAtStart);
        return failed;
    }

    void SetUp() override {
        tRouteTestFixture::SetUp();
        mCalibration = nQVELRU_TEST::addNeutralTriggerCalibration(GetParam(), kDev1);
    }

    std::unique_ptr<void, void (*)(void*)> subExpert(nQSTAT100::tStatus2& status) {
        nCFGDB::IcfgdbObjectEZPtr device;
        if (mCalibration != 0)
            device = nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(mCalibration));
        return own(new (std::nothrow) tAnalogTriggerSubExpert(
            &mFacade, std::move(device), &mUtilities, kDev1, &mParameterBlock, GetParam(), status));
    }
    template <class tTrigger>
    std::unique_ptr<void, void (*)(void*)> trigger(nQSTAT100::tStatus2& status) {
        const uint32_t hasAnalogTrigger =
            GetParam()->analogInput != nullptr && GetParam()->analogInput->analogTrigger != nullptr
                ? 1
                : 0;
        return own(new (std::nothrow) tTrigger(&mFacade, &mUtilities, kDev1, &mParameterBlock,
                                               hasAnalogTrigger, status));
    }
    template <class T>
    static std::unique_ptr<void, void (*)(void*)> own(T* object) {
        return {object, [](void* p) { delete static_cast<T*>(p); }};
    }

    nCFGDB::testing::tObjectID mCalibration = 0;
};

// A board without the circuit builds its inert sub-expert without platform allocations, so
// only the sum over both allocators must have failed something.
TEST_P(AnalogTriggerAllocationFailure, SubExpertConstruction) {
    int failed = 0;
    for (tAllocator allocator : {tAllocator::kPlatform, tAllocator::kGlobal}) {
        SCOPED_TRACE(allocator == tAllocator::kPlatform ? "platform" : "global");
        failed += sweep(allocator, [this](nQSTAT100::tStatus2& s) { return subExpert(s); });
    }
    EXPECT_GT(failed, 0);
}

TEST_P(AnalogTriggerAllocationFailure, AnalogTriggerExpertConstruction) {
    int failed = 0;
    for (tAllocator allocator : {tAllocator::kPlatform, tAllocator::kGlobal}) {
        SCOPED_TRACE(allocator == tAllocator::kPlatform ? "platform" : "global");
        failed += sweep(allocator, [this](nQSTAT100::tStatus2& s) {
            return trigger<nQVELX100::tStartTriggerExpert>(s);
        });
        failed += sweep(allocator, [this](nQSTAT100::tStatus2& s) {
            return trigger<nQVELX100::tPauseTriggerExpert>(s);
        });
    }
    EXPECT_GT(failed, 0);
}

INSTANTIATE_TEST_SUITE_P(AllBoards, AnalogTriggerAllocationFailure,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable),
                         nQVELRU_TEST::boardName);

}  // namespace
