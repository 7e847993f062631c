// The AI channel expert on every board: which attributes it answers and which go to its parent,
// its per-model and per-descriptor defaults, what a second channel copies from the first, the
// justification factor, the input codes of its terminal, the wiring sub-expert made on demand,
// and its construction under failing allocations; with synthetic records for what no board has.
#include "qmiox/ai/tAIChannelExpert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qexp/iDeviceExpert.h"
#include "qexp/iInputProviderExpert.h"
#include "qexp/testing.h"
#include "qhost/testing.h"
#include "qmiorlp/tCalRanges.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/ai/tAIDigitizerSubExpert.h"
#include "qmiox/tSpecialChannelInitializerTable.h"
#include "qobj/tRecordingObjectWriter.h"
#include "qobj/testing.h"
#include "qrtx2/testing.h"
#include "qsig/tSynchronousScanningMaster.h"
#include "qsig/testing.h"
#include "qstat/tStatus2Description.h"
#include "support/allocationFailureSweep.h"
#include "support/tAIChannelRecords.h"
#include "support/tAITaskDriver.h"
#include "support/tChannelChain.h"
#include "support/tStandInFixture.h"
#include "support/tTimingTestFixture.h"

namespace {

using nQVELRLP100::kDeviceModelTable;
using nQVELRLP100::tDeviceModelRecord;
using nQVELX100::tAIChannelExpert;
using nQVELX100::tAITerminalSubExpert;
using nQVELX100::tAIWiringSubExpert;
using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

// The codes are repeated here as plain numbers, so a changed constant in the code under test would
// be noticed.
constexpr int32_t kErrNotSupported = -50150;
constexpr int32_t kErrNotConstructed = -50004;

using nQVELRU_TEST::reportItemKinds;

// Finds the part anywhere in the model name, so one short text covers every bus variant of a
// model.
bool isModel(const tDeviceModelRecord* model, const char* part) {
    return std::string(model->modelName).find(part) != std::string::npos;
}

using tSyntheticModel = nQVELRU_TEST::tSyntheticAIModel;

// Pins are stored as numbers but the wiring attributes hold text. Digits are plain ASCII, so
// widening each character is enough.
std::u16string pinText(uint32_t pin) {
    const std::string digits = std::to_string(pin);
    return std::u16string(digits.begin(), digits.end());
}

// A parent channel expert that answers from its table and marks its export.
class tParentChannel : public nQVELRU_TEST::tLinkChannelExpert {
  public:
    // A value written by nothing else here, which makes the parent's contribution recognizable on
    // the recorded stream.
    static constexpr uint32_t kExportMark = 0xFEEDu;
    tParentChannel() : tLinkChannelExpert("parent", nullptr) {}
    void exportChannelAttributes(nQOBJ100::iObjectWriter& writer,
                                 nQSTAT100::tStatus2& status) const override {
        // The writer reports through a plain code; only a negative one is copied, so a warning
        // does not overwrite the caller's status.
        int32_t code = 0;
        writer.writeU32(kExportMark, code);
        if (code < 0) status.code = code;
    }
};

// Makes channels directly from a model record, without a device expert, so a test can pass an
// altered record, a parent or a first channel of its choice.
class tAIChannelFixture : public nQVELRU_TEST::tStandInFixture {
  protected:
    // What the status describes is brokered: gone before the fixture counts what is left.
    void TearDown() override {
        // The base class counts leftovers in its own TearDown, so the status has to let go of its
        // description before that call and not in the destructor.
        mStatus.clear();
        tStandInFixture::TearDown();
    }

    // Always returns an object, even if the construction failed; the outcome is in mStatus, which
    // the caller has to check before using the channel.
    std::unique_ptr<tAIChannelExpert> make(const tDeviceModelRecord* model,
                                           const char16_t* physicalChannel = u"ai0",
                                           nQEXP200::iChannelExpert* parent = nullptr,
                                           tAIChannelExpert* first = nullptr,
                                           uint32_t deviceFlag = 0) {
        // A deque does not move its elements when it grows at the end. A configuration passed to
        // an earlier channel therefore keeps its address when a test makes a second one.
        mConfigurations.emplace_back(std::vector<tName>{tName(physicalChannel)}, true,
                                     tName(u"Dev1"));
        return std::make_unique<tAIChannelExpert>(mFacade, nullptr, parent, first, tName(u"chan"),
                                                  mConfigurations.back(), model, nullptr,
                                                  deviceFlag, &mDeviceIdentifier, mStatus);
    }

    nQEXP200::testing::tTaskFacade mFacade;
    nQSTAT100::tStatus2 mStatus;
    tName mDeviceIdentifier{u"Dev1"};
    std::deque<nQEXP200::tPhysicalChannelConfiguration> mConfigurations;
};

class AIChannelOnEveryBoard : public tAIChannelFixture,
                              public ::testing::WithParamInterface<const tDeviceModelRecord*> {};

// ---- what the channel answers, what goes to the parent --------------------------------------

TEST_P(AIChannelOnEveryBoard, AnswersItsAttributesAndHandsTheRestToItsParent) {
    const tDeviceModelRecord* model = GetParam();
    // The parent and its attributes are declared before the channel and so outlive it. They carry
    // just the ids whose answer may come from the parent, which lets each check tell by address
    // who answered.
    tParentChannel parent;
    nQEXP200::tAttribute<double> parentCutoff(6147);
    nQEXP200::tAttribute<uint32_t> parentThreshold(8972);
    nQEXP200::tAttributeEnum<nQATTR100::tResistanceConfiguration> parentResistance(6273);
    nQEXP200::tAttributeEnum<nQATTR100::tBridgeConfiguration> parentBridge(135);
    nQEXP200::tAttributeEnum<nQATTR100::tExcitationSource> parentExcitation(6132);
    nQEXP200::tAttribute<tName> parentPin(10676);
    for (nQEXP200::iAttribute* attribute : std::initializer_list<nQEXP200::iAttribute*>{
             &parentCutoff, &parentThreshold, &parentResistance, &parentBridge, &parentExcitation,
             &parentPin})
        parent.attributes.add(*attribute);

    auto channel = make(model, u"ai0", &parent);
    ASSERT_EQ(mStatus.code, 0);
    auto* map = &channel->attributeMap();
    // Both conditions are read from the record and not from the model name, so the expectations
    // below follow the table. The name check afterwards ties the cutoff condition to the two
    // models that have it.
    const bool hasCutoffs = model->analogInput->frontEnd->input->cutoffCount != 0;
    const bool customThreshold = model->analogInput->options->customThresholdFlag != 0;
    EXPECT_EQ(hasCutoffs, isModel(model, "Z840") || isModel(model, "Z850"));

    EXPECT_EQ(channel->queryChannelAttributePtr(6177, mStatus), &channel->transferMechanism());
    // The same id has two possible owners: the channel's own threshold if the model allows a
    // custom one, otherwise the parent's. The cast gives both branches a common pointer type.
    EXPECT_EQ(channel->queryChannelAttributePtr(8972, mStatus),
              customThreshold ? static_cast<nQEXP200::iAttribute*>(&channel->fifoThreshold())
                              : &parentThreshold);
    EXPECT_EQ(channel->queryChannelAttributePtr(6147, mStatus),
              hasCutoffs ? map->getAttributePtr(6147, mStatus) : &parentCutoff);
    // No board has a resistance, bridge or excitation capability.
    EXPECT_EQ(channel->queryChannelAttributePtr(6273, mStatus), &parentResistance);
    EXPECT_EQ(channel->queryChannelAttributePtr(135, mStatus), &parentBridge);
    EXPECT_EQ(channel->queryChannelAttributePtr(6132, mStatus), &parentExcitation);
    // The wiring sub-expert answers its ids, but never 10676.
    nQEXP200::iAttribute* pin = channel->queryChannelAttributePtr(8654, mStatus);
    // The query just made is what creates the wiring sub-expert, so this pointer would still be
    // null one line earlier.
    ASSERT_NE(channel->wiring(), nullptr);
    EXPECT_EQ(pin, channel->wiring()->getAttributePtr(8654, mStatus));
    // This must be asked after the wiring sub-expert exists; only then does it show that the
    // sub-expert is passed over for this id.
    EXPECT_EQ(channel->queryChannelAttributePtr(10676, mStatus), &parentPin);
    for (nQATTR100::tAttributeID id : {100u, 4247u, 8600u, 6389u, 1685u, 6110u, 6165u, 6448u})
        EXPECT_EQ(channel->queryChannelAttributePtr(id, mStatus), map->getAttributePtr(id, mStatus))
            << id;
    // An id known to neither the channel nor the parent answers null without an error, so callers
    // have to check the pointer and not the status.
    EXPECT_EQ(channel->queryChannelAttributePtr(4242, mStatus), nullptr);
    EXPECT_EQ(mStatus.code, 0);

    // Without a parent the same ids answer null.
    auto alone = make(model, u"ai1");
    for (nQATTR100::tAttributeID id : {6273u, 135u, 6132u, 10676u})
        EXPECT_EQ(alone->queryChannelAttributePtr(id, mStatus), nullptr) << id;
    // The cutoff comes from the channel's own map where the model has cutoffs, so a missing parent
    // matters only for the other models.
    EXPECT_EQ(alone->queryChannelAttributePtr(6147, mStatus) != nullptr, hasCutoffs);
    // The overload that also takes a physical channel name follows the same rule.
    EXPECT_EQ(alone->queryChannelAttributePtr(6273, u"ai1", mStatus), nullptr);
    EXPECT_EQ(mStatus.code, 0);
}

// The parent writes nothing but its mark, so the first and last values on the tape are enough to
// show that the channel's own attributes precede the parent's.
TEST_P(AIChannelOnEveryBoard, ExportsItsMapThenItsParent) {
    tParentChannel parent;
    auto channel = make(GetParam(), u"ai0", &parent);
    ASSERT_EQ(mStatus.code, 0);
    nQOBJ100::tRecordingObjectWriter writer;
    channel->exportChannelAttributes(writer, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    const auto& tape = writer.tape();
    ASSERT_FALSE(tape.empty());
    // The hash's iteration order starts with 6271; the parent's mark comes last.
    EXPECT_EQ(tape.front(), nQOBJ100::tStreamValue::u32(6271));
    EXPECT_EQ(tape.back(), nQOBJ100::tStreamValue::u32(tParentChannel::kExportMark));
}

// ---- defaults ---------------------------------------------------------------------------------

TEST_P(AIChannelOnEveryBoard, TakesTheColumnAndTheDescriptorDefaults) {
    // Upper case on purpose: the lookup of the record ignores case, while the default of the
    // physical channel keeps the caller's spelling and becomes Dev1/AI0.
    auto channel = make(GetParam(), u"AI0");
    ASSERT_EQ(mStatus.code, 0);
    auto& terminal = channel->terminal();
    ASSERT_NE(terminal.getPhysicalTerminalRecord(), nullptr);
    EXPECT_EQ(tName(terminal.getPhysicalTerminalRecord()->name), tName(u"ai0"));
    // Column 2.
    EXPECT_EQ(terminal.internalChannel().getDefaultValue(), tName(u"_external_channel"));
    // The descriptor's initializer.
    EXPECT_EQ(terminal.measurementType().getDefaultValue(), 10322);
    EXPECT_EQ(channel->coupling().coupling().getDefaultValue(), 10050);
    // No user value has been given, so the configuration must still be in its default state and
    // not merely hold a value equal to the default.
    EXPECT_EQ(terminal.terminalConfiguration().getState(), nQEXP200::iAttribute::kStateDefault);
    // The channel's own.
    auto* coefficients = nQOBJ100::checkedCast<nQEXP200::tAttribute<std::vector<double>>>(
        static_cast<nQOBJ100::tObject*>(channel->attributeMap().getAttributePtr(6448, mStatus)));
    ASSERT_NE(coefficients, nullptr);
    EXPECT_EQ(coefficients->getState(), nQEXP200::iAttribute::kStateDefault);
    // An empty list is a real default here: the state says default, so the attribute counts as
    // having a value.
    EXPECT_TRUE(coefficients->getDefaultValue().empty());
    EXPECT_EQ(terminal.physicalChannel().getDefaultValue(), tName(u"Dev1/AI0"));
    uint32_t count = 0;
    // There is no expression, so the pointer is null, but the count is still adjusted: 0 is raised
    // to 1, and a count that is already nonzero, such as 7, is kept.
    EXPECT_EQ(channel->getScaledInputExpression(count, mStatus), nullptr);
    EXPECT_EQ(count, 1u);
    count = 7;
    channel->getScaledInputExpression(count, mStatus);
    EXPECT_EQ(count, 7u);
}

TEST_P(AIChannelOnEveryBoard, SecondChannelStartsWithTheFirstChannelsTransferValues) {
    auto first = make(GetParam(), u"ai0");
    ASSERT_EQ(mStatus.code, 0);
    // The values are put on the first channel before the second one exists, because they are
    // copied while the second is constructed. A later change to the first would not be covered by
    // this test.
    first->transferMechanism().setCoercedValue(
        static_cast<nQATTR100::tDataTransferActiveTransferMode>(10264), mStatus);
    first->attribute6284().setCoercedValue(77, mStatus);
    first->transferCondition().setCoercedValue(
        static_cast<nQATTR100::tInputDataTransferCondition>(12345), mStatus);
    auto second = make(GetParam(), u"ai1", nullptr, first.get());
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(second->transferMechanism().peekCoercedValue(), 10264);
    EXPECT_EQ(second->attribute6284().peekCoercedValue(), 77u);
    EXPECT_EQ(second->transferCondition().peekCoercedValue(), 12345);
    // The defaults stay the model's.
    EXPECT_EQ(second->transferMechanism().getDefaultValue(),
              first->transferMechanism().getDefaultValue());
}

TEST_P(AIChannelOnEveryBoard, JustificationFactorOnlyForLeftJustifiedData) {
    auto channel = make(GetParam());
    ASSERT_EQ(mStatus.code, 0);
    // A factor of 4.0 corresponds to data shifted up by two bits, since 2 to the power of 2 is 4.
    // Without a shift the factor is 1.0, which leaves samples unchanged and counts as inactive.
    const bool leftJustified = isModel(GetParam(), "Z872") || isModel(GetParam(), "Z874");
    EXPECT_EQ(channel->getJustificationFactor(), leftJustified ? 4.0 : 1.0);
    EXPECT_EQ(channel->getJustificationActive(), leftJustified ? 1u : 0u);
}

// ---- input codes ------------------------------------------------------------------------------

// The first entry of the board's internal-channel list that names real codes.
const nQVELRLP100::tModelInternalChannel* realInternalChannel(const tDeviceModelRecord* model) {
    // The list ends with a null pointer. Entries whose positive input is kNoInput are skipped,
    // because comparing with them could not show that a code was replaced.
    for (auto* const* entry = model->analogInput->frontEnd->input->gain->internalChannels;
         *entry != nullptr; ++entry)
        if ((*entry)->positiveInput != tAITerminalSubExpert::kNoInput) return *entry;
    return nullptr;
}

TEST_P(AIChannelOnEveryBoard, InputCodesFollowTheDescriptorAndTheInternalChannel) {
    const tDeviceModelRecord* model = GetParam();
    const auto* internal = realInternalChannel(model);
    ASSERT_NE(internal, nullptr);
    // Tests the first and the last channel of the board. The name is built from one character, so
    // this holds for indices 0 to 9 only.
    for (uint32_t n : {0u, model->analogInput->channelCount - 1}) {
        const std::u16string name = u"ai" + std::u16string(1, static_cast<char16_t>(u'0' + n));
        auto channel = make(model, name.c_str());
        ASSERT_EQ(mStatus.code, 0);
        auto& terminal = channel->terminal();
        // Starting from the no-input value shows that the call really writes the positive and
        // negative codes.
        uint32_t positive = tAITerminalSubExpert::kNoInput;
        uint32_t negative = tAITerminalSubExpert::kNoInput;
        uint32_t third = 0;
        terminal.getInputCodes(tName(name), positive, negative, third, mStatus);
        EXPECT_EQ(mStatus.code, 0);
        EXPECT_EQ(positive, n);
        // The negative code lies eight above the positive one: ai0 gives 0 and 8, ai1 gives 1 and
        // 9.
        EXPECT_EQ(negative, n + 8);
        EXPECT_EQ(third, n);

        // An internal channel of the board, named in any case, replaces both codes; the third
        // stays.
        std::u16string upper(internal->name);
        // Plain ASCII conversion, enough for the names in the table; it leaves underscores and
        // digits alone.
        for (char16_t& c : upper)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        terminal.internalChannel().setCoercedValue(tName(upper), mStatus);
        terminal.getInputCodes(tName(name), positive, negative, third, mStatus);
        EXPECT_EQ(mStatus.code, 0);
        EXPECT_EQ(positive, internal->positiveInput);
        EXPECT_EQ(negative, internal->negativeInput);
        EXPECT_EQ(third, n);

        // An unknown name is found out only when the codes are asked for; setting the value itself
        // is not checked for an error here.
        terminal.internalChannel().setCoercedValue(tName(u"_no_such_channel"), mStatus);
        terminal.getInputCodes(tName(name), positive, negative, third, mStatus);
        EXPECT_EQ(mStatus.code, kErrNotSupported);
        EXPECT_EQ(mStatus.getLine(), tAITerminalSubExpert::kNoInternalChannelLine);
        // The error has to go before the next round, as the same status is passed to the next
        // construction, which would otherwise start with an error held.
        mStatus.clear();
    }
}

// The name has the right form but its number exceeds the board's channels, so the construction
// fails at the descriptor lookup and the object that remains must refuse to work.
TEST_P(AIChannelOnEveryBoard, APhysicalChannelTheBoardLacksIsReported) {
    auto channel = make(GetParam(), u"ai99");
    EXPECT_EQ(mStatus.code, tAITerminalSubExpert::kErrPhysicalChannelNotFound);
    EXPECT_EQ(mStatus.getLine(), tAITerminalSubExpert::kNoDescriptorLine);
    EXPECT_EQ(reportItemKinds(mStatus), (std::vector<uint32_t>{1, 30}));
    // A failed construction refuses every operation.
    nQSTAT100::tStatus2 status;
    // A fresh status is used, because mStatus still holds the construction error and would hide
    // which error this query reports.
    EXPECT_EQ(channel->queryChannelAttributePtr(6177, status), nullptr);
    EXPECT_EQ(status.code, kErrNotConstructed);
}

// The change is refused at two separate points, at compile and at commit. Both give the same code,
// so the recorded line is what shows which check fired.
TEST_P(AIChannelOnEveryBoard, UserSetPhysicalChannelIsRefused) {
    auto channel = make(GetParam());
    ASSERT_EQ(mStatus.code, 0);
    auto& physicalChannel = channel->terminal().physicalChannel();
    // Setting the value as a user succeeds; the refusal comes only when the terminal acts on it.
    mFacade.setAttributeAsUser(physicalChannel, tName(u"Dev1/ai2"), mStatus);
    ASSERT_EQ(mStatus.code, 0);
    channel->terminal().compile(mStatus);
    EXPECT_EQ(mStatus.code, tAITerminalSubExpert::kErrPhysicalChannelChangeNotSupported);
    EXPECT_EQ(mStatus.getLine(), tAITerminalSubExpert::kUserSetPhysicalChannelAtCompileLine);
    EXPECT_EQ(reportItemKinds(mStatus), std::vector<uint32_t>{43});
    mStatus.clear();
    // The call returns true although it fails: true alone does not mean that the value was
    // committed, so the status decides.
    EXPECT_TRUE(channel->terminal().commitAttribute(physicalChannel, mStatus));
    EXPECT_EQ(mStatus.code, tAITerminalSubExpert::kErrPhysicalChannelChangeNotSupported);
    EXPECT_EQ(mStatus.getLine(), tAITerminalSubExpert::kUserSetPhysicalChannelAtCommitLine);
}

// ---- wiring, protocols ----------------------------------------------------------------------

TEST_P(AIChannelOnEveryBoard, FirstWiringQueryMakesTheWiringSubExpertOnce) {
    // No wiring object exists after construction; the first query of a wiring id makes it, and the
    // channel keeps it from then on.
    auto channel = make(GetParam(), u"ai1");
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(channel->wiring(), nullptr);
    channel->queryChannelAttributePtr(8654, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    tAIWiringSubExpert* wiring = channel->wiring();
    ASSERT_NE(wiring, nullptr);
    EXPECT_TRUE(wiring->isBuilt());
    // Built from the codes 1 and 9 of ai1.
    const auto& pins = *GetParam()->routing->terminalEntries;
    // The two ids give the pins of the two codes. For ai1 the positive code 1 and the negative
    // code 1 + 8 = 9 are looked up as keys in the routing table.
    EXPECT_EQ(wiring->findOwn(8654)->peekCoercedValue().str(),
              pinText(nQVELRLP100::findRecordByKey(pins, 1)->pin));
    EXPECT_EQ(wiring->findOwn(8655)->peekCoercedValue().str(),
              pinText(nQVELRLP100::findRecordByKey(pins, 9)->pin));
    // A later query keeps the names built from the first one's codes.
    channel->terminal().internalChannel().setCoercedValue(tName(u"_aignd_vs_aignd"), mStatus);
    // The internal channel set above changes the input codes, yet this query returns the same
    // object with the old pin. Code that needs pins for new inputs cannot rely on a repeated
    // query.
    channel->queryChannelAttributePtr(10677, mStatus);
    EXPECT_EQ(channel->wiring(), wiring);
    EXPECT_EQ(wiring->findOwn(8654)->peekCoercedValue().str(),
              pinText(nQVELRLP100::findRecordByKey(pins, 1)->pin));
    EXPECT_EQ(mStatus.code, 0);
}

TEST_P(AIChannelOnEveryBoard, ProtocolsAreMadeOnceAndTheScanningOneReachesTheTerminal) {
    auto channel = make(GetParam());
    ASSERT_EQ(mStatus.code, 0);
    const auto& trackHold = nQSIG100::iTrackHoldProtocol::getInterfaceClass();
    // Made at the first request and then kept, so the second request must return the same address
    // and not a second object.
    auto* first = channel->queryChannelExpertInterface(trackHold, mStatus);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(channel->queryChannelExpertInterface(trackHold, mStatus), first);
    const auto& scanning = nQSIG100::iSynchronousScanningProtocol::getInterfaceClass();
    auto* protocol = channel->queryChannelExpertInterface(scanning, mStatus);
    ASSERT_NE(protocol, nullptr);
    EXPECT_EQ(channel->queryChannelExpertInterface(scanning, mStatus), protocol);
    // The scanning protocol must also be visible through the channel's own getter once it has been
    // requested.
    EXPECT_NE(channel->getSynchronousScanningProtocol(), nullptr);
    // This interface is implemented by the channel itself, so no further object is made. Both
    // sides are brought to the same pointer type first, since a class with several bases can have
    // a different address for each.
    auto* provider = channel->queryChannelExpertInterface(
        nQMEX200::iInputProviderExpert::getInterfaceClass(), mStatus);
    EXPECT_EQ(nQOBJ100::checkedCast<nQMEX200::iInputProviderExpert>(provider),
              static_cast<nQMEX200::iInputProviderExpert*>(channel.get()));
    EXPECT_EQ(mStatus.code, 0);
    // Two protocols are alive after five requests. Their number drops to 0 with the channel, which
    // shows that the channel owns them and callers must not keep the pointers.
    EXPECT_EQ(nQSIG100::testing::liveObjects(), 2);
    channel.reset();
    EXPECT_EQ(nQSIG100::testing::liveObjects(), 0);
}

TEST_P(AIChannelOnEveryBoard, ABrokenNameStopsTheConstruction) {
    // The channel is constructed directly here, because make always passes an intact name and
    // could not bring in this one.
    tName broken(u"chan");
    nQSTR100::testing::forceAllocationFailed(broken);
    mConfigurations.emplace_back(std::vector<tName>{tName(u"ai0")}, true, tName(u"Dev1"));
    tAIChannelExpert channel(mFacade, nullptr, nullptr, nullptr, broken, mConfigurations.back(),
                             GetParam(), nullptr, 0, &mDeviceIdentifier, mStatus);
    EXPECT_EQ(mStatus.code, -50352);
    // Again a separate status, so that the refusal is not confused with the allocation error that
    // stopped the construction.
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(channel.queryChannelAttributePtr(6177, status), nullptr);
    EXPECT_EQ(status.code, kErrNotConstructed);
}

INSTANTIATE_TEST_SUITE_P(AllBoards, AIChannelOnEveryBoard, ::testing::ValuesIn(kDeviceModelTable),
                         nQVELRU_TEST::boardName);

// ---- records no board has ----------------------------------------------------------------------

class AIChannelOnSyntheticRecords : public tAIChannelFixture {};

// A group of attributes is answered only if the model has the record for it and, for resistance
// and bridge, the measurement type fits. The excitation group needs the record alone. The channels
// have no parent, so an unanswered id gives null.
TEST_F(AIChannelOnSyntheticRecords, CapabilityRecordsOpenTheirGroupsByMeasurementClass) {
    const nQVELRLP100::tModelAIResistanceRecord resistance{1000.0, 0.0, nullptr, nullptr};
    const nQVELRLP100::tModelAIBridgeRecord bridge{0, 0.025, -0.025};
    const nQVELRLP100::tModelAIExcitationRecord excitation{nullptr, 0};
    // A changeable copy of the first board. The records it points to are declared outside the
    // loop, so they outlive each channel made from it.
    tSyntheticModel board(*kDeviceModelTable[0]);
    board.input.resistance = &resistance;
    board.input.bridge = &bridge;
    board.input.excitation = &excitation;
    struct tCase {
        int32_t measurementType;
        bool resistanceAnswered;
        bool bridgeAnswered;
    };
    // 10278 opens the resistance id, 10300 the bridge ids, and 10322, the default type of the
    // boards, opens neither.
    const tCase cases[] = {{10278, true, false}, {10300, false, true}, {10322, false, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.measurementType);
        auto channel = make(&board.model);
        ASSERT_EQ(mStatus.code, 0);
        // The type is set after construction, so the answers must be worked out at each query and
        // not fixed when the channel is made.
        channel->terminal().measurementType().setUserDesiredValue(
            static_cast<nQATTR100::tUsageTypeAI>(c.measurementType), mStatus);
        auto& map = channel->attributeMap();
        EXPECT_EQ(channel->queryChannelAttributePtr(6273, mStatus),
                  c.resistanceAnswered ? map.getAttributePtr(6273, mStatus) : nullptr);
        for (nQATTR100::tAttributeID id : {135u, 148u, 6124u, 8661u})
            EXPECT_EQ(channel->queryChannelAttributePtr(id, mStatus),
                      c.bridgeAnswered ? map.getAttributePtr(id, mStatus) : nullptr)
                << id;
        for (nQATTR100::tAttributeID id : {6132u, 6133u, 6134u, 6139u, 6140u, 6275u})
            EXPECT_EQ(channel->queryChannelAttributePtr(id, mStatus),
                      map.getAttributePtr(id, mStatus))
                << id;
        EXPECT_EQ(mStatus.code, 0);
    }
}

// With this accessory name the pin text gets the prefix CH1/ in front of the number found under
// key 1; on the unaltered boards the text is the number alone.
TEST_F(AIChannelOnSyntheticRecords, BridgeModuleAccessoryGetsItsOwnNaming) {
    tSyntheticModel board(*kDeviceModelTable[0]);
    board.routing.accessoryName = "KV-W410";
    auto channel = make(&board.model, u"ai1");
    channel->queryChannelAttributePtr(8654, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    ASSERT_NE(channel->wiring(), nullptr);
    const auto* pin = nQVELRLP100::findRecordByKey(*board.routing.terminalEntries, 1);
    EXPECT_EQ(channel->wiring()->findOwn(8654)->peekCoercedValue().str(),
              u"CH1/" + pinText(pin->pin));
}

// The unused bits are the sample width less the resolution, and the factor is 2 to that power: 2
// bytes are 16 bits, 16 - 14 = 2 and the factor is 4; 32 - 24 = 8 gives 256. For 16 bits and a
// resolution of 24 the difference would be negative, and the factor stays 1.
TEST_F(AIChannelOnSyntheticRecords, JustificationNeedsUnusedLowBits) {
    struct tCase {
        uint32_t bytesPerSample;
        uint32_t resolution;
        double factor;
    };
    // A resolution at or above the sample width leaves no low bits to shift away.
    const tCase cases[] = {{2, 14, 4.0}, {2, 12, 16.0}, {2, 16, 1.0}, {2, 24, 1.0}, {4, 24, 256.0}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.resolution);
        tSyntheticModel board(*kDeviceModelTable[0]);
        // The board's records are shared constant tables, so the test changes local copies and
        // points the synthetic board at them. They are declared before the channel and therefore
        // last longer than it.
        nQVELRLP100::tModelAIDataPathRecord dataPath = *board.ai.dataPath;
        nQVELRLP100::tModelADCRecord adc = *board.frontEnd.adc;
        dataPath.leftJustifiedFlag = 1;
        dataPath.bytesPerSample = c.bytesPerSample;
        adc.resolution = c.resolution;
        board.ai.dataPath = &dataPath;
        board.frontEnd.adc = &adc;
        auto channel = make(&board.model);
        ASSERT_EQ(mStatus.code, 0);
        EXPECT_EQ(channel->getJustificationFactor(), c.factor);
        // Active is tied to the factor and not to the left-justified flag, which is 1 in all of
        // these cases: without free low bits there is nothing to undo.
        EXPECT_EQ(channel->getJustificationActive(), c.factor != 1.0 ? 1u : 0u);
    }
}

// A default-constructed channel has no facade, model or configuration to work with. Each operation
// must therefore report that it was not constructed, before it touches any of them.
TEST_F(AIChannelOnSyntheticRecords, TheRegisteredCreatorsChannelRefusesEverything) {
    tAIChannelExpert channel;
    // Each call gets its own status, so every refusal is proved by itself and not by an error left
    // over from the call before.
    nQSTAT100::tStatus2 query;
    EXPECT_EQ(channel.queryChannelAttributePtr(6177, query), nullptr);
    EXPECT_EQ(query.code, kErrNotConstructed);
    nQOBJ100::tRecordingObjectWriter writer;
    nQSTAT100::tStatus2 exported;
    channel.exportChannelAttributes(writer, exported);
    EXPECT_EQ(exported.code, kErrNotConstructed);
    // The refusal comes before the first write; a partly written stream could not be read back.
    EXPECT_TRUE(writer.tape().empty());
    uint32_t count = 0;
    nQSTAT100::tStatus2 expression;
    EXPECT_EQ(channel.getScaledInputExpression(count, expression), nullptr);
    EXPECT_EQ(expression.code, kErrNotConstructed);
    nQSTAT100::tStatus2 protocol;
    EXPECT_EQ(channel.queryChannelExpertInterface(nQSIG100::iTrackHoldProtocol::getInterfaceClass(),
                                                  protocol),
              nullptr);
    EXPECT_EQ(protocol.code, kErrNotConstructed);
    nQSTAT100::tStatus2 wiring;
    channel.ensureWiringSubExpert(wiring);
    EXPECT_EQ(wiring.code, kErrNotConstructed);
    EXPECT_EQ(channel.wiring(), nullptr);
}

// ---- construction through the device expert under failing allocations ------------------------

// Dev1 of the board, with what its device expert reads at initialize.
class AIChannelThroughTheDeviceExpert
    : public nQVELRU_TEST::tAIBoardFixture,
      public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    // The base has to be set up first, since the board is then placed into what it prepared.
    void SetUp() override {
        tAIBoardFixture::SetUp();
        setUpBoard(GetParam());
    }
    void TearDown() override {
        mStatus.clear();
        tAIBoardFixture::TearDown();
    }

    // Uses EXPECT and an early return, because the ASSERT macros work only in functions returning
    // void. The caller has to check the result for null.
    nQVELRU_TEST::tByClassPtr<nQEXP200::iDeviceExpert> initializedExpert() {
        auto expert =
            nQVELRU_TEST::newByName<nQEXP200::iDeviceExpert>("nQVELX100::tAIDeviceExpert");
        EXPECT_NE(expert, nullptr);
        if (expert == nullptr) return expert;
        nQSTAT100::tStatus2 status;
        // Initialize reads the device's data once here, outside the sweep, so that only
        // allocations of the channel's construction are made to fail later.
        expert->initialize(mFacade, device(), status);
        EXPECT_EQ(status.code, 0);
        return expert;
    }
};

// A channel made under a failing allocation is an error or the whole channel; nothing of a
// failed one stays behind, and the device expert can make the channel afterwards.
TEST_P(AIChannelThroughTheDeviceExpert, ConstructionUnderFailingAllocations) {
    auto expert = initializedExpert();
    ASSERT_NE(expert, nullptr);
    // Everything the test itself needs is made before a failure is armed.
    const nQEXP200::tPhysicalChannelConfiguration configuration(std::vector<tName>{tName(u"ai0")},
                                                                true, tName(u"Dev1"));
    const nQEXP200::tPhysicalChannelConfigurationItr where(&configuration);
    const tName name(u"chan");
    // Shared by the three steps of the sweep: run stores the channel, observe describes it, and
    // release gives it back and clears the pointer for the next round.
    nQEXP200::iChannelExpert* channel = nullptr;
    nQVELRU_TEST::tSweepWork work;
    work.run = [&] {
        nQSTAT100::tStatus2 status;
        channel = expert->createChannel(name, where, status);
        // A fatal status has to come with a null channel. The forbidden combination is returned as
        // 1 in place of the status's own code, so it stands out from an ordinary failure.
        if (status.isFatal() && channel != nullptr) return int32_t{1};  // an error with a channel
        return status.code;
    };
    // Turns the result into text that can be compared between runs: whether 6177 is answered, two
    // defaults and the status. A channel that succeeded but lacks a default would differ from a
    // whole one, and no channel gives an empty text.
    work.observe = [&]() -> std::string {
        auto* ai = dynamic_cast<tAIChannelExpert*>(channel);
        if (ai == nullptr) return "";
        nQSTAT100::tStatus2 status;
        const bool answers = ai->queryChannelAttributePtr(6177, status) != nullptr;
        const auto& internal = ai->terminal().internalChannel().getDefaultValue().str();
        return std::to_string(answers) + " " + std::string(internal.begin(), internal.end()) + " " +
               std::to_string(ai->terminal().measurementType().getDefaultValue()) + " " +
               std::to_string(status.code);
    };
    // Disabling the channel by name lets the next round create one under the same name. After a
    // failed run there is no channel and nothing to release.
    work.release = [&] {
        nQSTAT100::tStatus2 status;
        if (channel != nullptr) expert->disableChannel(name, status);
        channel = nullptr;
    };
    const auto report = nQVELRU_TEST::sweepAllocationFailures("AI channel", work);
    // Guards against an empty sweep: if no allocation had been made to fail, the test would
    // otherwise pass without having tried anything.
    EXPECT_GT(report.platformFailures + report.globalFailures, 0u);
}

INSTANTIATE_TEST_SUITE_P(AllBoards, AIChannelThroughTheDeviceExpert,
                         ::testing::ValuesIn(kDeviceModelTable), nQVELRU_TEST::boardName);

// ---- committed changes through the digitizer ---------------------------------------------------

class AIChannelCommittedChanges : public AIChannelThroughTheDeviceExpert {};

// A board that allows both changes on a committed task: the new codes and the new range reach
// the task's runtime as the front end's controls.
TEST_P(AIChannelCommittedChanges, ReachTheRuntime) {
    // Both permissions are switched on in a copy of the board, so the test does not depend on
    // whether the real record grants them.
    tSyntheticModel board(*GetParam());
    board.ai.physicalChannelChangeFlag = 1;
    board.ai.committedRangeFlag = 1;
    nQSTAT100::tStatus2 status;
    const tName identifier(u"Dev1");
    // Made directly and not through the device expert, so that it receives the altered record.
    nQVELX100::tAIDigitizerSubExpert digitizer(mFacade, device(), &board.model, &identifier,
                                               status);
    ASSERT_EQ(status.code, 0);
    const nQEXP200::tPhysicalChannelConfiguration configuration(std::vector<tName>{tName(u"ai0")},
                                                                true, tName(u"Dev1"));
    tAIChannelExpert* channel =
        digitizer.createChannelExpert(tName(u"chan"), configuration, nullptr, nullptr, status);
    ASSERT_NE(channel, nullptr);
    // The facade has to know the channel under its name before attributes are set through it.
    mFacade.addChannel(tName(u"chan"), *channel);
    auto& interval = channel->interval();
    // The first range is chosen for limits of -0.1 and 0.1, so the later request for 10.0 is a
    // real change and not the range already in place.
    mFacade.setAttributeAsUser(interval.minimum(), -0.1, status);
    mFacade.setAttributeAsUser(interval.maximum(), 0.1, status);
    interval.computeInterval(nullptr, nullptr, nullptr, 4, *channel, 4,
                             channel->terminal().getPhysicalTerminalRecord(), 8, 5, 16, nullptr,
                             status);
    channel->terminal().compile(status);
    ASSERT_EQ(status.code, 0);
    // The order matters: compile runs before the task counts as committed, and the recorded calls
    // are cleared afterwards, so that only what the two changes below cause is left to examine.
    mFacade.setCommitted(true);
    mFacade.runtime().clearCalls();

    // Neither change is followed by a compile. On a committed task, setting the desired value must
    // by itself send the new settings to the runtime.
    channel->terminal().physicalChannel().setUserDesiredValue(tName(u"Dev1/ai1"), status);
    interval.rangeHigh().setUserDesiredValue(10.0, status);
    ASSERT_EQ(status.code, 0);
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> controls;
    // Other kinds of runtime calls may be recorded too; only controls are kept, in the order they
    // were made.
    for (const auto& call : mFacade.runtime().calls())
        if (call.call == nQRTX220::testing::tCall::kControl)
            controls.emplace_back(call.controlCode, call.input);
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[0].first, 4104u);
    // Three 32-bit words with the low byte first: 0, 1 and 9. The last two are the input codes of
    // ai1, the positive one 1 and the negative one 1 + 8 = 9.
    EXPECT_EQ(controls[0].second, (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0}));
    EXPECT_EQ(controls[1].first, 4103u);
    // For the range only the control code and the length of 20 bytes are checked; its effect is
    // confirmed through the selected range below.
    ASSERT_EQ(controls[1].second.size(), 20u);
    // The channel must also have taken over the new state, not just sent it: the name is now ai1,
    // without the device prefix that was given with it.
    EXPECT_EQ(channel->getPhysicalChannelName().str(), u"ai1");
    ASSERT_NE(interval.getSelectedRange(), nullptr);
    EXPECT_EQ(nQVELR100::tScaledValue::toDouble(interval.getSelectedRange()->maximum), 10.0);
}

// A derived fixture is a suite of its own and needs its own instantiation; the tests of its base
// class are not repeated under it.
INSTANTIATE_TEST_SUITE_P(FirstBoard, AIChannelCommittedChanges,
                         ::testing::Values(kDeviceModelTable[0]), nQVELRU_TEST::boardName);

}  // namespace
