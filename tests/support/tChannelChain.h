// Test doubles of a task's channel chain: a task facade that knows its channels by name, a
// plain link that answers interface queries from a table, and a scaling channel expert with a
// linear scaler (scaled = gain * raw + offset).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "qexp/iChannelTaskFacade.h"
#include "qexp/testing.h"
#include "qmiox/tChannelExpert.h"
#include "qmiox/tScalingChannelExpert.h"

namespace nQVELRU_TEST {

using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

// The framework's task facade with its channel lookup.
class tChannelTaskFacade : public nQEXP200::testing::tTaskFacade,
                           public nQEXP200::iChannelTaskFacade {
  public:
    void* ___CPPKRLDynamicCast(const void* classID) override;

    nQEXP200::iChannelExpert* getChannelExpertPtr(const tName& channel,
                                                  nQSTAT100::tStatus2& status) override;

    void addChannel(const tName& name, nQEXP200::iChannelExpert& head) {
        mChannels.emplace_back(name, &head);
    }
    // The lookup fails with the code (0 switches it off).
    void scriptLookupError(int32_t code) { mLookupError = code; }
    const std::vector<tName>& lookups() const { return mLookups; }

  protected:
    const void* _getClassIDWord() const override;

  private:
    std::vector<std::pair<tName, nQEXP200::iChannelExpert*>> mChannels;
    std::vector<tName> mLookups;
    int32_t mLookupError = 0;
};

// What the links of a chain were asked, in order: "<link name>:<what>".
using tChainLog = std::vector<std::string>;

// Answers channel attributes from a table, for every link of the chain.
class tAttributeTable {
  public:
    void add(nQEXP200::iAttribute& attribute) { mAttributes[attribute.getID()] = &attribute; }
    nQEXP200::iAttribute* find(nQATTR100::tAttributeID id) const;
    void scriptError(int32_t code) { mError = code; }
    // Null, or the scripted error.
    nQEXP200::iAttribute* query(nQATTR100::tAttributeID id, nQSTAT100::tStatus2& status) const;

  private:
    std::map<nQATTR100::tAttributeID, nQEXP200::iAttribute*> mAttributes;
    int32_t mError = 0;
};

// A channel expert without a scaler: its own interface answers come from a table.
class tLinkChannelExpert : public nQVELX100::tChannelExpert {
  public:
    tLinkChannelExpert(std::string label, tChainLog* log) : mLabel(std::move(label)), mLog(log) {}

    nQEXP200::iAttribute* queryChannelAttributePtr(nQATTR100::tAttributeID id, const tName&,
                                                   nQSTAT100::tStatus2& status) override {
        return attributes.query(id, status);
    }
    nQEXP200::iAttribute* queryChannelAttributePtr(nQATTR100::tAttributeID id,
                                                   nQSTAT100::tStatus2& status) override {
        return attributes.query(id, status);
    }
    void exportChannelAttributes(nQOBJ100::iObjectWriter&, nQSTAT100::tStatus2&) const override {}
    nQOBJ100::tObject* queryChannelExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                                   nQSTAT100::tStatus2& status) override;

    // The link answers the class with the object; a query for it may also fail with a code.
    void answer(const nQOBJ100::tClass& interfaceClass, nQOBJ100::tObject* object) {
        mAnswers.emplace_back(&interfaceClass, object);
    }
    void scriptQueryError(int32_t code) { mQueryError = code; }

    tAttributeTable attributes;

  private:
    std::string mLabel;
    tChainLog* mLog;
    std::vector<std::pair<const nQOBJ100::tClass*, nQOBJ100::tObject*>> mAnswers;
    int32_t mQueryError = 0;
};

// A scaling channel expert whose first stage is scaled = gain * raw + offset and whose second
// stage is its inverse.
class tLinearScalingChannelExpert : public nQVELX100::tScalingChannelExpert {
  public:
    tLinearScalingChannelExpert(std::string label, tChainLog* log, double gain, double offset)
        : mLabel(std::move(label)), mLog(log), mGain(gain), mOffset(offset) {}
    tLinearScalingChannelExpert(std::string label, tChainLog* log, double gain, double offset,
                                const tName& name, nQEXP200::iTaskFacade& facade,
                                nQEXP200::iChannelExpert* parent, nQSTAT100::tStatus2& status)
        : tScalingChannelExpert(name, facade, parent, status),
          mLabel(std::move(label)),
          mLog(log),
          mGain(gain),
          mOffset(offset) {}

    nQEXP200::iAttribute* queryChannelAttributePtr(nQATTR100::tAttributeID id, const tName&,
                                                   nQSTAT100::tStatus2& status) override {
        return attributes.query(id, status);
    }
    nQEXP200::iAttribute* queryChannelAttributePtr(nQATTR100::tAttributeID id,
                                                   nQSTAT100::tStatus2& status) override {
        return attributes.query(id, status);
    }
    void exportChannelAttributes(nQOBJ100::iObjectWriter&, nQSTAT100::tStatus2&) const override {}

    double scaleRawToScaled(double value, uint32_t boundSelector, uint32_t mode, uint32_t* flags,
                            nQSTAT100::tStatus2& status) override;
    double scaleScaledToRaw(double value, uint32_t boundSelector, uint32_t mode, uint32_t* flags,
                            nQSTAT100::tStatus2& status) override;
    void prepare(nQSTAT100::tStatus2& status) override;

    // Both stages write this into the flags they are given (nothing is written by default).
    void writeFlags(uint32_t value) {
        mWritesFlags = true;
        mFlagsValue = value;
    }
    // Every stage fails with the code (0 switches it off).
    void scriptStageError(int32_t code) { mStageError = code; }
    uint32_t prepareCount() const { return mPrepareCount; }

    tAttributeTable attributes;

  private:
    double _stage(const char* which, double value, double result, uint32_t boundSelector,
                  uint32_t mode, uint32_t* flags, nQSTAT100::tStatus2& status);

    std::string mLabel;
    tChainLog* mLog;
    double mGain;
    double mOffset;
    bool mWritesFlags = false;
    uint32_t mFlagsValue = 0;
    int32_t mStageError = 0;
    uint32_t mPrepareCount = 0;
};

// Links parent above child in both directions.
void linkChannels(nQEXP200::iChannelExpert& parent, nQVELX100::tChannelExpert& child,
                  nQEXP200::iTaskFacade& facade, const tName& name);

}  // namespace nQVELRU_TEST
