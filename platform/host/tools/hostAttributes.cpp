/*
 * Turns the values of a plug-in's attributes into text and back without linking the plug-in's
 * attribute code. A table pairs each value type with its mangled template arguments;
 * tAttributeKinds builds symbol names from them and keeps the types whose symbols the module has.
 * viewOf tries these types until a cast succeeds, and the view it answers reaches the typed code
 * through the table's function pointers. A view points into the tAttributeKinds object that made
 * it, so that object, the attribute and the loaded module must outlive the view.
 */
#include "hostAttributes.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

#include "qexp/tScaleNameAttributeSerializationStrategy.h"
#include "qobj/tBytesObjectReader.h"
#include "qobj/tRecordingObjectWriter.h"

namespace nQVELHOST {

using tText = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

std::string narrow(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // A high unit followed by a low one is joined and both are consumed: D83D DE00 gives
        // 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate without its partner stays as it is and
        // takes the three-byte form.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string widen(const std::string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        uint32_t c = byte;
        std::size_t length = 1;
        // The lead byte gives the length and the top bits, and each further byte adds six: E2 82
        // AC starts with 2, becomes 0x82 and then 0x20AC.
        if (byte >= 0xF0) {
            c = byte & 0x07;
            length = 4;
        } else if (byte >= 0xE0) {
            c = byte & 0x0F;
            length = 3;
        } else if (byte >= 0xC0) {
            c = byte & 0x1F;
            length = 2;
        }
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        // For a sequence cut off by the end of the text this steps past the end, which ends the
        // loop.
        i += length;
        if (c >= 0x10000) {
            // The reverse of the joining in narrow: 0x1F600 leaves 0xF600, whose upper part 0x3D
            // gives D83D and whose lower ten bits 0x200 give DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

namespace {

std::string textOf(int32_t value) { return std::to_string(value); }
std::string textOf(uint32_t value) { return std::to_string(value); }
std::string textOf(uint64_t value) { return std::to_string(value); }
std::string textOf(double value) {
    char text[40];
    // Fifteen digits hide binary rounding, so 0.1 + 0.2 shows as 0.3. Two different values can
    // therefore have the same text, and comparisons must use the values.
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}
std::string textOf(const tText& value) { return "\"" + narrow(value.str()) + "\""; }
// The element overloads must be declared above this template, because neither double nor tText
// brings this namespace into the lookup at instantiation.
template <class T>
std::string textOf(const std::vector<T>& values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) out += (i > 0 ? ", " : "") + textOf(values[i]);
    return out + "]";
}

// The values as stored: texts by their units (their case-insensitive comparison is the
// plug-in's own).
template <class T>
bool same(const T& a, const T& b) {
    return a == b;
}
bool same(const tText& a, const tText& b) { return a.str() == b.str(); }
// Without this overload the template would compare the lists with the elements' own operator.
bool same(const std::vector<tText>& a, const std::vector<tText>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i])) return false;
    return true;
}

// Whole-text number parsers: false for anything else, or a value out of the type.
bool parse(const std::string& text, int64_t& value) {
    // With an empty text strtoll would stop at the terminator at once, which the last check would
    // take for a complete number.
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    // Base 0 takes the base from the prefix: "0x10" is 16 and "010" is 8. errno is cleared first
    // because strtoll sets it only on overflow.
    value = std::strtoll(text.c_str(), &end, 0);
    return errno == 0 && *end == '\0';
}
bool parse(const std::string& text, int32_t& value) {
    int64_t wide = 0;
    // 2147483648 still parses as 64 bits and is refused here, not cut down to a negative number.
    if (!parse(text, wide) || wide < std::numeric_limits<int32_t>::min() ||
        wide > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(wide);
    return true;
}
bool parse(const std::string& text, uint64_t& value) {
    // strtoull accepts a minus sign and wraps around, so "-1" would otherwise become
    // 18446744073709551615.
    if (text.empty() || text[0] == '-') return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(text.c_str(), &end, 0);
    return errno == 0 && *end == '\0';
}
bool parse(const std::string& text, uint32_t& value) {
    uint64_t wide = 0;
    if (!parse(text, wide) || wide > std::numeric_limits<uint32_t>::max()) return false;
    value = static_cast<uint32_t>(wide);
    return true;
}
bool parse(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // A number too large for a double, such as "1e999", is refused through errno.
    return errno == 0 && *end == '\0';
}
bool parse(const std::string& text, tText& value) {
    value = tText(widen(text));
    return true;
}
// A list: its elements separated by commas; the empty text is the empty list.
template <class T>
bool parse(const std::string& text, std::vector<T>& values) {
    values.clear();
    if (text.empty()) return true;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        T element{};
        // For "1,22" the first comma is at 1, so "1" is parsed and the search goes on from 2,
        // where "22" runs to the end. After a trailing comma the last element is empty, which a
        // number list refuses and a text list takes as an empty text. A comma cannot be part of an
        // element.
        if (!parse(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from),
                   element))
            return false;
        values.push_back(element);
        if (comma == std::string::npos) return true;
        from = comma + 1;
    }
}

}  // namespace

// The typed operations of one value type behind untyped pointers, so that a view can treat all
// types alike. The typed argument must be the pointer that the cast with this type's class-id word
// answered; with another one the readers would take the object for a different class.
struct tAttributeKind {
    const char* typeName;
    // The attribute class's template arguments as the plug-in's symbols spell them.
    const char* mangledArguments;
    std::string (*coerced)(const tResolvedKind& resolved, void* typed);
    std::string (*defaultValue)(const tResolvedKind& resolved, void* typed);
    bool (*differs)(const tResolvedKind& resolved, void* typed);
    // Parses the text and writes the attribute's saved form; false when the text is no value.
    bool (*save)(nQATTR100::tAttributeID id, const std::string& text,
                 nQOBJ100::tRecordingObjectWriter& writer, nQSTAT100::tStatus2& status);
};

namespace {

// The attribute template's bodies are compiled into the plug-in, which the host does not link:
// its value readers are the plug-in's own functions, found by their symbols like the
// class-id words, and called on the object the class-id word cast found.
template <class T, class S = nQEXP200::tAttributeSerializationStrategy>
struct tTyped {
    using tReader = const T& (*)(const void* attribute);
    // The symbol is a const member function, called here as a plain function with the object as
    // first argument. This relies on the platform's calling convention passing the object pointer
    // that way. The reference is into plug-in data and is used before the caller returns.
    static const T& coercedOf(const tResolvedKind& resolved, void* typed) {
        return reinterpret_cast<tReader>(resolved.peekCoerced)(typed);
    }
    static const T& defaultOf(const tResolvedKind& resolved, void* typed) {
        return reinterpret_cast<tReader>(resolved.getDefault)(typed);
    }
    static std::string coerced(const tResolvedKind& resolved, void* typed) {
        return textOf(coercedOf(resolved, typed));
    }
    static std::string defaultValue(const tResolvedKind& resolved, void* typed) {
        return textOf(defaultOf(resolved, typed));
    }
    static bool differs(const tResolvedKind& resolved, void* typed) {
        return !same(coercedOf(resolved, typed), defaultOf(resolved, typed));
    }
    static bool save(nQATTR100::tAttributeID id, const std::string& text,
                     nQOBJ100::tRecordingObjectWriter& writer, nQSTAT100::tStatus2& status) {
        T value{};
        // Parsing comes before writing, so a refused text leaves the writer without a value. The
        // strategy S decides the saved form, which is how a scale name is saved differently from a
        // plain text of the same value type.
        if (!parse(text, value)) return false;
        S::write(writer, id, value, status);
        return true;
    }
    static constexpr tAttributeKind kind(const char* name, const char* arguments) {
        return {name, arguments, &coerced, &defaultValue, &differs, &save};
    }
};

using tTexts = std::vector<tText>;

// The strings must match the plug-in's symbols character for character. Their back references
// count from the start of the full symbol: NS_ stands for the namespace nQEXP200 and S4_ for the
// text type already spelled in the list. They are valid only in the place where the constructor
// puts them.
const tAttributeKind kKinds[] = {
    tTyped<int32_t>::kind("i32", "iNS_31tAttributeSerializationStrategyE"),
    tTyped<uint32_t>::kind("u32", "jNS_31tAttributeSerializationStrategyE"),
    tTyped<uint64_t>::kind("u64", "mNS_31tAttributeSerializationStrategyE"),
    tTyped<double>::kind("f64", "dNS_31tAttributeSerializationStrategyE"),
    tTyped<std::vector<double>>::kind("f64 list",
                                      "St6vectorIdSaIdEENS_31tAttributeSerializationStrategyE"),
    tTyped<tText>::kind(
        "text",
        "N8nQSTR10027tCaseInsensitiveBasicStringIDsEENS_31tAttributeSerializationStrategyE"),
    tTyped<tText, nQEXP200::tScaleNameAttributeSerializationStrategy>::kind(
        "scale name",
        "N8nQSTR10027tCaseInsensitiveBasicStringIDsEENS_"
        "40tScaleNameAttributeSerializationStrategyE"),
    tTyped<tTexts>::kind("text list",
                         "St6vectorIN8nQSTR10027tCaseInsensitiveBasicStringIDsEESaIS4_EENS_"
                         "31tAttributeSerializationStrategyE"),
};

}  // namespace

tAttributeKinds::tAttributeKinds(const nHOST::tModule& module) {
    for (const tAttributeKind& kind : kKinds) {
        // For i32 the name continues with "iNS_31tAttributeSerializationStrategyE" and a closing
        // E. The prefix _ZN then names the static class-id word, and _ZNK the two const readers.
        const std::string name =
            std::string("8nQEXP20010tAttributeI") + kind.mangledArguments + "E";
        tResolvedKind resolved{&kind, module.lookup(("_ZN" + name + "12kClassIDWordE").c_str()),
                               module.lookup(("_ZNK" + name + "16peekCoercedValueEv").c_str()),
                               module.lookup(("_ZNK" + name + "15getDefaultValueEv").c_str())};
        // A type with a symbol missing is dropped here, so the views can call the readers without
        // testing for null. With no module loaded nothing resolves and viewOf finds no type.
        if (resolved.classIDWord != nullptr && resolved.peekCoerced != nullptr &&
            resolved.getDefault != nullptr)
            mResolved.push_back(resolved);
    }
}

std::optional<tAttributeView> tAttributeKinds::viewOf(nQEXP200::iAttribute& attribute) const {
    // The first type whose cast succeeds wins. The view keeps the address of this list element,
    // which stays valid because the list is filled only in the constructor.
    for (const tResolvedKind& resolved : mResolved)
        if (void* typed = attribute.___CPPKRLDynamicCast(resolved.classIDWord))
            return tAttributeView(attribute, resolved, typed);
    return std::nullopt;
}

const char* tAttributeView::typeName() const { return mKind->kind->typeName; }
std::string tAttributeView::coercedText() const { return mKind->kind->coerced(*mKind, mTyped); }
std::string tAttributeView::defaultText() const {
    return mKind->kind->defaultValue(*mKind, mTyped);
}
bool tAttributeView::coercedDiffersFromDefault() const {
    return mKind->kind->differs(*mKind, mTyped);
}

bool tAttributeView::setFromText(const std::string& text, nQSTAT100::tStatus2& status) const {
    nQOBJ100::tRecordingObjectWriter writer;
    // The text goes through the attribute's saved form, so no setter symbol of the plug-in is
    // needed. True says only that the text was parsed; the caller must still look at the status.
    if (!mKind->kind->save(mAttribute->getID(), text, writer, status)) return false;
    nQOBJ100::tBytesObjectReader reader(writer);
    mAttribute->importUserDesiredValue(reader, status);
    return true;
}

}  // namespace nQVELHOST
