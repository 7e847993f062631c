/*
 * Checks how a 32-bit property is read from a configuration store object and how failures reach
 * the caller's status. Each test prepares a simulated device, reads through an object made from
 * its id, and compares both the returned value and the status. A failure returns 0, so the status
 * code is what separates it from a stored zero.
 */
#include "qmior/getCfgdbU32Property.h"

#include <gtest/gtest.h>

#include "cfgdb/testing.h"
#include "qmior/status.h"
#include "support/tStandInFixture.h"

namespace {

namespace T = nCFGDB::testing;

class GetCfgdbU32Property : public nQVELRU_TEST::tStandInFixture {};

TEST_F(GetCfgdbU32Property, AnswersTheValueOrMapsTheStoresFailure) {
    const T::tObjectID id = T::addDevice(u"", nQOBJ100::tGUID(), u"Dev1");
    T::setU32Property(id, 0x58C00025, 1);
    T::failU32Property(id, 0x58C00021, nCFGDB::kCfgdbNotFound);
    T::failU32Property(id, 0x58C00015, E_FAIL);
    struct tCase {
        const char* what;
        uint32_t key;
        uint32_t expected;
        int32_t code;
    };
    // A not-found answer becomes -50401, whether it was injected or the property was never set.
    // Another failure such as E_FAIL passes through as it is.
    const tCase cases[] = {
        {"stored value", 0x58C00025, 1, 0},
        {"store's not-found answer", 0x58C00021, 0, -50401},
        {"a property never stored", 0x58C003E8, 0, -50401},
        {"any other failure is the code", 0x58C00015, 0, E_FAIL},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        nQSTAT100::tStatus2 status;
        EXPECT_EQ(nQVELX100::getCfgdbU32Property(T::objectFor(id), c.key, status), c.expected);
        EXPECT_EQ(status.code, c.code);
        if (c.code != 0) {
            EXPECT_STREQ(status.getComponent(), "qvelru");
        }
    }
}

TEST_F(GetCfgdbU32Property, NullObjectFailsAndAnErrorInTheStatusAsksNothing) {
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(nQVELX100::getCfgdbU32Property(nCFGDB::IcfgdbObjectEZPtr(), 0x58C00025, status), 0u);
    EXPECT_EQ(status.code, -50004);

    const T::tObjectID id = T::addDevice(u"", nQOBJ100::tGUID(), u"Dev1");
    T::setU32Property(id, 0x58C00025, 1);
    nQSTAT100::tStatus2 failed;
    nQVELR100::setError(failed, -200000, "test", 1);
    EXPECT_EQ(nQVELX100::getCfgdbU32Property(T::objectFor(id), 0x58C00025, failed), 0u);
    EXPECT_EQ(failed.code, -200000);
    // The property is stored and readable, so the 0 comes from the earlier error alone. The empty
    // call list shows that the object was not even asked.
    EXPECT_TRUE(T::objectCalls().empty());

    // A positive code is a warning: the read goes ahead, and its success does not erase the 1234.
    nQSTAT100::tStatus2 warned;
    nQVELR100::setWarning(warned, 1234, "test", 1);
    EXPECT_EQ(nQVELX100::getCfgdbU32Property(T::objectFor(id), 0x58C00025, warned), 1u);
    EXPECT_EQ(warned.code, 1234);
}

}  // namespace
