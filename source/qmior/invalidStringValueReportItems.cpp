#include "qmior/invalidStringValueReportItems.h"

#include <new>

#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qstat/reportables.h"

namespace nQVELX100 {

void addInvalidStringValueReportItems(const std::u16string& requested, uint32_t attributeID,
                                      const std::vector<std::u16string>& validValues,
                                      nQSTAT100::tStatus2Description& description,
                                      nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    // The item helpers catch their own failures; the copy of the requested string handed to
    // one of them is made here.
    try {
        nQVELR100::setCode(
            status, description.addReportItem(nQVELR100::nQGLORN_1_0::kItemAttributeID,
                                              nQSTAT100::tPropertyIDReportable(attributeID)));
        addWStringReportItem(nQVELR100::nQGLORN_1_0::kItemRequestedValue, requested, description,
                             status);
        addWStringListReportItem(validValues, description, status);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
}

}  // namespace nQVELX100
