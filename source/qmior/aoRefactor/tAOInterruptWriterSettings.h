// Settings of the interrupt-driven analog output writer.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qmior/aoRefactor/tFactoryClassName.h"
#include "qmior/tSettingsFrame.h"

namespace nQVELR100 {

class tAOInterruptWriterSettings : public tSettingsFrame<tAOInterruptWriterSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tAOInterruptWriterSettings";

    struct tWriterBlock {
        // The AO timing part.
        uint32_t timingPrimitiveID = kNoPrimitiveID;
        // The buffer library's kernel-mode buffered output stream part.
        uint32_t streamPrimitiveID = kNoPrimitiveID;
        tFactoryClassName factoryClassName;
    };

    tAOInterruptWriterSettings() = default;
    tAOInterruptWriterSettings& operator=(const tAOInterruptWriterSettings& other);
    ~tAOInterruptWriterSettings() override;

    // A name without storage is -50352 first.
    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    // The eight fields, the writer block, then the base part.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    uint64_t taskBytes = 0;  // written whole
    uint32_t transferBytes = 0;
    uint32_t fifoFigure = 0;
    uint32_t constant = 0;  // 100000 once filled
    int32_t continuous = 0;
    uint32_t onBoardOnly = 0;
    uint32_t blockBytes = 0;
    uint32_t notFullCondition = 0;
    tWriterBlock writerBlock;
};

}  // namespace nQVELR100
