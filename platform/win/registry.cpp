/*
 * Keeps an in-memory registry that callers can open and query but not change, filled from a text
 * file or by tests. Paths are normalized, moved to their native place for the 32-bit view and
 * folded to lower case before they serve as map keys. A handle is a number that maps to such a
 * folded path, which queries then use to find the key and its value. Scripted failures are looked
 * up before the real data, and the calls are journalled. One non-recursive mutex guards
 * everything, so functions that hold it must not call others that take it.
 */
#include "win/registry.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "win/internalState.h"
#include "win/testing.h"

namespace {

using nWIN::testing::tQueryPhase;
using nWIN::testing::tRegistryView;

// The bytes are kept as a caller receives them: numbers low byte first, strings as UTF-16 with
// whatever terminators were stored.
struct tValue {
    uint32_t type = REG_NONE;
    std::vector<uint8_t> bytes;
};

struct tKey {
    std::u16string path;                      // as written, native view
    std::map<std::u16string, tValue> values;  // by folded name
};

struct tQueryFailure {
    LONG code;
    tQueryPhase phase;
};

// The maps use folded names, which makes lookups independent of ASCII case while tKey keeps the
// spelling first used.
struct tRegistry {
    std::mutex mutex;
    bool environmentConsulted = false;
    std::map<std::u16string, tKey> keys;  // by folded native path
    // Holds paths rather than pointers to keys, because a key that exists just as the parent of
    // another has no entry in keys.
    std::map<uintptr_t, std::u16string> handles;
    // Starts at 1 so that 0, which a failed open stores, is not a valid handle.
    uintptr_t nextHandle = 1;
    std::map<std::u16string, LONG> openFailures;
    std::map<std::pair<std::u16string, std::u16string>, tQueryFailure> queryFailures;
    std::vector<nWIN::testing::tRegistryCall> calls;
};

tRegistry& registry() {
    static tRegistry instance;
    return instance;
}

// Folds ASCII letters alone; other characters must match exactly.
char16_t foldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

std::u16string fold(const std::u16string& text) {
    std::u16string folded(text);
    for (auto& c : folded) c = foldAscii(c);
    return folded;
}

// Components joined by one backslash, without empty ones.
std::u16string normalize(const std::u16string& path) {
    std::u16string out;
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t end = path.find(u'\\', i);
        if (end == std::u16string::npos) end = path.size();
        if (end > i) {
            if (!out.empty()) out.push_back(u'\\');
            out.append(path, i, end - i);
        }
        i = end + 1;
    }
    return out;
}

// The native path of a path seen in a view.
std::u16string inView(const std::u16string& path, bool view32) {
    std::u16string normal = normalize(path);
    if (!view32) return normal;
    const std::u16string folded = fold(normal);
    const bool underSoftware = folded == u"software" || folded.rfind(u"software\\", 0) == 0;
    // The folded prefix is 20 characters long. It must end the path or be followed by a backslash,
    // so a key whose name merely starts with Wow6432Node is still redirected.
    const bool redirected = folded.rfind(u"software\\wow6432node", 0) == 0 &&
                            (folded.size() == 20 || folded[20] == u'\\');
    if (!underSoftware || redirected) return normal;
    // Inserts the node after the 8 characters of "Software": Software\Vendor becomes
    // Software\Wow6432Node\Vendor. The caller's spelling of the first part is kept.
    return normal.substr(0, 8) + u"\\Wow6432Node" + normal.substr(8);
}

// The parent comes from a handle and is already a folded native path, so no view is applied here.
// An empty child answers the parent itself.
std::u16string join(const std::u16string& parent, const std::u16string& child) {
    if (parent.empty()) return normalize(child);
    const std::u16string c = normalize(child);
    return c.empty() ? parent : parent + u"\\" + c;
}

// A key also exists when something is stored below it: with a\b\c stored, a\b exists. The
// backslash in the prefix keeps a\bc from counting as a child of a\b.
bool keyExists(const tRegistry& r, const std::u16string& foldedPath) {
    if (r.keys.count(foldedPath) != 0) return true;
    const std::u16string prefix = foldedPath + u"\\";
    const auto it = r.keys.lower_bound(prefix);
    return it != r.keys.end() && it->first.rfind(prefix, 0) == 0;
}

void loadEnvironmentLocked(tRegistry& r);

// Under the lock: consults the environment's file once, unless a test has reset the registry.
void prepare(tRegistry& r) {
    if (r.environmentConsulted) return;
    // Set before loading, so a file that fails to load is not tried again on the next call.
    r.environmentConsulted = true;
    loadEnvironmentLocked(r);
}

// Hands the answer back so that callers can journal and return in one statement. A journal entry
// lost to lack of memory does not change the answer.
LONG journal(tRegistry& r, const char* function, const std::u16string& path,
             const std::u16string& valueName, LONG answer) {
    try {
        r.calls.push_back({function, path, valueName, answer});
    } catch (const std::exception&) {
    }
    return answer;
}

// Creates the key if it is new. The map keeps its elements in place, so the reference stays valid
// while other keys are added.
tKey& keyFor(tRegistry& r, const std::u16string& nativePath) {
    tKey& key = r.keys[fold(nativePath)];
    if (key.path.empty()) key.path = nativePath;
    return key;
}

// --- The registry file ------------------------------------------------------------------------

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Expects i at the opening quote and leaves it just after the closing one. Appends the text
// without its escapes; a missing closing quote is a failure.
bool parseQuoted(const std::string& s, std::size_t& i, std::string& out) {
    if (i >= s.size() || s[i] != '"') return false;
    for (++i; i < s.size(); ++i) {
        if (s[i] == '"') {
            ++i;
            return true;
        }
        if (s[i] == '\\') {
            if (++i == s.size()) return false;
            // A backslash may stand before a backslash or a quote and nothing else, so paths in
            // the file need doubled backslashes.
            if (s[i] != '\\' && s[i] != '"') return false;
        }
        out.push_back(s[i]);
    }
    return false;
}

// Takes two-digit items separated by commas, with blanks allowed around them. Empty input gives no
// bytes and succeeds, and a comma at the very end is accepted, but an empty item between commas
// fails.
bool parseHexBytes(const std::string& s, std::vector<uint8_t>& out) {
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t end = s.find(',', i);
        const std::string item = trim(s.substr(i, end == std::string::npos ? end : end - i));
        if (item.size() != 2 || !std::isxdigit(static_cast<unsigned char>(item[0])) ||
            !std::isxdigit(static_cast<unsigned char>(item[1])))
            return false;
        out.push_back(static_cast<uint8_t>(std::strtoul(item.c_str(), nullptr, 16)));
        if (end == std::string::npos) break;
        i = end + 1;
    }
    return true;
}

// One line of a key's body: "name"=value.
bool parseValueLine(const std::string& line, std::u16string& name, tValue& value) {
    std::size_t i = 0;
    std::string narrowName;
    // The name must be quoted. An empty one, "", sets the value that a query with a null or empty
    // name finds.
    if (!parseQuoted(line, i, narrowName)) return false;
    const std::string rest = trim(line.substr(i));
    if (rest.empty() || rest[0] != '=') return false;
    const std::string data = trim(rest.substr(1));
    if (!nWIN::detail::utf8ToUtf16(narrowName.data(), narrowName.size(), name)) return false;
    if (!data.empty() && data[0] == '"') {
        std::size_t j = 0;
        std::string text;
        // Refuses text after the closing quote.
        if (!parseQuoted(data, j, text) || j != data.size()) return false;
        std::u16string wide;
        if (!nWIN::detail::utf8ToUtf16(text.data(), text.size(), wide)) return false;
        value.type = REG_SZ;
        // Stored as UTF-16 with the low byte first, then one terminator: "ab" becomes the six
        // bytes 61 00 62 00 00 00.
        for (char16_t c : wide) {
            value.bytes.push_back(static_cast<uint8_t>(c & 0xFF));
            value.bytes.push_back(static_cast<uint8_t>(c >> 8));
        }
        value.bytes.push_back(0);
        value.bytes.push_back(0);
        return true;
    }
    if (data.rfind("dword:", 0) == 0) {
        const std::string digits = data.substr(6);
        // At most 8 hex digits, so the number fits 32 bits and the conversion cannot overflow.
        if (digits.empty() || digits.size() > 8 ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        const auto v = static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
        value.type = REG_DWORD;
        // Low byte first: dword:00000102 is stored as 02 01 00 00.
        for (int k = 0; k < 4; ++k) value.bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
        return true;
    }
    if (data.rfind("hex:", 0) == 0) {
        value.type = REG_BINARY;
        return parseHexBytes(data.substr(4), value.bytes);
    }
    // The type number stands in parentheses, in hex: hex(7):41,00 gives type 7 and two bytes.
    // Skipping two characters from close passes over the parenthesis and the colon.
    if (data.rfind("hex(", 0) == 0) {
        const std::size_t close = data.find("):");
        if (close == std::string::npos) return false;
        const std::string type = data.substr(4, close - 4);
        if (type.empty() || type.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        value.type = static_cast<uint32_t>(std::strtoul(type.c_str(), nullptr, 16));
        return parseHexBytes(data.substr(close + 2), value.bytes);
    }
    return false;
}

// Answers 0, or the number of the first line it could not read; the lines before it stay.
uint32_t loadFileLocked(tRegistry& r, const std::string& path) {
    std::ifstream in(path);
    // The largest number stands for a file that cannot be opened, as distinct from a bad line.
    if (!in) return UINT32_MAX;
    std::string line;
    uint32_t number = 0;
    std::u16string currentKey;
    bool inKey = false;
    while (std::getline(in, line)) {
        ++number;
        // Trimming also drops a carriage return, so files with Windows line ends read the same
        // way.
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']') return number;
            std::u16string key;
            const std::string text = line.substr(1, line.size() - 2);
            if (!nWIN::detail::utf8ToUtf16(text.data(), text.size(), key)) return number;
            const std::u16string folded = fold(key);
            std::size_t skip = 0;
            if (folded.rfind(u"hkey_local_machine", 0) == 0)
                skip = 18;
            else if (folded.rfind(u"hklm", 0) == 0)
                skip = 4;
            else
                return number;
            // The root name must end there or be followed by a backslash, so HKLMX is refused and
            // not read as HKLM.
            if (skip < key.size() && key[skip] != u'\\') return number;
            // The path is taken as native, with no redirection, so 32-bit keys must be written
            // with Wow6432Node. Normalizing drops the leading backslash.
            currentKey = normalize(key.substr(skip));
            // The header alone creates the key, even if no values follow.
            keyFor(r, currentKey);
            inKey = true;
            continue;
        }
        std::u16string name;
        tValue value;
        // A value line before the first key header has no key to belong to and counts as
        // unreadable.
        if (!inKey || !parseValueLine(line, name, value)) return number;
        // A later line for the same name replaces the earlier value.
        keyFor(r, currentKey).values[fold(name)] = std::move(value);
    }
    return 0;
}

void loadEnvironmentLocked(tRegistry& r) {
    const char* path = std::getenv("QVELRU_REGISTRY");
    // An empty variable counts as unset, and the registry starts empty.
    if (path == nullptr || *path == '\0') return;
    try {
        const uint32_t bad = loadFileLocked(r, path);
        if (bad == UINT32_MAX)
            std::fprintf(stderr, "registry file %s cannot be read\n", path);
        else if (bad != 0)
            std::fprintf(stderr, "registry file %s: line %u cannot be read; the rest is skipped\n",
                         path, bad);
    } catch (const std::exception&) {
        std::fprintf(stderr, "registry file %s: out of memory\n", path);
    }
}

// The pointer leads into the handle map: it is valid under the lock and until the handle is
// closed.
const std::u16string* pathOf(const tRegistry& r, HKEY key) {
    const auto it = r.handles.find(static_cast<uintptr_t>(key));
    return it == r.handles.end() ? nullptr : &it->second;
}

std::u16string text(const char16_t* s) { return s == nullptr ? std::u16string() : s; }

}  // namespace

LONG RegOpenKeyExW(HKEY key, const char16_t* subKey, uint32_t /*options*/, uint32_t samDesired,
                   HKEY* result) {
    tRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    try {
        // Has to come before the lookups, since the first open may be what brings in the
        // environment's file.
        prepare(r);
        const bool view32 = (samDesired & KEY_WOW64_32KEY) != 0;
        std::u16string path;
        // The view matters only for paths from the root. Below an open handle the subkey is simply
        // added to the handle's native path.
        if (key == HKEY_LOCAL_MACHINE) {
            path = inView(text(subKey), view32);
        } else if (const std::u16string* parent = pathOf(r, key)) {
            path = join(*parent, text(subKey));
        } else {
            return journal(r, "RegOpenKeyExW", text(subKey), u"", ERROR_INVALID_HANDLE);
        }
        if (result == nullptr)
            return journal(r, "RegOpenKeyExW", path, u"", ERROR_INVALID_PARAMETER);
        *result = HKEY{0};
        // The result is already zero here, so the refusals below leave the caller with no usable
        // handle.
        const std::u16string folded = fold(path);
        // Scripted failures go before the access and existence checks, so a key can be made to
        // fail whether or not it exists.
        const auto failure = r.openFailures.find(folded);
        if (failure != r.openFailures.end())
            return journal(r, "RegOpenKeyExW", path, u"", failure->second);
        constexpr uint32_t kWriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | 0x00010000 |
                                          0x00040000 |
                                          0x00080000;  // DELETE, WRITE_DAC, WRITE_OWNER
        // Asking for write access is refused even for a key that does not exist, because this test
        // precedes the lookup.
        if ((samDesired & kWriteAccess) != 0)
            return journal(r, "RegOpenKeyExW", path, u"", ERROR_ACCESS_DENIED);
        if (!keyExists(r, folded))
            return journal(r, "RegOpenKeyExW", path, u"", ERROR_FILE_NOT_FOUND);
        // Numbers are not reused until a reset, so a closed handle stays invalid instead of naming
        // a newer key.
        const uintptr_t handle = r.nextHandle++;
        r.handles[handle] = folded;
        *result = HKEY{handle};
        return journal(r, "RegOpenKeyExW", path, u"", ERROR_SUCCESS);
    } catch (const std::exception&) {
        return ERROR_INVALID_PARAMETER;
    }
}

LONG RegQueryValueExW(HKEY key, const char16_t* valueName, uint32_t* /*reserved*/, uint32_t* type,
                      uint8_t* data, uint32_t* sizeBytes) {
    tRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    try {
        const std::u16string name = text(valueName);
        const std::u16string* path = pathOf(r, key);
        // No prepare is needed: a valid handle can only come from an open, which has already done
        // it.
        if (path == nullptr) return journal(r, "RegQueryValueExW", u"", name, ERROR_INVALID_HANDLE);
        if (data != nullptr && sizeBytes == nullptr)
            return journal(r, "RegQueryValueExW", *path, name, ERROR_INVALID_PARAMETER);
        const auto failure = r.queryFailures.find({*path, fold(name)});
        if (failure != r.queryFailures.end()) {
            const tQueryPhase phase = failure->second.phase;
            // Callers usually ask twice, first without a buffer for the size and then for the
            // data. This tells the two apart.
            const bool sizeQuery = data == nullptr;
            // kAny fails both kinds of call. Otherwise the call fails when its kind matches the
            // script: kSize hits the size query, and the other phase hits the call with a buffer.
            if (phase == tQueryPhase::kAny || (phase == tQueryPhase::kSize) == sizeQuery)
                return journal(r, "RegQueryValueExW", *path, name, failure->second.code);
        }
        const auto k = r.keys.find(*path);
        const tValue* value = nullptr;
        // A key that exists only as the parent of others can be opened but has no entry here, so
        // its values are reported as not found.
        if (k != r.keys.end()) {
            const auto v = k->second.values.find(fold(name));
            if (v != k->second.values.end()) value = &v->second;
        }
        if (value == nullptr)
            return journal(r, "RegQueryValueExW", *path, name, ERROR_FILE_NOT_FOUND);
        const auto size = static_cast<uint32_t>(value->bytes.size());
        // Written before the size check, so a caller whose buffer is too small still learns the
        // type.
        if (type != nullptr) *type = value->type;
        // Nothing is copied in this case. For a 6-byte value and a 4-byte buffer the size becomes
        // 6, and the caller can retry with enough room.
        if (data != nullptr && *sizeBytes < size) {
            *sizeBytes = size;
            return journal(r, "RegQueryValueExW", *path, name, ERROR_MORE_DATA);
        }
        // Empty values skip the copy, since the data pointer of an empty vector may be null.
        if (data != nullptr && size != 0) std::memcpy(data, value->bytes.data(), size);
        if (sizeBytes != nullptr) *sizeBytes = size;
        return journal(r, "RegQueryValueExW", *path, name, ERROR_SUCCESS);
    } catch (const std::exception&) {
        return ERROR_INVALID_PARAMETER;
    }
}

LONG RegCloseKey(HKEY key) {
    tRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.handles.find(static_cast<uintptr_t>(key));
    if (it == r.handles.end()) return journal(r, "RegCloseKey", u"", u"", ERROR_INVALID_HANDLE);
    // Copied because erasing the handle destroys the string that the journal entry needs.
    const std::u16string path = it->second;
    r.handles.erase(it);
    return journal(r, "RegCloseKey", path, u"", ERROR_SUCCESS);
}

namespace nWIN::detail {

// Handles from before a reset must not be used afterwards: numbering starts again at 1, so an old
// number may come to name a different key.
void resetRegistry() {
    tRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    r.environmentConsulted = true;  // tests start from an empty registry
    r.keys.clear();
    r.handles.clear();
    r.nextHandle = 1;
    r.openFailures.clear();
    r.queryFailures.clear();
    r.calls.clear();
}

}  // namespace nWIN::detail

namespace nWIN::testing {

void createRegistryKey(tRegistryView view, const std::u16string& keyPath) {
    tRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    // Loads the environment's file first if that is still due, so that what the test sets comes on
    // top of it and is not overwritten later.
    prepare(r);
    keyFor(r, inView(keyPath, view == tRegistryView::k32Bit));
}

// Creates the key if needed and replaces an existing value of the same name, both its type and its
// bytes.
void setRegistryValue(tRegistryView view, const std::u16string& keyPath,
                      const std::u16string& valueName, uint32_t type, std::vector<uint8_t> bytes) {
    tRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    prepare(r);
    tValue& value =
        keyFor(r, inView(keyPath, view == tRegistryView::k32Bit)).values[fold(valueName)];
    value.type = type;
    value.bytes = std::move(bytes);
}

// Terminators are counted in UTF-16 units: 0 stores an unterminated string, 2 stores four zero
// bytes after the text.
void setRegistryString(tRegistryView view, const std::u16string& keyPath,
                       const std::u16string& valueName, const std::u16string& text,
                       uint32_t terminators) {
    std::vector<uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    bytes.insert(bytes.end(), 2 * static_cast<std::size_t>(terminators), 0);
    // The lock is left to this call; taking it here as well would block on the same mutex.
    setRegistryValue(view, keyPath, valueName, REG_SZ, std::move(bytes));
}

void setRegistryDword(tRegistryView view, const std::u16string& keyPath,
                      const std::u16string& valueName, uint32_t value) {
    std::vector<uint8_t> bytes;
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(value >> (8 * k)));
    setRegistryValue(view, keyPath, valueName, REG_DWORD, std::move(bytes));
}

// The key need not exist. Under Software, a failure set for the 32-bit view applies to the
// Wow6432Node path and leaves the native key alone.
void failRegistryOpen(tRegistryView view, const std::u16string& keyPath, LONG code) {
    tRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    r.openFailures[fold(inView(keyPath, view == tRegistryView::k32Bit))] = code;
}

// The phase selects which of the two query calls fails. A second script for the same value
// replaces the first.
void failRegistryQuery(tRegistryView view, const std::u16string& keyPath,
                       const std::u16string& valueName, LONG code, tQueryPhase phase) {
    tRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    r.queryFailures[{fold(inView(keyPath, view == tRegistryView::k32Bit)), fold(valueName)}] = {
        code, phase};
}

// Handles opened and not yet closed; a count above 0 at the end of a test points to a missing
// RegCloseKey.
uint32_t openRegistryKeys() {
    tRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    return static_cast<uint32_t>(r.handles.size());
}

std::vector<tRegistryCall> registryCalls() {
    tRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.calls;
}

// Adds to the keys already present rather than replacing them, and keeps the environment's file
// from being loaded afterwards. The answer is that of loadFileLocked: 0, a line number, or
// UINT32_MAX.
uint32_t loadRegistryFile(const std::string& path) {
    tRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    r.environmentConsulted = true;
    return loadFileLocked(r, path);
}

void useEnvironmentRegistry() {
    // Must finish before the lock below is taken, because it locks the same mutex.
    nWIN::detail::resetRegistry();
    tRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    // Undoes the flag set by the reset, so the next open or test write reads the environment's
    // file.
    r.environmentConsulted = false;
}

}  // namespace nWIN::testing
