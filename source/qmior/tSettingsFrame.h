// What every runtime settings class shares: the base part, cloning through the object broker,
// the serialised form of lists, split 64-bit values and scaled values, and the local status of
// the classes that write and read against one.
//
// A settings class derives from tSettingsFrame<itself>, puts QVELRU_CLASS_FRAME() in its body
// and QVELRU_DEFINE_CLASS_FRAME(T, nQRTL100::tPrimitiveSettings) in its source file, and writes
// its own copy assignment (members first, the base part last), writeExternal and readExternal.
#pragma once
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "qmior/status.h"
#include "qmior/tScaledValue.h"
#include "qobj/iObjectStream.h"
#include "qobj/tClass.h"
#include "qrtl/tPrimitiveSettings.h"

namespace nQVELR100 {

inline constexpr int32_t kErrTooManyElements = -50175;

// A container that lost storage turns success or a warning into -50352: what is left of it must
// never be written or copied as if it were whole. True when the status then holds an error.
inline bool mergeLostStorage(bool lost, int32_t& status) {
    if (lost) setCode(status, kErrAllocationFailed);
    return status < 0;
}

// A new instance of the class, cast to T. Null when the status holds an error; -89000 when no
// instance could be made or it is of another class, which is then deleted through its own
// class with that deletion's status merged in.
template <class T>
T* createByClass(const nQOBJ100::tClass& cls, int32_t& status) {
    if (status < 0) return nullptr;
    nQOBJ100::tObject* object = cls.newInstance(status);
    if (T* typed = nQOBJ100::checkedCast<T>(object)) return typed;
    setCode(status, kErrWrongClass);
    if (object != nullptr) {
        int32_t deletion = 0;
        nQOBJ100::tClass* own = object->getClass(deletion);
        (own != nullptr ? own : &cls)->deleteInstance(object, deletion);
        mergeCode(status, deletion);
    }
    return nullptr;
}

// A copy of the object made through its own registered class and its copy assignment.
template <class T>
nQOBJ100::iCloneable* cloneSettings(const T& self, int32_t& status) {
    if (status < 0) return nullptr;
    nQOBJ100::tClass* cls = const_cast<T&>(self).getClass(status);
    if (cls == nullptr) {
        setCode(status, kErrWrongClass);
        return nullptr;
    }
    T* copy = createByClass<T>(*cls, status);
    if (copy == nullptr) return nullptr;
    try {
        *copy = self;
    } catch (const std::bad_alloc&) {
        setCode(status, kErrAllocationFailed);
        int32_t deletion = 0;
        cls->deleteInstance(copy, deletion);
        return nullptr;
    }
    return static_cast<nQOBJ100::iCloneable*>(copy);
}

template <class T, class tBase = nQRTL100::tPrimitiveSettings>
class tSettingsFrame : public tBase {
  public:
    nQOBJ100::iCloneable* clone(int32_t& status) const override {
        return cloneSettings(static_cast<const T&>(*this), status);
    }

  protected:
    tSettingsFrame() = default;
    tSettingsFrame(const tSettingsFrame& other) : nQOBJ100::tObject(other), tBase(other) {}
    tSettingsFrame& operator=(const tSettingsFrame& other) {
        tBase::operator=(other);
        return *this;
    }
};

// Lists: a u32 count, then the elements.

// More elements than a u32 count can hold are -50175, and nothing is written.
template <class tElement, class tWriteElement>
void writeList(nQOBJ100::iObjectWriter& writer, const std::vector<tElement>& list, int32_t& status,
               tWriteElement writeElement) {
    if (status < 0) return;
    if (list.size() > std::numeric_limits<uint32_t>::max()) {
        setCode(status, kErrTooManyElements);
        return;
    }
    writer.writeU32(static_cast<uint32_t>(list.size()), status);
    for (const auto& element : list) {
        if (status < 0) return;
        writeElement(writer, element, status);
    }
}

// Empties the list, then reads the count and that many elements. The count comes from the
// stream, so storage grows only with the elements really read; reading stops at the first
// failure, and storage that cannot be had is -50352.
template <class tElement, class tReadElement>
void readList(nQOBJ100::iObjectReader& reader, std::vector<tElement>& list, int32_t& status,
              tReadElement readElement) {
    if (status < 0) return;
    list.clear();
    uint32_t count = 0;
    reader.readU32(count, status);
    for (uint32_t i = 0; i < count && status >= 0; ++i) {
        tElement element{};
        readElement(reader, element, status);
        if (status < 0) return;
        try {
            list.push_back(std::move(element));
        } catch (const std::bad_alloc&) {
            setCode(status, kErrAllocationFailed);
        }
    }
}

void writeU32List(nQOBJ100::iObjectWriter& writer, const std::vector<uint32_t>& list,
                  int32_t& status);
void readU32List(nQOBJ100::iObjectReader& reader, std::vector<uint32_t>& list, int32_t& status);

// A 64-bit value as two u32, the high half first.
void writeSplitU64(nQOBJ100::iObjectWriter& writer, uint64_t value, int32_t& status);
void readSplitU64(nQOBJ100::iObjectReader& reader, uint64_t& value, int32_t& status);

// A scaled value is its mantissa (i32), exponent (i16) and unit (i16); a range its minimum,
// then its maximum.
void writeScaledValue(nQOBJ100::iObjectWriter& writer, const tScaledValue& value, int32_t& status);
void readScaledValue(nQOBJ100::iObjectReader& reader, tScaledValue& value, int32_t& status);
void writeScaledRange(nQOBJ100::iObjectWriter& writer, const tScaledRange& range, int32_t& status);
void readScaledRange(nQOBJ100::iObjectReader& reader, tScaledRange& range, int32_t& status);

// The status some classes write and read against: a copy of the caller's code, carrying the
// class's source file and line when that code is a warning, merged back into the caller's
// code when the scope ends (success takes the local code, a warning only a local error).
class tLocalStreamStatus {
  public:
    tLocalStreamStatus(int32_t& caller, const char* sourceFile, uint32_t line);
    ~tLocalStreamStatus();
    tLocalStreamStatus(const tLocalStreamStatus&) = delete;
    tLocalStreamStatus& operator=(const tLocalStreamStatus&) = delete;

    int32_t& code() { return mLocal.code; }

  private:
    int32_t& mCaller;
    nQSTAT100::tStatus2 mLocal;
};

}  // namespace nQVELR100
