/*
 * Chooses the attribute initializer for an AI channel by comparing its descriptor with a constant
 * table, row by row in table order. The first row whose fields all agree supplies the function,
 * which is returned to the caller and not run here.
 */
#include "qmiox/tSpecialChannelInitializerTable.h"

#include <string_view>

namespace nQVELX100 {

// The rows differ in terminal list and variant, and both must agree: variant 1 with the 12529 list
// matches neither row.
constinit const tSpecialChannelInitializerEntry kSpecialChannelInitializerTable[2] = {
    {nQVELRLP100::kAITerminalConfiguration10106List, nQVELRLP100::kAIUsageTypeList, 0, u"", 1, "",
     initSpecialAIChannelAttributesVariant1},
    {nQVELRLP100::kAITerminalConfiguration12529List, nQVELRLP100::kAIUsageTypeList, 0, u"", 3, "",
     initSpecialAIChannelAttributesVariant3},
};

namespace {

// A missing text reads as the empty one.
std::u16string_view wideText(const char16_t* text) {
    // Building a view from a null pointer is undefined, since the constructor reads up to the
    // terminator.
    return text != nullptr ? std::u16string_view(text) : std::u16string_view();
}
std::string_view narrowText(const char* text) {
    return text != nullptr ? std::string_view(text) : std::string_view();
}

bool sameConfiguration(const nQVELRLP100::tModelChannelConfiguration* configuration,
                       const tSpecialChannelInitializerEntry& entry) {
    // No configuration matches only a row with number 0 and an empty name. A configuration that
    // itself has number 0 and a null name matches such a row too.
    if (configuration == nullptr)
        return entry.configurationNumber == 0 && wideText(entry.configurationName).empty();
    return configuration->number == entry.configurationNumber &&
           wideText(configuration->name) == wideText(entry.configurationName);
}

bool matches(const nQVELRLP100::tModelAIChannelDescriptor& descriptor,
             const tSpecialChannelInitializerEntry& entry) {
    return descriptor.terminalConfigurations == entry.terminalConfigurations &&
           descriptor.usageTypes == entry.usageTypes && descriptor.variant == entry.variant &&
           narrowText(descriptor.narrowName) == narrowText(entry.narrowName) &&
           sameConfiguration(descriptor.configuration, entry);
}

}  // namespace

tAttributeInitializerFunction findSpecialChannelAttributeInitializer(
    const nQVELRLP100::tModelAIChannelDescriptor& descriptor) {
    for (const tSpecialChannelInitializerEntry& entry : kSpecialChannelInitializerTable)
        if (matches(descriptor, entry)) return entry.initializer;
    return nullptr;
}

}  // namespace nQVELX100
