/*
 * Builds and sequences the runtime settings that carry samples to a clocked digital output.
 * initialize binds the settings managers to the task runtime and creates the DMA expert; compile
 * then reads the device node, withdraws the settings of the other paths and commits those of the
 * chosen one, linking parts by primitive ID. Afterwards addTerminals and the four operation lists
 * use dmaTap.committed to tell whether the DMA expert takes part, so they depend on the last
 * compile. Errors travel in the status argument, and many steps are skipped once its code is
 * negative.
 */
#include "qmiox/cdio/tCDIOOutputStreamSettingsBuilder.h"

#include <algorithm>

#include "qbuf/iOutputDMADataTransferExpert.h"
#include "qbuf/iInputDMADataTransferExpert.h"
#include "qbuf/tDMAConfigParamBlock.h"
#include "qdig/iDigControlProviderExpert.h"
#include "qdig/tChannelGroup.h"
#include "qdig/tLineNode.h"
#include "qdig/tLineTree.h"
#include "qexp/streamFlavors.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tCDIOOutputStreamSettingsBuilder, nQDIGX100::iDigStreamBuilder,
                          nQEXP200::iControlProviderExpert)

namespace {
constexpr const char* kSource = tCDIOOutputStreamSettingsBuilder::kSourceFile;
// Compared with the node's sampleMode. In this mode samplesPerChannel bounds the tap; any other
// mode takes the unbounded branch.
constexpr uint32_t kFinite = 10178;
constexpr uint32_t kContinuous = 10123;
}  // namespace

tCDIOOutputStreamSettingsBuilder::tCDIOOutputStreamSettingsBuilder()
    : tCDIOStreamSettingsBuilderFrame(kSource) {}

tCDIOOutputStreamSettingsBuilder::~tCDIOOutputStreamSettingsBuilder() {
    // The resets release the flavors before the DMA expert. Implicit destruction runs in reverse
    // order of declaration and would release the expert first.
    mBufferOutputFlavor.reset();
    mOutputFlavor.reset();
    mInputFlavor.reset();
    mDMAExpert.reset();
}

void tCDIOOutputStreamSettingsBuilder::initialize(
    nQEXP200::iTaskFacade& facade, nQDIGX100::iDigControlProviderExpert& controlProvider,
    nQDIGX100::tDigDeviceCapabilities& capabilities, nQDIGX100::tLineTree& tree,
    nQDIGX100::tChannelGroup& group, nQSTAT100::tStatus2& status) {
    // _bind has already set the error when it returns false, and nothing below may run without the
    // runtime and the record it provides.
    if (!_bind(facade, controlProvider, capabilities, tree, group, status)) return;
    mBufferOutputFlavor.reset(nQMEX200::tStreamFlavorFactory::createBufferOutputStreamFlavor(status));
    mOutputFlavor.reset(nQMEX200::tStreamFlavorFactory::createOutputStreamFlavor(status));
    mInputFlavor.reset(nQMEX200::tStreamFlavorFactory::createInputStreamFlavor(status));
    // One check covers the three factory calls above, since a failure in any of them leaves the
    // code negative.
    if (status.code < 0) return;

    const nQVELRLP100::tModelCDIOClassTable* classes = _record().classes;
    if (classes == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, __LINE__);
        return;
    }
    // These four take their supervisor class from the record's table, so the class can differ by
    // device model, while the streams below use fixed names or the name their settings report.
    _bindIdentified(fifo, "CDOFIFO", classes->outputFIFOSupervisor, status);
    _bindIdentified(interruptTap, "CDOInterruptTap", classes->outputInterruptTapSupervisor, status);
    _bindIdentified(immediateTap, "CDOImmediateTap", classes->outputImmediateTapSupervisor, status);
    _bindIdentified(dmaTap, "CDODMATap", classes->outputDMATapSupervisor, status);
    if (status.code < 0) return;
    immediateStream.initialize(*mRuntime, mKernelSide, nQDIGR110::kImmedDigReaderSupName, status);
    readBackStream.initialize(*mRuntime, mKernelSide, nQDIGR100::kDigInputStreamSupName, status);
    // The two buffer halves live on different sides: this one in the user environment,
    // kernelBuffer in the kernel environment.
    userBuffer.initialize(*mRuntime, mUserSide, userBuffer.settings.getSupervisorClassName(),
                          status);
    kernelBuffer.initialize(*mRuntime, mKernelSide, kernelBuffer.settings.getSupervisorClassName(),
                            status);

    mDMAExpert.reset(nQBUFX100::tDMAExpertFactory::createOutputExpert(status));
    // A null expert without an error is turned into an allocation failure, so setUp is not called
    // through a null pointer.
    if (status.code >= 0 && mDMAExpert == nullptr)
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, __LINE__);
    if (status.code >= 0) mDMAExpert->setUp(facade, status);
}

// Translates the node's request condition into the code for the FIFO and a threshold in samples.
// Half of the FIFO is rounded up: a depth of 15 gives (15 + 1) / 2 = 8, and a depth of 16 also
// gives 8. The other known condition uses the full depth. An unknown one gives code -1 and
// threshold 0 without raising an error.
tCDIOOutputStreamSettingsBuilder::tCondition tCDIOOutputStreamSettingsBuilder::_condition() const {
    const uint32_t depth = _record().fifoDepth;
    switch (mNode.get()->outputRequestCondition) {
        case 10239: return {1, (depth + 1) / 2};
        case 10242: return {2, depth};
        default: return {-1, 0};
    }
}

// Needs a successful initialize. It can run again after the transfer mechanism has changed,
// because each path first withdraws the settings that belong to the other paths.
void tCDIOOutputStreamSettingsBuilder::compile(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (!_isBound() || mDMAExpert == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, __LINE__);
        return;
    }
    switch (mNode.get()->outputTransferMechanism) {
        // Two mechanism values share the DMA path; what sets them apart is not looked at here.
        case 10054:
        case 12590: _dmaPath(status); break;
        case 10204: _interruptPath(status); break;
        case 10264: _immediatePath(status); break;
        // An unknown mechanism commits nothing and raises no error, so settings from an earlier
        // compile stay as they were.
        default: break;
    }
    _registerLists(*this, status);
}

// Links user buffer, kernel buffer, interrupt tap and FIFO into one chain through their primitive
// IDs, then publishes the user buffer as the group's output stream.
void tCDIOOutputStreamSettingsBuilder::_interruptPath(nQSTAT100::tStatus2& status) {
    const tCDIODeviceNode& node = *mNode.get();
    const nQVELRLP100::tModelCDIORecord& record = _record();
    const uint32_t sampleSize = record.sampleSize;
    const tCondition condition = _condition();
    _withdrawDMATap(dmaTap, mDMAExpert.get(), status);
    _withdraw(immediateTap);

    fifo.settings.conditionCode = condition.code;
    fifo.commit(status);

    auto& user = userBuffer.settings;
    // The kernel half's ID is read before that half is committed, so it has to exist from
    // initialization on.
    user.setKernelPrimitiveID(kernelBuffer.primitiveID);
    user.setMainBufferSizeInSampleAggregates(_low32Checked(node.bufferSize, __LINE__, status));
    user.setSampleAggregateSizeInBytes(sampleSize);
    user.setIsRegenerationFromMainBufferAllowed(node.regenerationAllowed);
    user.setAccessorDeployment(1);
    user.setUseOnlyOnboardMemory(node.outputValue8805);
    const uint64_t fifoOnly = node.fifoOnlySamples & 0xFFFFFFFFu;
    // Normally the request size is the FIFO threshold in bytes: with 4-byte samples, a depth of
    // 2048 and the half condition, 4 * 1024 = 4096. If output comes from the FIFO alone, the
    // node's own sample count replaces the threshold.
    user.setDeviceFIFOTransferRequestConditionInBytes(
        node.outputFromFIFOOnly != 0 && status.code >= 0
            ? static_cast<uint32_t>(sampleSize * fifoOnly)
            : sampleSize * condition.threshold);
    // Taken before the user buffer is committed and its changes accepted, then used again for the
    // tap's commit, so both commits get the same links value.
    const uint32_t links = user.requiresModifiedLinks();
    userBuffer.commit(status, links);
    user.acceptChanges();

    kernelBuffer.settings.setAccessorDeployment(1);
    kernelBuffer.commit(status, 0);
    kernelBuffer.settings.acceptChanges();

    auto& tap = interruptTap.settings;
    // The status checks keep the tap's fields at their former values once an earlier step has
    // failed.
    if (status.code >= 0) tap.kernelStreamPart = kernelBuffer.primitiveID;
    if (status.code >= 0) tap.fifoPart = fifo.primitiveID;
    if (status.code >= 0) tap.doubleFIFO = 2 * record.fifoDepth;
    if (node.sampleMode == kFinite) {
        if (status.code >= 0) tap.mode = 1;
        if (status.code >= 0) tap.samples = node.samplesPerChannel;
        // A run shorter than the threshold must not ask for more samples than it has: threshold
        // 1024 with 100 samples per channel gives 100.
        if (status.code >= 0)
            tap.transferCount = std::min(condition.threshold, node.samplesPerChannel);
    } else {
        if (status.code >= 0) tap.mode = 0;
        // The largest 32-bit value stands in for a sample count, as this mode has no end.
        if (status.code >= 0) tap.samples = 0xFFFFFFFFu;
        if (status.code >= 0) tap.transferCount = condition.threshold;
        // Repeating a waveform held in onboard memory needs support in the device record. Mode 2
        // then takes the whole buffer as its transfer count, replacing the threshold set just
        // above.
        if (node.outputValue8805 != 0 && node.regenerationAllowed != 0 && status.code >= 0) {
            if (record.onboardRegeneration != 0) {
                tap.mode = 2;
                tap.transferCount = _low32Checked(node.bufferSize, __LINE__, status);
            } else {
                nQVELR100::setError(status, kErrOnboardRegeneration, kSource, __LINE__);
            }
        }
    }
    // With the full-depth condition the interrupt threshold is 1; otherwise it is half the FIFO
    // rounded up, for example 1024 for a depth of 2048.
    if (status.code >= 0)
        tap.interruptThreshold = condition.code == 2 ? 1 : (record.fifoDepth + 1) / 2;
    interruptTap.commit(status, links);

    _updateDataTerminal(mUserSide, sampleSize, userBuffer.primitiveID, mBufferOutputFlavor.get());
    _readBackStream(sampleSize, status);
    mGroup->setOutputStreamID(userBuffer.primitiveID, status);
}

// Bypasses the buffers: the tap itself is the group's output stream, and the data terminal sits on
// the kernel side with the plain output flavor.
void tCDIOOutputStreamSettingsBuilder::_immediatePath(nQSTAT100::tStatus2& status) {
    const nQVELRLP100::tModelCDIORecord& record = _record();
    _withdraw(interruptTap);
    _withdraw(userBuffer);
    _withdraw(kernelBuffer);
    _withdrawDMATap(dmaTap, mDMAExpert.get(), status);

    auto& tap = immediateTap.settings;
    // The tap receives the FIFO's ID here, ahead of both commits.
    _fillImmediateTap(tap, fifo.primitiveID, status);
    if (status.code >= 0) fifo.settings.secondWord = 0;
    fifo.commit(status);
    immediateTap.commit(status, 0);

    _updateDataTerminal(mKernelSide, record.sampleSize, immediateTap.primitiveID,
                        mOutputFlavor.get());
    _readBackStream(record.sampleSize, status);
    mGroup->setOutputStreamID(immediateTap.primitiveID, status);
}

// Hands buffering to the DMA expert. The order matters: the expert is configured, then finished,
// and after that asked for the IDs that the tap and the group need.
void tCDIOOutputStreamSettingsBuilder::_dmaPath(nQSTAT100::tStatus2& status) {
    const tCDIODeviceNode& node = *mNode.get();
    const nQVELRLP100::tModelCDIORecord& record = _record();
    const uint32_t sampleSize = record.sampleSize;
    const uint64_t interval = node.outputValue8981;
    _withdraw(interruptTap);
    _withdraw(userBuffer);
    _withdraw(kernelBuffer);
    _withdraw(immediateTap);

    nQBUFX100::iOutputDMADataTransferExpert& dma = *mDMAExpert;
    // An interval of 0 means that none was requested, so the block multiple is switched off
    // explicitly; a value from an earlier compile would otherwise remain in the expert.
    if (interval == 0) {
        dma.setBlockMultiple(0, status);
        dma.setBlockMultipleEnabled(0, status);
    } else {
        // The interval must divide the buffer evenly: 250 fits into 1000, while 300 leaves 100 and
        // ends the path here, before the tap and FIFO are committed.
        if (!_checkInterval(interval, node.bufferSize, 8981, __LINE__, status)) return;
        dma.setBlockMultiple(_low32Checked(interval, __LINE__, status), status);
        dma.setBlockMultipleEnabled(1, status);
    }
    dma.setDeviceGUID(mCapabilities->getDeviceGUIDRef(), status);
    dma.setSampleAggregateSize(sampleSize, status);
    dma.setRegenerationAllowed(node.regenerationAllowed, status);
    dma.setUseOnlyOnboardMemory(node.outputValue8805, status);
    // With onboard memory only, the expert is told to move one buffer's worth of samples and stop,
    // whatever the sample mode; repeating that data is left to the tap's mode 2 below.
    if (node.outputValue8805 == 0) {
        dma.setSamplesPerChannel(node.samplesPerChannel, status);
        dma.setIsContinuous(node.sampleMode == kContinuous ? 1 : 0, status);
    } else {
        dma.setSamplesPerChannel(_low32Checked(node.bufferSize, __LINE__, status), status);
        dma.setIsContinuous(0, status);
    }
    dma.setSampleRate(node.sampleRate, status);
    dma.setBufferSize(_low32Checked(node.bufferSize, __LINE__, status), status);
    dma.setValue19(0, status);
    dma.setValue55(0, status);

    nQBUFD100::tDMAConfigParamBlock block;
    _fillConfigBlock(block, sampleSize);
    block.setU32Attribute(0x10004, 0x1000F);
    // Zero means that the wait mode has no counterpart, and the expert's wait behavior is then
    // left alone. The sleep time matters for behavior 3 alone.
    if (const uint32_t behavior = _waitBehavior(node.waitMode); behavior != 0) {
        dma.setWaitBehavior(behavior, status);
        if (behavior == 3) dma.setSleepTimeMs(node.sleepTimeMs, status);
    }
    dma.setValue60(1, status);
    // FIFO capacity in bytes: 4-byte samples and a depth of 2048 give 8192.
    dma.setOnboardBytes(sampleSize * record.fifoDepth, status);
    dma.setConfigParamBlock(block, status);
    dma.finish(status);

    const tCondition condition = _condition();
    auto& tap = dmaTap.settings;
    const uint32_t second = dma.getTransferPrimitiveID1(status);
    const uint32_t first = dma.getTransferPrimitiveID0(status);
    // The numbering runs crosswise: the expert's transfer ID 1 goes to the first part and ID 0 to
    // the second.
    if (status.code >= 0) tap.firstDMAPart = second;
    if (status.code >= 0) tap.secondDMAPart = first;
    if (node.sampleMode == kFinite) {
        if (status.code >= 0) tap.mode = 1;
        if (status.code >= 0) tap.count = node.samplesPerChannel;
        if (status.code >= 0) tap.threshold = condition.threshold;
    } else {
        if (status.code >= 0) tap.mode = 0;
        // Same rule as on the interrupt path: regeneration from onboard memory needs device
        // support, and the count becomes the buffer size in samples.
        if (node.outputValue8805 != 0 && node.regenerationAllowed != 0 && status.code >= 0) {
            if (record.onboardRegeneration != 0) {
                tap.threshold = condition.threshold;
                tap.count = _low32Checked(node.bufferSize, __LINE__, status);
                tap.mode = 2;
            } else {
                nQVELR100::setError(status, kErrOnboardRegeneration, kSource, __LINE__);
            }
        }
    }
    dmaTap.commit(status, 1);

    fifo.settings.conditionCode = condition.code;
    fifo.commit(status);
    // The data terminal is not updated on this path, because the expert supplies its own terminals
    // in addTerminals.
    mGroup->setOutputStreamID(dma.getStreamPrimitiveID(status), status);
    _readBackStream(sampleSize, status);
}

// Builds a second chain for reading the output lines: immediateStream reads the first subdevice,
// readBackStream takes its input from immediateStream, and the terminal and the group's input
// stream ID point to readBackStream.
void tCDIOOutputStreamSettingsBuilder::_readBackStream(uint32_t width,
                                                       nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    const auto& subdevices = mTree->getSubdevices();
    // front() on an empty container is undefined behavior, so a tree without subdevices is
    // reported as an error first.
    if (subdevices.empty()) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, __LINE__);
        return;
    }
    const nQDIGX100::tSubdeviceNode& first = *subdevices.front();
    uint32_t* words = immediateStream.settings.words;
    // Mask and primitive ID are copied at compile time, so later changes in the tree reach the
    // stream at the next compile.
    words[0] = first.getLineMask();
    words[1] = first.getKernelModeImmediatePrimitiveID();
    words[2] = width;
    words[3] = 4;
    uint32_t* readBack = readBackStream.settings.words;
    readBack[0] = immediateStream.primitiveID;
    readBack[1] = width;
    readBack[2] = 4;
    readBack[3] = 1;
    immediateStream.commit(status, 0);
    readBackStream.commit(status, 0);

    mReadBackTerminal.setEnvironment(mKernelSide);
    mReadBackTerminal.setRawDataWidth(width);
    mReadBackTerminal.setPrimitiveID(readBackStream.primitiveID);
    mReadBackTerminal.setStreamFlavor(mInputFlavor.get());
    mReadBackTerminal.setMaskingEnabled(0);
    mGroup->setInputStreamID(readBackStream.primitiveID, status);
}

void tCDIOOutputStreamSettingsBuilder::addTerminals(
    nQEXP200::iItemAdder<nQMEX200::tTerminal>& adder, uint32_t& provided,
    nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // A committed DMA tap marks the DMA path. provided is set to 1 before the call because the
    // expert receives it by reference and may change it.
    if (dmaTap.committed != 0 && mDMAExpert != nullptr) {
        provided = 1;
        mDMAExpert->addTerminals(adder, provided, status);
    } else {
        adder.add(mDataTerminal, status);
        _terminalTaken();
        provided = 1;
    }
    // The read-back terminal follows the data terminals on both branches.
    adder.add(mReadBackTerminal, status);
}

// Nothing to undo, as no settings are kept per subdevice.
void tCDIOOutputStreamSettingsBuilder::removeSubdevice(nQDIGX100::tSubdeviceNode&,
                                                       nQSTAT100::tStatus2&) {}

void tCDIOOutputStreamSettingsBuilder::removeAllSettingsFromRuntime(nQSTAT100::tStatus2&) {
    _withdraw(interruptTap);
    _withdraw(userBuffer);
    _withdraw(kernelBuffer);
    // A separate status lets the removal run even if the caller's status already holds an error,
    // and keeps failures here out of it.
    nQSTAT100::tStatus2 own;
    _withdrawDMATap(dmaTap, mDMAExpert.get(), own);
    _withdraw(immediateTap);
    _withdraw(fifo);
}

// Lists the data source first, then the taps, then the FIFO. addUncommitOperations walks back from
// the FIFO to the source.
void tCDIOOutputStreamSettingsBuilder::addCommitOperations(tAdder& adder,
                                                           nQSTAT100::tStatus2& status) {
    _list(adder, userBuffer, 1, status);
    if (dmaTap.committed != 0 && mDMAExpert) mDMAExpert->addCommitOperations(adder, status);
    _list(adder, dmaTap, 1, status);
    _list(adder, interruptTap, 1, status);
    _list(adder, immediateTap, 1, status);
    _list(adder, fifo, 1, status);
}

void tCDIOOutputStreamSettingsBuilder::addStartOperations(tAdder& adder,
                                                          nQSTAT100::tStatus2& status) {
    // The taps and the FIFO get operation 4100 before any part gets operation 2. The source then
    // comes ahead of the taps that draw from it.
    _list(adder, dmaTap, 4100, status);
    _list(adder, interruptTap, 4100, status);
    _list(adder, fifo, 4100, status);
    _list(adder, userBuffer, 2, status);
    if (dmaTap.committed != 0 && mDMAExpert) mDMAExpert->addStartOperations(adder, status);
    _list(adder, interruptTap, 2, status);
    _list(adder, immediateTap, 2, status);
    _list(adder, dmaTap, 2, status);
}

void tCDIOOutputStreamSettingsBuilder::addStopOperations(tAdder& adder,
                                                         nQSTAT100::tStatus2& status) {
    // Mirrors the start: operation 3 goes to the taps before their source, and 4101 closes what
    // 4100 opened, in reverse order from FIFO to DMA tap.
    _list(adder, dmaTap, 3, status);
    _list(adder, interruptTap, 3, status);
    _list(adder, immediateTap, 3, status);
    if (dmaTap.committed != 0 && mDMAExpert) mDMAExpert->addStopOperations(adder, status);
    _list(adder, userBuffer, 3, status);
    _list(adder, fifo, 4101, status);
    _list(adder, interruptTap, 4101, status);
    _list(adder, dmaTap, 4101, status);
}

void tCDIOOutputStreamSettingsBuilder::addUncommitOperations(tAdder& adder,
                                                             nQSTAT100::tStatus2& status) {
    _list(adder, fifo, 4, status);
    _list(adder, interruptTap, 4, status);
    _list(adder, immediateTap, 4, status);
    _list(adder, dmaTap, 4, status);
    // The expert is asked while dmaTap still counts as committed; after a withdrawal its
    // operations would be left out.
    if (dmaTap.committed != 0 && mDMAExpert) mDMAExpert->addUncommitOperations(adder, status);
    _list(adder, userBuffer, 4, status);
}

}  // namespace nQVELX100
