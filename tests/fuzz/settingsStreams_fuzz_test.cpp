// Every registered settings class's own default stream, and each of its truncations, through
// the settings-stream fuzz target (its seed corpus is replayed by the fuzz CMake).
#include "fuzz/settingsStreams_fuzz.cpp"

#include <gtest/gtest.h>

#include "qobj/tRecordingObjectWriter.h"
#include "support/registeredClassNames.h"
#include "support/tStandInFixture.h"

namespace {

using tSettingsStreamsFuzz = nQVELRU_TEST::tStandInFixture;

TEST_F(tSettingsStreamsFuzz, EveryDefaultStreamAndItsTruncations) {
    std::size_t streamed = 0;
    for (const auto& entry : nQVELRU_TEST::kRegisteredClassNames) {
        tInstance created{std::string(entry.name)};
        if (created.settings == nullptr) continue;
        SCOPED_TRACE(std::string(entry.name));
        nQOBJ100::tRecordingObjectWriter writer;
        int32_t status = 0;
        created.settings->writeExternal(writer, status);
        ASSERT_GE(status, 0);
        const auto& bytes = writer.bytes();
        for (std::size_t length = 0; length <= bytes.size(); ++length)
            LLVMFuzzerTestOneInput(bytes.data(), length);
        ++streamed;
    }
    EXPECT_GT(streamed, 0u);
}

}  // namespace
