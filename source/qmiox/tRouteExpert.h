// Route experts: one signal route of an expert, described to the routing library through a
// route-specifier strategy, compiled, and handing its commit and uncommit controls to its
// owner's lists. The bare route routes fixed terminals; the output route exports a signal to
// the terminals a user lists; the input routes route from the terminal a user names, with an
// edge or level that may invert the signal.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "package/tClassFrame.h"
#include "qexp/attributeEnumerations.h"
#include "qexp/iItemAdder.h"
#include "qexp/tAttribute.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qmior/tInitializationState.h"
#include "qobj/iObjectStream.h"
#include "qobj/tGUID.h"
#include "qobj/tObject.h"
#include "qrtl/tControlOperation.h"
#include "qrtx2/iTerminalUtilities.h"
#include "qrtx2/tTerminalOperationSpecifier.h"
#include "qstat/tStatus2.h"

namespace nQVELX100 {

class iRouteSpecifierStrategy;
class iRouteSpecifierStrategyParamBlock;

using tControlOperationAdder = nQEXP200::iItemAdder<nQRTL100::tControlOperation>;

// Signal modifiers of a route.
inline constexpr uint32_t kSignalUnchanged = 0;
inline constexpr uint32_t kSignalInverted = 2;

class tRouteExpert {
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

    tRouteExpert();
    tRouteExpert(const tRouteExpert&) = delete;
    tRouteExpert& operator=(const tRouteExpert&) = delete;
    virtual ~tRouteExpert();

    virtual nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                                  nQSTAT100::tStatus2& status);
    virtual void exportAttributes(nQOBJ100::iObjectWriter& writer, nQSTAT100::tStatus2& status);
    virtual void setRoute(const tName& source, const std::vector<tName>& destinations,
                          uint32_t modifiers, nQSTAT100::tStatus2& status);
    virtual void setRoute(const tName& source, const tName& destination, uint32_t modifiers,
                          nQSTAT100::tStatus2& status);
    virtual void addCommitControlOperations(tControlOperationAdder& adder,
                                            nQSTAT100::tStatus2& status);
    virtual void addUncommitControlOperations(tControlOperationAdder& adder,
                                              nQSTAT100::tStatus2& status);

    // Creates the strategy from the parameter block and binds it to the task's runtime and the
    // default device. Device and utilities are kept even when the status holds an error. Once
    // only: a second call is refused (-50150); a route whose initialize failed refuses every
    // later operation (-50004).
    void initialize(nQOBJ100::tObject* taskFacade, nQRTX220::iTerminalUtilities* utilities,
                    const nQOBJ100::tGUID* device,
                    iRouteSpecifierStrategyParamBlock* parameterBlock, nQSTAT100::tStatus2& status);

    // Owners release the strategy's route and mark the route to be set up again.
    iRouteSpecifierStrategy* getStrategy() const { return mStrategy.get(); }
    uint32_t getDirty() const { return mDirty; }
    void setDirty(uint32_t dirty) { mDirty = dirty; }
    // A copy of the caller's device: the route never reads the caller's GUID after initialize.
    const nQOBJ100::tGUID& getDevice() const { return mDevice; }
    nQRTX220::iTerminalUtilities* getTerminalUtilities() const { return mTerminalUtilities; }

  protected:
    // The device, or the zero GUID for a route that was never given one.
    const nQOBJ100::tGUID& _device() const { return mDevice; }
    // False, with -50004, when initialization left the route without a strategy.
    bool _hasStrategy(nQSTAT100::tStatus2& status, uint32_t line) const;
    bool _hasTerminalUtilities(nQSTAT100::tStatus2& status, uint32_t line) const;
    // What initialize does inside the once-only frame that its callers open.
    void _initialize(nQOBJ100::tObject* taskFacade, nQRTX220::iTerminalUtilities* utilities,
                     const nQOBJ100::tGUID* device,
                     iRouteSpecifierStrategyParamBlock* parameterBlock,
                     nQSTAT100::tStatus2& status);
    // A constructor that goes on after initialize closes the frame again with its own status.
    void _closeInitialization(const nQSTAT100::tStatus2& status) { mInit.end(status); }

    nQOBJ100::tGUID mDevice;
    nQRTX220::iTerminalUtilities* mTerminalUtilities = nullptr;
    std::unique_ptr<iRouteSpecifierStrategy> mStrategy;
    uint32_t mDirty = 1;
    tInitializationState mInit;
};

// Exports an internal signal to the terminals listed in a string-list attribute; a listed
// terminal that is the given special terminal gets a terminal operation instead of a route.
class tOutputRouteExpert : public tRouteExpert, public virtual nQOBJ100::tObject {
    QVELRU_CLASS_FRAME()
  public:
    using tNameList = std::vector<tName>;

    tOutputRouteExpert() = default;
    ~tOutputRouteExpert() override;

    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override;
    void exportAttributes(nQOBJ100::iObjectWriter& writer, nQSTAT100::tStatus2& status) override;
    void addCommitControlOperations(tControlOperationAdder& adder,
                                    nQSTAT100::tStatus2& status) override;
    void addUncommitControlOperations(tControlOperationAdder& adder,
                                      nQSTAT100::tStatus2& status) override;
    virtual void initialize(nQOBJ100::tObject* taskFacade, nQRTX220::iTerminalUtilities* utilities,
                            const nQOBJ100::tGUID* device, nQATTR100::tAttributeID attributeID,
                            iRouteSpecifierStrategyParamBlock* parameterBlock,
                            nQSTAT100::tStatus2& status);
    virtual void exportSignal(const tName& source, uint32_t modifiers, nQSTAT100::tStatus2& status,
                              const tName* specialTerminal);

    nQEXP200::tAttribute<tNameList>& getOutputTerminalsAttribute() { return mOutputTerminals; }
    const nQRTX230::tTerminalOperationSpecifier& getTerminalOperation() const {
        return mTerminalOperation;
    }

  protected:
    nQEXP200::tAttribute<tNameList> mOutputTerminals;
    nQRTX230::tTerminalOperationSpecifier mTerminalOperation;
};

// Routes from the terminal named in a string attribute to a destination the owner gives. The
// source is verified and qualified once after each change and reused otherwise.
class tInputRouteExpert : public tRouteExpert {
  public:
    tInputRouteExpert(nQOBJ100::tObject* taskFacade, nQRTX220::iTerminalUtilities* utilities,
                      const nQOBJ100::tGUID* device, nQATTR100::tAttributeID sourceAttributeID,
                      iRouteSpecifierStrategyParamBlock* parameterBlock,
                      nQSTAT100::tStatus2& status, uint32_t onboardClockAllowed);
    ~tInputRouteExpert() override;

    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override;
    void exportAttributes(nQOBJ100::iObjectWriter& writer, nQSTAT100::tStatus2& status) override;
    virtual void routeSource(const tName& destination, uint32_t modifiers,
                             nQSTAT100::tStatus2& status);

    // True with an error in the status; else whether the source is the onboard clock (the
    // empty name or "OnboardClock") on a route that allows it.
    bool isOnboardClockSelected(nQSTAT100::tStatus2& status);
    // Whether the source is the onboard clock or denotes the attribute's default terminal.
    bool isDefaultSource(nQSTAT100::tStatus2& status);
    // Stores the device-qualified form of the source as its coerced value.
    void qualifySource(nQSTAT100::tStatus2& status);

    nQEXP200::tAttribute<tName>& getSourceAttribute() { return mSource; }

  protected:
    nQEXP200::tAttribute<tName> mSource;
    tName mCachedDefault;
    uint32_t mOnboardClockAllowed;
};

// An input route with a polarity attribute that the routing library is told of; the edge and
// level kinds below differ in what the polarity does to the signal.
template <class tPolarity>
class tPolarityInputRouteExpert : public tInputRouteExpert {
  public:
    ~tPolarityInputRouteExpert() override;

    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override;
    void exportAttributes(nQOBJ100::iObjectWriter& writer, nQSTAT100::tStatus2& status) override;

    nQEXP200::tAttributeEnum<tPolarity>& getPolarityAttribute() { return mPolarity; }

  protected:
    tPolarityInputRouteExpert(nQOBJ100::tObject* taskFacade,
                              nQRTX220::iTerminalUtilities* utilities,
                              const nQOBJ100::tGUID* device,
                              nQATTR100::tAttributeID sourceAttributeID,
                              nQATTR100::tAttributeID polarityAttributeID,
                              iRouteSpecifierStrategyParamBlock* parameterBlock,
                              nQSTAT100::tStatus2& status, uint32_t onboardClockAllowed);

    nQEXP200::tAttributeEnum<tPolarity> mPolarity;
};

extern template class tPolarityInputRouteExpert<nQATTR100::tEdge>;
extern template class tPolarityInputRouteExpert<nQATTR100::tLevel>;

// An input route whose edge attribute inverts the signal on the falling edge (10171).
class tEdgeInvertableInputRouteExpert : public tPolarityInputRouteExpert<nQATTR100::tEdge> {
  public:
    tEdgeInvertableInputRouteExpert(nQOBJ100::tObject* taskFacade,
                                    nQRTX220::iTerminalUtilities* utilities,
                                    const nQOBJ100::tGUID* device,
                                    nQATTR100::tAttributeID sourceAttributeID,
                                    nQATTR100::tAttributeID polarityAttributeID,
                                    iRouteSpecifierStrategyParamBlock* parameterBlock,
                                    nQSTAT100::tStatus2& status, uint32_t onboardClockAllowed);
    ~tEdgeInvertableInputRouteExpert() override;

    virtual void routeSourceWithPolarity(const tName& destination, nQSTAT100::tStatus2& status);
    virtual void setRouteWithPolarity(const tName& source, const tName& destination,
                                      nQSTAT100::tStatus2& status);
};

// An input route whose level attribute inverts the signal; with the invert flag set, every
// route it makes is inverted once more.
class tLevelInvertableInputRouteExpert : public tPolarityInputRouteExpert<nQATTR100::tLevel> {
  public:
    tLevelInvertableInputRouteExpert(nQOBJ100::tObject* taskFacade,
                                     nQRTX220::iTerminalUtilities* utilities,
                                     const nQOBJ100::tGUID* device,
                                     nQATTR100::tAttributeID sourceAttributeID,
                                     nQATTR100::tAttributeID polarityAttributeID,
                                     iRouteSpecifierStrategyParamBlock* parameterBlock,
                                     nQSTAT100::tStatus2& status, uint32_t invertFlag,
                                     uint32_t onboardClockAllowed);
    ~tLevelInvertableInputRouteExpert() override;

    using tRouteExpert::setRoute;
    void setRoute(const tName& source, const tName& destination, uint32_t modifiers,
                  nQSTAT100::tStatus2& status) override;
    void routeSource(const tName& destination, uint32_t modifiers,
                     nQSTAT100::tStatus2& status) override;
    virtual void routeSourceWithPolarity(const tName& destination, nQSTAT100::tStatus2& status);

  protected:
    uint32_t _exchanged(uint32_t modifiers) const;

    uint32_t mInvertFlag;
};

// Edge and level values that invert the routed signal.
inline constexpr int32_t kEdgeFalling = 10171;
inline constexpr int32_t kLevelLow = 10214;

}  // namespace nQVELX100
