/*
 * Splits a channel name at its first slash and journals each name it is given, including those it
 * then rejects, so tests can see what was parsed.
 */
#include "qexp/parseNameToComponents.h"

#include <new>
#include <vector>

#include "qexp/testing.h"

namespace nQMAI100 {
namespace {

std::vector<std::u16string>& journal() {
    static std::vector<std::u16string> names;
    return names;
}

}  // namespace

bool parseNameToComponentsW(const std::u16string& name, std::u16string& device,
                            std::u16string& channel) {
    try {
        journal().push_back(name);
        const std::size_t slash = name.find(u'/');
        std::u16string devicePart = slash == std::u16string::npos ? u"" : name.substr(0, slash);
        // "Dev1/ai0" gives "Dev1" and "ai0"; "ai0" gives an empty device; "Dev1/" leaves no
        // channel and fails.
        std::u16string channelPart = slash == std::u16string::npos ? name : name.substr(slash + 1);
        if (channelPart.empty()) return false;
        // Both parts are complete before either output changes, so name may even be one of the
        // outputs.
        device.swap(devicePart);
        channel.swap(channelPart);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace nQMAI100

namespace nQMAI100::testing {

std::vector<std::u16string> parsedNames() { return journal(); }
void resetParsedNames() { journal().clear(); }

}  // namespace nQMAI100::testing
