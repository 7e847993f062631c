// Replays the seed corpus of the case-folding fuzz target in the normal build.
#define QVELRU_FUZZ_REPLAY
#include "fuzz/caseFolding_fuzz.cpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// A mismatch inside checkCaseFolding aborts the process, so this test's own expectation only
// covers how many seeds were replayed.
TEST(CaseFoldingFuzzCorpus, EverySeedAgreesWithTheReference) {
    const auto corpus = std::filesystem::path(__FILE__).parent_path() / "corpus" / "caseFolding";
    std::size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        nQVELRU_FUZZ::checkCaseFolding(bytes.data(), bytes.size());
        ++seeds;
    }
    // Keeps an emptied corpus directory from passing without a single comparison.
    EXPECT_GE(seeds, 8u);
}

}  // namespace
