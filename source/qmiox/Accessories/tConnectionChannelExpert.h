// The channel expert of one channel of a passive accessory (a connector or terminal block). It
// stands in front of the board's channel expert and answers four wiring attributes in the
// accessory's terms: the accessory name, the pins of the positive and of the ground or negative
// input, and the connector name. Every other attribute is the parent channel's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "qexp/tAttribute.h"
#include "qmiox/tChannelExpert.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELX100 {

struct tAccessoryRecord;

// The accessory pin of a board terminal number, for the boards whose 68-pin accessories take
// the two-connector pinout; -1 means no pin.
inline constexpr std::size_t kConnectionPinCount = 101;
extern const int32_t kConnectionPinTable[kConnectionPinCount];
// The table's entry, and -1 (no pin) for a number outside it.
int32_t connectionPinOf(int32_t terminal);

class tConnectionChannelExpert : public tChannelExpert {
  public:
    static constexpr const char* kSourceFile = "qmiox/Accessories/tConnectionChannelExpert";
    static constexpr uint32_t kBlockAllocationLine = 72;

    static constexpr nQATTR100::tAttributeID kPositivePinID = 8654;
    static constexpr nQATTR100::tAttributeID kNegativePinID = 8655;
    static constexpr nQATTR100::tAttributeID kConnectorNameID = 8853;
    static constexpr nQATTR100::tAttributeID kAccessoryNameID = 8650;

    // The board family whose 68-pin accessories convert the board's pin numbers.
    static constexpr uint32_t kConvertingFamilyTag = 0x6c6d2020;  // "  ml"
    static constexpr uint32_t kConvertingPinCount = 68;
    // The board terminal whose presence marks the second connector.
    static constexpr int32_t kSecondConnectorTerminal = 16;

    // -50352 when the name cannot be copied. The parent is the board's channel, kept by a link
    // that the one dying first clears.
    tConnectionChannelExpert(nQEXP200::iTaskFacade& facade, nQEXP200::iChannelExpert* parent,
                             const tName& name, uint32_t accessoryProductID,
                             const nQVELRLP100::tDeviceModelRecord* model,
                             nQSTAT100::tStatus2& status);
    ~tConnectionChannelExpert() override;

    // The parent's answer (null without a parent).
    nQEXP200::iAttribute* queryChannelAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                                   nQSTAT100::tStatus2& status) override;
    // The four own attributes, worked out on the first query that finds the accessory's row;
    // the rest is the parent's (null without a parent).
    nQEXP200::iAttribute* queryChannelAttributePtr(nQATTR100::tAttributeID id,
                                                   nQSTAT100::tStatus2& status) override;
    // The parent's export only: the own attributes are derived, not set by a user.
    void exportChannelAttributes(nQOBJ100::iObjectWriter& writer,
                                 nQSTAT100::tStatus2& status) const override;
    nQOBJ100::tObject* queryChannelExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                                   nQSTAT100::tStatus2& status) override;

    const tAccessoryRecord* getAccessoryRecord() const { return mRow; }
    const nQVELRLP100::tDeviceModelRecord* getDeviceModelRecord() const { return mModel; }
    uint32_t getAccessoryProductID() const { return mProductID; }
    bool hasSecondConnectorTerminal() const { return mTerminal16 != 0; }
    bool isWorkedOut() const { return mWorkedOut != 0; }

  private:
    struct tAttributeBlock;
    void _workOut(nQSTAT100::tStatus2& status);
    bool _isConversionCase() const;

    const tAccessoryRecord* mRow = nullptr;
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;  // a table record, never freed
    uint32_t mProductID = 0;
    uint32_t mTerminal16 = 0;
    uint32_t mWorkedOut = 0;
    std::unique_ptr<tAttributeBlock> mBlock;
};

}  // namespace nQVELX100
