// Settings of the programmed-I/O analog output writer.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/aoRefactor/tFactoryClassName.h"
#include "qmior/tSettingsFrame.h"

namespace nQVELR100 {

class tAOImmedWriterSettings : public tSettingsFrame<tAOImmedWriterSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tAOImmedWriterSettings";

    struct tWriterBlock {
        // The part the writer feeds: the DAC part for the AO device expert, a part of its own
        // runtime for the calibration runtime manager.
        uint32_t linkedPrimitiveID = kNoPrimitiveID;
        // The AO timing part when the timing engine paces the writes, else 0.
        uint32_t timingPrimitiveID = kNoPrimitiveID;
        tFactoryClassName factoryClassName;
        // 1 when the device's property 0x58C00025 reads non-zero.
        uint32_t deviceFlag = 0;
    };

    tAOImmedWriterSettings() = default;
    tAOImmedWriterSettings& operator=(const tAOImmedWriterSettings& other);
    ~tAOImmedWriterSettings() override;

    // A new instance of the class cast to this class; -89000 when it is not one.
    static tAOImmedWriterSettings* createByClass(const nQOBJ100::tClass& cls, int32_t& status);

    // A name without storage is -50352 first.
    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    // The two fields, the writer block, then the base part.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    uint32_t writerFormat = 0;
    // Non-zero when the AO timing part paces the writer itself.
    uint32_t paced = 0;
    tWriterBlock writerBlock;
};

}  // namespace nQVELR100
