// Conflicting-attributes reports of the timing experts: each listed attribute is read through
// its retrieval strategy with a scratch status, so that building the report never changes the
// status of the failing operation.
#pragma once
#include <cstdint>

#include "qexp/tAttribute.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"

namespace nQVELX100::nTimingConflicts {

using tDescription = nQVELR100::nQGLORN_1_0::tConflictingAttributesStatusDescription;
using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

inline void add(tDescription& description, nQEXP200::tAttribute<tName>& attribute) {
    nQSTAT100::tStatus2 scratch;
    description.addConflictingStringAttribute(attribute.getID(),
                                              attribute.getCoercedValue(scratch).str());
}
inline void add(tDescription& description, nQEXP200::tAttribute<double>& attribute) {
    nQSTAT100::tStatus2 scratch;
    description.addConflictingDoubleAttribute(attribute.getID(),
                                              attribute.getCoercedValue(scratch));
}
inline void add(tDescription& description, nQEXP200::tAttribute<uint32_t>& attribute) {
    nQSTAT100::tStatus2 scratch;
    description.addConflictingU32Attribute(attribute.getID(), attribute.getCoercedValue(scratch));
}
// An attribute listed by id with a text in place of its value.
inline void addText(tDescription& description, uint32_t attributeID, const char16_t* text) {
    description.addConflictingStringAttribute(attributeID, text);
}

// Sets the code with the description unless the status already holds an error.
inline void report(nQSTAT100::tStatus2& status, int32_t code, const char* sourceFile, uint32_t line,
                   const tDescription& description) {
    nQVELR100::setError(status, code, sourceFile, line, &description);
}

}  // namespace nQVELX100::nTimingConflicts
