/*
 * Creates channel experts through the class registry instead of with new: it looks the class up by
 * name, makes an instance and checks its type before handing it out. The channel class must
 * therefore be registered under its kClassName before the first channel is made.
 */
#include "qmiox/dio/tNonTristatingDigDeviceExpert.h"

#include "qmior/status.h"
#include "qmiox/dio/tNonTristatingDigChannelExpert.h"
#include "qobj/tClass.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tNonTristatingDigDeviceExpert, tMIODigDeviceExpert)

tNonTristatingDigDeviceExpert::tNonTristatingDigDeviceExpert() = default;
tNonTristatingDigDeviceExpert::~tNonTristatingDigDeviceExpert() = default;

nQDIGX100::tDigChannelExpert* tNonTristatingDigDeviceExpert::_createChannelExpert(
    nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    int32_t code = 0;
    const nQOBJ100::tClass* cls =
        nQOBJ100::tClass::forName(tNonTristatingDigChannelExpert::kClassName, code);
    nQOBJ100::tObject* object = cls != nullptr ? cls->newInstance(code) : nullptr;
    // One code serves the lookup and the creation, so this test catches a failure of either.
    if (code < 0) {
        nQVELR100::setError(status, code, kSourceFile, __LINE__);
        return nullptr;
    }
    auto* channel = nQOBJ100::checkedCast<nQDIGX100::tDigChannelExpert>(object);
    // Also true for a null object that came with no error code, which is then reported as a wrong
    // class.
    if (channel == nullptr) {
        if (object != nullptr) cls->deleteInstance(object, code);
        nQVELR100::setError(status, nQVELR100::kErrWrongClass, kSourceFile, __LINE__);
    }
    return channel;
}

}  // namespace nQVELX100
