// The common digital runtime library's settings (a small stand-in): the immediate settings of
// one port, and the stream settings of a clocked digital task. Registered by name and read back
// by the runtime like every settings object.
#pragma once
#include <cstdint>

#include "qrtl/tGeneralIdentifier.h"
#include "qrtl/tPrimitiveSettings.h"

namespace nQDIGR110 {

// The supervisors of the immediate settings of a port when its board names none.
inline constexpr const char* kImmedDigReaderSupName = "nQDIGR110::tImmedDigReaderSupervisor";
inline constexpr const char* kImmedDigWriterSupName = "nQDIGR110::tImmedDigWriterSupervisor";

// Modes the library sets: a static read or write of the port's lines.
inline constexpr uint32_t kModeStaticRead = 0;
inline constexpr uint32_t kModeStaticWrite = 1;

class tImmedDigSettings : public nQRTL100::tPrimitiveSettings {
    QOBJ_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQDIGR110::tImmedDigSettings";

    tImmedDigSettings() = default;
    tImmedDigSettings(const tImmedDigSettings& other);
    tImmedDigSettings& operator=(const tImmedDigSettings& other);
    ~tImmedDigSettings() override;

    uint32_t mode = kModeStaticRead;
    nQRTL100::tGeneralIdentifier identifier;
    uint32_t port = 0;
    uint32_t lineMask = 0;  // bit n: line n of the port is in the task
    uint32_t tristate = 0;  // bit n: line n is tristated

    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    // Mode, identifier, port, line mask, tristate, then the base part.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;
};

}  // namespace nQDIGR110

namespace nQDIGR100 {

inline constexpr const char* kDigInputStreamSupName = "nQDIGR100::tDigInputStreamSupervisor";

// The four words every digital stream's settings begin with.
class tDigStreamSettings : public nQRTL100::tPrimitiveSettings {
    QOBJ_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQDIGR100::tDigStreamSettings";

    tDigStreamSettings() = default;
    tDigStreamSettings(const tDigStreamSettings& other);
    tDigStreamSettings& operator=(const tDigStreamSettings& other);
    ~tDigStreamSettings() override;

    uint32_t words[4] = {};

    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    // The four words, then the base part.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;
};

// The stream settings of the immediate taps: the same four words.
class tImmedDigStreamSettings : public tDigStreamSettings {
    QOBJ_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQDIGR100::tImmedDigStreamSettings";

    tImmedDigStreamSettings() = default;
    tImmedDigStreamSettings(const tImmedDigStreamSettings& other) = default;
    tImmedDigStreamSettings& operator=(const tImmedDigStreamSettings& other) = default;
    ~tImmedDigStreamSettings() override;

    nQOBJ100::iCloneable* clone(int32_t& status) const override;
};

}  // namespace nQDIGR100
