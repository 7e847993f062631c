/*
 * Reaches a board's EEPROM by sending numbered controls to one primitive, which lives in a runtime
 * this object owns. attach has to come first: it clones the driver handle and caches the device
 * GUID, host name, product id and model record. open builds the runtime from those and keeps the
 * primitive's id, to which later controls are addressed. Operations without data go straight to
 * sendControl, while those with a payload or an answer use exchangeEEPROMControl or askEEPROMWord,
 * which are handed this object. Failures travel in the status argument, where a negative code is
 * an error.
 */
#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"

#include <algorithm>
#include <new>
#include <utility>

#include "qmior/cal/managers/eepromControls.h"
#include "qmior/driverControls.h"
#include "qmior/primitiveTypeNames.h"
#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

namespace {

constexpr int32_t kErrNotImplemented = -50003;
constexpr int32_t kErrStringTooLong = -50175;
// Runtime controls of every part.
constexpr uint32_t kRuntimeCommit = 1;
// Counterpart of the commit: close sends it only after an open that completed.
constexpr uint32_t kRuntimeUncommit = 4;
constexpr uint32_t kEnvironmentKernel = 2;

using S = tMIOEEPROMRuntimeManager;

void writeU32Input(nQRTL100::iControlParameterBlock& block, uint32_t value,
                   nQSTAT100::tStatus2& status) {
    block.writeU32(value, status);
}

}  // namespace

QVELRU_DEFINE_CLASS_FRAME(tMIOEEPROMRuntimeManager, nQCAL110::iCalibrationStorage)

tMIOEEPROMRuntimeManager::tMIOEEPROMRuntimeManager() = default;

tMIOEEPROMRuntimeManager::~tMIOEEPROMRuntimeManager() {
    // close returns at once over an error, so it gets a new status that carries none from
    // elsewhere.
    nQSTAT100::tStatus2 dropped;
    close(dropped);
    mHandle.reset();
}

// ---- attach, open, close -------------------------------------------------------------------

void tMIOEEPROMRuntimeManager::attach(nQRTL120::iDriverHandle* handle,
                                      nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (handle == nullptr) {
        setError(status, kErrNotSupported, kSourceFile, kNullHandleLine);
        return;
    }
    // A new attach starts from nothing: the earlier clone goes.
    mHandle.reset();
    // The model pointer doubles as the attached flag. It is cleared before the first step that can
    // fail, so a failed attach leaves isAttached false and open refuses to go on.
    mModel = nullptr;
    mProductID = 0;
    // Counts as simulated until the device itself has answered.
    mSimulated = 1;
    // The caller keeps its own handle; the clone belongs to this object and is deleted with it.
    mHandle.reset(handle->clone(status));
    if (status.code < 0) return;
    // A null clone without an error code is still a failure, and is reported as one of allocation.
    if (mHandle == nullptr) {
        setError(status, kErrAllocationFailed, kSourceFile, kNullHandleLine);
        return;
    }
    mDevice = mHandle->getDeviceGUID(status);
    // Held in a local until both queries are checked, so a failed query does not overwrite mHost.
    std::string host = mHandle->getHostName(status);
    if (status.code < 0) return;
    try {
        mHost = std::move(host);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kNullHandleLine);
        return;
    }
    mSimulated = nQVELR100::getSimulated(*mHandle, status);
    mProductID = nQVELR100::getProductID(*mHandle, status);
    if (status.code < 0) return;
    // The lookup's own code is not read afterwards: a null record alone decides that the product
    // is unknown.
    int32_t lookup = 0;
    const nQVELRLP100::tDeviceModelRecord* model =
        nQVELRLP100::findDeviceModelRecord(mProductID, lookup);
    if (model == nullptr) {
        setError(status, kErrUnknownProduct, kSourceFile, kUnknownProductLine);
        return;
    }
    nQRTL100::tEnvironmentID environment(kEnvironmentKernel, 0, status);
    environment.setHostname(mHost, status);
    if (status.code < 0) return;
    // The assignment takes no status, so the copy has to be asked for its own failure flag
    // straight afterwards.
    mEnvironment = environment;
    if (mEnvironment.isAllocationFailed()) {
        setError(status, kErrAllocationFailed, kSourceFile, kNullHandleLine);
        return;
    }
    // Set last, once everything open depends on is in place.
    mModel = model;
}

void tMIOEEPROMRuntimeManager::open(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (mModel == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNotAttachedLine);
        return;
    }
    // A model may be known and still have no EEPROM record; the supervisor needed for the part
    // comes from that record.
    if (mModel->eeprom == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNoEEPROMRecordLine);
        return;
    }
    // Opening again starts over. Whatever an earlier open left behind, even just a change list, is
    // closed first, and an error from that ends this open.
    if (mRuntime.holdsRuntime() || mRuntime.holdsChangeList()) {
        nQSTAT100::tStatus2 closing;
        close(closing);
        mergeStatus(status, closing);
        if (status.code < 0) return;
    }
    if (!mRuntime.create(mHost, status)) return;
    // The part is identified by the device GUID together with the name of the EEPROM primitive
    // type.
    nQRTL100::tGeneralIdentifier identifier(mDevice, getPrimitiveTypeName(tPrimitiveType::kEEPROM),
                                            0, status);
    if (status.code < 0) return;
    mSettings.identifier = identifier;
    if (mSettings.identifier.isAllocationFailed()) {
        // Reported with the identifier class's file and line instead of this file's.
        setError(status, kErrAllocationFailed, nQRTL100::tGeneralIdentifier::kNameSourceFile,
                 nQRTL100::tGeneralIdentifier::kNameSourceLine);
        return;
    }
    // The id must be stored before the commit, because _runtimeControl addresses the primitive
    // through mPrimitiveID. The three steps share one status without checks in between, and mOpen
    // is set only if no error stands at the end.
    mPrimitiveID = mRuntime.addPart(mSettings, mModel->eeprom->supervisor, mEnvironment, status);
    mRuntime.start(status);
    _runtimeControl(kRuntimeCommit, status);
    if (status.code >= 0) mOpen = 1;
}

void tMIOEEPROMRuntimeManager::close(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // A runtime can be held while mOpen is 0, when an open failed after creating it. It then gets
    // no uncommit, since its commit did not succeed, but it is still closed below.
    if (mRuntime.holdsRuntime() && mOpen != 0) {
        nQSTAT100::tStatus2 own;
        _runtimeControl(kRuntimeUncommit, own);
        mergeStatus(status, own);
    }
    // Cleared whether or not the uncommit succeeded, so a later close does not send it again.
    mOpen = 0;
    // The span points at the member itself, so the id may be reset only after this call.
    mRuntime.close(std::span<const uint32_t>(&mPrimitiveID, 1), status);
    mPrimitiveID = kNoPrimitiveID;
}

// Has no test for a runtime, unlike sendControl. Its callers see to that: open calls it after
// create has succeeded, close after holdsRuntime.
void tMIOEEPROMRuntimeManager::_runtimeControl(uint32_t code, nQSTAT100::tStatus2& status) {
    mRuntime.control({mPrimitiveID, code}, nullptr, nullptr, status);
}

// ---- controls ------------------------------------------------------------------------------

void tMIOEEPROMRuntimeManager::sendControl(uint32_t code, nQRTL100::iControlParameterBlock* input,
                                           nQRTL100::iControlParameterBlock* output,
                                           nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // Never opened, or closed: there is nothing to send to.
    if (!mRuntime.holdsRuntime()) {
        setError(status, kErrNullPointer, kSourceFile, kNoRuntimeLine);
        return;
    }
    mRuntime.control({mPrimitiveID, code}, input, output, status);
}

void tMIOEEPROMRuntimeManager::setArea(uint32_t area, nQSTAT100::tStatus2& status) {
    // Sends a four-byte block with the area word; the null destination and zero size mean that no
    // answer is wanted.
    exchangeEEPROMControl(
        *this, kEEPROMSelectArea, 4,
        [&](nQRTL100::iControlParameterBlock& block, nQSTAT100::tStatus2& s) {
            writeU32Input(block, area, s);
        },
        nullptr, 0, status);
}

uint32_t tMIOEEPROMRuntimeManager::getArea(nQSTAT100::tStatus2& status) {
    const uint32_t area = askEEPROMWord(*this, kEEPROMSelectedArea, status);
    // On an error the result looks like a real area, so callers must check the status before
    // relying on it.
    return status.code < 0 ? kSelfCalibrationArea : area;
}

uint32_t tMIOEEPROMRuntimeManager::reserved5(nQSTAT100::tStatus2& status) {
    setError(status, kErrNotSupported, kSourceFile, kReserved5Line);
    return 0;
}

// The access and commit controls carry no blocks. No state is kept here about which access has
// begun, so pairing beginRead or beginWrite with endAccess is up to the caller.
void tMIOEEPROMRuntimeManager::beginRead(nQSTAT100::tStatus2& status) {
    sendControl(kEEPROMBeginRead, nullptr, nullptr, status);
}

void tMIOEEPROMRuntimeManager::beginWrite(nQSTAT100::tStatus2& status) {
    sendControl(kEEPROMBeginWrite, nullptr, nullptr, status);
}

void tMIOEEPROMRuntimeManager::endAccess(nQSTAT100::tStatus2& status) {
    sendControl(kEEPROMEndAccess, nullptr, nullptr, status);
}

void tMIOEEPROMRuntimeManager::commitWrites(nQSTAT100::tStatus2& status) {
    sendControl(kEEPROMCommitWrites, nullptr, nullptr, status);
}

void tMIOEEPROMRuntimeManager::sendControl269(nQSTAT100::tStatus2& status) {
    sendControl(kEEPROMControl269, nullptr, nullptr, status);
}

void tMIOEEPROMRuntimeManager::restore(nQSTAT100::tStatus2& status) {
    sendControl(kEEPROMRestore, nullptr, nullptr, status);
}

// The reserved slots ignore their arguments and send nothing. Each reports a line of its own, so
// the report tells which one was called.
void tMIOEEPROMRuntimeManager::reserved12(uint64_t, uint64_t, nQSTAT100::tStatus2& status) {
    setError(status, kErrNotImplemented, kSourceFile, kReserved12Line);
}
void tMIOEEPROMRuntimeManager::reserved13(uint64_t, uint64_t, nQSTAT100::tStatus2& status) {
    setError(status, kErrNotImplemented, kSourceFile, kReserved13Line);
}
void tMIOEEPROMRuntimeManager::reserved14(uint64_t, uint64_t, nQSTAT100::tStatus2& status) {
    setError(status, kErrNotImplemented, kSourceFile, kReserved14Line);
}
void tMIOEEPROMRuntimeManager::reserved15(uint64_t, uint64_t, nQSTAT100::tStatus2& status) {
    setError(status, kErrNotImplemented, kSourceFile, kReserved15Line);
}

uint32_t tMIOEEPROMRuntimeManager::readValue285(nQSTAT100::tStatus2& status) {
    const uint32_t value = askEEPROMWord(*this, kEEPROMValue285, status);
    return status.code < 0 ? kNoValue : value;
}

void tMIOEEPROMRuntimeManager::readImage(uint8_t* destination, uint32_t n,
                                         nQSTAT100::tStatus2& status) {
    // n is used twice: as the word sent to the primitive and as the size of the answer. The
    // destination must have room for n bytes.
    exchangeEEPROMControl(
        *this, kEEPROMReadImage, 4,
        [&](nQRTL100::iControlParameterBlock& block, nQSTAT100::tStatus2& s) {
            writeU32Input(block, n, s);
        },
        destination, n, status);
}

// ---- string fields -------------------------------------------------------------------------

void tMIOEEPROMRuntimeManager::writeStringField(uint32_t field, std::u16string value,
                                                nQSTAT100::tStatus2& status) {
    _writeString(kEEPROMWriteStringField, field, value, status);
}

void tMIOEEPROMRuntimeManager::writeStringField2(uint32_t field, std::u16string value,
                                                 nQSTAT100::tStatus2& status) {
    _writeString(kEEPROMWriteStringField2, field, value, status);
}

// Sends the field, the byte count and then the units. "AB" gives 3 units with its zero, a byte
// count of 6 and a block of 14 bytes. "ABCDEF" would need 7 units, is cut to "ABCDE" without an
// error, and goes out as 10 bytes with no terminating zero.
void tMIOEEPROMRuntimeManager::_writeString(uint32_t code, uint32_t field,
                                            const std::u16string& value,
                                            nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // The units and the terminating zero, at most five of them.
    const uint64_t withTerminator = static_cast<uint64_t>(value.size()) + 1;
    // The sum is made in 64 bits, so adding the terminator cannot wrap before this comparison.
    if (withTerminator > UINT32_MAX)
        setError(status, kErrStringTooLong, kSourceFile, kStringTooLongLine);
    const uint32_t units =
        static_cast<uint32_t>(std::min<uint64_t>(withTerminator, kStringFieldUnits));
    exchangeEEPROMControl(
        *this, code, 8 + 2 * units,
        [&](nQRTL100::iControlParameterBlock& block, nQSTAT100::tStatus2& s) {
            block.writeU32(field, s);
            block.writeU32(2 * units, s);
            for (uint32_t i = 0; i < units; ++i) {
                const char16_t unit = i < value.size() ? value[i] : u'\0';
                // Low byte first, whatever the host's byte order; _readString puts the units
                // together the same way.
                block.writeU8(static_cast<uint8_t>(unit & 0xFF), s);
                block.writeU8(static_cast<uint8_t>(unit >> 8), s);
            }
        },
        nullptr, 0, status);
}

std::u16string tMIOEEPROMRuntimeManager::readStringField(uint32_t field, uint32_t maxUnits,
                                                         nQSTAT100::tStatus2& status) {
    return _readString(kEEPROMReadStringField, field, maxUnits, status);
}

std::u16string tMIOEEPROMRuntimeManager::readStringField2(uint32_t field, uint32_t maxUnits,
                                                          nQSTAT100::tStatus2& status) {
    return _readString(kEEPROMReadStringField2, field, maxUnits, status);
}

std::u16string tMIOEEPROMRuntimeManager::_readString(uint32_t code, uint32_t field,
                                                     uint32_t maxUnits,
                                                     nQSTAT100::tStatus2& status) {
    if (status.code < 0) return {};
    // Doubled in 64 bits so that the limit can be tested: 0x7FFFFFFF units still fit a 32-bit byte
    // count, 0x80000000 do not.
    const uint64_t size = 2 * static_cast<uint64_t>(maxUnits);
    if (size > UINT32_MAX) {
        setError(status, kErrNotSupported, kSourceFile, kBlockTooLargeLine);
        return {};
    }
    // Both buffers grow with the caller's maxUnits, so running out of memory is turned into a
    // status here and does not leave as an exception.
    try {
        std::vector<uint8_t> answer(size);
        // Filled with zeros and two units longer than the maximum, so the text ends in zeros even
        // when all maxUnits are used. Its size() is maxUnits + 2 whatever was read; callers must
        // look for the zero to find the length.
        std::u16string text(static_cast<size_t>(maxUnits) + 2, u'\0');
        exchangeEEPROMControl(
            *this, code, 8,
            [&](nQRTL100::iControlParameterBlock& block, nQSTAT100::tStatus2& s) {
                block.writeU32(field, s);
                // The primitive is told the size in bytes, not in units.
                block.writeU32(static_cast<uint32_t>(size), s);
            },
            answer.data(), size, status);
        if (status.code < 0) return {};
        // Up to and including the first zero unit, at most maxUnits of them.
        for (uint32_t i = 0; i < maxUnits; ++i) {
            // The bytes 0x34 0x12 become the unit 0x1234.
            text[i] = static_cast<char16_t>(answer[2 * i] | answer[2 * i + 1] << 8);
            // Stopping here keeps bytes that follow the terminator out of the result; the
            // remaining units stay zero.
            if (text[i] == u'\0') break;
        }
        return text;
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kBlockStorageLine);
        return {};
    }
}

}  // namespace nQVELR100
