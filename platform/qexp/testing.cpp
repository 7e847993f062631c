/*
 * Answers a task's state queries from values a test has set, and passes control operations on to a
 * recording runtime. A control reaches that runtime through the facade's own dynamic cast, so
 * making the cast fail also cuts off controls. The signal model for simulated analog input is kept
 * here as one process-wide object, which reset() clears along with the other shared test state;
 * scripts set on a facade object stay with that object.
 */
#include "qexp/testing.h"

#include "qrtx2/iPrimitiveSettingsManager.h"

namespace nQEXP200::testing {

void resetRanges();
void resetStreamFlavors();

uint32_t tTaskFacade::isTaskCommitted(nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return 0;
    return mCommitted ? 1 : 0;
}

uint32_t tTaskFacade::isAttributeChangeRefused(nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return 0;
    // Counted before the scripted error is looked at, so failed queries count too; calls that
    // arrive with a fatal status do not.
    ++mRefusalQueries;
    if (mRefusalQueryError != 0) {
        status._allocateImplementationObject(mRefusalQueryError, "qexp", "tTaskFacade", 0, nullptr);
        return 0;
    }
    return mRefused ? 1 : 0;
}

void tTaskFacade::executeControl(const nQRTL100::tControlOperation& operation,
                                 nQRTL100::iControlParameterBlock* input,
                                 nQRTL100::iControlParameterBlock* output,
                                 nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    auto* runtime = nQOBJ100::checkedCast<nQRTX220::iPrimitiveSettingsManager>(
        static_cast<nQOBJ100::tObject*>(this));
    if (runtime == nullptr) {
        status._allocateImplementationObject(kNoTaskRuntime, "qexp", "tTaskFacade", 0, nullptr);
        return;
    }
    runtime->control(operation, input, output, status);
}

void* tRuntimeTaskFacade::___CPPKRLDynamicCast(const void* classID) {
    // Checked first, so a scripted failure wins over the contained runtime and both base facades.
    if (mFailingCasts.count(classID) != 0) return nullptr;
    if (classID == &nQRTX220::iPrimitiveSettingsManager::kClassIDWord)
        return static_cast<nQRTX220::iPrimitiveSettingsManager*>(&mRuntime);
    if (void* found = tTaskFacade::___CPPKRLDynamicCast(classID)) return found;
    return iChannelTaskFacade::___CPPKRLDynamicCast(classID);
}

iChannelExpert* tRuntimeTaskFacade::getChannelExpertPtr(const tName& channel,
                                                        nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    // The stand-in folds ASCII letters only (the comparator belongs to the plug-in).
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (const auto& [name, head] : mChannels) {
        const auto& a = name.str();
        const auto& b = channel.str();
        bool same = a.size() == b.size();
        // The sizes were compared first, so b[i] stays in range. The first matching entry wins
        // when a name was added twice; no match answers null and leaves the status alone.
        for (std::size_t i = 0; same && i < a.size(); ++i) same = fold(a[i]) == fold(b[i]);
        if (same) return head;
    }
    return nullptr;
}

void tRuntimeTaskFacade::failCastTo(const void* classIDWord, bool fail) {
    if (fail)
        mFailingCasts.insert(classIDWord);
    else
        mFailingCasts.erase(classIDWord);
}

namespace {
tAISignalModel& signalModel() {
    static tAISignalModel model;
    return model;
}
}  // namespace

void setAISignalModel(tAISignalModel model) { signalModel() = std::move(model); }
const tAISignalModel& aiSignalModel() { return signalModel(); }

void reset() {
    // Replaces the whole model, so a run model set earlier goes away with its sample model.
    signalModel() = nullptr;
    resetRanges();
    resetStreamFlavors();
    nQMAI100::testing::resetParsedNames();
    resetTokens();
    resetAOParts();
    resetAIChain();
}

}  // namespace nQEXP200::testing
