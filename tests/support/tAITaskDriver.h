// What analog input task tests stand on: Dev1 in the configuration store and the hardware
// configuration for one board model, the framework's task facade with its runtime, and a driver
// that takes a device expert through the framework's calling order.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qexp/iAttribute.h"
#include "qexp/iDeviceExpert.h"
#include "qexp/tAttribute.h"
#include "qexp/tPhysicalChannelConfiguration.h"
#include "qexp/tTerminal.h"
#include "qexp/testing.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qobj/tClass.h"
#include "qobj/tGUID.h"
#include "qrtl/tControlOperation.h"
#include "support/tStandInFixture.h"

namespace nQVELRU_TEST {

inline const nQOBJ100::tGUID kAIDev1(0x51515151, 0x2222, 0x3333, {4, 4, 5, 5, 6, 6, 7, 7});

// Deletes an object made by class name through its class.
struct tDeleteByClass {
    void operator()(nQOBJ100::tObject* object) const;
};
template <class T>
using tByClassPtr = std::unique_ptr<T, tDeleteByClass>;

// An instance of the named class as a T; null (the instance given back) when it is none.
nQOBJ100::tObject* newObjectByName(const char* name, int32_t& status);
template <class T>
tByClassPtr<T> newByName(const char* name) {
    int32_t status = 0;
    nQOBJ100::tObject* object = newObjectByName(name, status);
    T* typed = nQOBJ100::checkedCast<T>(object);
    if (typed == nullptr) tDeleteByClass()(object);
    return tByClassPtr<T>(typed);
}

// One channel to create: its name and its physical channels, from the accessory (if any) down
// to the board.
struct tChannelRequest {
    std::u16string name;
    std::vector<std::u16string> physicalChannels;  // the first one is used
};

// The framework's calling order over one device expert, each step's code kept in order:
// initialize, links, channels, analysis, compile, the control lists and terminals, changes on
// the committed task, channel removal.
class tTaskDriver {
  public:
    struct tStep {
        std::string name;
        int32_t code;
    };

    explicit tTaskDriver(nQEXP200::iDeviceExpert& expert) : mExpert(expert) {}

    int32_t initialize(nQEXP200::iTaskFacade& facade, nCFGDB::IcfgdbObjectEZPtr configuration);
    int32_t link(nQEXP200::iDeviceExpert* parent,
                 const std::vector<nQEXP200::iDeviceExpert*>& children);
    // The channel expert or null.
    nQEXP200::iChannelExpert* createChannel(const tChannelRequest& request);
    int32_t analyzeChannels();
    int32_t analyzeTiming();
    int32_t disableChannel(const std::u16string& name);
    int32_t compile();
    // The four lists of the expert's control-provider interface, each from a fresh status.
    struct tControlLists {
        std::vector<nQRTL100::tControlOperation> commit, start, stop, uncommit;
    };
    int32_t controlLists(tControlLists& lists);
    // The terminals of the expert's terminal-provider interface and its provided flag.
    int32_t terminals(std::vector<nQMEX200::tTerminal>& terminals, uint32_t& provided);
    // A change of an attribute on the committed task: its committal strategy, when it has one.
    int32_t commitAttribute(nQEXP200::iAttribute& attribute);
    // initialize, link (no parent, no children), createChannel per request, analyzeChannels,
    // analyzeTiming, then disableChannel per request in reverse; false at the first failure.
    bool run(nQEXP200::iTaskFacade& facade, nCFGDB::IcfgdbObjectEZPtr configuration,
             const std::vector<tChannelRequest>& channels);

    const std::vector<tStep>& steps() const { return mSteps; }

  private:
    int32_t _record(const char* name, const nQSTAT100::tStatus2& status);

    nQEXP200::iDeviceExpert& mExpert;
    std::vector<tStep> mSteps;
    // Configurations handed to createChannel live as long as the driver.
    std::vector<std::unique_ptr<nQEXP200::tPhysicalChannelConfiguration>> mConfigurations;
};

// Dev1 of one board model: its store object (product id, device flag, onboard memory), its
// identifier in the hardware configuration and in the routing library's device table.
class tAIBoardFixture : public tStandInFixture {
  protected:
    static constexpr uint32_t kOnboardMemory = 1u << 20;

    // Board setup; the model's product id unless another is given.
    void setUpBoard(const nQVELRLP100::tDeviceModelRecord* model, uint32_t deviceFlag = 0);
    void setUpBoardWithProductID(uint32_t productID, uint32_t deviceFlag = 0);
    // A fresh reference to Dev1's store object.
    nCFGDB::IcfgdbObjectEZPtr device() const;

    nCFGDB::testing::tObjectID mDeviceObject = 0;
    nQEXP200::testing::tRuntimeTaskFacade mFacade;
    nQSTAT100::tStatus2 mStatus;
};

// An attribute an expert answered, as the type the test expects; throws for another.
template <class T>
nQEXP200::tAttribute<T>& attributeAs(nQEXP200::iAttribute* attribute) {
    auto* typed =
        nQOBJ100::checkedCast<nQEXP200::tAttribute<T>>(static_cast<nQOBJ100::tObject*>(attribute));
    if (typed == nullptr) throw std::runtime_error("not of the type asked");
    return *typed;
}

// The framework's set of a user's value through the task facade; the code it left.
template <class T, class tAttr>
int32_t setAsUser(nQEXP200::testing::tTaskFacade& facade, tAttr& attribute, const T& value) {
    nQSTAT100::tStatus2 status;
    facade.setAttributeAsUser(attribute, value, status);
    return status.code;
}

}  // namespace nQVELRU_TEST
