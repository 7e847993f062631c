// Report items the experts add to descriptions.
#include "qmior/reportItems.h"

#include <gtest/gtest.h>

#include "qmior/tGenericStatusDescription.h"
#include "qstat/tIntrinsicTypeReportable.h"
#include "support/globalAllocationFailure.h"
#include "support/tStandInFixture.h"

namespace {

class ReportItems : public nQVELRU_TEST::tStandInFixture {};

TEST_F(ReportItems, AU64ItemCarriesTheWholeValue) {
    nQSTAT100::tStatus2 status;
    {
        nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
        // The value needs 33 bits, so a cut to 32 would leave 0x23456789 and be noticed.
        nQVELX100::addU64ReportItem(description, 153, 0x123456789ull, status);
        EXPECT_EQ(status.code, 0);
        const auto& items = description.getItems();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].kind, 153u);
        // The cast to a reference throws when the item was stored as another type, so this checks
        // the item's type as well as its value.
        EXPECT_EQ(
            dynamic_cast<const nQSTAT100::tIntrinsicTypeReportable<uint64_t>&>(*items[0].value)
                .getValues(),
            std::vector<uint64_t>{0x123456789ull});
    }
    // Nothing over an error; -50352 when the item cannot be had.
    nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
    nQSTAT100::tStatus2 failed;
    // A bare code without details is enough to hold the item back.
    failed.code = -1;
    nQVELX100::addU64ReportItem(description, 153, 1, failed);
    EXPECT_TRUE(description.getItems().empty());
    {
        // The status is still at success here, so the -50352 checked below can only come from this
        // failed allocation.
        nQVELRU_TEST::tFailNthGlobalAllocation failure(1);
        nQVELX100::addU64ReportItem(description, 153, 1, status);
    }
    EXPECT_EQ(status.code, -50352);
}

}  // namespace
