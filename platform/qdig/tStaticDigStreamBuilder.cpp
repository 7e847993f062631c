/*
 * Fills the stream builder's place with one that builds no stream: it offers no terminals and
 * keeps no settings. Its only state is whether initialize has run, which compile requires, and a
 * count of compiles.
 */
#include "qdig/iDigStreamBuilder.h"
#include "qdig/liveCount.h"
#include "qdig/qdigStatus.h"

namespace nQDIGX100 {
namespace {
constexpr const char* kSource = "qdig/tStaticDigStreamBuilder";
}

// Holds its own address, which gives the interface an identity distinct from that of other
// classes.
nQOBJ100::tClassIDWord iDigStreamBuilder::kClassIDWord = &iDigStreamBuilder::kClassIDWord;
void* iDigStreamBuilder::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<iDigStreamBuilder, nQOBJ100::tObject>(this, classID);
}

QOBJ_DEFINE_CLASS_FRAME(tStaticDigStreamBuilder, iDigStreamBuilder)

tStaticDigStreamBuilder::tStaticDigStreamBuilder() { countObjectBorn(); }
tStaticDigStreamBuilder::~tStaticDigStreamBuilder() { countObjectGone(); }

void tStaticDigStreamBuilder::addTerminals(nQEXP200::iItemAdder<nQMEX200::tTerminal>&,
                                           uint32_t& provided, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // Written so that the caller does not read an old count; with an error already in the status
    // it stays untouched.
    provided = 0;
}

void tStaticDigStreamBuilder::initialize(nQEXP200::iTaskFacade&, iDigControlProviderExpert&,
                                         tDigDeviceCapabilities&, tLineTree&, tChannelGroup&,
                                         nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (mInitialized) return setDigError(status, kErrNotSupported, kSource, __LINE__);
    mInitialized = true;
}

void tStaticDigStreamBuilder::compile(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (!mInitialized) return setDigError(status, kErrNullPointer, kSource, __LINE__);
    // Reached only without an earlier error and after initialize, so refused compiles are not
    // counted.
    ++mCompiles;
}

// Nothing is kept per subdevice or put into the runtime, so there is nothing to take back.
void tStaticDigStreamBuilder::removeSubdevice(tSubdeviceNode&, nQSTAT100::tStatus2&) {}
void tStaticDigStreamBuilder::removeAllSettingsFromRuntime(nQSTAT100::tStatus2&) {}

}  // namespace nQDIGX100
