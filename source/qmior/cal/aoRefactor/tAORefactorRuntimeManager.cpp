/*
 * Outputs single codes on the DAC channels of one device through a runtime that this object owns.
 * configureChannel builds a channel's parts at first use, puts them on a change list and lets
 * _commitChannel apply, reserve, commit and start them; writeCode then sends codes through the
 * channel's stream proxy. Each channel has its own state, while mState holds the highest one
 * reached and tells _teardown which steps to undo. After close the runtime is gone, and further
 * configuring, writing or closing reports kErrNotSupported.
 */
#include "qmior/cal/aoRefactor/tAORefactorRuntimeManager.h"

#include <new>
#include <utility>

#include "qmior/cal/managers/tCalibrationRuntime.h"
#include "qmior/isLocalHost.h"
#include "qmior/primitiveTypeNames.h"
#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qobj/tClass.h"
#include "qrtl/tControlOperation.h"

namespace nQVELR100 {

namespace {

using S = tAORefactorRuntimeManager;

constexpr uint32_t kEnvironmentUser = 1;
constexpr uint32_t kEnvironmentKernel = 2;
// A stream proxy on this machine for a runtime on another.
constexpr uint32_t kRemoteProxyEnvironmentNumber = 10;
// These are the states that mRuntime->getState answers, apart from the kState values this object
// keeps for itself and its channels.
constexpr uint32_t kRuntimeStateUnknown = 0xFFFFFFFF;
constexpr uint32_t kRuntimeStateCreated = 1;
constexpr uint32_t kRuntimeStateReserved = 2;
constexpr int32_t kErrCommitBusy = -88708;
// Controls of the DAC part.
constexpr uint32_t kDACStart = 1;
constexpr uint32_t kDACStop = 4;
// What the immediate writer and the proxies are given.
constexpr uint32_t kWriterFormat = 2;
constexpr uint32_t kProxySetting2 = 2;

// Creates a settings object by its registered class name.
template <class T>
nQVELX100::tBrokeredPtr<T> createSettings(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    int32_t code = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(T::kClassName, code);
    T* object = cls != nullptr ? T::createByClass(*cls, code) : nullptr;
    // A null object with a good code must still count as a failure, or the callers, which test the
    // status alone, would go on to use a null pointer.
    if (object == nullptr && code >= 0) code = kErrAllocationFailed;
    mergeCode(status, code);
    if (object == nullptr) return nullptr;
    return nQVELX100::adoptBrokered(object, *cls);
}

}  // namespace

S::tAORefactorRuntimeManager(const std::string& host, const nQOBJ100::tGUID& device,
                             const nQVELRLP100::tDeviceModelRecord* model,
                             nQSTAT100::tStatus2& status)
    : mDevice(device), mModel(model) {
    if (status.code < 0) return;
    try {
        // Copied in the body rather than in the initializer list so that running out of memory
        // becomes a status and not an exception out of the constructor.
        mHost = host;
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kHostCopyLine);
        return;
    }
    mRuntime.reset(nQRTL110::tRuntimeFactory::createRuntime(mHost, status));
    if (status.code < 0) return;
    nQRTL100::tEnvironmentID user(kEnvironmentUser, 0, status);
    nQRTL100::tEnvironmentID kernel(kEnvironmentKernel, 0, status);
    if (status.code < 0) return;
    mUserEnvironment = user;
    mKernelEnvironment = kernel;
    // Copying an environment id reports lost storage by a flag, so the two members are tested
    // after the assignments.
    if (mUserEnvironment.isAllocationFailed() || mKernelEnvironment.isAllocationFailed()) {
        setError(status, kErrAllocationFailed, kSourceFile, kHostCopyLine);
        return;
    }
    // Without a model or its analog output part the channel list stays empty. configureChannel
    // then refuses each channel number, which is why the code behind that test can use
    // mModel->analogOutput without a null check.
    if (mModel != nullptr && mModel->analogOutput != nullptr) {
        try {
            // The entries start out empty and are filled when a channel is first configured. A
            // count of 4 admits channels 0 to 3.
            mChannels.resize(mModel->analogOutput->calibrationChannelCount);
        } catch (const std::bad_alloc&) {
            setError(status, kErrAllocationFailed, kSourceFile, kPartsStorageLine);
            return;
        }
    }
    // Reached when all steps above succeeded; after a failure mState stays at kStateNone, even if
    // the runtime exists already.
    mState = kStateCreated;
}

S::~tAORefactorRuntimeManager() {
    // An explicit close has already emptied mRuntime, so the tear-down does not run twice. A
    // destructor has no caller to report to, hence the dropped status.
    if (mRuntime) {
        nQSTAT100::tStatus2 dropped;
        close(dropped);
    }
    // The parts' change lists and settings objects end with them.
}

bool S::_isRemote(nQSTAT100::tStatus2& status) const { return !isLocalHost(mHost, status); }

void S::_raiseState(uint32_t state) {
    // The state is never lowered here: when channel 1 is created while channel 0 is started,
    // mState must stay at started so that the tear-down still uncommits and unreserves.
    if (mState < state) mState = state;
}

// ---- configuration -------------------------------------------------------------------------

void S::configureChannel(uint32_t channel, int32_t field2, int32_t field3, int32_t field4,
                         int32_t field5, uint32_t /*unused*/, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (!mRuntime) {
        setError(status, kErrNotSupported, kSourceFile, kNoRuntimeLine);
        return;
    }
    // A channel the board does not have (or a board without analog output).
    if (channel >= mChannels.size()) {
        setError(status, kErrNotSupported, kSourceFile, kNoChannelLine);
        return;
    }
    if (!mChannels[channel]) {
        _createChannelParts(channel, status);
        if (status.code < 0) return;
    }
    tChannelParts& parts = *mChannels[channel];
    // The DAC index and the identifier were set when the parts were made; these four fields are
    // what a new configuration changes.
    parts.record.updateMode = field2;
    parts.record.referenceKind = field3;
    parts.record.attribute307Flag = field4;
    parts.record.referenceCode = field5;
    parts.dac->checkStatus(status);
    // The settings hold a single record: without the clearing, configuring the channel again would
    // add a second record for the same DAC.
    parts.dac->clearChannels(status);
    parts.dac->addChannel(parts.record, status);
    if (status.code < 0) return;
    if (parts.state == kStateStarted) {
        // A running DAC part is stopped before its settings are replaced, and _commitChannel
        // starts it again. The immediate writer needs no update, because none of its settings
        // depend on the four fields.
        mRuntime->control({parts.dacID, kDACStop}, nullptr, nullptr, status);
        parts.changeList->updatePrimitive(*parts.dac, mKernelEnvironment, 0, status);
    } else {
        const nQVELRLP100::tModelAOClassTable* classes = mModel->analogOutput->classes;
        parts.changeList->addPrimitive(*parts.dac, classes->dacSupervisor, mKernelEnvironment,
                                       status);
        parts.changeList->addPrimitive(*parts.immediateWriter, classes->immediateWriterSupervisor,
                                       mKernelEnvironment, status);
    }
    // The proxies are made once: a channel reconfigured before its first write keeps them.
    if (parts.writer == nullptr && parts.proxyID == kNoPrimitiveID)
        _createStreamProxies(parts, channel, status);
    _commitChannel(parts, status);
}

void S::_createChannelParts(uint32_t channel, nQSTAT100::tStatus2& status) {
    std::unique_ptr<tChannelParts> parts;
    try {
        // The parts are built in a local pointer and moved into the channel list at the very end,
        // so a failure leaves the entry empty and the next configureChannel starts afresh.
        parts = std::make_unique<tChannelParts>();
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kPartsStorageLine);
        return;
    }
    if (mModel->analogOutput->classes == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kPartsStorageLine);
        return;
    }
    if (!assignPartIdentifier(parts->identifier, mDevice,
                              getPrimitiveTypeName(tPrimitiveType::kAODAC),
                              static_cast<int32_t>(channel), status))
        return;
    parts->changeList.reset(
        nQRTL100::tRuntimeSpecificationChangeListFactory::createChangeList(status));
    // No ids have been allocated yet, so a plain return is enough here; later failures go through
    // releaseOnFailure.
    if (status.code < 0) return;
    // Ids of parts that could not be made go back at once.
    auto releaseOnFailure = [&] {
        for (uint32_t id : {parts->dacID, parts->writerID})
            if (id != kNoPrimitiveID)
                separateStep(status, [&](auto& own) { mRuntime->releasePrimitiveID(id, own); });
    };
    parts->dacID = mRuntime->allocatePrimitiveID(status);
    if (status.code >= 0) parts->writerID = mRuntime->allocatePrimitiveID(status);
    parts->dac = createSettings<tAO_DACSettings>(status);
    parts->immediateWriter = createSettings<tAOImmedWriterSettings>(status);
    // One test covers the ids and both settings objects, since createSettings does nothing and
    // returns null once the status is bad.
    if (status.code < 0) return releaseOnFailure();
    parts->record.dacIndex = channel;
    parts->record.identifier = parts->identifier;
    parts->dac->setRuntimePrimitiveID(parts->dacID, status);
    tAOImmedWriterSettings& writer = *parts->immediateWriter;
    writer.writerFormat = kWriterFormat;
    writer.paced = 0;
    // The writer finds its DAC by id, so both ids have to be allocated before this block is
    // filled. It is not paced and has no timing part.
    writer.writerBlock.linkedPrimitiveID = parts->dacID;
    writer.writerBlock.timingPrimitiveID = kNoPrimitiveID;
    writer.writerBlock.factoryClassName.assign(kWriterFactoryClassName);
    writer.writerBlock.deviceFlag = 0;
    // Assigning the name and copying the identifier do not report lost storage through the status,
    // so their flags are collected here before the parts are put to use.
    if (writer.writerBlock.factoryClassName.isAllocationFailed() ||
        parts->record.identifier.isAllocationFailed())
        setError(status, kErrAllocationFailed, kSourceFile, kWriterStorageLine);
    writer.setRuntimePrimitiveID(parts->writerID, status);
    if (status.code < 0) return releaseOnFailure();
    parts->state = kStateCreated;
    mChannels[channel] = std::move(parts);
    _raiseState(kStateCreated);
}

void S::_createStreamProxies(tChannelParts& parts, uint32_t channel, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    std::string name;
    try {
        std::string guid;
        mDevice.toString(guid);
        // For channel 2 the name is the prefix, then "2::" and the device GUID. Channel and device
        // together keep the streams of different channels apart, and both ends of a stream are
        // given the same name.
        name = std::string(kStreamNamePrefix) + std::to_string(channel) + "::" + guid;
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kStreamNameLine);
        return;
    }
    // The ids go straight into the channel's parts, which are already in mChannels, so after a
    // failure _teardown gives them back and nothing has to be released here.
    parts.dispatcherID = mRuntime->allocatePrimitiveID(status);
    if (status.code >= 0) parts.proxyID = mRuntime->allocatePrimitiveID(status);
    if (status.code < 0) return;
    // The two branches build the same pair, a proxy that takes the codes and a dispatcher in the
    // kernel environment. For another machine the pair is the network kind and also needs the host
    // name.
    if (_isRemote(status)) {
        nQRTL100::tEnvironmentID proxyEnvironment(kEnvironmentUser, kRemoteProxyEnvironmentNumber,
                                                  status);
        if (status.code < 0) return;
        if (proxyEnvironment.isAllocationFailed()) {
            setError(status, kErrAllocationFailed, kSourceFile, kStreamNameLine);
            return;
        }
        using N = nQMRT100::tNetworkProxyPrimitiveSettings;
        N& proxy = parts.networkProxy;
        N& dispatcher = parts.networkDispatcher;
        proxy.setRuntimePrimitiveID(parts.proxyID, status);
        proxy.setHostName(mHost, status);
        proxy.setSetting2(kProxySetting2);
        proxy.setStreamName(name, status);
        dispatcher.setRuntimePrimitiveID(parts.dispatcherID, status);
        // Links the receiving end to the immediate writer, which in turn is linked to the DAC: a
        // code passes from proxy to dispatcher to writer to DAC.
        dispatcher.setLinkedPrimitiveID(parts.writerID);
        dispatcher.setHostName(mHost, status);
        dispatcher.setSetting2(kProxySetting2);
        dispatcher.setStreamName(name, status);
        parts.changeList->addPrimitive(
            dispatcher, N::getOutputStreamNetworkDispatcherPrimitiveSupervisorClassName(),
            mKernelEnvironment, status);
        parts.changeList->addPrimitive(proxy,
                                       N::getOutputStreamNetworkProxyPrimitiveSupervisorClassName(),
                                       proxyEnvironment, status);
    } else {
        using U = nQBUFR100::tUserKernelProxyPrimitiveSettings;
        U& proxy = parts.userKernelProxy;
        U& dispatcher = parts.userKernelDispatcher;
        // On the same machine the proxy is placed in the user environment and the stream name
        // alone is set on both ends, with no host.
        proxy.setRuntimePrimitiveID(parts.proxyID, status);
        proxy.setStreamName(name, status);
        dispatcher.setRuntimePrimitiveID(parts.dispatcherID, status);
        dispatcher.setLinkedPrimitiveID(parts.writerID);
        dispatcher.setStreamName(name, status);
        parts.changeList->addPrimitive(dispatcher,
                                       U::getOutputStreamDispatcherPrimitiveSupervisorClassName(),
                                       mKernelEnvironment, status);
        parts.changeList->addPrimitive(proxy, U::getOutputStreamProxyPrimitiveSupervisorClassName(),
                                       mUserEnvironment, status);
    }
}

void S::_commitChannel(tChannelParts& parts, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    mRuntime->applyChanges(*parts.changeList, status);
    // Called before the status is tested, because entries left in the list would be applied once
    // more with the channel's next configuration.
    parts.changeList->clear(status);
    if (status.code < 0) return;
    // The state is raised after each step that succeeded, so a failure further down leaves a
    // record of how much has to be undone.
    parts.state = kStateApplied;
    _raiseState(parts.state);
    // The channels share one runtime, so its own state decides whether this step is due; a runtime
    // that is already past it is not reserved again.
    if (mRuntime->getState(status) == kRuntimeStateCreated) mRuntime->reserve(status);
    if (status.code < 0) return;
    parts.state = kStateReserved;
    _raiseState(parts.state);
    if (mRuntime->getState(status) == kRuntimeStateReserved) {
        // The commit gets a status of its own so that its code can be told apart: kErrCommitBusy
        // is reported as kErrCommitRefused, and any other result is merged unchanged.
        nQSTAT100::tStatus2 commit;
        mRuntime->commit(commit);
        if (commit.code == kErrCommitBusy)
            setError(status, kErrCommitRefused, kSourceFile, kCommitRefusedLine);
        else
            mergeStatus(status, commit);
    }
    if (status.code < 0) return;
    parts.state = kStateCommitted;
    _raiseState(parts.state);
    mRuntime->control({parts.dacID, kDACStart}, nullptr, nullptr, status);
    if (status.code < 0) return;
    // From here on configureChannel takes the stop-and-update path for this channel, and close
    // knows that it has to stop it.
    parts.state = kStateStarted;
    _raiseState(parts.state);
}

// ---- writing -------------------------------------------------------------------------------

void S::writeCode(uint32_t channel, uint16_t code, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (!mRuntime) {
        setError(status, kErrNotSupported, kSourceFile, kNoRuntimeLine);
        return;
    }
    // A channel outside the list or not yet configured is not an error here: nothing is written
    // and the status stays as it was.
    if (channel >= mChannels.size() || !mChannels[channel]) return;
    tChannelParts& parts = *mChannels[channel];
    // The stream writer is looked up at the first write and kept for later ones. This has to wait
    // until the channel is committed, since the lookup asks the runtime for the proxy's
    // supervisor.
    if (parts.writer == nullptr) {
        nQOBJ100::tObject* supervisor = mRuntime->getPrimitiveSupervisor(parts.proxyID, status);
        if (status.code < 0) return;
        auto* stream =
            nQOBJ100::checkedCast<nQMRT100::iOutputStreamPrimitiveSupervisor>(supervisor);
        // A supervisor of another class gives null from the cast and is reported before it could
        // be used as a stream.
        if (stream == nullptr) {
            setError(status, kErrWrongClass, kSourceFile, kWrongSupervisorLine);
            return;
        }
        parts.writer = stream->getWriter(status);
        if (status.code < 0) return;
        if (parts.writer == nullptr) {
            setError(status, kErrNullPointer, kSourceFile, kWrongSupervisorLine);
            return;
        }
    }
    parts.writer->write(code, status);
}

// ---- closing -------------------------------------------------------------------------------

void S::close(nQSTAT100::tStatus2& status) {
    // With an error already in the status nothing is closed; the runtime then lives on until a
    // later close or the destructor, which passes a fresh status.
    if (status.code < 0) return;
    if (!mRuntime) {
        setError(status, kErrNotSupported, kSourceFile, kNoRuntimeLine);
        return;
    }
    for (auto& parts : mChannels) {
        if (!parts || parts->state != kStateStarted) continue;
        mRuntime->control({parts->dacID, kDACStop}, nullptr, nullptr, status);
        // Leaves the started state whatever the stop reported, since the whole runtime is torn
        // down next.
        parts->state = kStateCommitted;
    }
    // The tear-down starts from a clean status, so an error from stopping a channel does not hold
    // it back; both results are merged afterwards.
    nQSTAT100::tStatus2 teardown;
    _teardown(teardown);
    mergeStatus(status, teardown);
}

void S::_teardown(nQSTAT100::tStatus2& status) {
    nQSTAT100::tStatus2 scratch;
    uint32_t state = mState;
    // A runtime that no longer knows its state is treated as reserved: the uncommit is skipped,
    // while unreserving, releasing the ids and destroying it are still tried. The status of the
    // query itself is dropped.
    if (mRuntime && mRuntime->getState(scratch) == kRuntimeStateUnknown) state = kStateReserved;
    // A runtime made by a constructor that failed later still ends.
    if (state == kStateNone && mRuntime) state = kStateCreated;
    // The steps run in the reverse order of _commitChannel, each with its own status. From the
    // started state all of them run; from the created state just the ids and the runtime are
    // released.
    if (state >= kStateCommitted) separateStep(status, [&](auto& own) { mRuntime->uncommit(own); });
    if (state >= kStateReserved) separateStep(status, [&](auto& own) { mRuntime->unreserve(own); });
    if (state >= kStateCreated) {
        for (auto& parts : mChannels) {
            if (!parts) continue;
            // The ids go back through mRuntime, so this loop has to come before the runtime is
            // destroyed. Ids that were never allocated are skipped.
            for (uint32_t id : {parts->dispatcherID, parts->proxyID, parts->dacID, parts->writerID})
                if (id != kNoPrimitiveID)
                    separateStep(status, [&](auto& own) { mRuntime->releasePrimitiveID(id, own); });
            // The writer lived in the runtime.
            parts->writer = nullptr;
        }
        separateStep(status, [&](auto& own) {
            // Ownership is given up first, so the factory alone destroys the runtime, and mRuntime
            // is empty for each later call that tests it.
            nQRTL110::iRuntime* runtime = mRuntime.release();
            nQRTL110::tRuntimeFactory::destroyRuntime(runtime, own);
        });
    }
    mState = kStateNone;
}

}  // namespace nQVELR100
