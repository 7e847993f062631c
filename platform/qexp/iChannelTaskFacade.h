// The task facade's view of the task's channels; the framework object behind the task facade
// answers it through its checked cast.
#pragma once

#include "qexp/iChannelExpert.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQEXP200 {

class iChannelTaskFacade : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    // The class a query for this interface names.
    static const nQOBJ100::tClass& getInterfaceClass();

    // The channel of that name as the task sees it (the head of its chain); null when the task
    // has no such channel.
    virtual iChannelExpert* getChannelExpertPtr(
        const nQSTR100::tCaseInsensitiveBasicString<char16_t>& channel,
        nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQEXP200
