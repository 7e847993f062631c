// Cost of handing a settings object to the runtime as a stream: writing it and reading it
// back, and the whole checked add of the runtime stand-in, against a plain copy of the same
// bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "qmior/eeprom/tEEPROMSettings.h"
#include "qobj/testing.h"
#include "qrtx2/testing.h"

namespace {

const nQOBJ100::tGUID kDevice(0x01020304, 0x0506, 0x0708, {1, 1, 2, 2, 3, 3, 4, 4});

void fill(nQVELR100::tEEPROMSettings& settings) {
    nQSTAT100::tStatus2 status;
    settings.identifier = nQRTL100::tGeneralIdentifier(kDevice, "tEEPROM", 0, status);
    settings.linkedPrimitiveID = 12;
    settings.setRuntimePrimitiveID(3, status);
}

void writeAndReadBack(benchmark::State& state) {
    nQVELR100::tEEPROMSettings source;
    fill(source);
    nQVELR100::tEEPROMSettings target;
    for (auto _ : state) {
        int32_t status = 0;
        nQOBJ100::tRecordingObjectWriter writer;
        source.writeExternal(writer, status);
        nQOBJ100::tBytesObjectReader reader(writer.bytes());
        target.readExternal(reader, status);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(target.linkedPrimitiveID);
    }
}
BENCHMARK(writeAndReadBack);

void plainCopyOfTheBytes(benchmark::State& state) {
    nQVELR100::tEEPROMSettings source;
    fill(source);
    int32_t status = 0;
    nQOBJ100::tRecordingObjectWriter writer;
    source.writeExternal(writer, status);
    const std::vector<uint8_t>& bytes = writer.bytes();
    for (auto _ : state) {
        std::vector<uint8_t> copy(bytes.size());
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(plainCopyOfTheBytes);

void checkedUpdateInTheRuntime(benchmark::State& state) {
    nQVELR100::tEEPROMSettings settings;
    fill(settings);
    nQRTX220::testing::tRecordingSettingsManager runtime;
    nQSTAT100::tStatus2 status;
    nQRTL100::tEnvironmentID environment(1, 0, status);
    settings.setRuntimePrimitiveID(runtime.reservePrimitiveID(status), status);
    runtime.addSettings(settings, "nQVELR100::tZORAEEPROMSupervisor", environment, status);
    for (auto _ : state) {
        runtime.updateSettings(settings, environment, 0, status);
        runtime.clearCalls();
    }
    if (status.code != 0) state.SkipWithError("the runtime refused the settings");
}
BENCHMARK(checkedUpdateInTheRuntime);

}  // namespace
