// Owners that give objects back to the platform factory that made them, for std::unique_ptr.
#pragma once

namespace nQRTX220 {
class iTerminalUtilities;
}
namespace nQMEX200 {
class iStreamFlavor;
}
namespace nQBUFX100 {
class iInputDMADataTransferExpert;
class iOutputDMADataTransferExpert;
}  // namespace nQBUFX100

namespace nQVELX100 {

struct tFactoryTerminalUtilitiesDeleter {
    void operator()(nQRTX220::iTerminalUtilities* utilities) const;
};
struct tFactoryStreamFlavorDeleter {
    void operator()(nQMEX200::iStreamFlavor* flavor) const;
};
struct tFactoryInputDMAExpertDeleter {
    void operator()(nQBUFX100::iInputDMADataTransferExpert* expert) const;
};
// The factory finalizes the expert before it deletes it.
struct tFactoryOutputDMAExpertDeleter {
    void operator()(nQBUFX100::iOutputDMADataTransferExpert* expert) const;
};

}  // namespace nQVELX100
