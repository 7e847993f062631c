/*
 * Builds the constant data of six board layouts at compile time and registers one topography class
 * for each. A layout's block, word table and terminal-set table are tied together by a
 * tTopographyData that only points at them. The macro gives each class a data() returning its
 * layout's constant, and registerTopography passes that to the shared state before it registers
 * the class.
 */
#include "qmiox/routeTopographies.h"

#include <array>
#include <cstddef>

#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"

namespace nQVELX100 {
namespace {

// The routing library stand-in keeps a topography as it is given; each block carries the
// name of its layout, at the size the layout's compressed topography has.
template <std::size_t N>
constexpr std::array<uint8_t, N> makeBlock(const char* layout) {
    // The array starts zeroed and the terminator is not copied, so "nPCIOstrel" fills bytes 0 to 9
    // of its 4865 and the rest stay zero.
    std::array<uint8_t, N> block{};
    for (std::size_t i = 0; layout[i] != '\0' && i < N; ++i)
        block[i] = static_cast<uint8_t>(layout[i]);
    return block;
}

// Fills the unused slots, so that the only null in a table is the terminating one.
constexpr const char* kNoSet = "RTXThisIsNotATerminalSet";

// 32 terminal-set names and the terminating null: the listed sets from index 0, and on the
// backplane layouts "RTXSTARTRIG" at index 30.
template <std::size_t K>
constexpr std::array<const char*, 33> makeSets(const char* const (&sets)[K], bool startTrigger) {
    std::array<const char*, 33> table{};
    // With the five newer sets, indexes 0 to 4 hold names and 5 to 31 hold kNoSet; index 30 is
    // then overwritten if startTrigger is set. A list of more than 30 sets would lose its entry
    // there.
    for (std::size_t i = 0; i < 32; ++i) table[i] = i < K ? sets[i] : kNoSet;
    if (startTrigger) table[30] = "RTXSTARTRIG";
    table[32] = nullptr;
    return table;
}

// The position in the list is the set's index, and it differs between generations: CTR0 is at 4
// here but at 2 in the newer list.
constexpr const char* kOlderSets[] = {"AI", "AO", "ATC", "CDIO", "CTR0", "CTR1", "TRIGBUS"};
constexpr const char* kNewerSets[] = {"AI", "AO", "CTR0", "CTR1", "TRIGBUS"};

// Only the decompressor reads the word tables; the stand-in keeps them as given.
constexpr std::array<uint32_t, 10> kBusWords{};
constexpr std::array<uint32_t, 12> kBackplaneWords{};

constexpr auto kPCIBlock = makeBlock<4865>("nPCIOstrel");
constexpr auto kPXIBlock = makeBlock<4878>("nPXIOstrel");
constexpr auto kPCI37PinBlock = makeBlock<9800>("nDravikOstrelPCI37Pin");
constexpr auto kPXI37PinBlock = makeBlock<9843>("nDravikOstrelPXI37Pin");
constexpr auto kPCIeBlock = makeBlock<9433>("nPCIeDravikOstrel");
constexpr auto kPXIeBlock = makeBlock<9464>("nPXIeDravikOstrel");

constexpr auto kOlderBusSets = makeSets(kOlderSets, false);
constexpr auto kOlderBackplaneSets = makeSets(kOlderSets, true);
constexpr auto kNewerBusSets = makeSets(kNewerSets, false);
constexpr auto kNewerBackplaneSets = makeSets(kNewerSets, true);

// Both counts come from the array types and so cannot drift from the arrays, while
// decompressedSize is taken as given. The result keeps bare pointers, so the arrays must have
// static storage.
template <std::size_t N, std::size_t W>
constexpr tTopographyData dataOf(const std::array<uint8_t, N>& block, uint32_t decompressedSize,
                                 const std::array<uint32_t, W>& words,
                                 const std::array<const char*, 33>& sets) {
    return {block.data(), static_cast<uint32_t>(N), decompressedSize,
            words.data(), static_cast<uint32_t>(W), sets.data()};
}

// PCI and PCI Express layouts take the bus words and sets, PXI and PXI Express layouts the
// backplane ones.
constexpr tTopographyData kPCIData = dataOf(kPCIBlock, 19048, kBusWords, kOlderBusSets);
constexpr tTopographyData kPXIData = dataOf(kPXIBlock, 19062, kBackplaneWords, kOlderBackplaneSets);
constexpr tTopographyData kPCI37PinData = dataOf(kPCI37PinBlock, 48120, kBusWords, kNewerBusSets);
constexpr tTopographyData kPXI37PinData =
    dataOf(kPXI37PinBlock, 48181, kBackplaneWords, kNewerBackplaneSets);
constexpr tTopographyData kPCIeData = dataOf(kPCIeBlock, 47369, kBusWords, kNewerBusSets);
constexpr tTopographyData kPXIeData =
    dataOf(kPXIeBlock, 47430, kBackplaneWords, kNewerBackplaneSets);

// First the class's shared state with its lock, then the class itself; at unload the class
// goes first, then the state closes its lock.
template <class T>
void registerTopography(nQVELR100::tStaticObjectList& list, const char* name) {
    // The state must be in place before the class is registered, since instances share it through
    // this static pointer.
    T::sState = list.add<tTopographySharedState>(T::data());
    // Placed between the two registrations so that, at unload, the pointer is cleared after the
    // class has gone and before the state is destroyed.
    list.atUnload([] { T::sState = nullptr; });
    list.registerClass<T>(name);
}

}  // namespace
}  // namespace nQVELX100

// Used at global scope, hence the leading colons. DATA has internal linkage, so the macro works
// only in this source file.
#define QVELRU_DEFINE_ROUTE_TOPOGRAPHY(NS, DATA)                                          \
    namespace NS {                                                                        \
    QVELRU_DEFINE_CLASS_FRAME(tTopography, ::nQRTX230::iReferenceCountingTopography)      \
    const ::nQVELX100::tTopographyData& tTopography::data() { return ::nQVELX100::DATA; } \
    }

// Each pairing of namespace and constant decides which layout the class serves.
QVELRU_DEFINE_ROUTE_TOPOGRAPHY(nPCIOstrel, kPCIData)
QVELRU_DEFINE_ROUTE_TOPOGRAPHY(nPXIOstrel, kPXIData)
QVELRU_DEFINE_ROUTE_TOPOGRAPHY(nDravikOstrelPCI37Pin, kPCI37PinData)
QVELRU_DEFINE_ROUTE_TOPOGRAPHY(nDravikOstrelPXI37Pin, kPXI37PinData)
QVELRU_DEFINE_ROUTE_TOPOGRAPHY(nPCIeDravikOstrel, kPCIeData)
QVELRU_DEFINE_ROUTE_TOPOGRAPHY(nPXIeDravikOstrel, kPXIeData)

namespace nQVELR100 {

// The strings are the names by which the topographies are created, so they must stay equal to the
// namespaces above; these lie outside nQVELX100 and carry no such prefix.
void registerRouteTopographies(tStaticObjectList& list) {
    using namespace nQVELX100;
    registerTopography<nPCIOstrel::tTopography>(list, "nPCIOstrel::tTopography");
    registerTopography<nPXIOstrel::tTopography>(list, "nPXIOstrel::tTopography");
    registerTopography<nDravikOstrelPCI37Pin::tTopography>(list,
                                                           "nDravikOstrelPCI37Pin::tTopography");
    registerTopography<nDravikOstrelPXI37Pin::tTopography>(list,
                                                           "nDravikOstrelPXI37Pin::tTopography");
    registerTopography<nPCIeDravikOstrel::tTopography>(list, "nPCIeDravikOstrel::tTopography");
    registerTopography<nPXIeDravikOstrel::tTopography>(list, "nPXIeDravikOstrel::tTopography");
}

}  // namespace nQVELR100
