// Replays the seed corpus of the settings-stream fuzz target in the normal build, and every
// registered settings class's own default stream with each of its truncations.
#define QVELRU_FUZZ_REPLAY
#include "fuzz/settingsStreams_fuzz.cpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/tStandInFixture.h"

namespace {

using tSettingsStreamsFuzzCorpus = nQVELRU_TEST::tStandInFixture;

TEST_F(tSettingsStreamsFuzzCorpus, EverySeedReadsSafely) {
    const auto corpus =
        std::filesystem::path(__FILE__).parent_path() / "corpus" / "settingsStreams";
    std::size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        nQVELRU_FUZZ::checkSettingsStream(bytes.data(), bytes.size());
        ++seeds;
    }
    EXPECT_GE(seeds, 6u);
}

TEST_F(tSettingsStreamsFuzzCorpus, EveryDefaultStreamAndItsTruncations) {
    const auto names = nQVELRU_FUZZ::settingsNamesForFuzzing();
    for (std::size_t index = 0; index < names.size(); ++index) {
        nQVELRU_FUZZ::tCreated created(names[index]);
        if (created.streamed == nullptr) continue;
        SCOPED_TRACE(names[index]);
        nQOBJ100::tRecordingObjectWriter writer;
        int32_t status = 0;
        created.streamed->writeExternal(writer, status);
        std::vector<uint8_t> input{static_cast<uint8_t>(index)};
        input.insert(input.end(), writer.bytes().begin(), writer.bytes().end());
        for (std::size_t length = 1; length <= input.size(); ++length)
            nQVELRU_FUZZ::checkSettingsStream(input.data(), length);
    }
}

}  // namespace
