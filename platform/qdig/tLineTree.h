// The ports (subdevices) and lines of one task on one device, under the task's device node.
// Channels add the lines their physical channel names give and take them out again; derived
// libraries make the nodes through the factory slots.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qdig/tDeviceNode.h"
#include "qdig/tLineNode.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQDIGX100 {

class tDigDeviceCapabilities;

// One line a physical channel name stands for.
struct tLineName {
    uint32_t port;
    uint32_t line;
    std::u16string name;      // "Dev1/port0/line3", or "port0/line3" without a device part
    bool ofBarePort = false;  // one of the lines a name of a whole port stands for
};

// Ports and lines go up to 31, so that a port's lines fit a 32-bit mask.
inline constexpr uint32_t kMaximumLineNumber = 31;
// A bare port stands for this many lines.
inline constexpr uint32_t kLinesOfBarePort = 8;

// "[Dev/]portN[/lineA[:B]]": each line once, in the order written (a descending range walks
// down). A name of another form, or a number above 31, is -50150 and adds nothing.
void expandLineNames(std::u16string_view name, std::vector<tLineName>& lines,
                     nQSTAT100::tStatus2& status);

// Walks the subdevices of a tree in the tree's order.
class tSubdeviceIterator {
  public:
    using tBase = std::vector<std::unique_ptr<tSubdeviceNode>>::const_iterator;
    explicit tSubdeviceIterator(tBase at) : mAt(at) {}
    tSubdeviceNode& operator*() const { return **mAt; }
    tSubdeviceNode* operator->() const { return mAt->get(); }
    tSubdeviceIterator& operator++() {
        ++mAt;
        return *this;
    }
    bool operator==(const tSubdeviceIterator& other) const { return mAt == other.mAt; }

  private:
    tBase mAt;
};

class tLineTree : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    tLineTree();
    // Whatever is left is deleted through its virtual destructor.
    ~tLineTree() override;
    tLineTree(const tLineTree&) = delete;
    tLineTree& operator=(const tLineTree&) = delete;

    // Makes the device node; once (a second call is -50150 and changes nothing).
    void initialize(nQSTAT100::tStatus2& status);

    // The device node; null before a successful initialize.
    tDeviceNode* getDeviceNodeRef() const { return mDeviceNode.get(); }

    // Adds the lines of the names for the owner, numbered by the capabilities' hardware ports
    // and lines when they are given. A line another channel holds already, or a name that
    // cannot be read, fails with -50150 and adds nothing of the names. So does a line the
    // capabilities' device does not have, or a whole port of which it has no line, with the
    // device GUID and that name in the report; a whole port stands for the lines of it the
    // device has.
    void addLines(const std::vector<std::u16string>& names, const void* owner,
                  nQSTAT100::tStatus2& status,
                  const tDigDeviceCapabilities* capabilities = nullptr);
    // Takes out every line of the owner; the subdevices stay, possibly without lines.
    void removeLines(const void* owner, nQSTAT100::tStatus2& status);
    // Subdevices that have no line left.
    std::vector<tSubdeviceNode*> getUnusedSubdevices() const;
    void removeSubdevice(tSubdeviceNode* subdevice, nQSTAT100::tStatus2& status);
    // Every subdevice without lines goes.
    void removeUnusedSubdevices(nQSTAT100::tStatus2& status);

    // The subdevices in the tree's order.
    tSubdeviceIterator begin() const { return tSubdeviceIterator(mSubdevices.begin()); }
    tSubdeviceIterator end() const { return tSubdeviceIterator(mSubdevices.end()); }

    // In the order the first line of each was added.
    const std::vector<std::unique_ptr<tSubdeviceNode>>& getSubdevices() const {
        return mSubdevices;
    }
    tSubdeviceNode* findSubdevice(uint32_t port) const;
    tLineNode* findLine(uint32_t port, uint32_t line) const;
    std::size_t getLineCount() const;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }

    // Factory slots: each answers null with an error in the status, and null after reporting
    // a failed allocation. The destroy slots ignore null.
    virtual tDeviceNode* _createDeviceNode(nQSTAT100::tStatus2& status);
    virtual void _destroyDeviceNode(tDeviceNode* node);
    virtual tLineNode* _createLineNode(const void* reserved, uint32_t lineNumber,
                                       tSubdeviceNode* parent, nQSTAT100::tStatus2& status);
    virtual void _destroyLineNode(tLineNode* node);
    virtual tSubdeviceNode* _createSubdeviceNode(uint32_t port, nQSTAT100::tStatus2& status);
    virtual void _destroySubdeviceNode(tSubdeviceNode* node);

  private:
    bool mInitialized = false;
    std::unique_ptr<tDeviceNode> mDeviceNode;
    std::vector<std::unique_ptr<tSubdeviceNode>> mSubdevices;
};

}  // namespace nQDIGX100
