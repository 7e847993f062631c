/*
 * Holds what the concrete timebase sub-experts share: their opening initialize step, the search
 * between timebase names and divisors, and helpers for the source route and the rate. The
 * initialize step stores the terminal utilities, device and timing record, and the later searches
 * read them. Without a timing record the nominal rate is 0.0 and the source search finds nothing.
 */
#include "qmiox/tTimebaseSubExpert.h"

#include <new>

#include "qmior/status.h"
#include "qmiox/iRouteSpecifierStrategy.h"
#include "qmiox/timingConflicts.h"

namespace nQVELX100 {

namespace {
constexpr int32_t kErrTimebaseRateConflict = -200308;
}  // namespace

QVELRU_DEFINE_CLASS_FRAME(tTimebaseSubExpert, nQOBJ100::tObject)

tTimebaseSubExpert::~tTimebaseSubExpert() = default;

// Ignores the status, so the three members are set whatever happened before. The utilities and the
// timing record are kept as pointers and must outlive their use here.
void tTimebaseSubExpert::initialize(nQEXP200::iTaskFacade*, nQRTX220::iTerminalUtilities* utilities,
                                    const nQOBJ100::tGUID* device,
                                    const nQVELRLP100::tModelTimingRecord* timing,
                                    iRouteSpecifierStrategyParamBlock*, nQSTAT100::tStatus2&) {
    mTerminalUtilities = utilities;
    mDevice = device != nullptr ? *device : nQOBJ100::tGUID();
    mTiming = timing;
}

bool tTimebaseSubExpert::_beginInitialize(nQEXP200::iTaskFacade* taskFacade,
                                          nQRTX220::iTerminalUtilities* utilities,
                                          const nQOBJ100::tGUID* device,
                                          const nQVELRLP100::tModelTimingRecord* timing,
                                          iRouteSpecifierStrategyParamBlock* parameterBlock,
                                          nQSTAT100::tStatus2& status, const char* sourceFile,
                                          uint32_t line) {
    // The qualified name bypasses virtual dispatch; a plain call would enter the concrete override
    // that is calling this and recurse. Outside the fresh state the stored members stay as they
    // are.
    if (mInit.get() == tInitializationState::tState::kFresh)
        tTimebaseSubExpert::initialize(taskFacade, utilities, device, timing, parameterBlock,
                                       status);
    return mInit.begin(status, sourceFile, line);
}

double tTimebaseSubExpert::_nominalRate() const {
    return mTiming != nullptr ? mTiming->timebaseRate : 0.0;
}

uint32_t tTimebaseSubExpert::_findSourceDivisor(const tName& source, nQSTAT100::tStatus2& status) {
    if (status.code < 0 || mTiming == nullptr || mTerminalUtilities == nullptr) return 0;
    const uint32_t* divisors = mTiming->timebaseDivisors;
    const char16_t* const* names = mTiming->timebaseNames;
    if (divisors == nullptr || names == nullptr) return 0;
    // The names become strings for the utilities, each kept while it reads the same:
    // storage that cannot be had is -50352.
    try {
        // The lists run in parallel and the shorter one ends the search: a 0 divisor or a null
        // name. As i starts at 0 and grows by one, it never passes the end of mKeptNames: with two
        // names kept, i = 2 appends the third. The comparison is by text, so a name that changed
        // since the last search is replaced.
        for (std::size_t i = 0; divisors[i] != 0 && names[i] != nullptr; ++i) {
            if (i == mKeptNames.size())
                mKeptNames.emplace_back(names[i]);
            else if (mKeptNames[i] != names[i])
                mKeptNames[i] = names[i];
            const uint32_t same =
                mTerminalUtilities->isSameTerminal(source.str(), mKeptNames[i], _device(), status);
            // Tested before the answer is used, so a failed comparison never yields a divisor.
            if (status.code < 0) return 0;
            if (same != 0) return divisors[i];
        }
    } catch (const std::bad_alloc&) {
        // Falls through to the 0 below, which also means "no match"; only the status tells the two
        // apart.
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
    return 0;
}

void tTimebaseSubExpert::_reportSourceAndRate(const char* sourceFile, uint32_t line,
                                              tEdgeInvertableInputRouteExpert& sourceRoute,
                                              nQEXP200::tAttribute<double>& rate,
                                              nQSTAT100::tStatus2& status) {
    nTimingConflicts::tDescription description;
    nTimingConflicts::add(description, sourceRoute.getSourceAttribute());
    nTimingConflicts::add(description, rate);
    nTimingConflicts::report(status, kErrTimebaseRateConflict, sourceFile, line, description);
}

void tTimebaseSubExpert::_releaseSourceRoute(tEdgeInvertableInputRouteExpert& sourceRoute,
                                             nQSTAT100::tStatus2& status) {
    // A route without a strategy has nothing to release, but it is still marked dirty, as is one
    // whose release fails.
    if (iRouteSpecifierStrategy* strategy = sourceRoute.getStrategy()) strategy->release(status);
    sourceRoute.setDirty(1);
}

f64k tTimebaseSubExpert::_knownRate(uint32_t rateKnown, nQEXP200::tAttribute<double>& rate,
                                    nQSTAT100::tStatus2& status) {
    // Returned as constructed, it stands for an unknown rate; the attribute is read only on a good
    // status with rateKnown nonzero.
    f64k known;
    if (status.code < 0 || rateKnown == 0) return known;
    known = rate.getCoercedValue(status);
    return known;
}

// The reverse of _findSourceDivisor, by number alone and without the terminal utilities. With
// divisors {1, 5, 0} and names {A, B}, 5 gives B, while 0 gives null because the end mark is never
// compared. With names {A, null}, 5 gives null.
const char16_t* findTimebaseName(const uint32_t* divisors, const char16_t* const* names,
                                 uint32_t divisor) {
    if (divisors == nullptr || names == nullptr) return nullptr;
    for (std::size_t i = 0; divisors[i] != 0; ++i) {
        if (names[i] == nullptr) return nullptr;
        if (divisors[i] == divisor) return names[i];
    }
    return nullptr;
}

}  // namespace nQVELX100
