/*
 * Checks that a stream failure among the first three values keeps the wait settings from asking
 * for the rest. The two stream doubles take calls regardless of status and set a failure on the
 * call whose number they were built with, so the recorded calls show exactly where the settings
 * stop. The test drives writeExternal and readExternal directly and looks at the calls, the status
 * and the fields left unread.
 */
#include "qmior/aoRefactor/tAOWaitForNextSampleClockSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qobj/iObjectStream.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

constexpr int32_t kStreamFailure = -4711;

// A writer and a reader that take every call, whatever the status, and fail the n-th: they
// show which values the settings still ask for after a failure.
class tEveryCallWriter : public nQOBJ100::iObjectWriter {
  public:
    explicit tEveryCallWriter(int failAt) : mFailAt(failAt) {}
    void writeString(const std::string&, int32_t& status) override { _call("String", status); }
    void writeI16(int16_t, int32_t& status) override { _call("I16", status); }
    void writeU16(uint16_t, int32_t& status) override { _call("U16", status); }
    void writeI32(int32_t, int32_t& status) override { _call("I32", status); }
    void writeU32(uint32_t, int32_t& status) override { _call("U32", status); }
    void writeU64(uint64_t, int32_t& status) override { _call("U64", status); }
    std::vector<std::string> calls;

  private:
    // Records the kind before setting the failure, so the failing call is itself in the list. A
    // failAt of 1 means the first call; 0 never matches.
    void _call(const char* kind, int32_t& status) {
        calls.emplace_back(kind);
        if (static_cast<int>(calls.size()) == mFailAt) status = kStreamFailure;
    }
    int mFailAt;
};

class tEveryCallReader : public nQOBJ100::iObjectReader {
  public:
    explicit tEveryCallReader(int failAt) : mFailAt(failAt) {}
    void readString(std::string&, int32_t& status) override { _call(status); }
    void readI16(int16_t& v, int32_t& status) override { v = int16_t(_call(status)); }
    void readU16(uint16_t& v, int32_t& status) override { v = uint16_t(_call(status)); }
    void readI32(int32_t& v, int32_t& status) override { v = int32_t(_call(status)); }
    void readU32(uint32_t& v, int32_t& status) override { v = _call(status); }
    void readU64(uint64_t& v, int32_t& status) override { v = _call(status); }
    int calls = 0;

  private:
    // Yields 50 plus the call number, so the first value is 51 and a fourth would be 54, unlike
    // the defaults checked below.
    uint32_t _call(int32_t& status) {
        if (++calls == mFailAt) status = kStreamFailure;
        return 50 + calls;
    }
    int mFailAt;
};

using tAOWaitForNextSampleClockSettingsTest = nQVELRU_TEST::tStandInFixture;

TEST_F(tAOWaitForNextSampleClockSettingsTest, AFailureInTheFirstThreeSkipsLinkAndDeviceFlag) {
    tAOWaitForNextSampleClockSettings wait;
    // Failing at 1 still gives three calls: the status is not looked at between the first three
    // values, only before the fourth.
    for (int failAt : {1, 3}) {
        tEveryCallWriter writer(failAt);
        int32_t status = 0;
        wait.writeExternal(writer, status);
        EXPECT_EQ(writer.calls, (std::vector<std::string>{"U32", "U32", "I32"}))
            << "failing at " << failAt;
        EXPECT_EQ(status, kStreamFailure);
    }

    tEveryCallReader reader(3);
    int32_t status = 0;
    wait.readExternal(reader, status);
    EXPECT_EQ(reader.calls, 3);
    EXPECT_EQ(status, kStreamFailure);
    // Both fields keep the values they had before the read, because their calls were not made.
    EXPECT_EQ(wait.linkedPrimitiveID, 0xFFFFFFFFu);
    EXPECT_EQ(wait.deviceFlag, 0u);
}

}  // namespace
}  // namespace nQVELR100
