// The configuration store's objects and entry points as its users see them. The libraries are
// loaded at run time and their entry points resolved by name; nothing here needs linking.
#pragma once
#include <cstdint>

#include "win/winTypes.h"

namespace nQOBJ100 {
class tGUID;
}

namespace nCFGDB {

class IcfgdbObject;  // cfgdb/cfgdbObjects.h

// Reference-counted store objects.
class IcfgdbUnknown {
  public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

  protected:
    ~IcfgdbUnknown() = default;
};

// The hardware configuration of one machine. Its device queries join it with the hardware
// configuration library that wraps it.
class IcfgdbConfiguration : public IcfgdbUnknown {
  public:
    // The store object of the device with the GUID, with a reference for the caller.
    virtual HRESULT getDeviceObject(const nQOBJ100::tGUID& guid, IcfgdbObject** object) = 0;
    // Makes the values written through this configuration's objects the stored ones.
    virtual HRESULT commitChanges() = 0;

  protected:
    ~IcfgdbConfiguration() = default;
};

// The kind of configuration the driver asks for.
inline constexpr uint32_t kConfigurationKindHardware = 64;

// Entry points of libcfgdb.so.
inline constexpr const char* kGetConfigurationName = "cfgdbGetConfiguration";
inline constexpr const char* kGetConfigurationExName = "cfgdbGetConfigurationEx";
inline constexpr const char* kInitializeName = "cfgdbInitialize";
inline constexpr const char* kFinalizeName = "cfgdbFinalize";
using tGetConfiguration = HRESULT (*)(const char16_t* hostOrNull, uint32_t kind, void** result);
using tGetConfigurationEx = HRESULT (*)(const char16_t* hostOrNull, uint32_t kind, uint32_t options,
                                        void** result);
using tInitialize = int32_t (*)(int32_t flags);
using tFinalize = HRESULT (*)();

// Entry points of libcfgdbutils.so.
inline constexpr const char* kU32ToStringName = "cfgdbU32ToString";
inline constexpr const char* kGuidFromStringName = "cfgdbGuidFromString";
inline constexpr const char* kGuidToStringName = "cfgdbGuidToString";
inline constexpr const char* kFreeName = "cfgdbFree";
// Decimal text of the value into a buffer of `capacity` units, terminated.
using tU32ToString = HRESULT (*)(uint32_t value, char16_t* buffer, uint32_t capacity);
// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" to and from the 16 bytes of a GUID in the store's
// order (the first three groups little-endian).
using tGuidFromString = HRESULT (*)(const char16_t* text, uint8_t* guid16);
using tGuidToString = HRESULT (*)(const uint8_t* guid16, char16_t* buffer, uint32_t capacity);
// Frees what the store allocated for a caller.
using tFree = void (*)(void* block);

}  // namespace nCFGDB
