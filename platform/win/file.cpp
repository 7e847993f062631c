// Every stream is a fopencookie stream over a real one, so that tests can count open streams
// and script seek, tell and read failures per path.
#include "win/file.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "win/internalState.h"
#include "win/testing.h"

namespace {

// The mutex guards the scripts, the journal and the count of open streams. The state inside a
// stream lives in its own cookie.
struct tFiles {
    std::mutex mutex;
    std::map<std::string, nWIN::testing::tFileScript> scripts;
    std::vector<nWIN::testing::tFileOpen> opens;
    int64_t open = 0;
};

tFiles& files() {
    static tFiles instance;
    return instance;
}

// One per open stream. It owns the inner stream, and closeCookie releases both.
struct tCookie {
    FILE* inner;
    nWIN::testing::tFileScript script;
    // Total bytes read over the life of the stream; a seek does not wind it back.
    int64_t delivered = 0;
    // Set while the position reported is the scripted end instead of the real one.
    bool atScriptedEnd = false;
};

ssize_t readCookie(void* cookie, char* buffer, std::size_t size) {
    auto* c = static_cast<tCookie*>(cookie);
    // A negative limit means no limit. With a limit of 10 and 8 bytes delivered, a request for
    // 4096 shrinks to 2, and the next one reads 0, which the outer stream takes as end of file.
    if (c->script.readLimit >= 0) {
        const int64_t left =
            c->script.readLimit > c->delivered ? c->script.readLimit - c->delivered : 0;
        if (static_cast<int64_t>(size) > left) size = static_cast<std::size_t>(left);
    }
    const std::size_t got = std::fread(buffer, 1, size, c->inner);
    // Bytes that arrived before an error are still handed over; the error is reported when a read
    // yields nothing.
    if (got == 0 && std::ferror(c->inner)) return -1;
    c->delivered += static_cast<int64_t>(got);
    return static_cast<ssize_t>(got);
}

ssize_t writeCookie(void* cookie, const char* buffer, std::size_t size) {
    auto* c = static_cast<tCookie*>(cookie);
    const std::size_t put = std::fwrite(buffer, 1, size, c->inner);
    return put == 0 && size != 0 ? -1 : static_cast<ssize_t>(put);
}

// offset carries the request in and the resulting position out, as fopencookie requires.
int seekCookie(void* cookie, off64_t* offset, int whence) {
    auto* c = static_cast<tCookie*>(cookie);
    // fseek to the end, ftell and fseek to the start reach here as SEEK_END, SEEK_CUR, SEEK_SET.
    if ((whence == SEEK_END && c->script.failSeekToEnd) ||
        (whence == SEEK_CUR && c->script.failTell) ||
        (whence == SEEK_SET && c->script.failSeekToStart))
        return -1;
    // Pretends that the file has another length. With endPosition 5000, a seek to the end followed
    // by ftell answers 5000, whatever the real size is. The inner stream still goes to its true
    // end.
    if (whence == SEEK_END && c->script.endPosition >= 0) {
        if (fseeko(c->inner, 0, SEEK_END) != 0) return -1;
        c->atScriptedEnd = true;
        *offset = c->script.endPosition + *offset;
        return 0;
    }
    if (whence == SEEK_CUR && c->atScriptedEnd) {
        *offset = c->script.endPosition + *offset;
        return 0;
    }
    // A real seek ends the pretence, and positions come from the inner stream again.
    c->atScriptedEnd = false;
    if (fseeko(c->inner, *offset, whence) != 0) return -1;
    *offset = ftello(c->inner);
    return *offset < 0 ? -1 : 0;
}

// Runs when the caller closes the outer stream, and passes on the inner stream's close result.
int closeCookie(void* cookie) {
    auto* c = static_cast<tCookie*>(cookie);
    const int result = std::fclose(c->inner);
    delete c;
    std::lock_guard lock(files().mutex);
    --files().open;
    return result;
}

}  // namespace

FILE* _wfopen(const char16_t* path, const char16_t* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    std::string narrowPath;
    std::string narrowMode;
    try {
        const std::u16string widePath(path);
        const std::u16string wideMode(mode);
        const bool valid =
            nWIN::detail::utf16ToUtf8(widePath.data(), widePath.size(), narrowPath) &&
            nWIN::detail::utf16ToUtf8(wideMode.data(), wideMode.size(), narrowMode);
        tFiles& f = files();
        std::lock_guard lock(f.mutex);
        // A path or mode that is not valid UTF-16 is not opened, but the attempt is still
        // journalled below.
        FILE* inner = valid ? std::fopen(narrowPath.c_str(), narrowMode.c_str()) : nullptr;
        FILE* stream = nullptr;
        if (inner != nullptr) {
            auto* cookie = new tCookie{inner, {}, 0, false};
            const auto script = f.scripts.find(narrowPath);
            // The script is copied into the cookie, so a later scriptFile or reset does not change
            // a stream that is already open.
            if (script != f.scripts.end()) cookie->script = script->second;
            stream = fopencookie(cookie, narrowMode.c_str(),
                                 {readCookie, writeCookie, seekCookie, closeCookie});
            // Without an outer stream nobody would call closeCookie, so the inner stream and the
            // cookie are released here.
            if (stream == nullptr) {
                std::fclose(inner);
                delete cookie;
            } else {
                ++f.open;
            }
        }
        f.opens.push_back({narrowPath, narrowMode, stream != nullptr});
        return stream;
    } catch (const std::exception&) {
        return nullptr;
    }
}

namespace nWIN::detail {
// The open count is kept: streams opened before the reset still lower it when they close.
void resetFiles() {
    std::lock_guard lock(files().mutex);
    files().scripts.clear();
    files().opens.clear();
}
}  // namespace nWIN::detail

namespace nWIN::testing {

// Replaces an earlier script for the path. The key must equal the UTF-8 form of the path given to
// _wfopen, with no normalization.
void scriptFile(const std::string& path, const tFileScript& script) {
    std::lock_guard lock(files().mutex);
    files().scripts[path] = script;
}

int64_t openFiles() {
    std::lock_guard lock(files().mutex);
    return files().open;
}

std::vector<tFileOpen> fileOpens() {
    std::lock_guard lock(files().mutex);
    return files().opens;
}

}  // namespace nWIN::testing
