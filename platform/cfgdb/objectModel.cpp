// The store's object model: per host, objects with numbered properties, child lists, class
// membership and blobs, and one storage. The model owns every object; references only count.
#include "cfgdb/objectModel.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cfgdb/testing.h"

namespace nCFGDB {
namespace {

using testing::tObjectID;

// Declared ahead because a blob points back to the node that owns it.
class tNode;

// Keeps stored and pending content apart: users write to pending, commit moves it into bytes, and
// reads show pending first.
class tBlob final : public IcfgdbBlob {
  public:
    tBlob(tNode* owner, uint32_t key) : owner(owner), key(key) {}
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT read(void* buffer, uint32_t size, uint32_t* read) override;
    HRESULT replaceBytes(const void* bytes, uint32_t size) override;

    // What users read: the bytes written since the last commit, else the stored ones.
    const std::vector<uint8_t>& current() const { return pending ? *pending : bytes; }

    // Used to name the owning node in the journal. The node owns this blob through its entry, so
    // the pointer lives as long as the blob does.
    tNode* owner;
    uint32_t key;
    std::vector<uint8_t> bytes;                   // stored
    // An engaged but empty vector is a real write: the blob then reads as empty, while no value at
    // all falls back to the stored bytes.
    std::optional<std::vector<uint8_t>> pending;  // written by users, stored at commit
    HRESULT replaceResult = S_OK;                 // a scripted failure of replaceBytes
    // Caps reads that copy data but not the length query: a 10-byte blob with a limit of 4 reports
    // length 10 and delivers 4 bytes.
    uint32_t readLimit = UINT32_MAX;
    uint32_t references = 0;
};

class tStorage final : public IcfgdbStorage {
  public:
    explicit tStorage(std::u16string host) : host(std::move(host)) {}
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT getConnectionObject(const nQOBJ100::tGUID& guid, IcfgdbObject** object) override;

    std::u16string host;
    // Holds ids, not pointers. They are resolved at the time of the call, and an id that names no
    // node is answered as not found.
    std::map<std::array<uint8_t, 16>, tObjectID> connections;
    uint32_t references = 0;
};

struct tU32Entry {
    HRESULT result = S_OK;  // a failure answers this and changes nothing
    uint32_t value = 0;
};

// Gives three kinds of answer: a failure, success with a null blob, or success with the blob.
// Entries are made by blobEntry, which creates the blob even for the first two, so commit and the
// reference count use it without a null check.
struct tBlobEntry {
    HRESULT result = S_OK;
    bool withObject = true;
    std::unique_ptr<tBlob> blob;
};

// One store object, which carries both its data and the scripted failures that are checked before
// that data. Links to other nodes are ids, so nodes may refer to each other in cycles without
// owning each other.
class tNode final : public IcfgdbObject {
  public:
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT getU32Property(uint32_t key, uint32_t* value) override;
    HRESULT setU32Property(uint32_t key, uint32_t value) override;
    HRESULT getObjectProperty(uint32_t key, IcfgdbObject** object) override;
    HRESULT getChildCount(uint32_t list, uint32_t* count) override;
    HRESULT getChild(uint32_t list, uint32_t index, IcfgdbObject** child) override;
    HRESULT isMemberOfClass(uint32_t flags, const nQOBJ100::tGUID& classID,
                            uint32_t* isMember) override;
    HRESULT getStorage(IcfgdbStorage** storage) override;
    HRESULT getDeviceGUID(nQOBJ100::tGUID* guid) override;
    HRESULT getBlobProperty(uint32_t key, IcfgdbBlob** blob) override;

    tObjectID id = 0;
    std::u16string host;
    std::u16string name;
    bool hasGUID = false;
    nQOBJ100::tGUID guid;
    // The stored layer, which also carries scripted failures by key. User writes go to pending and
    // arrive here at commit.
    std::map<uint32_t, tU32Entry> u32;
    std::map<uint32_t, uint32_t> pending;  // written by users, stored at commit
    std::map<uint32_t, tObjectID> objects;
    std::map<uint32_t, std::vector<tObjectID>> children;
    std::set<std::array<uint8_t, 16>> classes;
    std::map<uint32_t, tBlobEntry> blobs;
    HRESULT storageResult = S_OK;                     // a scripted failure of getStorage
    HRESULT guidResult = S_OK;                        // a scripted failure of getDeviceGUID
    HRESULT classResult = S_OK;                       // a scripted failure of isMemberOfClass
    // In this map and the two other failure maps, the presence of an entry decides, not its code:
    // whatever result was put there is answered.
    std::map<uint32_t, HRESULT> objectFailures;       // by key
    std::map<uint32_t, HRESULT> childCountFailures;   // by list
    // Changes what getChildCount says but not what getChild accepts.
    std::map<uint32_t, uint32_t> claimedChildCounts;  // by list
    std::map<std::pair<uint32_t, uint32_t>, HRESULT> childFailures;  // by list and index
    uint32_t references = 0;
};

// Keeps what belongs to one machine. Its nodes are not listed here; they carry the host name and
// commit finds them by comparing it.
struct tHost {
    std::unique_ptr<tStorage> storage;
    std::map<std::array<uint8_t, 16>, tObjectID> devices;
    uint32_t commits = 0;
    HRESULT deviceObjectResult = S_OK;  // scripted failures of getDeviceObject and commitChanges
    HRESULT commitResult = S_OK;
};

struct tObjectModel {
    std::recursive_mutex mutex;
    // Grows at the end and is emptied as a whole by resetObjectModel, so an id stays valid until
    // then. Each node is allocated on its own, so its address survives growth of the vector.
    std::vector<std::unique_ptr<tNode>> nodes;  // id - 1
    std::map<std::u16string, tHost> hosts;
    std::vector<testing::tObjectCall> calls;
};

tObjectModel& model() {
    static tObjectModel instance;
    return instance;
}

using tLock = std::lock_guard<std::recursive_mutex>;

// Ids start at 1 and 0 means no object. With two nodes, id 2 gives nodes[1] and id 3 gives null.
// The caller must hold the mutex.
tNode* node(tObjectID id) {
    auto& nodes = model().nodes;
    return id == 0 || id > nodes.size() ? nullptr : nodes[id - 1].get();
}

// Creates the host on first mention, so an unknown host is not an error but an empty one. Its
// storage is made at the same time, which getStorage and objectModelReferences rely on.
tHost& hostLocked(const std::u16string& host) {
    tHost& entry = model().hosts[host];
    if (!entry.storage) entry.storage = std::make_unique<tStorage>(host);
    return entry;
}

// Records the call and passes the answer through, so a method can log and return in one statement.
// Failing to record does not change the answer. Object 0 marks calls made on a host or a storage
// instead of a node.
HRESULT journal(tObjectID object, const char* operation, uint32_t key, HRESULT answer) {
    try {
        model().calls.push_back({object, operation, key, answer});
    } catch (const std::exception&) {
    }
    return answer;
}

// Hands out an object with a reference; a null out pointer is refused.
HRESULT handOut(tObjectID source, const char* operation, uint32_t key, tObjectID target,
                IcfgdbObject** out) {
    if (out == nullptr) return journal(source, operation, key, kCfgdbInvalidArgument);
    *out = nullptr;
    // A missing link arrives here as target 0, which node() turns into null, so absent links and
    // unknown ids get the same answer.
    tNode* found = node(target);
    if (found == nullptr) return journal(source, operation, key, kCfgdbNotFound);
    // The count is raised directly because the caller already holds the mutex; the receiver owes
    // one Release.
    ++found->references;
    *out = found;
    return journal(source, operation, key, S_OK);
}

// The caller must hold the mutex. Reaching 0 frees nothing, so the pointer stays usable until the
// model is reset.
uint32_t release(uint32_t& references) {
    // The model owns the object; a release below zero is a caller's fault and is ignored.
    if (references > 0) --references;
    return references;
}

uint32_t tBlob::AddRef() {
    tLock lock(model().mutex);
    return ++references;
}

uint32_t tBlob::Release() {
    tLock lock(model().mutex);
    return release(references);
}

HRESULT tBlob::read(void* buffer, uint32_t size, uint32_t* read) {
    tLock lock(model().mutex);
    // Checked before the size, because the length query also writes its answer here.
    if (read == nullptr) return journal(owner->id, "blob.read", key, kCfgdbInvalidArgument);
    const std::vector<uint8_t>& shown = current();
    // This query ignores readLimit and comes before the buffer check, so a caller may pass a null
    // buffer to learn the length.
    if (size == 0) {
        *read = static_cast<uint32_t>(shown.size());
        return journal(owner->id, "blob.read", key, S_OK);
    }
    if (buffer == nullptr) return journal(owner->id, "blob.read", key, kCfgdbInvalidArgument);
    // The smallest of three numbers wins: with 10 bytes, a limit of 4 and a size of 6, n is 4;
    // with a size of 3, n is 3. A short read is still answered with S_OK, so callers must look at
    // *read.
    const uint32_t available = std::min<uint32_t>(static_cast<uint32_t>(shown.size()), readLimit);
    const uint32_t n = std::min(size, available);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (n > 0) std::memcpy(buffer, shown.data(), n);
    *read = n;
    return journal(owner->id, "blob.read", key, S_OK);
}

HRESULT tBlob::replaceBytes(const void* data, uint32_t size) {
    tLock lock(model().mutex);
    // Null with size 0 is allowed and makes the pending content empty.
    if (data == nullptr && size > 0)
        return journal(owner->id, "blob.replaceBytes", key, kCfgdbInvalidArgument);
    if (FAILED(replaceResult)) return journal(owner->id, "blob.replaceBytes", key, replaceResult);
    try {
        const auto* first = static_cast<const uint8_t*>(data);
        // Replaces earlier pending content as a whole. The stored bytes stay as they are until
        // commit.
        pending.emplace(first, first + size);
    } catch (const std::exception&) {
        return journal(owner->id, "blob.replaceBytes", key, E_FAIL);
    }
    return journal(owner->id, "blob.replaceBytes", key, S_OK);
}

uint32_t tStorage::AddRef() {
    tLock lock(model().mutex);
    return ++references;
}

uint32_t tStorage::Release() {
    tLock lock(model().mutex);
    return release(references);
}

HRESULT tStorage::getConnectionObject(const nQOBJ100::tGUID& guid, IcfgdbObject** object) {
    tLock lock(model().mutex);
    // Keyed by the 16 GUID bytes, so the lookup is an exact match.
    const auto found = connections.find(guid.bytes());
    const tObjectID target = found == connections.end() ? 0 : found->second;
    return handOut(0, "storage.getConnectionObject", 0, target, object);
}

uint32_t tNode::AddRef() {
    tLock lock(model().mutex);
    return ++references;
}

uint32_t tNode::Release() {
    tLock lock(model().mutex);
    return release(references);
}

// Looks in order at the scripted failure, the pending value and the stored value. With 5 stored
// and 7 written by a user, this answers 7, while committedU32Property still gives 5.
HRESULT tNode::getU32Property(uint32_t key, uint32_t* value) {
    tLock lock(model().mutex);
    if (value == nullptr) return journal(id, "getU32Property", key, kCfgdbInvalidArgument);
    const auto entry = u32.find(key);
    if (entry != u32.end() && FAILED(entry->second.result))
        return journal(id, "getU32Property", key, entry->second.result);
    const auto written = pending.find(key);
    if (written != pending.end()) {
        *value = written->second;
        return journal(id, "getU32Property", key, S_OK);
    }
    // Comes after the pending lookup, because a key that has only been written has no stored entry
    // until commit.
    if (entry == u32.end()) return journal(id, "getU32Property", key, kCfgdbNotFound);
    *value = entry->second.value;
    return journal(id, "getU32Property", key, S_OK);
}

// Accepts a key the object does not have yet; commit then creates it.
HRESULT tNode::setU32Property(uint32_t key, uint32_t value) {
    tLock lock(model().mutex);
    const auto entry = u32.find(key);
    // A key scripted to fail refuses writes too, and nothing becomes pending.
    if (entry != u32.end() && FAILED(entry->second.result))
        return journal(id, "setU32Property", key, entry->second.result);
    try {
        pending[key] = value;
    } catch (const std::exception&) {
        return journal(id, "setU32Property", key, E_FAIL);
    }
    return journal(id, "setU32Property", key, S_OK);
}

HRESULT tNode::getObjectProperty(uint32_t key, IcfgdbObject** object) {
    tLock lock(model().mutex);
    const auto failure = objectFailures.find(key);
    // A scripted failure wins over an existing link and clears the out pointer, so the caller does
    // not keep an old value.
    if (failure != objectFailures.end()) {
        if (object != nullptr) *object = nullptr;
        return journal(id, "getObjectProperty", key, failure->second);
    }
    const auto found = objects.find(key);
    return handOut(id, "getObjectProperty", key, found == objects.end() ? 0 : found->second,
                   object);
}

HRESULT tNode::getChildCount(uint32_t list, uint32_t* count) {
    tLock lock(model().mutex);
    if (count == nullptr) return journal(id, "getChildCount", list, kCfgdbInvalidArgument);
    const auto failure = childCountFailures.find(list);
    if (failure != childCountFailures.end())
        return journal(id, "getChildCount", list, failure->second);
    const auto claimed = claimedChildCounts.find(list);
    const auto found = children.find(list);
    *count = found == children.end() ? 0 : static_cast<uint32_t>(found->second.size());
    // A claimed count replaces the real one: with 2 children and a claim of 5, the caller is told
    // 5, but getChild refuses indexes 2 to 4 unless they have a scripted failure.
    if (claimed != claimedChildCounts.end()) *count = claimed->second;
    return journal(id, "getChildCount", list, S_OK);
}

HRESULT tNode::getChild(uint32_t list, uint32_t index, IcfgdbObject** child) {
    tLock lock(model().mutex);
    // Looked up before the range check, so a failure can also be scripted for an index the list
    // does not have.
    const auto failure = childFailures.find({list, index});
    if (failure != childFailures.end()) {
        if (child != nullptr) *child = nullptr;
        return journal(id, "getChild", list, failure->second);
    }
    const auto found = children.find(list);
    if (found == children.end() || index >= found->second.size()) {
        if (child != nullptr) *child = nullptr;
        return journal(id, "getChild", list, kCfgdbInvalidArgument);
    }
    // A listed id that names no node gives kCfgdbNotFound, while an index beyond the list gives
    // kCfgdbInvalidArgument above.
    return handOut(id, "getChild", list, found->second[index], child);
}

HRESULT tNode::isMemberOfClass(uint32_t /*flags*/, const nQOBJ100::tGUID& classID,
                               uint32_t* isMember) {
    tLock lock(model().mutex);
    if (isMember == nullptr) return journal(id, "isMemberOfClass", 0, kCfgdbInvalidArgument);
    // On failure *isMember is left untouched, so the caller must check the result first.
    if (FAILED(classResult)) return journal(id, "isMemberOfClass", 0, classResult);
    *isMember = classes.count(classID.bytes()) != 0 ? 1 : 0;
    return journal(id, "isMemberOfClass", 0, S_OK);
}

HRESULT tNode::getStorage(IcfgdbStorage** storage) {
    tLock lock(model().mutex);
    if (storage == nullptr) return journal(id, "getStorage", 0, kCfgdbInvalidArgument);
    *storage = nullptr;
    if (FAILED(storageResult)) return journal(id, "getStorage", 0, storageResult);
    // All nodes of a host share one storage, so references taken through different nodes add up in
    // one count.
    tStorage* own = hostLocked(host).storage.get();
    ++own->references;
    *storage = own;
    return journal(id, "getStorage", 0, S_OK);
}

HRESULT tNode::getDeviceGUID(nQOBJ100::tGUID* out) {
    tLock lock(model().mutex);
    if (out == nullptr) return journal(id, "getDeviceGUID", 0, kCfgdbInvalidArgument);
    // A scripted failure is answered even by an object that has no GUID.
    if (FAILED(guidResult)) return journal(id, "getDeviceGUID", 0, guidResult);
    if (!hasGUID) return journal(id, "getDeviceGUID", 0, kCfgdbNotFound);
    *out = guid;
    return journal(id, "getDeviceGUID", 0, S_OK);
}

HRESULT tNode::getBlobProperty(uint32_t key, IcfgdbBlob** blob) {
    tLock lock(model().mutex);
    if (blob == nullptr) return journal(id, "getBlobProperty", key, kCfgdbInvalidArgument);
    *blob = nullptr;
    const auto found = blobs.find(key);
    if (found == blobs.end()) return journal(id, "getBlobProperty", key, kCfgdbNotFound);
    tBlobEntry& entry = found->second;
    if (FAILED(entry.result)) return journal(id, "getBlobProperty", key, entry.result);
    // Without an object the answer is S_OK and *blob stays null, so success alone does not promise
    // a blob.
    if (entry.withObject) {
        ++entry.blob->references;
        *blob = entry.blob.get();
    }
    return journal(id, "getBlobProperty", key, entry.result);
}

// The caller must hold the mutex. The raw pointer stays good after the move, because only
// ownership passes to the vector.
tNode* newNode(const std::u16string& host) {
    auto created = std::make_unique<tNode>();
    tNode* raw = created.get();
    raw->host = host;
    model().nodes.push_back(std::move(created));
    // Taken after the append, so the first node gets id 1 and matches nodes[id - 1].
    raw->id = static_cast<tObjectID>(model().nodes.size());
    hostLocked(host);
    return raw;
}

// Creates the entry and an empty blob on first use, so scripting a failure or a limit also makes
// the property exist. The owner's address is stored, so it must be a node held by the model.
tBlobEntry& blobEntry(tNode& owner, uint32_t key) {
    tBlobEntry& entry = owner.blobs[key];
    if (!entry.blob) entry.blob = std::make_unique<tBlob>(&owner, key);
    return entry;
}

}  // namespace

namespace detail {

HRESULT deviceObject(const std::u16string& host, const nQOBJ100::tGUID& guid,
                     IcfgdbObject** object) {
    tLock lock(model().mutex);
    try {
        const tHost& entry = hostLocked(host);
        // The failure is scripted for the whole host and comes before the lookup, whether or not
        // the device exists.
        if (FAILED(entry.deviceObjectResult)) {
            if (object != nullptr) *object = nullptr;
            return journal(0, "getDeviceObject", 0, entry.deviceObjectResult);
        }
        const auto found = entry.devices.find(guid.bytes());
        return handOut(0, "getDeviceObject", 0, found == entry.devices.end() ? 0 : found->second,
                       object);
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

// Works on the whole host: a commit through its configuration stores the pending values of every
// node with that host name, not just the objects the caller touched.
HRESULT commit(const std::u16string& host) {
    tLock lock(model().mutex);
    try {
        tHost& entry = hostLocked(host);
        // Returns before anything is moved, so pending values survive a scripted failure and a
        // later commit can store them.
        if (FAILED(entry.commitResult)) return journal(0, "commitChanges", 0, entry.commitResult);
        for (auto& each : model().nodes) {
            if (each->host != host) continue;
            // Replaces the whole entry, so a failure scripted after the value was written is
            // cleared as well.
            for (const auto& [key, value] : each->pending) each->u32[key] = {S_OK, value};
            each->pending.clear();
            for (auto& [key, blob] : each->blobs) {
                // A blob without a pending write keeps its stored bytes.
                if (!blob.blob->pending) continue;
                blob.blob->bytes = std::move(*blob.blob->pending);
                // After the move the optional still holds a vector; without the reset, current()
                // would go on showing that one instead of the stored bytes.
                blob.blob->pending.reset();
            }
        }
        // Reached once all nodes are done, so commits that fail are not counted.
        ++entry.commits;
    } catch (const std::exception&) {
        return E_FAIL;
    }
    return journal(0, "commitChanges", 0, S_OK);
}

// Sums in 64 bits, since the 32-bit counts of many objects could overflow together.
int64_t objectModelReferences() {
    tLock lock(model().mutex);
    int64_t held = 0;
    for (const auto& each : model().nodes) {
        held += each->references;
        for (const auto& [key, entry] : each->blobs) held += entry.blob->references;
    }
    for (const auto& [host, entry] : model().hosts) held += entry.storage->references;
    return held;
}

// Frees nodes, blobs and storages whatever their counts. Pointers handed out before are then
// invalid, and ids start again at 1, so an old id may name a new node.
void resetObjectModel() {
    tLock lock(model().mutex);
    model().hosts.clear();
    model().nodes.clear();
    model().calls.clear();
}

}  // namespace detail

namespace testing {

tObjectID addDevice(const std::u16string& host, const nQOBJ100::tGUID& guid,
                    const std::u16string& name) {
    tLock lock(model().mutex);
    tNode* created = newNode(host);
    created->name = name;
    created->hasGUID = true;
    created->guid = guid;
    // Adding the same GUID to a host again points the lookup at the new node; the earlier one
    // stays reachable by its id.
    hostLocked(host).devices[guid.bytes()] = created->id;
    return created->id;
}

// The new node has no GUID and no links to it. Users reach it once it is set as a child, an object
// property or a connection object.
tObjectID addObject(const std::u16string& host) {
    tLock lock(model().mutex);
    return newNode(host)->id;
}

tObjectID addCapability(tObjectID device, const nQOBJ100::tGUID& classID) {
    tLock lock(model().mutex);
    tNode* owner = node(device);
    if (owner == nullptr) return 0;
    // owner stays valid while newNode grows the vector, because the vector moves pointers and not
    // the nodes.
    tNode* capability = newNode(owner->host);
    capability->classes.insert(classID.bytes());
    owner->children[kCapabilityList].push_back(capability->id);
    return capability->id;
}

// Writes the stored layer and clears a scripted failure. A value a user has pending still hides
// this one in reads, and commit will overwrite it.
void setU32Property(tObjectID object, uint32_t key, uint32_t value) {
    tLock lock(model().mutex);
    if (tNode* target = node(object)) target->u32[key] = {S_OK, value};
}

// Keeps the value of an existing key, so scripting S_OK later brings it back. A new key starts
// with value 0.
void failU32Property(tObjectID object, uint32_t key, HRESULT result) {
    tLock lock(model().mutex);
    if (tNode* target = node(object)) target->u32[key].result = result;
}

bool committedU32Property(tObjectID object, uint32_t key, uint32_t& value) {
    tLock lock(model().mutex);
    tNode* target = node(object);
    if (target == nullptr) return false;
    const auto found = target->u32.find(key);
    // A key that is scripted to fail counts as having no stored value, and the output is left
    // unchanged.
    if (found == target->u32.end() || FAILED(found->second.result)) return false;
    value = found->second.value;
    return true;
}

// The target is not checked here; an id that names no node shows up as kCfgdbNotFound when the
// property is read.
void setObjectProperty(tObjectID object, uint32_t key, tObjectID target) {
    tLock lock(model().mutex);
    if (tNode* owner = node(object)) owner->objects[key] = target;
}

// The order of the calls gives the child indexes, and adding a child twice lists it twice.
void addChild(tObjectID parent, uint32_t list, tObjectID child) {
    tLock lock(model().mutex);
    if (tNode* owner = node(parent)) owner->children[list].push_back(child);
}

void failObjectProperty(tObjectID object, uint32_t key, HRESULT result) {
    tLock lock(model().mutex);
    if (tNode* target = node(object)) target->objectFailures[key] = result;
}

void failChildCount(tObjectID object, uint32_t list, HRESULT result) {
    tLock lock(model().mutex);
    if (tNode* target = node(object)) target->childCountFailures[list] = result;
}

void claimChildCount(tObjectID object, uint32_t list, uint32_t count) {
    tLock lock(model().mutex);
    if (tNode* target = node(object)) target->claimedChildCounts[list] = count;
}

// Applies to one index, so the other children of the list can still be fetched.
void failChild(tObjectID object, uint32_t list, uint32_t index, HRESULT result) {
    tLock lock(model().mutex);
    if (tNode* target = node(object)) target->childFailures[{list, index}] = result;
}

void failClassMembership(tObjectID object, HRESULT result) {
    tLock lock(model().mutex);
    if (tNode* target = node(object)) target->classResult = result;
}

void addClassMembership(tObjectID object, const nQOBJ100::tGUID& classID) {
    tLock lock(model().mutex);
    if (tNode* target = node(object)) target->classes.insert(classID.bytes());
}

void addConnectionObject(const std::u16string& host, const nQOBJ100::tGUID& guid,
                         tObjectID object) {
    tLock lock(model().mutex);
    hostLocked(host).storage->connections[guid.bytes()] = object;
}

// Drops a user's pending write, unlike setU32Property, so the given bytes are what reads see at
// once. A read limit or a replacement failure scripted earlier stays in force.
void setBlob(tObjectID object, uint32_t key, const std::vector<uint8_t>& bytes) {
    tLock lock(model().mutex);
    tNode* owner = node(object);
    if (owner == nullptr) return;
    tBlobEntry& entry = blobEntry(*owner, key);
    entry.result = S_OK;
    entry.withObject = true;
    entry.blob->bytes = bytes;
    entry.blob->pending.reset();
}

void failStorage(tObjectID object, HRESULT result) {
    tLock lock(model().mutex);
    if (tNode* target = node(object)) target->storageResult = result;
}

void failDeviceGUID(tObjectID object, HRESULT result) {
    tLock lock(model().mutex);
    if (tNode* target = node(object)) target->guidResult = result;
}

// The bytes are kept, so a later success code makes the same content readable again.
void failBlob(tObjectID object, uint32_t key, HRESULT result) {
    tLock lock(model().mutex);
    if (tNode* owner = node(object)) blobEntry(*owner, key).result = result;
}

void blobWithoutObject(tObjectID object, uint32_t key) {
    tLock lock(model().mutex);
    if (tNode* owner = node(object)) {
        tBlobEntry& entry = blobEntry(*owner, key);
        entry.result = S_OK;
        entry.withObject = false;
    }
}

// With a limit of 0, reads that ask for data succeed with 0 bytes, while the length query still
// tells the full length.
void limitBlobReads(tObjectID object, uint32_t key, uint32_t limit) {
    tLock lock(model().mutex);
    if (tNode* owner = node(object)) blobEntry(*owner, key).blob->readLimit = limit;
}

// Reads the content directly: scripted failures and the read limit do not apply, and no call is
// recorded.
std::vector<uint8_t> blobBytes(tObjectID object, uint32_t key) {
    tLock lock(model().mutex);
    tNode* owner = node(object);
    if (owner == nullptr) return {};
    const auto found = owner->blobs.find(key);
    return found == owner->blobs.end() ? std::vector<uint8_t>{} : found->second.blob->current();
}

// Differs from blobBytes while a write is pending: it gives the content from before that write.
std::vector<uint8_t> committedBlobBytes(tObjectID object, uint32_t key) {
    tLock lock(model().mutex);
    tNode* owner = node(object);
    if (owner == nullptr) return {};
    const auto found = owner->blobs.find(key);
    return found == owner->blobs.end() ? std::vector<uint8_t>{} : found->second.blob->bytes;
}

// Affects later writes; content that is already pending is still stored at the next commit.
void failBlobReplacement(tObjectID object, uint32_t key, HRESULT result) {
    tLock lock(model().mutex);
    if (tNode* owner = node(object)) blobEntry(*owner, key).blob->replaceResult = result;
}

void failDeviceObject(const std::u16string& host, HRESULT result) {
    tLock lock(model().mutex);
    hostLocked(host).deviceObjectResult = result;
}

void failCommit(const std::u16string& host, HRESULT result) {
    tLock lock(model().mutex);
    hostLocked(host).commitResult = result;
}

std::u16string objectName(tObjectID object) {
    tLock lock(model().mutex);
    tNode* target = node(object);
    return target == nullptr ? std::u16string() : target->name;
}

// Adds no reference, so the caller must not release the pointer unless it adds one. An unknown id
// gives null.
IcfgdbObject* objectFor(tObjectID object) {
    tLock lock(model().mutex);
    return node(object);
}

uint32_t commitCount(const std::u16string& host) {
    tLock lock(model().mutex);
    // Uses find instead of hostLocked, so asking about a host does not create it.
    const auto found = model().hosts.find(host);
    return found == model().hosts.end() ? 0 : found->second.commits;
}

// Counts references on the node itself; those on its blobs are counted in objectModelReferences.
uint32_t objectReferences(tObjectID object) {
    tLock lock(model().mutex);
    tNode* target = node(object);
    return target == nullptr ? 0 : target->references;
}

// Returns a copy, so the caller can go through the journal without the lock while further calls
// are recorded.
std::vector<tObjectCall> objectCalls() {
    tLock lock(model().mutex);
    return model().calls;
}

}  // namespace testing
}  // namespace nCFGDB
