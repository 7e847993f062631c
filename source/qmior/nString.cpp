/*
 * Converts text between narrow and wide in a language's code page and formats wide text into a
 * caller's buffer. Both conversion directions run through one template that measures, allocates
 * and converts, with failures going into the status record. The formatter walks the format once,
 * takes arguments as it meets conversions, lets the C library render numbers in narrow characters
 * and lays out texts itself. Its output goes through a bounded writer, so a short buffer cuts the
 * text instead of being overrun.
 */
#include "qmior/nString.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "qhost/memory.h"
#include "qmior/status.h"
#include "win/codePage.h"

namespace nQVELR100::nQGLORN_1_0::nString {

uint32_t codePageForLanguage(uint32_t language) {
    switch (language) {
        case 0:
            return 0;
        case 1:
        case 2:
        case 3:
            return 1252;
        case 4:
            return 932;
        case 5:
            return 949;
        case 6:
            return 936;
        default:
            // convertText passes this on without a check, so an unlisted language is left to the
            // platform call to accept or refuse.
            return 65535;
    }
}

namespace {

// A buffer of the platform allocator, zero-filled so that a conversion that writes nothing
// leaves an empty text rather than stale memory.
template <class tChar>
class tConversionBuffer {
  public:
    explicit tConversionBuffer(std::size_t count) {
        // The allocator's code is dropped; a null get() is how the caller learns that there is no
        // storage.
        int32_t status = 0;
        mData = static_cast<tChar*>(_memNewUsingCRT(count * sizeof(tChar), 0, status));
        if (mData != nullptr) std::memset(mData, 0, count * sizeof(tChar));
    }
    ~tConversionBuffer() {
        if (mData != nullptr) _memDelete(mData);
    }
    tConversionBuffer(const tConversionBuffer&) = delete;
    tConversionBuffer& operator=(const tConversionBuffer&) = delete;
    tChar* get() const { return mData; }

  private:
    tChar* mData = nullptr;
};

void fail(tStatusRecord& record, int32_t code, uint32_t line) {
    setStatusRecord(record, code, kComponentName, kSourceFile, line);
}

// Both directions: measure the converted text, convert into a zero-filled buffer one unit
// longer, then take the text up to its terminator. `convert(codePage, source, buffer, size)` is
// the platform call; conversion failures report `conversionError` at `conversionLine`, storage
// failures kErrAllocationFailed at `allocationLine`.
template <class tFrom, class tTo, class tConvert>
void convertText(const std::basic_string<tFrom>& source, std::basic_string<tTo>& result,
                 uint32_t language, tStatusRecord& record, int32_t conversionError,
                 uint32_t conversionLine, uint32_t allocationLine, tConvert convert) {
    if (record.code < 0) return;
    // An empty source is answered here and needs no code page, so it succeeds even for an unlisted
    // language.
    if (source.empty()) {
        result.clear();
        return;
    }
    const uint32_t codePage = codePageForLanguage(language);
    // With no buffer the call only measures. The callers pass -1 as the source length, so the
    // terminator is counted: "AB" measures 3, count becomes 4, and the text taken at the end has 2
    // characters.
    const int32_t length = convert(codePage, source.c_str(), nullptr, 0);
    if (length <= 0) {
        fail(record, conversionError, conversionLine);
        return;
    }
    const std::size_t count = static_cast<std::size_t>(length) + 1;
    tConversionBuffer<tTo> buffer(count);
    if (buffer.get() == nullptr) {
        fail(record, kErrAllocationFailed, allocationLine);
        return;
    }
    if (convert(codePage, source.c_str(), buffer.get(), length + 1) <= 0) {
        fail(record, conversionError, conversionLine);
        return;
    }
    // The result is first touched here, so a failed measurement, allocation or conversion leaves
    // the caller's old text in place.
    try {
        result.assign(buffer.get(), std::char_traits<tTo>::length(buffer.get()));
    } catch (const std::exception&) {
        fail(record, kErrAllocationFailed, allocationLine);
    }
}

}  // namespace

void narrowToWide(const std::string& source, std::u16string& result, uint32_t language,
                  tStatusRecord& record) {
    convertText(source, result, language, record, kErrNarrowToWide, 428, 434,
                [](uint32_t codePage, const char* text, char16_t* buffer, int32_t size) {
                    return MultiByteToWideChar(codePage, 0, text, -1, buffer, size);
                });
}

void wideToNarrow(const std::u16string& source, std::string& result, uint32_t language,
                  tStatusRecord& record) {
    convertText(source, result, language, record, kErrWideToNarrow, 494, 500,
                [](uint32_t codePage, const char16_t* text, char* buffer, int32_t size) {
                    return WideCharToMultiByte(codePage, 0, text, -1, buffer, size, nullptr,
                                               nullptr);
                });
}

namespace {

// Writes into the caller's buffer, keeping room for the terminator.
class tWideOutput {
  public:
    tWideOutput(char16_t* buffer, std::size_t capacity) : mBuffer(buffer), mCapacity(capacity) {}
    void put(char16_t unit) {
        // One place is held back for the terminator: with capacity 4, three units are stored and
        // later ones are dropped without being counted.
        if (mCapacity != 0 && mCount < mCapacity - 1) mBuffer[mCount++] = unit;
    }
    void putNarrow(const char* text, std::size_t length) {
        // Going through unsigned char keeps bytes above 0x7F from being sign-extended where char
        // is signed: 0xE9 becomes 0x00E9, not 0xFFE9.
        for (std::size_t i = 0; i < length; ++i) put(static_cast<unsigned char>(text[i]));
    }
    void pad(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) put(u' ');
    }
    std::size_t finish() {
        // put stops at mCapacity - 1, so mCount is a valid index for the terminator even when the
        // text was cut.
        if (mCapacity != 0) mBuffer[mCount] = 0;
        return mCount;
    }

  private:
    char16_t* mBuffer;
    std::size_t mCapacity;
    std::size_t mCount = 0;
};

bool isFlag(char16_t c) { return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Formats one numeric conversion with the C library and copies the result.
template <class tValue>
void putNumber(tWideOutput& out, const std::string& spec, tValue value) {
    // The first call only measures. A length of 0 is legitimate, as for "%.0d" with the value 0,
    // and a negative one is a library error; both add nothing.
    const int length = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (length <= 0) return;
    // This may throw for want of storage; formatWide catches that outside its loop, so the rest of
    // the format is given up too.
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::snprintf(text.data(), text.size(), spec.c_str(), value);
    out.putNarrow(text.data(), static_cast<std::size_t>(length));
}

template <class tChar>
void putText(tWideOutput& out, const tChar* text, bool leftJustify, int width, int precision) {
    static constexpr tChar kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
    // A null text prints as "(null)", and the precision cuts it too: "%.3s" gives "(nu".
    if (text == nullptr) text = kNull;
    std::size_t length = 0;
    while (text[length] != 0 && (precision < 0 || length < static_cast<std::size_t>(precision)))
        ++length;
    // Padding is worked out from the length after the precision cut: "%5.2s" with "abc" gives
    // three spaces and "ab". A width of -1 means none was given.
    const std::size_t padding =
        width > 0 && static_cast<std::size_t>(width) > length ? width - length : 0;
    if (!leftJustify) out.pad(padding);
    for (std::size_t i = 0; i < length; ++i) {
        if constexpr (sizeof(tChar) == 1)
            out.put(static_cast<unsigned char>(text[i]));
        else
            out.put(text[i]);
    }
    if (leftJustify) out.pad(padding);
}

}  // namespace

std::size_t formatWide(char16_t* buffer, std::size_t capacity, const char16_t* format, ...) {
    if (buffer == nullptr || capacity == 0) return 0;
    tWideOutput out(buffer, capacity);
    // A null format still leaves an empty, terminated text in the buffer.
    if (format == nullptr) return out.finish();
    va_list args;
    va_start(args, format);
    try {
        for (const char16_t* f = format; *f != 0; ++f) {
            if (*f != u'%') {
                out.put(*f);
                continue;
            }
            const char16_t* start = f++;
            // spec collects a narrow copy of the conversion for the C library, with * replaced by
            // the number taken and the length modifier rewritten. Texts and characters do not use
            // it, which is why the minus flag, width and precision are also kept in variables.
            std::string spec = "%";
            bool leftJustify = false;
            for (; isFlag(*f); ++f) {
                leftJustify = leftJustify || *f == u'-';
                spec.push_back(static_cast<char>(*f));
            }
            int width = -1;
            if (*f == u'*') {
                width = va_arg(args, int);
                // As in C, a negative * width means left-justify with its absolute value: -5
                // becomes the minus flag and 5. INT32_MIN has no positive counterpart in an int,
                // so it becomes INT32_MAX and the cap below brings it to 100000.
                if (width < 0) {
                    leftJustify = true;
                    spec.push_back('-');
                    width = width == INT32_MIN ? INT32_MAX : -width;
                }
                if (width > 100000) width = 100000;
                ++f;
            } else {
                for (; isDigit(*f); ++f) width = (width < 0 ? 0 : width) * 10 + (*f - u'0');
                if (width > 100000) width = 100000;
            }
            if (width >= 0) spec += std::to_string(width);
            int precision = -1;
            if (*f == u'.') {
                ++f;
                precision = 0;
                if (*f == u'*') {
                    precision = va_arg(args, int);
                    ++f;
                } else {
                    for (; isDigit(*f); ++f) precision = precision * 10 + (*f - u'0');
                    if (precision > 100000) precision = 100000;
                }
                // A negative * precision counts as none given: it stays out of spec, and putText
                // reads it as no limit.
                if (precision >= 0) {
                    spec += '.';
                    spec += std::to_string(precision);
                }
            }
            // Length: h and hh narrow, l and I32 are 32 bits, ll, I64 and z 64 bits.
            enum { kDefault, kShort, kChar, kLong, kWide64 } size = kDefault;
            // The longer modifiers are tested first; otherwise "lld" would match the single l and
            // leave the second l as an unknown conversion.
            if (f[0] == u'h' && f[1] == u'h') {
                size = kChar;
                f += 2;
            } else if (f[0] == u'h') {
                size = kShort;
                ++f;
            } else if (f[0] == u'l' && f[1] == u'l') {
                size = kWide64;
                f += 2;
            } else if (f[0] == u'l') {
                size = kLong;
                ++f;
            } else if (f[0] == u'I' && f[1] == u'6' && f[2] == u'4') {
                size = kWide64;
                f += 3;
            } else if (f[0] == u'I' && f[1] == u'3' && f[2] == u'2') {
                size = kLong;
                f += 3;
            } else if (f[0] == u'z') {
                size = kWide64;
                ++f;
            }
            const char16_t conversion = *f;
            switch (conversion) {
                case u'd':
                case u'i': {
                    // l and I32 need no modifier, since they are taken as a 32-bit int; I64 and z
                    // are written as ll, which the C library knows.
                    spec += size == kWide64 ? "lld" : "d";
                    // h and hh arguments arrive promoted to int and are cut back by the casts
                    // before printing: "%hd" with 70000 prints 4464.
                    if (size == kWide64)
                        putNumber(out, spec, va_arg(args, long long));
                    else if (size == kShort)
                        putNumber(out, spec,
                                  static_cast<int>(static_cast<short>(va_arg(args, int))));
                    else if (size == kChar)
                        putNumber(out, spec,
                                  static_cast<int>(static_cast<signed char>(va_arg(args, int))));
                    else
                        putNumber(out, spec, va_arg(args, int));
                    break;
                }
                case u'u':
                case u'x':
                case u'X':
                case u'o': {
                    if (size == kWide64) spec += "ll";
                    spec.push_back(static_cast<char>(conversion));
                    if (size == kWide64)
                        putNumber(out, spec, va_arg(args, unsigned long long));
                    else if (size == kShort)
                        putNumber(out, spec,
                                  static_cast<unsigned>(
                                      static_cast<unsigned short>(va_arg(args, unsigned))));
                    else if (size == kChar)
                        putNumber(out, spec,
                                  static_cast<unsigned>(
                                      static_cast<unsigned char>(va_arg(args, unsigned))));
                    else
                        putNumber(out, spec, va_arg(args, unsigned));
                    break;
                }
                case u'f':
                case u'F':
                case u'e':
                case u'E':
                case u'g':
                case u'G':
                case u'a':
                case u'A':
                    spec.push_back(static_cast<char>(conversion));
                    putNumber(out, spec, va_arg(args, double));
                    break;
                case u'p':
                    // The fixed "%p" is used rather than spec, so flags, width and precision do
                    // not apply to pointers.
                    putNumber(out, "%p", va_arg(args, void*));
                    break;
                case u'c': {
                    // h keeps only the low byte of the argument; without it the argument is one
                    // UTF-16 unit. The precision is passed as -1 because it must not cut a single
                    // character.
                    const char16_t unit = size == kShort
                                              ? static_cast<unsigned char>(va_arg(args, int))
                                              : static_cast<char16_t>(va_arg(args, int));
                    const char16_t text[2] = {unit, 0};
                    putText(out, text, leftJustify, width, -1);
                    break;
                }
                case u's':
                    if (size == kShort)
                        putText(out, va_arg(args, const char*), leftJustify, width, precision);
                    else
                        putText(out, va_arg(args, const char16_t*), leftJustify, width, precision);
                    break;
                case u'S':
                    putText(out, va_arg(args, const char*), leftJustify, width, precision);
                    break;
                case u'%':
                    out.put(u'%');
                    break;
                // This branch consumes no argument, so "%n" comes out as those two characters and
                // nothing is stored through a pointer.
                default:
                    // Not a conversion this formatter knows: copied as written.
                    for (const char16_t* c = start; c <= f && *c != 0; ++c) out.put(*c);
                    // A format that ends inside a conversion leaves f on the terminator; stepping
                    // back lets the loop's ++f land on it again and stop, instead of reading past
                    // the end.
                    if (*f == 0) --f;
                    break;
            }
        }
    } catch (const std::exception&) {
        // A conversion that could not get storage is left out; the text so far stays.
    }
    va_end(args);
    return out.finish();
}

}  // namespace nQVELR100::nQGLORN_1_0::nString

namespace nQVELR100 {

void toWideString(const std::string& source, std::u16string& result, nQSTAT100::tStatus2& status) {
    nQGLORN_1_0::tStatusRecordScope scope(status);
    nQGLORN_1_0::nString::narrowToWide(source, result, 0, scope.record());
}

}  // namespace nQVELR100
