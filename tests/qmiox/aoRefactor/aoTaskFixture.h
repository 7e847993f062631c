// The AO task tests' common ground: Dev1 of each board with analog output, a device expert
// made by its registered name with channels in the routing record's order, the framework's
// set of a user's value, the items of a report.
#pragma once
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "qmiox/ao/tAODeviceExpert.h"
#include "qmiox/aoRefactor/aoBoardFixture.h"
#include "qmiox/aoRefactor/tAORefactorChannelExpert.h"
#include "qmiox/aoRefactor/tAORefactorDeviceExpert.h"
#include "qmiox/aoRefactor/tAORefactorTimingExpert.h"
#include "qstat/reportables.h"
#include "qstat/tIntrinsicTypeReportable.h"

namespace nQVELRU_TEST {

namespace aoTask {

using nQVELX100::tAODeviceExpert;
using nQVELX100::tAORefactorChannelExpert;
using nQVELX100::tAORefactorDeviceExpert;
using nQVELX100::tAORefactorTimingExpert;
using tCall = nQRTX220::testing::tCall;

// Ticks per second behind the expected rates: a rate is this over a whole divisor, so 1e5 updates
// per second is divisor 200 and 1000 is divisor 20000.
constexpr double kTimebase = 2e7;
constexpr int32_t kFinite = 10178;
constexpr int32_t kContinuous = 10123;
constexpr int32_t kSinglePoint = 12522;
constexpr int32_t kSampleClock = 10388;
constexpr int32_t kOnDemand = 10390;

// Kinds come in report order with repeats kept, so a test can compare the whole shape of a report.
// A status without a description gives an empty list instead of a null dereference.
inline std::vector<uint32_t> itemKinds(const nQSTAT100::tStatus2& status) {
    std::vector<uint32_t> kinds;
    if (status.getDescription() == nullptr) return kinds;
    for (const auto& item : status.getDescription()->getItems()) kinds.push_back(item.kind);
    return kinds;
}

// The value of the n-th item of that kind (from 0), of reportable type R.
template <class R>
const R& item(const nQSTAT100::tStatus2& status, uint32_t kind, std::size_t n = 0) {
    // The kind is compared first, so n counts down only on matching entries: with kinds 43, 83,
    // 43, 83, asking for 43 with n = 1 passes the first entry and returns the third. The status
    // must carry a description, and a wrong R makes the reference cast throw.
    for (const auto& entry : status.getDescription()->getItems())
        if (entry.kind == kind && n-- == 0) return dynamic_cast<const R&>(*entry.value);
    throw std::runtime_error("no item " + std::to_string(kind));
}
template <class T>
T intrinsic(const nQSTAT100::tStatus2& status, uint32_t kind, std::size_t n = 0) {
    // Copies the item's first value; at(0) throws when the item carries none.
    return item<nQSTAT100::tIntrinsicTypeReportable<T>>(status, kind, n).getValues().at(0);
}
inline uint32_t propertyID(const nQSTAT100::tStatus2& status, std::size_t n) {
    return item<nQSTAT100::tPropertyIDReportable>(status, 43, n).getID();
}

}  // namespace aoTask

using namespace aoTask;

// Builds device experts for the board of the test instance and gives typed access to their parts.
// SetUp only stores the device; a test calls build, sets attributes, then analyzes and compiles.
// References and pointers taken from the expert end with the next build, which resets it.
class tAOTaskFixture
    : public tAOBoardFixture,
      public ::testing::WithParamInterface<const nQVELRLP100::tDeviceModelRecord*> {
  protected:
    void SetUp() override {
        tAOBoardFixture::SetUp();
        setUpBoard(GetParam()->productId);
    }
    void TearDown() override {
        // The expert was initialized with mFacade and the stored device, so it goes before the
        // base fixture is taken down.
        mExpert.reset();
        mStatus.clear();
        tAOBoardFixture::TearDown();
    }

    // Dereferences without a check, so a suite must be instantiated with boards whose analogOutput
    // is set.
    const nQVELRLP100::tModelAORecord& ao() const { return *GetParam()->analogOutput; }
    uint32_t boardChannels() const {
        uint32_t n = 0;
        for (auto entry = GetParam()->routing->aoChannels; *entry != nullptr; ++entry) ++n;
        return n;
    }
    bool deepMemory() const { return ao().component != nullptr; }

    // A task of that many channels, in the routing record's order.
    void build(uint32_t channels, uint32_t memoryBytes = kAOMemoryBytes) {
        // The old expert and the pointers to its channels go first, and the memory size is stored
        // before the new expert is initialized from the device.
        mExpert.reset();
        mChannels.clear();
        nCFGDB::testing::setU32Property(mDeviceObject, 0x58C003E9, memoryBytes);
        mExpert = newByName<tAODeviceExpert>(tAODeviceExpert::kClassName);
        // A failed ASSERT returns from build alone; the calling test still runs on.
        ASSERT_NE(mExpert, nullptr);
        mStatus = nQSTAT100::tStatus2();
        mExpert->initialize(mFacade, device(), mStatus);
        ASSERT_EQ(mStatus.code, 0);
        auto entry = GetParam()->routing->aoChannels;
        for (uint32_t i = 0; i < channels; ++i, ++entry) {
            // Asking for more channels than the routing record lists stops here, at its null end.
            ASSERT_NE(*entry, nullptr);
            tPhysicalChannels where({tName((*entry)->name)});
            // One digit per name, c0, c1 and so on, which holds for up to ten channels.
            const std::u16string name = u"c" + std::u16string(1, char16_t(u'0' + i));
            auto* channel = dynamic_cast<tAORefactorChannelExpert*>(
                mExpert->createChannel(tName(name.c_str()), where.where, mStatus));
            ASSERT_NE(channel, nullptr);
            mChannels.push_back(channel);
        }
        ASSERT_EQ(mStatus.code, 0);
    }
    tAORefactorDeviceExpert& impl() { return *mExpert->getImplementation(); }
    tAORefactorTimingExpert& timing() { return *impl().getTimingExpert(); }
    nQVELR100::tAORefactorTimingSettings::tTimingRecord& record() {
        return timing().getSettingsManager().settings.record;
    }
    uint32_t timingID() { return timing().getTimingPrimitiveID(); }

    template <class T>
    static T& as(nQEXP200::iAttribute* found) {
        // A failed cast throws, so a wrong T ends the test here instead of handing back a null
        // reference.
        auto* typed = nQOBJ100::checkedCast<T>(static_cast<nQOBJ100::tObject*>(found));
        if (typed == nullptr) throw std::runtime_error("not of the type asked");
        return *typed;
    }
    template <class T>
    nQEXP200::tAttribute<T>& timingAttribute(nQATTR100::tAttributeID id) {
        nQSTAT100::tStatus2 status;
        return as<nQEXP200::tAttribute<T>>(timing().queryTimingAttributePtr(id, status));
    }
    template <class T>
    nQEXP200::tAttribute<T>& deviceAttribute(nQATTR100::tAttributeID id) {
        nQSTAT100::tStatus2 status;
        return as<nQEXP200::tAttribute<T>>(impl().queryDeviceAttributePtr(id, status));
    }
    template <class T>
    nQEXP200::tAttribute<T>& channelAttribute(std::size_t channel, nQATTR100::tAttributeID id) {
        nQSTAT100::tStatus2 status;
        return as<nQEXP200::tAttribute<T>>(
            mChannels.at(channel)->queryChannelAttributePtr(id, status));
    }
    // The framework's set of a user's value, which marks it requested for the task.
    template <class T, class tAttr>
    void request(tAttr& attribute, const T& value) {
        // A status of its own leaves mStatus alone. Writing with setCoercedValue instead changes
        // the value without the user's request, a difference several tests rely on.
        nQSTAT100::tStatus2 status;
        mFacade.setAttributeAsUser(attribute, value, status);
        ASSERT_EQ(status.code, 0) << "setting " << attribute.getID();
    }
    template <class T>
    void setTiming(nQATTR100::tAttributeID id, const T& value) {
        request<T>(timingAttribute<T>(id), value);
    }
    template <class T>
    void setDevice(nQATTR100::tAttributeID id, const T& value) {
        request<T>(deviceAttribute<T>(id), value);
    }
    // Sample-clock timing of that acquisition type.
    void timed(int32_t acquisition = kContinuous) {
        // A freshly built task is untimed until 4935 is set, so tests of untimed behaviour leave
        // this call out.
        setTiming<int32_t>(4935, kSampleClock);
        setTiming<int32_t>(4864, acquisition);
    }
    int32_t analyzeAndCompile() {
        // Starts from an empty status, since an earlier warning or error would change what is
        // reported. Both steps run on the same status, so compile also sees an error left by the
        // analysis.
        mStatus = nQSTAT100::tStatus2();
        impl().analyzeChannels(mStatus);
        impl().compile(mStatus);
        return mStatus.code;
    }
    std::vector<uint32_t> runtimeCalls(tCall kind, uint32_t primitiveID) {
        std::vector<uint32_t> links;
        // Gives linksModified for each match in call order, so the size is the number of such
        // calls since the runtime's record was last cleared.
        for (const auto& call : runtime().calls())
            if (call.call == kind && call.primitiveID == primitiveID)
                links.push_back(call.linksModified);
        return links;
    }

    tByClassPtr<tAODeviceExpert> mExpert;
    // Raw pointers, indexed in the routing record's order; build clears them along with the expert
    // they came from.
    std::vector<tAORefactorChannelExpert*> mChannels;
};

}  // namespace nQVELRU_TEST
