// Reads arbitrary bytes as stored calibration: as a content-map header, and as the calibration
// blob of a device through each calibration-data retriever. Nothing may read outside the bytes
// (the sanitizers watch), a failure must leave the coefficient list as it was, a success must
// answer coefficients within their limits, and every store reference must be given back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qhwc/capabilities.h"
#include "qmiop/tDravikOstrelEEPROMContentMap.h"
#include "qmiorlp/tCalRanges.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/ai/iAICalibrationDataRetriever.h"
#include "qmiox/ao/iAOCalibrationDataRetriever.h"
#include "qmiox/iAnalogTriggerCalibrationDataRetriever.h"
#include "qobj/tClass.h"

namespace {

namespace R = nQVELRLP100;
namespace T = nCFGDB::testing;
using nQVELR100::tScaledRange;

// Calls abort directly because NDEBUG would compile an assert away. The fuzzer sees the abort as a
// crash and reports the input that broke the rule.
void check(bool condition) {
    if (!condition) std::abort();
}

const tScaledRange* const kRanges[] = {nullptr,
                                       R::kRangeBipolar10V,
                                       R::kRangeBipolar5V,
                                       R::kRangeBipolar2V,
                                       R::kRangeBipolar1V,
                                       R::kRangeBipolar2500mV,
                                       R::kRangeBipolar1250mV};

// Imports the input as a header, then asks for 6 x 4 x 6 x 5 x 7 = 5040 block offsets (kinds,
// layouts, modes, indexes, ranges). The loops go one step past both ends of the accepted kinds (15
// to 18) and layouts (1 and 2), so refusals are exercised as well as answers.
void fuzzContentMap(const uint8_t* data, size_t size) {
    nQVELP100::tDravikOstrelEEPROMContentMap map(nullptr);
    nQSTAT100::tStatus2 status;
    map.importHeader(data, static_cast<uint32_t>(size), status);
    if (status.code < 0) {
        // A null buffer has to import without error, and so does a buffer of 20 bytes or more. The
        // read of data[19] further down relies on shorter input being refused here.
        check(data != nullptr && size < 20);
        return;
    }
    map.setAbsoluteOffsets(0, status);
    for (uint32_t kind = 14; kind <= 19; ++kind)
        for (uint32_t layout = 0; layout <= 3; ++layout)
            for (uint32_t mode = 0; mode <= 5; ++mode)
                for (uint32_t index : {0u, 1u, 3u, 255u, 0xFFFFFFFFu})
                    for (const tScaledRange* range : kRanges) {
                        // A fresh status per lookup keeps a refused combination from carrying its
                        // error into the next one.
                        nQSTAT100::tStatus2 s;
                        uint32_t offset = 0;
                        uint32_t blockSize = 0;
                        map.getBlockOffset(kind, layout, index, range, mode, offset, blockSize, s);
                        if (s.code < 0) continue;
                        check(kind >= 15 && kind <= 18 && (layout == 1 || layout == 2));
                        check(offset >= 16);
                        // A null buffer leaves the geometry of the empty map.
                        const uint8_t stored =
                            data != nullptr ? data[layout == 1 ? 13 : 19] : uint8_t{0};
                        // Layout 1 takes its block size from byte 13 of the header and layout 2
                        // from byte 19: with data[13] = 8, a layout 1 answer has to be 8.
                        check(blockSize == stored);
                    }
}

// Creates a retriever by class name and owns it for the scope. The interface pointer refers to
// that same object, so the destructor gives the object back through its class and leaves the
// retriever pointer alone.
template <class tInterface>
struct tInstance {
    explicit tInstance(const char* name) {
        int32_t status = 0;
        cls = nQOBJ100::tClass::forName(name, status);
        if (cls != nullptr) object = cls->newInstance(status);
        retriever = nQOBJ100::checkedCast<tInterface>(object);
        check(retriever != nullptr);
    }
    ~tInstance() {
        int32_t status = 0;
        if (object != nullptr) cls->deleteInstance(object, status);
    }
    nQOBJ100::tClass* cls = nullptr;
    nQOBJ100::tObject* object = nullptr;
    tInterface* retriever = nullptr;
};

// Builds a store with one device whose calibration capability carries the input as its blob. The
// reset comes first so that one retriever does not meet the device made for another. The bytes go
// in as a copy held by a vector, not as a pointer to the fuzzer's buffer.
nCFGDB::IcfgdbObjectEZPtr deviceWithBlob(const uint8_t* data, size_t size) {
    T::reset();
    const T::tObjectID device = T::addDevice(u"", nQOBJ100::tGUID(), u"Dev1");
    T::setU32Property(device, 0x58C00025, 0);
    const T::tObjectID capability =
        T::addCapability(device, nQHWC100::calibrationCapabilityClassID());
    T::setBlob(capability, 0xE2C00014, std::vector<uint8_t>(data, data + size));
    return nCFGDB::IcfgdbObjectEZPtr(T::objectFor(device));
}

// Comparisons with NaN are false, so a NaN coefficient counts as outside its limits.
bool within(double value, double lower, double upper) { return value >= lower && value <= upper; }

void fuzzAI(const R::tDeviceModelRecord* model, const uint8_t* data, size_t size) {
    tInstance<nQVELX100::iAICalibrationDataRetriever> ai(
        model->calibration->aiCalibrationDataRetriever);
    nQSTAT100::tStatus2 status;
    ai.retriever->initialize(deviceWithBlob(data, size), model, status);
    // The device pointer passed above was a temporary and is gone by now, so a count above 0 means
    // that initialize kept a reference. This is checked before the status because it must hold
    // after a failure too.
    check(T::heldReferences() == 0);
    if (status.code < 0) return;
    for (const tScaledRange* range : kRanges)
        for (const char16_t* name :
             {u"ai0", u"ai1", u"ai3", u"ai", u"ai4", u"ai255", u"ai999999999"}) {
            nQSTAT100::tStatus2 s;
            // The 42.0 is a sentinel. Results are appended after it, so success gives 1 + 4 = 5
            // entries with the offset at index 1 and the gain at index 2, and failure leaves the
            // single entry.
            std::vector<double> coefficients = {42.0};
            ai.retriever->getScalingCoefficients(coefficients, range, 1, name, s);
            check(coefficients[0] == 42.0);
            if (s.code < 0) {
                check(coefficients.size() == 1);
                continue;
            }
            check(coefficients.size() == 5);
            const R::tCalRangeRow* row =
                R::tCalRanges::findByRange(model->calibration->calibrationRanges, range, s);
            check(row != nullptr);
            check(within(coefficients[1], row->values->offsetMinimum, row->values->offsetMaximum));
            check(within(coefficients[2], row->values->gainMinimum, row->values->gainMaximum));
        }
}

void fuzzAO(const R::tDeviceModelRecord* model, const uint8_t* data, size_t size) {
    tInstance<nQVELX100::iAOCalibrationDataRetriever> ao(
        model->calibration->aoCalibrationDataRetriever);
    nQSTAT100::tStatus2 status;
    ao.retriever->initialize(deviceWithBlob(data, size), model, status);
    check(T::heldReferences() == 0);
    if (status.code < 0) return;
    for (uint32_t id = 0; id <= 12; ++id)
        for (uint32_t channel : {0u, 1u, 3u, 1000u, 0xFFFFFFFFu}) {
            nQSTAT100::tStatus2 s;
            std::vector<double> coefficients;
            ao.retriever->getCoefficients(coefficients, id, channel, s);
            if (s.code < 0) {
                check(coefficients.empty());
                continue;
            }
            check(coefficients.size() == 2);
            // Limits are looked up for id 0; for the other ids the count of two is all that is
            // checked.
            if (id == 0) {
                const R::tCalIdRow* row =
                    R::tCalRanges::findById(model->calibration->calibrationRanges, 0, s);
                check(within(coefficients[0], row->values->offsetMinimum,
                             row->values->offsetMaximum));
                check(within(coefficients[1], row->values->gainMinimum, row->values->gainMaximum));
            }
        }
}

// Carries on after a failed initialize, unlike the AI and AO checks: both getters must then answer
// 0.0, as they must for a channel past the model's count. With a channelCount of 8, channel 7 may
// have a gain and channel 8 must not.
void fuzzAnalogTrigger(const R::tDeviceModelRecord* model, const uint8_t* data, size_t size) {
    tInstance<nQVELX100::iAnalogTriggerCalibrationDataRetriever> at(
        model->calibration->analogTriggerCalibrationDataRetriever);
    nQSTAT100::tStatus2 status;
    at.retriever->initialize(deviceWithBlob(data, size), model, status);
    check(T::heldReferences() == 0);
    for (const tScaledRange* range : kRanges)
        for (uint32_t channel : {0u, 3u, 7u, 8u, 0xFFFFFFFFu})
            for (uint32_t comparator : {0u, 1u}) {
                nQSTAT100::tStatus2 s;
                const double gain = at.retriever->getGain(range, channel, comparator, s);
                const double offset = at.retriever->getOffset(range, channel, comparator, s);
                if (status.code < 0 || channel >= model->analogInput->channelCount) {
                    check(gain == 0.0 && offset == 0.0);
                }
            }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzContentMap(data, size);
    for (const R::tDeviceModelRecord* model : R::kDeviceModelTable) {
        if (model->calibration->calibrationRanges != nullptr) {
            fuzzAI(model, data, size);
            fuzzAO(model, data, size);
        }
        if (std::string(model->calibration->analogTriggerCalibrationDataRetriever) != "")
            fuzzAnalogTrigger(model, data, size);
    }
    // Drops the last device and its blob, so that nothing from this input is left in the store for
    // the next.
    T::reset();
    return 0;
}
