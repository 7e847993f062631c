// Test controls of the status library stand-in. Never included by the plug-in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qstat/iVariantReportable.h"

namespace nQSTAT100::testing {

struct tTraceLine {
    uint32_t level;
    std::string checkText;
    std::string component;
    std::string sourceFile;
    uint32_t line;
    uint32_t traceLevel;
    std::string message;
};
const std::vector<tTraceLine>& traceLines();
uint64_t evaluatedChecks();
void setChecksActive(bool active);

// A translator whose texts are recognisable tokens: "<open>", "<own>", "<sep>", "<empty>",
// "d:<value>", "u:<value>", "U:<value>", "s:<value>".
class tFakeTranslator : public iReportTranslator {
  public:
    explicit tFakeTranslator(bool withEmptyContainerText = true);
    ~tFakeTranslator() override;
    void getOpeningText(std::u16string& out) override;
    void appendOwnPart(std::u16string& out) override;
    void formatDouble(double value, std::u16string& out) override;
    void formatU32(uint32_t value, std::u16string& out) override;
    void formatU64(uint64_t value, std::u16string& out) override;
    void formatWideString(const std::u16string& value, std::u16string& out) override;
    void getSeparatorText(std::u16string& out) override;
    nQOBJ100::tObject* queryInterface(const void* classIDWord) override;

  private:
    class tEmpty;
    tEmpty* mEmpty;
};

void reset();

}  // namespace nQSTAT100::testing
