/*
 * Implements resource identifiers made of a GUID, a string, a number, or all three combined. The
 * combined identifier leaves the work to its three simple parts and joins their results. Shared
 * templates do the cloning and the comparison, which first checks that both sides are of the same
 * class. Errors travel as negative status values, and cloning and streaming do nothing once the
 * status is negative. The string identifier also remembers whether its name could be stored.
 */
#include <new>

#include "qobj/iObjectStream.h"
#include "qrtl/guardedString.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQRTL100 {

namespace {
constexpr int32_t kAllocationFailed = -50352;

// Keeps the first error: a status that is already negative stays as it is, so a later failure
// cannot hide its cause.
void setIfGood(int32_t& status, int32_t code) {
    if (status >= 0) status = code;
}

// Copies through T's copy constructor and turns a failed allocation into a status code, so that no
// bad_alloc leaves clone(). The caller gets a new object, or null when the status was or became
// negative.
template <class T>
nQOBJ100::iCloneable* cloneValue(const T& self, int32_t& status) {
    if (status < 0) return nullptr;
    try {
        return new T(self);
    } catch (const std::bad_alloc&) {
        setIfGood(status, kAllocationFailed);
        return nullptr;
    }
}

// 1 when the other identifier is of the same class and holds the same value.
template <class T>
uint32_t equalValue(const T& self, const iResourceIdentifier& other) {
    const auto* same = nQOBJ100::checkedCast<T>(&other);
    return same != nullptr && *same == self ? 1 : 0;
}

// 64-bit FNV-1a over the bytes.
uint64_t hashBytes(const std::string& text) {
    // Empty text hashes to this start value. The bytes are taken as unsigned char because a
    // negative char would be sign-extended and flip the upper 56 bits in the XOR.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}
}  // namespace

nQOBJ100::tClassIDWord iResourceIdentifier::kClassIDWord = &iResourceIdentifier::kClassIDWord;

// GUID identifier.
QOBJ_DEFINE_CLASS_FRAME(tGUIDIdentifier, iResourceIdentifier)

tGUIDIdentifier::~tGUIDIdentifier() = default;

// Assembles four little-endian 32-bit words by shifting, so the result does not depend on the byte
// order of the machine. Words 0 and 2 are XORed into the low half of the hash, words 1 and 3 into
// the high half: a 1 in byte 4 sets bit 32.
uint64_t tGUIDIdentifier::getHashCode() const {
    uint64_t hash = 0;
    const auto& b = mGUID.bytes();
    for (int word = 0; word < 4; ++word) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(b[word * 4 + i]) << (8 * i);
        hash ^= static_cast<uint64_t>(value) << (word % 2 == 0 ? 0 : 32);
    }
    return hash;
}

uint32_t tGUIDIdentifier::equalTo(const iResourceIdentifier& other) const {
    return equalValue(*this, other);
}

nQOBJ100::iCloneable* tGUIDIdentifier::clone(int32_t& status) const {
    return cloneValue(*this, status);
}

void tGUIDIdentifier::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    if (status < 0) return;
    mGUID.writeExternal(writer, status);
}

void tGUIDIdentifier::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    mGUID.readExternal(reader, status);
}

// String identifier.
QOBJ_DEFINE_CLASS_FRAME(tStringIdentifier, iResourceIdentifier)

tStringIdentifier::tStringIdentifier() { mAllocationFailed = !detail::acquireEmptyBuffer(mName); }

// The most derived class initializes a virtual base, which is why tObject is named here beside the
// direct base.
tStringIdentifier::tStringIdentifier(const tStringIdentifier& other)
    : nQOBJ100::tObject(other), iResourceIdentifier(other) {
    mAllocationFailed = !detail::assignGuarded(mName, other.mName);
}

tStringIdentifier& tStringIdentifier::operator=(const tStringIdentifier& other) {
    if (this != &other) mAllocationFailed = !detail::assignGuarded(mName, other.mName);
    return *this;
}

tStringIdentifier::~tStringIdentifier() = default;

// The flag follows the latest attempt, so a name that is stored clears an earlier failure.
bool tStringIdentifier::setName(std::string_view name) {
    mAllocationFailed = !detail::assignGuarded(mName, name);
    return !mAllocationFailed;
}

uint64_t tStringIdentifier::getHashCode() const { return hashBytes(mName); }

uint32_t tStringIdentifier::equalTo(const iResourceIdentifier& other) const {
    return equalValue(*this, other);
}

nQOBJ100::iCloneable* tStringIdentifier::clone(int32_t& status) const {
    return cloneValue(*this, status);
}

void tStringIdentifier::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    if (status < 0) return;
    // A name that was never stored is not written as an empty one.
    if (mAllocationFailed) {
        status = kAllocationFailed;
        return;
    }
    writer.writeString(mName, status);
}

void tStringIdentifier::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    // Reading goes into a local string, so a failed read leaves the present name untouched.
    std::string name;
    reader.readString(name, status);
    if (status < 0) return;
    if (!setName(name)) status = kAllocationFailed;
}

// Number identifier.
QOBJ_DEFINE_CLASS_FRAME(tNumberIdentifier, iResourceIdentifier)

tNumberIdentifier::~tNumberIdentifier() = default;

uint64_t tNumberIdentifier::getHashCode() const {
    // Widened with its sign first: 5 hashes to 5, and -1 to a value with all 64 bits set.
    return static_cast<uint64_t>(static_cast<int64_t>(mNumber));
}

uint32_t tNumberIdentifier::equalTo(const iResourceIdentifier& other) const {
    return equalValue(*this, other);
}

nQOBJ100::iCloneable* tNumberIdentifier::clone(int32_t& status) const {
    return cloneValue(*this, status);
}

void tNumberIdentifier::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    if (status < 0) return;
    writer.writeI32(mNumber, status);
}

void tNumberIdentifier::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    reader.readI32(mNumber, status);
}

// General identifier.
QOBJ_DEFINE_CLASS_FRAME(tGeneralIdentifier, iResourceIdentifier)

tGeneralIdentifier::tGeneralIdentifier(const nQOBJ100::tGUID& guid,
                                       std::string_view primitiveTypeName, int32_t number,
                                       nQSTAT100::tStatus2& status) {
    // The GUID and the number are stored whatever the status holds; only the name can add an error
    // to it.
    mGUID.setGUID(guid);
    mNumber.setNumber(number);
    setPrimitiveTypeName(primitiveTypeName, status);
}

tGeneralIdentifier::tGeneralIdentifier(const tGeneralIdentifier& other)
    : nQOBJ100::tObject(other), iResourceIdentifier(other) {
    *this = other;
}

tGeneralIdentifier& tGeneralIdentifier::operator=(const tGeneralIdentifier& other) {
    if (this != &other) {
        mGUID = other.mGUID;
        mName = other.mName;
        mNumber = other.mNumber;
    }
    return *this;
}

tGeneralIdentifier::~tGeneralIdentifier() = default;

bool tGeneralIdentifier::operator==(const tGeneralIdentifier& other) const {
    return mGUID == other.mGUID && mName == other.mName && mNumber == other.mNumber;
}

// The name is tried even when the status already holds an error; that error is then kept and a new
// one is not reported.
void tGeneralIdentifier::setPrimitiveTypeName(std::string_view name, nQSTAT100::tStatus2& status) {
    if (!mName.setName(name) && status.code >= 0)
        status._allocateImplementationObject(kAllocationFailed, "qvelru", kNameSourceFile,
                                             kNameSourceLine, nullptr);
}

// Multiplying by 31 between the parts makes their order count, with overflow wrapping modulo 2^64.
// Part hashes 1, 2 and 3 give (1 * 31 + 2) * 31 + 3 = 1026. It covers the same three parts as
// operator==, so equal identifiers hash alike.
uint64_t tGeneralIdentifier::getHashCode() const {
    uint64_t hash = mGUID.getHashCode();
    hash = hash * 31 + mName.getHashCode();
    return hash * 31 + mNumber.getHashCode();
}

uint32_t tGeneralIdentifier::equalTo(const iResourceIdentifier& other) const {
    return equalValue(*this, other);
}

nQOBJ100::iCloneable* tGeneralIdentifier::clone(int32_t& status) const {
    return cloneValue(*this, status);
}

void tGeneralIdentifier::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    if (status < 0) return;
    // This order is the stored format, and readExternal has to follow it. Each part checks the
    // status itself, so nothing is written after the first failure.
    mGUID.writeExternal(writer, status);
    mName.writeExternal(writer, status);
    mNumber.writeExternal(writer, status);
}

void tGeneralIdentifier::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    // Parts read before a failure keep their new values; the identifier is not restored as a
    // whole.
    mGUID.readExternal(reader, status);
    mName.readExternal(reader, status);
    mNumber.readExternal(reader, status);
}

}  // namespace nQRTL100
