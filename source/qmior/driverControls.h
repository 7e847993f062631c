// Every driver control as one call over any route of sendDriverControl: a driver handle, the
// driver proxy of an initializer or a tBrokeredDevice. Each call sends nothing with an error
// in the status, except the closing controls, which always run under a scratch status merged
// into the caller's (the first error wins), and control 18, whose outcome is dropped.
#pragma once
#include <cstdint>
#include <vector>

#include "qmior/driverControlBlocks.h"
#include "qmior/sendDriverControl.h"
#include "qmior/status.h"
#include "qmior/tConfigurationImageKind.h"
#include "qmior/tDriverControlCode.h"
#include "qrtl/iControlParameterBlock.h"

namespace nQVELR100 {

namespace nDriverControlDetail {

// A control without blocks.
template <class tRoute>
void plain(tRoute& route, uint32_t code, nQSTAT100::tStatus2& status) {
    sendDriverControl(route, code, nullptr, nullptr, status);
}

// A closing control: sent whatever the caller's status holds.
template <class tRoute>
void closing(tRoute& route, uint32_t code, nQRTL100::iControlParameterBlock* input,
             nQSTAT100::tStatus2& status) {
    nQSTAT100::tStatus2 scratch;
    sendDriverControl(route, code, input, nullptr, scratch);
    mergeStatus(status, scratch);
}

// A control without input that answers one word, read by `decode`.
template <class T, class tRoute>
T askWord(tRoute& route, uint32_t code,
          T (*decode)(nQRTL100::iControlParameterBlock&, nQSTAT100::tStatus2&),
          nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0;
    nQRTL100::tFixedSizeControlParameterBlock answer(tDriverControlBlocks::kWordSize);
    if (!checkBlockStorage(answer, tDriverControlBlocks::kWordSize, status)) return 0;
    sendDriverControl(route, code, nullptr, &answer, status);
    return status.code < 0 ? 0 : decode(answer, status);
}

}  // namespace nDriverControlDetail

// 1, 2, 3, 8, 12: only the status matters.
template <class tRoute>
void resetDevice(tRoute&& route, nQSTAT100::tStatus2& status) {
    nDriverControlDetail::plain(route, kDriverControlReset, status);
}
template <class tRoute>
void disableDevice(tRoute&& route, nQSTAT100::tStatus2& status) {
    nDriverControlDetail::plain(route, kDriverControlDisableDevice, status);
}
template <class tRoute>
void enableDevice(tRoute&& route, nQSTAT100::tStatus2& status) {
    nDriverControlDetail::plain(route, kDriverControlEnableDevice, status);
}
template <class tRoute>
void reportInitializationDone(tRoute&& route, nQSTAT100::tStatus2& status) {
    nDriverControlDetail::plain(route, kDriverControlInitializationDone, status);
}
template <class tRoute>
void beginEEPROMAccess(tRoute&& route, nQSTAT100::tStatus2& status) {
    nDriverControlDetail::plain(route, kDriverControlBeginEEPROMAccess, status);
}
// 13, closing.
template <class tRoute>
void endEEPROMAccess(tRoute&& route, nQSTAT100::tStatus2& status) {
    nDriverControlDetail::closing(route, kDriverControlEndEEPROMAccess, nullptr, status);
}

// 5 on the newer boards: no blocks.
template <class tRoute>
void beginCalibration(tRoute&& route, nQSTAT100::tStatus2& status) {
    nDriverControlDetail::plain(route, kDriverControlBeginCalibration, status);
}
// 5 on the older boards: answers the token that the matching 6 hands back.
template <class tRoute>
int32_t beginCalibrationWithToken(tRoute&& route, nQSTAT100::tStatus2& status) {
    return nDriverControlDetail::askWord<int32_t>(route, kDriverControlBeginCalibration,
                                                  &decodeCalibrationToken, status);
}
// 6 on the newer boards, closing.
template <class tRoute>
void endCalibration(tRoute&& route, nQSTAT100::tStatus2& status) {
    nDriverControlDetail::closing(route, kDriverControlEndCalibration, nullptr, status);
}
// 6 on the older boards, closing: {i32 token}.
template <class tRoute>
void endCalibrationWithToken(tRoute&& route, int32_t token, nQSTAT100::tStatus2& status) {
    nQSTAT100::tStatus2 scratch;
    nQRTL100::tFixedSizeControlParameterBlock input(tDriverControlBlocks::kWordSize);
    if (checkBlockStorage(input, tDriverControlBlocks::kWordSize, scratch)) {
        encodeEndCalibration(token, input, scratch);
        sendDriverControl(route, kDriverControlEndCalibration, &input, nullptr, scratch);
    }
    mergeStatus(status, scratch);
}

// 18: {i32 the failing code}, under a scratch status whose outcome is dropped.
template <class tRoute>
void reportInitializationFailed(tRoute&& route, int32_t failure) {
    nQSTAT100::tStatus2 dropped;
    nQRTL100::tFixedSizeControlParameterBlock input(tDriverControlBlocks::kWordSize);
    if (!checkBlockStorage(input, tDriverControlBlocks::kWordSize, dropped)) return;
    encodeInitializationFailed(failure, input, dropped);
    sendDriverControl(route, kDriverControlInitializationFailed, &input, nullptr, dropped);
}

// 10: {i32 kind, u32 n, n bytes} with no output block.
template <class tRoute>
void downloadImage(tRoute&& route, tConfigurationImageKind kind, const uint8_t* image,
                   uint32_t length, nQSTAT100::tStatus2& status) {
    const uint32_t size = downloadImageInputSize(length, status);
    if (status.code < 0) return;
    nQRTL100::tFixedSizeControlParameterBlock input(size);
    if (!checkBlockStorage(input, size, status)) return;
    encodeDownloadImage(kind, image, length, input, status);
    sendDriverControl(route, kDriverControlDownloadImage, &input, nullptr, status);
}
// 10 for kinds 2 and 5 at bring-up: answers the part's sample memory size {u32}.
template <class tRoute>
uint32_t downloadImageForMemorySize(tRoute&& route, tConfigurationImageKind kind,
                                    const uint8_t* image, uint32_t length,
                                    nQSTAT100::tStatus2& status) {
    const uint32_t size = downloadImageInputSize(length, status);
    if (status.code < 0) return 0;
    nQRTL100::tFixedSizeControlParameterBlock input(size);
    nQRTL100::tFixedSizeControlParameterBlock answer(tDriverControlBlocks::kWordSize);
    if (!checkBlockStorage(input, size, status) ||
        !checkBlockStorage(answer, tDriverControlBlocks::kWordSize, status))
        return 0;
    encodeDownloadImage(kind, image, length, input, status);
    sendDriverControl(route, kDriverControlDownloadImage, &input, &answer, status);
    return status.code < 0 ? 0 : decodeMemorySize(answer, status);
}

// 11: {u32 product id}.
template <class tRoute>
uint32_t getProductID(tRoute&& route, nQSTAT100::tStatus2& status) {
    return nDriverControlDetail::askWord<uint32_t>(route, kDriverControlGetProductID,
                                                   &decodeProductID, status);
}
// 11, then the model of the answer: -223747 when the table lacks it.
template <class tRoute>
const nQVELRLP100::tDeviceModelRecord* getDeviceModel(tRoute&& route, nQSTAT100::tStatus2& status) {
    const uint32_t productID = getProductID(route, status);
    return lookUpDeviceModel(productID, status);
}

// 19: {i32 flag}; any value but 0 is a simulated device.
template <class tRoute>
int32_t getSimulated(tRoute&& route, nQSTAT100::tStatus2& status) {
    return nDriverControlDetail::askWord<int32_t>(route, kDriverControlGetSimulated,
                                                  &decodeSimulated, status);
}

// 19 as a question: any answer but 0 is a simulated device.
template <class tRoute>
bool isSimulatedDevice(tRoute&& route, nQSTAT100::tStatus2& status) {
    return getSimulated(route, status) != 0;
}

// 35: {u32 count}, refused above 65535.
template <class tRoute>
uint32_t getChildCount(tRoute&& route, nQSTAT100::tStatus2& status) {
    return nDriverControlDetail::askWord<uint32_t>(route, kDriverControlGetChildCount,
                                                   &decodeChildCount, status);
}
// 36 with count x 80 bytes of output: appends the GUIDs read; nothing is sent for 0.
template <class tRoute>
void getChildGUIDs(tRoute&& route, uint32_t count, std::vector<nQOBJ100::tGUID>& children,
                   nQSTAT100::tStatus2& status) {
    if (status.code < 0 || count == 0) return;
    if (count > tDriverControlBlocks::kChildCountLimit) {
        setError(status, kErrNotSupported, tDriverControlBlocks::kSourceFile,
                 tDriverControlBlocks::kChildCountAboveLimitLine);
        return;
    }
    const uint64_t size = childGUIDsOutputSize(count);
    nQRTL100::tFixedSizeControlParameterBlock answer(static_cast<uint32_t>(size));
    if (!checkBlockStorage(answer, size, status)) return;
    sendDriverControl(route, kDriverControlGetChildGUIDs, nullptr, &answer, status);
    decodeChildGUIDs(answer, count, children, status);
}
// 35, then 36 when there are children: the list holds what was read, in the driver's order.
template <class tRoute>
void getChildren(tRoute&& route, std::vector<nQOBJ100::tGUID>& children,
                 nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    children.clear();
    const uint32_t count = getChildCount(route, status);
    getChildGUIDs(route, count, children, status);
}

}  // namespace nQVELR100
