// qvelhost: loads the plug-in like the framework's host and reports what it offers, or drives
// a task on a simulated board through the framework's calling order.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "hostCalibration.h"
#include "hostTask.h"
#include "qhost/tQFWVersion.h"
#include "qhost/testing.h"
#include "qobj/tClass.h"
#include "qobj/testing.h"

namespace {

// The plug-in beside the running program, however it was started (by path or through PATH).
std::string defaultPluginPath(const char* argv0) {
    // argv[0] serves only when the link cannot be read; started through PATH it may hold no
    // directory at all.
    std::string self = argv0;
    char buffer[4096];
    // readlink writes no terminating zero, so the text is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0) self.assign(buffer, static_cast<std::size_t>(length));
    const auto slash = self.rfind('/');
    // A program at /opt/q/bin/qvelhost gives /opt/q/bin, and the plug-in is then sought at
    // /opt/q/bin/../lib/libqvelru.so.
    const std::string dir = slash == std::string::npos ? "." : self.substr(0, slash);
    return dir + "/../lib/libqvelru.so";
}

// Prints the package events from the given index on, but the logged events from their beginning
// each time. main calls it once per run, so no logged line appears twice.
void printPackageEvents(std::size_t from) {
    const auto& events = nQHOST::testing::packageEvents();
    for (std::size_t i = from; i < events.size(); ++i)
        std::printf("  package event %u (%s, %s)\n", events[i].event, events[i].module.c_str(),
                    events[i].phaseName.c_str());
    for (const auto& logged : nQHOST::testing::loggedEvents())
        std::printf("  logged: %s%s", logged.prefix.c_str(), logged.message.c_str());
}

// Goes to standard output for --help and to standard error behind a complaint.
constexpr const char* kUsage =
    "usage:\n"
    "  qvelhost [--models] [PLUGIN]\n"
    "      load the plug-in, list what it offers (--models: the boards it knows), unload it\n"
    "  qvelhost --task ai|ao|dio|freqout MODEL [--channels LIST] [--rate HZ] [--samples N]\n"
    "           [--attr ID=VALUE ...] [--plugin PLUGIN]\n"
    "      drive a task on a simulated board of the model: create its experts by name, set the\n"
    "      attributes, verify and commit; LIST is physical channels separated by commas\n"
    "      (ai0,ai1 or port0/line0:3)\n"
    "  qvelhost --self-calibrate MODEL [--plugin PLUGIN]\n"
    "      bring a simulated board of the model up, self-calibrate it in a calibration session\n"
    "      and store the results; prints the steps, the coefficients written and the EEPROM\n"
    "      areas changed (the session's password is the setting QVELHOST_CALIBRATION_PASSWORD,\n"
    "      empty when unset, and is never printed)\n"
    "  qvelhost --help\n"
    "PLUGIN defaults to ../lib/libqvelru.so beside the program.\n";

// For mistakes in the form of the command line, where the full text helps; refuse below is the
// short variant.
int usage(const std::string& complaint) {
    std::fprintf(stderr, "qvelhost: %s\n%s", complaint.c_str(), kUsage);
    return nQVELHOST::kExitUsage;
}

// A complaint that needs no usage text after it: one line, and the exit code of a wrong
// command line.
int refuse(const std::string& complaint) {
    nQVELHOST::usageError(complaint);
    return nQVELHOST::kExitUsage;
}

// The items between the commas; false when the list is empty or an item is.
bool splitList(const std::string& text, std::vector<std::string>& items) {
    // "ai0,ai1" is cut at index 3 into "ai0" and then, from index 4 to the end, "ai1". "ai0,"
    // leaves an empty last item and fails, with "ai0" already in items, so the caller must not use
    // them after false.
    items.clear();
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        const std::string item =
            text.substr(from, comma == std::string::npos ? comma : comma - from);
        if (item.empty()) return false;
        items.push_back(item);
        if (comma == std::string::npos) return true;
        from = comma + 1;
    }
}

// The word after an option, unless there is none or it is an option itself.
const char* valueAfter(int i, int argc, char** argv) {
    // Only two dashes mark an option, so a word with a single dash is still taken as a value.
    if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) return nullptr;
    return argv[i + 1];
}

}  // namespace

// Reads the whole command line, loads the plug-in, and then either runs a task or a calibration or
// lists what the plug-in offers. Both ways unload the plug-in explicitly, and a failed unload
// makes the exit code non-zero.
int main(int argc, char** argv) {
    std::string path;
    bool listModels = false;
    std::optional<nQVELHOST::tTaskRequest> task;
    std::optional<std::string> calibrate;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--help") {
            std::printf("%s", kUsage);
            return 0;
        }
        if (argument == "--models") {
            listModels = true;
        } else if (argument == "--self-calibrate") {
            const char* model = valueAfter(i, argc, argv);
            if (model == nullptr)
                return refuse("--self-calibrate needs a model (qvelhost --models lists them)");
            calibrate = model;
            ++i;
        } else if (argument == "--task") {
            const char* kind = valueAfter(i, argc, argv);
            if (kind == nullptr) return usage("--task needs a task and a model");
            // Starts an empty request, so a second --task drops the channels and attributes
            // gathered for the first.
            task.emplace();
            task->task = kind;
            if (task->task != "ai" && task->task != "ao" && task->task != "dio" &&
                task->task != "freqout")
                return usage("unknown task '" + task->task + "'");
            // The step forward puts i on the task word, so the model is the word after it. With
            // --task at 1, the task is at 2 and the model at 3; the loop then goes on at 4.
            const char* model = valueAfter(++i, argc, argv);
            if (model == nullptr)
                return refuse("--task " + task->task +
                              " needs a model (qvelhost --models lists them)");
            task->model = model;
            ++i;
        } else if (argument == "--channels" || argument == "--rate" || argument == "--samples" ||
                   argument == "--attr" || argument == "--plugin") {
            if (!hasValue) return usage(argument + " needs a value");
            // These options take the next word as it is, even when it starts with dashes.
            const std::string value = argv[++i];
            if (argument == "--plugin") {
                path = value;
                // Leaves before the check below, because --plugin is valid without a task.
                continue;
            }
            // The request exists only once --task has been read, so the options that fill it have
            // to follow it on the command line.
            if (!task) return usage(argument + " belongs to --task");
            if (argument == "--channels" && !splitList(value, task->channels))
                return refuse("--channels takes physical channels separated by commas, not '" +
                              value + "'");
            if (argument == "--rate") task->rate = value;
            if (argument == "--samples") task->samples = value;
            if (argument == "--attr") {
                // Split at the first equals sign: "4880=100" gives id "4880" and value "100", and
                // any further equals sign stays in the value. Whether the id is a number is
                // checked later, when the task applies it.
                const std::size_t equals = value.find('=');
                if (equals == std::string::npos) return usage("--attr takes ID=VALUE");
                task->attributes.emplace_back(value.substr(0, equals), value.substr(equals + 1));
            }
        } else if (argument.rfind("--", 0) == 0) {
            return usage("unknown option " + argument);
        } else {
            // A bare word is the plug-in's path. It shares the variable with --plugin, so the last
            // one given counts.
            path = argument;
        }
    }
    if (path.empty()) path = defaultPluginPath(argv[0]);

    // The stand-ins this program links may register classes of their own: the count after
    // unload is of what the plug-in left behind.
    const auto namesBeforeLoad = nQOBJ100::testing::registeredNames();
    // Tested after the loop, so the order of the two options does not matter.
    if (task && calibrate) return usage("--task and --self-calibrate are separate runs");
    // Named in the registry before the plug-in is loaded, removed after it is unloaded.
    std::optional<nQVELHOST::tInstallFolder> installFolder;
    if (task || calibrate) {
        nQVELHOST::useLocalStore();
        installFolder.emplace();
        if (!installFolder->isReady()) return nQVELHOST::kExitFailed;
        std::printf("install folder: %s, with placeholder configuration images\n",
                    installFolder->path().c_str());
    }
    // Declared after the install folder, so on every way out of main the module is destroyed first
    // and the folder is still there while the plug-in goes.
    nHOST::tModule module;
    std::printf("loading %s\n", path.c_str());
    if (!module.load(path)) {
        std::fprintf(stderr, "qvelhost: %s\n", module.getError().c_str());
        // A load that failed may still have raised events, and they help to tell how far it came.
        printPackageEvents(0);
        return 1;
    }
    printPackageEvents(0);

    if (task || calibrate) {
        // Both functions answer with a plain exit code, and runTask has destroyed its experts by
        // then. This has to happen before the unload, because the code of those objects belongs to
        // the plug-in.
        const int code = task ? nQVELHOST::runTask(module, *task)
                              : nQVELHOST::runSelfCalibration(module, *calibrate);
        std::fflush(stdout);
        const bool unloaded = module.unload();
        std::printf("unloading\n");
        if (!unloaded) {
            std::fprintf(stderr, "qvelhost: process detach failed\n");
            // The run's own failure code takes precedence; a run that succeeded ends with 1 if the
            // plug-in could not be detached.
            return code != 0 ? code : 1;
        }
        return code;
    }

    std::printf("exports:\n");
    // A name the plug-in does not export is passed over silently, so the list shows only what was
    // found.
    for (const char* name : {"DllMain", "qfwMain", "readEEPROM", "readEEPROM_MultiByte",
                             "writeEEPROM", "writeEEPROM_MultiByte", "setEEPROM", "writeCaldac",
                             "disableCaldacLoading", "enableCaldacLoading"})
        if (module.lookup(name) != nullptr) std::printf("  %s\n", name);
    // nQVELR100::getCurrentVersion(int32_t&) and getOldestCompatibleVersion(int32_t&).
    using tVersionWord = tQFWVersion (*)(int32_t&);
    // The lookup needs the exact mangled names. These encode the parameter but not the return
    // type, so nothing checks tVersionWord against the plug-in: a change of signature there has to
    // be repeated here by hand.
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
            // Writes the heading out before the plug-in prints its table to the same stream.
            std::fflush(stdout);
            reinterpret_cast<tWriteModels>(function)(stdout);
        } else {
            std::printf("device models: not offered by this plug-in\n");
        }
    }

    const auto names = nQOBJ100::testing::registeredNames();
    std::printf("registered classes (%zu):\n", names.size());
    // Creates one object of each registered class to see whether the class can be instantiated,
    // and gives it back through the class that made it.
    for (const auto& name : names) {
        int32_t status = 0;
        nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(name.c_str(), status);
        nQOBJ100::tObject* object = cls != nullptr ? cls->newInstance(status) : nullptr;
        // Only this status marks a class as abstract; a class that fails for another reason is
        // listed without a mark.
        const bool isAbstract = object == nullptr && status == -88306;
        if (object != nullptr) {
            int32_t deleteStatus = 0;
            cls->deleteInstance(object, deleteStatus);
        }
        std::printf("  %s%s\n", name.c_str(), isAbstract ? " (abstract)" : "");
    }

    // Remembers how many events there were, so that the loop after the unload prints only those
    // the unload raised.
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
    std::size_t left = 0;
    // Counts only names that were absent before the load: with three names before and the same
    // three plus two others now, the result is 2.
    for (const auto& name : nQOBJ100::testing::registeredNames())
        if (std::find(namesBeforeLoad.begin(), namesBeforeLoad.end(), name) ==
            namesBeforeLoad.end())
            ++left;
    std::printf("registered classes after unload: %zu\n", left);
    return 0;
}
