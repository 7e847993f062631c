#include "support/tAIChannelAttributes.h"

#include <iterator>

#include "qmiox/tAIChannelExpertAttributeHash.h"

namespace nQVELRU_TEST {
namespace {

using nQEXP200::tAttribute;
using nQEXP200::tAttributeBase;
using nQEXP200::tAttributeEnum;
using tString = tAIChannelAttributes::tString;

template <class tAttributeType>
std::unique_ptr<tAttributeBase> make(nQATTR100::tAttributeID id) {
    return std::make_unique<tAttributeType>(id);
}

using tMaker = std::unique_ptr<tAttributeBase> (*)(nQATTR100::tAttributeID);

struct tHeldAttribute {
    nQATTR100::tAttributeID id;
    tMaker maker;
};

// The types of the channel expert's own attributes and of its terminal, coupling, resistance,
// bridge, filter, excitation and input-range sub-experts' attributes.
const tHeldAttribute kHeldAttributes[] = {
    // channel expert
    {6432, make<tAttribute<tString>>},
    {5984, make<tAttributeEnum<nQATTR100::tAutoZeroType>>},
    {6430, make<tAttribute<double>>},
    {6431, make<tAttribute<tString>>},
    {6438, make<tAttribute<tString>>},
    {6271, make<tAttributeEnum<nQATTR100::tChannelType>>},
    {7506, make<tAttributeEnum<nQATTR100::tCJCCapability>>},
    {6385, make<tAttribute<int32_t>>},
    {9048, make<tAttribute<uint32_t>>},
    {6177, make<tAttributeEnum<nQATTR100::tDataTransferActiveTransferMode>>},
    {6283, make<tAttributeEnum<nQATTR100::tInputDataTransferCondition>>},
    {8972, make<tAttribute<uint32_t>>},
    {104, make<tAttribute<uint32_t>>},
    {6284, make<tAttribute<uint32_t>>},
    {6392, make<tAttribute<uint32_t>>},
    {6168, make<tAttribute<double>>},
    {10681, make<tAttributeEnum<nQATTR100::tAINativeUnits>>},
    {80, make<tAttributeEnum<nQATTR100::tDataJustification>>},
    {8922, make<tAttribute<uint32_t>>},
    {6448, make<tAttribute<std::vector<double>>>},
    {6436, make<tAttribute<tString>>},
    {8552, make<tAttribute<double>>},
    {8586, make<tAttribute<uint32_t>>},
    // terminal
    {4247, make<tAttributeEnum<nQATTR100::tTerminalConfiguration>>},
    {8600, make<tAttribute<tString>>},
    {6389, make<tAttribute<tString>>},
    {1685, make<tAttributeEnum<nQATTR100::tUsageTypeAI>>},
    // coupling, resistance
    {100, make<tAttributeEnum<nQATTR100::tCoupling>>},
    {6273, make<tAttributeEnum<nQATTR100::tResistanceConfiguration>>},
    // bridge
    {2434, make<tAttributeEnum<nQATTR100::tStrainGageBridgeType>>},
    {135, make<tAttributeEnum<nQATTR100::tBridgeConfiguration>>},
    {148, make<tAttribute<uint32_t>>},
    {8661, make<tAttributeEnum<nQATTR100::tShuntCalSelect>>},
    {6124, make<tAttribute<double>>},
    // filter
    {6146, make<tAttribute<uint32_t>>},
    {6147, make<tAttribute<double>>},
    // excitation
    {6132, make<tAttributeEnum<nQATTR100::tExcitationSource>>},
    {6133, make<tAttribute<double>>},
    {6275, make<tAttribute<double>>},
    {6134, make<tAttributeEnum<nQATTR100::tExcitationVoltageOrCurrent>>},
    {6139, make<tAttributeEnum<nQATTR100::tExcitationDCorAC>>},
    {6140, make<tAttribute<uint32_t>>},
    // input range
    {6110, make<tAttribute<double>>},
    {6109, make<tAttribute<double>>},
    {4244, make<tAttributeEnum<nQATTR100::tVoltageUnits>>},
    {8901, make<tAttribute<double>>},
    {8902, make<tAttribute<double>>},
    {6166, make<tAttribute<double>>},
    {6165, make<tAttribute<double>>},
    {5988, make<tAttributeEnum<nQATTR100::tResolutionType>>},
    {5989, make<tAttribute<double>>},
};
static_assert(std::size(kHeldAttributes) == nQVELX100::tAIChannelExpertAttributeHash::kSize);

}  // namespace

tAIChannelAttributes::tAIChannelAttributes() {
    nQSTAT100::tStatus2 status;
    mMap.initialize(nQVELX100::tAIChannelExpertAttributeHash::getInstance(), &mFacade, status);
    for (const tHeldAttribute& held : kHeldAttributes) {
        mAttributes.push_back(held.maker(held.id));
        mMap.registerAttribute(*mAttributes.back(), status);
    }
    EXPECT_EQ(status.code, 0) << "registering the AI channel attributes";
}

nQEXP200::tAttributeBase* tAIChannelAttributes::_find(nQATTR100::tAttributeID id) const {
    for (const auto& attribute : mAttributes)
        if (attribute->getID() == id) return attribute.get();
    ADD_FAILURE() << "attribute " << id << " is not an AI channel attribute";
    return nullptr;
}

}  // namespace nQVELRU_TEST
