// How a trigger describes its attributes in a failure: each operation adds the attribute id
// (item 43) and value (item 83) of one trigger attribute to a description. A trigger adds
// nothing for an attribute that its current trigger type does not use.
//
// What remembers a trigger beyond one call (a claim of a shared circuit) holds it through a
// tWatchedPtr, so that the trigger's end clears it.
#pragma once

#include "qmior/tGenericStatusDescription.h"
#include "qmior/tWatchedPtr.h"

namespace nQVELX100 {

class iTriggerAttributeDescriptionSetter : public tWatchedTarget {
  public:
    using tDescription = nQVELR100::nQGLORN_1_0::tGenericStatusDescription;

    virtual ~iTriggerAttributeDescriptionSetter() = default;

    virtual void setTriggerTypeDescription(tDescription& description) = 0;
    virtual void setSourceDescription(tDescription& description) = 0;
    virtual void setEdgeOrLevelDescription(tDescription& description) = 0;
    virtual void setLevelDescription(tDescription& description) = 0;
    virtual void setHysteresisDescription(tDescription& description) = 0;
    virtual void setWindowConditionDescription(tDescription& description) = 0;
    virtual void setWindowTopDescription(tDescription& description) = 0;
    virtual void setWindowBottomDescription(tDescription& description) = 0;
    // The source range has no attribute of its own: every trigger leaves this empty.
    virtual void setSourceChannelDescription(tDescription& description) = 0;
    virtual void setCouplingDescription(tDescription& description) = 0;
};

// One of the operations above, chosen by what is being described.
using tTriggerDescriptionOperation = void (iTriggerAttributeDescriptionSetter::*)(
    iTriggerAttributeDescriptionSetter::tDescription& description);

}  // namespace nQVELX100
