// Whether a requested interface class is one the expert answers, by its class-id word.
#pragma once

#include "qobj/tClass.h"

namespace nQVELX100 {

// A class without a class-id word matches nothing.
class tClassIDMatcher {
  public:
    explicit tClassIDMatcher(const nQOBJ100::tClass& wanted) : mWanted(wanted.getClassIDWord()) {}
    bool operator()(const void* classIDWord) const {
        return mWanted != nullptr && mWanted == classIDWord;
    }

  private:
    const void* mWanted;
};

}  // namespace nQVELX100
