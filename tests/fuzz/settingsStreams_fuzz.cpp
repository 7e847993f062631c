// Reads arbitrary bytes into every settings class registered by the plug-in. A read that
// succeeds must have consumed a prefix of the input that the object writes back unchanged, and
// that a second object reads to the same stream; a read that fails must fail cleanly.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qobj/tClass.h"
#include "qobj/testing.h"
#include "qrtl/iPrimitiveSettings.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

struct tInstance {
    explicit tInstance(const std::string& name) {
        int32_t status = 0;
        cls = nQOBJ100::tClass::forName(name.c_str(), status);
        if (cls != nullptr) object = cls->newInstance(status);
        settings = nQOBJ100::checkedCast<nQRTL100::iPrimitiveSettings>(object);
    }
    ~tInstance() {
        int32_t status = 0;
        if (object != nullptr) cls->deleteInstance(object, status);
    }
    nQOBJ100::tClass* cls = nullptr;
    nQOBJ100::tObject* object = nullptr;
    nQRTL100::iPrimitiveSettings* settings = nullptr;
};

void fuzzClass(const std::string& name, const uint8_t* data, size_t size) {
    tInstance target(name);
    if (target.settings == nullptr) return;  // not a settings class
    nQOBJ100::tBytesObjectReader reader(data, size);
    int32_t status = 0;
    target.settings->readExternal(reader, status);
    check(reader.consumed() <= size);
    if (status < 0) return;

    nQOBJ100::tRecordingObjectWriter writer;
    target.settings->writeExternal(writer, status);
    check(status >= 0);
    check(writer.bytes().size() == reader.consumed());
    check(std::memcmp(writer.bytes().data(), data, reader.consumed()) == 0);

    tInstance second(name);
    nQOBJ100::tBytesObjectReader again(writer);
    second.settings->readExternal(again, status);
    nQOBJ100::tRecordingObjectWriter rewritten;
    second.settings->writeExternal(rewritten, status);
    check(status >= 0);
    check(rewritten.tape() == writer.tape());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const auto& name : nQOBJ100::testing::registeredNames()) fuzzClass(name, data, size);
    return 0;
}
