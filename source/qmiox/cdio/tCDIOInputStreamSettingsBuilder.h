// The runtime parts of a clocked digital input task: the device FIFO and one data path chosen by
// the input transfer mechanism (interrupt tap with buffer streams, immediate tap, or DMA tap
// served by the buffer library's DMA input expert).
#pragma once
#include <cstdint>
#include <memory>

#include "package/tClassFrame.h"
#include "qbuf/iInputDMADataTransferExpert.h"
#include "qbuf/tBufferInputStreamKernelModeSettings.h"
#include "qbuf/tBufferInputStreamUserModeSettings.h"
#include "qdig/iDigStreamBuilder.h"
#include "qexp/iControlProviderExpert.h"
#include "qmior/cdio/tCDIDMATapSettings.h"
#include "qmior/cdio/tCDIFIFOSettings.h"
#include "qmior/cdio/tCDIImmediateTapSettings.h"
#include "qmior/cdio/tCDIInterruptTapSettings.h"
#include "qmiox/cdio/tCDIOStreamSettingsBuilderFrame.h"
#include "qmiox/factoryDeleters.h"

namespace nQVELX100 {

// Input counterpart of the output builder, with the same lifecycle calls and operation lists but
// without a read-back stream. The three private path methods stand for three alternative data
// routes, so a further route would need its own settings managers, its own path method and a place
// in the four operation lists.
class tCDIOInputStreamSettingsBuilder : public nQDIGX100::iDigStreamBuilder,
                                         public virtual nQEXP200::iControlProviderExpert,
                                         public tCDIOStreamSettingsBuilderFrame {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tCDIOInputStreamSettingsBuilder";
    static constexpr const char* kSourceFile = "qmiox/cdio/tCDIOInputStreamSettingsBuilder";

    tCDIOInputStreamSettingsBuilder();
    ~tCDIOInputStreamSettingsBuilder() override;

    void addTerminals(nQEXP200::iItemAdder<nQMEX200::tTerminal>& adder, uint32_t& provided,
                      nQSTAT100::tStatus2& status) override;
    // The base's _bind keeps the addresses of facade, controlProvider, tree and group, so a
    // builder bound through it needs those objects to outlive it.
    void initialize(nQEXP200::iTaskFacade& facade,
                    nQDIGX100::iDigControlProviderExpert& controlProvider,
                    nQDIGX100::tDigDeviceCapabilities& capabilities, nQDIGX100::tLineTree& tree,
                    nQDIGX100::tChannelGroup& group, nQSTAT100::tStatus2& status) override;
    void compile(nQSTAT100::tStatus2& status) override;
    void removeSubdevice(nQDIGX100::tSubdeviceNode& subdevice,
                         nQSTAT100::tStatus2& status) override;
    void removeAllSettingsFromRuntime(nQSTAT100::tStatus2& status) override;

    void addCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addStartOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addStopOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addUncommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;

    // What tests read.
    nQBUFX100::iInputDMADataTransferExpert* getDMAExpert() const { return mDMAExpert.get(); }

    // The device FIFO is kept apart from the taps because it belongs to no single path, while the
    // three taps are alternatives to one another.
    tSettingsManager<nQVELR100::tCDIFIFOSettings> fifo;
    tSettingsManager<nQVELR100::tCDIInterruptTapSettings> interruptTap;
    tSettingsManager<nQVELR100::tCDIDMATapSettings> dmaTap;
    tSettingsManager<nQVELR100::tCDIImmediateTapSettings> immediateTap;
    // The buffered stream is split into a user-mode half and a kernel-mode half, which serve the
    // interrupt tap; the DMA path has its buffer handled by the expert instead.
    tSettingsManager<nQBUFR100::tBufferInputStreamUserModeSettings> userBuffer;
    tSettingsManager<nQBUFR100::tBufferInputStreamKernelModeSettings> kernelBuffer;

  private:
    // Yields a bare code, unlike the output builder's _condition, which pairs the code with a
    // threshold.
    int32_t _conditionCode() const;
    void _interruptPath(nQSTAT100::tStatus2& status);
    void _immediatePath(nQSTAT100::tStatus2& status);
    void _dmaPath(nQSTAT100::tStatus2& status);

    // The deleter type makes unique_ptr hand the flavor to that deleter instead of calling plain
    // delete, so the raw pointer must not be deleted elsewhere.
    std::unique_ptr<nQMEX200::iStreamFlavor, tFactoryStreamFlavorDeleter> mBufferInputFlavor;
    std::unique_ptr<nQMEX200::iStreamFlavor, tFactoryStreamFlavorDeleter> mInputFlavor;
    std::unique_ptr<nQBUFX100::iInputDMADataTransferExpert, tFactoryInputDMAExpertDeleter>
        mDMAExpert;
};

}  // namespace nQVELX100
