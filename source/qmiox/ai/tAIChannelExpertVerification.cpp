// The AI channel's compile record, its agreement with the first channel on what the device's
// front end serves for all channels, the per-channel scan time, and whether two channels may
// share one front-end configuration.
#include <new>

#include "qexp/attributeEnumerations.h"
#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/ai/channelFrontEnd.h"
#include "qmiox/ai/tAIChannelExpert.h"
#include "qmiox/copyCoercedValue.h"
#include "qsig/tSynchronousScanningMaster.h"

namespace nQVELX100 {

// The fallback range. compileChannel starts with a pointer to it, and it stays the record's range
// if prepareScaling selects no other. The pointer itself goes into the record, so the object needs
// static storage.
constinit const nQVELR100::tScaledRange kZeroInputRange = {{0, 0, 1}, {0, 0, 1}};

namespace {

constexpr uint32_t kResistanceClass = 0;
constexpr uint32_t kBridgeClass = 1;
constexpr int32_t kReferencedSingleEnded = 10083;
constexpr uint32_t kItemChannelName = 0;
constexpr uint32_t kItemRequestedValue = 36;
constexpr uint32_t kItemLimit = 115;
constexpr nQATTR100::tAttributeID kMeasurementTypeID = 1685;

}  // namespace

// Without a scanning protocol the answer is false and the status is untouched. isShared receives
// the status, so callers test it before they rely on the result.
bool tAIChannelExpert::_isScannedByAccessory(nQSTAT100::tStatus2& status) const {
    return mScanningProtocol && mScanningProtocol->isShared(status);
}

// Called after a mismatch; reads the coerced value again for the description. `line` comes from
// the caller, so the error tells which attribute's check failed although it is set here.
void tAIChannelExpert::_reportConflict(nQEXP200::tAttribute<int32_t>& attribute, uint32_t line,
                                       nQSTAT100::tStatus2& status) {
    const int32_t value = attribute.getCoercedValue(status);
    nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
    description.addPropertyAndEnumValue(attribute.getID(), value);
    nQVELR100::setError(status, kErrChannelsDisagree, kSourceFile, line, &description);
}

// addEnumOrNumberReportItem takes a signed value, hence the cast. It gets a status of its own, so
// trouble with the report item cannot hide the disagreement being reported.
void tAIChannelExpert::_reportConflict(nQEXP200::tAttribute<uint32_t>& attribute, uint32_t line,
                                       nQSTAT100::tStatus2& status) {
    const uint32_t value = attribute.getCoercedValue(status);
    nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
    nQSTAT100::tStatus2 local;
    description.addPropertyIDItem(nQVELR100::nQGLORN_1_0::kItemAttributeID, attribute.getID());
    addEnumOrNumberReportItem(attribute.getID(), static_cast<int32_t>(value), description, local);
    nQVELR100::setError(status, kErrChannelsDisagree, kSourceFile, line, &description);
}

// Call once per channel with the same `shared`. While firstChannel is nonzero, a channel writes
// its values as the references; later channels must match them. The three early returns leave the
// flag set, so a skipped channel supplies no reference: if A has 8586 at zero, B supplies the
// values and C is compared with B.
void tAIChannelExpert::verifySharedAttributes(tAIChannelSharedValues& shared,
                                              nQSTAT100::tStatus2& status) {
    if (!isReady(status) || status.isFatal()) return;
    if (m8586.getCoercedValue(status) == 0 || status.isFatal()) return;
    if (_isScannedByAccessory(status) || status.isFatal()) return;

    // 6177, 6283 and 8972 (any state but the default asks) and 6284 (only a task-level request
    // asks).
    const auto check = [&](auto& attribute, bool requested, uint32_t& requestedFlag,
                           uint32_t& reference, uint32_t line) {
        // The flag is only raised here, not cleared, so one requesting channel marks the attribute
        // as requested for the whole set, even if its value then conflicts.
        if (requested) requestedFlag = 1;
        // Signed and unsigned attributes are both compared as uint32_t. Distinct int32_t values
        // convert to distinct results, so equality is preserved.
        const auto value = static_cast<uint32_t>(attribute.getCoercedValue(status));
        if (status.isFatal()) return false;
        if (shared.firstChannel != 0) {
            reference = value;
            return true;
        }
        if (value == reference) return true;
        _reportConflict(attribute, line, status);
        return false;
    };
    using nQEXP200::iAttribute;
    if (!check(m6177, m6177.getState() != iAttribute::kStateDefault,
               shared.transferMechanismRequested, shared.transferMechanism,
               kTransferMechanismConflictLine))
        return;
    if (!check(m6284, m6284.getState() == iAttribute::kStateRequested,
               shared.attribute6284Requested, shared.attribute6284, k6284ConflictLine))
        return;
    // The filter expert makes its own comparison and answers through the status alone, so the
    // status test below takes the place of check's return value.
    mFilter.verifySharedFilter(shared.firstChannel, shared.filterEnableRequested,
                               shared.filterEnable, status);
    if (status.isFatal()) return;
    if (!check(m6283, m6283.getState() != iAttribute::kStateDefault,
               shared.transferConditionRequested, shared.transferCondition,
               kTransferConditionConflictLine))
        return;
    mExcitation.verifySharedExcitation(shared.firstChannel, shared.excitation, status);
    if (status.isFatal()) return;

    const auto* options = mModel->analogInput->options;
    // 8972 takes part only on models with customThresholdFlag set; elsewhere its reference and its
    // requested flag stay as they were.
    if (options != nullptr && options->customThresholdFlag != 0) {
        const uint32_t first = shared.firstChannel;
        if (!check(m8972, m8972.getState() != iAttribute::kStateDefault,
                   shared.fifoThresholdRequested, shared.fifoThreshold, kFIFOThresholdConflictLine))
            return;
        const auto* dataPath = mModel->analogInput->dataPath;
        // Bytes divided by bytes per sample give the depth in samples, for example 8192 / 2 =
        // 4096. A missing data path or a zero sample size gives 0, which avoids a division by zero
        // and makes every nonzero threshold too large.
        const uint32_t depth = dataPath != nullptr && dataPath->bytesPerSample != 0
                                   ? dataPath->memorySize / dataPath->bytesPerSample
                                   : 0;
        // Testing the first channel is enough, since later ones must have the same threshold. With
        // a depth of 4096, a threshold of 4096 passes and 4097 is rejected.
        if (first != 0 && shared.fifoThreshold > depth) {
            try {
                nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
                nQSTAT100::tStatus2 local;
                addWStringReportItem(kItemChannelName, getChannelName().str(), description, local);
                description.addPropertyIDItem(nQVELR100::nQGLORN_1_0::kItemAttributeID,
                                              kFIFOThresholdID);
                description.addU32Item(kItemRequestedValue, shared.fifoThreshold);
                description.addU32Item(kItemLimit, depth);
                nQVELR100::setError(status, kErrValueNotAllowed, kSourceFile,
                                    kFIFOThresholdAboveDepthLine, &description);
            } catch (const std::bad_alloc&) {
                nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
            }
        }
    }
    mTerminal.verifySharedTerminal(shared.firstChannel, shared.terminal, status);
    // Cleared last, because every check above must still see the first channel as the first.
    shared.firstChannel = 0;
}

// Runs the channel's checks in order and fills `record`. The coupling, resistance and filter steps
// write to it directly and the rest is copied near the end, so after a failure it may be partly
// filled. thirdCode, couplingValue and range may be null.
void tAIChannelExpert::compileChannel(tAIChannelCompileRecord& record,
                                      tAIChannelSharedValues& shared,
                                      nQEXP200::iChannelExpertScaler** inputExpression,
                                      f64kInterval* scaledInterval, uint32_t* thirdCode,
                                      uint32_t* couplingValue,
                                      const nQVELR100::tScaledRange** range,
                                      nQSTAT100::tStatus2& status) {
    if (!isReady(status)) return;
    const auto* frontEnd = channelFrontEndOf(mModel);
    const bool bridgeChannel = frontEnd != nullptr && frontEnd->bridge != nullptr;
    // A lambda, so that its early returns still reach addChannelNameToStatus below.
    const auto run = [&] {
        const tTerminalFacts facts = _terminalFacts(status);
        const uint32_t measurementClass = facts.measurementClass;
        // Done ahead of verifySharedAttributes, which has the excitation among the values it
        // compares.
        if (frontEnd != nullptr && frontEnd->excitation != nullptr)
            _selectExcitation(facts, status);
        // The attributes all channels share, then the terminal and the coupling code.
        verifySharedAttributes(shared, status);
        if (status.isFatal()) return;
        mTerminal.compile(status);
        const bool bridgeMeasurement = bridgeChannel && measurementClass == kBridgeClass;
        // For a bridge measurement couplingCode keeps what the caller put there, and the coupling
        // goes to computeBridgeCodes instead. A bridge-class measurement on a front end without a
        // bridge part still gets its coupling code here.
        if (!bridgeMeasurement) mCoupling.computeCouplingCode(record.couplingCode, status);
        if (status.isFatal()) return;
        // A resistance measurement on a front end with resistance configurations.
        auto* measurementType = nQOBJ100::checkedCast<nQEXP200::tAttribute<int32_t>>(
            static_cast<nQOBJ100::tObject*>(mMap.getAttributePtr(kMeasurementTypeID, status)));
        // measurementType is null when attribute 1685 is not of the expected class, and the step
        // is then skipped. The check gets the desired value, not the coerced one.
        if (frontEnd != nullptr && frontEnd->resistance != nullptr &&
            measurementClass == kResistanceClass && measurementType != nullptr)
            mResistance.verifyResistanceConfiguration(
                record.resistanceConfiguration, measurementType->getUserDesiredValue(), status);
        const uint32_t autoZeroCode = getAutoZeroCode(status);
        const nQVELR100::tScaledRange* selected = &kZeroInputRange;
        if (status.isNotFatal())
            prepareScaling(&selected, nullptr, nullptr, inputExpression, scaledInterval, status);
        // Both inputs start as "no input". If the positive one still holds kNoInputCode at the
        // end, mNoInputFlag is raised.
        uint32_t positive = tAITerminalSubExpert::kNoInputCode;
        uint32_t negative = tAITerminalSubExpert::kNoInputCode;
        uint32_t third = 0;
        mTerminal.getInputCodes(mTerminal.getPhysicalTerminalName(), positive, negative, third,
                                status);
        if (status.isFatal()) return;
        // On referenced single-ended inputs the ADC runs at its alternative resolution.
        const auto* adc = mModel->analogInput->frontEnd->adc;
        // The configuration is read only for an ADC whose piecewiseFlag is zero, and any
        // configuration but 10083 leaves the resolution alone.
        if (adc != nullptr && adc->piecewiseFlag == 0) {
            const int32_t configuration = mTerminal.terminalConfiguration().getCoercedValue(status);
            const double alternative = static_cast<double>(adc->alternativeResolution);
            auto& resolution = mInterval.resolution();
            if (configuration == kReferencedSingleEnded)
                coerceIfDifferent(resolution, alternative, status);
        }
        // Unless this is a bridge measurement, these presets reach the record unchanged: kNoBridge
        // and zero shunt values.
        uint32_t bridgeCode = tAIBridgeSubExpert::kNoBridge;
        uint32_t shunt = 0;
        uint32_t shuntFlag = 0;
        if (bridgeMeasurement)
            mBridge.computeBridgeCodes(bridgeCode, shunt, shuntFlag, mTerminal.internalChannel(),
                                       mCoupling.coupling(), status);
        mFilter.computeFilterCode(record.filterCode, record.filterEnable, status);
        record.measurementTypeCode = facts.measurementTypeCode;
        const uint32_t value104 = m104.getCoercedValue(status);
        // The last exit before the copy. From here to markAllVerified nothing tests the status, so
        // a channel gets all of these fields and its verified marks, or none of them.
        if (status.isFatal()) return;
        record.attribute104 = value104;
        record.inputRange = selected;
        record.negativeInputCode = negative;
        record.positiveInputCode = positive;
        record.thirdInputCode = third;
        record.autoZeroCode = autoZeroCode;
        // Taken from `shared`, so channels that were compared with one another record the first
        // channel's excitation.
        record.excitation = shared.excitation;
        record.bridgeConfigurationCode = bridgeCode;
        record.shuntValue = shunt;
        record.shuntFlag = shuntFlag;
        mMap.markAllVerified();
        mNoInputFlag = positive == tAITerminalSubExpert::kNoInputCode ? 1 : 0;
        if (thirdCode != nullptr) *thirdCode = third;
        if (range != nullptr) *range = selected;
        // Read once the record is complete: a failure here leaves *couplingValue unwritten but
        // does not undo the record.
        const int32_t coupling = mCoupling.coupling().getCoercedValue(status);
        if (couplingValue != nullptr && status.isNotFatal())
            *couplingValue = static_cast<uint32_t>(coupling);
    };
    run();
    addChannelNameToStatus(status);
}

// An unknown offset counts as 0. If mTrackHoldProtocol is active, its scan time replaces the value
// and the caller's offset has no effect.
void tAIChannelExpert::setScanTimeOffset(const f64k& offset, nQSTAT100::tStatus2& status) {
    if (!isReady(status)) return;
    f64k value = offset;
    if (!value.isKnown() && status.isNotFatal()) value = 0.0;
    if (mTrackHoldProtocol && status.isNotFatal() && mTrackHoldProtocol->isActive(status) &&
        status.isNotFatal())
        value = mTrackHoldProtocol->getScanTime(status);
    const double seconds = value.getValue(status);
    if (status.isFatal()) return;
    // The write is skipped only if no strategy has to run and neither value nor state would
    // change. With 0.5 already user-set, another 0.5 returns here; in a different state, or with a
    // strategy, it is set again.
    if (m8552.getCommittalStrategy() == nullptr &&
        m8552.getState() == nQEXP200::iAttribute::kStateUserSet &&
        m8552.getUserDesiredValue() == seconds)
        return;
    // With a committal strategy the setter keeps the verified mark, both values and the state,
    // and puts them back when the strategy fails.
    m8552.setUserDesiredValue(seconds, status);
}

// Two channels scanned by an accessory may share without further comparison. If neither is,
// interval, attribute 104, coupling and terminal must all agree. If just one is, the answer is
// false even when they do.
bool tAIChannelExpert::canShareFrontEnd(tAIChannelExpert& other, nQSTAT100::tStatus2& status) {
    if (!isReady(status) || !other.isReady(status) || status.isFatal()) return false;
    const bool mine = _isScannedByAccessory(status);
    const bool theirs = other._isScannedByAccessory(status);
    if (status.isFatal()) return false;
    if (mine && theirs) return true;
    if (!mInterval.isSameInterval(other.mInterval, status)) return false;
    const uint32_t value104 = m104.getCoercedValue(status);
    const uint32_t other104 = other.m104.getCoercedValue(status);
    const int32_t coupling = mCoupling.coupling().getCoercedValue(status);
    const int32_t otherCoupling = other.mCoupling.coupling().getCoercedValue(status);
    // One status test covers the four reads above. It stands first, so values from a failed read
    // are not compared.
    if (status.isFatal() || value104 != other104 || coupling != otherCoupling) return false;
    if (!mTerminal.hasSameTerminal(other.mTerminal, status)) return false;
    // Two true values have already returned above, so this is true only when both are false.
    return mine == theirs;
}

}  // namespace nQVELX100
