/*
 * Loads a whole file by measuring it with a seek to its end, allocating a block of that size and
 * reading it in one call. readFile builds the path from the install folder, and _fail routes
 * errors after the open through release, so that stream and block go together. A reader holds one
 * file at a time: a new readFile first releases the previous one, which ends the life of the
 * pointer it returned.
 */
#include "qmiop/tFileReader.h"

#include <new>

#include "qmior/nRegistryUtils.h"
#include "qmior/status.h"
#include "qmior/tStatusRecord.h"
#include "win/file.h"

namespace nQVELP100 {

namespace {
constexpr const char* kSourceFile = "tFileReader";
constexpr const char16_t* kInstallKey =
    u"SOFTWARE\\Wow6432Node\\Kestrava\\KV-Fluxa\\CurrentVersion";
constexpr const char16_t* kInstallValue = u"Path";
constexpr const char16_t* kImageFolder = u"fpgaFiles/";

constexpr int32_t kErrCannotOpen = -50204;
constexpr int32_t kErrCannotSeek = -50206;
constexpr int32_t kErrShortRead = -50207;
constexpr int32_t kErrCannotTell = -50209;
}  // namespace

void tFileReader::readInstallFolder(std::u16string& result, nQSTAT100::tStatus2& status) {
    nQVELR100::nQGLORN_1_0::tStatusRecordScope scope(status);
    nQVELR100::nQGLORN_1_0::nRegistryUtils::readString(kInstallKey, kInstallValue, result,
                                                       scope.record());
}

void tFileReader::release() {
    if (mStream != nullptr) std::fclose(mStream);
    // Clearing the pointer lets release run again, as the destructor does, without closing a
    // stream twice.
    mStream = nullptr;
    if (mBlock.getSize() != 0) mBlock.free();
}

uint8_t* tFileReader::_fail() {
    release();
    return nullptr;
}

uint8_t* tFileReader::readFile(const std::string& name, uint32_t& size,
                               nQSTAT100::tStatus2& status) {
    // Set before any check, so each failure path leaves 0.
    size = 0;
    if (status.code < 0) return nullptr;
    release();  // what a previous read left

    std::u16string wideName;
    try {
        wideName.reserve(name.size());
        // The unsigned cast stops sign extension where char is signed: byte 0xE9 becomes 0x00E9,
        // not 0xFFE9.
        for (char byte : name) wideName.push_back(static_cast<unsigned char>(byte));
    } catch (const std::exception&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
    std::u16string path;
    readInstallFolder(path, status);
    try {
        path += kImageFolder;
        path += wideName;
    } catch (const std::exception&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
    // A path built on a failed lookup is never opened.
    if (status.code < 0) return nullptr;

    mStream = _wfopen(path.c_str(), u"rb");
    if (mStream == nullptr) {
        nQVELR100::setError(status, kErrCannotOpen, kSourceFile, 117);
        return nullptr;
    }
    if (std::fseek(mStream, 0, SEEK_END) != 0) {
        nQVELR100::setError(status, kErrCannotSeek, kSourceFile, 123);
        return _fail();
    }
    const long position = std::ftell(mStream);
    // A size that does not fit the caller's u32 cannot be handed on either.
    if (position < 0 || static_cast<unsigned long>(position) > UINT32_MAX) {
        nQVELR100::setError(status, kErrCannotTell, kSourceFile, 132);
        return _fail();
    }
    // Without this the read would start at the end of the file and come up short.
    if (std::fseek(mStream, 0, SEEK_SET) != 0) {
        nQVELR100::setError(status, kErrCannotSeek, kSourceFile, 139);
        return _fail();
    }
    const auto length = static_cast<std::size_t>(position);
    int32_t allocation = 0;
    mBlock.allocate(length, 0, 16, allocation);
    if (allocation < 0) {
        nQVELR100::mergeCode(status, allocation);
        return _fail();
    }
    // For an empty file both sides are 0, so the comparison is false and the read succeeds.
    if (std::fread(mBlock.getDataPtr(), 1, length, mStream) < length) {
        nQVELR100::setError(status, kErrShortRead, kSourceFile, 153);
        return _fail();
    }
    // The narrowing loses nothing, as the position was checked against UINT32_MAX.
    size = static_cast<uint32_t>(length);
    return static_cast<uint8_t*>(mBlock.getDataPtr());
}

}  // namespace nQVELP100
