/*
 * Converts text between code pages and UTF-16 for the two Windows entry points at the bottom. Each
 * one checks its arguments, works out the source length, converts the whole source into a
 * temporary string through toWide or toNarrow, and then lets deliver apply the size rules to the
 * caller's buffer. Code page 0 uses the hand-written UTF-8 coder; the others go through iconv with
 * UTF-16LE on the wide side. Every answer passes through record, so failed calls are journalled as
 * well as successful ones.
 */
#include "win/codePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "win/internalState.h"
#include "win/testing.h"

namespace {

// Appends to out as it goes, so after a false answer out may hold the part decoded before the bad
// sequence. The callers drop their temporary string in that case.
bool decodeUtf8(const unsigned char* s, std::size_t n, std::u16string& out) {
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        uint32_t cp = 0;
        std::size_t extra = 0;
        if (c < 0x80) {
            // Lead bytes 0x80 to 0xBF are stray continuation bytes, and 0xC0 and 0xC1 could only
            // start overlong forms; both fall through to the refusal below, as does 0xF5 and
            // above.
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1F;
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0F;
            extra = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07;
            extra = 3;
        } else {
            return false;
        }
        // i is below n here, so the subtraction cannot wrap. A sequence cut off by the end of the
        // input fails instead of reading past it.
        if (n - i - 1 < extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const unsigned char t = s[i + k];
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are invalid.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        // A code point above the basic plane becomes a surrogate pair. U+1F600 less 0x10000 is
        // 0xF600; its upper ten bits are 0x3D and its lower ten 0x200, which gives D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += 1 + extra;
    }
    return true;
}

// The inverse of decodeUtf8, equally strict: an unpaired surrogate in either position fails the
// whole conversion.
bool encodeUtf8(const char16_t* s, std::size_t n, std::string& out) {
    for (std::size_t i = 0; i < n; ++i) {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 == n || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
            // Joins the pair and steps i over the low half, so the loop does not meet it again as
            // a stray. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return true;
}

// A null answer marks an unsupported code page, which both directions turn into a failed
// conversion.
const char* iconvName(uint32_t codePage) {
    switch (codePage) {
        case 1252:
            return "CP1252";
        case 932:
            return "CP932";
        case 949:
            return "CP949";
        case 936:
            return "CP936";
        default:
            return nullptr;
    }
}

// Converts all of the input or nothing.
bool convertWithIconv(const char* to, const char* from, const char* in, std::size_t inBytes,
                      std::string& out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    bool ok = true;
    char* input = const_cast<char*>(in);
    std::size_t inLeft = inBytes;
    char chunk[256];
    while (inLeft > 0 && ok) {
        char* output = chunk;
        std::size_t outLeft = sizeof chunk;
        const std::size_t done = iconv(cd, &input, &inLeft, &output, &outLeft);
        // Whatever iconv produced is kept before its result is examined, since a full chunk is
        // reported as an error although its contents are good.
        out.append(chunk, sizeof chunk - outLeft);
        // E2BIG means that the 256-byte chunk filled up, and the next round goes on from the
        // advanced input pointer. Other errors, such as an invalid or cut-off character, end the
        // conversion.
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) ok = false;
    }
    iconv_close(cd);
    return ok;
}

bool toWide(uint32_t codePage, const char* source, std::size_t bytes, std::u16string& out) {
    if (codePage == CP_ACP)
        return decodeUtf8(reinterpret_cast<const unsigned char*>(source), bytes, out);
    const char* name = iconvName(codePage);
    std::string raw;
    if (name == nullptr || !convertWithIconv("UTF-16LE", name, source, bytes, raw)) return false;
    if (raw.size() % 2 != 0) return false;
    // The units are put together from their bytes, low byte first, so the result does not depend
    // on the byte order of the host.
    for (std::size_t i = 0; i < raw.size(); i += 2)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(raw[i]) |
                                            (static_cast<unsigned char>(raw[i + 1]) << 8)));
    return true;
}

bool toNarrow(uint32_t codePage, const char16_t* source, std::size_t units, std::string& out) {
    if (codePage == CP_ACP) return encodeUtf8(source, units, out);
    const char* name = iconvName(codePage);
    if (name == nullptr) return false;
    std::string raw;
    for (std::size_t i = 0; i < units; ++i) {
        // Low byte first, to match the UTF-16LE named to iconv below. With the byte order in the
        // name, no byte order mark is needed.
        raw.push_back(static_cast<char>(source[i] & 0xFF));
        raw.push_back(static_cast<char>(source[i] >> 8));
    }
    return convertWithIconv(name, "UTF-16LE", raw.data(), raw.size(), out);
}

// Shared end of both directions; sizes and answers count units of the destination type, not bytes.
// A terminator is present only if the source length covered it.
template <class tOut>
int32_t deliver(const tOut& converted, typename tOut::value_type* destination, int32_t size) {
    if (converted.empty() || converted.size() > static_cast<std::size_t>(INT32_MAX)) return 0;
    const auto length = static_cast<int32_t>(converted.size());
    if (size == 0) return length;
    // A short buffer is left untouched rather than filled in part: 4 units into room for 3 answers
    // 0.
    if (destination == nullptr || size < length) return 0;
    std::memcpy(destination, converted.data(), converted.size() * sizeof converted[0]);
    return length;
}

int32_t record(bool wide, uint32_t codePage, int32_t answer) {
    nWIN::detail::journalCodePageCall(wide, codePage, answer);
    return answer;
}

}  // namespace

int32_t MultiByteToWideChar(uint32_t codePage, uint32_t /*flags*/, const char* source,
                            int32_t sourceBytes, char16_t* destination, int32_t destinationUnits) {
    if (nWIN::detail::codePageConversionFails() || source == nullptr || sourceBytes == 0 ||
        sourceBytes < -1 || destinationUnits < 0)
        return record(true, codePage, 0);
    // With -1 the terminator is converted like other characters, so "abc" gives an answer of 4.
    const std::size_t bytes =
        sourceBytes == -1 ? std::strlen(source) + 1 : static_cast<std::size_t>(sourceBytes);
    try {
        std::u16string converted;
        if (!toWide(codePage, source, bytes, converted)) return record(true, codePage, 0);
        return record(true, codePage, deliver(converted, destination, destinationUnits));
    } catch (const std::exception&) {
        // Running out of memory during the conversion becomes an ordinary failure, so no such
        // exception reaches the caller.
        return record(true, codePage, 0);
    }
}

int32_t WideCharToMultiByte(uint32_t codePage, uint32_t /*flags*/, const char16_t* source,
                            int32_t sourceUnits, char* destination, int32_t destinationBytes,
                            const char* /*defaultChar*/, int32_t* usedDefaultChar) {
    // Cleared before the checks, so it is set on failure too. It stays 0 because no replacement
    // character is put in: a character the code page lacks fails the call.
    if (usedDefaultChar != nullptr) *usedDefaultChar = 0;
    if (nWIN::detail::codePageConversionFails() || source == nullptr || sourceUnits == 0 ||
        sourceUnits < -1 || destinationBytes < 0)
        return record(false, codePage, 0);
    const std::size_t units = sourceUnits == -1 ? std::char_traits<char16_t>::length(source) + 1
                                                : static_cast<std::size_t>(sourceUnits);
    try {
        std::string converted;
        if (!toNarrow(codePage, source, units, converted)) return record(false, codePage, 0);
        return record(false, codePage, deliver(converted, destination, destinationBytes));
    } catch (const std::exception&) {
        return record(false, codePage, 0);
    }
}
