// qvelhost: loads the plug-in like the framework's host and reports what it offers.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/host.h"
#include "qhost/tQFWVersion.h"
#include "qhost/testing.h"
#include "qobj/tClass.h"
#include "qobj/testing.h"

namespace {

// The plug-in beside the running program, however it was started (by path or through PATH).
std::string defaultPluginPath(const char* argv0) {
    std::string self = argv0;
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0) self.assign(buffer, static_cast<std::size_t>(length));
    const auto slash = self.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : self.substr(0, slash);
    return dir + "/../lib/libqvelru.so";
}

void printPackageEvents(std::size_t from) {
    const auto& events = nQHOST::testing::packageEvents();
    for (std::size_t i = from; i < events.size(); ++i)
        std::printf("  package event %u (%s, %s)\n", events[i].event, events[i].module.c_str(),
                    events[i].phaseName.c_str());
    for (const auto& logged : nQHOST::testing::loggedEvents())
        std::printf("  logged: %s%s", logged.prefix.c_str(), logged.message.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string path;
    bool listModels = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: qvelhost [--models] [PATH-TO-libqvelru.so]\n");
            return 0;
        }
        if (std::strcmp(argv[i], "--models") == 0) {
            listModels = true;
            continue;
        }
        path = argv[i];
    }
    if (path.empty()) path = defaultPluginPath(argv[0]);

    nHOST::tModule module;
    std::printf("loading %s\n", path.c_str());
    if (!module.load(path)) {
        std::fprintf(stderr, "qvelhost: %s\n", module.getError().c_str());
        printPackageEvents(0);
        return 1;
    }
    printPackageEvents(0);

    std::printf("exports:\n");
    for (const char* name : {"DllMain", "qfwMain", "readEEPROM", "readEEPROM_MultiByte",
                             "writeEEPROM", "writeEEPROM_MultiByte", "setEEPROM", "writeCaldac",
                             "disableCaldacLoading", "enableCaldacLoading"})
        if (module.lookup(name) != nullptr) std::printf("  %s\n", name);
    // nQVELR100::getCurrentVersion(int32_t&) and getOldestCompatibleVersion(int32_t&).
    using tVersionWord = tQFWVersion (*)(int32_t&);
    for (const auto& [label, symbol] :
         {std::pair{"current version", "_ZN9nQVELR10017getCurrentVersionERi"},
          std::pair{"oldest compatible version", "_ZN9nQVELR10026getOldestCompatibleVersionERi"}})
        if (void* function = module.lookup(symbol)) {
            int32_t status = 0;
            std::printf("  %s: 0x%08X\n", label,
                        reinterpret_cast<tVersionWord>(function)(status).getWord());
        }

    if (listModels) {
        // The plug-in writes its own table: this tool does not include the plug-in's headers.
        using tWriteModels = uint32_t (*)(FILE*);
        if (void* function = module.lookup("qvelruWriteDeviceModelTable")) {
            std::printf("device models:\n");
            std::fflush(stdout);
            reinterpret_cast<tWriteModels>(function)(stdout);
        } else {
            std::printf("device models: not offered by this plug-in\n");
        }
    }

    const auto names = nQOBJ100::testing::registeredNames();
    std::printf("registered classes (%zu):\n", names.size());
    for (const auto& name : names) {
        int32_t status = 0;
        nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(name.c_str(), status);
        nQOBJ100::tObject* object = cls != nullptr ? cls->newInstance(status) : nullptr;
        const bool isAbstract = object == nullptr && status == -88306;
        if (object != nullptr) {
            int32_t deleteStatus = 0;
            cls->deleteInstance(object, deleteStatus);
        }
        std::printf("  %s%s\n", name.c_str(), isAbstract ? " (abstract)" : "");
    }

    const std::size_t before = nQHOST::testing::packageEvents().size();
    const bool unloaded = module.unload();
    std::printf("unloading\n");
    const auto& events = nQHOST::testing::packageEvents();
    for (std::size_t i = before; i < events.size(); ++i)
        std::printf("  package event %u (%s, %s)\n", events[i].event, events[i].module.c_str(),
                    events[i].phaseName.c_str());
    if (!unloaded) {
        std::fprintf(stderr, "qvelhost: process detach failed\n");
        return 1;
    }
    std::printf("registered classes after unload: %zu\n",
                nQOBJ100::testing::registeredNames().size());
    return 0;
}
