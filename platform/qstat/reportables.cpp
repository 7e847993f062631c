/*
 * Implements the typed values of a status report: each can copy itself, compare itself with
 * another value and render itself as text. Cloning goes through one shared helper that turns an
 * allocation failure into a status code. Comparison first checks the concrete type, then the
 * fields. Rendering does nothing on a fatal status; otherwise numbers and text go through the
 * translator or are widened here into the output string.
 */
#include "qstat/reportables.h"

#include <string>

#include "qstat/tStatus2.h"

namespace nQSTAT100 {

// The word holds its own address, which gives each class a distinct identity without a central
// list of numbers.
nQOBJ100::tClassIDWord iVariantReportable::kClassIDWord = &iVariantReportable::kClassIDWord;
void* iVariantReportable::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<iVariantReportable, nQOBJ100::tObject>(this, classID);
}

nQOBJ100::tClassIDWord iReportableTranslatorForEmptyContainers::kClassIDWord =
    &iReportableTranslatorForEmptyContainers::kClassIDWord;
void* iReportableTranslatorForEmptyContainers::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<iReportableTranslatorForEmptyContainers, nQOBJ100::tObject>(
        this, classID);
}

namespace {
// Widens unit by unit with no decoding, so it suits ASCII text such as the digits it is given
// here.
std::u16string widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A copy, or null with -50352 when storage cannot be had: no exception leaves a clone.
template <class T>
nQOBJ100::iCloneable* cloneOrFail(const T& self, int32_t& status) {
    // A failure from an earlier step passes through unchanged, and nothing is allocated.
    if (status < 0) return nullptr;
    try {
        // T is the concrete class, so the copy keeps all its fields. Nothing here retains the
        // pointer; releasing it is up to the caller.
        return new T(self);
    } catch (const std::bad_alloc&) {
        status = -50352;
        return nullptr;
    }
}
}  // namespace

nQOBJ100::iCloneable* tPropertyIDReportable::clone(int32_t& status) const {
    return cloneOrFail(*this, status);
}
bool tPropertyIDReportable::isEqual(const iVariantReportable& other, tStatus2&) const {
    // The pointer form of the cast yields null for another kind of value, so a mismatch compares
    // unequal instead of throwing.
    auto* same = dynamic_cast<const tPropertyIDReportable*>(&other);
    return same != nullptr && same->mID == mID;
}
void tPropertyIDReportable::render(iReportTranslator& translator, std::u16string& out,
                                   tStatus2& status) const {
    if (status.isFatal()) return;
    translator.formatU32(mID, out);
}

nQOBJ100::iCloneable* tEnumPropertyReportable::clone(int32_t& status) const {
    return cloneOrFail(*this, status);
}
bool tEnumPropertyReportable::isEqual(const iVariantReportable& other, tStatus2&) const {
    auto* same = dynamic_cast<const tEnumPropertyReportable*>(&other);
    // The list flag counts too: a single value 5 and a one-element list holding 5 are unequal,
    // although both render alike.
    return same != nullptr && same->mID == mID && same->mValues == mValues &&
           same->mIsList == mIsList;
}
void tEnumPropertyReportable::render(iReportTranslator& translator, std::u16string& out,
                                     tStatus2& status) const {
    if (status.isFatal()) return;
    for (std::size_t i = 0; i < mValues.size(); ++i) {
        // Asked for only between values: {4, 7} requests one separator, while a single value or an
        // empty list requests none.
        if (i != 0) translator.getSeparatorText(out);
        out += widen(std::to_string(mValues[i]));
    }
}

nQOBJ100::iCloneable* tGUIDReportable::clone(int32_t& status) const {
    return cloneOrFail(*this, status);
}
bool tGUIDReportable::isEqual(const iVariantReportable& other, tStatus2&) const {
    auto* same = dynamic_cast<const tGUIDReportable*>(&other);
    return same != nullptr && same->mGUID == mGUID;
}
void tGUIDReportable::render(iReportTranslator&, std::u16string& out, tStatus2& status) const {
    if (status.isFatal()) return;
    // The GUID writes itself as narrow text, so it goes through a temporary before being appended
    // to the wide output.
    std::string text;
    mGUID.toString(text);
    out += widen(text);
}

nQOBJ100::iCloneable* tTextReportable::clone(int32_t& status) const {
    return cloneOrFail(*this, status);
}
bool tTextReportable::isEqual(const iVariantReportable& other, tStatus2&) const {
    auto* same = dynamic_cast<const tTextReportable*>(&other);
    return same != nullptr && same->mText == mText;
}
void tTextReportable::render(iReportTranslator& translator, std::u16string& out,
                             tStatus2& status) const {
    if (status.isFatal()) return;
    // The translator decides how the text is presented, so the stored string is handed over as it
    // is.
    translator.formatWideString(mText, out);
}

}  // namespace nQSTAT100
