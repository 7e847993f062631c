// What the settings tests share: tapes of the recording writer, objects made by registered name,
// the default stream's status rules, reading back by hand and through the task's runtime.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "qobj/iCloneable.h"
#include "qobj/tClass.h"
#include "qobj/tGUID.h"
#include "qobj/tObject.h"
#include "qobj/testing.h"
#include "qrtl/iPrimitiveSettings.h"
#include "qrtl/tEnvironmentID.h"
#include "qrtl/tGeneralIdentifier.h"
#include "qrtx2/testing.h"
#include "qstat/tStatus2.h"

namespace nQVELRU_TEST {

// A primitive id or link that is not set.
constexpr uint32_t kNone = 0xFFFFFFFF;

inline const nQOBJ100::tGUID kDevice(0xA1B2C3D4, 0x0102, 0x0304, {9, 8, 7, 6, 5, 4, 3, 2});

// Zero GUID, empty type name, number -1.
inline const nQOBJ100::tTape kDefaultIdentifier{
    nQOBJ100::tStreamValue::u32(0),     nQOBJ100::tStreamValue::u32(0),
    nQOBJ100::tStreamValue::u32(0),     nQOBJ100::tStreamValue::u32(0),
    nQOBJ100::tStreamValue::string(""), nQOBJ100::tStreamValue::i32(-1)};
// The base part of a settings object that has no runtime primitive id yet.
inline const nQOBJ100::tTape kDefaultBase{nQOBJ100::tStreamValue::u32(kNone)};

nQOBJ100::tTape concat(std::initializer_list<nQOBJ100::tTape> parts);
nQOBJ100::tTape u32s(std::initializer_list<uint32_t> values);

nQOBJ100::tTape tapeOf(const nQOBJ100::iExternalizable& object, int32_t& status);
nQOBJ100::tTape tapeOf(const nQOBJ100::iExternalizable& object);

// An identifier on kDevice, and its form as the runtime library writes it.
nQRTL100::tGeneralIdentifier identifier(const char* typeName, int32_t number = 0);
nQOBJ100::tTape identifierTape(const char* typeName, int32_t number = 0);

template <class T>
T& as(nQOBJ100::tObject& object) {
    return *nQOBJ100::checkedCast<T>(&object);
}

// An object created by registered name, deleted through its class at the end.
class tByName {
  public:
    explicit tByName(const char* name);
    ~tByName();
    tByName(const tByName&) = delete;
    tByName& operator=(const tByName&) = delete;

    nQOBJ100::tObject* object = nullptr;
    nQRTL100::iPrimitiveSettings* settings = nullptr;
    nQOBJ100::iCloneableExternalizable* streamed = nullptr;

  private:
    nQOBJ100::tClass* mClass = nullptr;
};

// Deletes an object, or a clone, through its own class.
void deleteObject(nQOBJ100::tObject* object);
void deleteClone(nQOBJ100::iCloneable* clone);

// The object writes `expected` with a clear status and with a warning (which stays), and
// nothing with an error (which stays).
void expectStatusRulesOfWrite(const nQOBJ100::iExternalizable& object,
                              const nQOBJ100::tTape& expected);

// Writes the source, reads the bytes into the target and checks that all was read and that the
// target writes what it read.
void expectReadBack(const nQOBJ100::iExternalizable& source, nQOBJ100::iExternalizable& target);

// Every strict prefix of the source's stream, read into a new object of the named class, ends
// with the reader's own error.
void expectTruncatedStreamsFail(const char* name, const nQOBJ100::iExternalizable& source);

// Reserves an id of the runtime, gives it to the settings and adds them under a supervisor;
// answers the id.
uint32_t addThroughRuntime(nQRTX220::testing::tRecordingSettingsManager& runtime,
                           nQRTL100::iPrimitiveSettings& settings,
                           const nQRTL100::tEnvironmentID& environment,
                           nQSTAT100::tStatus2& status);

}  // namespace nQVELRU_TEST
