/*
 * Simulates topography decompression: the compressed bytes, words and terminal set names are
 * stored as given, with no decoding. Each success hands out an information object and a context
 * that points back to it, and cleanup frees the two only as a matching pair. One mutex guards the
 * journal, the injected failure, the serial numbers and the live count. Both operations are
 * journalled with their status on entry and exit, also when they fail.
 */
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "qhost/sequence.h"
#include "qrtx2/callJournal.h"
#include "qrtx2/iTopography.h"
#include "qrtx2/testing.h"

namespace nQRTX210 {
// The word holds its own address, which gives the class an id no other object shares.
nQOBJ100::tClassIDWord iTopography::kClassIDWord = &iTopography::kClassIDWord;
void* iTopography::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<iTopography, nQOBJ100::tObject>(this, classID);
}
}  // namespace nQRTX210

namespace nQRTX230 {
nQOBJ100::tClassIDWord iReferenceCountingTopography::kClassIDWord =
    &iReferenceCountingTopography::kClassIDWord;
void* iReferenceCountingTopography::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<iReferenceCountingTopography, nQRTX210::iTopography>(this,
                                                                                           classID);
}
}  // namespace nQRTX230

namespace nQRTX220::testing {
namespace {

// What a decompression hands out as its context: it names the information it belongs to.
struct tContext {
    // Not owned; cleanup compares it with the information passed in to prove that the two belong
    // together.
    nQRTX210::tTopographyInformation* information;
};

struct tState {
    // Not recursive: the helpers below don't lock, so their callers must hold it before they touch
    // the other fields.
    std::mutex guard;
    nJournal::tJournal<tDecompressorCallRecord> calls;
    // 0 means that no failure is pending.
    uint64_t countdown = 0;
    int32_t code = 0;
    uint64_t nextSerial = 1;
    int64_t live = 0;
};

tState& state() {
    static tState s;
    return s;
}

// Keeps an error that is already there, and a code of 0 reports nothing.
void fail(nQSTAT100::tStatus2& status, int32_t code) {
    if (status.code >= 0 && code != 0)
        status._allocateImplementationObject(code, "qrtx2", "tDecompressor", 0, nullptr);
}

void journal(tDecompressorCallRecord record) {
    nJournal::journal(state().calls, std::move(record));
}

}  // namespace

std::vector<tDecompressorCallRecord> decompressorCalls() {
    std::lock_guard guard(state().guard);
    return state().calls.inOrder();
}

// With n = 2 the next counted call goes on and the one after it fails; n = 0 cancels a pending
// failure.
void failNthDecompression(uint64_t n, int32_t code) {
    std::lock_guard guard(state().guard);
    state().countdown = n;
    state().code = code;
}

int64_t liveTopographyInformation() {
    std::lock_guard guard(state().guard);
    return state().live;
}

// The live count is kept, because information still held by callers will lower it when it is
// cleaned up.
void resetDecompressor() {
    std::lock_guard guard(state().guard);
    state().calls.clear();
    state().countdown = 0;
    state().code = 0;
    state().nextSerial = 1;
}

void resetTerminalUtilities();
void resetSpecifiers();

void reset() {
    resetTerminalUtilities();
    resetSpecifiers();
    // Takes the guard itself, so reset must not be called with it held.
    resetDecompressor();
}

}  // namespace nQRTX220::testing

namespace nQRTX230 {

using nQRTX220::testing::state;

nQRTX210::tTopographyInformation* tDecompressor::decompressTopography(
    uint32_t versionWord, uint32_t decompressedSize, const uint8_t* compressed,
    uint32_t compressedSize, const uint32_t* words, uint32_t wordCount,
    const char* const* terminalSetNames, void*& context, nQSTAT100::tStatus2& status) {
    // Held for the whole call, so stamps, serials and journal entries follow the same order.
    std::lock_guard guard(state().guard);
    nQRTX220::testing::tDecompressorCallRecord record;
    record.stamp = nQHOST::nextSequenceStamp();
    record.versionWord = versionWord;
    record.decompressedSize = decompressedSize;
    record.compressedSize = compressedSize;
    record.wordCount = wordCount;
    record.statusOnEntry = status.code;
    nQRTX210::tTopographyInformation* answer = nullptr;
    try {
        // The list ends at a null pointer. Names are copied before any check, so refused calls
        // show them in the journal too.
        if (terminalSetNames != nullptr)
            for (const char* const* name = terminalSetNames; *name != nullptr; ++name)
                record.terminalSets.emplace_back(*name);
        // An error on entry skips all work and doesn't tick the countdown, but the call is still
        // journalled.
        if (status.code < 0) {
        } else if (state().countdown != 0 && --state().countdown == 0) {
            nQRTX220::testing::fail(status, state().code);
        } else if ((compressed == nullptr && compressedSize != 0) ||
                   (words == nullptr && wordCount != 0) || terminalSetNames == nullptr ||
                   context != nullptr) {
            // A null pointer is accepted with a count of 0. The context must arrive null, so one
            // still in use is not overwritten and lost.
            nQRTX220::testing::fail(status, nQRTX220::testing::kRoutingMisused);
        } else {
            auto information = std::make_unique<nQRTX210::tTopographyInformation>();
            information->versionWord = versionWord;
            information->decompressedSize = decompressedSize;
            if (compressedSize != 0)
                information->compressed.assign(compressed, compressed + compressedSize);
            if (wordCount != 0) information->words.assign(words, words + wordCount);
            information->terminalSets = record.terminalSets;
            // Both objects are allocated before either is released: if this one throws, the
            // information is freed, no serial is used up and the caller's context stays null.
            auto made = std::make_unique<nQRTX220::testing::tContext>();
            information->serial = state().nextSerial++;
            made->information = information.get();
            // From here the caller owns both, until cleanupTopographyDecompression takes them
            // back.
            answer = information.release();
            context = made.release();
            ++state().live;
            record.information = answer->serial;
        }
    } catch (const std::bad_alloc&) {
        nQRTX220::testing::fail(status, -50352);
    }
    record.statusOnExit = status.code;
    nQRTX220::testing::journal(std::move(record));
    return answer;
}

void tDecompressor::cleanupTopographyDecompression(nQRTX210::tTopographyInformation*& information,
                                                   void*& context, nQSTAT100::tStatus2& status) {
    std::lock_guard guard(state().guard);
    nQRTX220::testing::tDecompressorCallRecord record;
    record.stamp = nQHOST::nextSequenceStamp();
    record.cleanup = true;
    record.statusOnEntry = status.code;
    auto* made = static_cast<nQRTX220::testing::tContext*>(context);
    if (information == nullptr && made == nullptr) {
        // Nothing was decompressed: nothing to free.
    } else if (made == nullptr || made->information != information) {
        // A missing or foreign context frees nothing and leaves both pointers as they were.
        nQRTX220::testing::fail(status, nQRTX220::testing::kRoutingMisused);
    } else {
        // The serial is read before the delete, and it links this entry to the decompression that
        // made the information. An error in the status on entry doesn't stop the freeing.
        record.information = information->serial;
        delete information;
        delete made;
        // Nulling both makes a second cleanup with the same variables a harmless no-op.
        information = nullptr;
        context = nullptr;
        --state().live;
    }
    record.statusOnExit = status.code;
    nQRTX220::testing::journal(std::move(record));
}

}  // namespace nQRTX230
