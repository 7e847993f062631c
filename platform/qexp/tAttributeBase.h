// The part every typed attribute shares: id, owner, strategies, change word and state.
#pragma once
#include <cstdint>

#include "qexp/iAttribute.h"

namespace nQEXP200 {

class tAttributeBase : public iAttribute {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    explicit tAttributeBase(nQATTR100::tAttributeID id = 0) : mID(id) {}
    tAttributeBase(const tAttributeBase&) = delete;
    tAttributeBase& operator=(const tAttributeBase&) = delete;
    ~tAttributeBase() override;

    nQATTR100::tAttributeID getID() const override { return mID; }
    // For an attribute built before its owner knows its id.
    void setID(nQATTR100::tAttributeID id) { mID = id; }

    // Records the code with this attribute's id as report item 43, unless the status already
    // holds an error.
    void setStatusAndDescription(int32_t code, nQSTAT100::tStatus2& status) const;

    // The attribute map sets the owner when it registers the attribute; the embedding expert
    // attaches the strategies. The attribute never frees them.
    iTaskFacade* getOwner() const { return mOwner; }
    void setOwner(iTaskFacade* owner) { mOwner = owner; }
    iAttributeCommittalStrategy* getCommittalStrategy() const { return mCommittalStrategy; }
    void setCommittalStrategy(iAttributeCommittalStrategy* strategy) {
        mCommittalStrategy = strategy;
    }
    iAttributeRetrievalStrategy* getRetrievalStrategy() const { return mRetrievalStrategy; }
    void setRetrievalStrategy(iAttributeRetrievalStrategy* strategy) {
        mRetrievalStrategy = strategy;
    }

    int32_t getState() const { return mState; }
    void setState(int32_t state) { mState = state; }
    // The verified mark: experts set it once the coerced value has been verified; every
    // setter of the attribute clears it.
    int32_t getChangeWord() const { return mChangeWord; }
    void setChangeWord(int32_t word) { mChangeWord = word; }

  protected:
    // The committal strategy's answer; 0 with an error in the status or without a strategy.
    uint32_t _invokeCommittalStrategy(nQSTAT100::tStatus2& status);
    // Nothing with an error in the status or without a strategy.
    void _invokeRetrievalStrategy(nQSTAT100::tStatus2& status);

    const void* _getClassIDWord() const override { return &kClassIDWord; }

  private:
    nQATTR100::tAttributeID mID;
    iTaskFacade* mOwner = nullptr;
    iAttributeCommittalStrategy* mCommittalStrategy = nullptr;
    iAttributeRetrievalStrategy* mRetrievalStrategy = nullptr;
    int32_t mChangeWord = 0;
    int32_t mState = kStateUnset;
};

}  // namespace nQEXP200
