// A newer board on the test's machine with what its calibration library and calibrators work
// through: the EEPROM storage (self-calibration area selected), the calibration PWM and the
// analog output runtime over the stand-ins, an AI runtime that samples the board model, and
// the library. Waits are journalled in microseconds.
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qhost/testing.h"
#include "qmior/cal/aoRefactor/tAORefactorRuntimeManager.h"
#include "qmior/cal/managers/tAIRuntimeManager.h"
#include "qmior/cal/managers/tCalPWMRuntimeManager.h"
#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"
#include "qmior/dravik/cal/tDravikSWCalibrationLib.h"
#include "qmior/tBaseMIOCalibrationManager.h"
#include "qmiorlp/tCalRanges.h"
#include "qrtl/tDriverProxy.h"
#include "qrtl/testing.h"
#include "support/modelNamed.h"
#include "support/tDravikBoardModel.h"
#include "support/tEEPROMBoard.h"
#include "support/tFakeAIRuntimeManager.h"

namespace nQVELRU_TEST {

// A calibration element by {element, group, channel, range, index}.
struct tElementKey {
    uint32_t element = 0, group = 0, channel = 0;
    const nQVELR100::tScaledRange* range = nullptr;
    uint32_t index = 0;
};

class tDravikCalibrationBench {
  public:
    explicit tDravikCalibrationBench(const std::string& modelName, bool simulatedChain = false)
        : tDravikCalibrationBench(modelNamed(modelName), simulatedChain) {}
    // The model may be a test's changed copy of a table row; it must outlive the bench.
    // With the simulated chain the AI runtime is the library's own, else the fake.
    explicit tDravikCalibrationBench(const nQVELRLP100::tDeviceModelRecord& record,
                                     bool simulatedChain = false)
        : model(record), device(addEEPROMBoard(record.productId)) {
        nQHOST::testing::setSleeperResolutionUnit(2);
        board.device = device;
        storage.attach(&handle, status);
        storage.open(status);
        storage.setArea(nQVELR100::tMIOEEPROMRuntimeManager::kSelfCalibrationArea, status);
        pwm = std::make_unique<nQVELR100::tCalPWMRuntimeManager>("", device, &model, status);
        ao = std::make_unique<nQVELR100::tAORefactorRuntimeManager>("", device, &model, status);
        if (simulatedChain) {
            ai = std::make_unique<nQVELR100::tAIRuntimeManager>(&handle, &model, status);
        } else {
            auto fake = std::make_unique<tFakeAIRuntimeManager>(device);
            fakeAI = fake.get();
            ai = std::move(fake);
        }
        library = std::make_unique<nQVELR100::tDravikSWCalibrationLib>();
        useModel();
    }
    ~tDravikCalibrationBench() {
        nQSTAT100::tStatus2 closing;
        library.reset();
        ai.reset();
        ao.reset();
        pwm.reset();
        storage.close(closing);
    }

    // The board model, as it stands now, behind every acquisition.
    void useModel() { nQEXP200::testing::setAISignalModel(board.signal()); }
    void initializeLibrary(nQSTAT100::tStatus2& s) {
        library->initialize(&storage, ai.get(), ao.get(), pwm.get(), &model, s);
    }
    // The library's parameters as the calibrators set them.
    void setCalibratorParameters() {
        library->setSampleClockDivisor(83);
        library->setPWMTimebase(40000000);
        library->setPWMSettleScale(30000.0);
    }
    void storeReferenceValue(float volts) {
        nQVELR100::writeSingleField(storage, nQVELR100::kReferenceValueField, volts, status);
    }

    // Every element of the self-calibration area, as singles.
    std::map<std::tuple<uint32_t, uint32_t, uint32_t, std::array<uint8_t, 16>, uint32_t>, float>
    elements() const {
        std::map<std::tuple<uint32_t, uint32_t, uint32_t, std::array<uint8_t, 16>, uint32_t>, float>
            out;
        nQVELRK::tEEPROMPart image;
        if (!nQRTL100::testing::eepromImage(device, image)) return out;
        for (const auto& [key, bytes] : image.elements) {
            if (std::get<0>(key) != nQVELRK::tEEPROMPart::kSelfCalibrationArea || bytes.size() != 4)
                continue;
            float value = 0;
            std::memcpy(&value, bytes.data(), 4);
            out[{std::get<1>(key), std::get<2>(key), std::get<3>(key), std::get<4>(key),
                 std::get<5>(key)}] = value;
        }
        return out;
    }
    static std::array<uint8_t, 16> rangeBytes(const nQVELR100::tScaledRange& range) {
        std::array<uint8_t, 16> bytes{};
        const nQVELR100::tScaledValue* ends[2] = {&range.minimum, &range.maximum};
        for (int e = 0; e < 2; ++e) {
            std::memcpy(&bytes[8 * e], &ends[e]->mantissa, 4);
            std::memcpy(&bytes[8 * e + 4], &ends[e]->exponent, 2);
            std::memcpy(&bytes[8 * e + 6], &ends[e]->unit, 2);
        }
        return bytes;
    }
    // The element, or NaN when it was not written.
    float element(const tElementKey& key) const {
        const auto all = elements();
        const auto found =
            all.find({key.element, key.group, key.channel, rangeBytes(*key.range), key.index});
        return found != all.end() ? found->second : std::numeric_limits<float>::quiet_NaN();
    }
    // From now on, waits() answers only later waits.
    void markWaits() { mWaitMark = nQHOST::testing::sleeps().size(); }
    // Every wait since the mark, in microseconds.
    std::vector<uint64_t> waits() const {
        std::vector<uint64_t> out;
        const auto& sleeps = nQHOST::testing::sleeps();
        for (size_t i = mWaitMark; i < sleeps.size(); ++i) out.push_back(sleeps[i].amount);
        return out;
    }

    const nQVELRLP100::tDeviceModelRecord& model;
    nQOBJ100::tGUID device;
    tDravikBoardModel board;
    nQSTAT100::tStatus2 status;  // the set-up's
    nQRTL120::tDriverProxy handle{device};
    nQVELR100::tMIOEEPROMRuntimeManager storage;
    std::unique_ptr<nQVELR100::tCalPWMRuntimeManager> pwm;
    std::unique_ptr<nQVELR100::tAORefactorRuntimeManager> ao;
    std::unique_ptr<nQVELR100::iAIRuntimeManager> ai;
    tFakeAIRuntimeManager* fakeAI = nullptr;  // the AI runtime when it is the fake
    std::unique_ptr<nQVELR100::tDravikSWCalibrationLib> library;

  private:
    size_t mWaitMark = 0;
};

}  // namespace nQVELRU_TEST
