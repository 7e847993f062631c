/*
 * Finds a board model's attribute initializers by product id; the result points to twelve cells,
 * some possibly null.
 */
#include "qmiox/tModelAttributeInitializerTable.h"

namespace nQVELX100 {

const tAttributeInitializerFunction* findModelAttributeInitializers(
    const nQVELRLP100::tDeviceModelRecord& record) {
    for (const tModelAttributeInitializerRecord& row : kModelAttributeInitializerTable)
        if (row.productId == record.productId) return row.initializers;
    return nullptr;
}

}  // namespace nQVELX100
