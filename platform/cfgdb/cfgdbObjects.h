// The configuration store's object model as its users see it: store objects with numbered
// properties, child lists, class membership and blobs, the storage they live in, and the
// reference-holding pointer through which objects are handed around. Everything here is called
// through virtual functions, so a user that loads the store at run time needs no linking.
#pragma once
#include <cstdint>
#include <utility>

#include "cfgdb/cfgdb.h"
#include "qobj/tGUID.h"
#include "win/winTypes.h"

namespace nCFGDB {

// The store's answer for a property, object or blob that the object does not have.
inline constexpr HRESULT kCfgdbNotFound = static_cast<HRESULT>(0x80040309u);
// A missing output pointer, an index beyond a list and the like.
inline constexpr HRESULT kCfgdbInvalidArgument = static_cast<HRESULT>(0x80070057u);

// The child list under which a device keeps its capability objects; each capability is a
// member of its capability class.
inline constexpr uint32_t kCapabilityList = 0xEEC00010;
// The child list of a device's child devices.
inline constexpr uint32_t kChildDeviceList = 0xEEC00020;

class IcfgdbObject;

// A byte string kept under a property of an object.
class IcfgdbBlob : public IcfgdbUnknown {
  public:
    // Copies up to `size` bytes from the start of the blob into `buffer` and sets `*read` to
    // the number copied. A size of 0 copies nothing and sets `*read` to the blob's length.
    virtual HRESULT read(void* buffer, uint32_t size, uint32_t* read) = 0;
    // Replaces the whole content.
    virtual HRESULT replaceBytes(const void* bytes, uint32_t size) = 0;

  protected:
    ~IcfgdbBlob() = default;
};

// The storage of one machine's configuration.
class IcfgdbStorage : public IcfgdbUnknown {
  public:
    virtual HRESULT getConnectionObject(const nQOBJ100::tGUID& guid, IcfgdbObject** object) = 0;

  protected:
    ~IcfgdbStorage() = default;
};

// One object of the store: a device, a capability, an accessory. Every object answered through
// an out pointer carries a reference that the receiver releases.
class IcfgdbObject : public IcfgdbUnknown {
  public:
    virtual HRESULT getU32Property(uint32_t key, uint32_t* value) = 0;
    virtual HRESULT setU32Property(uint32_t key, uint32_t value) = 0;
    virtual HRESULT getObjectProperty(uint32_t key, IcfgdbObject** object) = 0;
    virtual HRESULT getChildCount(uint32_t list, uint32_t* count) = 0;
    virtual HRESULT getChild(uint32_t list, uint32_t index, IcfgdbObject** child) = 0;
    // `*isMember` becomes 1 when the object belongs to the class, else 0. `flags` is kept for
    // the store's own use.
    virtual HRESULT isMemberOfClass(uint32_t flags, const nQOBJ100::tGUID& classID,
                                    uint32_t* isMember) = 0;
    virtual HRESULT getStorage(IcfgdbStorage** storage) = 0;
    virtual HRESULT getDeviceGUID(nQOBJ100::tGUID* guid) = 0;
    virtual HRESULT getBlobProperty(uint32_t key, IcfgdbBlob** blob) = 0;

  protected:
    ~IcfgdbObject() = default;
};

// Holds one reference to a store object. Passed by value, the callee releases the reference it
// was handed when its copy goes (or earlier, with `release`).
class IcfgdbObjectEZPtr {
  public:
    IcfgdbObjectEZPtr() = default;
    // Adds a reference of its own.
    explicit IcfgdbObjectEZPtr(IcfgdbObject* object) : mObject(object) {
        if (mObject != nullptr) mObject->AddRef();
    }
    // Takes over a reference the caller already holds.
    static IcfgdbObjectEZPtr attach(IcfgdbObject* object) {
        IcfgdbObjectEZPtr held;
        held.mObject = object;
        return held;
    }
    IcfgdbObjectEZPtr(const IcfgdbObjectEZPtr& other) : IcfgdbObjectEZPtr(other.mObject) {}
    IcfgdbObjectEZPtr(IcfgdbObjectEZPtr&& other) noexcept
        : mObject(std::exchange(other.mObject, nullptr)) {}
    IcfgdbObjectEZPtr& operator=(IcfgdbObjectEZPtr other) noexcept {
        std::swap(mObject, other.mObject);
        return *this;
    }
    ~IcfgdbObjectEZPtr() { release(); }

    // Drops the reference now.
    void release() {
        if (IcfgdbObject* object = std::exchange(mObject, nullptr)) object->Release();
    }

    IcfgdbObject* get() const { return mObject; }
    IcfgdbObject* operator->() const { return mObject; }
    explicit operator bool() const { return mObject != nullptr; }

  private:
    IcfgdbObject* mObject = nullptr;
};

}  // namespace nCFGDB
