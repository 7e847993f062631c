/*
 * Builds the input stream of a clocked digital task from the decisions held in the device node.
 * After initialize has bound the FIFO, the three taps, the two buffers and the DMA expert, compile
 * picks a DMA, interrupt or immediate path by the node's transfer mechanism. Each path withdraws
 * the parts that only the others use, commits its own and gives the channel group the ID of the
 * stream to read. The FIFO serves all three. Later, dmaTap.committed tells the terminal and
 * operation methods whether the DMA expert takes part, so they depend on a compile having run.
 */
#include "qmiox/cdio/tCDIOInputStreamSettingsBuilder.h"

#include "qbuf/tDMAConfigParamBlock.h"
#include "qdig/iDigControlProviderExpert.h"
#include "qdig/tChannelGroup.h"
#include "qdig/tLineTree.h"
#include "qexp/streamFlavors.h"
#include "qmiox/ai/convertToFixedPoint64x64.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tCDIOInputStreamSettingsBuilder, nQDIGX100::iDigStreamBuilder,
                          nQEXP200::iControlProviderExpert)

namespace {
constexpr const char* kSource = tCDIOInputStreamSettingsBuilder::kSourceFile;
// Compared with the node's sampleMode, so both must match the device expert's constants of the
// same names.
constexpr uint32_t kFinite = 10178;
constexpr uint32_t kContinuous = 10123;
}  // namespace

tCDIOInputStreamSettingsBuilder::tCDIOInputStreamSettingsBuilder()
    : tCDIOStreamSettingsBuilderFrame(kSource) {}

tCDIOInputStreamSettingsBuilder::~tCDIOInputStreamSettingsBuilder() {
    mInputFlavor.reset();
    mBufferInputFlavor.reset();
    mDMAExpert.reset();
}

void tCDIOInputStreamSettingsBuilder::initialize(
    nQEXP200::iTaskFacade& facade, nQDIGX100::iDigControlProviderExpert& controlProvider,
    nQDIGX100::tDigDeviceCapabilities& capabilities, nQDIGX100::tLineTree& tree,
    nQDIGX100::tChannelGroup& group, nQSTAT100::tStatus2& status) {
    // If binding fails, nothing more is made. On a first call the DMA expert then stays null,
    // which compile reports instead of using it.
    if (!_bind(facade, controlProvider, capabilities, tree, group, status)) return;
    mBufferInputFlavor.reset(nQMEX200::tStreamFlavorFactory::createBufferInputStreamFlavor(status));
    mInputFlavor.reset(nQMEX200::tStreamFlavorFactory::createInputStreamFlavor(status));
    if (status.code < 0) return;

    // The supervisor class names come from the board's record; one without a class table can't
    // name its parts and ends here, before the table is read.
    const nQVELRLP100::tModelCDIOClassTable* classes = _record().classes;
    if (classes == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, __LINE__);
        return;
    }
    _bindIdentified(fifo, "CDIFIFO", classes->inputFIFOSupervisor, status);
    _bindIdentified(interruptTap, "CDIInterruptTap", classes->inputInterruptTapSupervisor, status);
    _bindIdentified(immediateTap, "CDIImmediateTap", classes->inputImmediateTapSupervisor, status);
    _bindIdentified(dmaTap, "CDIDMATap", classes->inputDMATapSupervisor, status);
    if (status.code < 0) return;
    // Unlike the FIFO and the taps, the buffers take their class name from their own settings. One
    // lives on the user side and the other on the kernel side.
    userBuffer.initialize(*mRuntime, mUserSide, userBuffer.settings.getSupervisorClassName(),
                          status);
    kernelBuffer.initialize(*mRuntime, mKernelSide, kernelBuffer.settings.getSupervisorClassName(),
                            status);

    mDMAExpert.reset(nQBUFX100::tDMAExpertFactory::createInputExpert(0, status));
    // A null expert with a good status is turned into an allocation error, so that setUp isn't
    // called through a null pointer.
    if (status.code >= 0 && mDMAExpert == nullptr)
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, __LINE__);
    if (status.code >= 0) mDMAExpert->setUp(facade, status);
}

// Translates the node's request condition into the FIFO's code: the node's starting value 10241
// gives 0, 10237 gives 1, and another value gives -1.
int32_t tCDIOInputStreamSettingsBuilder::_conditionCode() const {
    switch (mNode.get()->inputRequestCondition) {
        case 10237: return 1;
        case 10241: return 0;
        default: return -1;
    }
}

void tCDIOInputStreamSettingsBuilder::compile(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (!_isBound() || mDMAExpert == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, __LINE__);
        return;
    }
    // The first two mechanisms share a path. An unlisted one commits nothing and leaves the parts
    // as an earlier compile set them.
    switch (mNode.get()->inputTransferMechanism) {
        case 10054:
        case 12590: _dmaPath(status); break;
        case 10204: _interruptPath(status); break;
        case 10264: _immediatePath(status); break;
        default: break;
    }
    _registerLists(*this, status);
}

// Samples pass from the FIFO through the interrupt tap into the kernel buffer, and the reader
// takes them from the user buffer linked to it.
void tCDIOInputStreamSettingsBuilder::_interruptPath(nQSTAT100::tStatus2& status) {
    const tCDIODeviceNode& node = *mNode.get();
    const nQVELRLP100::tModelCDIORecord& record = _record();
    const uint32_t sampleSize = record.sampleSize;
    const bool finite = node.sampleMode == kFinite;
    _withdrawDMATap(dmaTap, mDMAExpert.get(), status);
    _withdraw(immediateTap);

    fifo.settings.conditionCode = _conditionCode();
    fifo.commit(status);

    auto& user = userBuffer.settings;
    // The kernel buffer's ID is used before its commit below, so it must already exist from
    // initialize.
    user.setKernelPrimitiveID(kernelBuffer.primitiveID);
    // The node holds 64 bits and the setting takes 32. Unchecked, a size of 4294967296 would be
    // cut to 0; the check reports it through the status.
    user.setMainBufferSizeInSampleAggregates(_low32Checked(node.bufferSize, __LINE__, status));
    user.setMirrorBufferSizeInSampleAggregates(0);
    user.setSampleAggregateSizeInBytes(sampleSize);
    user.setAccessorDeployment(1);
    user.setIsContinuous(node.sampleMode == kContinuous ? 1 : 0);
    user.setIsOverwritingInMainBufferAllowed(node.overwriteAllowed);
    user.setPreReferenceTriggerSampleAggregates(0);
    // Only a finite task has a total: 1000 samples per channel give 1000 here when finite and 0
    // when continuous.
    user.setTotalSampleAggregatesToAcquire(finite ? node.samplesPerChannel : 0);
    user.setSampleAggregatesPerSecond(node.sampleRate);
    // Asked while the changes are still pending, before acceptChanges, and kept for the tap's
    // commit further down.
    const uint32_t links = user.requiresModifiedLinks();
    userBuffer.commit(status);
    user.acceptChanges();

    kernelBuffer.settings.setAccessorDeployment(1);
    kernelBuffer.commit(status);
    kernelBuffer.settings.acceptChanges();

    auto& tap = interruptTap.settings;
    // The commits above may have failed. Each assignment tests the status, so a failure leaves the
    // tap's earlier settings untouched.
    if (status.code >= 0) tap.kernelStreamPart = kernelBuffer.primitiveID;
    if (status.code >= 0) tap.fifoPart = fifo.primitiveID;
    if (status.code >= 0) tap.doubleFIFO = 2 * record.fifoDepth;
    if (status.code >= 0) tap.mode = finite ? 1 : 0;
    // Condition 10241 interrupts from the first sample; otherwise the threshold is half the FIFO,
    // rounded up: a depth of 2048 gives 1024 and a depth of 5 gives 3.
    if (status.code >= 0)
        tap.interruptThreshold =
            node.inputRequestCondition == 10241 ? 1 : (record.fifoDepth + 1) / 2;
    if (status.code >= 0) tap.samples = finite ? node.samplesPerChannel : 0;
    interruptTap.commit(status, links);

    _updateDataTerminal(mUserSide, sampleSize, userBuffer.primitiveID, mBufferInputFlavor.get());
    mGroup->setInputStreamID(userBuffer.primitiveID, status);
}

// Works without buffers: the reader is connected to the tap itself, on the kernel side, so both
// buffers are withdrawn.
void tCDIOInputStreamSettingsBuilder::_immediatePath(nQSTAT100::tStatus2& status) {
    const tCDIODeviceNode& node = *mNode.get();
    const nQVELRLP100::tModelCDIORecord& record = _record();
    // The tap goes before the buffers because it holds the kernel buffer's ID, and the user buffer
    // goes before the kernel buffer for the same reason.
    _withdraw(interruptTap);
    _withdraw(userBuffer);
    _withdraw(kernelBuffer);
    _withdrawDMATap(dmaTap, mDMAExpert.get(), status);

    auto& tap = immediateTap.settings;
    _fillImmediateTap(tap, fifo.primitiveID, status);
    if (status.code >= 0) {
        // The period is split into whole seconds and a 64-bit fraction: 0.5 samples per second
        // give 2 and 0, while 1000 give 0 and the fraction for 0.001. The node's rate starts at
        // 0.0, so it must be set above zero before this path runs.
        const nQVELR100::tFixedPoint64x64 period = convertToFixedPoint64x64(1.0 / node.sampleRate);
        tap.samplePeriod.integerPart = period.high;
        tap.samplePeriod.fraction = period.low;
    }
    fifo.commit(status);
    immediateTap.commit(status, 0);

    _updateDataTerminal(mKernelSide, record.sampleSize, immediateTap.primitiveID,
                        mInputFlavor.get());
    mGroup->setInputStreamID(immediateTap.primitiveID, status);
}

// The DMA expert supplies the transfer and the stream here, so the builder's own buffers are
// withdrawn and only the DMA tap and the FIFO are committed.
void tCDIOInputStreamSettingsBuilder::_dmaPath(nQSTAT100::tStatus2& status) {
    const tCDIODeviceNode& node = *mNode.get();
    const nQVELRLP100::tModelCDIORecord& record = _record();
    const uint32_t sampleSize = record.sampleSize;
    _withdraw(interruptTap);
    _withdraw(userBuffer);
    _withdraw(kernelBuffer);
    _withdraw(immediateTap);

    nQBUFX100::iInputDMADataTransferExpert& dma = *mDMAExpert;
    dma.setDeviceGUID(mCapabilities->getDeviceGUIDRef(), status);
    dma.setSampleAggregateSize(sampleSize, status);
    dma.setIsContinuous(node.sampleMode == kContinuous ? 1 : 0, status);
    dma.setSampleRate(node.sampleRate, status);
    dma.setPretriggerSamples(0, status);
    dma.setSamplesPerChannel(node.samplesPerChannel, status);

    // Zero means no block multiple. A refused interval returns before finish, so neither the tap
    // is committed nor a stream ID handed to the group.
    const uint64_t interval = node.inputValue8980;
    if (interval == 0) {
        dma.setBlockMultiple(0, status);
        dma.setBlockMultipleEnabled(0, status);
    } else {
        if (!_checkInterval(interval, node.bufferSize, 8980, __LINE__, status)) return;
        dma.setBlockMultiple(_low32Checked(interval, __LINE__, status), status);
        dma.setBlockMultipleEnabled(1, status);
    }
    // The expert takes the whole size; one beyond 32 bits is still reported.
    _low32Checked(node.bufferSize, __LINE__, status);
    dma.setBufferSize(node.bufferSize, status);
    dma.setOverwriteAllowed(node.overwriteAllowed, status);

    nQBUFD100::tDMAConfigParamBlock block;
    _fillConfigBlock(block, sampleSize);
    // A behavior of 0 leaves the expert's own setting alone, and the sleep time is passed on only
    // with behavior 3.
    if (const uint32_t behavior = _waitBehavior(node.waitMode); behavior != 0) {
        dma.setWaitBehavior(behavior, status);
        if (behavior == 3) dma.setSleepTimeMs(node.sleepTimeMs, status);
    }
    dma.setConfigParamBlock(block, status);
    dma.finish(status);

    auto& tap = dmaTap.settings;
    // The IDs go in crosswise: number 1 becomes the tap's first part and number 0 its second. They
    // are asked for after finish and stored only on a good status.
    const uint32_t second = dma.getTransferPrimitiveID1(status);
    const uint32_t first = dma.getTransferPrimitiveID0(status);
    if (status.code >= 0) tap.firstDMAPart = second;
    if (status.code >= 0) tap.secondDMAPart = first;
    if (status.code >= 0) tap.mode = node.sampleMode == kFinite ? 1 : 0;
    // Passes 1 outright, where the interrupt path passes the user buffer's answer about modified
    // links.
    dmaTap.commit(status, 1);

    fifo.settings.conditionCode = _conditionCode();
    fifo.commit(status);
    mGroup->setInputStreamID(dma.getStreamPrimitiveID(status), status);
}

void tCDIOInputStreamSettingsBuilder::addTerminals(nQEXP200::iItemAdder<nQMEX200::tTerminal>& adder,
                                                   uint32_t& provided,
                                                   nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // On the DMA path the expert offers the terminals and may change the count, which is preset to
    // 1. Otherwise the builder offers its one data terminal and notes that it was taken.
    if (dmaTap.committed != 0 && mDMAExpert != nullptr) {
        provided = 1;
        mDMAExpert->addTerminals(adder, provided, status);
        return;
    }
    adder.add(mDataTerminal, status);
    _terminalTaken();
    provided = 1;
}

// Nothing is kept per subdevice here; the parts serve the whole group and go together in
// removeAllSettingsFromRuntime.
void tCDIOInputStreamSettingsBuilder::removeSubdevice(nQDIGX100::tSubdeviceNode&,
                                                      nQSTAT100::tStatus2&) {}

// Ignores the caller's status and uses a local one for the DMA tap, so clean-up runs even after a
// failure and an error in it isn't passed on. The FIFO goes last because the taps refer to it.
void tCDIOInputStreamSettingsBuilder::removeAllSettingsFromRuntime(nQSTAT100::tStatus2&) {
    _withdraw(interruptTap);
    _withdraw(userBuffer);
    _withdraw(kernelBuffer);
    nQSTAT100::tStatus2 own;
    _withdrawDMATap(dmaTap, mDMAExpert.get(), own);
    _withdraw(immediateTap);
    _withdraw(fifo);
}

// Lists the parts of all paths, but the DMA expert joins only while its tap is committed. The
// kernel buffer appears in none of the four lists.
void tCDIOInputStreamSettingsBuilder::addCommitOperations(tAdder& adder,
                                                          nQSTAT100::tStatus2& status) {
    _list(adder, userBuffer, 1, status);
    _list(adder, fifo, 1, status);
    _list(adder, interruptTap, 1, status);
    _list(adder, immediateTap, 1, status);
    _list(adder, dmaTap, 1, status);
    if (dmaTap.committed != 0 && mDMAExpert) mDMAExpert->addCommitOperations(adder, status);
}

// The DMA expert is listed first. The FIFO and the two taps with a 4100 step follow, and only then
// the starts, with the user buffer ahead of the tap that fills it.
void tCDIOInputStreamSettingsBuilder::addStartOperations(tAdder& adder,
                                                         nQSTAT100::tStatus2& status) {
    if (dmaTap.committed != 0 && mDMAExpert) mDMAExpert->addStartOperations(adder, status);
    _list(adder, fifo, 4100, status);
    _list(adder, interruptTap, 4100, status);
    _list(adder, dmaTap, 4100, status);
    _list(adder, userBuffer, 2, status);
    _list(adder, interruptTap, 2, status);
    _list(adder, immediateTap, 2, status);
    _list(adder, dmaTap, 2, status);
}

// Mirrors the start: the taps stop before the user buffer they feed, the 4101 steps follow with
// the FIFO last, and the DMA expert closes the list.
void tCDIOInputStreamSettingsBuilder::addStopOperations(tAdder& adder,
                                                        nQSTAT100::tStatus2& status) {
    _list(adder, dmaTap, 3, status);
    _list(adder, interruptTap, 3, status);
    _list(adder, immediateTap, 3, status);
    _list(adder, userBuffer, 3, status);
    _list(adder, dmaTap, 4101, status);
    _list(adder, interruptTap, 4101, status);
    _list(adder, fifo, 4101, status);
    if (dmaTap.committed != 0 && mDMAExpert) mDMAExpert->addStopOperations(adder, status);
}

// Undoes the commit from the other end: the DMA expert and the taps come before the FIFO they draw
// from, and the user buffer, committed first, is last.
void tCDIOInputStreamSettingsBuilder::addUncommitOperations(tAdder& adder,
                                                            nQSTAT100::tStatus2& status) {
    if (dmaTap.committed != 0 && mDMAExpert) mDMAExpert->addUncommitOperations(adder, status);
    _list(adder, dmaTap, 4, status);
    _list(adder, interruptTap, 4, status);
    _list(adder, immediateTap, 4, status);
    _list(adder, fifo, 4, status);
    _list(adder, userBuffer, 4, status);
}

}  // namespace nQVELX100
