// The text a status's description carries as a report item of one kind.
#pragma once
#include <cstdint>
#include <string>

#include "qstat/reportables.h"
#include "qstat/tIntrinsicTypeReportable.h"
#include "qstat/tStatus2.h"
#include "qstat/tStatus2Description.h"

namespace nQVELRU_TEST {

// "<none>" when there is no description, no such item or not one text.
inline std::u16string textItem(const nQSTAT100::tStatus2& status, uint32_t kind) {
    const auto* description = status.getDescription();
    if (description == nullptr) return u"<none>";
    const nQSTAT100::iVariantReportable* item = description->findReportItem(kind);
    // The stand-ins report texts with the status library's own reportable.
    if (auto* own = dynamic_cast<const nQSTAT100::tTextReportable*>(item)) return own->getText();
    auto* text = dynamic_cast<const nQSTAT100::tIntrinsicTypeReportable<std::u16string>*>(item);
    if (text == nullptr || text->getValues().size() != 1) return u"<none>";
    return text->getValues().front();
}

}  // namespace nQVELRU_TEST
