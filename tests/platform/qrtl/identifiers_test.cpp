/*
 * Checks the identifier classes: defaults, comparison, copying, cloning and the external form
 * written to a stream and read back. A shared switch makes string allocations fail; tests turn it
 * on only around the step under test. Constructors that take a status report the failure there,
 * while the default constructor and copies can only keep it in a flag on the object. Reading and
 * writing use a plain integer code that must not be negative on entry.
 */
#include <gtest/gtest.h>

#include <memory>

#include "qobj/testing.h"
#include "qrtl/tEnvironmentID.h"
#include "qrtl/tGeneralIdentifier.h"
#include "qrtl/testing.h"
#include "support/tStandInFixture.h"

namespace nQRTL100 {
namespace {

using tIdentifierTest = nQVELRU_TEST::tStandInFixture;

const nQOBJ100::tGUID kDevice(0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8});

TEST_F(tIdentifierTest, Defaults) {
    EXPECT_EQ(tNumberIdentifier().getNumber(), -1);
    tGeneralIdentifier general;
    EXPECT_TRUE(general.getGUID().isZero());
    EXPECT_EQ(general.getPrimitiveTypeName(), "");
    EXPECT_EQ(general.getNumber(), -1);
    EXPECT_FALSE(general.isAllocationFailed());
    tEnvironmentID environment;
    EXPECT_EQ(environment.getKind(), 0u);
    EXPECT_EQ(environment.getNumber(), 0u);
    EXPECT_EQ(environment.getHostname(), "");
}

TEST_F(tIdentifierTest, GeneralIdentifierCopiesCompareAndClone) {
    nQSTAT100::tStatus2 status;
    tGeneralIdentifier id(kDevice, "AIADC", 3, status);
    ASSERT_EQ(status.code, 0);
    tGeneralIdentifier copy(id);
    EXPECT_TRUE(copy == id);
    EXPECT_EQ(copy.getPrimitiveTypeName(), "AIADC");
    EXPECT_EQ(copy.getNumber(), 3);
    EXPECT_EQ(copy.getGUID(), kDevice);
    // equalTo answers 1 or 0 and accepts identifiers of other classes too.
    EXPECT_EQ(copy.equalTo(id), 1u);
    // Equal identifiers must hash alike, or a hashed lookup would miss them.
    EXPECT_EQ(copy.getHashCode(), id.getHashCode());

    tGeneralIdentifier other(kDevice, "AIADc", 3, status);
    EXPECT_FALSE(other == id) << "names compare with case";
    EXPECT_EQ(other.equalTo(id), 0u);
    tGeneralIdentifier assigned;
    assigned = other;
    // Through this reference the next line assigns the object to itself, which must not lose the
    // stored name.
    const tGeneralIdentifier& self = assigned;
    assigned = self;
    EXPECT_TRUE(assigned == other);

    // An identifier of another class never equals.
    EXPECT_EQ(tNumberIdentifier(3).equalTo(id), 0u);
    // The comparison above also had 3 on both sides, so the differing class alone made it fail.
    EXPECT_EQ(tNumberIdentifier(3).equalTo(tNumberIdentifier(3)), 1u);

    int32_t code = 0;
    std::unique_ptr<nQOBJ100::iCloneable> clone(id.clone(code));
    // The clone comes back as a general interface; the cast shows that it kept its concrete class.
    auto* cloned = dynamic_cast<tGeneralIdentifier*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_TRUE(*cloned == id);
    // With an error already in the code, clone creates nothing and returns null.
    int32_t failed = -1;
    EXPECT_EQ(id.clone(failed), nullptr);
}

TEST_F(tIdentifierTest, GeneralIdentifierReportsAFailedNameCopy) {
    testing::failStringAllocations(true);
    nQSTAT100::tStatus2 status;
    tGeneralIdentifier id(kDevice, "AODAC", 2, status);
    // Turned off before the checks, so that only the constructor above meets the failure.
    testing::failStringAllocations(false);
    EXPECT_EQ(status.code, -50352);
    EXPECT_STREQ(status.getComponent(), "qvelru");
    EXPECT_STREQ(status.getSourceFile(), "includes/qrtl/tStringIdentifier");
    EXPECT_EQ(status.getLine(), 126u);
    EXPECT_TRUE(id.isAllocationFailed());

    // A copy that succeeds clears the flag.
    tGeneralIdentifier good(kDevice, "AODAC", 2, status);
    id = good;
    EXPECT_FALSE(id.isAllocationFailed());
}

TEST_F(tIdentifierTest, EnvironmentIdsCompareByExactBytes) {
    nQSTAT100::tStatus2 status;
    tEnvironmentID a(1, 0, status);
    a.setHostname("RackHost", status);
    tEnvironmentID b(a);
    EXPECT_FALSE(a != b);
    b.setHostname("rackhost", status);
    EXPECT_TRUE(a != b) << "host names differing in case";
    // The old name is a prefix of the new one, so the length has to count as well.
    b.setHostname("RackHost2", status);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a != tEnvironmentID(2, 0, status));
    // Same kind and host name as a; only the number differs.
    tEnvironmentID c(1, 10, status);
    c.setHostname("RackHost", status);
    EXPECT_TRUE(a != c);
    c = a;
    EXPECT_FALSE(a != c);
    EXPECT_EQ(status.code, 0);
}

TEST_F(tIdentifierTest, EnvironmentIdAllocationFailures) {
    testing::failStringAllocations(true);
    nQSTAT100::tStatus2 status;
    tEnvironmentID withStatus(2, 0, status);
    EXPECT_EQ(status.code, -50352);
    EXPECT_STREQ(status.getSourceFile(), "tEnvironmentID");
    EXPECT_EQ(status.getLine(), 68u);
    // The kind is stored even though the host name could not be allocated.
    EXPECT_EQ(withStatus.getKind(), 2u);
    EXPECT_TRUE(withStatus.isAllocationFailed());

    nQSTAT100::tStatus2 failed;
    // An error already in the status is kept, and the allocation failure does not replace it.
    failed.code = -9;
    tEnvironmentID notReported(2, 0, failed);
    EXPECT_EQ(failed.code, -9);

    // The default constructor and the copies only keep the flag.
    tEnvironmentID byDefault;
    EXPECT_TRUE(byDefault.isAllocationFailed());
    testing::failStringAllocations(false);
    tEnvironmentID good(1, 0, failed);
    // The source was built with the switch off, so the flag on the copy comes from the copy's own
    // allocation.
    testing::failStringAllocations(true);
    tEnvironmentID copy(good);
    EXPECT_TRUE(copy.isAllocationFailed());
    testing::failStringAllocations(false);
    copy = good;
    EXPECT_FALSE(copy.isAllocationFailed());
}

TEST_F(tIdentifierTest, ExternalFormsReadBack) {
    using V = nQOBJ100::tStreamValue;
    nQSTAT100::tStatus2 status;
    const tGeneralIdentifier id(kDevice, "AIADC", 7, status);
    nQOBJ100::tRecordingObjectWriter writer;
    int32_t code = 0;
    id.writeExternal(writer, code);
    // The GUID goes out as four 32-bit words. The two 16-bit fields share one with the first in
    // the low half, 0x5566 and 0x7788 giving 0x77885566, and the bytes 1, 2, 3, 4 give 0x04030201.
    EXPECT_EQ(writer.tape(),
              (nQOBJ100::tTape{V::u32(0x11223344), V::u32(0x77885566), V::u32(0x04030201),
                               V::u32(0x08070605), V::string("AIADC"), V::i32(7)}));
    tGeneralIdentifier back;
    nQOBJ100::tBytesObjectReader reader(writer);
    back.readExternal(reader, code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(back == id);

    tEnvironmentID environment(2, 10, status);
    environment.setHostname("rack-7", status);
    nQOBJ100::tRecordingObjectWriter envWriter;
    environment.writeExternal(envWriter, code);
    // Kind, number and host name, in this order; the reader depends on it.
    EXPECT_EQ(envWriter.tape(), (nQOBJ100::tTape{V::u32(2), V::u32(10), V::string("rack-7")}));
    tEnvironmentID envBack;
    nQOBJ100::tBytesObjectReader envReader(envWriter);
    envBack.readExternal(envReader, code);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(envBack != environment);

    // A truncated stream fails and leaves what could not be read.
    const std::vector<uint8_t> cut(writer.bytes().begin(), writer.bytes().end() - 2);
    nQOBJ100::tBytesObjectReader cutReader(cut);
    tGeneralIdentifier partial;
    partial.readExternal(cutReader, code);
    EXPECT_EQ(code, nQOBJ100::testing::kStreamEnded);
    EXPECT_EQ(partial.getNumber(), -1);

    // A name that was never stored is not written as an empty one.
    testing::failStringAllocations(true);
    tGeneralIdentifier failed(kDevice, "AIADC", 7, status);
    testing::failStringAllocations(false);
    nQOBJ100::tRecordingObjectWriter failedWriter;
    // A new variable is needed, because code still holds the stream error and would stop the write
    // before it reached the name.
    int32_t failedCode = 0;
    failed.writeExternal(failedWriter, failedCode);
    // Written as an empty string, the name would read back as a different but valid-looking
    // identifier, so the write fails with the allocation error.
    EXPECT_EQ(failedCode, -50352);
}

}  // namespace
}  // namespace nQRTL100
