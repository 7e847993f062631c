/*
 * Fixes a channel's tristate attribute at 0 by overriding the hook that gives it a default and a
 * range. The range is a static object shared by all instances, and attributes are given its
 * address, so it has to outlive them.
 */
#include "qmiox/dio/tNonTristatingDigChannelExpert.h"

#include "qexp/tRangeFactory.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tNonTristatingDigChannelExpert, nQDIGX100::tDigChannelExpert)

namespace {
constexpr uint32_t kNotTristated[] = {0};
}

nQEXP200::tDiscreteRangeFlyweight<uint32_t> tNonTristatingDigChannelExpert::sTristateRange{
    kNotTristated, 1};

tNonTristatingDigChannelExpert::tNonTristatingDigChannelExpert() {
    // Assigns the same one-entry table each time, so a further instance leaves the content of the
    // shared range as it was.
    sTristateRange = {kNotTristated, 1};
}

tNonTristatingDigChannelExpert::~tNonTristatingDigChannelExpert() = default;

void tNonTristatingDigChannelExpert::_setTristateDefaultAndRange(
    nQEXP200::tAttribute<uint32_t>& tristate, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    tristate.setDefault(0, status);
    tristate.setChangeWord(0);
    tristate.setRange(nQEXP200::tRangeFactory::getRangeInstancePtr(sTristateRange, status));
    tristate.setRangeDescription(&sTristateRange);
}

}  // namespace nQVELX100
