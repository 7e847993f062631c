// The utility library's C-level status record and the scope that merges it into a status.
#pragma once
#include <cstdint>

#include "qstat/tStatus2.h"

namespace nQVELR100::nQGLORN_1_0 {

struct tStatusRecord {
    uint32_t capacity;
    int32_t code;
    char component[10];
    char sourceFile[101];
    uint32_t line;
    uint64_t reserved;
    uint8_t unused[208 - 4 - 4 - 10 - 101 - 1 /*pad*/ - 4 - 8 - 4 /*pad*/];
};
static_assert(sizeof(tStatusRecord) == 208, "the record is 208 bytes");

inline constexpr uint32_t kStatusRecordCapacity = 208;

// A record of full capacity holding success and empty texts.
tStatusRecord makeStatusRecord();

// Stores the code by the first-error rule; answers whether it stored.
bool setStatusRecord(tStatusRecord& record, int32_t code, const char* component,
                     const char* sourceFile, uint32_t line);

// Seeds a record from a status and merges it back when the scope ends.
class tStatusRecordScope {
  public:
    explicit tStatusRecordScope(nQSTAT100::tStatus2& status);
    ~tStatusRecordScope();
    tStatusRecordScope(const tStatusRecordScope&) = delete;
    tStatusRecordScope& operator=(const tStatusRecordScope&) = delete;

    tStatusRecord& record() { return mRecord; }
    // Merges now; later merges do nothing.
    void mergeBack();

  private:
    nQSTAT100::tStatus2& mStatus;
    tStatusRecord mRecord;
    bool mMerged = false;
};

// The merge step on its own, for a record built elsewhere.
void mergeStatusRecord(nQSTAT100::tStatus2& status, const tStatusRecord& record);

}  // namespace nQVELR100::nQGLORN_1_0
