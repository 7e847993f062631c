// The line tree of a correlated digital task: its device node is a tCDIODeviceNode and its
// line nodes are tCDIOLineNode, which the clocked checks cast to.
#pragma once
#include "package/tClassFrame.h"
#include "qdig/tLineNode.h"
#include "qdig/tLineTree.h"

namespace nQVELX100 {

class tCDIOLineNode : public nQDIGX100::tLineNode {
    QVELRU_CLASS_FRAME()
  public:
    tCDIOLineNode(uint32_t lineNumber, nQDIGX100::tSubdeviceNode* parent,
                  nQSTAT100::tStatus2& status);
    ~tCDIOLineNode() override;
};

class tCDIOLineTree : public nQDIGX100::tLineTree {
    QVELRU_CLASS_FRAME()
  public:
    tCDIOLineTree();
    ~tCDIOLineTree() override;

    // Public for the device expert, which deletes its other parts the same way.
    nQDIGX100::tDeviceNode* _createDeviceNode(nQSTAT100::tStatus2& status) override;
    void _destroyDeviceNode(nQDIGX100::tDeviceNode* node) override;
    nQDIGX100::tLineNode* _createLineNode(const void* reserved, uint32_t lineNumber,
                                          nQDIGX100::tSubdeviceNode* parent,
                                          nQSTAT100::tStatus2& status) override;
    void _destroyLineNode(nQDIGX100::tLineNode* node) override;
};

}  // namespace nQVELX100
