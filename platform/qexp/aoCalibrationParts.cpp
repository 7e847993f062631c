// The simulated parts of an analog output calibration runtime: the DAC and the immediate
// writer, and both kinds of output-stream proxy pair. A proxy's writer records every code it
// is handed, with the stream it belongs to.
#include <algorithm>
#include <new>

#include "qexp/calibrationStreams.h"
#include "qexp/testing.h"
#include "qrtl/hostedPart.h"

namespace nQEXP200::testing {

namespace {

using nQRTL100::detail::tHostedPart;
using nQSTAT100::tStatus2;

// The buffer library's user/kernel proxy names (it lies above this library).
constexpr const char* kUserKernelProxy = "nQBUFR100::tOutputStreamProxyPrimitiveSupervisor";
constexpr const char* kUserKernelDispatcher =
    "nQBUFR100::tOutputStreamDispatcherPrimitiveSupervisor";

std::vector<tWrittenCode>& writtenCodes() {
    static std::vector<tWrittenCode> instance;
    return instance;
}

// Reads the stand-in settings streams: u32 words and narrow strings, bounded by the bytes.
class tSettingsBytes {
  public:
    explicit tSettingsBytes(const std::vector<uint8_t>& bytes) : mBytes(bytes) {}
    bool skipWords(size_t n) {
        if (mBytes.size() - mAt < 4 * n) return false;
        mAt += 4 * n;
        return true;
    }
    bool string(std::string& out) {
        if (mBytes.size() - mAt < 4) return false;
        const uint32_t n = mBytes[mAt] | mBytes[mAt + 1] << 8 | mBytes[mAt + 2] << 16 |
                           static_cast<uint32_t>(mBytes[mAt + 3]) << 24;
        mAt += 4;
        if (mBytes.size() - mAt < n) return false;
        out.assign(mBytes.begin() + static_cast<std::ptrdiff_t>(mAt),
                   mBytes.begin() + static_cast<std::ptrdiff_t>(mAt + n));
        mAt += n;
        return true;
    }

  private:
    const std::vector<uint8_t>& mBytes;
    size_t mAt = 0;
};

// The DAC takes 1 (start) and 4 (stop); the writer and the dispatchers take no control.
class tAOPart final : public tHostedPart {
  public:
    explicit tAOPart(bool isDAC) : mIsDAC(isDAC) {}
    void initialize(const nQRTL100::tSettingsSnapshot&, tStatus2&) override {}
    void control(uint32_t code, const std::vector<uint8_t>& input, uint32_t, std::vector<uint8_t>&,
                 tStatus2& status) override {
        if (!mIsDAC || (code != 1 && code != 4) || !input.empty())
            nQRTL100::detail::fail(status, nQRTL100::detail::kBadPrimitiveControl);
    }

  private:
    bool mIsDAC;
};

// The supervisor a proxy part answers: its writer records each code with the stream's name.
class tOutputStreamSupervisor final : public nQMRT100::iOutputStreamPrimitiveSupervisor,
                                      private nQMRT100::iOutputStreamWriter {
  public:
    std::string stream;

    nQMRT100::iOutputStreamWriter* getWriter(tStatus2& status) override {
        return status.code < 0 ? nullptr : this;
    }

  private:
    void write(uint16_t sample, tStatus2& status) override {
        if (status.code < 0) return;
        try {
            writtenCodes().push_back({stream, sample});
        } catch (const std::bad_alloc&) {
            status._allocateImplementationObject(-50352, "qexp", "qexp/aoCalibrationParts", 0,
                                                 nullptr);
        }
    }
};

class tOutputStreamProxyPart final : public tHostedPart {
  public:
    explicit tOutputStreamProxyPart(bool network) : mNetwork(network) {}

    void initialize(const nQRTL100::tSettingsSnapshot& settings, tStatus2& status) override {
        // User/kernel: id, linked id, stream name. Network: id, four words, bridge, host,
        // stream name.
        tSettingsBytes in(settings.bytes);
        std::string skipped;
        bool read = false;
        try {
            read = mNetwork ? in.skipWords(5) && in.string(skipped) && in.string(skipped) &&
                                  in.string(mSupervisor.stream)
                            : in.skipWords(2) && in.string(mSupervisor.stream);
        } catch (const std::bad_alloc&) {
        }
        if (!read) nQRTL100::detail::fail(status, nQRTL100::detail::kBadPrimitiveControl);
    }
    void control(uint32_t, const std::vector<uint8_t>&, uint32_t, std::vector<uint8_t>&,
                 tStatus2& status) override {
        nQRTL100::detail::fail(status, nQRTL100::detail::kBadPrimitiveControl);
    }
    nQOBJ100::tObject* supervisor() override { return &mSupervisor; }

  private:
    bool mNetwork;
    tOutputStreamSupervisor mSupervisor;
};

std::unique_ptr<tHostedPart> makeAOPart(const std::string& supervisor) {
    using S = nQMRT100::tNetworkProxyPrimitiveSettings;
    if (supervisor == "nQVELR100::tAO_DACSupervisor") return std::make_unique<tAOPart>(true);
    if (supervisor == "nQVELR100::tAOImmedWriterSupervisor" ||
        supervisor == kUserKernelDispatcher ||
        supervisor == S::getOutputStreamNetworkDispatcherPrimitiveSupervisorClassName())
        return std::make_unique<tAOPart>(false);
    if (supervisor == kUserKernelProxy) return std::make_unique<tOutputStreamProxyPart>(false);
    if (supervisor == S::getOutputStreamNetworkProxyPrimitiveSupervisorClassName())
        return std::make_unique<tOutputStreamProxyPart>(true);
    return nullptr;
}

const bool gAdded = (nQRTL100::detail::addSimulatedPartMaker(&makeAOPart), true);

}  // namespace

const std::vector<tWrittenCode>& aoWrittenCodes() { return writtenCodes(); }

void resetAOParts() { writtenCodes().clear(); }

}  // namespace nQEXP200::testing
