// Feeds arbitrary bytes to both ends of the remoting calibration manager: as the input block
// of every supervisor control (over a scripted manager), and as the answer of every control
// the proxy reads back through the runtime of another machine. Nothing may read past a block
// (the sanitizers watch); a block that cannot hold what the control needs fails without the
// manager seeing a made-up value; what is decoded must be the block's bytes; and no call leaves
// anything of the supervisor or its manager behind.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "qhost/testing.h"
#include "qmior/status.h"
#include "qmior/tRemotingCalibrationManager.h"
#include "qmior/tRemotingCalibrationManagerSettings.h"
#include "qmior/tRemotingCalibrationManagerSupervisor.h"
#include "qobj/testing.h"
#include "qrtl/tDriverProxy.h"
#include "qrtl/testing.h"
#include "qstat/testing.h"
#include "qvelrk/testing.h"
#include "support/modelNamed.h"
#include "support/tScriptedCalibrationManager.h"

namespace {

namespace K = nQVELRK::testing;
namespace Q = nQRTL100::testing;
using nQRTL100::tFixedSizeControlParameterBlock;
using nQSTAT100::tStatus2;
using M = nQVELRU_TEST::tScriptedCalibrationManager;
using P = nQVELR100::tRemotingCalibrationManager;
using S = nQVELR100::tRemotingCalibrationManagerSupervisor;
using tBytes = std::vector<uint8_t>;

void check(bool condition) {
    if (!condition) std::abort();
}

const nQOBJ100::tGUID& device() {
    static const uint8_t bytes[16] = {0x45, 1, 2, 3};
    static const nQOBJ100::tGUID guid(bytes);
    return guid;
}

// The bytes from `first`, cut or zero-filled to `size`: what a block of that size holds.
tBytes held(const tBytes& bytes, size_t first, size_t size) {
    tBytes out(size, 0);
    for (size_t i = 0; i < size && first + i < bytes.size(); ++i) out[i] = bytes[first + i];
    return out;
}

uint32_t wordAt(const tBytes& bytes, size_t at) {
    const tBytes w = held(bytes, at, 4);
    return w[0] | w[1] << 8 | w[2] << 16 | static_cast<uint32_t>(w[3]) << 24;
}

tBytes wordBytes(std::initializer_list<uint32_t> words) {
    tBytes bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return bytes;
}

// Every stand-in the two ends reach, afresh, with the scripted manager registered and named
// by the board's model.
struct tFreshStandIns {
    tFreshStandIns() {
        nQHOST::testing::reset();
        nQOBJ100::testing::reset();
        nQSTAT100::testing::reset();
        nQRTL100::testing::reset();
        nQVELRK::testing::reset();
        registration.emplace();
        naming.emplace(nQVELRU_TEST::modelNamed("PCI-Z880"), M::kClassName);
        M::script() = M::everyAnswer();
    }
    ~tFreshStandIns() {
        naming.reset();
        registration.reset();
        K::reset();
        Q::reset();
    }
    uint32_t productID() const { return naming->record().productId; }

    std::optional<nQVELRU_TEST::tScriptedManagerRegistration> registration;
    std::optional<nQVELRU_TEST::tModelNamingManager> naming;
};

// The answer the supervisor owes for a code over the script, or nothing for a code without
// an output.
std::optional<tBytes> expectedAnswer(uint32_t code) {
    switch (code) {
        case S::kGetCalibrationDate: {
            const auto w = nQVELR100::calibrationDateWords(M::script().date);
            return wordBytes({w[3], w[2], w[1], w[0]});
        }
        case S::kGetCalibrationTemperature: {
            tBytes bytes(8);
            std::memcpy(bytes.data(), &M::script().temperature, 8);
            return bytes;
        }
        case S::kGetInfoString: {
            tBytes bytes = wordBytes({static_cast<uint32_t>(M::script().info.size())});
            for (char16_t unit : M::script().info) {
                bytes.push_back(static_cast<uint8_t>(unit));
                bytes.push_back(static_cast<uint8_t>(unit >> 8));
            }
            return bytes;
        }
        case S::kGetInfoStringMaxLength: return wordBytes({M::script().infoMaxLength});
        case S::kIsSelfCalibrationSupported: return wordBytes({1});
        case S::kGetCalibrationRecordValue: return wordBytes({M::script().recordValue});
        default: return std::nullopt;
    }
}

// data[0]: the output block's capacity; data[1]: bit 0 no input block, bit 1 no output block;
// the rest: the input block, whole.
void supervisorControls(const tBytes& data) {
    tFreshStandIns standIns;
    K::tBoard board;
    board.productID = standIns.productID();
    K::addBoard(device(), board);
    {
        nQVELR100::tRemotingCalibrationManagerSettings settings;
        settings.productID = board.productID;
        settings.device = device();
        settings.calibrationManagerClassName = M::kClassName;
        S supervisor;
        tStatus2 status;
        supervisor.initialize(&settings, nullptr, status);
        supervisor.reserve(status);
        check(status.code == 0 && supervisor.getManager() != nullptr);

        const uint32_t capacity = held(data, 0, 1)[0];
        const uint8_t absent = held(data, 1, 1)[0];
        const tBytes input(data.begin() + std::min<size_t>(2, data.size()), data.end());
        for (uint32_t code = 501; code <= 514; ++code) {
            tFixedSizeControlParameterBlock in(static_cast<uint32_t>(input.size()));
            tStatus2 filled;
            for (uint8_t byte : input) in.writeU8(byte, filled);
            tFixedSizeControlParameterBlock out(capacity);
            const size_t calls = M::journal().calls.size();
            const std::u16string infoBefore = M::script().info;
            tStatus2 result;
            supervisor.control(code, (absent & 1) != 0 ? nullptr : &in,
                               (absent & 2) != 0 ? nullptr : &out, result);
            const bool reached = M::journal().calls.size() > calls;
            const std::string call = reached ? M::journal().calls.back() : "";

            const bool needsInput = code == S::kGetCalibrationDate ||
                                    code == S::kGetCalibrationTemperature ||
                                    code == S::kSetInfoString;
            const std::optional<tBytes> answer = expectedAnswer(code);
            const bool known = answer || needsInput || code == S::kSelfCalibrate ||
                               code == S::kRestoreCalibration;
            if (!known) {
                check(result.code == nQVELR100::kErrNotSupportedByProxy && !reached);
                continue;
            }
            if ((needsInput && (absent & 1) != 0) || (answer && (absent & 2) != 0)) {
                check(result.code == nQVELR100::kErrNullPointer && !reached);
                continue;
            }
            if (code == S::kGetCalibrationDate || code == S::kGetCalibrationTemperature) {
                // The which word: the manager never sees one the block did not hold.
                if (input.size() < 4) {
                    check(result.code < 0 && !reached);
                    continue;
                }
                check(reached && call.substr(call.find(' ') + 1) ==
                                     std::to_string(wordAt(input, 0)));
            }
            if (code == S::kSetInfoString) {
                const uint64_t count = wordAt(input, 0);
                if (input.size() < 4 || 4 + 2 * count > input.size()) {
                    check(result.code < 0 && !reached && M::script().info == infoBefore);
                    continue;
                }
                std::u16string text;
                for (uint64_t i = 0; i < count; ++i)
                    text.push_back(static_cast<char16_t>(input[4 + 2 * i] |
                                                         input[5 + 2 * i] << 8));
                check(result.code == 0 && reached && M::script().info == text);
                M::script().info = infoBefore;
                continue;
            }
            check(reached);
            if (!answer) {
                check(result.code == 0);
                continue;
            }
            if (answer->size() > capacity) {
                check(result.code < 0);
                continue;
            }
            check(result.code == 0 && out.getWritePosition() == answer->size());
            check(std::equal(answer->begin(), answer->end(), out.getBufferPtr()));
        }
        tStatus2 end;
        supervisor.unreserve(end);
        supervisor.finalize(end);
        check(end.code == 0 && M::journal().live == 0);
    }
}

// Nothing of the supervisor or its manager is left on the other machine.
void checkNothingDeployed() {
    check(nQOBJ100::testing::createdCount(P::kSupervisorClassName) ==
          nQOBJ100::testing::deletedCount(P::kSupervisorClassName));
    check(M::journal().live == 0);
}

// The first four bytes answer control 506, the rest every other control.
void proxyAnswers(const tBytes& data) {
    tFreshStandIns standIns;
    K::tBoard board;
    board.productID = standIns.productID();
    board.machine = "lab7";
    K::addBoard(device(), board);
    const tBytes length = held(data, 0, 4);
    const tBytes answer(data.begin() + std::min<size_t>(4, data.size()), data.end());
    {
        nQRTL120::tDriverProxy handle(device());
        P proxy;
        tStatus2 status;
        proxy.initialize(handle, status);
        proxy.setCalibrationManagerClassName(M::kClassName);
        check(status.code == 0);
        for (uint32_t code : {S::kGetCalibrationDate, S::kGetCalibrationTemperature,
                              S::kGetInfoString, S::kIsSelfCalibrationSupported,
                              S::kGetCalibrationRecordValue})
            Q::scriptPrimitiveAnswer(code, answer);
        Q::scriptPrimitiveAnswer(S::kGetInfoStringMaxLength, length);

        {
            tStatus2 s;
            const nQCAL100::tCalibrationDate date = proxy.getCalibrationDate(1, s);
            // The words travel last to first.
            check(s.code == 0);
            check(date.fraction == (static_cast<uint64_t>(wordAt(answer, 8)) << 32 |
                                    wordAt(answer, 12)));
            check(static_cast<uint64_t>(date.secondsSince1904) ==
                  (static_cast<uint64_t>(wordAt(answer, 0)) << 32 | wordAt(answer, 4)));
            checkNothingDeployed();
        }
        {
            tStatus2 s;
            const double temperature = proxy.getCalibrationTemperature(0, s);
            check(s.code == 0 && std::memcmp(&temperature, held(answer, 0, 8).data(), 8) == 0);
            checkNothingDeployed();
        }
        {
            tStatus2 s;
            check(proxy.getInfoStringMaxLength(s) == wordAt(length, 0) && s.code == 0);
            tStatus2 w;
            check(proxy.isSelfCalibrationSupported(w) == (wordAt(answer, 0) != 0) && w.code == 0);
            tStatus2 r;
            check(proxy.getCalibrationRecordValue(r) == wordAt(answer, 0) && r.code == 0);
            checkNothingDeployed();
        }
        {
            // The block is sized from the other side's length, bounded; the string in it is
            // read only as far as the block goes. (The manager's own text is empty, so that
            // the other side's write fits any block.)
            M::script().info.clear();
            tStatus2 s;
            const std::u16string text = proxy.getInfoString(s).str();
            const uint64_t n = wordAt(length, 0);
            const uint64_t count = wordAt(answer, 0);
            if (n > P::kInfoStringLimit || 4 + 2 * count > 2 * n + 8) {
                check(s.code == nQVELR100::kErrNotSupported && text.empty());
            } else {
                const tBytes units = held(answer, 4, 2 * count);
                check(s.code == 0 && text.size() == count);
                for (size_t i = 0; i < count; ++i)
                    check(text[i] == (units[2 * i] | units[2 * i + 1] << 8));
            }
            checkNothingDeployed();
        }
        {
            // And the other way: the units arrive whole at the manager.
            std::u16string text;
            for (size_t i = 0; i + 1 < answer.size() && text.size() < 64; i += 2)
                text.push_back(static_cast<char16_t>(answer[i] | answer[i + 1] << 8));
            tStatus2 s;
            proxy.setInfoString(nQCAL100::iCalibrationManager::tString(text), s);
            check(s.code == 0 && M::script().info == text);
            checkNothingDeployed();
        }
    }
    check(Q::liveRuntimes() == 0 && Q::liveDriverHandles() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const tBytes bytes(data, data + size);
    supervisorControls(bytes);
    proxyAnswers(bytes);
    return 0;
}
