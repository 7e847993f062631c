/*
 * Turns each translator call into a short, fixed token appended to the output, so a rendered text
 * shows which calls were made and in what order. Output is only ever appended, never cleared, so
 * the tokens of successive calls build up in one string. The helper for empty containers is a
 * separate object, owned by the translator and reached through queryInterface.
 */
#include <cstdio>
#include <string>

#include "qstat/testing.h"

namespace nQSTAT100::testing {
namespace {
// Widens char by char without decoding, which is right only for ASCII; the tokens and formatted
// numbers here are ASCII.
void append(std::u16string& out, const std::string& text) { out.append(text.begin(), text.end()); }
}  // namespace

class tFakeTranslator::tEmpty : public iReportableTranslatorForEmptyContainers {
  public:
    void getEmptyContainerText(std::u16string& out) override { append(out, "<empty>"); }
};

// Without the helper mEmpty stays null, and queryInterface then answers null as for an unsupported
// interface.
tFakeTranslator::tFakeTranslator(bool withEmptyContainerText)
    : mEmpty(withEmptyContainerText ? new tEmpty : nullptr) {}
tFakeTranslator::~tFakeTranslator() { delete mEmpty; }
void tFakeTranslator::getOpeningText(std::u16string& out) { append(out, "<open>"); }
void tFakeTranslator::appendOwnPart(std::u16string& out) { append(out, "<own>"); }
void tFakeTranslator::formatDouble(double value, std::u16string& out) {
    char text[64];
    // 17 significant digits tell any two different doubles apart: 0.5 gives "d:0.5", but 0.1 gives
    // "d:0.10000000000000001".
    std::snprintf(text, sizeof text, "d:%.17g", value);
    append(out, text);
}
void tFakeTranslator::formatU32(uint32_t value, std::u16string& out) {
    append(out, "u:" + std::to_string(value));
}
void tFakeTranslator::formatU64(uint64_t value, std::u16string& out) {
    append(out, "U:" + std::to_string(value));
}
void tFakeTranslator::formatWideString(const std::u16string& value, std::u16string& out) {
    append(out, "s:");
    // The value is UTF-16 already and goes in unchanged, so characters beyond ASCII survive.
    out += value;
}
void tFakeTranslator::getSeparatorText(std::u16string& out) { append(out, "<sep>"); }
nQOBJ100::tObject* tFakeTranslator::queryInterface(const void* classIDWord) {
    // Interfaces are told apart by the address of their class ID word, not by its content. The
    // answered object still belongs to the translator and must not be deleted by the caller.
    if (mEmpty != nullptr && classIDWord == &iReportableTranslatorForEmptyContainers::kClassIDWord)
        return mEmpty;
    return nullptr;
}

}  // namespace nQSTAT100::testing
