// Settings of the analog output writer that moves samples from the buffer to the DACs over a
// DMA channel.
#pragma once
#include <cstdint>
#include <string_view>

#include "package/tClassFrame.h"
#include "qmior/aoRefactor/tFactoryClassName.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

class tAO_DMAWriterSettings : public tSettingsFrame<tAO_DMAWriterSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tAO_DMAWriterSettings";

    // Names the writer's factory and links the writer to the other runtime parts.
    struct tWriterBlock {
        // The buffer library's DMA transfer coordinator and DMA tap.
        uint32_t transferCoordinatorPrimitiveID = kNoPrimitiveID;
        uint32_t bufferDMATapPrimitiveID = kNoPrimitiveID;
        // The AO timing part.
        uint32_t timingPrimitiveID = kNoPrimitiveID;
        tFactoryClassName factoryClassName;
        nQRTL100::tGeneralIdentifier identifier;
    };

    tAO_DMAWriterSettings() = default;
    tAO_DMAWriterSettings& operator=(const tAO_DMAWriterSettings& other);
    ~tAO_DMAWriterSettings() override;

    // A new instance of the class cast to this class; -89000 when it is not one.
    static tAO_DMAWriterSettings* createByClass(const nQOBJ100::tClass& cls, int32_t& status);

    // -50352 when the block's name has no storage, before and after the copy.
    void setFactoryClassName(std::string_view name, nQSTAT100::tStatus2& status);

    // A name without storage is -50352 first.
    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    // The two fields, the writer block, then the base part.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    int32_t continuousFlag = 0;
    // Attribute 6202 of the task's first AO channel.
    uint32_t attribute6202Value = 0;
    tWriterBlock writerBlock;
};

}  // namespace nQVELR100
