// What qvelhost does beyond listing the plug-in: a task driven through the framework's calling
// order on a simulated board, and the board's bring-up it stands on.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "hostBoard.h"
#include "qexp/iDeviceExpertAccessor.h"
#include "qhwc/tPhysicalChannelInfo.h"
#include "qobj/tObject.h"

namespace nQVELHOST {

struct tTaskRequest {
    std::string task;  // "ai", "ao", "dio" or "freqout"
    std::string model;
    std::vector<std::string> channels;  // physical channels on the board, "ai0" or "port0/line0:3"
    std::optional<std::string> rate;
    std::optional<std::string> samples;
    std::vector<std::pair<std::string, std::string>> attributes;  // ID=VALUE, in order
};

// The board's physical channels, as the plug-in's supplier gives them to the hardware
// configuration; false after one line on standard error.
bool supplyChannels(std::vector<nQHWC100::tPhysicalChannelInfo>& channels);

// A device expert's accessor part: a facade's cast may answer only its device-expert part
// although it is an accessor too. Null when it is none.
nQEXP200::iDeviceExpertAccessor* accessorOf(nQOBJ100::tObject* expert);

// Runs the task and prints what it did; answers the exit code.
int runTask(const nHOST::tModule& module, const tTaskRequest& request);

}  // namespace nQVELHOST
