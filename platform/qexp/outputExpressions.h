// The framework's output expression chain, as small recorders: each stage keeps what it was
// last given and the stage its output goes to, so tests can read the chain a channel built.
#pragma once
#include <cstdint>
#include <vector>

#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQMEX200 {

// One stage of the chain; a stage hands its result to the stage set as its output.
class iOutputExpression : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    ~iOutputExpression() override = default;

    // Null ends the chain. Nothing with an error in the status.
    void setOutputPtr(const iOutputExpression* output, nQSTAT100::tStatus2& status);
    const iOutputExpression* getOutputPtr() const { return mOutput; }

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }

  private:
    const iOutputExpression* mOutput = nullptr;
};

// y = slope * x + intercept.
class tOutputLinearScaleExpression : public iOutputExpression {
  public:
    void setScalingValues(double slope, double intercept, nQSTAT100::tStatus2& status);
    double getSlope() const { return mSlope; }
    double getIntercept() const { return mIntercept; }
    uint32_t getSetCount() const { return mSetCount; }

  private:
    double mSlope = 1.0;
    double mIntercept = 0.0;
    uint32_t mSetCount = 0;
};

// y = c0 + c1 x + c2 x^2 + ...; the coefficients are copied (-50352 without storage, the old
// ones kept).
class tOutputPolynomialScaleExpression : public iOutputExpression {
  public:
    void setScalingValues(const std::vector<double>& coefficients, nQSTAT100::tStatus2& status);
    const std::vector<double>& getCoefficients() const { return mCoefficients; }
    uint32_t getSetCount() const { return mSetCount; }

  private:
    std::vector<double> mCoefficients;
    uint32_t mSetCount = 0;
};

// Refuses values outside the scaled limits; values inside the coerced limits pass unchanged.
class tOutputLimitVerifyingExpression : public iOutputExpression {
  public:
    void setScaledLimits(double minimum, double maximum, nQSTAT100::tStatus2& status);
    void setCoercedScaledLimits(double minimum, double maximum, nQSTAT100::tStatus2& status);
    double getScaledMinimum() const { return mScaledMinimum; }
    double getScaledMaximum() const { return mScaledMaximum; }
    double getCoercedScaledMinimum() const { return mCoercedMinimum; }
    double getCoercedScaledMaximum() const { return mCoercedMaximum; }

  private:
    double mScaledMinimum = 0.0;
    double mScaledMaximum = 0.0;
    double mCoercedMinimum = 0.0;
    double mCoercedMaximum = 0.0;
};

// Where the raw data of a channel goes: the writer's primitive, the byte offset in a sample
// aggregate and the coding (3 unipolar, 4 bipolar).
class tOutputDataSpecification : public iOutputExpression {
  public:
    static constexpr uint32_t kUnipolarCoding = 3;
    static constexpr uint32_t kBipolarCoding = 4;

    void setPrimitiveID(uint32_t primitiveID, nQSTAT100::tStatus2& status);
    void setByteOffset(uint32_t offset, nQSTAT100::tStatus2& status);
    void setDataCoding(uint32_t coding, nQSTAT100::tStatus2& status);
    uint32_t getPrimitiveID() const { return mPrimitiveID; }
    uint32_t getByteOffset() const { return mByteOffset; }
    uint32_t getDataCoding() const { return mDataCoding; }

  private:
    uint32_t mPrimitiveID = 0xFFFFFFFF;
    uint32_t mByteOffset = 0;
    uint32_t mDataCoding = 0;
};

}  // namespace nQMEX200
