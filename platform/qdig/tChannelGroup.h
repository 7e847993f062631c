// All channels of a digital task on one device, compiled together; its direction is the
// channels' (0 input, 1 output).
#pragma once
#include <cstdint>
#include <vector>

#include "qdig/liveCount.h"
#include "qdig/tOnce.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQDIGX100 {

class tDigChannelExpert;
class tDigDeviceCapabilities;
class tLineTree;

class tChannelGroup : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    static constexpr uint32_t kNoStreamID = 0xFFFFFFFF;

    tChannelGroup();
    ~tChannelGroup() override;
    tChannelGroup(const tChannelGroup&) = delete;
    tChannelGroup& operator=(const tChannelGroup&) = delete;

    // The device expert owns the capabilities, channels and tree and deletes the group before
    // them. Once.
    virtual void initialize(tDigDeviceCapabilities& capabilities,
                            const std::vector<tDigChannelExpert*>& channels, tLineTree& tree,
                            nQSTAT100::tStatus2& status);
    // Channels as the device expert creates and disables them; the group's direction is its
    // first channel's.
    void addChannelExpert(tDigChannelExpert& channel, nQSTAT100::tStatus2& status);
    void removeChannelExpert(const tDigChannelExpert& channel);
    // Compiles every channel in order; channels of both directions in one group are -50150.
    virtual void compile(nQSTAT100::tStatus2& status);
    virtual void setCoercedAndMarkVerified(nQSTAT100::tStatus2& status);
    // Hands the id on to every channel of the group's direction.
    virtual void setInputStreamID(uint32_t id, nQSTAT100::tStatus2& status);
    virtual void setOutputStreamID(uint32_t id, nQSTAT100::tStatus2& status);

    uint32_t getDirection() const { return mDirection; }
    // A group without channels takes the task's direction from its device expert.
    void setDirection(uint32_t direction) {
        if (mChannels.empty()) mDirection = direction;
    }
    const std::vector<tDigChannelExpert*>& getChannelExperts() const { return mChannels; }
    tDigDeviceCapabilities* getCapabilities() const { return mCapabilities; }
    tLineTree* getLineTree() const { return mTree; }
    uint32_t getInputStreamID() const { return mInputStreamID; }
    uint32_t getOutputStreamID() const { return mOutputStreamID; }

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
    bool _ready(nQSTAT100::tStatus2& status) const;

  private:
    tOnce mOnce;
    tDigDeviceCapabilities* mCapabilities = nullptr;
    std::vector<tDigChannelExpert*> mChannels;
    tLineTree* mTree = nullptr;
    uint32_t mDirection = 0;
    uint32_t mInputStreamID = kNoStreamID;
    uint32_t mOutputStreamID = kNoStreamID;
    tLiveCount mLive;
};

}  // namespace nQDIGX100
