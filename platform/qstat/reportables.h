// Reportables of the status library.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qobj/tGUID.h"
#include "qstat/iVariantReportable.h"

namespace nQSTAT100 {

// An attribute id.
class tPropertyIDReportable : public iVariantReportable {
  public:
    // Explicit, so that a bare number passed where a reportable is expected does not silently turn
    // into an attribute id.
    explicit tPropertyIDReportable(uint32_t id) : mID(id) {}
    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    bool isEqual(const iVariantReportable& other, tStatus2& status) const override;
    void render(iReportTranslator& translator, std::u16string& out,
                tStatus2& status) const override;
    uint32_t getID() const { return mID; }

  private:
    uint32_t mID;
};

// One or several enum values of an attribute.
class tEnumPropertyReportable : public iVariantReportable {
  public:
    // The braces around value matter: mValues{5} is a list holding the single number 5, while
    // mValues(5) would be five zeros.
    tEnumPropertyReportable(uint32_t id, int32_t value) : mID(id), mValues{value}, mIsList(false) {}
    // Marks the values as a list whatever their number, so a vector of one value, or an empty one,
    // still differs through isList() from the single-value form.
    tEnumPropertyReportable(uint32_t id, const std::vector<int32_t>& values)
        : mID(id), mValues(values), mIsList(true) {}
    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    bool isEqual(const iVariantReportable& other, tStatus2& status) const override;
    void render(iReportTranslator& translator, std::u16string& out,
                tStatus2& status) const override;
    uint32_t getID() const { return mID; }
    const std::vector<int32_t>& getValues() const { return mValues; }
    bool isList() const { return mIsList; }

  private:
    uint32_t mID;
    std::vector<int32_t> mValues;
    bool mIsList;
};

// Carries a GUID as a member of its own, so the reportable stays valid after the GUID it was built
// from is gone.
class tGUIDReportable : public iVariantReportable {
  public:
    explicit tGUIDReportable(const nQOBJ100::tGUID& guid) : mGUID(guid) {}
    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    bool isEqual(const iVariantReportable& other, tStatus2& status) const override;
    void render(iReportTranslator& translator, std::u16string& out,
                tStatus2& status) const override;
    const nQOBJ100::tGUID& getGUID() const { return mGUID; }

  private:
    nQOBJ100::tGUID mGUID;
};

// A text, such as the name of a channel or line. Building one copies the text, which may throw
// std::bad_alloc; clone never does.
class tTextReportable : public iVariantReportable {
  public:
    // The text is taken by value and then moved: a caller's named string is copied once, at the
    // call, and a temporary is moved in without copying its characters.
    explicit tTextReportable(std::u16string text) : mText(std::move(text)) {}
    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    bool isEqual(const iVariantReportable& other, tStatus2& status) const override;
    void render(iReportTranslator& translator, std::u16string& out,
                tStatus2& status) const override;
    // Refers to the member itself, so the reference must not outlive this reportable.
    const std::u16string& getText() const { return mText; }

  private:
    std::u16string mText;
};

}  // namespace nQSTAT100
