// What timing tests stand on: the route fixture, the boards of each generation, the compiled
// route of a route expert, sub-experts created by class name, and export tapes.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "package/deleteInstanceThroughClass.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tRTXRouteSpecifierStrategy.h"
#include "qmiox/tRouteExpert.h"
#include "qobj/tClass.h"
#include "qobj/tRecordingObjectWriter.h"
#include "support/tRouteTestFixture.h"

namespace nQVELRU_TEST {

using tName = nQVELX100::tRouteExpert::tName;

inline bool usesTimebaseClass(const nQVELRLP100::tDeviceModelRecord* model, const char* name) {
    return model->timing != nullptr && model->timing->timebaseSubExpert != nullptr &&
           std::string(*model->timing->timebaseSubExpert) == name;
}

// The boards whose timing record names the timebase sub-expert class.
inline std::vector<const nQVELRLP100::tDeviceModelRecord*> boardsWithTimebase(const char* name) {
    std::vector<const nQVELRLP100::tDeviceModelRecord*> out;
    for (const auto* model : nQVELRLP100::kDeviceModelTable)
        if (usesTimebaseClass(model, name)) out.push_back(model);
    return out;
}

inline std::string boardName(
    const ::testing::TestParamInfo<const nQVELRLP100::tDeviceModelRecord*>& info) {
    std::string name;
    for (const char* c = info.param->modelName; c != nullptr && *c != 0; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// The route specifier behind a route expert's strategy; null without one.
inline const nQRTX220::tRouteSpecifier* specifierOf(const nQVELX100::tRouteExpert* route) {
    if (route == nullptr) return nullptr;
    auto* strategy =
        nQOBJ100::checkedCast<nQVELX100::tRTXRouteSpecifierStrategy>(route->getStrategy());
    return strategy != nullptr ? &strategy->getRouteSpecifier() : nullptr;
}

struct tCompiledRoute {
    std::u16string source;
    std::vector<std::u16string> destinations;
    uint32_t modifiers = 0;
    bool operator==(const tCompiledRoute&) const = default;
};

inline void PrintTo(const tCompiledRoute& route, std::ostream* out) {
    auto narrow = [](const std::u16string& text) {
        std::string s;
        for (char16_t c : text) s += static_cast<char>(c);
        return s;
    };
    *out << narrow(route.source) << " ->";
    for (const auto& d : route.destinations) *out << " " << narrow(d);
    *out << " (" << route.modifiers << ")";
}

// The route as last compiled; an empty route when it was never compiled.
inline tCompiledRoute compiledRoute(const nQVELX100::tRouteExpert* route) {
    using tAccess = nQRTX220::testing::tSpecifierAccess;
    const nQRTX220::tRouteSpecifier* specifier = specifierOf(route);
    if (specifier == nullptr || tAccess::compileCount(*specifier) == 0) return {};
    const auto& compiled = tAccess::compiled(*specifier);
    return {compiled.source, compiled.destinations, compiled.signalModifiers};
}

inline uint64_t compileCount(const nQVELX100::tRouteExpert* route) {
    const nQRTX220::tRouteSpecifier* specifier = specifierOf(route);
    return specifier != nullptr ? nQRTX220::testing::tSpecifierAccess::compileCount(*specifier) : 0;
}

inline uint32_t routeID(const nQVELX100::tRouteExpert* route) {
    const nQRTX220::tRouteSpecifier* specifier = specifierOf(route);
    return specifier != nullptr ? nQRTX220::testing::tSpecifierAccess::primitiveID(*specifier)
                                : 0xFFFFFFFF;
}

// Deletes an object made by class name through its class.
struct tDeleteThroughClass {
    void operator()(nQOBJ100::tObject* object) const {
        nQSTAT100::tStatus2 status;
        nQVELR100::deleteInstanceThroughClass(object, status);
    }
};

template <class T>
std::unique_ptr<T, tDeleteThroughClass> createByName(const char* name) {
    int32_t status = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(name, status);
    nQOBJ100::tObject* object = cls != nullptr ? cls->newInstance(status) : nullptr;
    T* typed = nQOBJ100::checkedCast<T>(object);
    if (typed == nullptr && object != nullptr) tDeleteThroughClass()(object);
    return std::unique_ptr<T, tDeleteThroughClass>(typed);
}

// The bytes a list of attributes writes when exported one after another.
template <class... tAttributes>
std::vector<uint8_t> exportedBytes(const tAttributes&... attributes) {
    nQOBJ100::tRecordingObjectWriter writer;
    nQSTAT100::tStatus2 status;
    (attributes.exportUserDesiredValue(writer, status), ...);
    return writer.bytes();
}

}  // namespace nQVELRU_TEST
