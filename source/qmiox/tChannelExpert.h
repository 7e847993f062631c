// The common base of the channel experts: the channel name, the task facade and the links of
// the channel chain, interface queries along the chain, and the channel name in errors.
#pragma once

#include "qexp/iChannelExpert.h"
#include "qexp/iTaskFacade.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qmiox/trackedLink.h"

namespace nQVELX100 {

class tChannelExpert : public nQEXP200::iChannelExpert {
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

    tChannelExpert() = default;
    // -50352 when the name cannot be copied.
    tChannelExpert(const tName& name, nQEXP200::iTaskFacade& facade,
                   nQEXP200::iChannelExpert* parent, nQSTAT100::tStatus2& status);
    tChannelExpert(const tChannelExpert&) = delete;
    tChannelExpert& operator=(const tChannelExpert&) = delete;
    ~tChannelExpert() override;

    // Keeps the child; the status plays no part.
    void setChildChannelExpert(nQEXP200::iChannelExpert& child,
                               nQSTAT100::tStatus2& status) override;
    nQOBJ100::tObject* queryChannelExpertInterfaceChainToParent(
        const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) override;
    nQOBJ100::tObject* queryChannelExpertInterfaceChainToChild(
        const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) override;

    // Copies the name (-50352 when it cannot be copied); facade and parent are kept even when
    // the status already holds an error.
    virtual void initialize(const tName& name, nQEXP200::iTaskFacade& facade,
                            nQEXP200::iChannelExpert* parent, nQSTAT100::tStatus2& status);
    // This expert's own answer for one interface class; null when it has no such interface.
    virtual nQOBJ100::tObject* queryChannelExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                                           nQSTAT100::tStatus2& status) = 0;

    // Names this channel once in a failed status's description.
    void addChannelNameToStatus(nQSTAT100::tStatus2& status) const;

    const tName& getChannelName() const { return mName; }
    nQEXP200::iTaskFacade* getTaskFacade() const { return mTaskFacade; }
    nQEXP200::iChannelExpert* getChildChannelExpert() const { return mChild; }
    nQEXP200::iChannelExpert* getParentChannelExpert() const { return mParent; }

  private:
    // Links the chain; where the peer is one of ours it learns of the link, so that the one
    // that dies first clears the other's link to it and no link outlives its target.
    using tLink = tTrackedLink<tChannelExpert, nQEXP200::iChannelExpert>;
    static const tLink kParentLink;
    static const tLink kChildLink;
    void _link(nQEXP200::iChannelExpert* peer, const tLink& link) {
        setTrackedLink(*this, peer, dynamic_cast<tChannelExpert*>(peer), link);
    }

    tName mName;
    nQEXP200::iTaskFacade* mTaskFacade = nullptr;
    nQEXP200::iChannelExpert* mChild = nullptr;
    nQEXP200::iChannelExpert* mParent = nullptr;
    // The same peers when they are channel experts of this library; they clear these too.
    tChannelExpert* mChildExpert = nullptr;
    tChannelExpert* mParentExpert = nullptr;
    // The experts of this library whose child (parent) link is this one.
    tChannelExpert* mLinkedAsChildBy = nullptr;
    tChannelExpert* mLinkedAsParentBy = nullptr;
};

}  // namespace nQVELX100
