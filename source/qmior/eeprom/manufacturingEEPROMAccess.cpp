/*
 * Reads and writes a device's EEPROM by device name, behind five C functions that return a status
 * code. An exported function hands its arguments to the namespaced one of the same name, which
 * checks the pointers and passes a body to runOnDevice. That frame resolves the name to a GUID and
 * a model, creates the storage class the model names, attaches and opens it, runs the body and
 * closes it. The body must begin a read or write before it moves bytes and end the access
 * afterwards. Name lookups share one process-wide hardware configuration behind a mutex.
 */
#include "qmior/eeprom/manufacturingEEPROMAccess.h"

#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "qmior/cal/managers/eepromControls.h"
#include "qmior/exportedCallCode.h"
#include "qmior/nString.h"
#include "qmior/status.h"
#include "qmior/tBrokeredPtr.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qobj/tClass.h"
#include "qrtl/tDriverProxy.h"

namespace nQVELR100 {

namespace {

using A = tManufacturingEEPROMAccess;

// The guard covers creating, fetching and resetting the pointer, not the use of the object:
// callers work with the raw pointer after the lock is released.
struct tSharedConfiguration {
    std::mutex guard;
    std::unique_ptr<nQHWC100::tQDCConfiguration> configuration;
};

// A function-local static is built on the first call, with initialization that C++ makes
// thread-safe, so it does not depend on the order in which other globals are constructed.
tSharedConfiguration& shared() {
    static tSharedConfiguration instance;
    return instance;
}

// An error already in the status also gives false and is kept as it is, so the null-pointer error
// never hides an earlier failure.
bool checkArgument(const void* argument, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    if (argument != nullptr) return true;
    setError(status, kErrNullPointer, A::kSourceFile, A::kNullArgumentLine);
    return false;
}

// The storage the model names, made through its class; -89000 for a class of another kind.
nQVELX100::tBrokeredPtr<nQOBJ100::tObject> createStorage(const char* className,
                                                         tMIOEEPROMRuntimeManager*& storage,
                                                         nQSTAT100::tStatus2& status) {
    // Cleared first so that the caller can test this pointer alone: it stays null on every failing
    // path.
    storage = nullptr;
    if (status.code < 0) return {};
    int32_t code = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(className, code);
    if (cls == nullptr) {
        // The lookup's own negative code is passed on; a null class with a code of 0 or above
        // would otherwise look like success, so it becomes kErrWrongClass.
        setError(status, code < 0 ? code : kErrWrongClass, A::kSourceFile, A::kStorageFailedLine);
        return {};
    }
    auto object = nQVELX100::adoptBrokered(cls->newInstance(code), *cls);
    if (object == nullptr) {
        setError(status, code < 0 ? code : kErrAllocationFailed, A::kSourceFile,
                 A::kStorageFailedLine);
        return {};
    }
    // A borrowed pointer into the object: it is valid only while the returned owner lives, so the
    // caller has to keep both.
    storage = nQOBJ100::checkedCast<tMIOEEPROMRuntimeManager>(object.get());
    if (storage == nullptr) {
        // An error replaces a warning here.
        setError(status, kErrWrongClass, A::kSourceFile, A::kNotAStorageLine);
        return {};
    }
    return object;
}

// The frame of every function: the device, its storage attached and opened, the bracket the
// body sends, then the storage closed and deleted.
template <class tBody>
void runOnDevice(const char* deviceName, uint32_t noEEPROMLine, nQSTAT100::tStatus2& status,
                 tBody body) {
    // The device is resolved first because the proxy needs its GUID and the storage's class name
    // comes from its model.
    tResolvedDevice resolved;
    resolveDeviceByName(deviceName, resolved, status);
    if (status.code < 0) return;
    if (resolved.model->eeprom == nullptr) {
        setError(status, kErrNoEEPROM, A::kSourceFile, noEEPROMLine);
        return;
    }
    // Declared before the owner so that it is destroyed after it: the storage is given this
    // proxy's address and must not outlive it.
    nQRTL120::tDriverProxy proxy(resolved.device);
    tMIOEEPROMRuntimeManager* storage = nullptr;
    auto owner = createStorage(resolved.model->eeprom->runtimeManager, storage, status);
    if (storage == nullptr) return;
    // There is no return after a failed attach or open: the body still runs with the error in its
    // status, and the close below is still reached.
    storage->attach(&proxy, status);
    storage->open(status);
    body(*storage, status);
    // A fresh status keeps an earlier error from reaching the close. In the merge the first error
    // wins: if the body failed with -50150 and the close fails too, the caller gets -50150.
    nQSTAT100::tStatus2 closing;
    storage->close(closing);
    mergeStatus(status, closing);
}

// 262 after any earlier failure, as long as the storage holds a runtime; its outcome dropped.
void endBracketDropped(tMIOEEPROMRuntimeManager& storage) {
    if (!storage.holdsRuntime()) return;
    nQSTAT100::tStatus2 dropped;
    storage.endAccess(dropped);
}

// The input is 9 bytes: 4 for the address, 4 for the count of 1 and 1 for the value. The size and
// the three writes must change together. No answer is expected, hence the null destination and 0.
void writeOneByte(tMIOEEPROMRuntimeManager& storage, uint32_t code, uint32_t address, uint8_t value,
                  nQSTAT100::tStatus2& status) {
    exchangeEEPROMControl(
        storage, code, 9,
        [&](nQRTL100::iControlParameterBlock& block, nQSTAT100::tStatus2& s) {
            block.writeU32(address, s);
            block.writeU32(1, s);
            block.writeU8(value, s);
        },
        nullptr, 0, status);
}

}  // namespace

nQHWC100::tQDCConfiguration* getSharedHardwareConfiguration(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    tSharedConfiguration& s = shared();
    // Held through initialize as well, so threads that arrive together on first use wait and then
    // get the same object instead of creating one each.
    std::lock_guard lock(s.guard);
    if (s.configuration) return s.configuration.get();
    try {
        auto created = std::make_unique<nQHWC100::tQDCConfiguration>();
        created->initialize(nullptr, 0, status);
        if (status.code < 0) return nullptr;  // none kept: the next call tries again
        // Stored before change detection is enabled: if that step fails, the error is in the
        // status, yet the configuration is kept and returned, and later calls take it from the
        // early return without trying that step again.
        s.configuration = std::move(created);
        s.configuration->enableCFGDBChangeDetection(status);
        return s.configuration.get();
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, A::kSourceFile, A::kConfigurationStorageLine);
        return nullptr;
    }
}

// Pointers handed out earlier dangle after this, so no caller may still be using one.
void releaseSharedHardwareConfigurationForTests() {
    std::lock_guard lock(shared().guard);
    shared().configuration.reset();
}

void resolveDeviceByName(const char* deviceName, tResolvedDevice& resolved,
                         nQSTAT100::tStatus2& status) {
    if (!checkArgument(deviceName, status)) return;
    std::u16string wide;
    toWideString(deviceName, wide, status);
    if (status.code < 0) return;
    nQSTR100::tCaseInsensitiveBasicString<char16_t> name(wide);
    // This string type reports a failed allocation through a flag, so it has to be asked before
    // the name is used.
    if (name.isAllocationFailed()) {
        setError(status, kErrAllocationFailed, A::kSourceFile, A::kConfigurationStorageLine);
        return;
    }
    nQHWC100::tQDCConfiguration* configuration = getSharedHardwareConfiguration(status);
    if (configuration == nullptr) return;
    nQHWC100::tDeviceConfiguration& devices = configuration->getDeviceConfiguration();
    devices.getDeviceGuidByDeviceIdentifier(name, resolved.device, status);
    // One check serves both calls. The device and product number may have been touched by then, so
    // the result is meaningful only when the status holds no error.
    resolved.productNumber = devices.getProductNumber(resolved.device, status);
    if (status.code < 0) return;
    int32_t lookup = 0;
    // The lookup code is not passed on; a null record alone decides, and it is reported as
    // kErrUnknownProduct.
    resolved.model = nQVELRLP100::findDeviceModelRecord(resolved.productNumber, lookup);
    if (resolved.model == nullptr)
        setError(status, kErrUnknownProduct, A::kSourceFile, A::kUnknownProductLine);
}

void writeEEPROMByte(tMIOEEPROMRuntimeManager& storage, uint32_t address, uint8_t value,
                     nQSTAT100::tStatus2& status) {
    writeOneByte(storage, kEEPROMWriteByte, address, value, status);
}

void setEEPROMByte(tMIOEEPROMRuntimeManager& storage, uint32_t address, uint8_t value,
                   nQSTAT100::tStatus2& status) {
    writeOneByte(storage, kEEPROMWriteBytes, address, value, status);
}

void readEEPROMBytes(tMIOEEPROMRuntimeManager& storage, uint8_t* destination, uint32_t address,
                     uint32_t count, nQSTAT100::tStatus2& status) {
    // With elements of one byte, count is also the number of bytes the destination must hold: a
    // count of 16 needs 16 bytes.
    readEEPROMElements(storage, address, 1, count, destination, status);
}

}  // namespace nQVELR100

namespace nQVELR100::nManufacturingEEPROMAccess {

namespace {
// A null name or a null pointer the call needs is -50004, before anything is resolved.
bool checkArguments(const char* deviceName, const void* pointer, bool pointerNeeded,
                    nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    // The pointer matters only when the call needs it: a multi-byte call with a count of 0 may
    // pass null, and still resolves the device and opens its storage.
    if (deviceName != nullptr && (!pointerNeeded || pointer != nullptr)) return true;
    setError(status, kErrNullPointer, A::kSourceFile, A::kNullArgumentLine);
    return false;
}
}  // namespace

void readEEPROM(const char* deviceName, uint32_t address, uint8_t* value,
                nQSTAT100::tStatus2& status) {
    if (!checkArguments(deviceName, value, true, status)) return;
    // Runs as a multi-byte read of one, so a model without an EEPROM is reported at that
    // function's line.
    readEEPROM_MultiByte(deviceName, address, value, 1, status);
}

void readEEPROM_MultiByte(const char* deviceName, uint32_t address, uint8_t* buffer, uint32_t count,
                          nQSTAT100::tStatus2& status) {
    if (!checkArguments(deviceName, buffer, count > 0, status)) return;
    runOnDevice(deviceName, A::kReadEEPROMMultiByteNoEEPROMLine, status,
                [&](tMIOEEPROMRuntimeManager& storage, nQSTAT100::tStatus2& s) {
                    storage.beginRead(s);
                    readEEPROMBytes(storage, buffer, address, count, s);
                    // Runs after a failed read too, and cannot change the result: the caller sees
                    // the status of the read.
                    endBracketDropped(storage);
                });
}

void writeEEPROM(const char* deviceName, uint32_t address, uint8_t value,
                 nQSTAT100::tStatus2& status) {
    if (!checkArguments(deviceName, nullptr, false, status)) return;
    runOnDevice(deviceName, A::kWriteEEPROMNoEEPROMLine, status,
                [&](tMIOEEPROMRuntimeManager& storage, nQSTAT100::tStatus2& s) {
                    // No commitWrites follows here, because writeEEPROMByte sends the write
                    // control and not the one that only changes the image.
                    storage.beginWrite(s);
                    writeEEPROMByte(storage, address, value, s);
                    endBracketDropped(storage);
                });
}

void writeEEPROM_MultiByte(const char* deviceName, uint32_t address, const uint8_t* data,
                           uint32_t count, nQSTAT100::tStatus2& status) {
    if (!checkArguments(deviceName, data, count > 0, status)) return;
    runOnDevice(deviceName, A::kWriteEEPROMMultiByteNoEEPROMLine, status,
                [&](tMIOEEPROMRuntimeManager& storage, nQSTAT100::tStatus2& s) {
                    // The loop sets one byte per control and stops at the first error. From
                    // address 0xFFFE, a count of 4 goes to 0xFFFE, 0xFFFF, 0x0000 and 0x0001.
                    storage.beginWrite(s);
                    // Only here do addresses wrap, to 16 bits.
                    for (uint32_t i = 0; i < count && s.code >= 0; ++i)
                        setEEPROMByte(storage, (address + i) & 0xFFFF, data[i], s);
                    // Also reached when the loop stopped early, with that error still in the
                    // status it is given.
                    storage.commitWrites(s);
                    endBracketDropped(storage);
                });
}

void setEEPROM(const char* deviceName, uint32_t address, const uint8_t* value,
               nQSTAT100::tStatus2& status) {
    if (!checkArguments(deviceName, value, true, status)) return;
    runOnDevice(deviceName, A::kSetEEPROMNoEEPROMLine, status,
                [&](tMIOEEPROMRuntimeManager& storage, nQSTAT100::tStatus2& s) {
                    storage.beginWrite(s);
                    // The address goes out unmasked: 0x10005 stays 0x10005 here, while the
                    // multi-byte write would turn it into 0x0005.
                    setEEPROMByte(storage, address, *value, s);
                    storage.commitWrites(s);
                    // Only this function reports a failure of 262.
                    if (storage.holdsRuntime()) {
                        // A separate status lets the access end whatever happened before; its
                        // failure reaches the caller unless an earlier error is already there.
                        nQSTAT100::tStatus2 ending;
                        storage.endAccess(ending);
                        mergeStatus(s, ending);
                    }
                });
}

}  // namespace nQVELR100::nManufacturingEEPROMAccess

namespace M = nQVELR100::nManufacturingEEPROMAccess;

namespace {
// An exception must not unwind into a C caller: with noexcept, one that got this far would end the
// process instead.
template <class tCall>
int32_t codeOf(tCall call) noexcept {
    return nQVELR100::exportedCallCode(nQVELR100::tManufacturingEEPROMAccess::kSourceFile,
                                       nQVELR100::tManufacturingEEPROMAccess::kCallStorageLine,
                                       call);
}
}  // namespace

// The M:: is needed: unqualified, the name would find this extern "C" function itself, which takes
// no status.
extern "C" int32_t readEEPROM(const char* deviceName, uint32_t address, uint8_t* value) {
    return codeOf(
        [&](nQSTAT100::tStatus2& status) { M::readEEPROM(deviceName, address, value, status); });
}

// The buffer belongs to the caller and must have room for count bytes; its size cannot be checked
// here.
extern "C" int32_t readEEPROM_MultiByte(const char* deviceName, uint32_t address, uint8_t* buffer,
                                        uint32_t count) {
    return codeOf([&](nQSTAT100::tStatus2& status) {
        M::readEEPROM_MultiByte(deviceName, address, buffer, count, status);
    });
}

// The value is passed by copy, so the device name is the one pointer that can be refused.
extern "C" int32_t writeEEPROM(const char* deviceName, uint32_t address, uint8_t value) {
    return codeOf(
        [&](nQSTAT100::tStatus2& status) { M::writeEEPROM(deviceName, address, value, status); });
}

extern "C" int32_t writeEEPROM_MultiByte(const char* deviceName, uint32_t address,
                                         const uint8_t* data, uint32_t count) {
    return codeOf([&](nQSTAT100::tStatus2& status) {
        M::writeEEPROM_MultiByte(deviceName, address, data, count, status);
    });
}

// Takes a pointer although it sets a single byte, so a null value is refused, unlike in
// writeEEPROM.
extern "C" int32_t setEEPROM(const char* deviceName, uint32_t address, const uint8_t* value) {
    return codeOf(
        [&](nQSTAT100::tStatus2& status) { M::setEEPROM(deviceName, address, value, status); });
}
