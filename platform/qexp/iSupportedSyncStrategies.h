// The synchronisation strategies (by narrow class name) a timing expert supports.
#pragma once
#include <string>

#include "qexp/iItemAdder.h"
#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQEXP200 {

class iSupportedSyncStrategies : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    // The class a query for this interface names.
    static const nQOBJ100::tClass& getInterfaceClass();

    virtual void addSupportedSyncStrategies(iItemAdder<std::string>& adder,
                                            nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQEXP200
