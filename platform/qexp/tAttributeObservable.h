// A typed attribute that others may watch for changes: to every other part it is the plain
// attribute of its value type, which is among the bases its class cast searches. The bodies are
// compiled into the plug-in for the value types it uses (int32_t).
#pragma once

#include "qexp/tAttribute.h"

namespace nQEXP200 {

template <class T, class S = tAttributeSerializationStrategy>
class tAttributeObservable : public tAttribute<T, S> {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    using tAttribute<T, S>::tAttribute;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

extern template class tAttributeObservable<int32_t>;

}  // namespace nQEXP200
