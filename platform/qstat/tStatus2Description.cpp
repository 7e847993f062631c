#include "qstat/tStatus2Description.h"

namespace nQSTAT100 {

tStatus2Description::tStatus2Description(const tStatus2Description& other) = default;
tStatus2Description& tStatus2Description::operator=(const tStatus2Description& other) = default;
tStatus2Description::~tStatus2Description() = default;

void tStatus2Description::addReportItem(uint32_t kind, const iVariantReportable& value) {
    int32_t status = 0;
    nQOBJ100::iCloneable* copy = value.clone(status);
    auto* reportable = dynamic_cast<iVariantReportable*>(copy);
    if (reportable == nullptr) {
        delete copy;
        return;
    }
    mItems.push_back({kind, std::shared_ptr<const iVariantReportable>(reportable)});
}

void tStatus2Description::addNewline() { mItems.push_back({0, nullptr}); }

bool tStatus2Description::hasReportItem(uint32_t kind) const {
    return findReportItem(kind) != nullptr;
}

const iVariantReportable* tStatus2Description::findReportItem(uint32_t kind) const {
    for (const auto& item : mItems)
        if (item.value && item.kind == kind) return item.value.get();
    return nullptr;
}

tStatus2Description* tStatus2Description::cloneDescription() const {
    return new tStatus2Description(*this);
}

}  // namespace nQSTAT100
