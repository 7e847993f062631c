/*
 * Creates the attributes of an AI channel and registers them in an attribute map for tests. A
 * constant table pairs each id with the function that creates its attribute. Set-up goes through
 * the table twice, first to fill the provider, then to register what the provider holds with the
 * map. The provider owns the attributes, so tear-down drops the map before it.
 */
#include "support/tAIChannelAttributes.h"

#include "qmiox/tAIChannelExpertAttributeHash.h"

namespace nQVELRU_TEST {
namespace {

// The types of the channel expert's own attributes and of its terminal, coupling, resistance,
// bridge, filter, excitation and input-range sub-experts' attributes.
const std::vector<tHeldAttribute> kAIChannelAttributes = {
    // channel expert
    {6432, kHeld<tCellText>},
    {5984, kHeldEnum<nQATTR100::tAutoZeroType>},
    {6430, kHeld<double>},
    {6431, kHeld<tCellText>},
    {6438, kHeld<tCellText>},
    {6271, kHeldEnum<nQATTR100::tChannelType>},
    {7506, kHeldEnum<nQATTR100::tCJCCapability>},
    {6385, kHeld<int32_t>},
    {9048, kHeld<uint32_t>},
    {6177, kHeldEnum<nQATTR100::tDataTransferActiveTransferMode>},
    {6283, kHeldEnum<nQATTR100::tInputDataTransferCondition>},
    {8972, kHeld<uint32_t>},
    {104, kHeld<uint32_t>},
    {6284, kHeld<uint32_t>},
    {6392, kHeld<uint32_t>},
    {6168, kHeld<double>},
    {10681, kHeldEnum<nQATTR100::tAINativeUnits>},
    {80, kHeldEnum<nQATTR100::tDataJustification>},
    {8922, kHeld<uint32_t>},
    {6448, kHeld<std::vector<double>>},
    {6436, kHeld<tCellText>},
    {8552, kHeld<double>},
    {8586, kHeld<uint32_t>},
    // terminal
    {4247, kHeldEnum<nQATTR100::tTerminalConfiguration>},
    {8600, kHeld<tCellText>},
    {6389, kHeld<tCellText>},
    {1685, kHeldEnum<nQATTR100::tUsageTypeAI>},
    // coupling, resistance
    {100, kHeldEnum<nQATTR100::tCoupling>},
    {6273, kHeldEnum<nQATTR100::tResistanceConfiguration>},
    // bridge
    {2434, kHeldEnum<nQATTR100::tStrainGageBridgeType>},
    {135, kHeldEnum<nQATTR100::tBridgeConfiguration>},
    {148, kHeld<uint32_t>},
    {8661, kHeldEnum<nQATTR100::tShuntCalSelect>},
    {6124, kHeld<double>},
    // filter
    {6146, kHeld<uint32_t>},
    {6147, kHeld<double>},
    // excitation
    {6132, kHeldEnum<nQATTR100::tExcitationSource>},
    {6133, kHeld<double>},
    {6275, kHeld<double>},
    {6134, kHeldEnum<nQATTR100::tExcitationVoltageOrCurrent>},
    {6139, kHeldEnum<nQATTR100::tExcitationDCorAC>},
    {6140, kHeld<uint32_t>},
    // input range
    {6110, kHeld<double>},
    {6109, kHeld<double>},
    {4244, kHeldEnum<nQATTR100::tVoltageUnits>},
    {8901, kHeld<double>},
    {8902, kHeld<double>},
    {6166, kHeld<double>},
    {6165, kHeld<double>},
    {5988, kHeldEnum<nQATTR100::tResolutionType>},
    {5989, kHeld<double>},
};
}  // namespace

// The reference stays valid until the program's static objects are destroyed. The table is filled
// during dynamic initialization, so static initializers in other source files cannot rely on it
// being ready.
const std::vector<tHeldAttribute>& aiChannelAttributes() { return kAIChannelAttributes; }

void tAIChannelAttributesTest::SetUp() {
    tStandInFixture::SetUp();
    mHeld = std::make_unique<tRecordingAttributeProvider>();
    // Must come before the registration loop, which dereferences the result of each lookup without
    // a null test.
    holdAll(*mHeld, kAIChannelAttributes);
    mMap = std::make_unique<nQVELX100::tMIOAttributeMap>(
        nQVELX100::tAIChannelExpertAttributeHash::getInstance(), &mFacade, mStatus);
    // Looking up by the common base class lets one loop register attributes of differing value
    // types.
    for (nQATTR100::tAttributeID id : idsOf(kAIChannelAttributes))
        mMap->registerAttribute(*mHeld->find<nQEXP200::tAttributeBase>(id), mStatus);
    // One test after the loop is enough to stop here, as each call gets the same mStatus. A fatal
    // failure in SetUp keeps the test body from running.
    ASSERT_EQ(mStatus.code, 0) << "registering the AI channel attributes";
    // Ties the table to the hash: with 51 rows here, adding or dropping an attribute on one side
    // alone fails each test of this fixture. Only the number is compared, not the ids.
    ASSERT_EQ(kAIChannelAttributes.size(), nQVELX100::tAIChannelExpertAttributeHash::kSize);
}

// GoogleTest runs this even after a fatal failure in SetUp; resetting a pointer that was never
// filled does nothing.
void tAIChannelAttributesTest::TearDown() {
    mMap.reset();
    mHeld.reset();
    tStandInFixture::TearDown();
}

// The pairs come in table order, so a list taken before an initializer runs can be compared
// directly with one taken after it, and a difference names the attribute by its id.
std::vector<std::pair<nQATTR100::tAttributeID, int32_t>> tAIChannelAttributesTest::states() const {
    std::vector<std::pair<nQATTR100::tAttributeID, int32_t>> out;
    for (nQATTR100::tAttributeID id : idsOf(kAIChannelAttributes))
        out.emplace_back(id, mHeld->find<nQEXP200::tAttributeBase>(id)->getState());
    return out;
}

}  // namespace nQVELRU_TEST
