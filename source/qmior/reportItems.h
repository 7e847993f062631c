// Report items added to a description, reporting into the status they are given.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qstat/tStatus2.h"
#include "qstat/tStatus2Description.h"

namespace nQVELX100 {

void addEnumValueReportItem(uint32_t kind, uint32_t attributeID, int32_t value,
                            nQSTAT100::tStatus2Description& description,
                            nQSTAT100::tStatus2& status);
void addEnumListReportItem(uint32_t attributeID, const std::vector<int32_t>& values,
                           nQSTAT100::tStatus2Description& description,
                           nQSTAT100::tStatus2& status);
// The list as the item of that kind.
void addEnumListReportItem(uint32_t kind, uint32_t attributeID, const std::vector<int32_t>& values,
                           nQSTAT100::tStatus2Description& description,
                           nQSTAT100::tStatus2& status);
void addDoubleValueReportItem(uint32_t kind, double value,
                              nQSTAT100::tStatus2Description& description,
                              nQSTAT100::tStatus2& status);
void addDoubleListReportItem(const std::vector<double>& values,
                             nQSTAT100::tStatus2Description& description,
                             nQSTAT100::tStatus2& status);
void addWStringReportItem(uint32_t kind, std::u16string value,
                          nQSTAT100::tStatus2Description& description, nQSTAT100::tStatus2& status);
void addWStringListReportItem(const std::vector<std::u16string>& values,
                              nQSTAT100::tStatus2Description& description,
                              nQSTAT100::tStatus2& status);
// The list as the item of that kind.
void addWStringListReportItem(uint32_t kind, const std::vector<std::u16string>& values,
                              nQSTAT100::tStatus2Description& description,
                              nQSTAT100::tStatus2& status);
// An enum reportable for 0 or more, else the value's 32 bits as a u32 reportable.
void addEnumOrNumberReportItem(uint32_t attributeID, int32_t value,
                               nQSTAT100::tStatus2Description& description,
                               nQSTAT100::tStatus2& status);

// An attribute id as the item of that kind.
void addPropertyIDReportItem(uint32_t kind, uint32_t attributeID,
                             nQSTAT100::tStatus2Description& description,
                             nQSTAT100::tStatus2& status);
void addU32ReportItem(uint32_t kind, uint32_t value, nQSTAT100::tStatus2Description& description,
                      nQSTAT100::tStatus2& status);

// One report item carrying a u64 value.
void addU64ReportItem(nQSTAT100::tStatus2Description& description, uint32_t kind, uint64_t value,
                      nQSTAT100::tStatus2& status);
// One report item carrying a list of u64 values.
void addU64ListReportItem(uint32_t kind, const std::vector<uint64_t>& values,
                          nQSTAT100::tStatus2Description& description, nQSTAT100::tStatus2& status);

}  // namespace nQVELX100
