// What the input and output settings of a clocked digital stream share: each pair's common
// fields, their copy and their stream. A direction adds fields of its own through three hooks
// it may hide (assign, write and read them), which run at the one place of the stream where
// the output or input class has more; a class without them writes and reads none. Each class
// names its own source file and the lines of its local status for writing and reading.
#pragma once
#include <cstdint>

#include "qmior/tSettingsFrame.h"
#include "qobj/iObjectStream.h"
#include "qrtl/tGeneralIdentifier.h"
#include "qrtl/tPrimitiveSettings.h"

namespace nQVELR100 {

// The hooks of a direction without fields of its own.
template <class T>
class tClockedDigitalSettingsFrame : public tSettingsFrame<T> {
  protected:
    void assignDirectionFields(const T&) {}
    void writeDirectionFields(nQOBJ100::iObjectWriter&, int32_t&) const {}
    void readDirectionFields(nQOBJ100::iObjectReader&, int32_t&) {}

    T& self() { return static_cast<T&>(*this); }
    const T& self() const { return static_cast<const T&>(*this); }
};

// Condition code, second word, identifier.
template <class T>
class tCDFIFOSettingsFrame : public tClockedDigitalSettingsFrame<T> {
  public:
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override {
        if (status < 0) return;
        tLocalStreamStatus local(status, T::kSourceFile, T::kWriteLine);
        writer.writeI32(conditionCode, local.code());
        writer.writeU32(secondWord, local.code());
        identifier.writeExternal(writer, local.code());
        nQRTL100::tPrimitiveSettings::writeExternal(writer, local.code());
    }
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override {
        if (status < 0) return;
        tLocalStreamStatus local(status, T::kSourceFile, T::kReadLine);
        reader.readI32(conditionCode, local.code());
        reader.readU32(secondWord, local.code());
        identifier.readExternal(reader, local.code());
        nQRTL100::tPrimitiveSettings::readExternal(reader, local.code());
    }

    // Filled by the stream settings builder.
    int32_t conditionCode = 0;
    uint32_t secondWord = 1;
    nQRTL100::tGeneralIdentifier identifier;

  protected:
    // Every field in stream order, then the base part.
    void assign(const T& other) {
        if (&this->self() == &other) return;
        conditionCode = other.conditionCode;
        secondWord = other.secondWord;
        identifier = other.identifier;
        nQRTL100::tPrimitiveSettings::operator=(other);
    }
};

// Identifier, the two DMA parts, mode, the direction's fields, second identifier.
template <class T>
class tCDDMATapSettingsFrame : public tClockedDigitalSettingsFrame<T> {
  public:
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override {
        if (status < 0) return;
        tLocalStreamStatus local(status, T::kSourceFile, T::kWriteLine);
        identifier.writeExternal(writer, local.code());
        writer.writeU32(firstDMAPart, local.code());
        writer.writeU32(secondDMAPart, local.code());
        writer.writeI32(mode, local.code());
        this->self().writeDirectionFields(writer, local.code());
        secondIdentifier.writeExternal(writer, local.code());
        nQRTL100::tPrimitiveSettings::writeExternal(writer, local.code());
    }
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override {
        if (status < 0) return;
        tLocalStreamStatus local(status, T::kSourceFile, T::kReadLine);
        identifier.readExternal(reader, local.code());
        reader.readU32(firstDMAPart, local.code());
        reader.readU32(secondDMAPart, local.code());
        reader.readI32(mode, local.code());
        this->self().readDirectionFields(reader, local.code());
        secondIdentifier.readExternal(reader, local.code());
        nQRTL100::tPrimitiveSettings::readExternal(reader, local.code());
    }

    // Filled by the stream settings builder; a linked part is its runtime primitive id.
    nQRTL100::tGeneralIdentifier identifier;
    uint32_t firstDMAPart = nQRTL100::tPrimitiveSettings::kNoPrimitiveID;
    uint32_t secondDMAPart = nQRTL100::tPrimitiveSettings::kNoPrimitiveID;
    int32_t mode = 0;
    nQRTL100::tGeneralIdentifier secondIdentifier;

  protected:
    void assign(const T& other) {
        if (&this->self() == &other) return;
        identifier = other.identifier;
        firstDMAPart = other.firstDMAPart;
        secondDMAPart = other.secondDMAPart;
        mode = other.mode;
        this->self().assignDirectionFields(other);
        secondIdentifier = other.secondIdentifier;
        nQRTL100::tPrimitiveSettings::operator=(other);
    }
};

// Kernel stream part, FIFO part, double FIFO, mode, interrupt threshold, samples, the
// direction's fields, identifier.
template <class T>
class tCDInterruptTapSettingsFrame : public tClockedDigitalSettingsFrame<T> {
  public:
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override {
        if (status < 0) return;
        tLocalStreamStatus local(status, T::kSourceFile, T::kWriteLine);
        writer.writeU32(kernelStreamPart, local.code());
        writer.writeU32(fifoPart, local.code());
        writer.writeU32(doubleFIFO, local.code());
        writer.writeI32(mode, local.code());
        writer.writeU32(interruptThreshold, local.code());
        writer.writeU32(samples, local.code());
        this->self().writeDirectionFields(writer, local.code());
        identifier.writeExternal(writer, local.code());
        nQRTL100::tPrimitiveSettings::writeExternal(writer, local.code());
    }
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override {
        if (status < 0) return;
        tLocalStreamStatus local(status, T::kSourceFile, T::kReadLine);
        reader.readU32(kernelStreamPart, local.code());
        reader.readU32(fifoPart, local.code());
        reader.readU32(doubleFIFO, local.code());
        reader.readI32(mode, local.code());
        reader.readU32(interruptThreshold, local.code());
        reader.readU32(samples, local.code());
        this->self().readDirectionFields(reader, local.code());
        identifier.readExternal(reader, local.code());
        nQRTL100::tPrimitiveSettings::readExternal(reader, local.code());
    }

    // Filled by the stream settings builder; a linked part is its runtime primitive id.
    uint32_t kernelStreamPart = nQRTL100::tPrimitiveSettings::kNoPrimitiveID;
    uint32_t fifoPart = nQRTL100::tPrimitiveSettings::kNoPrimitiveID;
    uint32_t doubleFIFO = 0;
    int32_t mode = 3;
    uint32_t interruptThreshold = 0;
    uint32_t samples = 0;
    nQRTL100::tGeneralIdentifier identifier;

  protected:
    void assign(const T& other) {
        if (&this->self() == &other) return;
        kernelStreamPart = other.kernelStreamPart;
        fifoPart = other.fifoPart;
        doubleFIFO = other.doubleFIFO;
        mode = other.mode;
        interruptThreshold = other.interruptThreshold;
        samples = other.samples;
        this->self().assignDirectionFields(other);
        identifier = other.identifier;
        nQRTL100::tPrimitiveSettings::operator=(other);
    }
};

// FIFO part, FIFO size, mode, samples, the two single-point words, the direction's fields,
// identifier.
template <class T>
class tCDImmediateTapSettingsFrame : public tClockedDigitalSettingsFrame<T> {
  public:
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override {
        if (status < 0) return;
        tLocalStreamStatus local(status, T::kSourceFile, T::kWriteLine);
        writer.writeU32(fifoPart, local.code());
        writer.writeU32(fifoSize, local.code());
        writer.writeI32(mode, local.code());
        writer.writeU32(samples, local.code());
        writer.writeU32(singlePoint, local.code());
        writer.writeU32(singlePointAgain, local.code());
        this->self().writeDirectionFields(writer, local.code());
        identifier.writeExternal(writer, local.code());
        nQRTL100::tPrimitiveSettings::writeExternal(writer, local.code());
    }
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override {
        if (status < 0) return;
        tLocalStreamStatus local(status, T::kSourceFile, T::kReadLine);
        reader.readU32(fifoPart, local.code());
        reader.readU32(fifoSize, local.code());
        reader.readI32(mode, local.code());
        reader.readU32(samples, local.code());
        reader.readU32(singlePoint, local.code());
        reader.readU32(singlePointAgain, local.code());
        this->self().readDirectionFields(reader, local.code());
        identifier.readExternal(reader, local.code());
        nQRTL100::tPrimitiveSettings::readExternal(reader, local.code());
    }

    // Filled by the stream settings builder; a linked part is its runtime primitive id.
    uint32_t fifoPart = nQRTL100::tPrimitiveSettings::kNoPrimitiveID;
    uint32_t fifoSize = 0;
    int32_t mode = 3;
    uint32_t samples = 0;
    uint32_t singlePoint = 0;
    uint32_t singlePointAgain = 0;
    nQRTL100::tGeneralIdentifier identifier;

  protected:
    void assign(const T& other) {
        if (&this->self() == &other) return;
        fifoPart = other.fifoPart;
        fifoSize = other.fifoSize;
        mode = other.mode;
        samples = other.samples;
        singlePoint = other.singlePoint;
        singlePointAgain = other.singlePointAgain;
        this->self().assignDirectionFields(other);
        identifier = other.identifier;
        nQRTL100::tPrimitiveSettings::operator=(other);
    }
};

}  // namespace nQVELR100
