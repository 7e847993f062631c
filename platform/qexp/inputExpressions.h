// The measurement library's input expression chain: a data specification that says where a
// channel's raw samples sit in a scan, and scaling stages that each take one input. The stages
// keep what they were given, for tests to read.
#pragma once
#include <cstdint>
#include <vector>

#include "qstat/tStatus2.h"

namespace nQMEX200 {

class iInputExpression {
  public:
    virtual ~iInputExpression() = default;
};

class tInputDataSpecification : public iInputExpression {
  public:
    uint32_t getScanSize() const { return mScanSize; }             // slot 3
    uint32_t getByteOffset() const { return mByteOffset; }         // slot 4
    uint32_t getProtocolValue() const { return mByteOffset; }      // slot 5
    void setScanSize(uint32_t bytes) { mScanSize = bytes; }        // slot 7
    void setByteOffset(uint32_t offset) { mByteOffset = offset; }  // slot 8
    void setTypeCode(uint32_t code) { mTypeCode = code; }          // slot 9
    uint32_t getTypeCode() const { return mTypeCode; }

  private:
    uint32_t mScanSize = 0;
    uint32_t mByteOffset = 0;
    uint32_t mTypeCode = 0;
};

// A stage over one input; null until linked.
class tInputScaleExpression : public iInputExpression {
  public:
    void setInputPtr(const iInputExpression* input) { mInput = input; }
    const iInputExpression* getInputPtr() const { return mInput; }

  private:
    const iInputExpression* mInput = nullptr;
};

class tInputPolynomialScaleExpression : public tInputScaleExpression {
  public:
    // Lowest order first; -50352 (values kept) when the copy cannot be had.
    void setScalingValues(const std::vector<double>& coefficients, nQSTAT100::tStatus2& status);
    const std::vector<double>& getCoefficients() const { return mCoefficients; }

  private:
    std::vector<double> mCoefficients;
};

class tInputPieceWisePolynomialScaleExpression : public tInputScaleExpression {
  public:
    void setScalingValues(const std::vector<std::vector<double>>& segments,
                          const std::vector<double>& breakpoints, nQSTAT100::tStatus2& status);
    const std::vector<std::vector<double>>& getSegments() const { return mSegments; }
    const std::vector<double>& getBreakpoints() const { return mBreakpoints; }

  private:
    std::vector<std::vector<double>> mSegments;
    std::vector<double> mBreakpoints;
};

class tInputLinearScaleExpression : public tInputScaleExpression {
  public:
    void setScalingValues(double multiplier, double offset, nQSTAT100::tStatus2& status);
    double getMultiplier() const { return mMultiplier; }
    double getOffset() const { return mOffset; }

  private:
    double mMultiplier = 1.0;
    double mOffset = 0.0;
};

}  // namespace nQMEX200
