/*
 * Stores the settings of an output expression chain and the links between its stages; no sample
 * value is computed here. Each setter first looks at the status and leaves its stage alone when
 * that already holds a fatal error, so a caller can make a run of calls with one status and check
 * it at the end.
 */
#include "qexp/outputExpressions.h"

#include <new>

namespace nQMEX200 {

nQOBJ100::tClassIDWord iOutputExpression::kClassIDWord = &iOutputExpression::kClassIDWord;
void* iOutputExpression::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<iOutputExpression, nQOBJ100::tObject>(this, classID);
}

void iOutputExpression::setOutputPtr(const iOutputExpression* output, nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    // Only the pointer is kept, so the next stage has to outlive this link or be unlinked with
    // null.
    mOutput = output;
}

void tOutputLinearScaleExpression::setScalingValues(double slope, double intercept,
                                                    nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    mSlope = slope;
    mIntercept = intercept;
    // Counts accepted calls, even when the values are the same as before.
    ++mSetCount;
}

void tOutputPolynomialScaleExpression::setScalingValues(const std::vector<double>& coefficients,
                                                        nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    try {
        // The copy is the only step here that can run out of memory. Swapping it in afterwards
        // cannot fail, so the coefficients and the count change together or not at all.
        std::vector<double> copy(coefficients);
        mCoefficients.swap(copy);
        ++mSetCount;
    } catch (const std::bad_alloc&) {
        status._allocateImplementationObject(-50352, "qexp", "tOutputPolynomialScaleExpression", 0,
                                             nullptr);
    }
}

void tOutputLimitVerifyingExpression::setScaledLimits(double minimum, double maximum,
                                                      nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    mScaledMinimum = minimum;
    mScaledMaximum = maximum;
}

void tOutputLimitVerifyingExpression::setCoercedScaledLimits(double minimum, double maximum,
                                                             nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    mCoercedMinimum = minimum;
    mCoercedMaximum = maximum;
}

void tOutputDataSpecification::setPrimitiveID(uint32_t primitiveID, nQSTAT100::tStatus2& status) {
    if (!status.isFatal()) mPrimitiveID = primitiveID;
}

void tOutputDataSpecification::setByteOffset(uint32_t offset, nQSTAT100::tStatus2& status) {
    if (!status.isFatal()) mByteOffset = offset;
}

// The coding starts at 0, which is neither kUnipolarCoding nor kBipolarCoding, so a reader can
// tell that none was set.
void tOutputDataSpecification::setDataCoding(uint32_t coding, nQSTAT100::tStatus2& status) {
    if (!status.isFatal()) mDataCoding = coding;
}

}  // namespace nQMEX200
