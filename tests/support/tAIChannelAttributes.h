// The 51 attributes that an AI channel expert and its sub-experts register, each of the class
// its holder gives it, in a map over the AI channel hash: what the per-model and the special
// AI-channel initializers find on a real channel.
#pragma once
#include <memory>
#include <vector>

#include "qexp/testing.h"
#include "qmiox/tMIOAttributeMap.h"
#include "support/initializerCells.h"
#include "support/tStandInFixture.h"

namespace nQVELRU_TEST {

const std::vector<tHeldAttribute>& aiChannelAttributes();

// The attributes, unset, are made after the stand-ins are reset and gone before the fixture
// checks what is left.
class tAIChannelAttributesTest : public tStandInFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    nQVELX100::tMIOAttributeMap& map() { return *mMap; }
    template <class T>
    nQEXP200::tAttribute<T>& attribute(nQATTR100::tAttributeID id) const {
        return heldAttribute<T>(*mHeld, id);
    }
    // The readers of initializerCells.h, by id.
    template <class T, class V>
    void expectDefaultOf(nQATTR100::tAttributeID id, const V& value) const {
        expectDefault(attribute<T>(id), T(value));
    }
    template <class T>
    std::vector<T> discreteValuesOf(nQATTR100::tAttributeID id) const {
        return discreteValues(attribute<T>(id));
    }
    template <class T>
    std::pair<T, T> boundsOf(nQATTR100::tAttributeID id) const {
        return continuousBounds(attribute<T>(id));
    }
    // The state of each attribute, by id.
    std::vector<std::pair<nQATTR100::tAttributeID, int32_t>> states() const;

    nQSTAT100::tStatus2 mStatus;

  private:
    nQEXP200::testing::tTaskFacade mFacade;
    std::unique_ptr<tRecordingAttributeProvider> mHeld;  // owns the attributes
    std::unique_ptr<nQVELX100::tMIOAttributeMap> mMap;
};

}  // namespace nQVELRU_TEST
