// Typed list reportable. The status library declares it; the plug-in defines it for
// uint32_t, uint64_t, double and std::u16string.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qobj/tClass.h"
#include "qstat/iVariantReportable.h"

namespace nQSTAT100 {

template <class T>
class tIntrinsicTypeReportable : public iVariantReportable {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    tIntrinsicTypeReportable();
    tIntrinsicTypeReportable(const T& value, tStatus2& status);
    tIntrinsicTypeReportable(const std::vector<T>& values, tStatus2& status);
    ~tIntrinsicTypeReportable() override;
    // Instances live in the platform allocator's storage, like every brokered object.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void* block);

    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    bool isEqual(const iVariantReportable& other, tStatus2& status) const override;
    void render(iReportTranslator& translator, std::u16string& out,
                tStatus2& status) const override;
    nQOBJ100::tClass* getClass(int32_t& status) override;

    const std::vector<T>& getValues() const { return mValues; }
    bool isAllocationFailed() const { return mAllocationFailed; }

    // The class implementation of this instance (not registered by name).
    static nQOBJ100::tClassImplementation& classImplementation();

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }

  private:
    std::vector<T> mValues;
    bool mAllocationFailed = false;
};

// Instantiated once, in the plug-in, for these four.
extern template class tIntrinsicTypeReportable<uint32_t>;
extern template class tIntrinsicTypeReportable<uint64_t>;
extern template class tIntrinsicTypeReportable<double>;
extern template class tIntrinsicTypeReportable<std::u16string>;

}  // namespace nQSTAT100
