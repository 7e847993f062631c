// Driver clients of child devices, of both interface kinds, registered under the class names
// that the driver stand-in's child boards name. They record every disable and enable by the
// device the broker made them for, and can be made to fail.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qobj/tClass.h"
#include "qobj/tGUID.h"

namespace nQVELRU_TEST {

// The older interface, its own compatibility adapter.
inline constexpr const char* kOlderChildClient = "nQVELRU_TEST::tOlderChildClient";
// The newer interface, answering its adapter through queryInterface.
inline constexpr const char* kNewerChildClient = "nQVELRU_TEST::tNewerChildClient";
// The older interface without an adapter.
inline constexpr const char* kOlderClientWithoutAdapter =
    "nQVELRU_TEST::tOlderClientWithoutAdapter";
// The newer interface whose queryInterface answers null.
inline constexpr const char* kNewerClientWithoutAdapter =
    "nQVELRU_TEST::tNewerClientWithoutAdapter";
// An object that is no driver client of either kind.
inline constexpr const char* kNotADriverClient = "nQVELRU_TEST::tNotADriverClient";

enum class tChildAction { kDisable, kEnable };

struct tChildEvent {
    nQOBJ100::tGUID device;
    tChildAction action = tChildAction::kDisable;
    bool operator==(const tChildEvent&) const = default;
};

// Registers the clients while it lives and starts an empty record.
class tChildDriverClients {
  public:
    tChildDriverClients();
    ~tChildDriverClients();
    tChildDriverClients(const tChildDriverClients&) = delete;
    tChildDriverClients& operator=(const tChildDriverClients&) = delete;

    // A board on the machine ("" for the test's own) whose driver client is of the class.
    static void addChild(const nQOBJ100::tGUID& device, const char* className,
                         const std::string& machine = "");

    // Forgets the record, the failures and the hook.
    static void clear();
    // Forgets the record only.
    static void clearEvents();

    // Every disable and enable that reached a client, in order; failed ones too.
    static const std::vector<tChildEvent>& events();
    // queryInterface calls the newer clients received.
    static uint32_t adapterQueries();
    // Every such action of the device's client fails with the code.
    static void failAction(const nQOBJ100::tGUID& device, tChildAction action, int32_t code);
    // Runs inside every action, before it is recorded.
    static void onAction(std::function<void()> hook);

  private:
    std::vector<std::unique_ptr<nQOBJ100::tClassImplementation>> mRegistrations;
};

}  // namespace nQVELRU_TEST
