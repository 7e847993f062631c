/*
 * Keeps a kind, a number and a host string, and turns a host buffer that cannot be had into
 * mAllocationFailed. Each constructor, copy, setHostname and readExternal that tries to fill mHost
 * sets the flag from that attempt, so it tells of the latest one. Calls that receive a status
 * report the failure there as well, while the default constructor and the copies have only the
 * flag. writeExternal refuses to run while the flag is set.
 */
#include "qrtl/tEnvironmentID.h"

#include "qobj/iObjectStream.h"
#include "qrtl/guardedString.h"

namespace nQRTL100 {

namespace {
constexpr int32_t kAllocationFailed = -50352;

// The copies and the default constructor keep a failure in a status of their own that is
// dropped at once: only the flag tells of it.
void dropLocalFailure(bool failed, uint32_t line) {
    nQSTAT100::tStatus2 local;
    if (failed)
        local._allocateImplementationObject(kAllocationFailed, "qvelru",
                                            tEnvironmentID::kSourceFile, line, nullptr);
}
}  // namespace

QOBJ_DEFINE_CLASS_FRAME(tEnvironmentID, nQOBJ100::tObject)

tEnvironmentID::tEnvironmentID() {
    mAllocationFailed = !detail::acquireEmptyBuffer(mHost);
    dropLocalFailure(mAllocationFailed, 32);
}

tEnvironmentID::tEnvironmentID(uint32_t kind, uint32_t number, nQSTAT100::tStatus2& status)
    : mKind(kind), mNumber(number) {
    mAllocationFailed = !detail::acquireEmptyBuffer(mHost);
    // An error already in the status stays; the flag is set either way.
    if (mAllocationFailed && status.code >= 0)
        status._allocateImplementationObject(kAllocationFailed, "qvelru", kSourceFile, 68, nullptr);
}

tEnvironmentID::tEnvironmentID(const tEnvironmentID& other)
    : nQOBJ100::iExternalizable(other), nQOBJ100::tObject(other) {
    _copyFrom(other, 120);
}

tEnvironmentID& tEnvironmentID::operator=(const tEnvironmentID& other) {
    if (this != &other) _copyFrom(other, 139);
    return *this;
}

tEnvironmentID::~tEnvironmentID() = default;

void tEnvironmentID::_copyFrom(const tEnvironmentID& other, uint32_t line) {
    mKind = other.mKind;
    mNumber = other.mNumber;
    // The flag comes from this assignment alone; the flag of the source is not copied.
    mAllocationFailed = !detail::assignGuarded(mHost, other.mHost);
    dropLocalFailure(mAllocationFailed, line);
}

bool tEnvironmentID::operator!=(const tEnvironmentID& other) const {
    // The flag takes no part in the comparison.
    return mKind != other.mKind || mNumber != other.mNumber || mHost != other.mHost;
}

void tEnvironmentID::setHostname(std::string_view host, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    mAllocationFailed = !detail::assignGuarded(mHost, host);
    if (mAllocationFailed)
        status._allocateImplementationObject(kAllocationFailed, "qrtl", kSourceFile, 0, nullptr);
}

void tEnvironmentID::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    if (status < 0) return;
    // Checked before the first write, so a refused object puts no kind or number into the stream.
    if (mAllocationFailed) {
        status = kAllocationFailed;
        return;
    }
    writer.writeU32(mKind, status);
    writer.writeU32(mNumber, status);
    writer.writeString(mHost, status);
}

void tEnvironmentID::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    // Read into locals first: if the host read fails after two good numbers, the object keeps its
    // old values.
    uint32_t kind = 0;
    uint32_t number = 0;
    std::string host;
    reader.readU32(kind, status);
    reader.readU32(number, status);
    reader.readString(host, status);
    if (status < 0) return;
    mKind = kind;
    mNumber = number;
    mAllocationFailed = !detail::assignGuarded(mHost, host);
    if (mAllocationFailed) status = kAllocationFailed;
}

}  // namespace nQRTL100
