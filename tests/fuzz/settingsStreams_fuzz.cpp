// Fuzz target: arbitrary bytes read into a registered settings class. Input: one byte that
// picks the class among the published settings names, then the stream. A stream that reads
// without error must write back a stream that reads and writes again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "qobj/iCloneable.h"
#include "qobj/tBytesObjectReader.h"
#include "qobj/tClass.h"
#include "qobj/tRecordingObjectWriter.h"
#include "support/registeredClassNames.h"

namespace nQVELRU_FUZZ {

// The settings names open the published list and end with the analog trigger settings.
inline std::vector<std::string> settingsNamesForFuzzing() {
    std::vector<std::string> names;
    for (const auto& entry : nQVELRU_TEST::kRegisteredClassNames) {
        names.emplace_back(entry.name);
        if (entry.name == "nQVELR100::tAnalogTriggerSettings") break;
    }
    return names;
}

struct tCreated {
    explicit tCreated(const std::string& name) {
        int32_t status = 0;
        cls = nQOBJ100::tClass::forName(name.c_str(), status);
        if (cls != nullptr) object = cls->newInstance(status);
        streamed = dynamic_cast<nQOBJ100::iExternalizable*>(object);
    }
    ~tCreated() {
        int32_t status = 0;
        if (object != nullptr) cls->deleteInstance(object, status);
    }
    tCreated(const tCreated&) = delete;
    tCreated& operator=(const tCreated&) = delete;

    nQOBJ100::tClass* cls = nullptr;
    nQOBJ100::tObject* object = nullptr;
    nQOBJ100::iExternalizable* streamed = nullptr;
};

// Reads the bytes into a new object of the class; on success writes it. False when the class
// is not registered or the read failed.
inline bool readAndWrite(const std::string& name, const uint8_t* data, std::size_t size,
                         std::vector<uint8_t>& written) {
    tCreated created(name);
    if (created.streamed == nullptr) return false;
    nQOBJ100::tBytesObjectReader reader(data, size);
    int32_t status = 0;
    created.streamed->readExternal(reader, status);
    if (status < 0) return false;
    nQOBJ100::tRecordingObjectWriter writer;
    created.streamed->writeExternal(writer, status);
    if (status < 0) std::abort();
    written = writer.bytes();
    return true;
}

inline void checkSettingsStream(const uint8_t* data, std::size_t size) {
    if (size < 1) return;
    static const std::vector<std::string> names = settingsNamesForFuzzing();
    const std::string& name = names[data[0] % names.size()];
    std::vector<uint8_t> first;
    if (!readAndWrite(name, data + 1, size - 1, first)) return;
    std::vector<uint8_t> second;
    if (!readAndWrite(name, first.data(), first.size(), second) || second != first) std::abort();
}

}  // namespace nQVELRU_FUZZ

#ifndef QVELRU_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    nQVELRU_FUZZ::checkSettingsStream(data, size);
    return 0;
}
#endif
