/*
 * Copies, clones and streams the settings of an immediate port and of a digital stream, and
 * registers the three classes so that each can be made through a plain function pointer. The copy
 * constructors build the base part and then hand over to the assignment operator, which clone
 * relies on in turn. Write and read go through the fields in one shared order, with the base part
 * last. Clone, create and streaming do nothing once the status is negative, and a failed
 * allocation becomes status -50352 with a null result.
 */
#include "qdig/tImmedDigSettings.h"

#include <new>

#include "qobj/iObjectStream.h"
#include "qobj/tClass.h"

namespace nQDIGR110 {

QOBJ_DEFINE_CLASS_FRAME(tImmedDigSettings, nQRTL100::tPrimitiveSettings)

tImmedDigSettings::tImmedDigSettings(const tImmedDigSettings& other)
    : nQOBJ100::tObject(other), nQRTL100::tPrimitiveSettings(other) {
    *this = other;
}

// The identifier's copy either succeeds whole or leaves its name's allocation-failed mark.
tImmedDigSettings& tImmedDigSettings::operator=(const tImmedDigSettings& other) {
    if (this == &other) return *this;
    mode = other.mode;
    identifier = other.identifier;
    port = other.port;
    lineMask = other.lineMask;
    tristate = other.tristate;
    // A hand-written assignment does not copy the base part by itself; without this call an
    // assigned object would keep its old one.
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tImmedDigSettings::~tImmedDigSettings() = default;

// The copy belongs to the caller.
nQOBJ100::iCloneable* tImmedDigSettings::clone(int32_t& status) const {
    if (status < 0) return nullptr;
    try {
        auto* copy = new tImmedDigSettings(*this);
        // A failed copy of the identifier leaves a mark instead of throwing, so the catch below
        // would miss it. The incomplete copy is deleted here and reported like any other
        // allocation failure.
        if (copy->identifier.isAllocationFailed()) {
            delete copy;
            status = -50352;
            return nullptr;
        }
        return copy;
    } catch (const std::bad_alloc&) {
        status = -50352;
        return nullptr;
    }
}

// The order of these calls is the stored format, with no tags or field names written here. A field
// added or moved here must change in readExternal too.
void tImmedDigSettings::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    if (status < 0) return;
    writer.writeU32(mode, status);
    identifier.writeExternal(writer, status);
    writer.writeU32(port, status);
    writer.writeU32(lineMask, status);
    writer.writeU32(tristate, status);
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
}

// Reads straight into the members, so a failure part way can leave new values beside old ones.
void tImmedDigSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    reader.readU32(mode, status);
    identifier.readExternal(reader, status);
    reader.readU32(port, status);
    reader.readU32(lineMask, status);
    reader.readU32(tristate, status);
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
}

}  // namespace nQDIGR110

namespace nQDIGR100 {

QOBJ_DEFINE_CLASS_FRAME(tDigStreamSettings, nQRTL100::tPrimitiveSettings)

tDigStreamSettings::tDigStreamSettings(const tDigStreamSettings& other)
    : nQOBJ100::tObject(other), nQRTL100::tPrimitiveSettings(other) {
    *this = other;
}

// Assigning the words to themselves changes nothing, so they need no self test.
tDigStreamSettings& tDigStreamSettings::operator=(const tDigStreamSettings& other) {
    for (int i = 0; i < 4; ++i) words[i] = other.words[i];
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tDigStreamSettings::~tDigStreamSettings() = default;

nQOBJ100::iCloneable* tDigStreamSettings::clone(int32_t& status) const {
    if (status < 0) return nullptr;
    try {
        return new tDigStreamSettings(*this);
    } catch (const std::bad_alloc&) {
        status = -50352;
        return nullptr;
    }
}

// No count is written: the reader takes exactly as many words as the array holds, so its size is
// part of the format.
void tDigStreamSettings::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    if (status < 0) return;
    for (uint32_t word : words) writer.writeU32(word, status);
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
}

void tDigStreamSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    for (uint32_t& word : words) reader.readU32(word, status);
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
}

// Adds no fields and inherits the streaming; only its class identity and its clone differ from the
// base.
QOBJ_DEFINE_CLASS_FRAME(tImmedDigStreamSettings, tDigStreamSettings)

tImmedDigStreamSettings::~tImmedDigStreamSettings() = default;

// Without this override the inherited clone would return a plain tDigStreamSettings.
nQOBJ100::iCloneable* tImmedDigStreamSettings::clone(int32_t& status) const {
    if (status < 0) return nullptr;
    try {
        return new tImmedDigStreamSettings(*this);
    } catch (const std::bad_alloc&) {
        status = -50352;
        return nullptr;
    }
}

namespace {

// Each instantiation is the factory of one class, in the function shape that the registrations
// below take.
template <class T>
nQOBJ100::tObject* create(int32_t& status) {
    if (status < 0) return nullptr;
    try {
        return new T;
    } catch (const std::bad_alloc&) {
        status = -50352;
        return nullptr;
    }
}

// One function serves all three classes because tObject's destructor is virtual. With a negative
// status the object is left alive.
void destroy(nQOBJ100::tObject* object, int32_t& status) {
    if (status >= 0) delete object;
}

// These objects register during static initialisation. They take only the address of each class ID
// word, so it does not matter whether the word itself is initialised yet.
nQOBJ100::tClassImplementation gImmedRegistration(nQDIGR110::tImmedDigSettings::kClassName,
                                                  &create<nQDIGR110::tImmedDigSettings>, &destroy,
                                                  &nQDIGR110::tImmedDigSettings::kClassIDWord);
nQOBJ100::tClassImplementation gStreamRegistration(tDigStreamSettings::kClassName,
                                                   &create<tDigStreamSettings>, &destroy,
                                                   &tDigStreamSettings::kClassIDWord);
nQOBJ100::tClassImplementation gImmedStreamRegistration(tImmedDigStreamSettings::kClassName,
                                                        &create<tImmedDigStreamSettings>, &destroy,
                                                        &tImmedDigStreamSettings::kClassIDWord);

}  // namespace
}  // namespace nQDIGR100
