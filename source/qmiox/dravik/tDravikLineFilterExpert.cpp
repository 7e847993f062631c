/*
 * Collects filter settings for digital lines and hands them to the runtime as one list.
 * configureLine resolves the terminal to a line number, turns the interval into a setting code and
 * files the request in mPending. applyToRuntime gives the pending list to each settings object
 * and, once the runtime has taken them, copies it to mCommitted. Later requests are compared with
 * both lists to tell a permitted change from a conflict. initialize must come first, as it
 * reserves the primitive IDs and builds the settings objects that the commit and uncommit
 * operations refer to.
 */
#include "qmiox/dravik/tDravikLineFilterExpert.h"

#include <cmath>
#include <new>

#include "qmior/driverControls.h"
#include "qmior/nString.h"
#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmior/tRangeErrorDescription.h"
#include "qmior/tStatusRecord.h"
#include "qrtl/tEnvironmentID.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tDravikLineFilterExpert, nQKELPR100::iFilterLineManager)

namespace {

constexpr int32_t kErrUnsupportedAttribute = -200197;
constexpr int32_t kErrNotAFilterableLine = -200772;
constexpr int32_t kErrNoInterval = -200771;
constexpr int32_t kErrIntervalNotInList = -200077;
constexpr int32_t kErrChangedLineConflict = -200645;
constexpr int32_t kErrNewLineConflict = -200774;

constexpr uint32_t kItemLine = 2;
constexpr uint32_t kItemRequested = 36;
constexpr uint32_t kItemPending = 227;

constexpr uint32_t kInitializedTwiceLine = 120;
constexpr uint32_t kNotInitializedLine = 130;
constexpr uint32_t kConfigureLine = 260;
constexpr uint32_t kIntervalLine = 330;
constexpr uint32_t kRequestLine = 400;

// An absolute tolerance, just below the smallest step between the listed intervals, 1.25e-7. The
// first match in list order wins: 5e-8 lies within the tolerance of both 0 and 1.25e-7 and is
// taken as 0.
constexpr double kTolerance = 1e-7;
// The model lists its intervals as 0, 0.00256, 6.425e-6, 1.25e-7: position to code.
constexpr uint32_t kCodeOfPosition[] = {0, 3, 2, 1};

// The comparison is case-sensitive, and a text shorter than the prefix does not match.
bool startsWith(const std::u16string& text, std::u16string_view prefix) {
    return text.size() >= prefix.size() &&
           std::u16string_view(text).substr(0, prefix.size()) == prefix;
}

}  // namespace

tDravikLineFilterExpert::~tDravikLineFilterExpert() {
    // mOwner is null if initialize never got as far as storing it, and then there is nothing to
    // release. Otherwise the owner must still be alive at this point.
    if (mOwner != nullptr)
        for (uint32_t id : mPrimitiveIDs) {
            // A fresh status for each ID keeps one failed release from affecting the next. A
            // destructor has nobody to report the failure to.
            nQSTAT100::tStatus2 dropped;
            mOwner->releasePrimitiveID(id, dropped);
        }
}

bool tDravikLineFilterExpert::_ready(nQSTAT100::tStatus2& status) const {
    return mInit.check(status, kSourceFile, kNotInitializedLine);
}

// Gives the text for a setting code, not for a position in the model's list: position 1 has code
// 3, which reads 0.00256. The cases must stay in step with kCodeOfPosition.
const char16_t* tDravikLineFilterExpert::settingText(uint32_t setting) {
    switch (setting) {
        case 0:
            return u"No Filter";
        case 1:
            return u"1.25e-007";
        case 2:
            return u"6.425e-006";
        case 3:
            return u"0.00256";
        default:
            return u"Illegal";
    }
}

void tDravikLineFilterExpert::initialize(const nQOBJ100::tGUID& device, uint32_t count,
                                         nQRTX220::iPrimitiveSettingsManager& owner,
                                         nQRTX220::iTerminalUtilities& utilities,
                                         nQSTAT100::tStatus2& status) {
    if (!mInit.begin(status, kSourceFile, kInitializedTwiceLine)) return;
    tInitializationScope scope(mInit, status);
    mDevice = device;
    mCount = count;
    // The owner and the utilities are kept as plain pointers, so both must outlive this object.
    mOwner = &owner;
    mTerminalUtilities = &utilities;
    try {
        _initialize(status);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
}

void tDravikLineFilterExpert::_initialize(nQSTAT100::tStatus2& status) {
    // The runtime's host only when the runtime says it is remote.
    nQVELR100::tBrokeredDevice board{mDevice, {}};
    // The answer counts only if the query itself succeeded; a failure skips the host lookup and is
    // caught by the check below.
    if (mOwner->isRemoteRuntime(status) != 0 && status.isNotFatal()) {
        std::u16string host;
        mOwner->getRuntimeHostName(host, status);
        nQVELR100::nQGLORN_1_0::tStatusRecordScope scope(status);
        nQVELR100::nQGLORN_1_0::nString::wideToNarrow(host, board.host, 0, scope.record());
    }
    if (status.isFatal()) return;
    mModel = nQVELR100::getDeviceModel(board, status);
    if (mModel == nullptr) return;
    // Reserving the space first means that push_back cannot throw after an ID has been taken. An
    // ID that was reserved but not recorded would not be released by the destructor.
    mPrimitiveIDs.reserve(mCount);
    mSettings.reserve(mCount);
    for (uint32_t i = 0; i < mCount && status.isNotFatal(); ++i) {
        const uint32_t id = mOwner->reservePrimitiveID(status);
        // Only IDs that were really obtained are stored, so the destructor releases the right ones
        // even after a setup that broke off halfway.
        if (status.isNotFatal()) mPrimitiveIDs.push_back(id);
    }
    // This loop runs only if the one above finished without a fatal status, so mPrimitiveIDs holds
    // mCount entries and the index is in range.
    for (uint32_t i = 0; i < mCount && status.isNotFatal(); ++i) {
        auto settings = std::make_unique<nQVELR100::tDravikLineFilterSettings>();
        // The index makes the identifiers differ within the device: a count of 2 gives the numbers
        // 0 and 1.
        settings->identifier = nQRTL100::tGeneralIdentifier(mDevice, kPrimitiveTypeName,
                                                            static_cast<int32_t>(i), status);
        settings->setRuntimePrimitiveID(mPrimitiveIDs[i], status);
        mSettings.push_back(std::move(settings));
    }
}

// Reads the digits at the end of the name: "PFI12" gives 12 and "PFI007" gives 7. A name without
// digits at its end gives kNoLine.
uint32_t tDravikLineFilterExpert::_parseTrailingNumber(const std::u16string& name) {
    std::size_t start = name.size();
    while (start > 0 && name[start - 1] >= u'0' && name[start - 1] <= u'9') --start;
    if (start == name.size()) return kNoLine;
    // Held in 64 bits so that multiplying by ten and adding a digit cannot wrap before the check
    // in the loop sees the result.
    uint64_t value = 0;
    for (std::size_t i = start; i < name.size(); ++i) {
        value = value * 10 + static_cast<uint64_t>(name[i] - u'0');
        // A run too long for 32 bits names no line (and would wrap otherwise).
        if (value >= kNoLine) return kNoLine;
    }
    return static_cast<uint32_t>(value);
}

// Returns true only for a filterable line of this device, and only then writes line and kind.
// False covers both an error and an ordinary terminal that has no filter; the caller tells them
// apart by the status.
bool tDravikLineFilterExpert::resolveTerminal(const std::u16string& name, uint32_t& line,
                                              uint32_t& kind, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return false;
    nQOBJ100::tGUID device;
    std::string local;
    try {
        mTerminalUtilities->resolveTerminalDevice(name, mDevice, device, local, status);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
    // A board without line filters (the older generation) has no filterable line.
    const nQVELRLP100::tModelLineFilterRecord* record = mModel->lineFilter;
    // The length limits fit the accepted names: "PFI0" has 4 characters and "PXI_Trig0" has 9.
    if (status.isFatal() || record == nullptr || !(device == mDevice) || local.size() < 4 ||
        local.size() > 9)
        return false;
    const std::u16string localName(local.begin(), local.end());
    uint32_t foundKind = 0;
    uint32_t limit = 0;
    if (startsWith(localName, u"PFI")) {
        foundKind = 0;
        limit = record->pfiLineCount;
    } else if (startsWith(localName, u"LNKX") ||
               (localName.size() == 9 && startsWith(localName, u"PXI_Trig"))) {
        // The PXI_Trig form is accepted only at length 9, which leaves one character after the
        // prefix. LNKX names may have more digits.
        foundKind = 1;
        limit = record->busLineCount;
    } else {
        return false;
    }
    const uint32_t number = _parseTrailingNumber(localName);
    // The limit is a count, so with 16 PFI lines PFI15 is the last one accepted. A name without a
    // number is turned away here as well, through kNoLine.
    if (number >= limit) return false;
    line = number;
    kind = foundKind;
    return true;
}

// The parameter called line is the source position for the status, not a digital line.
void tDravikLineFilterExpert::_reportWithAttribute(int32_t code, uint32_t attributeID,
                                                   uint32_t line,
                                                   nQSTAT100::tStatus2& status) const {
    nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
    description.addGUIDItem(mDevice);
    description.addPropertyIDItem(nQVELR100::nQGLORN_1_0::kItemAttributeID, attributeID);
    nQVELR100::setError(status, code, kSourceFile, line, &description);
}

void tDravikLineFilterExpert::configureLine(nQEXP200::tAttribute<tName>& terminal,
                                            nQEXP200::tAttribute<int32_t>& enable, void*,
                                            nQEXP200::tAttribute<double>& interval,
                                            nQEXP200::tAttributeBase& unsupported, void*,
                                            nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    // This comes before the terminal is even read, so a request for the unsupported attribute
    // fails whether or not filtering is enabled.
    if (unsupported.getState() == nQEXP200::iAttribute::kStateRequested) {
        _reportWithAttribute(kErrUnsupportedAttribute, unsupported.getID(), kConfigureLine, status);
        return;
    }
    uint32_t line = 0;
    uint32_t kind = 0;
    const tName name = terminal.getCoercedValue(status);
    const bool filterable = resolveTerminal(name.str(), line, kind, status);
    const int32_t enabled = enable.getCoercedValue(status);
    // One check covers the terminal, the lookup and the enable value, so a lookup that failed is
    // not mistaken for a terminal without a filter.
    if (status.isFatal()) return;
    if (!filterable) {
        // Leaving the filter off on a terminal that has none is fine and files no request; turning
        // it on there is an error.
        if (enabled != 0) nQVELR100::setCode(status, kErrNotAFilterableLine);
        return;
    }
    // A disabled filter is filed as setting 0 rather than left out, so it can replace an applied
    // setting or conflict with a pending one.
    uint32_t setting = 0;
    if (enabled != 0) {
        // There is no default interval: enabling the filter without requesting one is an error.
        if (interval.getState() != nQEXP200::iAttribute::kStateRequested) {
            _reportWithAttribute(kErrNoInterval, interval.getID(), kConfigureLine, status);
            return;
        }
        setting = _intervalToSetting(interval, status);
    }
    if (status.isNotFatal()) _requestLineSetting(line, setting, kind, status);
}

// Finds the interval in the model's list and translates its position into a code: 6.425e-6 at
// position 2 gives 2, and 0.00256 at position 1 gives 3.
uint32_t tDravikLineFilterExpert::_intervalToSetting(nQEXP200::tAttribute<double>& interval,
                                                     nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return 0;
    const double value = interval.getCoercedValue(status);
    const nQVELRLP100::tModelLineFilterRecord* record = mModel->lineFilter;
    const double* intervals = record != nullptr ? record->intervals : nullptr;
    const uint32_t count = intervals != nullptr ? record->settingCount : 0;
    // Bounded by the model's count and by the table, so a longer list in the model cannot read
    // past kCodeOfPosition.
    for (uint32_t i = 0; i < count && i < std::size(kCodeOfPosition); ++i) {
        const double candidate = intervals[i];
        if (candidate == value || std::fabs(candidate - value) < kTolerance)
            return kCodeOfPosition[i];
    }
    try {
        // The error carries the list of valid intervals. Without a list, count is 0 and the vector
        // is empty.
        const std::vector<double> valid(intervals, intervals + count);
        nQSTAT100::tStatus2 scratch;
        const nQVELR100::nQGLORN_1_0::tDiscreteRangeErrorDescription<double> description(
            value, interval.getID(), valid, scratch);
        nQVELR100::setError(status, kErrIntervalNotInList, kSourceFile, kIntervalLine,
                            &description);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
    // 0 is also the code for no filter, so the caller must test the status before it uses the
    // result, as configureLine does.
    return 0;
}

void tDravikLineFilterExpert::_reportConflict(int32_t code, uint32_t line, uint32_t requested,
                                              uint32_t pending, nQSTAT100::tStatus2& status) const {
    nQSTAT100::tStatus2 scratch;
    nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
    try {
        // Room enough: "PFI", at most ten digits and the terminator take 14 characters.
        char16_t text[32];
        // "PFI%u" whatever the kind of the line.
        nQVELR100::nQGLORN_1_0::nString::formatWide(text, std::size(text), u"PFI%u", line);
        description.addGUIDItem(mDevice);
        addWStringReportItem(kItemLine, text, description, scratch);
        addWStringReportItem(kItemRequested, settingText(requested), description, scratch);
        addWStringReportItem(kItemPending, settingText(pending), description, scratch);
    } catch (const std::bad_alloc&) {
        // The error goes out with what the description holds.
    }
    nQVELR100::setError(status, code, kSourceFile, kRequestLine, &description);
}

void tDravikLineFilterExpert::_requestLineSetting(uint32_t line, uint32_t setting, uint32_t kind,
                                                  nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    // The iterator moves on by hand, because erase below already returns the next position.
    for (auto pending = mPending.begin(); pending != mPending.end();) {
        if (pending->lineNumber != line) {
            ++pending;
            continue;
        }
        // Asking again for the same setting is accepted and adds no second entry.
        if (pending->filterSetting == setting) return;
        const tEntry* committed = nullptr;
        for (const tEntry& entry : mCommitted)
            if (entry.lineNumber == line) {
                committed = &entry;
                break;
            }
        if (committed == nullptr) {
            _reportConflict(kErrNewLineConflict, line, setting, pending->filterSetting, status);
            return;
        }
        // A difference means that the line has already been changed since the last apply, so
        // another value now would contradict that earlier request.
        if (committed->filterSetting != pending->filterSetting) {
            _reportConflict(kErrChangedLineConflict, line, setting, pending->filterSetting, status);
            return;
        }
        // The line goes back to what was last applied: the request replaces it.
        pending = mPending.erase(pending);
    }
    try {
        mPending.push_back({line, setting, kind});
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
}

// Sends the whole pending list, not just the changes: the settings objects are added to the
// runtime the first time and updated after that.
void tDravikLineFilterExpert::applyToRuntime(nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    try {
        nQVELR100::tDravikLineFilterEntryList entries;
        for (const tEntry& entry : mPending) entries.append(entry);
        // Each settings object receives the same full list; the lines are not divided among them.
        for (auto& settings : mSettings) settings->setFilterEntries(entries, status);
        const nQRTL100::tEnvironmentID environment(2, 0, status);
        if (status.isFatal()) return;
        if (mAdded == 0) {
            // Marked even when an addition fails: a retry updates instead.
            for (auto& settings : mSettings)
                if (status.isNotFatal())
                    mOwner->addSettings(*settings, kSupervisorName, environment, status);
            mAdded = 1;
        } else {
            for (auto& settings : mSettings)
                if (status.isNotFatal()) mOwner->updateSettings(*settings, environment, 1, status);
        }
        // Copied only after the runtime has taken all the settings, so conflict checks compare
        // with what was really applied. mPending is not cleared, and the next apply sends it in
        // full again.
        if (status.isNotFatal()) mCommitted = mPending;
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
}

void tDravikLineFilterExpert::_addOperations(uint32_t code, tAdder& adder,
                                             nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    for (auto& settings : mSettings) {
        if (status.isFatal()) return;
        const uint32_t id = settings->getRuntimePrimitiveID(status);
        // If the ID cannot be read, the adder gets 0xFFFFFFFF along with the failed status, and
        // the loop ends at its next check.
        adder.add({status.isFatal() ? 0xFFFFFFFF : id, code}, status);
    }
}

void tDravikLineFilterExpert::addCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) {
    _addOperations(1, adder, status);
}

void tDravikLineFilterExpert::addUncommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) {
    // The commit and uncommit entries differ only in the code, 1 against 4, and both go through
    // the settings objects in the same order.
    _addOperations(4, adder, status);
}

void tDravikLineFilterExpert::reservedSlot3(nQSTAT100::tStatus2&) {}
void tDravikLineFilterExpert::reservedSlot5(nQSTAT100::tStatus2&) {}
void tDravikLineFilterExpert::reservedSlot6(nQSTAT100::tStatus2&) {}

}  // namespace nQVELX100
