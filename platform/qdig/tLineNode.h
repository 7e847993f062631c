// A port of a task (a subdevice) and the lines of it that the task's channels use.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQDIGX100 {

class tSubdeviceNode;

class tLineNode : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    // The parent is the subdevice that will hold the node; it outlives its lines.
    tLineNode(uint32_t lineNumber, tSubdeviceNode* parent, nQSTAT100::tStatus2& status);
    ~tLineNode() override;
    tLineNode(const tLineNode&) = delete;
    tLineNode& operator=(const tLineNode&) = delete;

    uint32_t getLineNumber() const { return mLineNumber; }
    tSubdeviceNode* getSubdevice() const { return mParent; }
    // Such as "Dev1/port0/line3": the name the channel gave, one line of it.
    const std::u16string& getName() const { return mName; }
    void setName(std::u16string name) { mName = std::move(name); }
    // The channel that uses the line (an address compared, never followed).
    const void* getOwner() const { return mOwner; }
    void setOwner(const void* owner) { mOwner = owner; }
    // Whether the line is tristated, as its channel's tristate attribute last gave it.
    bool isTristated() const { return mTristated; }
    void setTristated(bool tristated) { mTristated = tristated; }

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }

  private:
    uint32_t mLineNumber;
    tSubdeviceNode* mParent;  // the subdevice owns this node
    std::u16string mName;
    const void* mOwner = nullptr;
    bool mTristated = false;
};

class tSubdeviceNode : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    static constexpr uint32_t kNoPrimitiveID = 0xFFFFFFFF;

    tSubdeviceNode(uint32_t port, nQSTAT100::tStatus2& status);
    ~tSubdeviceNode() override;
    tSubdeviceNode(const tSubdeviceNode&) = delete;
    tSubdeviceNode& operator=(const tSubdeviceNode&) = delete;

    uint32_t getPortNumber() const { return mPort; }
    // Bit n set: line n of the port is in the task.
    uint32_t getLineMask() const;
    // Bit n set: line n is in the task and tristated.
    uint32_t getTristateMask() const;
    // The lines of the owner (a channel) in this port.
    uint32_t getLineMaskOf(const void* owner) const;
    uint32_t getKernelModeImmediatePrimitiveID() const { return mKernelImmediateID; }
    void setKernelModeImmediatePrimitiveID(uint32_t id) { mKernelImmediateID = id; }
    // In the order the channels added them.
    const std::vector<std::unique_ptr<tLineNode>>& getLines() const { return mLines; }
    std::vector<std::unique_ptr<tLineNode>>& lines() { return mLines; }
    tLineNode* findLine(uint32_t lineNumber) const;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }

  private:
    uint32_t mPort;
    uint32_t mKernelImmediateID = kNoPrimitiveID;
    std::vector<std::unique_ptr<tLineNode>> mLines;
};

// The lines of one subdevice, walked in order; copies walk on their own.
class tLineIterator {
  public:
    tLineIterator() = default;
    explicit tLineIterator(const tSubdeviceNode* subdevice) : mSubdevice(subdevice) {}
    bool isDone() const { return mSubdevice == nullptr || mIndex >= mSubdevice->getLines().size(); }
    tLineNode* get() const { return isDone() ? nullptr : mSubdevice->getLines()[mIndex].get(); }
    void next() { ++mIndex; }

  private:
    const tSubdeviceNode* mSubdevice = nullptr;
    std::size_t mIndex = 0;
};

}  // namespace nQDIGX100
