// Ordered report items {kind, reportable} of a status, with newline marks.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "qstat/iVariantReportable.h"

namespace nQSTAT100 {

class tStatus2Description {
  public:
    struct tItem {
        uint32_t kind;  // 0 with a null value marks a newline
        std::shared_ptr<const iVariantReportable> value;
    };

    explicit tStatus2Description(uint32_t header = 0) : mHeader(header) {}
    tStatus2Description(const tStatus2Description& other);
    tStatus2Description& operator=(const tStatus2Description& other);
    virtual ~tStatus2Description();

    // Keeps a clone of the value. A value that cannot be cloned is left out and its code
    // answered (-50352 when storage failed); 0 when the item was added.
    int32_t addReportItem(uint32_t kind, const iVariantReportable& value);
    void addNewline();
    bool hasReportItem(uint32_t kind) const;
    // The first item of that kind, or null.
    const iVariantReportable* findReportItem(uint32_t kind) const;

    uint32_t getHeader() const { return mHeader; }
    const std::vector<tItem>& getItems() const { return mItems; }

    // Null when storage cannot be had.
    virtual tStatus2Description* cloneDescription() const;

  private:
    uint32_t mHeader;
    std::vector<tItem> mItems;
};

}  // namespace nQSTAT100
