/*
 * Answers capability queries for one device from values read once. Initialization takes the
 * product number from the device's configuration storage, finds the model record for it and
 * reduces that record to the few values in mFields. The supported getters pass through _answer,
 * which gives zero and an error unless initialization succeeded. The unsupported queries skip that
 * check and report kErrNotSupportedByProxy in any state, along with a fixed answer.
 */
#include "qmior/tPDXDeviceCapabilities.h"

#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qhwc/tQDCConfiguration.h"
#include "qmior/getCfgdbU32Property.h"
#include "qmior/status.h"
#include "qmior/tNetworkVersion.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tPDXDeviceCapabilities, nQPDX000::tBaseDeviceCapabilities)

namespace {
constexpr const char* kSource = tPDXDeviceCapabilities::kSourceFile;
}

// Each part of the record may be absent. Fields whose part is missing, or whose value is not
// handled here, keep the defaults of tPowerupFields.
tPowerupFields readPowerupFields(const nQVELRLP100::tDeviceModelRecord& model) {
    tPowerupFields fields;
    if (model.staticDIO != nullptr) {
        // Capability 1 gives flags 1 and 0, while 2 and 3 give 1 and 1. For 0 and 4 only the first
        // flag is set, to 0, and the second keeps its default.
        switch (model.staticDIO->powerUpStateCapability) {
            case 0:
            case 4:
                fields.powerupStatesFlag = 0;
                break;
            case 1:
                fields.powerupStatesFlag = 1;
                fields.secondPowerupFlag = 0;
                break;
            case 2:
            case 3:
                fields.powerupStatesFlag = 1;
                fields.secondPowerupFlag = 1;
                break;
            default:
                break;
        }
    }
    // The width follows the engine, but only for a model that has counters: 24 for ZORA, 32 for
    // Dravik, the default for any other tag.
    if (model.routing != nullptr && model.routing->counters != nullptr) {
        if (model.engineTag == nQVELRLP100::kEngineTagZORA) fields.counterWidth = 24;
        if (model.engineTag == nQVELRLP100::kEngineTagDravik) fields.counterWidth = 32;
    }
    // The auxiliary record's third entry.
    if (model.auxiliary != nullptr && model.auxiliary->auxiliaryValue != nullptr)
        fields.auxiliaryValue = *model.auxiliary->auxiliaryValue;
    return fields;
}

tPDXDeviceCapabilities::tPDXDeviceCapabilities() = default;
tPDXDeviceCapabilities::~tPDXDeviceCapabilities() = default;

void tPDXDeviceCapabilities::initialize(nQEXP200::iTaskFacade* facade,
                                        nCFGDB::IcfgdbObjectEZPtr device,
                                        nQSTAT100::tStatus2& status) {
    if (!mInit.begin(status, kSource, __LINE__)) return;
    // Created only after begin() has agreed, so a refused second call never reaches end() and
    // leaves the state alone. It must stand before _initialize, whose early returns it covers.
    nQVELX100::tInitializationScope scope(mInit, status);
    _initialize(facade, device, status);
}

void tPDXDeviceCapabilities::_initialize(nQEXP200::iTaskFacade* facade,
                                         const nCFGDB::IcfgdbObjectEZPtr& device,
                                         nQSTAT100::tStatus2& status) {
    nQPDX000::tBaseDeviceCapabilities::initialize(facade, device, status);
    if (status.code < 0) return;
    if (!device) {
        setError(status, kErrNullPointer, kSource, __LINE__);
        return;
    }

    nQHWC100::tQDCConfiguration hardware;
    nCFGDB::IcfgdbStorage* storage = nullptr;
    const HRESULT fetched = device->getStorage(&storage);
    if (FAILED(fetched)) nQVELX100::setCfgdbFailure(status, fetched, kSource, __LINE__);
    hardware.initialize2(storage, status);
    // Gives back the reference from getStorage before any return, whether or not initialize2
    // succeeded.
    if (storage != nullptr) storage->Release();
    if (status.code >= 0) {
        nQOBJ100::tGUID guid;
        const HRESULT answered = device->getDeviceGUID(&guid);
        if (FAILED(answered)) nQVELX100::setCfgdbFailure(status, answered, kSource, __LINE__);
        const uint32_t productId = hardware.getDeviceConfiguration().getProductNumber(guid, status);
        // Stored only under a clean status; the number returned along with an error is discarded.
        if (status.code >= 0) mProductId = productId;
    }
    if (status.code < 0) {
        // finalize gets a fresh status, so it does not start from the error already held; its
        // result is merged into that error afterwards.
        nQSTAT100::tStatus2 scratch;
        hardware.finalize(scratch);
        mergeStatus(status, scratch);
        return;
    }
    hardware.finalize(status);

    int32_t found = 0;
    const nQVELRLP100::tDeviceModelRecord* model =
        nQVELRLP100::findDeviceModelRecord(mProductId, found);
    if (model == nullptr) {
        // A lookup that failed passes on its own negative code; a null record with found at 0 or
        // above means the product is not known.
        setError(status, found < 0 ? found : kErrUnknownProduct, kSource, __LINE__);
        return;
    }
    mFields = readPowerupFields(*model);
}

// T{} gives 0 or 0.0 for the types used here. The line comes from the calling getter, so the error
// points to the query and not to this helper.
template <class T>
T tPDXDeviceCapabilities::_answer(T field, nQSTAT100::tStatus2& status, uint32_t line) const {
    return mInit.check(status, kSource, line) ? field : T{};
}

template <class T>
T tPDXDeviceCapabilities::_unsupported(T answer, nQSTAT100::tStatus2& status, uint32_t line) const {
    setError(status, kErrNotSupportedByProxy, kSource, line);
    return answer;
}

uint32_t tPDXDeviceCapabilities::getSecondPowerupFlag(nQSTAT100::tStatus2& status) {
    return _answer(mFields.secondPowerupFlag, status, __LINE__);
}
uint32_t tPDXDeviceCapabilities::zeroQuery12(nQSTAT100::tStatus2& status) {
    return _answer(0u, status, __LINE__);
}
uint32_t tPDXDeviceCapabilities::getPowerupStatesFlag(nQSTAT100::tStatus2& status) {
    return _answer(mFields.powerupStatesFlag, status, __LINE__);
}
// The constant is guarded too: before a successful initialize the answer is 0 with an error, not
// 1.
uint32_t tPDXDeviceCapabilities::oneQuery20(nQSTAT100::tStatus2& status) {
    return _answer(1u, status, __LINE__);
}
uint32_t tPDXDeviceCapabilities::getProductId(nQSTAT100::tStatus2& status) {
    return _answer(mProductId, status, __LINE__);
}
uint32_t tPDXDeviceCapabilities::getCounterWidth(nQSTAT100::tStatus2& status) {
    return _answer(mFields.counterWidth, status, __LINE__);
}
double tPDXDeviceCapabilities::getAuxiliaryValue(nQSTAT100::tStatus2& status) {
    return _answer(mFields.auxiliaryValue, status, __LINE__);
}

uint32_t tPDXDeviceCapabilities::unsupportedU32Query13(nQSTAT100::tStatus2& status) {
    return _unsupported(0u, status, __LINE__);
}
uint32_t tPDXDeviceCapabilities::unsupportedU32Query14(nQSTAT100::tStatus2& status) {
    return _unsupported(0u, status, __LINE__);
}
// Cannot use _unsupported, which returns by value; the reference must point to a string that
// outlives the call.
const std::string& tPDXDeviceCapabilities::unsupportedTextQuery15(nQSTAT100::tStatus2& status) {
    setError(status, kErrNotSupportedByProxy, kSource, __LINE__);
    return getStaticEmptyNarrowText();
}
// This answer and the two below are nonzero although the query fails, so a caller has to look at
// the status, not at the value.
double tPDXDeviceCapabilities::unsupportedF64Query16(nQSTAT100::tStatus2& status) {
    return _unsupported(1e7, status, __LINE__);
}
double tPDXDeviceCapabilities::unsupportedF64Query17(nQSTAT100::tStatus2& status) {
    return _unsupported(0.001, status, __LINE__);
}
double tPDXDeviceCapabilities::unsupportedF64Query18(nQSTAT100::tStatus2& status) {
    return _unsupported(429.4967295, status, __LINE__);
}

void registerPDXDeviceCapabilitiesClass(tStaticObjectList& list) {
    list.registerClass<tPDXDeviceCapabilities>("nQVELR100::tPDXDeviceCapabilities");
}

}  // namespace nQVELR100
