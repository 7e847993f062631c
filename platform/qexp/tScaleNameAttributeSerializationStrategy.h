// The saved form of a channel's custom-scale name: the same form as every string attribute.
// Its own type tells a scale-name attribute from other string attributes.
#pragma once

#include "qexp/tAttribute.h"
#include "qexp/tAttributeSerializationStrategy.h"
#include "qexp/tCaseInsensitiveBasicString.h"

namespace nQEXP200 {

class tScaleNameAttributeSerializationStrategy : public tAttributeSerializationStrategy {};

// A channel's custom-scale name; empty when the channel has no custom scale.
using tScaleNameAttribute = tAttribute<nQSTR100::tCaseInsensitiveBasicString<char16_t>,
                                       tScaleNameAttributeSerializationStrategy>;
extern template class tAttribute<nQSTR100::tCaseInsensitiveBasicString<char16_t>,
                                 tScaleNameAttributeSerializationStrategy>;

}  // namespace nQEXP200
