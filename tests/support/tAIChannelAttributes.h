// The 51 attributes that an AI channel expert and its sub-experts register, each of the type its
// holder gives it, registered in a map over the AI channel hash: what the per-model and the
// special AI-channel initializers find on a real channel.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "qexp/tAttribute.h"
#include "qexp/testing.h"
#include "qmiox/tMIOAttributeMap.h"
#include "support/tStandInFixture.h"

namespace nQVELRU_TEST {

class tAIChannelAttributes {
  public:
    using tString = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

    // Every attribute unset; registering them must leave the status clean.
    tAIChannelAttributes();

    nQVELX100::tMIOAttributeMap& map() { return mMap; }
    const std::vector<std::unique_ptr<nQEXP200::tAttributeBase>>& all() const {
        return mAttributes;
    }

    // The attribute with the id; an enumeration attribute is a tAttribute<int32_t>. Fails the
    // test (and answers null) for an id that is not held or a type that is not its own.
    template <class T>
    nQEXP200::tAttribute<T>* get(nQATTR100::tAttributeID id) const {
        auto* typed = dynamic_cast<nQEXP200::tAttribute<T>*>(_find(id));
        if (typed == nullptr) ADD_FAILURE() << "attribute " << id << " is not of that type";
        return typed;
    }

    // State 0 with the value in all three places.
    template <class T>
    void expectDefault(nQATTR100::tAttributeID id, const T& value) const {
        const auto* attribute = get<T>(id);
        ASSERT_NE(attribute, nullptr);
        EXPECT_EQ(attribute->getState(), 0) << id;
        EXPECT_EQ(attribute->getDefaultValue(), value) << id;
        EXPECT_EQ(attribute->getUserDesiredValue(), value) << id;
        EXPECT_EQ(attribute->peekCoercedValue(), value) << id;
    }

    // The listed values of a discrete range; empty without one.
    template <class T>
    std::vector<T> discreteValues(nQATTR100::tAttributeID id) const {
        const auto* attribute = get<T>(id);
        const auto* range = attribute != nullptr
                                ? nQEXP200::testing::asDiscreteRange(attribute->getRange())
                                : nullptr;
        return range != nullptr ? range->getValues() : std::vector<T>{};
    }

    // The bounds of a continuous range; {0, 0} without one.
    template <class T>
    std::pair<T, T> bounds(nQATTR100::tAttributeID id) const {
        const auto* attribute = get<T>(id);
        const auto* range = attribute != nullptr
                                ? nQEXP200::testing::asContinuousRange(attribute->getRange())
                                : nullptr;
        return range != nullptr ? std::pair<T, T>{range->getMinimum(), range->getMaximum()}
                                : std::pair<T, T>{};
    }

  private:
    nQEXP200::tAttributeBase* _find(nQATTR100::tAttributeID id) const;

    nQEXP200::testing::tTaskFacade mFacade;
    std::vector<std::unique_ptr<nQEXP200::tAttributeBase>> mAttributes;
    nQVELX100::tMIOAttributeMap mMap;
};

// A test on the AI channel attributes: they are made after the stand-ins are reset and gone
// before the fixture checks what is left.
class tAIChannelAttributesTest : public tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        mAttributes = std::make_unique<tAIChannelAttributes>();
    }
    void TearDown() override {
        mAttributes.reset();
        tStandInFixture::TearDown();
    }

    std::unique_ptr<tAIChannelAttributes> mAttributes;
    nQSTAT100::tStatus2 mStatus;
};

}  // namespace nQVELRU_TEST
