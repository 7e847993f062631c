// The suppliers that answer the hardware configuration a device's physical channels, all
// derived from the device model record: names, terminal configurations, usage types, the
// device expert that serves each channel, ports, lines and their aliases.
#pragma once
#include <cstdint>
#include <vector>

#include "package/tClassFrame.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qhwc/iPhysicalChannelSupplier.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELX100 {

// A descriptor of the port-and-line list read as a port or a line.
struct tPortOrLine {
    const nQVELRLP100::tModelChannelDescriptor* descriptor = nullptr;
    uint32_t isPort = 0;  // 1 for a port, 0 for a line
    uint32_t port = 0;    // the hardware port
    uint32_t line = 0;    // the line within the hardware port
    const char* alias = nullptr;
    nQVELRLP100::tModelChannelList expansion = nullptr;  // a port's lines
};

class tPhysicalChannelSupplier : public nQHWC100::iPhysicalChannelSupplier {
    QVELRU_CLASS_FRAME()
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

    tPhysicalChannelSupplier() = default;
    ~tPhysicalChannelSupplier() override = default;

    void supply(const nQOBJ100::tGUID& device,
                std::vector<nQHWC100::tPhysicalChannelInfo>& channels,
                nQHWC100::tQDCConfiguration& configuration, nQSTAT100::tStatus2& status) override;
    // The aliases of a port or line; none here.
    virtual void addAliases(const tPortOrLine& portOrLine, std::vector<tName>& aliases,
                            nQSTAT100::tStatus2& status);

    // The channels of one model record, appended in the order of its lists.
    void supplyModel(const nQVELRLP100::tDeviceModelRecord& model, const nQOBJ100::tGUID& device,
                     std::vector<nQHWC100::tPhysicalChannelInfo>& channels,
                     nQSTAT100::tStatus2& status);

  private:
    // Appends and fills the record of one descriptor; false when it stays incomplete.
    bool _appendChannel(const nQVELRLP100::tModelChannelDescriptor& descriptor,
                        const nQOBJ100::tGUID& device,
                        std::vector<nQHWC100::tPhysicalChannelInfo>& channels,
                        nQSTAT100::tStatus2& status);
    void _completePortOrLine(const nQVELRLP100::tModelChannelDescriptor& descriptor,
                             nQHWC100::tPhysicalChannelInfo& channel, nQSTAT100::tStatus2& status);
};

// Also gives every digital line the alias "line" followed by its running number over the
// device, and the line's own alias from the model record.
class tMIOPhysicalChannelSupplier : public tPhysicalChannelSupplier {
    QVELRU_CLASS_FRAME()
  public:
    tMIOPhysicalChannelSupplier() = default;

    void supply(const nQOBJ100::tGUID& device,
                std::vector<nQHWC100::tPhysicalChannelInfo>& channels,
                nQHWC100::tQDCConfiguration& configuration, nQSTAT100::tStatus2& status) override;
    void addAliases(const tPortOrLine& portOrLine, std::vector<tName>& aliases,
                    nQSTAT100::tStatus2& status) override;

    uint32_t getLineCounter() const { return mLineCounter; }

  private:
    uint32_t mLineCounter = 0;
};

// A descriptor of the port-and-line list as a port or a line: a digital descriptor without a
// device expert is a port, one with a device expert a line.
tPortOrLine readPortOrLine(const nQVELRLP100::tModelChannelDescriptor& descriptor);

}  // namespace nQVELX100
