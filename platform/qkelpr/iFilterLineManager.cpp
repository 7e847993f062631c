/*
 * Invokes the interface definition macro for iFilterLineManager with its qualified class name.
 */
#include "qkelpr/iFilterLineManager.h"

namespace nQKELPR100 {

QOBJ_DEFINE_INTERFACE(iFilterLineManager, "nQKELPR100::iFilterLineManager")

}  // namespace nQKELPR100
