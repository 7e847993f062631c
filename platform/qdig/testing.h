// Test controls of the digital expert library stand-in. Never included by the plug-in.
//
// How the stand-in reads a task:
// - A digital channel's lines come from the names of its first physical channel
//   configuration, "[Dev/]portN[/lineA[:B]]" (a range walks from A to B; a bare port is its
//   lines 0 to 7). Ports and lines are numbered as written unless the capabilities'
//   resolveLine says otherwise (the boards' static-DIO capabilities number them as the routing
//   record's line descriptors do: PXIe-Z866's "port2/line0" is hardware port 1, line 8). A
//   line the capabilities' resolveLine refuses is -50150 at createChannel, with report items 1
//   (device GUID) and 30 (the line's name, or the bare port's name when the device has none
//   of its lines); a bare port keeps only the lines the device has. The plain capabilities
//   refuse no line. A line node's name is the line's own form of the name
//   ("Dev1/port2/line0"). Numbers go up to 31.
// - The channel type of new channels is the device expert's attribute 6271 (10151 input,
//   default, or 10153 output), set before createChannel; channels of both kinds in one task
//   are -50150 at compile.
// - A compile adds one tImmedDigSettings per port to the task's runtime (kernel side), mode 0
//   to read or 1 to write, identifier {device GUID, "DigitalPort", port}, under the name
//   _populateIDAndAdditionalSettings answers (the reader's or writer's supervisor when empty);
//   later compiles update them. Their control lists: commit 1 and uncommit 4 per port.
// - A task's group, control-provider expert, immediate builder and (static) stream builder
//   exist from the device expert's initialize on. Every device compile ends the
//   control-provider expert's registrations (operation 10); the parts register again as they
//   compile.
// - Channel attributes: 6271 the channel type; 6288 the tristate (u32, default 1, allowed 0
//   and 1; the port's immediate settings carry the tristated lines as a mask); 6289 and 6290
//   the DI and DO memory-map enables (u32, default 0, allowed 0 and 1). A tristate changed on
//   a committed task goes to each port of the channel as control {port's kernel-mode
//   immediate id, 5} with the input block {u32 mask of the channel's lines, u32 tristate}.
// - A channel's line infos follow the tree's order of its lines; at each compile they get the
//   line's number (line offset), its port's place among the task's ports (port offset) and
//   its place among the channel's lines (waveform offset).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace nQDIGX100::testing {

// Calls of tDigDeviceCapabilities::initialize since the last reset.
uint64_t capabilitiesInitializeCalls();
// Every capabilities initialize from now on fails with the code (0 switches it off).
void failCapabilitiesInitialize(int32_t code);

// Objects of the library alive now: experts, capabilities, trees and nodes, groups, builders.
int64_t liveObjects();

// What the plug-in asked of the library, in order, since the last reset.
struct tJournalEntry {
    std::string request;  // such as "tDigDeviceExpert::compile"
    uint64_t value;       // a count or flags the request carried, else 0
};
std::vector<tJournalEntry> journal();

void reset();

}  // namespace nQDIGX100::testing
