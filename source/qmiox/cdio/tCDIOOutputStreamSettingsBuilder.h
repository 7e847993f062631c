// The runtime parts of a clocked digital output task: the device FIFO, one data path chosen by
// the output transfer mechanism (interrupt tap with buffer streams, immediate tap, or DMA tap
// served by the buffer library's DMA output expert), and on every path the read-back streams
// through which the output lines can be read.
#pragma once
#include <cstdint>
#include <memory>

#include "package/tClassFrame.h"
#include "qbuf/iOutputDMADataTransferExpert.h"
#include "qbuf/tBufferOutputStreamSettings.h"
#include "qdig/iDigStreamBuilder.h"
#include "qdig/tImmedDigSettings.h"
#include "qexp/iControlProviderExpert.h"
#include "qmior/cdio/tCDODMATapSettings.h"
#include "qmior/cdio/tCDOFIFOSettings.h"
#include "qmior/cdio/tCDOImmediateTapSettings.h"
#include "qmior/cdio/tCDOInterruptTapSettings.h"
#include "qmiox/cdio/tCDIOStreamSettingsBuilderFrame.h"
#include "qmiox/factoryDeleters.h"

namespace nQVELX100 {

// Owns the settings, flavors and DMA expert of one output task. The virtual base lets compile
// register this object as the control provider whose four operation lists are then collected. The
// public settings managers hold the state of the last compile.
class tCDIOOutputStreamSettingsBuilder : public nQDIGX100::iDigStreamBuilder,
                                         public virtual nQEXP200::iControlProviderExpert,
                                         public tCDIOStreamSettingsBuilderFrame {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tCDIOOutputStreamSettingsBuilder";
    // Reported as the source name with each error this class raises, together with the line.
    static constexpr const char* kSourceFile = "qmiox/cdio/tCDIOOutputStreamSettingsBuilder";

    tCDIOOutputStreamSettingsBuilder();
    ~tCDIOOutputStreamSettingsBuilder() override;

    // Call after compile, since the choice of terminals depends on the path that was committed.
    void addTerminals(nQEXP200::iItemAdder<nQMEX200::tTerminal>& adder, uint32_t& provided,
                      nQSTAT100::tStatus2& status) override;
    // The base keeps the addresses of facade, controlProvider, tree and group, so these objects
    // must outlive the builder.
    void initialize(nQEXP200::iTaskFacade& facade,
                    nQDIGX100::iDigControlProviderExpert& controlProvider,
                    nQDIGX100::tDigDeviceCapabilities& capabilities, nQDIGX100::tLineTree& tree,
                    nQDIGX100::tChannelGroup& group, nQSTAT100::tStatus2& status) override;
    void compile(nQSTAT100::tStatus2& status) override;
    void removeSubdevice(nQDIGX100::tSubdeviceNode& subdevice,
                         nQSTAT100::tStatus2& status) override;
    // The read-back streams stay in the runtime.
    void removeAllSettingsFromRuntime(nQSTAT100::tStatus2& status) override;

    void addCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addStartOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addStopOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addUncommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;

    // What tests read.
    const nQMEX200::tTerminal& getReadBackTerminal() const { return mReadBackTerminal; }
    // The builder keeps ownership. The pointer is null until initialize has created the expert.
    nQBUFX100::iOutputDMADataTransferExpert* getDMAExpert() const { return mDMAExpert.get(); }

    // Committed on all three paths, unlike the taps, of which a path commits one and withdraws the
    // other two.
    tSettingsManager<nQVELR100::tCDOFIFOSettings> fifo;
    tSettingsManager<nQVELR100::tCDOInterruptTapSettings> interruptTap;
    tSettingsManager<nQVELR100::tCDOImmediateTapSettings> immediateTap;
    tSettingsManager<nQVELR100::tCDODMATapSettings> dmaTap;
    // This stream and readBackStream are committed again by each path that runs to its end, and
    // they appear in none of the four operation lists.
    tSettingsManager<nQDIGR100::tImmedDigStreamSettings> immediateStream;
    tSettingsManager<nQDIGR100::tDigStreamSettings> readBackStream;
    tSettingsManager<nQBUFR100::tBufferOutputStreamUserModeSettings> userBuffer;
    // Also absent from the operation lists; the user half carries this half's primitive ID.
    tSettingsManager<nQBUFR100::tBufferOutputStreamKernelModeSettings> kernelBuffer;

  private:
    // The code goes to the FIFO settings, while the threshold counts samples and must be
    // multiplied by the sample size where bytes are expected.
    struct tCondition {
        int32_t code;
        uint32_t threshold;
    };
    tCondition _condition() const;
    void _interruptPath(nQSTAT100::tStatus2& status);
    void _immediatePath(nQSTAT100::tStatus2& status);
    void _dmaPath(nQSTAT100::tStatus2& status);
    // width is the sample size in bytes, used for both streams and the terminal.
    void _readBackStream(uint32_t width, nQSTAT100::tStatus2& status);

    // Separate from the base's data terminal, so that reading the lines does not depend on the
    // path chosen for output.
    nQMEX200::tTerminal mReadBackTerminal;
    // Flavor of the data terminal on the interrupt path; mOutputFlavor takes its place on the
    // immediate path, and mInputFlavor serves the read-back terminal. The terminals are given raw
    // pointers, so the flavors have to stay alive while the terminals are in use.
    std::unique_ptr<nQMEX200::iStreamFlavor, tFactoryStreamFlavorDeleter> mBufferOutputFlavor;
    std::unique_ptr<nQMEX200::iStreamFlavor, tFactoryStreamFlavorDeleter> mOutputFlavor;
    std::unique_ptr<nQMEX200::iStreamFlavor, tFactoryStreamFlavorDeleter> mInputFlavor;
    // compile refuses to run while this is null, even for paths that do not use DMA.
    std::unique_ptr<nQBUFX100::iOutputDMADataTransferExpert, tFactoryOutputDMAExpertDeleter>
        mDMAExpert;
};

}  // namespace nQVELX100
