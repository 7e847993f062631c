// The AO channel's external reference and offset sources: the terminal the user names, checked
// against the board's allowed terminals and turned into the DAC source code.
#include <new>
#include <string>
#include <vector>

#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmior/tRangeErrorDescription.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/aoRefactor/tAORefactorChannelExpert.h"
#include "qmiox/stringUtilities.h"

namespace nQVELX100 {

namespace {

constexpr int32_t kErrValueNotAllowed = -200077;
constexpr int32_t kErrSourceValueNotSet = -200540;
// AOGND also has code 7, so a returned 7 alone does not tell a failed lookup from that terminal;
// the status has to be read as well.
constexpr uint32_t kNoCode = 7;
constexpr uint32_t kTerminalTableLine = 849;

struct tTerminalCode {
    const char* name;
    uint32_t code;
};
// The same for both kinds.
constexpr tTerminalCode kTerminalCodes[] = {{"EXTREF", 2}, {"APFI0", 3}, {"APFI1", 4},
                                            {"ao0", 8},    {"ao1", 9},   {"ao2", 10},
                                            {"ao3", 11},   {"AOGND", 7}};

// Codes 8 to 11 are the outputs of DAC channels 0 to 3.
bool isOwnOutput(uint32_t code, uint32_t dacIndex) {
    // The range test comes first because the subtraction is unsigned: a code of 3 would otherwise
    // wrap to a huge number. For DAC 2 only code 10 matches, since 10 - 8 = 2, and a DAC index of
    // 4 or more matches no code.
    return code >= 8 && code <= 11 && code - 8 == dacIndex;
}

// The lists end with a null entry. A null result stands for a missing model, a missing analog
// output record or a kind other than 0 and 1, and the callers' loops treat it as an empty list.
const char* const* terminalList(const nQVELRLP100::tDeviceModelRecord* model, uint32_t kind) {
    const auto* ao = model != nullptr ? model->analogOutput : nullptr;
    if (ao == nullptr) return nullptr;
    if (kind == 0) return ao->externalReferenceTerminals;
    if (kind == 1) return ao->externalOffsetTerminals;
    return nullptr;
}

tCIString widened(const char* name, nQSTAT100::tStatus2& status) {
    std::u16string wide;
    widenString(name, wide, status);
    return tCIString(std::move(wide));
}

// Does nothing once the status has failed, so the first error stays the reported one.
void reportInvalidTerminal(const tCIString& requested, uint32_t id,
                           const std::vector<tCIString>& valid, uint32_t line,
                           const char* sourceFile, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // Trouble while building the description goes into this separate status, so it cannot take the
    // place of the range error itself.
    nQSTAT100::tStatus2 own;
    const nQVELR100::nQGLORN_1_0::tDiscreteRangeErrorDescription<tCIString> description(
        requested, id, valid, own);
    nQVELR100::setError(status, kErrValueNotAllowed, sourceFile, line, &description);
}

}  // namespace

// Bundles what differs between the reference (kind 0) and the offset (kind 1), so that both run
// through the same code. It holds references to the channel's members and is filled by position:
// the four line numbers share one type, and swapping two of them still compiles.
struct tAORefactorChannelExpert::tExternalSource {
    nQEXP200::tAttribute<tCIString>& terminal;
    nQEXP200::tAttributeEnum<nQATTR100::tSourceSelection>& source;
    nQEXP200::tAttribute<double>& value;
    uint32_t kind;
    // Refers into mSelection, so writing it changes the channel's stored selection at once.
    uint32_t& code;
    uint32_t notSetLine;
    uint32_t notAllowedLine;
    uint32_t ownOutputLine;
    uint32_t notInTableLine;
};

void tAORefactorChannelExpert::resolveExternalReferenceSource(nQSTAT100::tStatus2& status) {
    _resolveExternalSource({m8786, m306, m6194, 0, mSelection.referenceCode, 2560, 2654, 915, 925},
                           status);
}

void tAORefactorChannelExpert::resolveExternalOffsetSource(nQSTAT100::tStatus2& status) {
    _resolveExternalSource({m8788, m8787, m8789, 1, mSelection.offsetCode, 2732, 2826, 1026, 1036},
                           status);
}

// Looks for the terminal in two stages, first by splitting the name against this device and then
// through the terminal utilities. The stored code and the coerced name change only after a lookup
// that succeeded without error.
void tAORefactorChannelExpert::_resolveExternalSource(const tExternalSource& source,
                                                      nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (mModel == nullptr || mTerminalUtilities == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSourceFile, 0);
        return;
    }
    try {
        // An unset source value is an error; the lookups below still run, their reports then
        // silent.
        if (source.value.getState() != 1) {
            nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
            description.addPropertyAndEnumValue(source.source.getID(),
                                                source.source.getCoercedValue(status));
            nQVELR100::setError(status, kErrSourceValueNotSet, kSourceFile, source.notSetLine,
                                &description);
        }
        const tCIString& requested = source.terminal.getUserDesiredValue();
        bool resolved = false;
        // Works on a local copy so that a lookup failing half way leaves the stored selection as
        // it was.
        uint32_t code = source.code;
        tCIString qualified;
        // A terminal of this device, named with or without the device.
        if (auto parts = splitTerminalName(requested, status)) {
            if (isDeviceChannelName(*parts, *mModel, status)) {
                if (!parts->device.has_value()) {
                    if (isExternalTerminal(parts->terminal, source.kind, status)) {
                        // When the terminal is the channel's own output, this call reports the
                        // error and still returns a code. The name then counts as resolved, which
                        // keeps the not-allowed report below from running as well.
                        code = _externalTerminalCode(source, parts->terminal, status);
                        qualified =
                            getQualifiedTerminalName(*parts, mDevice, *mTerminalUtilities, status);
                        resolved = true;
                    }
                } else if (isTerminalOnDevice(*parts, mDevice, *mTerminalUtilities, status) &&
                           isExternalTerminal(parts->terminal, source.kind, status)) {
                    code = _externalTerminalCode(source, parts->terminal, status);
                    // A name that already carries the device is kept exactly as the user wrote it.
                    qualified = requested;
                    resolved = true;
                }
            }
        }
        // Else the runtime's terminal utilities resolve the name.
        if (!resolved) {
            // Receives the resolver's outcome when the status has already failed. Otherwise the
            // resolver writes to the caller's status and this one stays clear, and the check of
            // the status inside isExternalTerminal turns a failed resolve into no match.
            nQSTAT100::tStatus2 own;
            nQOBJ100::tGUID owner;
            std::string local;
            mTerminalUtilities->resolveTerminalDevice(requested.str(), mDevice, owner, local,
                                                      status.code < 0 ? own : status);
            if (own.code >= 0 && owner == mDevice &&
                isExternalTerminal(widened(local.c_str(), own), source.kind, status)) {
                resolved = true;
                code = _externalTerminalCode(source, widened(local.c_str(), own), status);
                std::u16string name;
                mTerminalUtilities->qualifyNarrowTerminalName(mDevice, local, name, status);
                qualified = tCIString(std::move(name));
            }
        }
        // A failure keeps the earlier code and name.
        if (resolved && status.code >= 0) {
            // Three outcomes are possible: resolved without error stores the result, resolved with
            // an error stores nothing and adds no report, and unresolved reports the terminal as
            // not allowed.
            source.code = code;
            // An equal coerced value is left alone, so repeating the resolve does not set it
            // again.
            if (!(source.terminal.peekCoercedValue() == qualified))
                source.terminal.setCoercedValue(qualified, status);
        } else if (!resolved) {
            // The list of valid terminals is an argument and so is built before the report starts.
            // If building it fails, that failure stays and the range error is not added.
            reportInvalidTerminal(requested, source.terminal.getID(),
                                  listExternalTerminals(source.kind, status), source.notAllowedLine,
                                  kSourceFile, status);
        }
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
}

// Gives the code for a name without storing it: the reference to mSelection is passed along but
// not written on this path.
uint32_t tAORefactorChannelExpert::getExternalReferenceTerminalCode(const tCIString& name,
                                                                    nQSTAT100::tStatus2& status) {
    return _externalTerminalCode(
        {m8786, m306, m6194, 0, mSelection.referenceCode, 2560, 2654, 915, 925}, name, status);
}

uint32_t tAORefactorChannelExpert::getExternalOffsetTerminalCode(const tCIString& name,
                                                                 nQSTAT100::tStatus2& status) {
    return _externalTerminalCode(
        {m8788, m8787, m8789, 1, mSelection.offsetCode, 2732, 2826, 1026, 1036}, name, status);
}

// Finds the name in the table and refuses the channel's own output. The name is not compared with
// the model's list here; the resolve above does that before calling.
uint32_t tAORefactorChannelExpert::_externalTerminalCode(const tExternalSource& source,
                                                         const tCIString& name,
                                                         nQSTAT100::tStatus2& status) {
    if (status.code < 0) return kNoCode;
    const tTerminalCode* match = nullptr;
    for (const tTerminalCode& row : kTerminalCodes)
        if (name == widened(row.name, status)) {
            match = &row;
            break;
        }
    if (match == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile,
                            source.notInTableLine);
        return kNoCode;
    }
    if (!isOwnOutput(match->code, mDACIndex)) return match->code;
    // The channel cannot take its own output as its source; the others are offered.
    std::vector<tCIString> others;
    // Collects the alternatives for the error from the model's list, not from the code table, so
    // only terminals this board allows are offered. With a list of APFI0, ao0 and ao1, DAC 1 is
    // offered the first two.
    for (const char* const* entry = terminalList(mModel, source.kind);
         entry != nullptr && *entry != nullptr; ++entry) {
        if (std::string(*entry) == match->name) continue;
        others.push_back(qualifyTerminalName(mDevice, *entry, widened(*entry, status), status));
    }
    reportInvalidTerminal(source.terminal.getUserDesiredValue(), source.terminal.getID(), others,
                          source.ownOutputLine, kSourceFile, status);
    // The code is returned although an error was just reported, so callers must check the status
    // before using it.
    return match->code;
}

// A plain table lookup on the narrow name, without the own-output check of _externalTerminalCode.
// The kind is only checked for being 0 or 1 and does not change the answer; a null name is
// rejected before a std::string is built from it.
uint32_t tAORefactorChannelExpert::getTerminalCode(const char* name, uint32_t kind,
                                                   nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return kNoCode;
    if (name != nullptr && (kind == 0 || kind == 1))
        for (const tTerminalCode& row : kTerminalCodes)
            if (std::string(name) == row.name) return row.code;
    nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, kTerminalTableLine);
    return kNoCode;
}

// False means either that the terminal is not in the model's list or that the status had already
// failed. A terminal with a row in the code table is still refused when the model does not list
// it.
bool tAORefactorChannelExpert::isExternalTerminal(const tCIString& name, uint32_t kind,
                                                  nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return false;
    for (const char* const* entry = terminalList(mModel, kind);
         entry != nullptr && *entry != nullptr; ++entry)
        if (name == widened(*entry, status)) return true;
    return false;
}

// Keeps the order of the model's list and leaves out the channel's own output. An entry without a
// row in the code table fails the status, and names added after a failure are empty, so the list
// is usable only while the status is good.
std::vector<tCIString> tAORefactorChannelExpert::listExternalTerminals(
    uint32_t kind, nQSTAT100::tStatus2& status) {
    std::vector<tCIString> names;
    if (status.code < 0) return names;
    try {
        for (const char* const* entry = terminalList(mModel, kind);
             entry != nullptr && *entry != nullptr; ++entry) {
            const uint32_t code = getTerminalCode(*entry, kind, status);
            if (isOwnOutput(code, mDACIndex)) continue;
            names.push_back(qualifyTerminalName(mDevice, *entry, widened(*entry, status), status));
        }
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
    return names;
}

// Qualifies the narrow name through the terminal utilities, then drops the first character when
// the name belongs to one of the device's channels. If the utilities gave /Dev1/ao1, the result
// would be Dev1/ao1.
tCIString tAORefactorChannelExpert::qualifyTerminalName(const nQOBJ100::tGUID& device,
                                                        const std::string& narrowName,
                                                        const tCIString& wideName,
                                                        nQSTAT100::tStatus2& status) {
    if (status.code < 0 || mTerminalUtilities == nullptr) return tCIString();
    std::u16string qualified;
    mTerminalUtilities->qualifyNarrowTerminalName(device, narrowName, qualified, status);
    const std::u16string& wide = wideName.str();
    // Only the part before the first slash decides whether this is a channel. Without a slash,
    // find gives npos and substr takes the whole name.
    tTerminalNameParts head{tCIString(wide.substr(0, wide.find(u'/'))), std::nullopt};
    if (mModel != nullptr && isDeviceChannelName(head, *mModel, status) && !qualified.empty())
        qualified.erase(0, 1);
    return tCIString(std::move(qualified));
}

}  // namespace nQVELX100
