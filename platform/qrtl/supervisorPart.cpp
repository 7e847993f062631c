// Parts supervised by an iPrimitiveSupervisor: one a test's override makes, or one of the
// broker's classes (the plug-in's own supervisors). Each receives the settings object the
// runtime recreated from the bytes it read back.
#include <map>
#include <new>
#include <utility>

#include "qobj/tBytesObjectReader.h"
#include "qrtl/hostedPart.h"

QOBJ_DEFINE_INTERFACE(nQRTL100::iPrimitiveSupervisor, "nQRTL100::iPrimitiveSupervisor")

namespace nQRTL100 {

// Handed to the supervisor by address, so the part keeps it as a member and the pointer stays
// valid for the part's lifetime.
struct tInitializationContext {
    uint32_t primitiveID = 0xFFFFFFFF;
};

namespace detail {

namespace {

using nQSTAT100::tStatus2;

using tFactory = std::function<std::unique_ptr<iPrimitiveSupervisor>()>;

// Built on first use, so it exists even when an override is registered during static
// initialization. It has no lock of its own.
std::map<std::string, tFactory>& overrides() {
    static std::map<std::string, tFactory> instance;
    return instance;
}

// Deletes a brokered object through its class, anything else with delete.
struct tObjectDeleter {
    const nQOBJ100::tClass* cls = nullptr;
    void operator()(nQOBJ100::tObject* object) const {
        if (object == nullptr) return;
        // A deleter has nowhere to report to, so the result is dropped.
        int32_t status = 0;
        if (cls != nullptr)
            cls->deleteInstance(object, status);
        else
            delete object;
    }
};
using tObjectOwner = std::unique_ptr<nQOBJ100::tObject, tObjectDeleter>;

// The settings object of a snapshot, made by its class name and read from its bytes.
tObjectOwner recreate(const tSettingsSnapshot& snapshot, iPrimitiveSettings*& settings,
                      tStatus2& status) {
    // Cleared first, so settings is null on the failing paths and a caller cannot pick up an old
    // pointer.
    settings = nullptr;
    int32_t code = 0;
    const nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(snapshot.className.c_str(), code);
    // Owned from the moment it exists, together with the class that must delete it, so the early
    // returns below leak nothing.
    tObjectOwner object(cls != nullptr ? cls->newInstance(code) : nullptr, tObjectDeleter{cls});
    settings = nQOBJ100::checkedCast<iPrimitiveSettings>(object.get());
    // Covers an object that could not be made as well as one of the wrong type; a code already set
    // takes precedence.
    if (settings == nullptr) {
        fail(status, code < 0 ? code : kUnknownSupervisor);
        return nullptr;
    }
    nQOBJ100::tBytesObjectReader reader(snapshot.bytes);
    settings->readExternal(reader, code);
    if (code < 0) {
        fail(status, code);
        // The object is deleted on return, so the view into it must go as well.
        settings = nullptr;
        return nullptr;
    }
    return object;
}

// The runtime's host is the current machine while supervisor code runs, so a supervisor in a
// remote runtime sees its device as local.
class tMachineScope {
  public:
    explicit tMachineScope(const std::string& host) {
        if (host.empty()) return;
        try {
            // The switch is marked last. If memory runs out before that, the destructor restores
            // nothing and the supervisor runs on the machine that was current.
            mEarlier = testing::currentMachine();
            testing::setCurrentMachine(host);
            mSwitched = true;
        } catch (const std::bad_alloc&) {
        }
    }
    ~tMachineScope() {
        if (mSwitched) testing::setCurrentMachine(std::move(mEarlier));
    }
    // A copy would restore the earlier machine a second time.
    tMachineScope(const tMachineScope&) = delete;
    tMachineScope& operator=(const tMachineScope&) = delete;

  private:
    std::string mEarlier;
    bool mSwitched = false;
};

// Forwards the steps of a hosted part to one supervisor, with the host as current machine for the
// length of each call.
class tSupervisorPart final : public tHostedPart {
  public:
    tSupervisorPart(tObjectOwner owner, iPrimitiveSupervisor& supervisor, std::string host)
        : mOwner(std::move(owner)), mSupervisor(supervisor), mHost(std::move(host)) {}

    void initialize(const tSettingsSnapshot& settings, tStatus2& status) override {
        mSettings = recreate(settings, mSettingsView, status);
        if (status.code < 0) return;
        mContext.primitiveID = settings.primitiveID;
        // Opened after recreate(), so the settings are read under the caller's machine and only
        // the supervisor runs under the host.
        tMachineScope machine(mHost);
        mSupervisor.initialize(mSettingsView, &mContext, status);
    }
    void applySettings(const tSettingsSnapshot& settings, tStatus2& status) override {
        iPrimitiveSettings* view = nullptr;
        // Kept apart from mSettings until the supervisor accepts it. On failure the old object
        // lives on, since the supervisor may still hold it, and the new one is deleted on return.
        tObjectOwner next = recreate(settings, view, status);
        if (status.code < 0) return;
        tMachineScope machine(mHost);
        mSupervisor.applySettings(view, status);
        if (status.code < 0) return;
        // Deletes the previous settings, which is possible only now that the supervisor has taken
        // the new ones.
        mSettings = std::move(next);
        mSettingsView = view;
    }
    void prepare(tStatus2& status) override {
        tMachineScope machine(mHost);
        mSupervisor.prepare(nullptr, status);
    }
    void reserve(tStatus2& status) override {
        tMachineScope machine(mHost);
        mSupervisor.reserve(status);
    }
    void commit(tStatus2& status) override {
        tMachineScope machine(mHost);
        mSupervisor.commit(status);
    }
    void uncommit(tStatus2& status) override {
        tMachineScope machine(mHost);
        mSupervisor.uncommit(status);
    }
    void unreserve(tStatus2& status) override {
        tMachineScope machine(mHost);
        mSupervisor.unreserve(status);
    }
    void finalize() override {
        tMachineScope machine(mHost);
        // The interface returns no status here, so the supervisor's result is dropped. A fresh one
        // also keeps an earlier error from reaching finalize.
        tStatus2 dropped;
        mSupervisor.finalize(dropped);
    }
    void control(uint32_t code, const std::vector<uint8_t>& input, uint32_t outputCapacity,
                 std::vector<uint8_t>& answer, tStatus2& status) override {
        // The block is built on a private copy, so whatever is done to it does not reach the
        // caller's const input.
        std::vector<uint8_t> in(input);
        tDelegatingControlParameterBlock inBlock(in.data(), static_cast<uint32_t>(in.size()));
        std::vector<uint8_t> out(outputCapacity, 0);
        tDelegatingControlParameterBlock outBlock(out.data(), outputCapacity);
        tMachineScope machine(mHost);
        // An empty input or a capacity of 0 arrives as a null block, so a supervisor must expect
        // null for either.
        mSupervisor.control(code, in.empty() ? nullptr : &inBlock,
                            outputCapacity == 0 ? nullptr : &outBlock, status);
        // Cut to what was written: with a capacity of 64 and one writeI32 and one writeF64, the
        // answer has 12 bytes. It is filled even when status holds an error.
        answer.assign(out.begin(), out.begin() + outBlock.getWritePosition());
    }

  private:
    // The settings outlive the supervisor, which may hold them to its end.
    tObjectOwner mSettings;
    // Points into mSettings and does not own; the two must change together.
    iPrimitiveSettings* mSettingsView = nullptr;
    tInitializationContext mContext;
    // Must stay declared after mSettings: members are destroyed in reverse order, so the
    // supervisor goes before the settings it may hold.
    tObjectOwner mOwner;  // the supervisor object
    iPrimitiveSupervisor& mSupervisor;
    std::string mHost;
};

}  // namespace

std::unique_ptr<tHostedPart> makeSupervisorPart(const std::string& supervisor,
                                                const std::string& host, tStatus2& status) {
    // An override wins over a registered class of the same name.
    auto found = overrides().find(supervisor);
    if (found != overrides().end()) {
        std::unique_ptr<iPrimitiveSupervisor> made = found->second();
        if (made == nullptr) {
            fail(status, kUnknownSupervisor);
            return nullptr;
        }
        // Taken before release(), which leaves made null; the order in which the arguments below
        // are evaluated is not fixed.
        iPrimitiveSupervisor& view = *made;
        return std::make_unique<tSupervisorPart>(tObjectOwner(made.release(), tObjectDeleter{}),
                                                 view, host);
    }
    int32_t code = 0;
    const nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(supervisor.c_str(), code);
    // An unknown name gives null without setting status, unlike a class that exists but yields no
    // supervisor.
    if (cls == nullptr) return nullptr;
    tObjectOwner object(cls->newInstance(code), tObjectDeleter{cls});
    auto* view = nQOBJ100::checkedCast<iPrimitiveSupervisor>(object.get());
    if (view == nullptr) {
        fail(status, code < 0 ? code : kUnknownSupervisor);
        return nullptr;
    }
    // Moving the owner does not move the object, so the reference taken from view stays valid.
    return std::make_unique<tSupervisorPart>(std::move(object), *view, host);
}

// Parts already made own their supervisors and are not affected.
void resetSupervisorOverrides() { overrides().clear(); }

}  // namespace detail

namespace testing {

void overrideSupervisor(const std::string& supervisor,
                        std::function<std::unique_ptr<iPrimitiveSupervisor>()> factory) {
    // A second override for the same name replaces the first, and applies to parts made from then
    // on.
    detail::overrides()[supervisor] = std::move(factory);
}

}  // namespace testing
}  // namespace nQRTL100
