// What qvelhost does beyond listing the plug-in: a task driven through the framework's calling
// order on a simulated board, and the board's bring-up it stands on.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"

namespace nQVELHOST {

// Exit codes: 0 done, 1 the plug-in or the task failed, 2 the command line was wrong.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// One row of the plug-in's device model table, as it prints it.
struct tModelRow {
    std::string model;
    uint32_t productID = 0;
    std::string engine;  // "zor" older generation, "drk" newer
};
// The plug-in finds the configuration store through the registry, once, when it is loaded: the
// store the simulated boards live in is named there before the plug-in is loaded.
void useLocalStore();

// The plug-in's models; empty when it does not offer its table.
std::vector<tModelRow> readModelTable(const nHOST::tModule& module);

struct tTaskRequest {
    std::string task;  // "ai", "ao", "dio" or "freqout"
    std::string model;
    std::vector<std::string> channels;  // physical channels on the board, "ai0" or "port0/line0:3"
    std::optional<std::string> rate;
    std::optional<std::string> samples;
    std::vector<std::pair<std::string, std::string>> attributes;  // ID=VALUE, in order
};

// Runs the task and prints what it did; answers the exit code.
int runTask(const nHOST::tModule& module, const tTaskRequest& request);

}  // namespace nQVELHOST
