// The configuration store's object model: devices reached through a host's configuration,
// properties, blobs and capabilities, with every reference accounted for.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cfgdb/cfgdbObjects.h"
#include "cfgdb/testing.h"
#include "support/tStandInFixture.h"

namespace {

namespace T = nCFGDB::testing;

const nQOBJ100::tGUID kDevice(0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8});
const nQOBJ100::tGUID kClass(0xAAAAAAAA, 0xBBBB, 0xCCCC, {8, 7, 6, 5, 4, 3, 2, 1});

class CfgdbObjectModel : public nQVELRU_TEST::tStandInFixture {};

TEST_F(CfgdbObjectModel, DevicesAreFoundPerHostAndEveryReferenceIsCounted) {
    const T::tObjectID local = T::addDevice(u"", kDevice, u"Dev1");
    // A device on another host with an all-zero GUID, so that looking up that GUID locally shows
    // whether the hosts are kept apart.
    T::addDevice(u"remote", nQOBJ100::tGUID(), u"Dev9");
    nCFGDB::IcfgdbConfiguration* configuration = T::configurationFor(u"");

    nCFGDB::IcfgdbObject* device = nullptr;
    ASSERT_EQ(configuration->getDeviceObject(kDevice, &device), S_OK);
    EXPECT_EQ(device, T::objectFor(local));
    // One reference is held, the one from getDeviceObject. The pointer from objectFor adds none,
    // so it must not be released.
    EXPECT_EQ(T::heldReferences(), 1);
    // The pointer starts as a non-null mark, so the check for null below proves that a failed
    // lookup clears it.
    nCFGDB::IcfgdbObject* other = reinterpret_cast<nCFGDB::IcfgdbObject*>(1);
    EXPECT_EQ(configuration->getDeviceObject(nQOBJ100::tGUID(), &other), nCFGDB::kCfgdbNotFound)
        << "the remote host's device is not the local one's";
    EXPECT_EQ(other, nullptr);

    nQOBJ100::tGUID guid;
    EXPECT_EQ(device->getDeviceGUID(&guid), S_OK);
    EXPECT_EQ(guid, kDevice);
    {
        // Copies of the holder add and drop references; the last one releases.
        nCFGDB::IcfgdbObjectEZPtr held = nCFGDB::IcfgdbObjectEZPtr::attach(device);
        // Two references after this copy mean that attach took over the one already held without
        // adding its own. Releasing the copy leaves one, which the remaining holder drops at the
        // end of the scope.
        nCFGDB::IcfgdbObjectEZPtr copy = held;
        EXPECT_EQ(T::objectReferences(local), 2u);
        copy.release();
        EXPECT_EQ(T::objectReferences(local), 1u);
    }
    EXPECT_EQ(T::heldReferences(), 0);
}

TEST_F(CfgdbObjectModel, PropertiesAnswerTheirValueTheirFailureOrNotFoundAndWritesWaitForCommit) {
    const T::tObjectID id = T::addDevice(u"", kDevice, u"Dev1");
    T::setU32Property(id, 0x58C00010, 0x5A50);
    // This property is scripted to answer E_FAIL, so a read that fails can be told apart from a
    // property that does not exist.
    T::failU32Property(id, 0x58C00025, E_FAIL);
    nCFGDB::IcfgdbObject* device = T::objectFor(id);

    uint32_t value = 7;
    EXPECT_EQ(device->getU32Property(0x58C00010, &value), S_OK);
    EXPECT_EQ(value, 0x5A50u);
    // Set again to a mark that no property holds; it must survive both failed reads that follow.
    value = 7;
    EXPECT_EQ(device->getU32Property(0x58C00025, &value), E_FAIL);
    EXPECT_EQ(device->getU32Property(0x1234, &value), nCFGDB::kCfgdbNotFound);
    EXPECT_EQ(value, 7u) << "a failed read writes nothing";

    EXPECT_EQ(device->setU32Property(0x58C003E8, 4096), S_OK);
    // The new value can be read back through the object straight away, although it is not yet
    // among the committed values.
    EXPECT_EQ(device->getU32Property(0x58C003E8, &value), S_OK);
    EXPECT_EQ(value, 4096u);
    // False means that no committed value exists yet. Only commitChanges moves the pending 4096
    // across, and that counts as one commit.
    EXPECT_FALSE(T::committedU32Property(id, 0x58C003E8, value));
    EXPECT_EQ(T::configurationFor(u"")->commitChanges(), S_OK);
    ASSERT_TRUE(T::committedU32Property(id, 0x58C003E8, value));
    EXPECT_EQ(value, 4096u);
    EXPECT_EQ(T::commitCount(u""), 1u);
}

TEST_F(CfgdbObjectModel, BlobsAnswerTheirSizeAndAtMostTheirBytes) {
    const T::tObjectID id = T::addDevice(u"", kDevice, u"Dev1");
    const T::tObjectID capability = T::addCapability(id, kClass);
    T::setBlob(capability, 0xE2C00014, {1, 2, 3, 4, 5});
    nCFGDB::IcfgdbObject* device = T::objectFor(id);

    uint32_t count = 0;
    ASSERT_EQ(device->getChildCount(nCFGDB::kCapabilityList, &count), S_OK);
    ASSERT_EQ(count, 1u);
    nCFGDB::IcfgdbObject* child = nullptr;
    ASSERT_EQ(device->getChild(nCFGDB::kCapabilityList, 0, &child), S_OK);
    uint32_t member = 0;
    EXPECT_EQ(child->isMemberOfClass(0, kClass, &member), S_OK);
    EXPECT_EQ(member, 1u);

    nCFGDB::IcfgdbBlob* blob = nullptr;
    ASSERT_EQ(child->getBlobProperty(0xE2C00014, &blob), S_OK);
    uint32_t read = 0;
    // With a null buffer and length 0, read only reports the size, so a caller can ask first and
    // then allocate.
    EXPECT_EQ(blob->read(nullptr, 0, &read), S_OK);
    EXPECT_EQ(read, 5u);
    // The buffer is three bytes longer than the blob. The 0xEE filling shows that read leaves the
    // bytes past the fifth untouched.
    std::vector<uint8_t> bytes(8, 0xEE);
    EXPECT_EQ(blob->read(bytes.data(), 8, &read), S_OK);
    EXPECT_EQ(read, 5u);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 0xEE, 0xEE, 0xEE}));

    // From here the blob reports 5 bytes but delivers 2, so a caller has to go by the count of the
    // actual read and not by the size it asked for earlier.
    T::limitBlobReads(capability, 0xE2C00014, 2);
    EXPECT_EQ(blob->read(nullptr, 0, &read), S_OK);
    EXPECT_EQ(read, 5u) << "a lying blob still claims its length";
    EXPECT_EQ(blob->read(bytes.data(), 5, &read), S_OK);
    EXPECT_EQ(read, 2u);

    const uint8_t replacement[] = {9, 9};
    EXPECT_EQ(blob->replaceBytes(replacement, 2), S_OK);
    EXPECT_EQ(T::blobBytes(capability, 0xE2C00014), (std::vector<uint8_t>{9, 9}));
    // Both pointers came from calls that hand over a reference, so each is released once; device
    // came from objectFor and is not.
    blob->Release();
    child->Release();

    T::failBlob(capability, 0xE2C00014, E_FAIL);
    blob = reinterpret_cast<nCFGDB::IcfgdbBlob*>(1);
    EXPECT_EQ(T::objectFor(capability)->getBlobProperty(0xE2C00014, &blob), E_FAIL);
    EXPECT_EQ(blob, nullptr);
    T::blobWithoutObject(capability, 0xE2C00014);
    // The call succeeds and still gives no blob, so checking the HRESULT is not enough: the
    // pointer has to be tested before use.
    EXPECT_EQ(T::objectFor(capability)->getBlobProperty(0xE2C00014, &blob), S_OK);
    EXPECT_EQ(blob, nullptr);
}

TEST_F(CfgdbObjectModel, BlobWritesAreStoredByTheCommitAndScriptedFailuresChangeNothing) {
    // This is the Windows access-denied code. HRESULT is signed, hence the cast from the unsigned
    // constant.
    constexpr HRESULT kDenied = static_cast<HRESULT>(0x80070005u);
    const T::tObjectID device = T::addDevice(u"", kDevice, u"Dev1");
    const T::tObjectID capability = T::addCapability(device, kClass);
    T::setBlob(capability, 0xE2C00014, {1, 2});
    nCFGDB::IcfgdbConfiguration* configuration = T::configurationFor(u"");
    nCFGDB::IcfgdbBlob* blob = nullptr;
    ASSERT_EQ(T::objectFor(capability)->getBlobProperty(0xE2C00014, &blob), S_OK);

    const uint8_t written[] = {7, 7, 7};
    T::failBlobReplacement(capability, 0xE2C00014, kDenied);
    EXPECT_EQ(blob->replaceBytes(written, 3), kDenied);
    EXPECT_EQ(T::blobBytes(capability, 0xE2C00014), (std::vector<uint8_t>{1, 2}));
    // Scripting S_OK removes the failure, so the same write goes through on the second try.
    T::failBlobReplacement(capability, 0xE2C00014, S_OK);
    EXPECT_EQ(blob->replaceBytes(written, 3), S_OK);
    uint32_t size = 0;
    EXPECT_EQ(blob->read(nullptr, 0, &size), S_OK);
    EXPECT_EQ(size, 3u) << "a reader sees what was written";
    // The blob has two states here: reads already give the three new bytes, while the committed
    // state keeps {1, 2} until a commit succeeds.
    EXPECT_EQ(T::committedBlobBytes(capability, 0xE2C00014), (std::vector<uint8_t>{1, 2}));

    T::failCommit(u"", kDenied);
    EXPECT_EQ(configuration->commitChanges(), kDenied);
    // A refused commit is not counted and leaves the stored bytes alone. The pending write is not
    // lost either: the next commit stores {7, 7, 7} without another replaceBytes.
    EXPECT_EQ(T::commitCount(u""), 0u);
    EXPECT_EQ(T::committedBlobBytes(capability, 0xE2C00014), (std::vector<uint8_t>{1, 2}));
    T::failCommit(u"", S_OK);
    EXPECT_EQ(configuration->commitChanges(), S_OK);
    EXPECT_EQ(T::committedBlobBytes(capability, 0xE2C00014), (std::vector<uint8_t>{7, 7, 7}));
    blob->Release();

    T::failDeviceObject(u"", kDenied);
    // Non-null again, to show that a scripted failure clears the output pointer just as a missing
    // device does.
    nCFGDB::IcfgdbObject* object = reinterpret_cast<nCFGDB::IcfgdbObject*>(1);
    EXPECT_EQ(configuration->getDeviceObject(kDevice, &object), kDenied);
    EXPECT_EQ(object, nullptr);
    T::failDeviceObject(u"", S_OK);
    ASSERT_EQ(configuration->getDeviceObject(kDevice, &object), S_OK);
    object->Release();
}

}  // namespace
