// The device expert of a correlated digital task: the static-DIO expert with the buffer and
// timing attributes of a clocked task, the sample clock's source and export routes, and at
// compile the choice between a static task and a clocked one with its stream builder.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "package/tClassFrame.h"
#include "qexp/attributeEnumerations.h"
#include "qexp/iControlProviderExpert.h"
#include "qexp/iTimingExpert.h"
#include "qexp/tAttribute.h"
#include "qmior/tWatchedPtr.h"
#include "qmiox/cdio/tCDIODeviceCapabilities.h"
#include "qmiox/cdio/tCDIODeviceNode.h"
#include "qmiox/deviceExpertSetUp.h"
#include "qmiox/dio/tMIODigDeviceExpert.h"
#include "qmiox/iRouteSpecifierStrategyParamBlock.h"
#include "qmiox/tRouteExpert.h"
#include "qobj/tGUID.h"

namespace nQVELX100 {

// Adds the clocked side to the static expert. A compile checks the attributes, writes what it
// decides into the device node and leaves the stream builders to read it there, so a node field
// has to be settled before a builder compiles. The routes, the terminal utilities and the
// parameter block are owned here, while the capabilities and the node are only borrowed.
class tCDIODeviceExpert : public tMIODigDeviceExpert,
                          public virtual nQEXP200::iTimingExpert,
                          public virtual nQEXP200::iControlProviderExpert {
    QVELRU_CLASS_FRAME()
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    static constexpr const char* kClassName = "nQVELX100::tCDIODeviceExpert";
    static constexpr const char* kSourceFile = "qmiox/cdio/tCDIODeviceExpert";

    // The error codes are negative because the code tests status.code < 0 to stop; a positive code
    // would be passed over as a warning.
    static constexpr int32_t kErrStaticHWTSP = -200997;
    static constexpr int32_t kErrClockedHWTSP = -200998;
    static constexpr int32_t kErrStaticTransfer = -200218;
    static constexpr int32_t kErrPortNotClocked = -201062;
    static constexpr int32_t kErrNoSampleClockSource = -200303;
    static constexpr int32_t kErrChannelNotClocked = -200839;
    static constexpr int32_t kErrBufferAndTransfer = -200216;
    static constexpr int32_t kErrOnboardBufferTooLarge = -200341;
    static constexpr int32_t kErrOnboardRegeneration = -200656;
    static constexpr int32_t kErrBufferBelowCondition = -200294;
    static constexpr int32_t kErrSamplesOutOfRange = -200077;
    // Positive, unlike its neighbours, so the status.code < 0 tests let it through and a compile
    // can go on after reporting it.
    static constexpr int32_t kWarnRateAboveMaximum = 200036;
    static constexpr int32_t kErrWaitModeWithoutBuffer = -200923;

    static constexpr int32_t kStaticTiming = 10390;
    // The node's sampleMode uses these values: it starts at 10178, and the input stream builder
    // compares it with 10178 for finite and 10123 for continuous. Its own constants must stay
    // equal to these.
    static constexpr int32_t kFinite = 10178;
    static constexpr int32_t kContinuous = 10123;
    static constexpr int32_t kHWTimedSinglePoint = 12522;
    // The four mechanisms select the input builder's path: 10054 and 12590 share the DMA path,
    // 10204 takes the interrupt path and 10264 the immediate one. The node starts with 10054 in
    // both directions.
    static constexpr uint32_t kDMA = 10054;
    static constexpr uint32_t kUSBBulk = 12590;
    static constexpr uint32_t kInterrupts = 10204;
    static constexpr uint32_t kProgrammedIO = 10264;
    static constexpr int32_t kWaitSleep = 12547;

    tCDIODeviceExpert();
    // The routes go first, then the terminal utilities; the base goes last.
    ~tCDIODeviceExpert() override;

    void initialize(nQEXP200::iTaskFacade& facade, nCFGDB::IcfgdbObjectEZPtr configuration,
                    nQSTAT100::tStatus2& status) override;
    // The checks take the status by reference and do nothing once it has failed, so they can be
    // called in a row without a test between them.
    void compile(nQSTAT100::tStatus2& status) override;
    void exportDeviceAttributes(nQOBJ100::iObjectWriter& writer,
                                nQSTAT100::tStatus2& status) override;

    // The timing and control interfaces are virtual bases, and C++ allows no static_cast from a
    // virtual base down to this class. Code that holds a plain object pointer therefore needs this
    // query or a dynamic_cast.
    nQOBJ100::tObject* queryExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                            nQSTAT100::tStatus2& status) override;
    using tMIODigDeviceExpert::queryDeviceAttributePtr;
    // The buffer attributes of the first channel's direction; without a channel the base's.
    nQEXP200::iAttribute* queryDeviceAttributePtr(nQATTR100::tAttributeID id,
                                                  nQSTAT100::tStatus2& status) override;
    using tMIODigDeviceExpert::getAttributePtr;
    // Overriding one overload hides the base's others of that name, which is why the using
    // declaration above has to stay.
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override;

    // iTimingExpert.
    nQOBJ100::tObject* reservedTimingQuery0(nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryTimingAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                                  nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryTimingAttributePtr(nQATTR100::tAttributeID id,
                                                  nQSTAT100::tStatus2& status) override;
    nQOBJ100::tObject* reservedTimingQuery3(nQSTAT100::tStatus2& status) override;
    void reservedTimingOperation4(nQSTAT100::tStatus2& status) override;
    void exportTimingAttributes(nQOBJ100::iObjectWriter& writer,
                                nQSTAT100::tStatus2& status) override;

    // iControlProviderExpert: the two routes' operations.
    void addCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addStartOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addStopOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addUncommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;

    // Borrowed: the node belongs to the line tree, and the result is null once the node has gone,
    // so don't keep it across a rebuild of the tree.
    tCDIODeviceNode* getDeviceNode() const { return mNode.get(); }
    // Null while no route has been made; the expert keeps ownership of both routes.
    tEdgeInvertableInputRouteExpert* getSampleClockSourceRoute() const { return mSourceRoute.get(); }
    tOutputRouteExpert* getSampleClockExportRoute() const { return mExportRoute.get(); }

  protected:
    // Each object made by one of these overrides goes back through the _destroy method of the same
    // kind. The channel expert and the input stream builder have no such partner declared here.
    nQDIGX100::tDigDeviceCapabilities* _createDeviceCapabilities(
        nQSTAT100::tStatus2& status) override;
    void _destroyDeviceCapabilities(nQDIGX100::tDigDeviceCapabilities* capabilities) override;
    nQDIGX100::iImmedDigSettingsBuilder* _createImmedSettingsBuilder(
        nQSTAT100::tStatus2& status) override;
    void _destroyImmedSettingsBuilder(nQDIGX100::iImmedDigSettingsBuilder* builder) override;
    nQDIGX100::tDigChannelExpert* _createChannelExpert(nQSTAT100::tStatus2& status) override;
    nQDIGX100::tLineTree* _createLineTree(nQSTAT100::tStatus2& status) override;
    void _destroyLineTree(nQDIGX100::tLineTree* tree) override;
    nQDIGX100::tChannelGroup* _createChannelGroup(nQSTAT100::tStatus2& status) override;
    void _destroyChannelGroup(nQDIGX100::tChannelGroup* group) override;
    // Introduced by this class rather than overridden, so a derived expert can supply another
    // input builder without touching the compile.
    virtual nQDIGX100::iDigStreamBuilder* _createInputStreamBuilder(nQSTAT100::tStatus2& status);

    // The checks and decisions of a compile; each does nothing on a failed status.
    void _verifyStaticTransfer(nQSTAT100::tStatus2& status);
    void _verifyClockedTiming(nQSTAT100::tStatus2& status);
    void _verifyInputTransfer(nQSTAT100::tStatus2& status);
    void _verifyOutputTransfer(nQSTAT100::tStatus2& status);
    void _verifyInputBuffer(nQSTAT100::tStatus2& status);
    void _verifyOutputBuffer(nQSTAT100::tStatus2& status);
    void _chooseInputBufferSize(nQSTAT100::tStatus2& status);
    void _chooseOutputBufferDefaults(nQSTAT100::tStatus2& status);
    void _verifyWaitMode(nQSTAT100::tStatus2& status);

  private:
    // The seventeen attributes in their order.
    std::array<nQEXP200::tAttributeBase*, 17> _allAttributes();
    bool _isInputGroup() const;
    // The caller passes its own line, so the report points to the check that failed and not to
    // this shared helper.
    void _reportWithTiming(int32_t code, uint32_t line, nQSTAT100::tStatus2& status);
    // The mechanism is taken by reference and may be replaced by the check, so a caller must use
    // its variable afterwards and not a copy made before.
    void _verifyBuffer(nQEXP200::tAttribute<uint64_t>& buffer, nQATTR100::tAttributeID mechanismID,
                       uint32_t& mechanism, uint32_t userSet, nQSTAT100::tStatus2& status);
    // Takes the mechanism by value: it reports the pair but can't alter the choice.
    void _reportBufferAndTransfer(nQEXP200::tAttribute<uint64_t>& buffer,
                                  nQATTR100::tAttributeID mechanismID, uint32_t mechanism,
                                  nQSTAT100::tStatus2& status);
    uint32_t _fifoDepth() const;
    nQDIGX100::iDigStreamBuilder* _createClockedBuilder(nQSTAT100::tStatus2& status);

    nQSTAT100::tStatus2 mConstruction;
    // Input.
    nQEXP200::tAttribute<uint64_t> m6252{6252};
    // As with the other attributes, the number in the name is the ID given to the constructor;
    // change both together.
    nQEXP200::tAttribute<uint64_t> m8970{8970};
    nQEXP200::tAttributeEnum<nQATTR100::tOverwriteMode> m4625{4625};
    nQEXP200::tAttributeEnum<nQATTR100::tWaitMode> m8754{8754};
    nQEXP200::tAttribute<double> m8880{8880};
    // Output.
    nQEXP200::tAttribute<uint64_t> m6253{6253};
    nQEXP200::tAttribute<uint64_t> m8971{8971};
    nQEXP200::tAttributeEnum<nQATTR100::tRegenerationMode> m5203{5203};
    // Input and output each have a wait mode attribute, but the node has a single waitMode, so a
    // compile can pass on only one of the two.
    nQEXP200::tAttributeEnum<nQATTR100::tWaitMode> m8881{8881};
    nQEXP200::tAttribute<double> m8882{8882};
    // Timing.
    nQEXP200::tAttributeEnum<nQATTR100::tSampleTimingType> m4935{4935};
    nQEXP200::tAttributeEnum<nQATTR100::tAcquisitionType> m4864{4864};
    nQEXP200::tAttribute<uint64_t> m4880{4880};
    nQEXP200::tAttribute<double> m4932{4932};
    nQEXP200::tAttribute<uint32_t> m12540{12540};
    // The node field with this number, inputValue8980, sets the DMA block multiple: 0 turns it
    // off, and another value is first checked against the buffer size.
    nQEXP200::tAttribute<uint64_t> m8980{8980};
    nQEXP200::tAttribute<uint64_t> m8981{8981};

    nQOBJ100::tGUID mDevice;  // a copy; the routes refer to it
    tTerminalUtilitiesPtr mTerminalUtilities;
    std::unique_ptr<tRTXRouteSpecifierStrategyParamBlock> mParameterBlock;
    // Declared after the device copy, the terminal utilities and the parameter block. Members are
    // destroyed in reverse order, so the routes go before these even without an explicit reset.
    std::unique_ptr<tEdgeInvertableInputRouteExpert> mSourceRoute;
    std::unique_ptr<tOutputRouteExpert> mExportRoute;
    // The base's capabilities and the line tree's node; both go with the base, after this
    // expert has stopped using them.
    tCDIODeviceCapabilities* mCapabilities = nullptr;
    // Watched, not owned: the pointer is cleared when the node goes, whereas the plain
    // capabilities pointer above would be left dangling.
    tWatchedPtr<tCDIODeviceNode> mNode;
    // False from a stream builder's failed set-up until a compile put a new one in its place.
    bool mBuilderSetUp = true;
};

}  // namespace nQVELX100
