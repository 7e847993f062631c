// The streams a calibration runtime writes through: the network proxy settings of a stream
// that crosses machines, and the output-stream supervisor whose writer takes one sample at a
// time.
#pragma once
#include <cstdint>
#include <string>

#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qrtl/tPrimitiveSettings.h"
#include "qstat/tStatus2.h"

namespace nQSER100 {

// Writes into a caller's array of fixed capacity: bytes beyond its room are dropped, with the
// warning 88800.
class tArrayWriter2 {
  public:
    static constexpr int32_t kWarnOverrun = 88800;

    tArrayWriter2(void* destination, uint32_t capacity)
        : mDestination(static_cast<uint8_t*>(destination)),
          mCapacity(destination != nullptr ? capacity : 0) {}
    tArrayWriter2(const tArrayWriter2&) = delete;
    tArrayWriter2& operator=(const tArrayWriter2&) = delete;

    void write(const void* bytes, uint32_t count, nQSTAT100::tStatus2& status);
    uint32_t getBytesWritten() const { return mWritten; }
    uint32_t getCapacity() const { return mCapacity; }

  private:
    uint8_t* mDestination;
    uint32_t mCapacity;
    uint32_t mWritten = 0;
};

}  // namespace nQSER100

namespace nQMRT100 {

class tNetworkProxyPrimitiveSettings : public nQRTL100::tPrimitiveSettings {
    QOBJ_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQMRT100::tNetworkProxyPrimitiveSettings";

    static const char* getBufferInputStreamNetworkProxyPrimitiveSupervisorClassName() {
        return "nQMRT100::tBufferInputStreamNetworkProxySupervisor";
    }
    static const char* getBufferInputStreamNetworkDispatcherPrimitiveSupervisorClassName() {
        return "nQMRT100::tBufferInputStreamNetworkDispatcherSupervisor";
    }
    static const char* getOutputStreamNetworkProxyPrimitiveSupervisorClassName() {
        return "nQMRT100::tOutputStreamNetworkProxySupervisor";
    }
    static const char* getOutputStreamNetworkDispatcherPrimitiveSupervisorClassName() {
        return "nQMRT100::tOutputStreamNetworkDispatcherSupervisor";
    }

    tNetworkProxyPrimitiveSettings() = default;
    tNetworkProxyPrimitiveSettings(const tNetworkProxyPrimitiveSettings& other);
    tNetworkProxyPrimitiveSettings& operator=(const tNetworkProxyPrimitiveSettings& other);
    ~tNetworkProxyPrimitiveSettings() override;

    // The id is the base part's (setRuntimePrimitiveID). A string without storage is -50352,
    // the old one kept.
    void setLinkedPrimitiveID(uint32_t id) { mLinkedPrimitiveID = id; }
    void setSampleSize(uint32_t value) { mSampleSize = value; }
    void setUserModeStreamID(uint32_t value) { mUserModeStreamID = value; }
    void setSetting2(uint32_t value) { mSetting2 = value; }
    void setStreamBridgeName(const std::string& name, nQSTAT100::tStatus2& status);
    void setHostName(const std::string& name, nQSTAT100::tStatus2& status);
    void setStreamName(const std::string& name, nQSTAT100::tStatus2& status);

    uint32_t getLinkedPrimitiveID() const { return mLinkedPrimitiveID; }
    uint32_t getSampleSize() const { return mSampleSize; }
    uint32_t getUserModeStreamID() const { return mUserModeStreamID; }
    uint32_t getSetting2() const { return mSetting2; }
    const std::string& getStreamBridgeName() const { return mStreamBridgeName; }
    const std::string& getHostName() const { return mHostName; }
    const std::string& getStreamName() const { return mStreamName; }

    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    // Base part, linked id, sample size, user-mode stream id, setting 2, bridge name, host
    // name, stream name.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

  private:
    uint32_t mLinkedPrimitiveID = 0xFFFFFFFF;
    uint32_t mSampleSize = 0;
    uint32_t mUserModeStreamID = 0;
    uint32_t mSetting2 = 0;
    std::string mStreamBridgeName;
    std::string mHostName;
    std::string mStreamName;
};

// The writer of an output stream.
class iOutputStreamWriter {
  public:
    virtual ~iOutputStreamWriter() = default;
    virtual void write(uint16_t sample, nQSTAT100::tStatus2& status) = 0;
};

// The supervisor of an output stream's proxy part, reached through the runtime.
class iOutputStreamPrimitiveSupervisor : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    static const nQOBJ100::tClass& getInterfaceClass();

    // Owned by the supervisor; null with an error.
    virtual iOutputStreamWriter* getWriter(nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

// The reader of a buffered input stream: up to `aggregates` sample aggregates (scans) into the
// writer, waiting at most the time limit; answers the aggregates read.
class iBufferInputStreamReader {
  public:
    virtual ~iBufferInputStreamReader() = default;
    virtual uint64_t read(uint32_t aggregates, uint32_t timeLimitMs,
                          nQSER100::tArrayWriter2& writer, nQSTAT100::tStatus2& status) = 0;
};

// The supervisor of a buffered input stream (its user-mode part, or the proxy of one on
// another machine), reached through the runtime.
class iBufferInputStreamPrimitiveSupervisor : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    static const nQOBJ100::tClass& getInterfaceClass();

    // Owned by the supervisor; null with an error.
    virtual iBufferInputStreamReader* getReader(nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQMRT100
