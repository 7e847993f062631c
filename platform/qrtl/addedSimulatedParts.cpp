// The table of simulated parts that are not the runtime's own: makers added at load time.
#include <vector>

#include "qrtl/hostedPart.h"

namespace nQRTL100::detail {

namespace {

std::vector<tSimulatedPartMaker>& makers() {
    static std::vector<tSimulatedPartMaker> instance;
    return instance;
}

}  // namespace

void addSimulatedPartMaker(tSimulatedPartMaker maker) {
    // At load time; a library that cannot add its part is one whose tests fail with -88331.
    try {
        makers().push_back(maker);
    } catch (...) {
    }
}

std::unique_ptr<tHostedPart> makeAddedSimulatedPart(const std::string& supervisor) {
    for (tSimulatedPartMaker maker : makers())
        if (auto part = maker(supervisor)) return part;
    return nullptr;
}

}  // namespace nQRTL100::detail
