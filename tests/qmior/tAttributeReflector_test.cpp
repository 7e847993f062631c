// The device attribute reflector: dispatch, its own ids, and the AI, AO, digital and counter
// groups over every board, the per-port answers over a scripted hardware configuration, and the
// counter-chip reflector of the newer generation.
#include "qmior/tAttributeReflector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "qexp/tValue.h"
#include "qexp/testing.h"
#include "qhost/testing.h"
#include "qhwc/testing.h"
#include "qkelpr/testing.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qobj/tClass.h"
#include "qobj/testing.h"
#include "support/globalAllocationFailure.h"
#include "support/tStandInFixture.h"
#include "support/tTimingTestFixture.h"

namespace {

using nQVELRLP100::tDeviceModelRecord;
using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
using tNames = std::vector<tName>;
using tF64s = std::vector<double>;
using tI32s = std::vector<int32_t>;
using nQVELRLP100::tModelChannelList;

// The code a query ends in when no group has an answer for the id or its qualifier.
constexpr int32_t kNotAnswered = -200197;

// What a query ends in: a code, or a value of one of the answer types.
struct tCode {
    // Wrapped in its own type because a bare int32_t is already one of the value alternatives, and
    // a code must not compare equal to an answer.
    int32_t code;
    bool operator==(const tCode&) const = default;
};
using tAnswer = std::variant<tCode, uint32_t, int32_t, double, tF64s, tI32s, tNames>;

// Failures print a code as a code.
void PrintTo(const tCode& code, std::ostream* out) { *out << "code " << code.code; }

// Turns the outcome of a query into one comparable thing. A nonzero status wins, even when a value
// was assigned; otherwise the type last recorded picks the alternative. Variants compare the
// alternative first, so 1 as uint32_t and 1 as int32_t are different answers.
tAnswer answerOf(const nQVAL100::testing::tRecordingValue& value, const nQSTAT100::tStatus2& s) {
    if (s.code != 0) return tCode{s.code};
    switch (value.getAssignedType()) {
        case nQVAL100::tValueType::kU32:
            return value.get<uint32_t>();
        case nQVAL100::tValueType::kI32:
            return value.get<int32_t>();
        case nQVAL100::tValueType::kF64:
            return value.get<double>();
        case nQVAL100::tValueType::kF64List:
            return value.get<tF64s>();
        case nQVAL100::tValueType::kI32List:
            return value.get<tI32s>();
        case nQVAL100::tValueType::kNameList:
            return value.get<tNames>();
        case nQVAL100::tValueType::kNone:
            break;
    }
    return tCode{0};  // handled without a value
}

// The model number the answer tables go by: "Z840" for PCI-Z840 and PXI-Z840 alike.
std::string line(const tDeviceModelRecord& model) {
    const std::string name = model.modelName;
    // "PCI-Z840" has its hyphen at 3 and is cut from 4. Without a hyphen, npos + 1 wraps to 0 and
    // the whole name stays.
    return name.substr(name.find('-') + 1);
}
bool isOneOf(const tDeviceModelRecord& model, std::initializer_list<const char*> lines) {
    for (const char* l : lines)
        if (line(model) == l) return true;
    return false;
}
// The boards whose counter ids go to the counter-chip reflector. Several expected tables below
// split on it.
bool isNewer(const tDeviceModelRecord& model) { return isOneOf(model, {"Z890", "Z866"}); }

// The tests that script the hardware configuration must use the same id as open, or the reflector
// will not find what they set.
const nQOBJ100::tGUID kDevice(0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8});

// Holds one reflector for a test: open makes and initializes it, and query asks it with a fresh
// value and status each time, so one failing query cannot hold back the next.
class tReflectorFixture : public nQVELRU_TEST::tStandInFixture {
  public:
    // Keeps the initialize code instead of asserting on it, because several tests want initialize
    // to fail and then go on asking. A second call replaces the reflector of the first.
    void open(const tDeviceModelRecord* model, const std::string& host = "") {
        mReflector = std::make_unique<nQVELR100::tAttributeReflector>();
        nQSTAT100::tStatus2 status;
        mReflector->initialize(host, kDevice, model, status);
        mInitializeStatus = status.code;
    }
    void TearDown() override {
        mReflector.reset();
        nQVELRU_TEST::tStandInFixture::TearDown();
    }
    tAnswer query(uint32_t id, const tName& qualifier = u"") {
        nQVAL100::testing::tRecordingValue value;
        nQSTAT100::tStatus2 status;
        mReflector->getAttribute(id, qualifier, value, status);
        // Holds the count of the latest query alone. It separates an id handled without a value
        // from one whose value was assigned.
        mLastAssignCount = value.assignCount();
        // A negative code must carry the reflector's own component and file. A test that expects
        // an error raised elsewhere therefore calls getAttribute directly.
        if (status.code < 0) {
            EXPECT_STREQ(status.getComponent(), "qvelru") << id;
            EXPECT_STREQ(status.getSourceFile(), "source/qmior/tAttributeReflector") << id;
        }
        return answerOf(value, status);
    }

  protected:
    std::unique_ptr<nQVELR100::tAttributeReflector> mReflector;
    int32_t mInitializeStatus = 0;
    uint64_t mLastAssignCount = 0;
};

struct tCase {
    uint32_t id;
    std::u16string qualifier;
    tAnswer answer;
};

// Runs the cases in order on the fixture's one reflector. The trace names id and qualifier, as the
// failing line is the same for each case.
void expectCases(tReflectorFixture& fixture, const std::vector<tCase>& cases) {
    for (const tCase& c : cases) {
        std::stringstream trace;
        // Copies unit by unit, which is good enough for the plain ASCII names used as qualifiers.
        trace << "id " << c.id << " qualifier '"
              << std::string(c.qualifier.begin(), c.qualifier.end()) << "'";
        SCOPED_TRACE(trace.str());
        EXPECT_EQ(fixture.query(c.id, c.qualifier), c.answer);
    }
}

class AttributeReflector : public tReflectorFixture,
                           public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    void SetUp() override {
        tReflectorFixture::SetUp();
        open(GetParam());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no query runs on a
        // reflector that did not initialize.
        ASSERT_EQ(mInitializeStatus, 0);
    }
    const tDeviceModelRecord& model() const { return *GetParam(); }
};

// ---- own ids and dispatch ------------------------------------------------------------------

TEST_P(AttributeReflector, AnswersItsOwnIds) {
    const bool newer = isNewer(model());
    const bool z880 = line(model()) == "Z880";
    // 4 for Z890, 6 for Z866 and 3 for the other boards. Other tests use these three values to
    // tell which board a reflector was opened for.
    const uint32_t bus = line(model()) == "Z890" ? 4u : line(model()) == "Z866" ? 6u : 3u;
    // Ids 10739 to 10742 form two pairs. An older board answers 1 for 10739 and 2e7 for 10740,
    // then 0 for 10741 and nothing for 10742; a newer board is the other way round, with 1e7. The
    // braces around the conditions turn a bool into the uint32_t alternative.
    expectCases(*this, {
                           {9020, u"", bus},
                           {10628, u"", uint32_t{!z880 && line(model()) != "Z890"}},
                           {10629, u"", 1u},
                           {10739, u"", uint32_t{!newer}},
                           {10740, u"", newer ? tAnswer(tCode{kNotAnswered}) : tAnswer(2e7)},
                           {10741, u"", uint32_t{newer}},
                           {10742, u"", newer ? tAnswer(1e7) : tAnswer(tCode{kNotAnswered})},
                           {10743, u"", 0u},
                           // No group answers it.
                           {9024, u"", tCode{kNotAnswered}},
                       });
}

// ---- AI group ------------------------------------------------------------------------------

tF64s bipolar(std::initializer_list<double> magnitudes) {
    // Lists each magnitude as its negative and positive limit, in the order given: 1.25 and 2.5
    // become -1.25, 1.25, -2.5, 2.5.
    tF64s out;
    for (double v : magnitudes) out.insert(out.end(), {-v, v});
    return out;
}

TEST_P(AttributeReflector, AnswersTheAIGroup) {
    const std::string l = line(model());
    // These flags split the boards into families that share gains and ranges. A board in none of
    // the three, such as Z880, takes the last branch of the choices below, and so would a board
    // newly added to the model table.
    const bool ydl = isOneOf(model(), {"Z820", "Z822", "Z840", "Z850"});
    const bool pell = isOneOf(model(), {"Z862", "Z864", "Z872", "Z874"});
    const bool newer = isNewer(model());
    // Kept as double although the numbers are whole, because 9017 answers a double and an integer
    // would pick another alternative.
    const double count = l == "Z820" || l == "Z822"           ? 16384
                         : isOneOf(model(), {"Z862", "Z872"}) ? 33554432
                         : l == "Z880"                        ? 4080
                         : l == "Z890"                        ? 16380
                         : l == "Z866"                        ? 32764
                                                              : 67108864;
    // One rate serves the ids 9021, 10636 and 10637. The last branch, 2.5e5, is what Z880 and Z890
    // get.
    const double rate = l == "Z820" || l == "Z822"           ? 5e6
                        : l == "Z840"                        ? 1e7
                        : l == "Z850"                        ? 8e5
                        : isOneOf(model(), {"Z862", "Z864"}) ? 5e5
                        : isOneOf(model(), {"Z872", "Z874"}) ? 2.5e6
                        : l == "Z866"                        ? 4e6
                                                             : 2.5e5;
    const int32_t resolution = isOneOf(model(), {"Z820", "Z822", "Z840"}) ? 12
                               : isOneOf(model(), {"Z872", "Z874"})       ? 14
                                                                          : 16;
    // Z820, Z822 and Z840 have a fixed floor. For the others it is a clock over the largest count:
    // 2e7 / 4294967295 is about 0.0047 and 1e5 / 16777216 about 0.0060. The comparison is exact,
    // so these must stay divisions and not become rounded constants.
    const double lowest = l == "Z820" || l == "Z822" ? 1000
                          : l == "Z840"              ? 20000
                          : newer                    ? 2e7 / 4294967295.0
                                                     : 1e5 / 16777216.0;
    const tAnswer cutoffs = l == "Z840"   ? tAnswer(tF64s{50000, 500000})
                            : l == "Z850" ? tAnswer(tF64s{100000})
                                          : tAnswer(tCode{kNotAnswered});
    // Upper bounds run from the largest down, while the ranges below start at the smallest: 10, 5,
    // 2.5, 1.25 here against -1.25, 1.25 and so on there. The order is part of the answer.
    const tF64s upperBounds = ydl     ? tF64s{50, 20, 10, 5, 2, 1, 0.5, 0.2}
                              : pell  ? tF64s{10, 5, 2.5, 1.25}
                              : newer ? tF64s{10, 5, 2, 1}
                                      : tF64s{5};
    tF64s lowerBounds;
    // Same order as the upper bounds, so entry n of both lists belongs to one range.
    for (double v : upperBounds) lowerBounds.push_back(-v);
    const tF64s ranges = ydl     ? bipolar({0.2, 0.5, 1, 2, 5, 10, 20, 42})
                         : pell  ? bipolar({1.25, 2.5, 5, 10})
                         : newer ? bipolar({1, 2, 5, 10})
                                 : bipolar({5});
    const int32_t terminalConfiguration = ydl ? 12529 : 10106;
    const bool pairedModes = isOneOf(model(), {"Z880", "Z890"});

    // Channel names match without regard to case, so AI0 answers as ai0 does, but a channel the
    // board lacks or one of another group is not answered. An empty list, as for 9019, is an
    // answer and differs from kNotAnswered.
    expectCases(*this,
                {
                    {9016, u"", tF64s{1000.0}},
                    {9017, u"", count},
                    {9018, u"", 1u},
                    {9019, u"", tNames{}},
                    {9021, u"", rate},
                    {10636, u"", rate},
                    {10637, u"", rate},
                    {9022, u"ai0", upperBounds},
                    {9022, u"AI0", upperBounds},
                    {9022, u"ai9", tCode{kNotAnswered}},
                    {9023, u"ai0", lowerBounds},
                    {9023, u"bogus", tCode{kNotAnswered}},
                    {9025, u"", resolution},
                    {9026, u"ai0", tI32s{terminalConfiguration}},
                    {9026, u"Ai0", tI32s{terminalConfiguration}},
                    {9026, u"ao0", tCode{kNotAnswered}},
                    {9038, u"", 500.0},
                    {9043, u"", tI32s{10054, 10204, 10264}},
                    {9047, u"", 0u},
                    {10630, u"", newer ? tI32s{12490, 12491} : tI32s{12489, 12490, 12491}},
                    {10638, u"", lowest},
                    {10639, u"", 1u},
                    {10640, u"", ranges},
                    {10641, u"", tF64s{}},
                    {10773, u"", tF64s{}},
                    {10774, u"", tF64s{}},
                    {10644, u"", ydl ? tI32s{10045, 10050} : tI32s{10050}},
                    {10645, u"", cutoffs},
                    {12252, u"", pairedModes ? tI32s{10178, 10123, 12522} : tI32s{10178, 10123}},
                });
}

// ---- AO group ------------------------------------------------------------------------------

TEST_P(AttributeReflector, AnswersTheAOGroup) {
    const uint32_t aoIds[] = {9027, 9028,  9029,  9030,  9031,  9032,  9039,  9044, 9045,
                              9046, 10631, 10646, 10647, 10648, 10651, 10659, 12253};
    // A board without an analog output record must not answer from a null pointer. The qualifier
    // ao0 is sent along to show that naming a channel does not help either.
    if (model().analogOutput == nullptr) {
        // An AI-only board: every AO id falls through the later groups.
        for (uint32_t id : aoIds) EXPECT_EQ(query(id, u"ao0"), tAnswer(tCode{kNotAnswered})) << id;
        // The rest of the test expects values, which such a board does not have.
        return;
    }
    const std::string l = line(model());
    const bool older = !isNewer(model());
    // The integers become a double here, the type 9027 answers with. The newer boards give 8191,
    // Z820 and Z822 2048, the other older ones 33554432.
    const double count = older ? (isOneOf(model(), {"Z820", "Z822"}) ? 2048 : 33554432) : 8191;
    const double rate = l == "Z890" ? 2.5e5 : 4e6;
    // 9044 lists the same three values as 9043 of the AI group in reverse order, and lists compare
    // by position. AO1 shows that output channels also match without regard to case.
    expectCases(*this,
                {
                    {9027, u"", count},
                    {9028, u"", tI32s{10390, 10388}},
                    {9029, u"", rate},
                    {10647, u"", rate},
                    {9030, u"", int32_t{l == "Z840" ? 12 : 16}},
                    {9031, u"", tF64s{0.0}},
                    {9032, u"", tF64s{10.0}},
                    {9039, u"", older ? tAnswer(900.0) : tAnswer(tCode{kNotAnswered})},
                    {9044, u"", tI32s{10264, 10204, 10054}},
                    {9045, u"", 10.0},
                    {9046, u"", -10.0},
                    {10631, u"", tI32s{12491, 12489}},
                    {10646, u"", 1u},
                    {10648, u"", older ? 1e5 / 16777216.0 : 2e7 / 4294967295.0},
                    {10651, u"", tF64s{-10.0, 10.0}},
                    {10659, u"ao0", tI32s{10083}},
                    {10659, u"AO1", tI32s{10083}},
                    {10659, u"ai0", tCode{kNotAnswered}},
                    {12253, u"", l == "Z866" ? tI32s{10178, 10123} : tI32s{10178, 10123, 12522}},
                });
}

// ---- digital group -------------------------------------------------------------------------

// GCC 12 at -O3 takes the unused alternatives of a copied answer for uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
TEST_P(AttributeReflector, AnswersTheDigitalGroup) {
    // Whether the model has a clocked digital record decides most of this group, but not in one
    // way: without it 10661 answers 0, while the rates and the mode lists are not answered.
    const bool clocked = model().clockedDIO != nullptr;
    const bool z866 = line(model()) == "Z866";
    const bool z890 = line(model()) == "Z890";
    const tAnswer clockedRate = clocked ? tAnswer(1e7) : tAnswer(tCode{kNotAnswered});
    const tAnswer clockedModes =
        clocked ? tAnswer(tI32s{10178, 10123}) : tAnswer(tCode{kNotAnswered});
    // port7 is a port no board here knows, so it is not answered; that differs from the 0 of a
    // known port that is not clocked. 10662 is 1 on Z866 alone.
    expectCases(*this, {
                           {9033, u"", 1u},
                           {9034, u"", 1u},
                           {9050, u"", uint32_t{!z866}},
                           {9040, u"", 900.0},
                           {9041, u"", 900.0},
                           {10649, u"", clockedRate},
                           {10650, u"", clockedRate},
                           {10661, u"port0/line0", uint32_t{clocked}},
                           {10661, u"PORT0/LINE3", uint32_t{clocked}},
                           {10661, u"port7", tCode{kNotAnswered}},
                           // PCI-Z890's port 0 is input only.
                           {10664, u"port0/line0",
                            z890 ? tAnswer(tCode{kNotAnswered}) : tAnswer(uint32_t{clocked})},
                           {10662, u"port0/line0", uint32_t{z866}},
                           {12256, u"port0/line0", clockedModes},
                           {12257, u"port0", z890 ? tAnswer(tCode{kNotAnswered}) : clockedModes},
                           {12362, u"", 0u},
                           {12363, u"", 0u},
                       });
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// ---- counter group -------------------------------------------------------------------------

TEST_P(AttributeReflector, AnswersTheCounterGroup) {
    // Asked on both generations before the split. The single forwarded query counted below shows
    // that a newer board answers 9042 itself.
    EXPECT_EQ(query(9042), tAnswer(900.0));
    if (isNewer(model())) {
        // Forwarded to the counter-chip reflector, made for the board's product id.
        EXPECT_EQ(nQKELPR100::testing::initializedProductIds(),
                  (std::vector<uint32_t>{model().productId}));
        nQKELPR100::testing::scriptAnswer(9036, nQVAL100::tU32Value(32u));
        EXPECT_EQ(query(9036, u"ctr0"), tAnswer(32u));
        // Id and qualifier must arrive unchanged at the counter-chip reflector.
        const auto forwarded = nQKELPR100::testing::queries();
        ASSERT_EQ(forwarded.size(), 1u);
        EXPECT_EQ(forwarded[0].id, 9036u);
        EXPECT_EQ(forwarded[0].qualifier, u"ctr0");
        return;
    }
    // The older boards answer from the model record and must not make a counter-chip reflector.
    EXPECT_TRUE(nQKELPR100::testing::initializedProductIds().empty());
    expectCases(*this, {
                           {9035, u"", tF64s{2e7, 1e5}},
                           {9036, u"", 24u},
                           {9506, u"", int32_t{13590}},
                           {10634, u"", tI32s{12489}},
                           {10635, u"", tI32s{12491, 12489}},
                           {10654, u"", 1u},
                           {10655, u"", 24u},
                           {10656, u"", 2e7},
                           {10657, u"", 24u},
                           {10658, u"", 2e7},
                           {12123, u"", 1u},
                           {12138, u"", 0u},
                           {12254, u"", tI32s{10178, 10123, 12522}},
                           {12255, u"", tI32s{12522}},
                       });
}

// Runs each of the tests above for each record of the model table. A board added to the table is
// tested at once and needs its place in the expected values.
INSTANTIATE_TEST_SUITE_P(AllBoards, AttributeReflector,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable),
                         nQVELRU_TEST::boardName);

// ---- synthetic boards ------------------------------------------------------------------------

// A board model record with its own copies of the sub-records the tests change.
struct tSyntheticBoard {
    // Copies the base record and the sub-records a test may change, leaving the shared table
    // untouched. Analog input with its front end and counters, auxiliary with its rates, and
    // routing must be present in the base, as they are followed without a check.
    explicit tSyntheticBoard(const tDeviceModelRecord& base)
        : record(base),
          ai(*base.analogInput),
          frontEnd(*base.analogInput->frontEnd),
          counters(*base.analogInput->counters),
          auxiliary(*base.auxiliary),
          rates(*base.auxiliary->rates),
          routing(*base.routing) {
        // The copied record still points at the base's sub-records until these lines turn it to
        // the copies; without them a test's changes would have no effect. The pointers lead into
        // this object, so a tSyntheticBoard must not be copied or moved.
        record.analogInput = &ai;
        ai.frontEnd = &frontEnd;
        ai.counters = &counters;
        record.auxiliary = &auxiliary;
        auxiliary.rates = &rates;
        record.routing = &routing;
        // Analog output is the one optional part. Without it the record keeps its null pointer and
        // the ao member stays unused.
        if (base.analogOutput != nullptr) {
            ao = *base.analogOutput;
            record.analogOutput = &ao;
        }
    }
    tDeviceModelRecord record;
    nQVELRLP100::tModelAIRecord ai;
    nQVELRLP100::tModelAIFrontEndRecord frontEnd;
    nQVELRLP100::tModelAICounterRecord counters;
    nQVELRLP100::tModelAuxRecord auxiliary;
    nQVELRLP100::tModelAuxRateEntry rates;
    nQVELRLP100::tModelRoutingRecord routing;
    nQVELRLP100::tModelAORecord ao{};
};

// Looks up the full name, prefix included. An unknown name throws, so a misspelled board stops the
// test instead of handing out a wrong record.
const tDeviceModelRecord& board(const char* modelName) {
    for (const tDeviceModelRecord* model : nQVELRLP100::kDeviceModelTable)
        if (std::string(model->modelName) == modelName) return *model;
    throw std::logic_error(modelName);
}

// The boards made in these tests are locals and are gone before TearDown destroys the reflector,
// so the reflector's destructor must not read its model record.
class SyntheticBoard : public tReflectorFixture {};

TEST_F(SyntheticBoard, ADivisorOfZeroIsMissingDataNeverDividedBy) {
    tSyntheticBoard z820(board("PCI-Z820"));
    // Zero stands for missing data in these fields. With floating point a division would quietly
    // give infinity, so each id has to check its divisor first.
    z820.frontEnd.fastestSamplePeriod = 0;
    z820.frontEnd.fastestConvertPeriod = 0;
    z820.counters.sampleDivisor.maximum = 0;
    z820.ao.updateDivisor.fastest = 0;
    z820.ao.updateDivisor.maximum = 0;
    open(&z820.record);
    ASSERT_EQ(mInitializeStatus, 0);
    // Missing data ends in three ways, depending on the id: handled without a value, a default
    // such as 0.0, or not answered. 9028 also loses its second entry, 10388, since the board has
    // no update clock to offer.
    expectCases(*this, {
                           // Handled, without a value.
                           {10636, u"", tCode{0}},
                           {10637, u"", tCode{0}},
                           {10638, u"", tCode{0}},
                           // Their missing case.
                           {9021, u"", 0.0},
                           {9029, u"", 0.0},
                           {10646, u"", 0u},
                           {9028, u"", tI32s{10390}},
                           {10647, u"", tCode{kNotAnswered}},
                           {10648, u"", tCode{kNotAnswered}},
                           {12253, u"", tCode{kNotAnswered}},
                       });
    // Asked once more on its own, because the assign count of an earlier query in the list has
    // been overwritten by those after it.
    EXPECT_EQ(query(10636), tAnswer(tCode{0}));
    EXPECT_EQ(mLastAssignCount, 0u);
}

TEST_F(SyntheticBoard, ALowestSampleRateOfOneChannelIsTheCounterBound) {
    tSyntheticBoard z820(board("PCI-Z820"));
    // With one channel, Z820 drops its floor of 1000 and goes down to the counter bound, about
    // 0.0060, and 10639 changes from 1 to 0.
    z820.ai.channelCount = 1;
    open(&z820.record);
    expectCases(*this, {{10638, u"", 1e5 / 16777216.0}, {10639, u"", 0u}});
}

TEST_F(SyntheticBoard, MissingRecordsLeaveTheirIdsUnanswered) {
    tSyntheticBoard z850(board("PCI-Z850"));
    z850.rates.value = 0.0;  // 9038 is not answered for 0.0
    z850.frontEnd.input = nullptr;
    z850.ai.frontEnd = nullptr;
    open(&z850.record);
    // For comparison, an unchanged Z850 answers 16 for 9025 and 100000 for 10645. Without a front
    // end the first becomes 0 and the second is not answered, while 10640 fails with a code of its
    // own, -50002.
    expectCases(*this, {
                           {9038, u"", tCode{kNotAnswered}},
                           {10636, u"", tCode{0}},
                           {9025, u"", int32_t{0}},
                           {10645, u"", tCode{kNotAnswered}},
                           // Without a candidate range table.
                           {10640, u"", tCode{-50002}},
                           {9022, u"ai0", tF64s{}},
                       });
}

TEST_F(SyntheticBoard, WithoutARegistrarTheOlderCountersAnswerOnlyTheirFixedIds) {
    tSyntheticBoard z820(board("PCI-Z820"));
    z820.routing.routableRegistrar = "";
    open(&z820.record);
    // 9036 and 9035 lose the 24 and the two rates an older board usually gives. The effect reaches
    // beyond the counters: 10629 drops from 1 to 0 and the output id 10631 is not answered.
    expectCases(*this, {
                           {9506, u"", int32_t{13590}},
                           {12138, u"", 0u},
                           {9036, u"", tCode{kNotAnswered}},
                           {9035, u"", tCode{kNotAnswered}},
                           {10629, u"", 0u},
                           {10631, u"", tCode{kNotAnswered}},
                       });
}

TEST_F(SyntheticBoard, OnlyAnExactMasterTimebaseNameGivesItsRate) {
    tSyntheticBoard z820(board("PCI-Z820"));
    // A copy, so the names can be changed without touching the timing record of the shared table.
    nQVELRLP100::tModelTimingRecord timing = *z820.record.timing;
    // The position of the name picks the divisor, and a null ends the list. The first name differs
    // in case alone and must not match; the second is at index 1, and its divisor 200 turns 2e7
    // into 1e5.
    const char16_t* names[] = {u"masterTimebase", u"MasterTimebase", nullptr};
    timing.masterTimebaseNames = names;
    z820.record.timing = &timing;
    open(&z820.record);
    expectCases(*this, {{10740, u"", 1e5}});  // the second divisor, 200
    // Changed after open: the new answer shows that the names are read at each query and not kept
    // from initialize, so they must live as long as queries are made.
    names[1] = nullptr;
    expectCases(*this, {{10740, u"", tCode{kNotAnswered}}});
}

// ---- life and dispatch -----------------------------------------------------------------------

class ReflectorLife : public tReflectorFixture {};

TEST_F(ReflectorLife, AQueryBeforeInitializeHasNoModelRecord) {
    mReflector = std::make_unique<nQVELR100::tAttributeReflector>();
    // An untouched reflector just does not answer. After a failed initialize the same query gives
    // -50004 instead.
    EXPECT_EQ(query(9020), tAnswer(tCode{kNotAnswered}));
    EXPECT_EQ(mLastAssignCount, 0u);
}

TEST_F(ReflectorLife, ASecondInitializeIsRefusedAndChangesNothing) {
    open(&board("PCI-Z820"));
    nQSTAT100::tStatus2 status;
    // Z866 would answer 6 for 9020 and make a counter-chip reflector. The 3, the single open
    // configuration and the empty list of product ids show that nothing of the second call took
    // hold.
    mReflector->initialize("", kDevice, &board("PXIe-Z866"), status);
    EXPECT_EQ(status.code, -50150);
    EXPECT_EQ(query(9020), tAnswer(3u));
    EXPECT_EQ(nQHWC100::testing::openConfigurations(), 1);
    EXPECT_TRUE(nQKELPR100::testing::initializedProductIds().empty());
}

TEST_F(ReflectorLife, AfterAFailedInitializeEveryQueryIsRefused) {
    // Makes the first initialize of the hardware configuration fail. That step comes before the
    // counter-chip reflector is made, which is why a newer board is used here.
    nQHWC100::testing::failNthInitialize(1, -50401);
    open(&board("PCI-Z890"));
    EXPECT_EQ(mInitializeStatus, -50401);
    EXPECT_EQ(nQKELPR100::testing::liveReflectors(), 0);  // not made after the failure
    EXPECT_EQ(query(9020), tAnswer(tCode{-50004}));
}

TEST_F(ReflectorLife, WithoutAModelRecordInitializeFails) {
    open(nullptr);
    EXPECT_EQ(mInitializeStatus, -50004);
    EXPECT_EQ(query(9020), tAnswer(tCode{-50004}));
}

TEST_F(ReflectorLife, TheHostNameOpensThatHostsConfigurationUntilDestruction) {
    open(&board("PCI-Z840"), "rack7");
    const auto calls = nQHWC100::testing::initializeCalls();
    ASSERT_EQ(calls.size(), 1u);
    // The narrow host name arrives as wide text at the configuration.
    EXPECT_EQ(calls[0].host, u"rack7");
    EXPECT_EQ(calls[0].flags, 0u);
    EXPECT_EQ(nQHWC100::testing::openConfigurations(), 1);
    mReflector.reset();
    EXPECT_EQ(nQHWC100::testing::openConfigurations(), 0);
}

TEST_F(ReflectorLife, AnErrorInTheStatusStopsAQuery) {
    open(&board("PCI-Z840"));
    nQVAL100::testing::tRecordingValue value;
    nQSTAT100::tStatus2 status;
    status.code = -1;
    // 9020 is an id the board would answer, so the untouched code and the missing value come from
    // the error held in the status.
    uint32_t id = 9020;
    mReflector->getAttribute(id, u"", value, status);
    EXPECT_EQ(status.code, -1);
    EXPECT_EQ(value.assignCount(), 0u);
}

// ---- the counter-chip reflector ------------------------------------------------------------

class CounterChip : public tReflectorFixture {};

TEST_F(CounterChip, AFailedQueryIsNotAnsweredAndItsCodeStaysInside) {
    open(&board("PXIe-Z866"));
    nQKELPR100::testing::scriptFailure(10655, -88001);
    EXPECT_EQ(query(10655), tAnswer(tCode{kNotAnswered}));
    EXPECT_EQ(mLastAssignCount, 0u);
    // Ids outside the counter group never reach it.
    EXPECT_EQ(query(9024), tAnswer(tCode{kNotAnswered}));
    // One query for 10655 and none for 9024.
    EXPECT_EQ(nQKELPR100::testing::queries().size(), 1u);
}

TEST_F(CounterChip, OneThatCannotBeMadeLeavesTheOtherAnswers) {
    // The creation fails once with a code of its own and once with 0. A missing object without a
    // code is reported as -50150, so initialize does not pass for a success.
    for (const int32_t creationCode : {0, -50352}) {
        SCOPED_TRACE(creationCode);
        nQKELPR100::testing::failCreations(creationCode);
        open(&board("PCI-Z890"));
        EXPECT_EQ(mInitializeStatus, creationCode == 0 ? -50150 : creationCode);
        EXPECT_EQ(nQKELPR100::testing::liveReflectors(), 0);
        // Creation works again and an answer is waiting, yet the counter id stays unanswered: the
        // reflector does not try a second time to make its helper.
        nQKELPR100::testing::failCreations(std::nullopt);
        nQKELPR100::testing::scriptAnswer(9036, nQVAL100::tU32Value(32u));
        EXPECT_EQ(query(9036), tAnswer(tCode{kNotAnswered}));
        // Initialize reported an error, but the board's own ids still answer. That differs from
        // the next test, where the helper is made and its initialize fails, which shuts the whole
        // reflector.
        EXPECT_EQ(query(9020), tAnswer(4u));
        EXPECT_TRUE(nQKELPR100::testing::queries().empty());
    }
}

TEST_F(CounterChip, AFailedInitializeOfItFailsTheReflector) {
    nQKELPR100::testing::failNthInitialize(1, -88002);
    open(&board("PCI-Z890"));
    EXPECT_EQ(mInitializeStatus, -88002);
    EXPECT_EQ(query(9020), tAnswer(tCode{-50004}));
    // The helper exists although its initialize failed, and it must still be released with the
    // reflector.
    mReflector.reset();
    EXPECT_EQ(nQKELPR100::testing::liveReflectors(), 0);
}

// ---- per-port answers over the hardware configuration ------------------------------------------

class PortAnswers : public tReflectorFixture {
  protected:
    void SetUp() override {
        tReflectorFixture::SetUp();
        nQHWC100::testing::setDeviceIdentifier(kDevice, u"Dev1");
    }
};

TEST_F(PortAnswers, LineCountsOfPortsTheDeviceListsForTheUsage) {
    open(&board("PCI-Z890"));
    nQHWC100::testing::setPortLineCount(kDevice, u"port0", 6);
    nQHWC100::testing::setPortLineCount(kDevice, u"port1", 4);
    nQHWC100::testing::setPortLineCount(kDevice, u"port5", 1);
    // 10660 goes by the usage 1200010420 and 10663 by 1300010421. The second entry is written dev1
    // and Port1 to show that neither device nor port name depends on case.
    nQHWC100::testing::addDevicePhysicalChannel(u"Dev1", u"Dev1/port0", 1200010420);
    nQHWC100::testing::addDevicePhysicalChannel(u"dev1", u"Dev1/Port1", 1300010421);
    expectCases(*this, {
                           {10660, u"port0", 6u},
                           {10663, u"PORT1", 4u},
                           // Listed for the other usage only.
                           {10663, u"port0", tCode{kNotAnswered}},
                           {10660, u"port1", tCode{kNotAnswered}},
                           // A one-line port.
                           {10660, u"port5", tCode{kNotAnswered}},
                       });
    // A port the configuration does not know keeps its failure.
    nQVAL100::testing::tRecordingValue value;
    nQSTAT100::tStatus2 status;
    uint32_t id = 10660;
    // Called directly, since query insists that an error carries the reflector's own file and this
    // one comes from the hardware configuration.
    mReflector->getAttribute(id, u"port9", value, status);
    EXPECT_EQ(status.code, -50004);
    const auto asked = nQHWC100::testing::portQueries();
    ASSERT_FALSE(asked.empty());
    // The entry at index 1 is the channel listing of the first case: it asks by device name and
    // for the usage of 10660 alone.
    EXPECT_EQ(asked[1].operation, "filtered");
    EXPECT_EQ(asked[1].name, u"Dev1");
    EXPECT_EQ(asked[1].usageTypes, (std::vector<uint32_t>{1200010420}));
    EXPECT_EQ(asked[1].flags, 1u);
}

TEST_F(PortAnswers, ARangeOfLinesExpandsToTheLinesOfAClockedPort) {
    open(&board("PCI-Z840"));
    // The range is expanded by the hardware configuration, not by the reflector, so the names
    // scripted here are what the reflector goes by.
    nQHWC100::testing::setPortExpansion(kDevice, u"port0/line0:3",
                                        {u"port0/line0", u"port0/line1", u"port0/line2"});
    nQHWC100::testing::setPortExpansion(kDevice, u"port0/line9", {u"port0/line9"});
    expectCases(*this, {
                           {10661, u"port0/line0:3", 1u},
                           {10664, u"port0/line0:3", 1u},
                           {12257, u"port0/line0:3", tI32s{10178, 10123}},
                           // 0 on every older board.
                           {10662, u"port0/line0:3", 0u},
                           // One name is no expansion: the qualifier itself stays unknown.
                           {10661, u"port0/line9", tCode{kNotAnswered}},
                       });
    // A failing expansion leaves the lookup's code.
    nQHWC100::testing::failPortQueries(-88003);
    expectCases(*this, {{10661, u"port0/line0:3", tCode{kNotAnswered}}});
}

TEST_F(PortAnswers, APortThatIsNotClockedAnswersZero) {
    open(&board("PCI-Z820"));
    nQHWC100::testing::setPortExpansion(kDevice, u"port0/line0:1",
                                        {u"port0/line0", u"port0/line1"});
    // The same split as in the digital group, now through an expansion: the port is known and
    // answers 0 for 10661, while the modes and the rate have nothing to report.
    expectCases(*this, {
                           {10661, u"port0/line0:1", 0u},
                           {12256, u"port0/line0:1", tCode{kNotAnswered}},
                           {10649, u"", tCode{kNotAnswered}},
                       });
}

TEST_F(PortAnswers, NoChannelOfTheUsageIsAFailure) {
    tSyntheticBoard z890(board("PCI-Z890"));
    // Keeps the first descriptor of the board and ends the list with null, as the reflector walks
    // it to that end.
    const nQVELRLP100::tModelChannelDescriptor* inputsOnly[] = {
        board("PCI-Z890").routing->portsAndLines[0], nullptr};
    z890.routing.portsAndLines = inputsOnly;
    open(&z890.record);
    expectCases(*this, {{10650, u"", tCode{kNotAnswered}}, {10649, u"", tCode{kNotAnswered}}});
}

// ---- storage that cannot be had -----------------------------------------------------------------

TEST_F(SyntheticBoard, InitializeAndListsUnderFailingAllocations) {
    // The stand-ins' own journals take some of the failures, so the sweep runs past the first
    // success: every run ends without an object, with an error, or fully working.
    const tDeviceModelRecord& z866 = board("PXIe-Z866");
    // Counts the runs that failed. Without the check after the loop, a sweep whose failures
    // reached nothing would pass and prove nothing.
    uint64_t failedRuns = 0;
    for (uint64_t n = 1; n <= 40; ++n) {
        SCOPED_TRACE(n);
        nQSTAT100::tStatus2 status;
        int32_t code = 0;
        nQOBJ100::tClass* cls = nQOBJ100::tClass::forName("nQVELR100::tAttributeReflector", code);
        ASSERT_NE(cls, nullptr);
        nQOBJ100::tObject* object = nullptr;
        {
            // Covers creation and initialize alone; the block ends before the checks, so their own
            // allocations succeed.
            nQVELRU_TEST::tFailNthGlobalAllocation failing(n);
            object = cls->newInstance(code);
            if (auto* reflector = nQOBJ100::checkedCast<nQVELR100::tAttributeReflector>(object))
                reflector->initialize("", kDevice, &z866, status);
        }
        ASSERT_NE(object, nullptr);  // its storage is the platform allocator's
        // Cast again because the pointer made above ended with its block.
        auto* reflector = nQOBJ100::checkedCast<nQVELR100::tAttributeReflector>(object);
        if (status.code == 0) {
            nQVAL100::testing::tRecordingValue value;
            uint32_t id = 9020;
            reflector->getAttribute(id, u"", value, status);
            // A run that reports success must be a working one: 6 is the answer of Z866, and its
            // counter-chip reflector is there.
            EXPECT_EQ(value.get<uint32_t>(), 6u);
            EXPECT_EQ(nQKELPR100::testing::liveReflectors(), 1);
        } else {
            // Whatever allocation failed, the caller sees this one code.
            EXPECT_EQ(status.code, -50352);
            ++failedRuns;
        }
        int32_t deleted = 0;
        // Deleted after success and failure alike. The two counts that follow must be back at 0,
        // so a half-built reflector may leave neither a helper nor an open configuration behind.
        cls->deleteInstance(object, deleted);
        EXPECT_EQ(nQKELPR100::testing::liveReflectors(), 0);
        EXPECT_EQ(nQHWC100::testing::openConfigurations(), 0);
    }
    EXPECT_GT(failedRuns, 0u);
    // Lists that cannot be had.
    open(&board("PCI-Z820"));
    for (uint32_t id : {9016u, 10640u, 9043u, 10644u}) {
        SCOPED_TRACE(id);
        nQVAL100::testing::tRecordingValue value;
        nQSTAT100::tStatus2 status;
        {
            // Placed after the value and the status exist, so the first allocation to fail belongs
            // to the query itself.
            nQVELRU_TEST::tFailNthGlobalAllocation failing(1);
            uint32_t asked = id;
            mReflector->getAttribute(asked, u"", value, status);
        }
        EXPECT_EQ(status.code, -50352);
        // The list is built before it is assigned, so the caller gets no partial answer.
        EXPECT_EQ(value.getAssignedType(), nQVAL100::tValueType::kNone);
    }
}

TEST_F(SyntheticBoard, UnderFailingPlatformAllocationsNoReflectorOrAWholeOne) {
    // No upper bound: each round fails a later allocation, and the loop ends with the first n that
    // yields an object.
    for (uint64_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        int32_t code = 0;
        nQOBJ100::tClass* cls = nQOBJ100::tClass::forName("nQVELR100::tAttributeReflector", code);
        ASSERT_NE(cls, nullptr);
        nQHOST::testing::failNthAllocation(n);
        nQOBJ100::tObject* object = cls->newInstance(code);
        auto* reflector = nQOBJ100::checkedCast<nQVELR100::tAttributeReflector>(object);
        nQSTAT100::tStatus2 status;
        // Skipped when no object was made; the status then stays at 0 and is not looked at.
        if (reflector != nullptr) reflector->initialize("", kDevice, &board("PCI-Z890"), status);
        // 0 turns the failure off again before the checks and the next forName.
        nQHOST::testing::failNthAllocation(0);
        // Creation must tell why there is no object. continue then goes on to the next allocation.
        if (object == nullptr) {
            EXPECT_EQ(code, -50352);
            continue;
        }
        // Once there is an object it has to be whole: initialize succeeds and 9020 gives the 4 of
        // Z890.
        EXPECT_EQ(status.code, 0);
        nQVAL100::testing::tRecordingValue value;
        uint32_t id = 9020;
        reflector->getAttribute(id, u"", value, status);
        EXPECT_EQ(value.get<uint32_t>(), 4u);
        cls->deleteInstance(object, code);
        break;
    }
}

}  // namespace
