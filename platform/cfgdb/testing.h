// Test controls of the configuration store stand-in. Never included by the plug-in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cfgdb/cfgdb.h"
#include "cfgdb/cfgdbObjects.h"

namespace nCFGDB::testing {

// The folder of libcfgdb.so and libcfgdbutils.so, ending with '/'.
std::string libraryFolder();

std::vector<int32_t> initializeCalls();  // the argument of each call
void scriptInitializeResult(int32_t result);
uint32_t finalizeCalls();

struct tGetConfigurationCall {
    bool hostGiven;
    std::u16string host;
    uint32_t kind;
    HRESULT answer;
    bool objectGiven;
};
std::vector<tGetConfigurationCall> getConfigurationCalls();
// Every later get-configuration answers `result`, with or without an object.
void scriptGetConfiguration(HRESULT result, bool withObject);

// The configuration object of a host ("" for the local machine), made when first asked for;
// no reference is added.
IcfgdbConfiguration* configurationFor(const std::u16string& host);
// References that callers hold, over all objects.
int64_t heldReferences();

// ---- the object model: per host ("" for the local machine) devices and other objects ----
// Objects are named by ids counted from 1; 0 names none. Operations on an unknown id do nothing.
using tObjectID = uint32_t;

tObjectID addDevice(const std::u16string& host, const nQOBJ100::tGUID& guid,
                    const std::u16string& name);
// An object that is no device (a capability, an accessory, a port).
tObjectID addObject(const std::u16string& host);
// A new object that is a member of the class, appended to the device's capability list.
tObjectID addCapability(tObjectID device, const nQOBJ100::tGUID& classID);

// The stored value of a u32 property; reads of a property never set answer kCfgdbNotFound.
void setU32Property(tObjectID object, uint32_t key, uint32_t value);
// Reads and writes of the property answer `result` and change nothing.
void failU32Property(tObjectID object, uint32_t key, HRESULT result);
// The stored value; values that users write are stored by the configuration's commitChanges.
bool committedU32Property(tObjectID object, uint32_t key, uint32_t& value);

// getStorage and getDeviceGUID of the object answer `result` (S_OK undoes it).
void failStorage(tObjectID object, HRESULT result);
void failDeviceGUID(tObjectID object, HRESULT result);

void setObjectProperty(tObjectID object, uint32_t key, tObjectID target);
// Getting the object property answers `result` and no object.
void failObjectProperty(tObjectID object, uint32_t key, HRESULT result);
// A child of 0 (`addChild(parent, list, 0)`) is fetched as not found.
void addChild(tObjectID parent, uint32_t list, tObjectID child);
// The child count of the list answers `result`.
void failChildCount(tObjectID object, uint32_t list, HRESULT result);
// The child count of the list answers `count`, whatever the list holds (a store that
// overstates it).
void claimChildCount(tObjectID object, uint32_t list, uint32_t count);
// Getting the index-th child of the list answers `result` and no object.
void failChild(tObjectID object, uint32_t list, uint32_t index, HRESULT result);
// isMemberOfClass answers `result`.
void failClassMembership(tObjectID object, HRESULT result);
void addClassMembership(tObjectID object, const nQOBJ100::tGUID& classID);
void addConnectionObject(const std::u16string& host, const nQOBJ100::tGUID& guid, tObjectID object);

// A blob property with these bytes.
void setBlob(tObjectID object, uint32_t key, const std::vector<uint8_t>& bytes);
// Getting the blob answers `result`.
void failBlob(tObjectID object, uint32_t key, HRESULT result);
// Getting the blob succeeds without an object.
void blobWithoutObject(tObjectID object, uint32_t key);
// Reads deliver at most `limit` bytes, while the size query still answers the full length.
void limitBlobReads(tObjectID object, uint32_t key, uint32_t limit);
// The blob as users read it: the bytes written since the last commit, else the stored ones.
std::vector<uint8_t> blobBytes(tObjectID object, uint32_t key);
// The stored bytes only: what the configuration's commitChanges made of the writes.
std::vector<uint8_t> committedBlobBytes(tObjectID object, uint32_t key);
// Replacing the blob's bytes answers `result` and changes nothing (S_OK undoes it).
void failBlobReplacement(tObjectID object, uint32_t key, HRESULT result);
// getDeviceObject and commitChanges of the host's configuration answer `result` and change
// nothing (S_OK undoes it).
void failDeviceObject(const std::u16string& host, HRESULT result);
void failCommit(const std::u16string& host, HRESULT result);

std::u16string objectName(tObjectID object);
// The object itself, without a reference.
IcfgdbObject* objectFor(tObjectID object);
uint32_t objectReferences(tObjectID object);
uint32_t commitCount(const std::u16string& host);

// Every call on an object, blob or storage, in order (object 0: a storage or configuration).
struct tObjectCall {
    tObjectID object;
    std::string operation;
    uint32_t key;  // property key or list; 0 where none
    HRESULT answer;
};
std::vector<tObjectCall> objectCalls();

void reset();

}  // namespace nCFGDB::testing
