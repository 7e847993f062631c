/*
 * Drives a device expert one framework step at a time and sets up the board it runs on. Each
 * driver step gives the expert a fresh status, appends the resulting code to the step list and
 * returns it, so an earlier failure does not leak into a later step. createChannel returns the
 * channel expert instead, leaving its code in the list. The run method chains the steps and stops
 * early, while the fixture registers Dev1 with the store, the hardware configuration and the
 * routing library before a test starts.
 */
#include "support/tAITaskDriver.h"

#include <utility>

#include "package/deleteInstanceThroughClass.h"
#include "qexp/iAttributeCommittalStrategy.h"
#include "qexp/iControlProviderExpert.h"
#include "qexp/iDeviceExpertAccessor.h"
#include "qexp/iTerminalProviderExpert.h"
#include "qexp/tAttributeBase.h"
#include "qhwc/capabilities.h"
#include "qhwc/testing.h"
#include "qrtx2/testing.h"
#include "support/storedCalibrationImage.h"
#include "support/tTriggerTestSupport.h"

namespace nQVELRU_TEST {

// The status is dropped, so a failed deletion goes unreported.
void tDeleteByClass::operator()(nQOBJ100::tObject* object) const {
    nQSTAT100::tStatus2 status;
    nQVELR100::deleteInstanceThroughClass(object, status);
}

// When the class lookup gives null the result is null, and status keeps whatever the lookup left
// there.
nQOBJ100::tObject* newObjectByName(const char* name, int32_t& status) {
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(name, status);
    return cls != nullptr ? cls->newInstance(status) : nullptr;
}

// Returning the code lets callers test for a negative value; positive codes are recorded but do
// not stop run.
int32_t tTaskDriver::_record(const char* name, const nQSTAT100::tStatus2& status) {
    mSteps.push_back({name, status.code});
    return status.code;
}

int32_t tTaskDriver::initialize(nQEXP200::iTaskFacade& facade,
                                nCFGDB::IcfgdbObjectEZPtr configuration) {
    nQSTAT100::tStatus2 status;
    mExpert.initialize(facade, std::move(configuration), status);
    return _record("initialize", status);
}

int32_t tTaskDriver::link(nQEXP200::iDeviceExpert* parent,
                          const std::vector<nQEXP200::iDeviceExpert*>& children) {
    // One status passes through the parent and all children, so the whole linking counts as a
    // single step. With no parent and no children the expert is not called, yet the step is still
    // recorded.
    nQSTAT100::tStatus2 status;
    if (parent != nullptr) mExpert.setParentExpert(parent, status);
    for (nQEXP200::iDeviceExpert* child : children) mExpert.addChildExpert(child, status);
    return _record("link", status);
}

nQEXP200::iChannelExpert* tTaskDriver::createChannel(const tChannelRequest& request) {
    std::vector<nQSTR100::tCaseInsensitiveBasicString<char16_t>> names;
    for (const auto& name : request.physicalChannels) names.emplace_back(name);
    // The configuration is stored before the iterator is made because the iterator refers to it.
    // Holding it by unique_ptr keeps its address fixed when the vector grows with later channels.
    mConfigurations.push_back(
        std::make_unique<nQEXP200::tPhysicalChannelConfiguration>(std::move(names)));
    const nQEXP200::tPhysicalChannelConfigurationItr where(mConfigurations.back().get());
    nQSTAT100::tStatus2 status;
    nQEXP200::iChannelExpert* channel = mExpert.createChannel(
        nQSTR100::tCaseInsensitiveBasicString<char16_t>(request.name), where, status);
    _record("createChannel", status);
    return channel;
}

int32_t tTaskDriver::analyzeChannels() {
    nQSTAT100::tStatus2 status;
    mExpert.analyzeChannels(status);
    return _record("analyzeChannels", status);
}

int32_t tTaskDriver::analyzeTiming() {
    nQSTAT100::tStatus2 status;
    mExpert.analyzeTiming(status);
    return _record("analyzeTiming", status);
}

int32_t tTaskDriver::disableChannel(const std::u16string& name) {
    nQSTAT100::tStatus2 status;
    mExpert.disableChannel(nQSTR100::tCaseInsensitiveBasicString<char16_t>(name), status);
    return _record("disableChannel", status);
}

int32_t tTaskDriver::compile() {
    nQSTAT100::tStatus2 status;
    mExpert.compile(status);
    return _record("compile", status);
}

namespace {

template <class T>
class tCollectingAdder : public nQEXP200::iItemAdder<T> {
  public:
    explicit tCollectingAdder(std::vector<T>& items) : mItems(items) {}
    void add(const T& item, nQSTAT100::tStatus2&) override { mItems.push_back(item); }

  private:
    // Refers to the caller's vector, so an adder must not outlive it.
    std::vector<T>& mItems;
};

// The interface the expert answers through its accessor; -50004 when it has none.
template <class tInterface>
tInterface* queryInterface(nQEXP200::iDeviceExpert& expert, nQSTAT100::tStatus2& status) {
    tInterface* found = nullptr;
    if (auto* accessor = dynamic_cast<nQEXP200::iDeviceExpertAccessor*>(&expert))
        found = nQOBJ100::checkedCast<tInterface>(
            accessor->queryExpertInterface(tInterface::getInterfaceClass(), status));
    // An error already reported by the accessor is kept; a zero or positive code is replaced, so a
    // null result always comes with a negative code.
    if (found == nullptr && status.code >= 0) status.code = -50004;
    return found;
}

}  // namespace

int32_t tTaskDriver::controlLists(tControlLists& lists) {
    nQSTAT100::tStatus2 status;
    auto* provider = queryInterface<nQEXP200::iControlProviderExpert>(mExpert, status);
    if (provider == nullptr) return _record("controlLists", status);
    using tList = std::vector<nQRTL100::tControlOperation>;
    // Pairs each provider method with the list it fills, so the four phases share one loop and run
    // in this order.
    const std::pair<void (nQEXP200::iControlProviderExpert::*)(
                        nQEXP200::iControlProviderExpert::tAdder&, nQSTAT100::tStatus2&),
                    tList*>
        phases[] = {{&nQEXP200::iControlProviderExpert::addCommitOperations, &lists.commit},
                    {&nQEXP200::iControlProviderExpert::addStartOperations, &lists.start},
                    {&nQEXP200::iControlProviderExpert::addStopOperations, &lists.stop},
                    {&nQEXP200::iControlProviderExpert::addUncommitOperations, &lists.uncommit}};
    for (const auto& [add, list] : phases) {
        list->clear();
        tCollectingAdder<nQRTL100::tControlOperation> adder(*list);
        // A separate status per phase lets the later lists be filled even after an earlier phase
        // failed.
        nQSTAT100::tStatus2 own;
        (provider->*add)(adder, own);
        // The first negative code sticks, while a positive one gives way to any later nonzero
        // code. Phase codes 0, 200, -50, -60 therefore record -50.
        if (status.code >= 0 && own.code != 0) status = own;
    }
    return _record("controlLists", status);
}

int32_t tTaskDriver::terminals(std::vector<nQMEX200::tTerminal>& terminals, uint32_t& provided) {
    nQSTAT100::tStatus2 status;
    // Both outputs are reset before the query, so an expert without the interface leaves no
    // terminals and a zero flag from an earlier call.
    terminals.clear();
    provided = 0;
    if (auto* provider = queryInterface<nQMEX200::iTerminalProviderExpert>(mExpert, status)) {
        tCollectingAdder<nQMEX200::tTerminal> adder(terminals);
        provider->addTerminals(adder, provided, status);
    }
    return _record("terminals", status);
}

int32_t tTaskDriver::commitAttribute(nQEXP200::iAttribute& attribute) {
    nQSTAT100::tStatus2 status;
    auto* base = dynamic_cast<nQEXP200::tAttributeBase*>(&attribute);
    // An attribute that is not a tAttributeBase, or has no strategy, is left alone and the step is
    // recorded with the untouched status.
    if (base != nullptr && base->getCommittalStrategy() != nullptr)
        base->getCommittalStrategy()->commitAttribute(attribute, status);
    return _record("commitAttribute", status);
}

bool tTaskDriver::run(nQEXP200::iTaskFacade& facade, nCFGDB::IcfgdbObjectEZPtr configuration,
                      const std::vector<tChannelRequest>& channels) {
    // An early return leaves the steps taken so far in steps() and does not disable channels
    // already created.
    if (initialize(facade, std::move(configuration)) < 0) return false;
    if (link(nullptr, {}) < 0) return false;
    // Only the returned pointer decides here; the creation code can be read from steps().
    for (const auto& request : channels)
        if (createChannel(request) == nullptr) return false;
    if (analyzeChannels() < 0 || analyzeTiming() < 0) return false;
    // Channels created as a, b are disabled as b, a.
    for (auto it = channels.rbegin(); it != channels.rend(); ++it)
        if (disableChannel(it->name) < 0) return false;
    return true;
}

// The model is dereferenced, so it must not be null.
void tAIBoardFixture::setUpBoard(const nQVELRLP100::tDeviceModelRecord* model,
                                 uint32_t deviceFlag) {
    setUpBoardWithProductID(model->productId, deviceFlag);
}

void tAIBoardFixture::setUpBoardWithProductID(uint32_t productID, uint32_t deviceFlag) {
    mDeviceObject = nCFGDB::testing::addDevice(u"", kAIDev1, u"Dev1");
    nCFGDB::testing::setU32Property(mDeviceObject, 0x58C00010, productID);
    nCFGDB::testing::setU32Property(mDeviceObject, 0x58C00025, deviceFlag);
    nCFGDB::testing::setU32Property(mDeviceObject, 0x58C003E8, kOnboardMemory);
    // The newer boards' retriever reads its calibration from the store; so does the analog
    // trigger retriever of the boards that have one.
    const auto capability =
        nCFGDB::testing::addCapability(mDeviceObject, nQHWC100::calibrationCapabilityClassID());
    // The first table record with this product ID is taken. An ID outside the table leaves the
    // model null and so the trigger data empty, which selects the stored calibration image below.
    const nQVELRLP100::tDeviceModelRecord* model = nullptr;
    for (const auto* record : nQVELRLP100::kDeviceModelTable)
        if (record->productId == productID && model == nullptr) model = record;
    const std::vector<uint8_t> trigger =
        model != nullptr ? neutralTriggerCalibration(model) : std::vector<uint8_t>();
    nCFGDB::testing::setBlob(capability, 0xE2C00014,
                             trigger.empty() ? tStoredCalibrationImage().blob() : trigger);
    // The same GUID and name as in the store are used here and for the routing library, so lookups
    // in all three lead to one device.
    nQHWC100::testing::setDeviceIdentifier(kAIDev1, u"Dev1");
    nQRTX220::testing::addDevice(kAIDev1, u"Dev1");
}

// Needs a board set up first, as mDeviceObject is 0 until then.
nCFGDB::IcfgdbObjectEZPtr tAIBoardFixture::device() const {
    return nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(mDeviceObject));
}

}  // namespace nQVELRU_TEST
