/*
 * Gives a line-filter resource its identity as a value that can be compared, hashed, cloned and
 * streamed. Equality covers the GUID and both word groups while the hash covers the words alone,
 * so equal identifiers hash alike but those differing only in GUID collide.
 */
#include "qmior/dravik/tDravikLineFilterIdentifier.h"

#include "qmior/tSettingsFrame.h"
#include "qobj/iObjectStream.h"
#include "qobj/tClass.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tDravikLineFilterIdentifier, nQRTL100::iResourceIdentifier)

tDravikLineFilterIdentifier::tDravikLineFilterIdentifier() {
    firstFilterWords.fill(kDefaultFilterWord);
    secondFilterWords.fill(kDefaultFilterWord);
}

tDravikLineFilterIdentifier::~tDravikLineFilterIdentifier() = default;

uint64_t tDravikLineFilterIdentifier::getHashCode() const {
    // Equal words cancel in pairs, so a fresh identifier with its 24 words of 4 hashes to 0. The
    // order of the words does not count either.
    uint64_t hash = 0;
    const auto add = [&hash](uint32_t word) {
        // The step through int32_t causes the sign extension: 0x80000000 enters as
        // 0xFFFFFFFF80000000.
        hash ^= static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(word)));
    };
    for (uint32_t word : firstFilterWords) add(word);
    for (uint32_t word : secondFilterWords) add(word);
    return hash;
}

uint32_t tDravikLineFilterIdentifier::equalTo(const nQRTL100::iResourceIdentifier& other) const {
    const auto* that = nQOBJ100::checkedCast<tDravikLineFilterIdentifier>(
        static_cast<const nQOBJ100::tObject*>(&other));
    if (that == nullptr) return 0;
    return that->guid == guid && that->firstFilterWords == firstFilterWords &&
                   that->secondFilterWords == secondFilterWords
               ? 1
               : 0;
}

nQOBJ100::iCloneable* tDravikLineFilterIdentifier::clone(int32_t& status) const {
    if (status < 0) return nullptr;
    nQOBJ100::tClass* cls = const_cast<tDravikLineFilterIdentifier*>(this)->getClass(status);
    if (cls == nullptr) {
        setCode(status, kErrWrongClass);
        return nullptr;
    }
    auto* copy = createByClass<tDravikLineFilterIdentifier>(*cls, status);
    if (copy == nullptr) return nullptr;
    // Copying is deleted for this class, so the fields are carried over one by one; a new field
    // must be added here, in equalTo and in both stream methods.
    copy->guid = guid;
    copy->firstFilterWords = firstFilterWords;
    copy->secondFilterWords = secondFilterWords;
    return static_cast<nQOBJ100::iCloneable*>(copy);
}

void tDravikLineFilterIdentifier::writeExternal(nQOBJ100::iObjectWriter& writer,
                                                int32_t& status) const {
    if (status < 0) return;
    guid.writeExternal(writer, status);
    // No counts are written: the reader relies on the fixed array sizes, so changing either size
    // changes the stream layout.
    for (uint32_t word : firstFilterWords) writer.writeU32(word, status);
    for (uint32_t word : secondFilterWords) writer.writeU32(word, status);
}

void tDravikLineFilterIdentifier::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    guid.readExternal(reader, status);
    for (uint32_t& word : firstFilterWords) reader.readU32(word, status);
    for (uint32_t& word : secondFilterWords) reader.readU32(word, status);
}

}  // namespace nQVELR100
