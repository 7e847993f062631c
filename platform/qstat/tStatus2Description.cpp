/*
 * Collects report items in order, each a kind and a private clone of the value given, with newline
 * marks between them. Clones are held by shared pointers to const, so copying a description copies
 * the list but shares the values. The last description to let go of a value destroys it through
 * the value's class if it has one.
 */
#include "qstat/tStatus2Description.h"

#include <new>

#include "qobj/tClass.h"

namespace {
constexpr int32_t kAllocationFailed = -50352;
}

namespace nQSTAT100 {

tStatus2Description::tStatus2Description(const tStatus2Description& other) = default;
tStatus2Description& tStatus2Description::operator=(const tStatus2Description& other) = default;
tStatus2Description::~tStatus2Description() = default;

int32_t tStatus2Description::addReportItem(uint32_t kind, const iVariantReportable& value) {
    int32_t status = 0;
    try {
        nQOBJ100::iCloneable* copy = value.clone(status);
        auto* reportable = dynamic_cast<iVariantReportable*>(copy);
        if (reportable == nullptr) {
            delete copy;
            // Covers a null clone and a clone of another type. A clone that fails with its own
            // error passes that on; one that answers null with status 0 or a warning becomes
            // -50352.
            return status < 0 ? status : kAllocationFailed;
        }
        // A value made through its class goes back through its class.
        std::shared_ptr<const iVariantReportable> kept(reportable, [](const iVariantReportable* v) {
            // getClass and deleteInstance need a non-const object, while the list holds its values
            // as const.
            auto* object = const_cast<iVariantReportable*>(v);
            int32_t classStatus = 0;
            nQOBJ100::tClass* cls = object->getClass(classStatus);
            if (cls != nullptr) {
                int32_t deleteStatus = 0;
                cls->deleteInstance(object, deleteStatus);
            } else {
                delete object;
            }
        });
        // If the list cannot grow, the shared pointer being moved in still destroys the clone, so
        // nothing leaks.
        mItems.push_back({kind, std::move(kept)});
        return 0;
    } catch (const std::bad_alloc&) {
        return kAllocationFailed;
    }
}

void tStatus2Description::addNewline() { mItems.push_back({0, nullptr}); }

bool tStatus2Description::hasReportItem(uint32_t kind) const {
    return findReportItem(kind) != nullptr;
}

const iVariantReportable* tStatus2Description::findReportItem(uint32_t kind) const {
    // Items without a value are passed over, so searching for kind 0 does not find a newline mark.
    for (const auto& item : mItems)
        if (item.value && item.kind == kind) return item.value.get();
    return nullptr;
}

// Virtual, so a derived description can be copied as its own type through a base pointer.
tStatus2Description* tStatus2Description::cloneDescription() const {
    try {
        return new tStatus2Description(*this);
    } catch (const std::bad_alloc&) {
        return nullptr;  // the caller keeps its code without the details
    }
}

}  // namespace nQSTAT100
