// Typed values carried by the report items of a status description.
#pragma once
#include <cstdint>
#include <string>

#include "qobj/iCloneable.h"
#include "qobj/tObject.h"

namespace nQSTAT100 {

class tStatus2;
class iReportTranslator;

class iVariantReportable : public virtual nQOBJ100::iCloneableExternalizable,
                           public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    virtual bool isEqual(const iVariantReportable& other, tStatus2& status) const = 0;
    virtual void render(iReportTranslator& translator, std::u16string& out,
                        tStatus2& status) const = 0;
    // Externalisation of reportables is not part of this stand-in's stream contract.
    void writeExternal(nQOBJ100::iObjectWriter&, int32_t&) const override {}
    void readExternal(nQOBJ100::iObjectReader&, int32_t&) override {}
};

// Renders values: the status library decides the texts.
class iReportTranslator : public virtual nQOBJ100::tObject {
  public:
    virtual void getOpeningText(std::u16string& out) = 0;
    virtual void appendOwnPart(std::u16string& out) = 0;
    virtual void formatDouble(double value, std::u16string& out) = 0;
    virtual void formatU32(uint32_t value, std::u16string& out) = 0;
    virtual void formatU64(uint64_t value, std::u16string& out) = 0;
    virtual void formatWideString(const std::u16string& value, std::u16string& out) = 0;
    virtual void getSeparatorText(std::u16string& out) = 0;
    // The translator for empty containers when it has one (found by its class), else null.
    virtual nQOBJ100::tObject* queryInterface(const void* classIDWord) = 0;
};

class iReportableTranslatorForEmptyContainers : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    virtual void getEmptyContainerText(std::u16string& out) = 0;
};

}  // namespace nQSTAT100
